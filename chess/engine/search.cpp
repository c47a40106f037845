/*
 * Chooses a move by iterative deepening: Search resets per-search state, orders the root moves and
 * calls RootSearch once per depth, RootSearch calls AlphaBeta on each root move, and AlphaBeta
 * hands over to Quiesce when depth runs out. All levels share the transposition table through
 * Probe and Store, the killer and history tables that ScoreMoves reads, keys_ as a stack of
 * position keys (the parent's key is pushed before a child is searched and popped after), and pv_
 * with pvLength_ for the best line. Once ShouldStop sets aborted_, every level returns 0 at once
 * and each caller drops that result. Below full skill the depth is capped and the move is drawn
 * from near-best scores of the last completed iteration.
 */
#include "chess/engine/search.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "chess/engine/evaluate.h"

namespace chess::engine {

namespace {

// A side mated at ply p scores -Mate + p, so a score at or beyond ±MateBound marks a mate within
// 200 plies and is adjusted by ply wherever it is stored, printed or compared.
constexpr int Infinity = 32000;
constexpr int Mate = 31000;
constexpr int MateBound = Mate - 200;

// Upper means the true score is at most the stored one (nothing beat alpha), Lower at least (a
// move reached beta), Exact that it fell inside the window.
enum Bound : std::uint8_t { BoundNone = 0, BoundUpper = 1, BoundLower = 2, BoundExact = 3 };

// Per level 1..9: deepest iteration, how far below the best a root move may score and still be
// picked, and how often (per mille) a level plays any legal move.
constexpr int SkillDepth[10] = {0, 1, 1, 2, 2, 3, 4, 5, 6, 8};
// Index 0 is never read: skill_ is clamped to at least 1 and these tables are read only while it
// is below MaxSkill, so only levels 1..9.
constexpr int SkillMargin[10] = {0, 400, 260, 180, 130, 90, 60, 40, 25, 12};
constexpr int SkillRandomPerMille[10] = {0, 150, 70, 30, 0, 0, 0, 0, 0, 0};

// Late-move reduction in plies, indexed by remaining depth and by moves already searched, both
// capped at 63 by the caller: depth 8, move 10 gives 0.75 + 2.08 * 2.30 / 2.25 = 2.88, truncated
// to 2, and depth 3, move 3 gives 1.
struct LmrTable {
    int R[64][64];
    LmrTable()
    {
        for (int d = 0; d < 64; ++d)
            for (int m = 0; m < 64; ++m)
                R[d][m] = (d == 0 || m == 0)
                              ? 0
                              : static_cast<int>(0.75 + std::log(d) * std::log(m) / 2.25);
    }
};
const LmrTable Lmr;

// Mate scores are kept relative to the stored node rather than the root, so an entry stays right
// when the position is reached at another ply: a mate found at ply 5 as Mate - 9 is stored as Mate
// - 4, and read back at ply 7 gives Mate - 11.
int ScoreToTT(int score, int ply)
{
    return score >= MateBound ? score + ply : score <= -MateBound ? score - ply : score;
}
int ScoreFromTT(int score, int ply)
{
    return score >= MateBound ? score - ply : score <= -MateBound ? score + ply : score;
}

// Mate - p means mating at ply p, printed as (p + 1) / 2 moves: Mate - 3 gives "mate 2"; being
// mated at ply p prints p / 2, so -Mate + 2 gives "mate -1".
std::string ScoreText(int score)
{
    if (score >= MateBound)
        return "mate " + std::to_string((Mate - score + 1) / 2);
    if (score <= -MateBound)
        return "mate -" + std::to_string((Mate + score) / 2);
    return "cp " + std::to_string(score);
}

} // namespace

// Levels step every 200 Elo from MinElo and stay below full strength, which only MaxElo gets: 1500
// gives 1 + 700 / 200 = 4, 2399 gives 8, and 800 or less gives 1.
int SkillForElo(int elo)
{
    elo = std::clamp(elo, MinElo, MaxElo);
    if (elo >= MaxElo)
        return MaxSkill;
    return std::clamp(1 + (elo - MinElo) / 200, 1, MaxSkill - 1);
}

Searcher::Searcher() { SetHashMegabytes(16); }

// The entry count is the largest power of two that fits the request, at least 1, because Probe and
// Store index with key & (size - 1).
void Searcher::SetHashMegabytes(int megabytes)
{
    megabytes = std::clamp(megabytes, 1, 4096);
    std::size_t entries = 1;
    const std::size_t wanted = static_cast<std::size_t>(megabytes) * 1024 * 1024 / sizeof(TTEntry);
    while (entries * 2 <= wanted)
        entries *= 2;
    // Allocated by the next search: an engine that is only set up and asked nothing stays small.
    tableEntries_ = entries;
}

void Searcher::SetSkill(int level) { skill_ = std::clamp(level, 1, MaxSkill); }

void Searcher::NewGame()
{
    // Before the first search table_ is still empty, and then only the ordering statistics are
    // cleared.
    std::fill(table_.begin(), table_.end(), TTEntry{});
    std::memset(history_, 0, sizeof history_);
    std::memset(killers_, 0, sizeof killers_);
}

// One slot per key; the entry counts only when its full stored key equals the probed one, so other
// positions sharing the slot are rejected. Needs table_ allocated, which Search does before any
// probe.
TTEntry* Searcher::Probe(std::uint64_t key)
{
    TTEntry& e = table_[key & (table_.size() - 1)];
    return e.Key == key ? &e : nullptr;
}

// The slot is overwritten when it holds another position, comes from an earlier search, is at most
// 2 plies deeper than the new result, or the new bound is exact; a same-search depth 8 entry
// survives a new depth 5 upper bound since 5 + 2 < 8. A result with no best move keeps the move
// already stored for that key.
void Searcher::Store(std::uint64_t key, int depth, int score, int bound, Move move, int ply)
{
    TTEntry& e = table_[key & (table_.size() - 1)];
    if (e.Key == key && move == NoMove)
        move = e.BestMove;
    if (e.Key != key || e.Age != age_ || depth + 2 >= e.Depth || bound == BoundExact) {
        e.Key = key;
        e.Score = static_cast<std::int16_t>(ScoreToTT(score, ply));
        e.BestMove = move;
        e.Depth = static_cast<std::uint8_t>(std::clamp(depth, 0, 255));
        e.Bound = static_cast<std::uint8_t>(bound);
        e.Age = age_;
    }
}

// The node limit is checked on every call, but the stop flag and the clock only when nodes_ is a
// multiple of 1024, keeping clock reads rare. Once set, aborted_ stays set until the next Search
// resets it.
bool Searcher::ShouldStop()
{
    if (aborted_)
        return true;
    if (nodeLimit_ && nodes_ >= nodeLimit_)
        return aborted_ = true;
    if ((nodes_ & 1023) == 0) {
        if (stop_->load(std::memory_order_relaxed))
            return aborted_ = true;
        if (hardLimitMs_ > 0) {
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - start_)
                                     .count();
            if (elapsed >= hardLimitMs_)
                return aborted_ = true;
        }
    }
    return false;
}

