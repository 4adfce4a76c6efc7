#!/usr/bin/env bash
# Two real games on one display, a host and a joiner, play each other over loopback: each
# window shows both figures, each sees the other one move, and the host's Esc ends the
# joiner's match too.
. "$(dirname "$0")/lib.sh"

wait_port_free 10
start_display_sized 1300 500
run_folder "$work/host"
run_folder "$work/joiner"

# Each window shows only the part of the map around its own figure, and the host draws both
# spawn points at random. The game seeds the C library's generator with the clock's second at
# start-up, and the host's only draws before the first shot are these two spawn choices
# (rand() % 7 each), so the host is started in a second whose two draws pick the same spawn
# point: the two figures then start together, in view of both windows.
start_second="$(python3 - <<'EOF'
import ctypes, time
libc = ctypes.CDLL("libc.so.6")
now = int(time.time())
for second in range(now + 1, now + 60):
    libc.srand(second)
    if libc.rand() % 7 == libc.rand() % 7:
        print(second)
        break
EOF
)"
[ -n "$start_second" ] || fail "no second in the next minute gives both figures one spawn point"
while [ "$(date +%s)" -lt "$start_second" ]; do sleep 0.02; done
start_game "$work/host" host
hwid="$(wait_window "$host")"
start_game "$work/joiner" joiner
jwid="$(wait_other_window "$joiner" "$hwid")"
xdotool windowmove "$hwid" 0 0
xdotool windowmove "$jwid" 650 0
sleep 0.3
park_pointer "$hwid"
shot "$hwid" two_host_menu
park_pointer "$jwid"
shot "$jwid" two_joiner_menu
joiner_fds=$(fd_count "$joiner")

click "$hwid" 320 180   # host
click "$jwid" 320 210   # join
click "$jwid" 320 245   # connect
joined=$(now_ms)

# Both figures spawn: the host's five seconds after it started hosting, the joiner's five
# seconds after it joined.
point "$jwid" 320 100
wait_until_ms "$joined" 5800
shot "$jwid" two_joiner_spawned
[ "$(heads_in two_joiner_spawned)" -ge 1 ] || fail "no figure in the joiner's window after both spawned"

# The host runs right: the joiner's window shows it moving, then both windows show two figures.
point "$hwid" 320 100
hold_key d 0.6
sleep 0.4
point "$jwid" 320 100
sleep 0.3
shot "$jwid" two_joiner
[ "$(pixels_changed two_joiner_spawned two_joiner)" -gt 0 ] || fail "the joiner's window did not change when the host's figure ran"
shot "$hwid" two_host_before
joiner_heads=$(heads_in two_joiner)
[ "$joiner_heads" = 2 ] || fail "the joiner's window shows $joiner_heads figures, not 2"

# The joiner runs left: the host's window, whose own figure stands still, shows it moving.
hold_key a 0.5
sleep 0.4
shot "$hwid" two_host
[ "$(pixels_changed two_host_before two_host)" -gt 0 ] || fail "the host's window did not change when the joiner's figure ran"
host_heads=$(heads_in two_host)
[ "$host_heads" = 2 ] || fail "the host's window shows $host_heads figures, not 2"

# The host leaves: its main menu comes back, and the joiner's match ends with it.
point "$hwid" 320 100
press_escape
wait_main_menu "$hwid" two_host_menu_again two_host_menu 3 || fail "Esc did not bring the host's main menu back"
wait_main_menu "$jwid" two_joiner_menu_again two_joiner_menu 3 || fail "the joiner did not return to its main menu when the host left"
[ "$(fd_count "$joiner")" = "$joiner_fds" ] || fail "the joiner holds $(fd_count "$joiner") descriptors after the match, $joiner_fds before"

click "$jwid" 320 300   # quit
click "$hwid" 320 300   # quit
[ "$(wait_exit "$joiner" 3)" = 0 ] || fail "the joiner did not quit cleanly"
[ "$(wait_exit "$host" 3)" = 0 ] || fail "the host did not quit cleanly"
echo "two games ok"
