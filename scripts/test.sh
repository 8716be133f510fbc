#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: once in a normal build and once built with
# AddressSanitizer and UndefinedBehaviorSanitizer (both treat warnings as errors); then runs the
# fuzz targets for a minute each (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# Options are set in full: a build folder keeps those of an earlier run (scripts/play.sh turns the
# tests off).
scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLONGHAUL_TESTS=ON -DLONGHAUL_BENCH=ON \
    -DLONGHAUL_WERROR=ON
ctest --test-dir build --no-tests=error --output-on-failure -j"$(nproc)"
scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DLONGHAUL_SANITIZE=ON -DLONGHAUL_TESTS=ON \
    -DLONGHAUL_BENCH=OFF -DLONGHAUL_WERROR=ON
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --no-tests=error --output-on-failure -j"$(nproc)"
# Every libFuzzer target for FUZZ_SECONDS each (default 60), failing on any crash.
scripts/fuzz.sh "${FUZZ_SECONDS:-60}"
