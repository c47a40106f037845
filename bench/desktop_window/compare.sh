#!/usr/bin/env bash
# Chess side by side with GNOME Chess in real windows on a private Xvfb, alternating the two
# programs in one run:
#   - exec -> first frame: Chess prints the wall-clock time of its first presented frame when
#     PLATFORM_REPORT_FIRST_FRAME is set; for GNOME Chess (and, as a cross-check, for Chess) the
#     time its first window is mapped, as xev on the root window reports it;
#   - resident memory 5 s after exec at 1019 x 738, and 3 s after resizing to 1920 x 1080;
#   - CPU in the first 5 s, and CPU of 100 pointer motions dragging a piece at 1920 x 1080.
# Budgets: RSS <= 50 MB (1019 x 738) and <= 70 MB (1920 x 1080); first frame <= 1/3 of GNOME
# Chess's first mapped window; a drag motion <= 0.9 ms of CPU at 1920 x 1080.
#
# Usage: bench/desktop_window/compare.sh [build-dir] [rounds]
#   build-dir defaults to ./build (needs bin/Chess and bin/Assets); rounds defaults to 3.
#   GNOME Chess is looked up as gnome-chess (Debian puts it in /usr/games); without it only
#   Chess is measured. Needs Xvfb, xdotool and xev (the project's bootstrap installs them).
#   SCREENSHOT_DIR=<folder> keeps a screenshot of each program at 1920 x 1080.
set -euo pipefail

BUILD=${1:-build}
ROUNDS=${2:-3}
CHESS=$(realpath "$BUILD/bin/Chess")
[ -x "$CHESS" ] || { echo "no $BUILD/bin/Chess: build the Chess target first" >&2; exit 1; }
[ -d "$BUILD/bin/Assets" ] || { echo "no $BUILD/bin/Assets: build default_assets first" >&2; exit 1; }
GNOME=$(PATH="$PATH:/usr/games" command -v gnome-chess || true)
TICK=$(getconf CLK_TCK)

. "$(dirname "$0")/../lib/xvfb_session.sh"
start_private_xvfb 2560x1440
cpu_ms() { awk -v t="$TICK" '{ printf "%d", ($14 + $15) * 1000 / t }' "/proc/$1/stat"; }

# One program: $1 = label, $2 = x of the dragged piece, $3 = y (fractions of the window at
# 1920 x 1080), $4 = working folder, the rest = the command.
measure()
{
    local label=$1 fx=$2 fy=$3 dir=$4
    shift 4
    local home="$WORK/home-$label" log="$WORK/$label.log"
    private_home "$home"
    launch_watched "$label" "$dir" "$home" "$@"
    local win=$WIN mapped=$MAPPED_MS t0=$LAUNCH_T0
    # No window manager: the program's own size stands; bring both to the same one.
    xdotool windowsize "$win" 1019 738
    local until5=$(awk -v a="$t0" 'BEGIN { printf "%.3f", (a + 5000) / 1000 }')
    while awk -v n="$(now_ms)" -v u="$until5" 'BEGIN { exit !(n / 1000 < u) }'; do sleep 0.05; done
    local rss1 cpu5
    rss1=$(rss_mb "$APP_PID")
    cpu5=$(cpu_ms "$APP_PID")
    local first
    first=$(first_frame_ms "$log")

    xdotool windowmove "$win" 0 0 windowsize "$win" 1920 1080
    sleep 3
    local rss2
    rss2=$(rss_mb "$APP_PID")

    # 100 motions of a dragged piece, released where it was picked up (no move is made).
    local px py
    px=$(awk -v f="$fx" 'BEGIN { printf "%d", f * 1920 }')
    py=$(awk -v f="$fy" 'BEGIN { printf "%d", f * 1080 }')
    local moves=(mousemove --window "$win" "$px" "$py" sleep 0.3 mousedown 1 sleep 0.1)
    for i in $(seq 100); do
        local dx=$(((i % 50 < 25 ? i % 25 : 25 - i % 25) * 8))
        moves+=(mousemove --window "$win" $((px + dx)) $((py - dx / 2)) sleep 0.016)
    done
    moves+=(mousemove --window "$win" "$px" "$py" sleep 0.1 mouseup 1)
    local c0 c1
    c0=$(cpu_ms "$APP_PID")
    xdotool "${moves[@]}"
    sleep 0.5
    c1=$(cpu_ms "$APP_PID")
    [ -n "${SCREENSHOT_DIR:-}" ] && import -display "$DISPLAY" -window root \
        "$SCREENSHOT_DIR/$label-1920x1080.png" 2>/dev/null

    kill "$APP_PID" 2>/dev/null || true
    wait "$APP_PID" 2>/dev/null || true
    APP_PID=

    local mappedMs
    mappedMs=$(awk -v a="$mapped" -v b="$t0" 'BEGIN { printf "%.0f", a - b }')
    local firstMs="-"
    [ -n "$first" ] && firstMs=$(awk -v a="$first" -v b="$t0" 'BEGIN { printf "%.0f", a - b }')
    printf '%s %s %s %s %s %s %s\n' "$label" "$firstMs" "$mappedMs" "$rss1" "$rss2" "$cpu5" \
        $((c1 - c0)) >>"$WORK/results"
}

for round in $(seq "$ROUNDS"); do
    # Chess's board (1920 x 1080): the e2 pawn. GNOME Chess: the e2 pawn as well.
    measure chess 0.532 0.708 "$(dirname "$CHESS")" "$CHESS"
    if [ -n "$GNOME" ]; then
        measure gnome-chess 0.526 0.752 "$WORK" "$GNOME"
    fi
    echo "round $round done" >&2
done

echo "display $DISPLAY, $ROUNDS round(s), medians; times from exec in ms, memory in MB, CPU in ms"
awk "$MEDIAN_AWK"'
    END {
        printf "%-12s %12s %12s %12s %12s %10s %10s\n", "program", "first frame", "first map", "RSS 1019x738", "RSS 1920x1080", "CPU 5 s", "CPU drag"
        for (l in n) {
            printf "%-12s %12s %12s %12s %12s %10s %10s\n", l, median(l, 2), median(l, 3), median(l, 4), median(l, 5), median(l, 6), median(l, 7)
            for (i = 2; i <= 7; i++) med[l, i] = median(l, i)
        }
        if (("chess", 2) in med) {
            printf "budget: RSS 1019x738 <= 50 MB: %s; RSS 1920x1080 <= 70 MB: %s\n", med["chess", 4] <= 50 ? "met" : "NOT met", med["chess", 5] <= 70 ? "met" : "NOT met"
            printf "budget: drag <= 0.9 ms CPU per motion (90 ms for 100): %.2f ms, %s\n", med["chess", 7] / 100, med["chess", 7] <= 90 ? "met" : "NOT met"
            if (("gnome-chess", 3) in med)
                printf "budget: first frame <= 1/3 of GNOME Chess first map (%.0f ms): %s\n", med["gnome-chess", 3] / 3, med["chess", 2] <= med["gnome-chess", 3] / 3 ? "met" : "NOT met"
        }
    }' "$WORK/results"
