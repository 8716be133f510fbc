#!/usr/bin/env bash
# Frame times of the window drawing level 7 while the autopilot drives, at 1280x720 under Xvfb
# with Mesa's software renderer on two threads.   scripts/bench-render.sh [FRAMES]
set -euo pipefail
cd "$(dirname "$0")/.."
store="$(mktemp -d)"
trap 'rm -rf "$store"' EXIT
LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=2 SDL_AUDIODRIVER=dummy \
    xvfb-run -a -s "-screen 0 1280x720x24" build/longhaul --scene 3rd_Scene --level 7 --mode 1 \
    --autoplay --bench-frames "${1:-600}" --store "$store/progress.db"
