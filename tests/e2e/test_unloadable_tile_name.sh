#!/usr/bin/env bash
# Map files whose tile image name puts a '#' where the graphics library cannot take one: HOST
# refuses each with a message that names the map file and the image, and the game stays up in
# the main menu. The real jungle map then hosts again, and QUIT ends the game with status 0.
. "$(dirname "$0")/lib.sh"

start_game_in_menu
shot "$wid" main_menu
map_file="$work/run/quil/jungle.quil"
cp "$map_file" "$work/jungle.quil"

# A tile image name whose path, "bmp/" and the name, has its first '#' at byte 1024.
hash_at_1024() {
    printf '640 480 1 2 3 1 %s#x%s\n' "$(head -c 1019 /dev/zero | tr '\0' n)" "$1"
}

# How many map messages the game has written so far.
map_messages() {
    grep -c '^Map quil/jungle.quil: ' "$work/run/stderr.log" || true
}

# The long name a fuzzer found (its '#' at byte 1458), then one of each other image type.
maps=(corpus .pcx .tga .lbm)
refused=0
for kind in "${maps[@]}"; do
    if [ "$kind" = corpus ]; then
        cp "$e2e_dir/../../fuzz/corpus/fuzz_map/hash_past_library_buffer.quil" "$map_file"
        byte=1458
    else
        hash_at_1024 "$kind" >"$map_file"
        byte=1024
    fi
    click "$wid" 320 180   # host
    refused=$((refused + 1))
    # The map is read as HOST is seen: its message comes at once, unless the game went down.
    for i in $(seq 50); do
        [ "$(map_messages)" -ge "$refused" ] && break
        alive "$game" || break
        sleep 0.1
    done
    # A screenshot of a window that has gone can wait for ever, so the game is looked at first.
    alive "$game" || fail "the game ended on the map with $kind"
    wait_main_menu "$wid" "refused$kind" main_menu 5 ||
        fail "the main menu did not come back after hosting the map with $kind"
    message="Map quil/jungle.quil: the name of tile image 1 puts a '#' at byte $byte of its path"
    [ "$(grep -c -F "$message" "$work/run/stderr.log" || true)" -ge 1 ] ||
        fail "no message for the map with $kind: $(tail -c 300 "$work/run/stderr.log")"
    [ "$(map_messages)" = "$refused" ] || fail "not one message per refused map: $(map_messages)"
done

cp "$work/jungle.quil" "$map_file"
click "$wid" 320 180   # host
park_pointer "$wid"
shot "$wid" jungle_hosted
same_picture main_menu jungle_hosted && fail "the jungle map did not host after the refused maps"
press_escape
wait_main_menu "$wid" jungle_left main_menu 5 || fail "Esc did not bring the main menu back"

click "$wid" 320 300   # quit
status="$(wait_exit "$game" 2)"
[ "$status" = "0" ] || fail "quit did not end the game with status 0 within two seconds (got $status)"
echo "unloadable tile names refused ok"
