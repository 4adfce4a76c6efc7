#!/usr/bin/env bash
# The real game joins a scripted host on 127.0.0.1:19375: it takes its id from the host's
# announcement, shows the host's figure and its own once the host has placed them, and writes
# only packets 4, 5 and 6 about its own player: 4 when D goes down and when it comes up, 5 ten
# times a second, 6 for a shot.
. "$(dirname "$0")/lib.sh"

start_game_in_menu
fds_in_menu=$(fd_count "$game")
shot "$wid" join_host_menu

start_peer host --listen --lifetime 60
click "$wid" 320 210   # join
click "$wid" 320 245   # connect to the default address, 127.0.0.1
wait_log host ' accepted c1$' 5 || fail "the game did not connect to the scripted host"

# The newcomer is player 2; the host's own player 1 stands beside the spot where player 2
# spawns, a spawn letter of the map.
read -r sx sy <<<"$(spawn_point D)"
peer host send c1 +1+2
peer host send c1 +1+1
peer host send c1 "+2+1+$((sx + 60))+$sy+0+0+0+100"
peer host send c1 "+3+2+$sx+$sy"
wait_log host ' recv c1 \+5\+2' 3 || fail "the game sent no aim after it was spawned"
point "$wid" 400 300
sleep 0.5
shot "$wid" join_scripted
heads=$(heads_in join_scripted)
[ "$heads" = 2 ] || fail "the joined game shows $heads figures, not its own and the host's"

# D: one packet 4 when it goes down, none while it is held, one when it comes up.
peer host mark d_down
xdotool keydown d
sleep 0.4
peer host mark d_held
sleep 0.6
peer host mark d_up
xdotool keyup d
sleep 0.4
peer host mark d_done
down=$(received host c1 d_down d_held | grep -c '^+4' || true)
held=$(received host c1 d_held d_up | grep -c '^+4' || true)
up=$(received host c1 d_up d_done | grep -c '^+4' || true)
echo "packet 4: $down when D went down, $held while held, $up when it came up"
[ "$down" = 1 ] && [ "$held" = 0 ] && [ "$up" = 1 ] || fail "packet 4 is not sent exactly on the changes of D"
grep -Eq '^\+4\+2[+-][0-9]+[+-][0-9]+\+1[+-][0-9]+$' <<<"$(received host c1 d_down d_held)" ||
    fail "the packet 4 for D down does not carry vx +1: $(received host c1 d_down d_held | grep '^+4')"
grep -Eq '^\+4\+2[+-][0-9]+[+-][0-9]+\+0[+-][0-9]+$' <<<"$(received host c1 d_up d_done)" ||
    fail "the packet 4 for D up does not carry vx +0: $(received host c1 d_up d_done | grep '^+4')"

# Packet 5, the aim, about ten times a second.
peer host mark aim_start
sleep 2
peer host mark aim_end
aims=$(received host c1 aim_start aim_end | grep -c '^+5+2' || true)
echo "packet 5: $aims in 2 s"
[ "$aims" -ge 15 ] && [ "$aims" -le 25 ] || fail "$aims aim packets in 2 s, not about 20"

# Packet 6: a short press of the left button fires one shot.
peer host mark shot
xdotool mousedown 1
sleep 0.1
xdotool mouseup 1
sleep 0.4
peer host mark shot_done
shots=$(received host c1 shot shot_done | grep -c '^+6+2' || true)
[ "$shots" = 1 ] || fail "$shots shot packets for one press of the button"

# Everything the game wrote is a packet 4, 5 or 6 about player 2.
others=$(received host c1 | grep -Ev '^\+[456]\+2([+-]|$)' || true)
[ -z "$others" ] || fail "the game wrote texts other than 4, 5 and 6 about itself: $others"

press_escape
wait_main_menu "$wid" join_host_menu_again join_host_menu 3 || fail "Esc did not bring the main menu back"
wait_log host ' closed c1$' 3 || fail "the scripted host did not see the connection close"
[ "$(fd_count "$game")" = "$fds_in_menu" ] || fail "descriptors: $fds_in_menu in the menu before, $(fd_count "$game") after the match"
stop_peer host
click "$wid" 320 300   # quit
[ "$(wait_exit "$game" 3)" = 0 ] || fail "quit did not end the game cleanly"
echo "join against a scripted host ok"
