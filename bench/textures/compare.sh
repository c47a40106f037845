#!/usr/bin/env bash
# Chess at 1920 x 1080 (a private Xvfb of that size) with three textures folders in one run:
#   default   the generated Assets;
#   hostile   26 valid pictures of 16384 x 4096 (small on disk): refused with the texture
#             error, then the defaults;
#   large     26 pictures of 2048 x 1024 with alpha: kept at the size they are drawn.
# Per folder: the time from exec to the first presented frame, peak resident memory (VmHWM)
# and resident memory 4 s after exec. Budgets: first frame <= 2 s and peak RSS <= 300 MB for
# every folder; the defaults at most 50 MB resident (their figure at 1019 x 738).
#
# Usage: bench/textures/compare.sh [build-dir] [rounds]
#   build-dir defaults to ./build (needs bin/Chess, bin/Assets and bin/make_texture_folder);
#   rounds defaults to 3 (medians are printed).
set -euo pipefail

BUILD=${1:-build}
ROUNDS=${2:-3}
CHESS=$(realpath "$BUILD/bin/Chess")
MAKE=$(realpath "$BUILD/bin/make_texture_folder")
[ -x "$CHESS" ] && [ -x "$MAKE" ] && [ -d "$BUILD/bin/Assets" ] ||
    { echo "build Chess, default_assets and make_texture_folder first" >&2; exit 1; }

. "$(dirname "$0")/../lib/xvfb_session.sh"
start_private_xvfb 1920x1080
"$MAKE" "$WORK/hostile" hostile >/dev/null
"$MAKE" "$WORK/large" large >/dev/null

# $1 = label, $2 = textures folder ("" for the default).
measure()
{
    local label=$1 folder=$2 home="$WORK/home-$1"
    private_home "$home"
    if [ -n "$folder" ]; then
        mkdir -p "$home/config/Tavrin Software/Chess"
        printf '[Options]\nTextures Folder=%s\n' "$folder" \
            >"$home/config/Tavrin Software/Chess/settings.ini"
    fi
    launch_watched "$label" "$(dirname "$CHESS")" "$home" env PLATFORM_AUDIO=null "$CHESS"
    local t0=$LAUNCH_T0 until4
    until4=$(awk -v a="$t0" 'BEGIN { printf "%.3f", (a + 4000) / 1000 }')
    while awk -v n="$(now_ms)" -v u="$until4" 'BEGIN { exit !(n / 1000 < u) }'; do sleep 0.05; done
    local rss peak first firstMs="-"
    rss=$(rss_mb "$APP_PID")
    peak=$(awk '/^VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$APP_PID/status")
    first=$(first_frame_ms "$WORK/$label.log")
    [ -n "$first" ] && firstMs=$(awk -v a="$first" -v b="$t0" 'BEGIN { printf "%.0f", a - b }')
    kill "$APP_PID" 2>/dev/null || true
    wait "$APP_PID" 2>/dev/null || true
    APP_PID=
    printf '%s %s %s %s\n' "$label" "$firstMs" "$peak" "$rss" >>"$WORK/results"
}

for round in $(seq "$ROUNDS"); do
    measure default ""
    measure hostile "$WORK/hostile"
    measure large "$WORK/large"
    echo "round $round done" >&2
done

echo "display $DISPLAY (1920 x 1080), $ROUNDS round(s), medians; times from exec in ms, memory in MB"
awk "$MEDIAN_AWK"'
    END {
        printf "%-10s %12s %10s %10s\n", "folder", "first frame", "peak RSS", "RSS at 4 s"
        ok = 1
        split("default hostile large", order, " ")
        for (o = 1; o <= 3; o++) {
            l = order[o]
            if (!(l in n)) continue
            f = median(l, 2); p = median(l, 3); r = median(l, 4)
            printf "%-10s %12s %10s %10s\n", l, f, p, r
            if (f == "-" || f + 0 > 2000 || p + 0 > 300) ok = 0
            if (l == "default" && r + 0 > 50) ok = 0
        }
        printf "budget: first frame <= 2000 ms and peak RSS <= 300 MB for every folder, default RSS <= 50 MB: %s\n", ok ? "met" : "NOT met"
        exit !ok
    }' "$WORK/results"
