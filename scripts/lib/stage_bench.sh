#!/usr/bin/env bash
# Smoke run of the benchmarks: every benchmark program of the build runs each of its benchmarks
# briefly, so that a broken or failing benchmark stops the tests. Figures from so short a run
# mean little; for real ones run the programs in build/bench/ without the flag, and
# bench/cpu_use.sh for the game's CPU use under Xvfb (checked here for its syntax only).
set -euo pipefail
. "$(dirname "$0")/common.sh"

bench_dir="$root/build/bench"
for program in bench_world bench_net bench_latency; do
    [ -x "$bench_dir/$program" ] || { echo "FAIL: $bench_dir/$program was not built" >&2; exit 1; }
    if ! out="$(cd "$root/build" && timeout 120 "$bench_dir/$program" --benchmark_min_time=0.01 2>&1)"; then
        echo "$out"
        echo "FAIL: $program did not finish" >&2
        exit 1
    fi
    if grep -q "ERROR OCCURRED" <<<"$out" || ! grep -q "^summary:" <<<"$out"; then
        echo "$out"
        echo "FAIL: $program reported an error" >&2
        exit 1
    fi
    grep "^summary:" <<<"$out"
done
bash -n "$root/bench/cpu_use.sh"
echo "benchmarks ok"
