#!/usr/bin/env bash
# How much processor time the real game takes while it waits for its next tick: it runs under
# Xvfb, first in the main menu, then in a match it hosts (measured once its own figure has
# spawned), and for each the script reports the CPU time (user + system, every thread) that the
# process used per second of wall time, in percent of one core. A loop that sleeps between ticks
# shows a few percent; one that spins shows close to 100.
#
# Usage: bench/cpu_use.sh [BUILD_DIR] [SECONDS]   (defaults: build/ of the repository, 5)
# Needs Xvfb, xdotool and xdpyinfo. It uses the end-to-end tests' helpers: every wait is bounded
# and everything started is stopped.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_arg="${1:-$root/build}"
seconds="${2:-5}"
[ -x "$build_arg/voskar" ] || { echo "no game at $build_arg/voskar: build first" >&2; exit 1; }
set -- "$build_arg"
. "$root/tests/e2e/lib.sh"

# utime + stime of the process, in clock ticks (fields 14 and 15 of /proc/PID/stat, counted
# after the command name, which may hold spaces).
cpu_ticks() {
    local stat rest
    stat="$(cat "/proc/$game/stat")" || fail "the game has exited"
    rest="${stat##*) }"
    # shellcheck disable=SC2086
    set -- $rest
    echo $(( ${12} + ${13} ))
}

# measure LABEL: CPU use over the next $seconds seconds.
measure() {
    local hz t0 t1 c0 c1
    hz="$(getconf CLK_TCK)"
    c0="$(cpu_ticks)"
    t0="$(date +%s%N)"
    sleep "$seconds"
    c1="$(cpu_ticks)"
    t1="$(date +%s%N)"
    awk -v c="$((c1 - c0))" -v hz="$hz" -v ns="$((t1 - t0))" -v label="$1" 'BEGIN {
        cpu = c / hz; wall = ns / 1e9;
        printf "cpu_use: %-12s %6.2f s CPU in %6.2f s = %5.1f %% of one core\n", label, cpu, wall, 100 * cpu / wall }'
}

start_display
run_folder "$work/run"
start_game "$work/run" game
wid="$(wait_window "$game")"
park_pointer "$wid"
sleep 1

measure "main menu"

click "$wid" 320 180   # host
# The host's own figure waits 500 ticks (5 s) before it spawns; measure the match after that.
sleep 6
alive "$game" || fail "the game exited after host was chosen"
measure "match"

# Leave the match with Esc and quit from the main menu, as a player would.
press_escape
sleep 0.5
click "$wid" 320 300   # quit
wait_exit "$game" 3 >/dev/null

echo "cpu_use: $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), $(nproc) CPUs"
