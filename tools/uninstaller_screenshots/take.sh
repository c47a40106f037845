#!/usr/bin/env bash
# Screenshots of the uninstaller's five pages, light and dark, taken from the real window on a
# private Xvfb and driven with real clicks:
#   tools/uninstaller_screenshots/take.sh [build-dir] [output folder]
# writes uninstaller-<page>-<theme>.png (welcome, processes, uninstall, success, fail); with
# SCALE=2 the window is drawn at a display scale of 2 and the files end in -2x.png. Nothing
# of the user's is touched: every run has its own home, state root and made-up application.
set -euo pipefail

BUILD=${1:-build}
OUT=$(realpath -m "${2:-docs/screenshots}")
PROGRAM=$(realpath "$BUILD/bin/TavsUninstaller")
[ -x "$PROGRAM" ] || { echo "no $BUILD/bin/TavsUninstaller: build it first" >&2; exit 1; }
mkdir -p "$OUT"

. "$(dirname "$0")/../../bench/lib/xvfb_session.sh"
SCALE=${SCALE:-1}
[ "$SCALE" = 1 ] || [ "$SCALE" = 2 ] || { echo "SCALE is 1 or 2" >&2; exit 1; }
SUFFIX=$([ "$SCALE" = 1 ] && echo "" || echo "-${SCALE}x")
# Slides draw four times the pixels at 2x and take longer on a busy machine.
SETTLE=$((2 * SCALE - 1))
FAIL_WAIT=$([ "$SCALE" = 1 ] && echo 3.5 || echo 7)
start_private_xvfb "$((1280 * SCALE))x$((800 * SCALE))"

# Client places of the buttons (no window manager, so no frame), in device pixels.
NEXT=($((656 * SCALE)) $((427 * SCALE)))
TERMINATE=($((471 * SCALE)) $((344 * SCALE)))

click() { xdotool mousemove --window "$1" "$2" "$3" sleep 0.1 click 1; }
shot() { import -window "$1" "$OUT/uninstaller-$2-$3$SUFFIX.png"; }
# The wizard ends on the last Next; one that missed a click would wait for ever.
wait_closed()
{
    for _ in $(seq 300); do
        kill -0 "$UNINSTALLER" 2>/dev/null || { wait "$UNINSTALLER" 2>/dev/null || true; return; }
        sleep 0.1
    done
    echo "the wizard of $1 did not close (a click came too early?); see $WORK/$1.log" >&2
    exit 1
}

# A made-up application "Notes" with a program, a data folder and a report beside it.
make_app()
{
    local app=$1
    mkdir -p "$app/program" "$app/data"
    cp /bin/sleep "$app/program/Notes"
    printf '%s\r\n' "[Report]" "Report Version=1.0.0" "[Application]" "Name=Notes" \
        "Install Path=$app/program" "Data Path=$app/data" "Executable=$app/program/Notes" \
        "[Configuration]" "Shortcut-Menu=0" "Shortcut-Desktop=0" \
        "[Installation]" "User Install=1" "Registry Record=" "Registry HIVE=HKCU" \
        >"$app/InstallReport.ini"
}

start_uninstaller()
{
    local run=$1 theme=$2 app=$3
    local home="$WORK/$run-home"
    private_home "$home"
    printf '[Desktop]\ncolorscheme=%s\n' "$([ "$theme" = dark ] && echo prefer-dark || echo prefer-light)" \
        >"$home/desktop.ini"
    (
        export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data"
        export XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime" TMPDIR="$home/tmp"
        export PLATFORM_STATE_ROOT="$home/state" PLATFORM_DESKTOP_SETTINGS="$home/desktop.ini"
        export PLATFORM_UI_BACKEND=sdl PLATFORM_IS_ADMIN=0 PLATFORM_SCALE="$SCALE"
        exec "$PROGRAM" -r "$app/InstallReport.ini"
    ) >"$WORK/$run.log" 2>&1 &
    UNINSTALLER=$!
    CLEANUP_PIDS+=("$UNINSTALLER")
    WINDOW=
    for _ in $(seq 200); do
        WINDOW=$(xdotool search --onlyvisible --name '^Notes Uninstaller$' 2>/dev/null | head -n1 || true)
        [ -n "$WINDOW" ] && break
        sleep 0.05
    done
    [ -n "$WINDOW" ] || { echo "no window for $run" >&2; cat "$WORK/$run.log" >&2; exit 1; }
    sleep "$SETTLE" # the first slide has ended
}

for theme in light dark; do
    # Welcome, processes, uninstall and success in one run.
    make_app "$WORK/$theme-ok"
    "$WORK/$theme-ok/program/Notes" 600 &
    NOTES=$!
    CLEANUP_PIDS+=("$NOTES")
    start_uninstaller "$theme-ok" "$theme" "$WORK/$theme-ok"
    shot "$WINDOW" welcome "$theme"
    click "$WINDOW" "${NEXT[@]}"
    sleep "$SETTLE"
    shot "$WINDOW" processes "$theme"
    click "$WINDOW" "${TERMINATE[@]}"
    wait "$NOTES" 2>/dev/null || true
    click "$WINDOW" "${NEXT[@]}"
    sleep 1.9 # the second tick has set the bar to a third
    shot "$WINDOW" uninstall "$theme"
    sleep 2
    shot "$WINDOW" success "$theme"
    click "$WINDOW" "${NEXT[@]}"
    wait_closed "$theme-ok"

    # A helper of the application starts from its folder once the uninstall is under way: the
    # deletion fails. Started before, it would be listed on the processes page instead (the
    # wizard stops there until it is ended).
    make_app "$WORK/$theme-fail"
    cp /bin/sleep "$WORK/$theme-fail/program/helper"
    start_uninstaller "$theme-fail" "$theme" "$WORK/$theme-fail"
    click "$WINDOW" "${NEXT[@]}"
    "$WORK/$theme-fail/program/helper" 600 &
    HELPER=$!
    CLEANUP_PIDS+=("$HELPER")
    sleep "$FAIL_WAIT"
    shot "$WINDOW" fail "$theme"
    click "$WINDOW" "${NEXT[@]}"
    wait_closed "$theme-fail"
    kill "$HELPER" 2>/dev/null || true
done
echo "screenshots in $OUT"
