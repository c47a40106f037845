#!/usr/bin/env bash
# PGN import: bench_pgn_import next to chess.js's loadPgn on the same 10,000-game file, in one
# run. The file is made by bench_pgn_import in the build folder; chess.js comes from npm into a
# folder outside the tree. Budget: at least 5 times chess.js's games per second.
#
# Usage: bench/pgn/compare.sh [build-dir] [chess.js folder]
#   build-dir defaults to ./build-release (needs bin/bench_pgn_import); the chess.js folder
#   defaults to /tmp/chessjs-bench and is filled by "npm install chess.js" when empty.
set -euo pipefail

BUILD=${1:-build-release}
JS=${2:-/tmp/chessjs-bench}
BENCH="$BUILD/bin/bench_pgn_import"
[ -x "$BENCH" ] || { echo "no $BENCH: build the bench_pgn_import target first" >&2; exit 1; }
if [ ! -d "$JS/node_modules/chess.js" ]; then
  mkdir -p "$JS"
  (cd "$JS" && npm install --no-audit --no-fund chess.js >/dev/null)
fi
FILE="$BUILD/bench-10000-games.pgn"
[ -f "$FILE" ] || "$BENCH" --make "$FILE"

ours=$("$BENCH" "$FILE")
theirs=$(node "$(dirname "$0")/chessjs_import.mjs" "$JS/node_modules" "$FILE")
version=$(node -p "require('$JS/node_modules/chess.js/package.json').version")
rate() { awk '/^games_per_second/ { print $2 }' <<<"$1"; }
echo "== Chess record (ReadPgn)"; echo "$ours"
echo "== chess.js $version (loadPgn)"; echo "$theirs"
awk -v a="$(rate "$ours")" -v b="$(rate "$theirs")" 'BEGIN {
  r = a / b; printf "ratio %.1fx (budget >= 5x)\n", r; exit (r >= 5 ? 0 : 1) }'
