#!/usr/bin/env bash
# Instructions counted by callgrind, for figures a shared machine cannot time: the start plus
# the load of "3rd_Scene" (one frame), and a whole autoplay run of each level given (default 7
# and 10). A second program (BASE=path/to/longhaul) is counted beside it for an A/B.
#   scripts/bench-instructions.sh [LEVEL...]     BASE=/tmp/longhaul.old scripts/bench-instructions.sh 10
set -euo pipefail
cd "$(dirname "$0")/.."
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
levels=("$@")
[ ${#levels[@]} -eq 0 ] && levels=(7 10)
programs=(build/longhaul)
[ -n "${BASE:-}" ] && programs+=("$BASE")
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
count() { # program, then its arguments
    local out="$work/cg.out"
    rm -f "$work/progress.db"
    valgrind --tool=callgrind --callgrind-out-file="$out" "$1" --headless --scene 3rd_Scene \
        --store "$work/progress.db" "${@:2}" >/dev/null 2>&1
    awk '/^summary:/ { printf "%.1f M", $2 / 1e6 }' "$out"
}
for p in "${programs[@]}"; do
    echo "$p: start and load $(count "$p" --seconds 0.02)"
    for level in "${levels[@]}"; do
        echo "$p: level $level autoplay $(count "$p" --level "$level" --mode 1 --autoplay)"
    done
done
