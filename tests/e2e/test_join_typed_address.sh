#!/usr/bin/env bash
# The address typed into the join menu of the real game, key by key through the keyboard, is the
# one the game connects to: Backspace deletes (also on an empty text, where it does nothing),
# Enter is neither a character nor a connect, and a sixteenth character is dropped. The keys come
# in bursts faster than the game's 100 updates a second, which take one key each, so none may be
# lost on the way. A scripted host listens on 127.100.200.250 alone (every 127.x.y.z is a
# loopback address): only the right text reaches it.
. "$(dirname "$0")/lib.sh"

wanted=127.100.200.250

start_game_in_menu
shot "$wid" typed_main_menu

start_peer typed --listen --address "$wanted" --lifetime 40
click "$wid" 320 210   # join
park_pointer "$wid"    # the keys go to the window under the pointer

# Twelve Backspaces empty the nine characters of the default address and do nothing three times.
xdotool key --delay 3 $(printf 'BackSpace %.0s' $(seq 12))
xdotool type --delay 3 "127.100.2x"
xdotool key --delay 3 BackSpace
xdotool type --delay 3 "00"
xdotool key --delay 3 Return   # dropped: as a character it would spoil the address
xdotool type --delay 3 ".25098"   # 15 characters with the "0", so "9" and "8" are dropped
xdotool key --delay 3 Return   # the text is complete now: Enter still does not connect
sleep 0.5
! grep -q ' accepted ' "$work/typed.log" || fail "Enter connected: only the connect button may"

click "$wid" 320 245   # connect
wait_log typed ' accepted c1$' 5 ||
    fail "the game did not connect to $wanted: the typed keys did not make that address"
echo "the typed keys made $wanted"

press_escape
wait_main_menu "$wid" typed_main_menu_again typed_main_menu 3 || fail "Esc did not bring the main menu back"
wait_log typed ' closed c1$' 3 || fail "the scripted host did not see the connection close"
stop_peer typed
click "$wid" 320 300   # quit
[ "$(wait_exit "$game" 3)" = 0 ] || fail "quit did not end the game cleanly"
echo "typing the address ok"
