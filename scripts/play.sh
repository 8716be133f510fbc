#!/usr/bin/env bash
# Installs what is needed, builds and starts the game. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLONGHAUL_TESTS=OFF -DLONGHAUL_BENCH=OFF \
    -DLONGHAUL_WERROR=OFF
exec build/longhaul "$@"
