#!/usr/bin/env bash
# Installs what is missing, builds, and runs the demo.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
exec "$top/examples/demo.sh" "${KV_BUILD_DIR:-$top/build}"
