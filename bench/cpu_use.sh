#!/usr/bin/env bash
# How much processor time the real game takes while it waits for its next tick: it runs under
# Xvfb, first in the main menu, then in a match it hosts (measured once its own figure has
# spawned), and for each the script reports the CPU time (user + system, every thread) that the
# process used per second of wall time, in percent of one core. A loop that sleeps between ticks
# shows a few percent; one that spins shows close to 100.
#
# Usage: bench/cpu_use.sh [BUILD_DIR] [SECONDS]   (defaults: build/ of the repository, 5)
# Needs Xvfb, xdotool and xdpyinfo. Every wait is bounded and everything started is stopped.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$(cd "${1:-$root/build}" && pwd)"
seconds="${2:-5}"
[ -x "$build_dir/voskar" ] || { echo "no game at $build_dir/voskar: build first" >&2; exit 1; }

work="$(mktemp -d /tmp/voskar-cpu.XXXXXX)"
game=""
display_pid=""

# stop PID: asks the process to end, waits up to two seconds, then makes it.
stop() {
    local p="$1" i
    [ -n "$p" ] || return 0
    kill "$p" 2>/dev/null || return 0
    for i in $(seq 20); do
        kill -0 "$p" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
}

# The game before its display: a game whose X server vanishes under it can hang in its exit.
cleanup() {
    stop "$game"
    stop "$display_pid"
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# A private display: the first free one from :150 (the end-to-end tests take :90 upward).
start_display() {
    local n i
    for n in $(seq 150 199); do
        if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
            Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
            display_pid=$!
            export DISPLAY=":$n"
            for i in $(seq 50); do
                xdpyinfo >/dev/null 2>&1 && return 0
                sleep 0.1
            done
            fail "Xvfb did not start on :$n"
        fi
    done
    fail "no free X display"
}

# The game in a run folder of its own, with the build's images, sounds and map.
start_game() {
    mkdir -p "$work/run"
    cp -r "$build_dir/bmp" "$build_dir/wav" "$build_dir/quil" "$work/run/"
    (cd "$work/run" && exec "$build_dir/voskar" >"$work/stdout.log" 2>"$work/stderr.log") &
    game=$!
}

wait_window() {
    local i wid
    for i in $(seq 100); do
        wid="$(xdotool search --onlyvisible --name '^Voskar$' 2>/dev/null | head -n 1 || true)"
        [ -n "$wid" ] && { echo "$wid"; return 0; }
        kill -0 "$game" 2>/dev/null || fail "the game exited before its window appeared"
        sleep 0.1
    done
    fail "no window titled Voskar"
}

# A press of the left button at window point (X, Y), held across two of the game's polls.
click() {
    xdotool mousemove --window "$1" "$2" "$3"
    sleep 0.1
    xdotool mousedown 1
    sleep 0.08
    xdotool mouseup 1
    sleep 0.3
}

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
start_game
wid="$(wait_window)"
xdotool mousemove --window "$wid" 620 460
sleep 1

measure "main menu"

click "$wid" 320 180   # host
# The host's own figure waits 500 ticks (5 s) before it spawns; measure the match after that.
sleep 6
kill -0 "$game" 2>/dev/null || fail "the game exited after host was chosen"
measure "match"

# Leave the match with Esc and quit from the main menu, as a player would.
xdotool keydown Escape
sleep 0.15
xdotool keyup Escape
sleep 0.5
click "$wid" 320 300   # quit
for i in $(seq 30); do
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
done

echo "cpu_use: $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), $(nproc) CPUs"
