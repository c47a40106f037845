# shellcheck shell=bash
# Sourced by the window benchmarks and screenshot scripts (bash, set -euo pipefail): a private
# Xvfb, a working folder removed at exit, and the measures they share.
#
#   start_private_xvfb WxH   sets WORK and DISPLAY; at exit kills every pid in CLEANUP_PIDS and
#                            APP_PID, then Xvfb, and removes WORK
#   private_home DIR         a home with its XDG folders (runtime private)
#   launch_watched LABEL DIR HOME CMD...
#                            execs CMD in DIR with HOME's XDG folders and the bench variables,
#                            output in $WORK/LABEL.log; sets APP_PID, LAUNCH_T0 (ms) and, once
#                            the program's first window is mapped and visible, WIN and
#                            MAPPED_MS (ms, epoch); returns 1 when none appears in 20 s
#   first_frame_ms LOG       the first presented frame a program printed (ms, epoch) or nothing

WORK=$(mktemp -d)
XVFB_PID=
APP_PID=
CLEANUP_PIDS=()
_xvfb_session_cleanup()
{
    set +e
    for pid in "${CLEANUP_PIDS[@]}" $APP_PID; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
    rm -rf "$WORK"
}
trap _xvfb_session_cleanup EXIT

start_private_xvfb()
{
    # Xvfb picks a free display and writes its number once it accepts clients.
    Xvfb -displayfd 1 -screen 0 "$1x24" -nolisten tcp >"$WORK/display" 2>/dev/null &
    XVFB_PID=$!
    for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.05; done
    DISPLAY=":$(head -n1 "$WORK/display")"
    export DISPLAY
}

now_ms() { echo "${EPOCHREALTIME/[.,]/}" | awk '{ printf "%.1f", $1 / 1000 }'; }
rss_mb() { awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }
visible_window() { { xdotool search --onlyvisible --pid "$1" 2>/dev/null || true; } | head -n1; }

private_home()
{
    rm -rf "$1"
    mkdir -p "$1"/{config,data,cache,runtime,tmp}
    chmod 700 "$1/runtime"
}

launch_watched()
{
    local label=$1 dir=$2 home=$3
    shift 3
    local log="$WORK/$label.log" mapfile="$WORK/$label.mapped"
    rm -f "$mapfile" "$WORK/xev.fifo"
    # The first top-level window mapped after exec, seen as the X server reports it.
    mkfifo "$WORK/xev.fifo"
    stdbuf -oL xev -root -event substructure >"$WORK/xev.fifo" 2>/dev/null &
    local xev_pid=$!
    while IFS= read -r line; do
        case $line in MapNotify*)
            echo "$EPOCHREALTIME" >"$mapfile"
            break
            ;;
        esac
    done <"$WORK/xev.fifo" &
    local watcher=$!
    sleep 0.3 # xev has selected the events
    LAUNCH_T0=$(now_ms)
    # The subshell only sets the environment; exec replaces it with the program.
    (
        export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data"
        export XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime"
        export PLATFORM_REPORT_FIRST_FRAME=1 GSK_RENDERER=cairo GSETTINGS_BACKEND=memory
        export NO_AT_BRIDGE=1
        cd "$dir"
        exec "$@"
    ) >"$log" 2>&1 &
    APP_PID=$!
    WIN=""
    for _ in $(seq 400); do
        [ -s "$mapfile" ] && WIN=$(visible_window "$APP_PID")
        [ -n "$WIN" ] && break
        sleep 0.05
    done
    kill "$xev_pid" "$watcher" 2>/dev/null || true
    wait "$xev_pid" "$watcher" 2>/dev/null || true
    [ -n "$WIN" ] || { echo "$label: no window appeared" >&2; cat "$log" >&2; return 1; }
    MAPPED_MS=$(awk '{ printf "%.1f", $1 * 1000 }' "$mapfile")
}

first_frame_ms()
{
    awk '/^first-frame-ns / { printf "%.1f", $2 / 1000000; exit }' "$1"
}

# Awk text that gathers rows of "label value value ..." and defines median(label, column), for
# the scripts' summary tables: awk "$MEDIAN_AWK"'END { ... median(l, 2) ... }'.
MEDIAN_AWK='
    { n[$1]++; for (i = 2; i <= NF; i++) v[$1, i, n[$1]] = $i }
    function median(l, i,    k, m, a, t, j) {
        m = n[l]; for (k = 1; k <= m; k++) a[k] = v[l, i, k]
        for (k = 2; k <= m; k++) { t = a[k]; for (j = k - 1; j >= 1 && a[j] + 0 > t + 0; j--) a[j + 1] = a[j]; a[j + 1] = t }
        return a[int((m + 1) / 2)]
    }
'
