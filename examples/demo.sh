#!/usr/bin/env bash
# The demo: runs dbadmin as the web server does.
set -euo pipefail
build=${1:?usage: demo.sh BUILD_DIR}
echo "get_version:"
QUERY_STRING="importer_function=get_version" REQUEST_METHOD=GET "$build/dbadmin/dbadmin" || true
