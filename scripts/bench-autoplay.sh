#!/usr/bin/env bash
# How many times faster than real time the headless autopilot plays each level (default all
# ten), from the game time it reports and the process's wall and CPU time, best of RUNS (3).
#   scripts/bench-autoplay.sh [LEVEL...]      RUNS=5 scripts/bench-autoplay.sh 10
set -euo pipefail
cd "$(dirname "$0")/.."
store="$(mktemp -d)"
trap 'rm -rf "$store"' EXIT
levels=("$@")
[ ${#levels[@]} -eq 0 ] && levels=(1 2 3 4 5 6 7 8 9 10)
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
for level in "${levels[@]}"; do
    best=""
    for _ in $(seq "${RUNS:-3}"); do
        rm -f "$store/progress.db"
        out=$( { /usr/bin/time -f "%e %U" build/longhaul --headless --scene 3rd_Scene \
            --level "$level" --mode 1 --autoplay --store "$store/progress.db" 2>&1; } 2>&1)
        game=$(sed -n 's/.*completed at \([0-9.]*\) s.*/\1/p' <<<"$out")
        [ -n "$game" ] || { echo "level $level: not completed: $out" >&2; exit 1; }
        read -r wall cpu < <(tail -1 <<<"$out")
        if [ -z "$best" ] || awk "BEGIN{exit !($wall < $best)}"; then best=$wall bestcpu=$cpu; fi
    done
    awk -v l="$level" -v g="$game" -v w="$best" -v c="$bestcpu" 'BEGIN {
        printf "level %2d: %7.2f s of play in %.2f s wall (%.0fx), %.2f s CPU (%.0fx)\n",
               l, g, w, g / (w > 0 ? w : 0.01), c, g / (c > 0 ? c : 0.01) }'
done