// keys_ ends with the parent's key, so positions with the same side to move sit at n - 2, n - 4
// and so on; nothing before the last capture or pawn move can repeat, so the walk stops
// HalfmoveClock() entries back. One earlier occurrence already counts as a draw. With n = 10 and
// clock 4, indexes 8 and 6 are checked.
bool Searcher::IsRepetition(const Position& pos, int) const
{
    const std::uint64_t key = pos.Key();
    const int n = static_cast<int>(keys_.size());
    const int limit = std::max(0, n - pos.HalfmoveClock());
    for (int i = n - 2; i >= limit; i -= 2)
        if (keys_[static_cast<std::size_t>(i)] == key)
            return true;
    return false;
}

// Ranks moves for PickNext: the hash move, then captures by larger victim type and among equal
// victims by lower attacker type, then queen promotions, this ply's two killers, and the rest by
// history. History stays at or below 200,000 between updates because AlphaBeta halves the table
// once an entry passes that, so it ranks under killers. A ply of MaxPly, as Quiesce passes, turns
// off the killer ranking.
void Searcher::ScoreMoves(const Position& pos, const MoveList& list, int* scores, Move ttMove,
                          int ply) const
{
    const Color us = pos.SideToMove();
    for (int i = 0; i < list.Count; ++i) {
        const Move m = list.Moves[i];
        if (m == ttMove)
            scores[i] = 1'000'000;
        else if (pos.IsCapture(m)) {
            const int victim = KindOf(m) == EnPassant ? Pawn : TypeOf(pos.PieceOn(ToSq(m)));
            const int attacker = TypeOf(pos.PieceOn(FromSq(m)));
            scores[i] = 500'000 + victim * 100 - attacker + (IsPromotion(m) ? 50 : 0);
        } else if (KindOf(m) == PromoteQueen)
            scores[i] = 400'000;
        else if (ply < MaxPly && m == killers_[ply][0])
            scores[i] = 300'000;
        else if (ply < MaxPly && m == killers_[ply][1])
            scores[i] = 299'000;
        else
            scores[i] = history_[us][FromSq(m)][ToSq(m)];
    }
}

