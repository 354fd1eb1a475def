#!/usr/bin/env bash
# Installs the Debian packages that building, testing, the benchmarks and the
# demo use now; a package comes in with the work that uses it.
set -euo pipefail
packages=(
    cmake ninja-build clang g++ pkg-config
    libclang-rt-dev # sanitizer and libFuzzer runtimes
    libgtest-dev libgmock-dev
    unixodbc unixodbc-dev libsqliteodbc odbc-mariadb
    libsqlite3-dev
    nettle-dev # MD5 and RC4 of the CryptoAPI stand-in
    sqlite3 mariadb-client # the benchmarks' baselines and the demo's read-back
    mariadb-server lighttpd # the servers of the test fixtures
    libcurl4-openssl-dev    # the HTTP tests and the CGI benchmark
    procps iproute2 util-linux # pgrep, ss and setpriv for the test fixtures
    openjdk-17-jdk-headless # jni.h and libjvm.so of KVEmailBridge, javac for its test classes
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
