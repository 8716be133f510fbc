#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and UndefinedBehaviorSanitizer) in
# build-fuzz/ and runs each for SECONDS (default 60) on its seed corpus; fails on any crash.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
# Seeds: fuzz/corpus/TARGET/ plus the repository's own files of that kind (scenes and templates
# from assets/ and tests/, the level scripts). Inputs the fuzzer finds are kept in
# build-fuzz/corpus/TARGET/, so a later run starts from them; a crashing input is written to
# build-fuzz/artifacts/ and its path printed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
jobs="${FUZZ_JOBS:-4}"

CC=clang CXX=clang++ scripts/build.sh build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DLONGHAUL_FUZZ=ON -DLONGHAUL_TESTS=OFF -DLONGHAUL_BENCH=OFF -DLONGHAUL_WERROR=OFF

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for f in build-fuzz/fuzz/fuzz_*; do
        [ -x "$f" ] && targets+=("$(basename "$f")")
    done
fi

# The repository's own inputs of each target's kind.
seeds() {
    case "$1" in
    fuzz_scene) find assets/scenes tests/fixtures -path '*scenes*' -name '*.json' ;;
    fuzz_template) find assets/templates tests/fixtures -path '*templates*' -name '*.json' ;;
    fuzz_script) find tests/scripts -name '*.json' ;;
    fuzz_animation) find assets/animation tests/fixtures/animation -name '*.json' ;;
    esac
}

mkdir -p build-fuzz/artifacts build-fuzz/logs
pids=()
for t in "${targets[@]}"; do
    corpus="build-fuzz/corpus/$t"
    mkdir -p "$corpus"
    if [ -d "fuzz/corpus/$t" ]; then cp -n fuzz/corpus/"$t"/* "$corpus"/ 2>/dev/null || true; fi
    seeds "$t" | while read -r f; do cp -n "$f" "$corpus/seed-$(echo "$f" | tr / _)"; done
    dict=()
    if [ -f "fuzz/$t.dict" ]; then dict=("-dict=fuzz/$t.dict"); fi
    # Leaks are checked too; -timeout catches hangs and -rss_limit_mb unbounded memory.
    ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS=print_stacktrace=1 \
        "build-fuzz/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 "${dict[@]}" -artifact_prefix="build-fuzz/artifacts/$t-" "$corpus" \
        >"build-fuzz/logs/$t.log" 2>&1 &
    pids+=($!)
    # At most $jobs at a time.
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
done

failed=0
for i in "${!targets[@]}"; do
    t="${targets[$i]}"
    if wait "${pids[$i]}"; then
        echo "fuzz: $t: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "build-fuzz/logs/$t.log" |
            grep -o '[0-9]*$') runs, no crash"
    else
        failed=1
        echo "fuzz: $t FAILED; log build-fuzz/logs/$t.log:"
        grep -E 'ERROR|SUMMARY|Test unit written|runtime error' "build-fuzz/logs/$t.log" | head -20
    fi
done
exit "$failed"