// Moves the best-scored remaining move to index i.
static void PickNext(MoveList& list, int* scores, int i)
{
    // One selection-sort step per move tried, so a cut-off early in the loop leaves the remaining
    // moves unsorted.
    int best = i;
    for (int j = i + 1; j < list.Count; ++j)
        if (scores[j] > scores[best])
            best = j;
    std::swap(list.Moves[i], list.Moves[best]);
    std::swap(scores[i], scores[best]);
}

// The line is cleared before the stop check so that any early return from this node, whether a
// draw, a table hit or a cut-off, leaves an empty line for the parent to copy.
bool Searcher::EnterNode(int ply)
{
    pvLength_[ply] = ply;
    if (ShouldStop())
        return false;
    ++nodes_;
    selDepth_ = std::max(selDepth_, ply);
    return true;
}

// Searches only captures, or every evasion when in check, until the position is quiet; out of
// check the side to move may stand pat on the static evaluation, which can already reach beta.
int Searcher::Quiesce(const Position& pos, int alpha, int beta, int ply)
{
    if (!EnterNode(ply))
        return 0;
    // Keeps ply + 1 inside the per-ply arrays.
    if (ply >= MaxPly - 1)
        return Evaluate(pos);
    if (IsMaterialDraw(pos))
        return 0;
    const bool inCheck = pos.InCheck();
    int best = -Infinity;
    int standPat = 0;
    if (!inCheck) {
        standPat = Evaluate(pos);
        if (standPat >= beta)
            return standPat;
        alpha = std::max(alpha, standPat);
        best = standPat;
    }
    MoveList list;
    if (inCheck)
        pos.GenerateLegal(list);
    else
        pos.GenerateCaptures(list);
    if (inCheck && list.Count == 0)
        return -Mate + ply;
    int scores[256];
    ScoreMoves(pos, list, scores, NoMove, MaxPly);
    for (int i = 0; i < list.Count; ++i) {
        PickNext(list, scores, i);
        const Move m = list.Moves[i];
        // Delta pruning: a plain capture is skipped when even winning the victim plus 200 cannot
        // lift stand pat to alpha, e.g. stand pat 0, alpha 400 and a victim valued 150 give 350 <
        // 400. Evasions and promotions are always tried.
        if (!inCheck && !IsPromotion(m)) {
            const int victim = KindOf(m) == EnPassant ? Pawn : TypeOf(pos.PieceOn(ToSq(m)));
            if (standPat + PieceValue[victim] + 200 < alpha)
                continue;
        }
        const int score = -Quiesce(pos.After(m), -beta, -alpha, ply + 1);
        // An aborted child returns 0, which is not a real score, so it must not reach best.
        if (aborted_)
            return 0;
        if (score > best) {
            best = score;
            if (score > alpha) {
                alpha = score;
                if (alpha >= beta)
                    break;
            }
        }
    }
    return best;
}

