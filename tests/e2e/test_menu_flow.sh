#!/usr/bin/env bash
# The real game under Xvfb: the window, the main menu, join and back, typing an address, quit.
. "$(dirname "$0")/lib.sh"

start_display
run_folder "$work/run"
start_game "$work/run" game
wid="$(wait_window "$game")"

geometry="$(xdotool getwindowgeometry "$wid")"
echo "$geometry" | grep -q "Geometry: 640x480" || fail "window is not 640 x 480: $geometry"

park_pointer "$wid"
sleep 0.5
shot "$wid" main_menu

click "$wid" 320 210   # join
park_pointer "$wid"
shot "$wid" join_menu
same_picture main_menu join_menu && fail "join did not open the join menu"

xdotool type --delay 60 "5"
sleep 0.3
shot "$wid" join_menu_typed
same_picture join_menu join_menu_typed && fail "typing did not change the address on screen"
# The address is all that changed: the rest of the picture stays as it was.
changed="$(compare -metric AE -extract 640x30+0+200 "$shots_dir/join_menu.png" "$shots_dir/join_menu_typed.png" null: 2>&1 || true)"
total="$(compare -metric AE "$shots_dir/join_menu.png" "$shots_dir/join_menu_typed.png" null: 2>&1 || true)"
[ "$changed" = "$total" ] || fail "typing changed pixels outside the address row ($changed of $total)"

click "$wid" 320 275   # back
park_pointer "$wid"
shot "$wid" main_menu_again
same_picture main_menu main_menu_again || fail "back did not return to the main menu"

click "$wid" 320 300   # quit
status="$(wait_exit "$game" 2)"
[ "$status" = "0" ] || fail "quit did not end the game with status 0 within two seconds (got $status)"
echo "menu flow ok"
