#!/usr/bin/env bash
# Fuzzing: builds the libFuzzer targets of fuzz/ with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/, and runs each for a bounded time on a scratch copy
# of its seed corpus (new inputs never land in the repository). Fails on any crash, sanitizer
# report, broken check, leak, or input that takes more than 2 s. Prints how many inputs each
# target tried.
#
# VOSKAR_FUZZ_SECONDS sets the time per target (default 20).
set -euo pipefail
. "$(dirname "$0")/common.sh"

ensure_packages "${BUILD_PACKAGES[@]}" clang libclang-rt-14-dev

seconds="${VOSKAR_FUZZ_SECONDS:-20}"
dir="$root/build-fuzz"
started=$SECONDS

# The folder is clang's alone: one configured with another compiler is started afresh.
if [ -f "$dir/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$dir/CMakeCache.txt"; then
    rm -rf "$dir"
fi
CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOSKAR_FUZZ=ON >/dev/null
cmake --build "$dir" -j "$(nproc)" --target fuzz_framing fuzz_nwmgr fuzz_map
echo "fuzz targets built in $((SECONDS - started)) s"

# Every report ends the run with a failure. Leaks are looked for too: the game allocates a
# shotgun per spawn, and Allegro's own start-up allocations stay reachable, so no suppression
# is needed.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:allocator_may_return_null=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# target max_len extra-options...
run_target() {
    local target="$1" max_len="$2"
    shift 2
    local work="$scratch/$target"
    mkdir -p "$work"
    cp -r "$root/fuzz/corpus/$target" "$work/corpus"
    local seeds
    seeds=$(ls "$work/corpus" | wc -l)
    local log="$work/log"
    local rc=0
    local t0=$SECONDS
    # Each target runs in its own folder: the map targets write their tile images and input file
    # there. libFuzzer stops itself after max_total_time; the hard timeout catches a hang of the
    # fuzzer itself.
    (cd "$work" && timeout -k 10 $((seconds + 120)) "$dir/fuzz/$target" \
        -max_total_time="$seconds" -timeout=2 -max_len="$max_len" -print_final_stats=1 \
        -artifact_prefix="$work/" "$@" corpus >"$log" 2>&1) || rc=$?
    local runs
    runs=$(grep -a '^stat::number_of_executed_units:' "$log" | awk '{print $2}' || true)
    runs="${runs:-0}"
    local found
    found=$(ls "$work" | grep -E '^(crash|leak|timeout|oom|slow-unit)-' || true)
    if [ "$rc" -ne 0 ] || [ -n "$found" ] ||
        grep -a -q -E 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|fuzz check failed' "$log"; then
        echo "FAIL $target (exit $rc) after $runs inputs:"
        grep -a -v '^"' "$log" | grep -a -E -A30 'ERROR|runtime error|fuzz check failed|Test unit written' | head -80
        mkdir -p "$dir/artifacts"
        local f
        for f in $found; do
            cp "$work/$f" "$dir/artifacts/$target-$f"
            echo "kept $dir/artifacts/$target-$f; replay: (cd <folder> && $dir/fuzz/$target $dir/artifacts/$target-$f)"
        done
        return 1
    fi
    local grown
    grown=$(ls "$work/corpus" | wc -l)
    echo "$target: $runs inputs in $((SECONDS - t0)) s, no crash, report or hang (corpus $seeds -> $grown)"
    total=$((total + runs))
}

total=0
status=0
run_target fuzz_framing 8192 || status=1
run_target fuzz_nwmgr 4096 -dict="$root/fuzz/nwmgr.dict" || status=1
run_target fuzz_map 20000 || status=1
echo "fuzzing: $total inputs in all, stage took $((SECONDS - started)) s"
exit "$status"
