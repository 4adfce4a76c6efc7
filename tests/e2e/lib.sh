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

# cleanup: at exit, ends everything the test started (see stop_started), reaps it and removes
# the scratch folder.
cleanup() {
    local p
    stop_started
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
    start_display_sized 1024 768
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

# wait_window PID: waits for the game's window titled "Voskar" and prints its id. The search's
# own wait (--sync) also gives the new window the moment it needs before it follows the pointer.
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

# start_game_in_menu: the start of most tests. Waits until the game's port is free, starts a
# display and the game in the run folder $work/run, and waits for its main menu with the pointer
# parked; the game's pid goes into game and its window into wid.
start_game_in_menu() {
    wait_port_free 10
    start_display
    run_folder "$work/run"
    start_game "$work/run" game
    wid="$(wait_window "$game")"
    park_pointer "$wid"
    sleep 0.5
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

# --- Matches: keys, the mouse, pictures, scripted peers and descriptors ---

# start_display_sized WIDTH HEIGHT: starts Xvfb with a screen of that size (room for two game
# windows side by side, where needed) on the first free display from :90 and exports DISPLAY.
start_display_sized() {
    local n
    for n in $(seq 90 140); do
        if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
            Xvfb ":$n" -screen 0 "${1}x${2}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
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

# wait_other_window PID WID...: waits for a window titled "Voskar" other than the given ones
# and prints its id. The game's windows carry no process id, so a second instance's window is
# told apart from the first by being the new one.
wait_other_window() {
    local pid="$1" i wid known
    shift
    for i in $(seq 100); do
        for wid in $(xdotool search --onlyvisible --name '^Voskar$' 2>/dev/null || true); do
            known=0
            for other in "$@"; do [ "$wid" = "$other" ] && known=1; done
            [ "$known" = 0 ] && { echo "$wid"; return 0; }
        done
        kill -0 "$pid" 2>/dev/null || fail "the game exited before its window appeared"
        sleep 0.1
    done
    fail "no new window titled Voskar"
}

# point WID X Y: moves the pointer to window point (X, Y). Without a window manager the
# keyboard goes to the window under the pointer, so this also picks who gets the keys.
point() {
    xdotool mousemove --window "$1" "$2" "$3"
    sleep 0.1
}

# hold_key KEY SECONDS: holds a key down (W, A, D, Escape, ...) for a while.
hold_key() {
    xdotool keydown "$1"
    sleep "$2"
    xdotool keyup "$1"
}

# press_escape: a press of Esc long enough for the 100 Hz loop to see it.
press_escape() {
    hold_key Escape 0.15
}

# pixels_changed A B [GEOMETRY]: how many pixels differ between two screenshots, in the whole
# picture or in the region WxH+X+Y.
pixels_changed() {
    if [ -n "${3:-}" ]; then
        compare -metric AE -extract "$3" "$shots_dir/$1.png" "$shots_dir/$2.png" null: 2>&1 || true
    else
        compare -metric AE "$shots_dir/$1.png" "$shots_dir/$2.png" null: 2>&1 || true
    fi
}

# The figure's face is the one place that shows this skin colour, 14 pixels of it per head;
# the hand shows a few pixels more, too few to count as a head.
skin_colour="rgb(226,178,132)"
head_min_area=10

# skin_blobs NAME: the connected areas of skin colour in a screenshot, one "X Y AREA" a line.
skin_blobs() {
    convert "$shots_dir/$1.png" -fill black +opaque "$skin_colour" -fill white -opaque "$skin_colour" \
        -define connected-components:verbose=true -connected-components 8 null: 2>/dev/null |
        awk '$NF ~ /255/ { split($2, g, "[x+]"); print g[3], g[4], $4 }'
}

# heads_in NAME: how many figures a screenshot shows, counted by their faces.
heads_in() {
    skin_blobs "$1" | awk -v min="$head_min_area" '$3 >= min { n++ } END { print n + 0 }'
}

# head_at NAME: window position "X Y" of the top-left of the first face, or nothing.
head_at() {
    skin_blobs "$1" | awk -v min="$head_min_area" '!found && $3 >= min { print $1, $2; found = 1 }'
}

# fd_count PID: how many descriptors the process holds.
fd_count() {
    ls "/proc/$1/fd" | wc -l
}

# in_main_menu WID NAME REFERENCE: parks the pointer, takes screenshot NAME, and tells whether it
# is the same picture as the main-menu screenshot REFERENCE.
in_main_menu() {
    park_pointer "$1"
    shot "$1" "$2"
    same_picture "$3" "$2"
}

# wait_main_menu WID NAME REFERENCE SECONDS: waits until the window shows the main menu again.
wait_main_menu() {
    local i
    for i in $(seq $(($4 * 2))); do
        in_main_menu "$1" "$2" "$3" && return 0
        sleep 0.3
    done
    return 1
}

# A scripted peer (peer.py) runs in the background, reads its commands from a pipe and logs
# what it receives to $work/NAME.log (see peer.py for the commands and the log format).

# start_peer NAME [--listen] [--lifetime S]: starts one; with --listen it waits until the port
# is taken.
start_peer() {
    local name="$1" fifo="$work/$1.fifo" log="$work/$1.log" fd pid
    shift
    mkfifo "$fifo"
    : >"$log"
    python3 "$e2e_dir/peer.py" "$@" "$log" <"$fifo" 2>"$work/$name.err" &
    pid=$!
    pids+=("$pid")
    exec {fd}>"$fifo"
    printf -v "peer_fd_$name" '%s' "$fd"
    printf -v "peer_pid_$name" '%s' "$pid"
    case " $* " in
        *" --listen "*) wait_log "$name" ' listening ' 5 || fail "peer $name did not listen: $(cat "$work/$name.err")" ;;
    esac
}

# peer NAME COMMAND...: one command to the peer. A peer that has gone (killed on purpose) makes
# this a no-op instead of a broken pipe.
peer() {
    local name="$1" fdvar="peer_fd_$1"
    shift
    ( trap '' PIPE; echo "$*" >&"${!fdvar}" ) 2>/dev/null || true
}

# wait_log NAME PATTERN SECONDS: waits until a line of the peer's log matches the extended
# regular expression; false when the time runs out.
wait_log() {
    local i
    for i in $(seq $(($3 * 20))); do
        grep -Eq -- "$2" "$work/$1.log" && return 0
        sleep 0.05
    done
    return 1
}

# peer_log NAME [FROM [TO]]: the peer's log, or the part between "mark FROM" and "mark TO".
peer_log() {
    if [ -z "${2:-}" ]; then
        cat "$work/$1.log"
    else
        awk -v from="$2" -v to="${3:-}" '
            $2 == "mark" && $3 == from { inside = 1; next }
            $2 == "mark" && $3 == to { inside = 0 }
            inside' "$work/$1.log"
    fi
}

# received NAME CONN [FROM [TO]]: the texts connection CONN received, one a line.
received() {
    peer_log "$1" "${3:-}" "${4:-}" | awk -v c="$2" '$2 == "recv" && $3 == c { print $4 }'
}

# stop_peer NAME: asks the peer to end, waits a little, closes the pipe.
stop_peer() {
    local fdvar="peer_fd_$1" pidvar="peer_pid_$1"
    peer "$1" quit
    wait_exit "${!pidvar}" 3 >/dev/null
    kill "${!pidvar}" 2>/dev/null || true
    eval "exec ${!fdvar}>&-"
}

# now_ms: the wall clock in milliseconds; since_ms START: milliseconds since START.
now_ms() {
    date +%s%3N
}
since_ms() {
    echo $(($(now_ms) - $1))
}

# wait_until_ms START MS: sleeps until MS milliseconds have passed since START.
wait_until_ms() {
    while [ "$(since_ms "$1")" -lt "$2" ]; do sleep 0.01; done
}

# changed_box A B: the bounding box "X Y W H" of the pixels that differ between two screenshots.
changed_box() {
    compare -highlight-color white -lowlight-color black -compose src \
        "$shots_dir/$1.png" "$shots_dir/$2.png" png:- 2>/dev/null |
        convert png:- -format '%@' info: 2>/dev/null | awk -F'[x+]' '{ print $3, $4, $1, $2 }'
}

# spawn_point LETTER: the world position "X Y" of a spawn letter (A to G) of the build's map:
# column * 16 and row * 16 of its tile.
spawn_point() {
    awk -v letter="$1" '
        { for (i = 1; i <= NF; i++) words[++n] = $i }
        END {
            first = 6 + words[6] + 1   # width, height, r, g, b, the count, the tile names
            for (r = first; r <= n; r++) {
                c = index(words[r], letter)
                if (c > 0) { print (c - 1) * 16, (r - first) * 16; exit }
            }
        }' "$build_dir/quil/jungle.quil"
}

# wait_received NAME CONN TEXT SECONDS: waits until connection CONN of the peer received exactly
# TEXT; false when the time runs out.
wait_received() {
    local i
    for i in $(seq $(($4 * 20))); do
        awk -v c="$2" -v t="$3" '$2 == "recv" && $3 == c && $4 == t { found = 1 } END { exit !found }' \
            "$work/$1.log" && return 0
        sleep 0.05
    done
    return 1
}

# alive PID: whether the process runs (a child that has ended but not been waited for counts
# as ended).
alive() {
    [ -e "/proc/$1" ] && ! grep -q '^[0-9]* (.*) Z' "/proc/$1/stat" 2>/dev/null
}

# stop_started: ends what the test started, newest first, each given a second after SIGTERM
# before SIGKILL. Games thus go while their display is still there: a game told to stop while
# its X server is going away can hang for good in the library's exit handlers.
stop_started() {
    local i p k
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        p="${pids[i]}"
        [ -n "$p" ] && alive "$p" || continue
        kill "$p" 2>/dev/null || continue
        for k in $(seq 20); do
            alive "$p" || break
            sleep 0.05
        done
        kill -KILL "$p" 2>/dev/null || true
    done
}

# port_free: whether the game's port 19375 could be bound now, as a hosting game binds it.
port_free() {
    python3 -c '
import socket, sys
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
try:
    s.bind(("0.0.0.0", 19375))
except OSError:
    sys.exit(1)
'
}

# wait_port_free SECONDS: waits until no other process holds port 19375; fails the test when
# one still does. The network tests need the port to themselves.
wait_port_free() {
    local i
    for i in $(seq $(($1 * 5))); do
        port_free && return 0
        sleep 0.2
    done
    fail "port 19375 is held by another process: $(ss -ltnp 2>/dev/null | grep ':19375 ' || true)"
}
