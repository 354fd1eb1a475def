#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit, end to end
# through lighttpd and MariaDB, and short fuzz runs).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
cd "${KV_BUILD_DIR:-$top/build}"
ctest --output-on-failure -j"$(nproc)" "$@"