// Principal variation search: the first move gets the full window and later ones a null window,
// re-searched only when they beat alpha. A finished move loop stores its result in the table with
// the bound it proves.
int Searcher::AlphaBeta(const Position& pos, int depth, int alpha, int beta, int ply, bool pvNode,
                        bool allowNull)
{
    if (depth <= 0)
        return Quiesce(pos, alpha, beta, ply);
    if (!EnterNode(ply))
        return 0;
    if (ply >= MaxPly - 1)
        return Evaluate(pos);
    // Draws by the fifty-move rule, repetition or material score 0 before any table lookup.
    if (pos.HalfmoveClock() >= 100 || IsRepetition(pos, ply) || IsMaterialDraw(pos))
        return 0;
    // Mate distance pruning: at ply 4 no result can be worse than being mated here (-Mate + 4) or
    // better than mating on the next ply (Mate - 5); if the window closes, no shorter mate lies
    // below.
    alpha = std::max(alpha, -Mate + ply);
    beta = std::min(beta, Mate - ply - 1);
    if (alpha >= beta)
        return alpha;

    const TTEntry* entry = Probe(pos.Key());
    const Move ttMove = entry ? entry->BestMove : NoMove;
    // Table cut-offs happen only at non-PV nodes with enough depth and only when the stored bound
    // settles the window; PV nodes still use the hash move for ordering.
    if (entry && !pvNode && entry->Depth >= depth) {
        const int s = ScoreFromTT(entry->Score, ply);
        if (entry->Bound == BoundExact || (entry->Bound == BoundLower && s >= beta) ||
            (entry->Bound == BoundUpper && s <= alpha))
            return s;
    }

    const bool inCheck = pos.InCheck();
    const Color us = pos.SideToMove();
    // In check there is no static evaluation; every pruning rule that reads it is skipped in
    // check.
    const int staticEval = inCheck ? -Infinity : Evaluate(pos);
    // Reverse futility at depth 2 with static eval 400 and beta 200: 400 - 180 = 220 >= 200, so
    // the node returns 400 without trying a move; mate-range betas are excluded.
    if (!pvNode && !inCheck) {
        // Reverse futility: far above beta at a shallow depth.
        if (depth <= 6 && staticEval - 90 * depth >= beta && std::abs(beta) < MateBound)
            return staticEval;
        // Null move: passing still holds beta, so a real move will too.
        if (allowNull && depth >= 3 && staticEval >= beta && pos.HasNonPawnMaterial(us)) {
            // The reduction grows with depth: depth 10 gives r = 5, so the pass is searched to
            // depth 4 with a null window at beta. The key is pushed so repetitions see the skipped
            // turn, and allowNull false prevents two passes in a row.
            const int r = 3 + depth / 5;
            keys_.push_back(pos.Key());
            const int score = -AlphaBeta(pos.AfterNullMove(), depth - 1 - r, -beta, -beta + 1,
                                         ply + 1, false, false);
            keys_.pop_back();
            if (aborted_)
                return 0;
            // A mate found after passing proves nothing about real moves, so such a result is cut
            // to beta.
            if (score >= beta)
                return score >= MateBound ? beta : score;
        }
    }
    // The check extension comes after pruning, so only the move search goes one ply deeper, and
    // the stored depth includes it.
    if (inCheck)
        ++depth;

    MoveList list;
    pos.GenerateLegal(list);
    // No legal move means checkmate, scored by ply so nearer mates score lower, or stalemate.
    if (list.Count == 0)
        return inCheck ? -Mate + ply : 0;
    int scores[256];
    ScoreMoves(pos, list, scores, ttMove, ply);

    const int originalAlpha = alpha;
    int best = -Infinity;
    Move bestMove = NoMove;
    int searched = 0;
    for (int i = 0; i < list.Count; ++i) {
        PickNext(list, scores, i);
        const Move m = list.Moves[i];
        const bool quiet = !pos.IsCapture(m) && !IsPromotion(m);
        const Position child = pos.After(m);
        const bool givesCheck = child.InCheck();
        // Spares the first move and any capture, promotion, check or evasion: at depth 2 with
        // static eval 0 and alpha 300, 0 + 100 + 180 = 280 <= 300 skips the move, and at depth 2
        // every such quiet move after 20 searched is skipped.
        if (!pvNode && !inCheck && quiet && !givesCheck && searched > 0 && depth <= 3) {
            // Futility and late-move pruning of quiet moves near the leaves.
            if (staticEval + 100 + 90 * depth <= alpha || searched >= 4 + 4 * depth * depth)
                continue;
        }
        // Pushed so the child's repetition check sees this position.
        keys_.push_back(pos.Key());
        int score;
        if (searched == 0) {
            score = -AlphaBeta(child, depth - 1, -beta, -alpha, ply + 1, pvNode, true);
        } else {
            // Only late quiet moves at depth 3 or more are reduced, one ply less at PV nodes and
            // for killers, and the clamp keeps the reduced child at depth 1 or more.
            int r = 0;
            if (depth >= 3 && searched >= (pvNode ? 3 : 2) && quiet && !inCheck && !givesCheck) {
                r = Lmr.R[std::min(depth, 63)][std::min(searched, 63)];
                if (pvNode)
                    --r;
                if (m == killers_[ply][0] || m == killers_[ply][1])
                    --r;
                r = std::clamp(r, 0, depth - 2);
            }
            score = -AlphaBeta(child, depth - 1 - r, -alpha - 1, -alpha, ply + 1, false, true);
            // A reduced move that beats alpha is re-searched at full depth, still with a null
            // window; only a score strictly inside the window, possible only at PV nodes since
            // elsewhere beta is alpha + 1, earns a full-window search.
            if (score > alpha && r > 0)
                score = -AlphaBeta(child, depth - 1, -alpha - 1, -alpha, ply + 1, false, true);
            if (score > alpha && score < beta)
                score = -AlphaBeta(child, depth - 1, -beta, -alpha, ply + 1, true, true);
        }
        keys_.pop_back();
        if (aborted_)
            return 0;
        ++searched;
        if (score > best) {
            best = score;
            bestMove = m;
            if (score > alpha) {
                alpha = score;
                // This node's line becomes the move followed by the child's line; pvLength_ holds
                // the ply where a line ends, so an empty child line gives ply + 1.
                pv_[ply][ply] = m;
                for (int j = ply + 1; j < pvLength_[ply + 1]; ++j)
                    pv_[ply][j] = pv_[ply + 1][j];
                pvLength_[ply] = std::max(pvLength_[ply + 1], ply + 1);
                if (alpha >= beta) {
                    // Only quiet moves that cause a cut-off feed the killers (two distinct, newest
                    // first) and history, whose bonus is depth squared, e.g. 36 at depth 6.
                    if (quiet) {
                        if (killers_[ply][0] != m) {
                            killers_[ply][1] = killers_[ply][0];
                            killers_[ply][0] = m;
                        }
                        int& h = history_[us][FromSq(m)][ToSq(m)];
                        h += depth * depth;
                        if (h > 200'000)
                            for (auto& side : history_)
                                for (auto& from : side)
                                    for (int& value : from)
                                        value /= 2;
                    }
                    break;
                }
            }
        }
    }
    // originalAlpha is taken after the mate-distance clamp, so a best above it without reaching
    // beta is exact.
    const int bound = best >= beta ? BoundLower : best > originalAlpha ? BoundExact : BoundUpper;
    Store(pos.Key(), depth, best, bound, bestMove, ply);
    return best;
}

// Searches rootMoves_ in their current order, records each finished score in rootScores_, and
// rotates the best move and its score to the front while the others keep their order: best at
// index 3 turns a b c d e into d a b c e. On abort it stops at once, leaving later scores from the
// previous iteration.
int Searcher::RootSearch(const Position& pos, int depth, int alpha, int beta)
{
    // Stays 0 unless a move is taken as best, which Search reads after an abort.
    pvLength_[0] = 0;
    int best = -Infinity;
    int bestIndex = -1;
    for (int i = 0; i < rootMoves_.Count; ++i) {
        const Move m = rootMoves_.Moves[i];
        const Position child = pos.After(m);
        keys_.push_back(pos.Key());
        int score;
        // With a skill margin there are no root cut-offs and the lower bound trails the best by
        // the margin, so moves within the margin are scored exactly while worse ones only fail
        // low.
        if (skillMargin_ > 0) {
            // Every move within the margin of the best needs its own score for the pick.
            const int low = best == -Infinity ? alpha : std::max(alpha, best - skillMargin_);
            score = -AlphaBeta(child, depth - 1, -beta, -low, 1, true, true);
        } else if (i == 0) {
            score = -AlphaBeta(child, depth - 1, -beta, -alpha, 1, true, true);
        } else {
            // At full skill later moves get a null window at alpha and a full re-search only when
            // they land inside the window.
            score = -AlphaBeta(child, depth - 1, -alpha - 1, -alpha, 1, false, true);
            if (score > alpha && score < beta)
                score = -AlphaBeta(child, depth - 1, -beta, -alpha, 1, true, true);
        }
        keys_.pop_back();
        if (aborted_)
            break;
        rootScores_[i] = score;
        if (score > best) {
            best = score;
            if (score > alpha || skillMargin_ > 0) {
                bestIndex = i;
                pv_[0][0] = m;
                for (int j = 1; j < pvLength_[1]; ++j)
                    pv_[0][j] = pv_[1][j];
                pvLength_[0] = std::max(pvLength_[1], 1);
                if (skillMargin_ == 0) {
                    alpha = score;
                    if (alpha >= beta)
                        break;
                }
            }
        }
    }
    if (bestIndex > 0) {
        std::rotate(rootMoves_.Moves, rootMoves_.Moves + bestIndex,
                    rootMoves_.Moves + bestIndex + 1);
        std::rotate(rootScores_, rootScores_ + bestIndex, rootScores_ + bestIndex + 1);
    }
    return best;
}

// Nodes per second divide by at least 1 ms, so a very fast iteration cannot divide by zero.
void Searcher::ReportIteration(int depth, int score, const Output& out)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start_)
                        .count();
    std::string line =
        "info depth " + std::to_string(depth) + " seldepth " + std::to_string(selDepth_) +
        " score " + ScoreText(score) + " nodes " + std::to_string(nodes_) + " nps " +
        std::to_string(nodes_ * 1000 / static_cast<std::uint64_t>(std::max<std::int64_t>(ms, 1))) +
        " time " + std::to_string(ms) + " pv";
    for (int i = 0; i < pvLength_[0]; ++i)
        line += ' ' + Position::MoveToUci(pv_[0][i]);
    out(line);
}

