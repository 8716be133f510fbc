#!/usr/bin/env bash
# Frame times of the window while the autopilot drives, at 1280x720 under Xvfb with Mesa's
# software renderer: each level started from the menu (so each run also tells how long the
# program took to show the menu), FRAMES timed frames for each quality preset with the widgets
# drawn and without, taking turns.
#   scripts/bench-render.sh [FRAMES] [LEVEL...]      (default: 120 frames, levels 1 4 7 10)
#   LP_NUM_THREADS=4 scripts/bench-render.sh          (the rasteriser's threads; default 2)
set -euo pipefail
cd "$(dirname "$0")/.."
frames="${1:-120}"
shift || true
levels=("$@")
[ ${#levels[@]} -gt 0 ] || levels=(1 4 7 10)
store="$(mktemp -d)"
trap 'rm -rf "$store"' EXIT
echo "load before: $(uptime)"
for level in "${levels[@]}"; do
    rm -f "$store"/progress.db*
    # Every level open, so the menu's level button can be clicked.
    sqlite3 "$store/progress.db" "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL);
        INSERT INTO settings VALUES ('levels', 10);"
    echo "== level $level"
    LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS="${LP_NUM_THREADS:-2}" SDL_AUDIODRIVER=dummy \
        xvfb-run -a -s "-screen 0 1280x720x24" build/longhaul --level "$level" --mode 1 \
        --autoplay --bench-frames "$frames" --store "$store/progress.db" 2>/dev/null |
        grep -E '^(startup|bench):' || echo "level $level: the run failed"
done
echo "load after: $(uptime)"
