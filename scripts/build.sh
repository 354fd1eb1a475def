#!/usr/bin/env bash
# Configures and builds the project in build/ (clang, so that the fuzz
# targets are built too). KV_BUILD_DIR names another build folder, KV_JOBS
# the number of parallel jobs; further arguments go to cmake.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KV_BUILD_DIR:-$top/build}
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build" -j"${KV_JOBS:-$(nproc)}"
