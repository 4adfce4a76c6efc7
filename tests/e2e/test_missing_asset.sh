#!/usr/bin/env bash
# A run folder without one of the images: the game stops with a message that names the file.
. "$(dirname "$0")/lib.sh"

start_display
run_folder "$work/run"
rm "$work/run/bmp/head.bmp"
start_game "$work/run" game
status="$(wait_exit "$game" 10)"
[ "$status" != "timeout" ] || fail "the game did not stop"
[ "$status" != "0" ] || fail "the game ended with status 0 without its images"
grep -q "bmp/head.bmp" "$work/run/stderr.log" || fail "the message does not name bmp/head.bmp: $(cat "$work/run/stderr.log")"
echo "missing asset ok"
