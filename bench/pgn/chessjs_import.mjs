// chess.js's loadPgn over the same games as bench_pgn_import, split the same way.
// Usage: node chessjs_import.mjs <node_modules folder> <file>
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

const [modules, file] = process.argv.slice(2);
const require = createRequire(path.join(path.resolve(modules), 'noop.js'));
const { Chess } = require('chess.js');
const text = readFileSync(file, 'utf8');
const games = [];
let start = 0;
for (;;) {
  const next = text.indexOf('\n\n[', start);
  if (next < 0) { games.push(text.slice(start)); break; }
  games.push(text.slice(start, next + 2));
  start = next + 2;
}
const begin = process.hrtime.bigint();
let plies = 0;
for (const game of games) {
  const chess = new Chess();
  chess.loadPgn(game);
  plies += chess.history().length;
}
const seconds = Number(process.hrtime.bigint() - begin) / 1e9;
console.log(`games ${games.length}\nplies ${plies}\nseconds ${seconds.toFixed(3)}\n` +
            `games_per_second ${(games.length / seconds).toFixed(0)}`);
