#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: once in a normal build and once built with
# AddressSanitizer and UndefinedBehaviorSanitizer. Both builds treat warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLONGHAUL_WERROR=ON
ctest --test-dir build --output-on-failure -j"$(nproc)"
scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DLONGHAUL_SANITIZE=ON -DLONGHAUL_BENCH=OFF \
    -DLONGHAUL_WERROR=ON
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j"$(nproc)"
