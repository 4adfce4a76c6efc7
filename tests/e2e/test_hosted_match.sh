#!/usr/bin/env bash
# A hosted match played alone: the map comes up, the figure spawns five seconds after the
# start, runs with D, fires a burst about once a second that knocks debris off the ground, and
# Esc brings the main menu back.
. "$(dirname "$0")/lib.sh"

start_game_in_menu
shot "$wid" host_menu

# The spawn delay is timed by the game's own packets, not by this script's screenshots, whose
# pace depends on the machine's load. A scripted client dials the game's port from before the
# click (the peer retries every 100 ms while nothing listens), so it connects as the match
# starts, and hangs up at once: its connection marks the start. A second client joins two
# seconds later, hears the host's packet 3 (its figure spawns) and hangs up then, before its own
# figure would spawn five seconds after its join, so the match is played alone.
start_peer clients --lifetime 60
peer clients mark ready
wait_log clients ' mark ready' 5 || fail "the scripted client did not start: $(cat "$work/clients.err")"
peer clients connect start
click "$wid" 320 180   # host
wait_log clients ' connected start' 5 || fail "nothing listened on the game's port after hosting"
peer clients close start
park_pointer "$wid"
shot "$wid" host_before_spawn
same_picture host_menu host_before_spawn && fail "host did not start a match: the main menu is still there"
[ "$(heads_in host_before_spawn)" = 0 ] || fail "a figure is on screen before the spawn delay"
sleep 1.5
peer clients connect watcher
wait_log clients ' connected watcher' 5 || fail "the second client could not connect"

spawn_heard() { grep -Eq ' recv watcher \+3\+1\+' "$work/clients.log"; }
watching=1
stop_watching() {
    if [ "$watching" = 1 ] && spawn_heard; then
        peer clients close watcher
        watching=0
    fi
}

# The figure appears on screen once it has spawned.
seen=""
for i in $(seq 40); do
    stop_watching
    shot "$wid" match_host
    if [ "$(heads_in match_host)" = 1 ]; then
        seen=1
        break
    fi
    sleep 0.2
done
[ -n "$seen" ] || fail "no figure on screen within about eight seconds of hosting"
wait_log clients ' recv watcher \+3\+1\+' 3 || fail "the second client never heard the host's figure spawn"
stop_watching
started=$(peer_log clients | awk '$2 == "connected" && $3 == "start" { print $1; exit }')
spawned=$(peer_log clients | awk '$2 == "recv" && $3 == "watcher" && $4 ~ /^\+3\+1\+/ { print $1; exit }')
delay=$(awk -v a="$started" -v b="$spawned" 'BEGIN { printf "%d", (b - a) * 1000 }')
echo "the host's packet 3 came $delay ms after the match began listening"
[ "$delay" -ge 4500 ] && [ "$delay" -le 6000 ] || fail "the figure spawned after $delay ms, not about 5 s"
same_picture host_before_spawn match_host && fail "the picture did not change when the figure spawned"

# Running right: the figure moves to the right on screen, or the map scrolls under it.
read -r x0 y0 <<<"$(head_at match_host)"
hold_key d 1.0
sleep 0.5
shot "$wid" host_after_run
read -r x1 y1 <<<"$(head_at host_after_run)"
[ -n "${x1:-}" ] || fail "the figure vanished while running"
changed=$(pixels_changed match_host host_after_run)
echo "head ($x0,$y0) -> ($x1,$y1) while D was held; $changed pixels changed"
[ "$x1" -ge $((x0 + 20)) ] || [ "$changed" -gt 20000 ] || fail "holding D neither moved the figure right nor scrolled the map"

# Shooting: aim steeply down past the feet, on a side where the ground goes on (the figure may
# stand at the edge of a platform), so that the pellets strike the ground at once. The aim
# point is about 2 px right of and 10 px below the face's corner; the soles are 26 px below it.
aim_x=$((x1 + 2)) aim_y=$((y1 + 10))
ground_beside() {
    local colour
    colour="$(convert "$shots_dir/host_after_run.png" -format "%[pixel:p{$((aim_x + 2 * $1)),$((y1 + 28))}]" info:)"
    [ "$colour" != "srgb(64,112,104)" ]   # the map's background colour
}
side=12
[ "$aim_x" -lt 560 ] || side=-12
if ! ground_beside "$side" && ground_beside $((-side)); then side=$((-side)); fi
mx=$((aim_x + side)) my=$((aim_y + 45))
[ "$my" -lt 480 ] || my=479
point "$wid" "$mx" "$my"
sleep 0.4
shot "$wid" aim_steady
sleep 0.2
shot "$wid" aim_steady_again
same_picture aim_steady aim_steady_again || fail "the picture is not at rest before the shot"

# A held trigger fires at once and then every 1.01 s; debris lives half a second.
xdotool mousedown 1
pressed=$(now_ms)
sleep 0.1
shot "$wid" match_shooting
wait_until_ms "$pressed" 750
shot "$wid" shooting_pause
wait_until_ms "$pressed" 1150
shot "$wid" shooting_second
xdotool mouseup 1
burst1=$(pixels_changed aim_steady match_shooting)
pause=$(pixels_changed aim_steady shooting_pause)
burst2=$(pixels_changed aim_steady shooting_second)
echo "pixels changed: first burst $burst1, between bursts $pause, second burst $burst2"
[ "$burst1" -gt 0 ] || fail "holding the left button showed no shot"
# What the first burst changed is debris where the pellets struck: below the figure, on the
# line it aimed along.
read -r bx by bw bh <<<"$(changed_box aim_steady match_shooting)"
cx=$((bx + bw / 2)) cy=$((by + bh / 2))
on_line=$((aim_x + (cy - aim_y) * side / 45))
echo "first burst changed the box ${bw}x${bh} at ($bx,$by); aimed from ($aim_x,$aim_y) at ($mx,$my)"
[ "$cy" -ge $((aim_y + 10)) ] && [ "$cx" -ge $((on_line - 25)) ] && [ "$cx" -le $((on_line + 25)) ] ||
    fail "the burst changed pixels off the line the figure aimed along (around x $on_line)"
[ "$pause" = 0 ] || fail "between two bursts the picture did not settle ($pause pixels differ)"
[ "$burst2" -gt 0 ] || fail "a held button did not fire again about a second later"
kill -0 "$game" 2>/dev/null || fail "the game died during the match"

press_escape
wait_main_menu "$wid" host_menu_again host_menu 3 || fail "Esc did not bring the main menu back"
click "$wid" 320 300   # quit
[ "$(wait_exit "$game" 3)" = 0 ] || fail "quit did not end the game cleanly"
stop_peer clients
echo "hosted match ok"
