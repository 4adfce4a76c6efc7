# Helpers for the end-to-end tests: a private Xvfb display, the real game started in a run
# folder, clicks and keys through xdotool, screenshots, and clean-up of everything started.
# Every wait is bounded.

set -euo pipefail

build_dir="$(cd "$1" && pwd)"
e2e_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
shots_dir="$build_dir/screenshots"
mkdir -p "$shots_dir"
work="$(mktemp -d /tmp/voskar-e2e.XXXXXX)"
pids=()

cleanup() {
    local p
    for p in "${pids[@]:-}"; do
        [ -n "$p" ] && kill "$p" 2>/dev/null || true
    done
    for p in "${pids[@]:-}"; do
        [ -n "$p" ] && wait "$p" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# start_display: starts Xvfb on the first free display from :90 and exports DISPLAY.
start_display() {
    local n
    for n in $(seq 90 140); do
        if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
            Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
            pids+=($!)
            export DISPLAY=":$n"
            local i
            for i in $(seq 50); do
                xdpyinfo >/dev/null 2>&1 && return 0
                sleep 0.1
            done
            fail "Xvfb did not start on :$n"
        fi
    done
    fail "no free X display"
}

# run_folder DIR: a folder the game can run in, with the build's images, sounds and map.
run_folder() {
    local dir="$1"
    mkdir -p "$dir"
    cp -r "$build_dir/bmp" "$build_dir/wav" "$build_dir/quil" "$dir/"
}

# start_game DIR NAME: starts the game in DIR; its pid goes into the variable NAME.
start_game() {
    local dir="$1"
    (cd "$dir" && exec "$build_dir/voskar" >"$dir/stdout.log" 2>"$dir/stderr.log") &
    local pid=$!
    pids+=("$pid")
    printf -v "$2" '%s' "$pid"
}

# wait_window PID: waits for the game's window titled "Voskar" and prints its id.
wait_window() {
    local pid="$1" i wid
    for i in $(seq 100); do
        wid="$(xdotool search --sync --onlyvisible --name '^Voskar$' 2>/dev/null | head -n 1 || true)"
        [ -n "$wid" ] && { echo "$wid"; return 0; }
        kill -0 "$pid" 2>/dev/null || fail "the game exited before its window appeared"
        sleep 0.1
    done
    fail "no window titled Voskar"
}

# click WID X Y: a press of the left button at window point (X, Y), held long enough for the
# game's 100 Hz polling to see it.
click() {
    xdotool mousemove --window "$1" "$2" "$3"
    sleep 0.1
    xdotool mousedown 1
    sleep 0.08
    xdotool mouseup 1
    sleep 0.3
}

# park_pointer WID: moves the pointer to a corner of the window, away from every button.
park_pointer() {
    xdotool mousemove --window "$1" 620 460
    sleep 0.2
}

# shot WID NAME: saves the window's picture as NAME.png among the screenshots.
shot() {
    import -window "$1" "$shots_dir/$2.png"
}

# same_picture A B: whether two screenshots are identical.
same_picture() {
    [ "$(compare -metric AE "$shots_dir/$1.png" "$shots_dir/$2.png" null: 2>&1 || true)" = "0" ]
}

# wait_exit PID SECONDS: waits for the process to end and prints its status.
wait_exit() {
    local pid="$1" limit="$2" i
    for i in $(seq $((limit * 10))); do
        if ! kill -0 "$pid" 2>/dev/null; then
            local status=0
            wait "$pid" || status=$?
            echo "$status"
            return 0
        fi
        sleep 0.1
    done
    echo "timeout"
}
