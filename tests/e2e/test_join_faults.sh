#!/usr/bin/env bash
# A joined game whose host fails: a scripted host killed mid-match, one that resets the
# connection, and one that stops reading. The first two end the match and bring the main menu
# back; the last leaves the game playable until Esc. Each time the game lives on in its main
# menu with the descriptors it had there before the match.
. "$(dirname "$0")/lib.sh"

start_game_in_menu
fds_in_menu=$(fd_count "$game")
shot "$wid" faults_menu
read -r sx sy <<<"$(spawn_point B)"

# join_scripted NAME: a scripted host NAME; the game joins it and is spawned as player 2.
join_scripted() {
    start_peer "$1" --listen --lifetime 40
    click "$wid" 320 210   # join
    click "$wid" 320 245   # connect
    wait_log "$1" ' accepted c1$' 5 || fail "$1: the game did not connect"
    peer "$1" send c1 +1+2
    peer "$1" send c1 +1+1
    peer "$1" send c1 "+3+2+$sx+$sy"
    wait_log "$1" ' recv c1 \+5\+2' 3 || fail "$1: the game is not playing"
}

# back_in_menu WHAT: the game still runs, shows its main menu and holds what it held before.
back_in_menu() {
    kill -0 "$game" 2>/dev/null || fail "$1: the game died"
    wait_main_menu "$wid" "faults_menu_after_$1" faults_menu 3 || fail "$1: the main menu did not come back"
    local fds
    fds=$(fd_count "$game")
    [ "$fds" = "$fds_in_menu" ] || fail "$1: $fds descriptors after the match, $fds_in_menu before"
    echo "$1: back in the main menu with $fds descriptors"
}

# The host process dies: the kernel closes its socket under the game.
join_scripted killed
kill -KILL "$peer_pid_killed"
wait "$peer_pid_killed" 2>/dev/null || true
back_in_menu killed
stop_peer killed

# The host resets the connection: the game's next receive fails instead of reading an end.
join_scripted reset
peer reset reset c1
back_in_menu reset
stop_peer reset

# The host stops reading and never closes: the game goes on, draws, answers the keys, and Esc
# still ends the match.
join_scripted deaf
peer deaf stopread c1
point "$wid" 400 300
sleep 0.5
shot "$wid" deaf_before
hold_key d 0.6
sleep 0.3
shot "$wid" deaf_after
[ "$(pixels_changed deaf_before deaf_after)" -gt 0 ] || fail "deaf: the game stopped drawing or did not answer D"
sleep 1
kill -0 "$game" 2>/dev/null || fail "deaf: the game died"
[ "$(fd_count "$game")" -gt "$fds_in_menu" ] || fail "deaf: the game dropped its connection without Esc"
press_escape
back_in_menu deaf
stop_peer deaf

click "$wid" 320 300   # quit
[ "$(wait_exit "$game" 3)" = 0 ] || fail "quit did not end the game cleanly"
echo "faults of the host ok"
