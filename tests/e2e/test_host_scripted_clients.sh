#!/usr/bin/env bash
# Scripted clients against the real game hosting on port 19375: the announcement and briefing
# of each newcomer, the spawns, the host's aim and shots, the relay of one client's packets to
# the others (and only of packets about the sender itself), a sixth remote player turned away
# unseen, a leave, and the end of the match for everybody on the host's Esc.
. "$(dirname "$0")/lib.sh"

start_game_in_menu
shot "$wid" clients_menu
fds_in_menu=$(fd_count "$game")

spawns=" "
for letter in A B C D E F G; do spawns+="$(spawn_point "$letter" | tr ' ' '+') "; done

# is_spawn TEXT: whether a packet 3 places its player on one of the map's spawn points.
is_spawn() {
    local at
    at="$(echo "$1" | sed -E 's/^\+3\+[0-9]+\+//')"
    case "$spawns" in *" $at "*) return 0 ;; esac
    return 1
}

# first_texts CONN N: the first N texts that connection CONN received, on one line.
first_texts() {
    received clients "$1" | awk -v n="$2" 'NR <= n { printf "%s%s", (NR > 1 ? " " : ""), $0 }'
}

# log_time PATTERN: the peer's clock at the first log line matching PATTERN.
log_time() {
    peer_log clients | P="$1" awk '!done && $0 ~ ENVIRON["P"] { printf "%d", $1 * 1000; done = 1 }'
}

click "$wid" 320 180   # host
start_peer clients --lifetime 60

# Client 2 joins before the host's figure is alive: it hears its own id, then the host's
# packet 1 alone, and sees the host's figure and its own come to life through packet 3.
peer clients connect c2
wait_log clients ' connected c2$' 6 || fail "no connection to the hosting game"
wait_log clients ' recv c2 \+1\+1$' 3 || fail "client 2 was not briefed"
[ "$(first_texts c2 2)" = "+1+2 +1+1" ] || fail "client 2 first heard: $(first_texts c2 3)"
wait_log clients ' recv c2 \+3\+1\+' 7 || fail "the host's figure did not spawn"
wait_log clients ' recv c2 \+3\+2\+' 7 || fail "client 2 was not spawned"
grep -q '^+2+' <<<"$(received clients c2)" && fail "client 2 got a packet 2 though nobody was alive when it joined"
host_spawn="$(grep -m 1 '^+3+1+' <<<"$(received clients c2)")"
own_spawn="$(grep -m 1 '^+3+2+' <<<"$(received clients c2)")"
is_spawn "$host_spawn" || fail "the host's figure spawned off the spawn points: $host_spawn"
is_spawn "$own_spawn" || fail "client 2 spawned off the spawn points: $own_spawn"
wait_ms=$(($(log_time ' recv c2 \+3\+2\+') - $(log_time ' connected c2$')))
echo "client 2 spawned by $own_spawn $wait_ms ms after it joined; the host's figure by $host_spawn"
[ "$wait_ms" -ge 4500 ] && [ "$wait_ms" -le 6000 ] || fail "client 2 spawned $wait_ms ms after joining, not about 5 s"

# Client 3 joins while both are alive: after its own id it is briefed with the packets 1 and 2
# of the host's player and then of player 2; client 2 hears that player 3 joined.
peer clients mark c3_join
peer clients connect c3
wait_log clients ' recv c3 \+2\+2\+' 3 || fail "client 3 was not briefed about player 2"
briefing="$(first_texts c3 5)"
echo "client 3 heard: $briefing"
grep -Eq '^\+1\+3 \+1\+1 \+2\+1([+-][0-9]+){5}\+100 \+1\+2 \+2\+2([+-][0-9]+){5}\+100$' <<<"$briefing" ||
    fail "client 3's announcement and briefing are wrong: $briefing"
wait_log clients ' recv c2 \+1\+3$' 2 || fail "client 2 did not hear that player 3 joined"

