#!/usr/bin/env bash
# How fast the Chess window answers the pointer and the keys while the built-in engine searches
# at full strength, and for comparison while nothing searches: on a private Xvfb, a game as
# White against the engine at level 10 (2 s a move); after each of White's moves (e4, Nf3, Bc4)
# `input_latency` injects pointer moves over the bar's "New game" button and arrow keys (the
# keyboard cursor) with XTest and times each from the injection to the window's repaint as the
# X server reports it (DAMAGE). Nothing it does changes the game.
# Budget: the 95th percentile within 16 ms (one frame at 60 Hz).
#
# Usage: bench/chess_input/input_latency.sh [build-dir] [samples-per-move]
#   build-dir defaults to ./build (needs bin/Chess, bin/chess-engine, bin/input_latency, the
#   Assets); samples-per-move (pointer and key each) defaults to 10.
set -euo pipefail

BUILD=$(realpath "${1:-build}")
SAMPLES=${2:-10}
for p in Chess chess-engine input_latency; do
    [ -x "$BUILD/bin/$p" ] || { echo "no $BUILD/bin/$p: build it first" >&2; exit 1; }
done
PROBE="$BUILD/bin/input_latency"

. "$(dirname "$0")/../lib/xvfb_session.sh"
start_private_xvfb 1280x800

HOMEDIR="$WORK/home"
private_home "$HOMEDIR"
mkdir -p "$HOMEDIR/config/Tavrin Software/Chess"
printf '[NewGame]\nWhite=Human\nBlack=Computer\nBlack Engine=builtin\nBlack Level=10\n' \
    >"$HOMEDIR/config/Tavrin Software/Chess/settings.ini"
launch_watched chess "$BUILD/bin" "$HOMEDIR" env PLATFORM_UI_BACKEND=sdl "$BUILD/bin/Chess"
sleep 1 # the first frames

# Points of the 1019 x 738 window: the bar's "New game" button, a margin beside the board, the
# dialog's "Start", and the cells of White's moves.
POINTER=933,712,10,100
click() { xdotool mousemove --window "$WIN" "$1" "$2" click 1; }
RESULTS="$WORK/results"
measure() { "$PROBE" --display "$DISPLAY" --window "$WIN" --pointer "$POINTER" "$@" >>"$RESULTS"; }

measure --label idle --samples $((SAMPLES * 3)) --within 5000
click 933 712
sleep 0.3
click 584 532
sleep 0.5
for move in "551 511 551 375" "687 579 619 443" "619 579 415 375"; do
    read -r fx fy tx ty <<<"$move"
    click "$fx" "$fy"
    click "$tx" "$ty"
    engine=$(pgrep -P "$APP_PID" -x chess-engine | head -n1 || true)
    measure --label search --samples "$SAMPLES" --within 1500 ${engine:+--cpu-of "$engine"}
    sleep 2.5 # the reply and its animation
done
[ -n "${SCREENSHOT_DIR:-}" ] && import -display "$DISPLAY" -window root \
    "$SCREENSHOT_DIR/bench-input-latency.png" 2>/dev/null

echo "display $DISPLAY; load average $(cut -d' ' -f1-3 /proc/loadavg); latency in ms"
"$PROBE" --summary "$RESULTS"
