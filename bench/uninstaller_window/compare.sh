#!/usr/bin/env bash
# The uninstaller's window next to `zenity --info` (a GTK dialog, the nearest Linux anchor) on a
# private Xvfb, alternating the two programs in one run:
#   - exec -> first frame: TavsUninstaller prints the time of its first presented frame when
#     PLATFORM_REPORT_FIRST_FRAME is set; for both programs also the time their first window is
#     mapped, as xev on the root window reports it;
#   - resident memory 3 s after exec, with the uninstaller on its welcome page.
# Budgets: first frame <= 1/2 of zenity's first map; RSS <= zenity's.
#
# Usage: bench/uninstaller_window/compare.sh [build-dir] [rounds]
#   build-dir defaults to ./build (needs bin/TavsUninstaller); rounds defaults to 5.
#   Needs Xvfb, xdotool, xev and zenity (the project's bootstrap installs them).
set -euo pipefail

BUILD=${1:-build}
ROUNDS=${2:-5}
PROGRAM=$(realpath "$BUILD/bin/TavsUninstaller")
[ -x "$PROGRAM" ] || { echo "no $BUILD/bin/TavsUninstaller: build it first" >&2; exit 1; }
ZENITY=$(command -v zenity || true)

. "$(dirname "$0")/../lib/xvfb_session.sh"
start_private_xvfb 1920x1080

# An application for the uninstaller to offer removing (nothing is removed: the window waits on
# its welcome page).
APPDIR="$WORK/app"
mkdir -p "$APPDIR/data"
printf '%s\r\n' "[Report]" "Report Version=1.0.0" "[Application]" "Name=Bench" \
    "Install Path=$APPDIR/program" "Data Path=$APPDIR/data" "Executable=$APPDIR/program/Bench" \
    "[Configuration]" "Shortcut-Menu=0" "Shortcut-Desktop=0" \
    "[Installation]" "User Install=1" "Registry Record=" "Registry HIVE=HKCU" \
    >"$APPDIR/InstallReport.ini"

# One program: $1 = label, the rest = the command.
measure()
{
    local label=$1
    shift
    local home="$WORK/home-$label" log="$WORK/$label.log"
    private_home "$home"
    launch_watched "$label" "$WORK" "$home" "$@"
    local mapped=$MAPPED_MS t0=$LAUNCH_T0
    local until3
    until3=$(awk -v a="$t0" 'BEGIN { printf "%.3f", (a + 3000) / 1000 }')
    while awk -v n="$(now_ms)" -v u="$until3" 'BEGIN { exit !(n / 1000 < u) }'; do sleep 0.05; done
    local rss first
    rss=$(rss_mb "$APP_PID")
    first=$(first_frame_ms "$log")
    [ -n "${SCREENSHOT_DIR:-}" ] && import -display "$DISPLAY" -window root \
        "$SCREENSHOT_DIR/bench-$label.png" 2>/dev/null
    kill "$APP_PID" 2>/dev/null || true
    wait "$APP_PID" 2>/dev/null || true
    APP_PID=
    local mappedMs firstMs="-"
    mappedMs=$(awk -v a="$mapped" -v b="$t0" 'BEGIN { printf "%.0f", a - b }')
    [ -n "$first" ] && firstMs=$(awk -v a="$first" -v b="$t0" 'BEGIN { printf "%.0f", a - b }')
    printf '%s %s %s %s\n' "$label" "$firstMs" "$mappedMs" "$rss" >>"$WORK/results"
}

for round in $(seq "$ROUNDS"); do
    measure uninstaller "$PROGRAM" -r "$APPDIR/InstallReport.ini"
    if [ -n "$ZENITY" ]; then
        measure zenity "$ZENITY" --info --text "This application will help you uninstall this program."
    fi
    echo "round $round done" >&2
done

echo "display $DISPLAY, $ROUNDS round(s), medians; times from exec in ms, memory in MB"
awk "$MEDIAN_AWK"'
    END {
        printf "%-12s %12s %12s %12s\n", "program", "first frame", "first map", "RSS welcome"
        for (l in n) {
            printf "%-12s %12s %12s %12s\n", l, median(l, 2), median(l, 3), median(l, 4)
            for (i = 2; i <= 4; i++) med[l, i] = median(l, i)
        }
        if ((("uninstaller", 2) in med) && (("zenity", 3) in med)) {
            printf "budget: first frame <= 1/2 of zenity first map (%.0f ms): %s\n", med["zenity", 3] / 2, med["uninstaller", 2] <= med["zenity", 3] / 2 ? "met" : "NOT met"
            printf "budget: RSS <= zenity (%s MB): %s\n", med["zenity", 4], med["uninstaller", 4] <= med["zenity", 4] ? "met" : "NOT met"
        }
    }' "$WORK/results"