# The host's trigger held for 2.3 s: shots at once and every 1.01 s; aim ten times a second.
point "$wid" 320 40
peer clients mark fire
xdotool mousedown 1
sleep 2.3
xdotool mouseup 1
sleep 0.2
peer clients mark fire_done
shot_times="$(peer_log clients fire fire_done | awk '$2 == "recv" && $3 == "c2" && $4 ~ /^\+6\+1[+-]/ { printf "%d ", $1 * 1000 }')"
read -r -a shot_at <<<"$shot_times"
echo "host's shots reached client 2 at (ms): $shot_times"
[ "${#shot_at[@]}" = 3 ] || fail "${#shot_at[@]} shots in 2.3 s of a held trigger, not 3"
for k in 1 2; do
    gap=$((shot_at[k] - shot_at[k - 1]))
    [ "$gap" -ge 900 ] && [ "$gap" -le 1150 ] || fail "$gap ms between two shots of a held trigger, not 1010"
done
aims=$(received clients c2 fire fire_done | grep -Ec '^\+5\+1[+-]' || true)
[ "$aims" -ge 20 ] && [ "$aims" -le 30 ] || fail "$aims aim packets of the host in 2.5 s"

# Relay: client 2's movement reaches client 3 unchanged and does not come back to client 2.
own_x="$(echo "$own_spawn" | cut -d+ -f4)" own_y="$(echo "$own_spawn" | cut -d+ -f5)"
move="+4+2+$own_x+$own_y+1+0"
peer clients mark relay
peer clients send c2 "$move"
wait_received clients c3 "$move" 2 || fail "client 3 did not get client 2's $move"
sleep 0.2
grep -qxF -- "$move" <<<"$(received clients c2 relay)" && fail "the host sent client 2's own packet back to it"

# Not relayed, and not taken: a movement naming another player, a damage and a join from a
# client. The marker behind them shows they would have arrived by then.
peer clients mark forged
peer clients send c2 +4+3+100+100+1+0
peer clients send c2 +7+1+100
peer clients send c2 +1+5
peer clients send c2 +5+2+77
wait_received clients c3 +5+2+77 2 || fail "client 3 did not get the marker"
sleep 0.2
leaked="$(peer_log clients forged | awk '$2 == "recv" && ($4 ~ /^\+4\+3\+/ || $4 ~ /^\+7\+/ || $4 ~ /^\+1\+5$/)')"
[ -z "$leaked" ] || fail "forged texts of client 2 had an effect: $leaked"

# A sixth remote player: with clients 2 to 6 in the five slots, client 7 is turned away
# before it hears anything, and nobody hears of it.
for c in c4 c5 c6; do
    peer clients connect "$c"
    wait_received clients "$c" +1+1 3 || fail "$c was not briefed"
done
peer clients mark sixth
peer clients connect c7
wait_log clients ' (closed|connect-failed) c7$' 3 || fail "the sixth remote player was not turned away"
sleep 0.3
heard="$(peer_log clients sixth | awk '$2 == "recv" && ($3 == "c7" || $4 == "+1+7")')"
[ -z "$heard" ] || fail "the turned-away connection was seen: $heard"

# A leave: client 3 goes, and client 2 hears its packet 1 once more.
peer clients mark leave
peer clients close c3
sleep 0.5
[ "$(received clients c2 leave | grep -cx '+1+3' || true)" = 1 ] || fail "client 2 did not hear that player 3 left"

# The host's Esc closes every connection and brings its main menu back.
press_escape
for c in c2 c4 c5 c6; do
    wait_log clients " closed $c\$" 3 || fail "$c was not disconnected when the host left"
done
wait_main_menu "$wid" clients_menu_again clients_menu 3 || fail "Esc did not bring the host's main menu back"
[ "$(fd_count "$game")" = "$fds_in_menu" ] || fail "the host holds $(fd_count "$game") descriptors after the match, $fds_in_menu before"
stop_peer clients
click "$wid" 320 300   # quit
[ "$(wait_exit "$game" 3)" = 0 ] || fail "quit did not end the game cleanly"
echo "scripted clients against a hosting game ok"
