#!/usr/bin/env bash
# Installs the Debian packages that building, testing and the demo need.
set -euo pipefail
packages=(
    cmake ninja-build clang g++ pkg-config
    libclang-rt-dev # sanitizer and libFuzzer runtimes for the fuzz targets
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    unixodbc unixodbc-dev libsqliteodbc odbc-mariadb
    libsqlite3-dev sqlite3 mariadb-server mariadb-client
    lighttpd curl
    procps iproute2 util-linux # pgrep, ss and setpriv for the test fixtures
    libcurl4-openssl-dev libxml2-dev nettle-dev libcrypt-dev libicu-dev libcpp-httplib-dev
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO=sudo
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