Move Searcher::Search(const Position& root, const std::vector<std::uint64_t>& earlierKeys,
                      const SearchLimits& limits, const std::atomic<bool>& stop, const Output& out)
{
    stop_ = &stop;
    aborted_ = false;
    nodes_ = 0;
    nodeLimit_ = limits.Nodes;
    // A start time from the GUI also counts the delay before this thread ran.
    start_ = limits.Start == std::chrono::steady_clock::time_point{}
                 ? std::chrono::steady_clock::now()
                 : limits.Start;
    selDepth_ = 0;
    keys_ = earlierKeys;
    // A changed Hash size takes effect here, at the next search, and drops the old contents.
    if (table_.size() != tableEntries_)
        table_.assign(tableEntries_, TTEntry{});
    // A new age lets Store replace entries from earlier searches whatever their depth.
    ++age_;
    std::memset(killers_, 0, sizeof killers_);
    // Killers restart each search, while history only shrinks by a factor of 8, keeping some
    // ordering from the last move.
    for (auto& side : history_)
        for (auto& from : side)
            for (int& value : from)
                value /= 8;

    rootMoves_.Count = 0;
    root.GenerateLegal(rootMoves_);
    if (rootMoves_.Count == 0) {
        // The answer is NoMove; "mate 0" when checkmated, 0 for stalemate.
        out(std::string("info depth 0 score ") + (root.InCheck() ? "mate 0" : "cp 0"));
        return NoMove;
    }

    const Color us = root.SideToMove();
    std::int64_t softMs = 0;
    hardLimitMs_ = 0;
    // Without movetime or a clock for the side to move the plan stays zero, and only depth, nodes
    // or stop end the search.
    if (!limits.Infinite) {
        TimePlan plan;
        if (limits.MoveTime > 0)
            plan = PlanMoveTime(limits.MoveTime, limits.MoveOverhead);
        else if (limits.Time[us] >= 0)
            plan = PlanClockTime(limits.Time[us], limits.Increment[us], limits.MovesToGo,
                                 limits.MoveOverhead);
        softMs = plan.SoftMs;
        hardLimitMs_ = plan.HardMs;
    }

    // Capped below MaxPly so extensions and quiescence keep room in the per-ply arrays.
    int maxDepth = limits.Depth > 0 ? std::min(limits.Depth, MaxPly - 4) : MaxPly - 4;
    skillMargin_ = 0;
    if (skill_ < MaxSkill) {
        maxDepth = std::min(maxDepth, SkillDepth[skill_]);
        skillMargin_ = SkillMargin[skill_];
    }

    // The hash move from earlier leads, and the whole list is sorted once here; RootSearch keeps
    // that order apart from moving each new best to the front.
    const TTEntry* entry = Probe(root.Key());
    int scores[256];
    ScoreMoves(root, rootMoves_, scores, entry ? entry->BestMove : NoMove, 0);
    for (int i = 0; i < rootMoves_.Count; ++i)
        PickNext(rootMoves_, scores, i);

    Move best = rootMoves_.Moves[0];
    int bestScore = 0;
    int completedScores[256];
    Move completedMoves[256];
    int completedCount = 0;
    for (int depth = 1; depth <= maxDepth; ++depth) {
        int score;
        // From depth 5 the window starts 30 either side of the last score and a failing side
        // widens to infinity: last 50 gives 20..80, and a result of 15 re-searches with alpha at
        // -Infinity and beta 80. Skill play and mate scores use the full window.
        if (depth >= 5 && skillMargin_ == 0 && std::abs(bestScore) < MateBound) {
            int alpha = bestScore - 30, beta = bestScore + 30;
            for (;;) {
                score = RootSearch(root, depth, alpha, beta);
                if (aborted_)
                    break;
                if (score <= alpha)
                    alpha = -Infinity;
                else if (score >= beta)
                    beta = Infinity;
                else
                    break;
            }
        } else {
            score = RootSearch(root, depth, -Infinity, Infinity);
        }
        // Scores of an unfinished iteration are not kept; with a skill margin the pick below uses
        // only the last completed one.
        if (aborted_) {
            // A move that already beat the last iteration's best is trusted.
            if (pvLength_[0] > 0 && skillMargin_ == 0)
                best = rootMoves_.Moves[0];
            break;
        }
        best = rootMoves_.Moves[0];
        bestScore = score;
        // Copied because an aborted later iteration overwrites rootScores_ and reorders
        // rootMoves_.
        completedCount = rootMoves_.Count;
        std::copy(rootScores_, rootScores_ + rootMoves_.Count, completedScores);
        std::copy(rootMoves_.Moves, rootMoves_.Moves + rootMoves_.Count, completedMoves);
        ReportIteration(depth, score, out);
        if (softMs > 0) {
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - start_)
                                     .count();
            // No new iteration starts once half the soft time is gone, or when there is only one
            // legal move.
            if (elapsed >= softMs / 2 || rootMoves_.Count == 1)
                break;
        }
    }

    // With the level's per-mille chance any completed root move is played; otherwise each move
    // within the margin of the best gets uniform noise 0..margin and the highest sum wins. With
    // margin 90 and best 100, a move at 40 with noise 80 (120) beats the best with noise 10 (110),
    // while a move at 5 is never picked.
    if (skillMargin_ > 0 && completedCount > 0) {
        std::uniform_int_distribution<int> perMille(0, 999);
        if (perMille(rng_) < SkillRandomPerMille[skill_]) {
            std::uniform_int_distribution<int> any(0, completedCount - 1);
            return completedMoves[any(rng_)];
        }
        std::uniform_int_distribution<int> noise(0, skillMargin_);
        int pickValue = -Infinity;
        for (int i = 0; i < completedCount; ++i) {
            if (completedScores[i] < bestScore - skillMargin_)
                continue;
            const int value = completedScores[i] + noise(rng_);
            if (value > pickValue) {
                pickValue = value;
                best = completedMoves[i];
            }
        }
    }
    return best;
}

} // namespace chess::engine
