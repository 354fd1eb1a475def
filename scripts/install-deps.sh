#!/usr/bin/env bash
# Installs the Debian packages that building, testing, the benchmarks and the
# demo use now; a package comes in with the work that uses it.
set -euo pipefail
packages=(
    cmake ninja-build clang pkg-config
    libclang-rt-dev # sanitizer and libFuzzer runtimes
    libgtest-dev libgmock-dev
    unixodbc unixodbc-dev libsqliteodbc odbc-mariadb
    libsqlite3-dev
    nettle-dev # MD5 and RC4 of the CryptoAPI stand-in
    libcrypt-dev libicu-dev # password hashes of the stand-in accounts, time-zone names
    sqlite3 mariadb-client # the benchmarks' baselines and the demo's read-back
    mariadb-server lighttpd # the servers of the test fixtures
    libcurl4-openssl-dev    # the HTTP tests, the CGI benchmark and the SOAP connector
    libxml2-dev             # the SOAP reader
    libcpp-httplib-dev libssl-dev openssl # the SOAP service double, HTTPS and its certificates
    procps iproute2 util-linux # pgrep, ss and setpriv for the test fixtures
    openjdk-17-jdk-headless # jni.h and libjvm.so of KVEmailBridge, javac for its test classes
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The MariaDB server and lighttpd are installed for the test fixtures, which
# start servers of their own: the distribution's services of the two stay
# off. While the packages are installed, a policy-rc.d (unless the machine
# has one) keeps every service from starting, and the two services installed
# here are then disabled, so that they do not start at the next boot either.
services_of() {
    case "$1" in
    mariadb-server) echo mariadb ;;
    lighttpd) echo lighttpd ;;
    esac
}
if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO=sudo
    policy=/usr/sbin/policy-rc.d
    own_policy=
    if [ ! -e "$policy" ]; then
        printf '#!/bin/sh\n# Written by install-deps.sh while it installs packages.\nexit 101\n' |
            $SUDO tee "$policy" >/dev/null
        $SUDO chmod 755 "$policy"
        own_policy=1
        trap '$SUDO rm -f "$policy"' EXIT
    fi
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
    if [ -n "$own_policy" ]; then
        $SUDO rm -f "$policy"
        trap - EXIT
    fi
    for p in "${missing[@]}"; do
        service=$(services_of "$p")
        [ -n "$service" ] || continue
        if [ -d /run/systemd/system ]; then
            $SUDO systemctl disable --now "$service" >/dev/null 2>&1 || true
        elif command -v update-rc.d >/dev/null; then
            $SUDO update-rc.d "$service" disable >/dev/null 2>&1 || true
        fi
    done
fi
