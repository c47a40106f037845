/*
 * Scores a position by running EvaluateSide once for White and once for Black and subtracting
 * Black's score. Both calls add to a shared phase counter that blends the middle-game and end-game
 * halves. Each side's score sums material, piece-square bonuses from tables built on first use,
 * mobility, rook files, the bishop pair, pawn structure, king attack and pawn shield. Evaluate
 * then damps scores the stronger side cannot convert and turns the result to the side to move's
 * view with a tempo bonus.
 */
#include "chess/engine/evaluate.h"

#include <algorithm>
#include <cstdlib>

namespace chess::engine {

namespace {

// Middle-game and end-game values are kept apart and only blended at the end of Evaluate.
struct Score {
    int Mg = 0;
    int Eg = 0;
    Score& operator+=(Score o)
    {
        Mg += o.Mg;
        Eg += o.Eg;
        return *this;
    }
    Score& operator-=(Score o)
    {
        Mg -= o.Mg;
        Eg -= o.Eg;
        return *this;
    }
};
constexpr Score operator*(Score s, int k) { return {s.Mg * k, s.Eg * k}; }

constexpr Score Material[6] = {{85, 105}, {330, 300}, {345, 315}, {470, 530}, {990, 960}, {0, 0}};
// Pawns and kings add no phase; the starting minors, rooks and queens add 4 + 4 + 8 + 8 = 24, so
// FullPhase means all pieces are still on the board.
constexpr int PhaseWeight[6] = {0, 1, 1, 2, 4, 0};
constexpr int FullPhase = 24;

// Distance from the board's centre, 0 (d4..e5) to 3 (corners), per square.
constexpr int Centrality(int sq)
{
    // Returns 3 on d4, e4, d5 and e5 and 0 on the outer ring: for a1, df = dr = 3 gives 0; for d4,
    // df = dr = 0 gives 3.
    const int f = FileOf(sq), r = RankOf(sq);
    const int df = f < 4 ? 3 - f : f - 4;
    const int dr = r < 4 ? 3 - r : r - 4;
    return 3 - std::max(df, dr);
}

// Piece-square bonuses for White (Black mirrors the rank), built from a few plain rules.
struct Tables {
    Score Pst[6][64];
    Tables()
    {
        for (int sq = 0; sq < 64; ++sq) {
            const int f = FileOf(sq), r = RankOf(sq), c = Centrality(sq);
            const bool centreFile = f == 3 || f == 4;
            // Example: a White pawn on e4 (f 4, r 3) gets 8 + 18 = 26 middle-game and 18 end-game;
            // one on e2 gets 0 - 8 = -8.
            Pst[Pawn][sq] = {(r - 1) * 4 + (centreFile ? (r >= 2 && r <= 4 ? 18 : 0) : 0) -
                                 (centreFile && r == 1 ? 8 : 0),
                             (r - 1) * 9};
            Pst[Knight][sq] = {c * 12 - 22 + (r == 0 ? -8 : 0), c * 10 - 18};
            Pst[Bishop][sq] = {c * 5 - 6 + (r == 0 ? -8 : 0), c * 6 - 10};
            Pst[Rook][sq] = {(r == 6 ? 18 : 0) + (centreFile ? 6 : 0), 0};
            Pst[Queen][sq] = {c * 2 - 4 + (r == 0 ? 0 : 0), c * 6 - 10};
            int kingMg = 0;
            // On the back rank the b, c and g files score 24, a and h 10, d to f 0; off it the
            // bonus starts at -22 on the second rank and falls by 12 per rank.
            if (r == 0)
                kingMg = (f == 1 || f == 2 || f == 6) ? 24 : (f == 3 || f == 4 || f == 5) ? 0 : 10;
            else
                kingMg = -12 * r - 10;
            Pst[King][sq] = {kingMg, c * 14 - 24};
        }
    }
};

const Tables& Pst()
{
    static const Tables tables;
    return tables;
}

constexpr int PassedMg[8] = {0, 5, 8, 14, 24, 40, 60, 0};
constexpr int PassedEg[8] = {0, 10, 16, 30, 52, 85, 130, 0};
constexpr Score Doubled{-10, -22};
constexpr Score Isolated{-12, -14};
constexpr Score BishopPair{28, 52};
constexpr Score RookOpenFile{22, 8};
constexpr Score RookHalfOpenFile{10, 6};
// Per reachable square, centred on a typical count.
constexpr Score Mobility[6] = {{0, 0}, {4, 4}, {5, 5}, {2, 4}, {1, 2}, {0, 0}};
// Counts at this value score 0, fewer cost and more gain: a knight with 8 counted squares adds 4 *
// (8 - 4) = 16 to both halves.
constexpr int MobilityCentre[6] = {0, 4, 6, 6, 12, 0};
constexpr int KingAttackWeight[6] = {0, 2, 2, 3, 5, 0};
constexpr int ShieldBonus = 12;
constexpr int Tempo = 10;

// Whole ranks strictly ahead of sq from c's side up to the board edge; callers intersect them with
// files to get a column or span.
Bitboard ForwardFill(Color c, int sq)
{
    Bitboard b = 0;
    const int step = c == White ? 1 : -1;
    for (int r = RankOf(sq) + step; r >= 0 && r < 8; r += step)
        b |= RankBB(r);
    return b;
}

Bitboard AdjacentFiles(int file)
{
    return (file > 0 ? FileBB(file - 1) : 0) | (file < 7 ? FileBB(file + 1) : 0);
}

Bitboard PawnAttackSpan(Color c, Bitboard pawns)
{
    // The file masks stop a- and h-file pawns from wrapping to the far side of the board when
    // shifted diagonally.
    return c == White ? (((pawns & ~FileBB(0)) << 7) | ((pawns & ~FileBB(7)) << 9))
                      : (((pawns & ~FileBB(0)) >> 9) | ((pawns & ~FileBB(7)) >> 7));
}

Score EvaluateSide(const Position& pos, Color us, int& phase)
{
    const Color them = ~us;
    const Tables& t = Pst();
    const Bitboard occ = pos.Occupied();
    const Bitboard ownPawns = pos.Pieces(us, Pawn), theirPawns = pos.Pieces(them, Pawn);
    const Bitboard theirPawnAttacks = PawnAttackSpan(them, theirPawns);
    const int theirKing = pos.KingSquare(them);
    const Bitboard kingZone = KingAttacks[theirKing] | SquareBB(theirKing);
    Score s;
    int attackUnits = 0, attackers = 0;

    for (int type = Pawn; type <= King; ++type) {
        Bitboard pieces = pos.Pieces(us, static_cast<PieceType>(type));
        phase += PhaseWeight[type] * PopCount(pieces);
        while (pieces) {
            const int sq = PopLsb(pieces);
            // sq ^ 56 flips the rank for Black so both colours read the White tables, e.g. Black's
            // e7 (52) reads e2 (12).
            const int rel = us == White ? sq : sq ^ 56;
            s += Material[type];
            s += t.Pst[type][rel];
            if (type == Pawn || type == King)
                continue;
            const Bitboard att = PieceAttacks(static_cast<PieceType>(type), sq, occ);
            // Mobility counts squares not held by own pieces and not attacked by enemy pawns.
            const int mobility = PopCount(att & ~pos.Pieces(us) & ~theirPawnAttacks);
            s += Mobility[type] * (mobility - MobilityCentre[type]);
            if (att & kingZone) {
                ++attackers;
                // Each piece touching the king zone counts once as an attacker and adds its weight
                // per zone square it hits.
                attackUnits += KingAttackWeight[type] * PopCount(att & kingZone);
            }
            if (type == Rook) {
                const Bitboard file = FileBB(FileOf(sq));
                if (!(file & ownPawns))
                    s += (file & theirPawns) ? RookHalfOpenFile : RookOpenFile;
            }
        }
    }
    if (PopCount(pos.Pieces(us, Bishop)) >= 2)
        s += BishopPair;

    // Pawn structure.
    Bitboard pawns = ownPawns;
    while (pawns) {
        const int sq = PopLsb(pawns);
        const int f = FileOf(sq);
        const int relRank = us == White ? RankOf(sq) : 7 - RankOf(sq);
        if (!(AdjacentFiles(f) & ownPawns))
            s += Isolated;
        if (ForwardFill(us, sq) & FileBB(f) & ownPawns)
            s += Doubled;
        const Bitboard front = ForwardFill(us, sq) & (FileBB(f) | AdjacentFiles(f));
        if (!(front & theirPawns)) {
            // A pawn with no enemy pawn ahead on its own or adjacent files is passed; the bonus is
            // indexed by rank from the owner's side, and the end-game part halves when any piece
            // stands ahead on its file.
            s.Mg += PassedMg[relRank];
            // A passer whose path is free is worth more.
            const bool blocked = ForwardFill(us, sq) & FileBB(f) & occ;
            s.Eg += blocked ? PassedEg[relRank] / 2 : PassedEg[relRank];
        }
    }

    // Our attack on their king (counted here as our asset, their danger).
    if (attackers >= 2 && pos.Pieces(us, Queen))
        s.Mg += std::min(attackUnits * attackUnits / 2, 500);
    // Our king's pawn shield.
    const int ownKing = pos.KingSquare(us);
    // Counts own pawns on the king's file and its neighbours one and two ranks ahead, clamped to
    // the board edge; each adds 12 middle-game.
    const int kf = FileOf(ownKing);
    const Bitboard shieldFiles = FileBB(kf) | AdjacentFiles(kf);
    const Bitboard near = us == White ? (RankBB(RankOf(ownKing) + (RankOf(ownKing) < 7)) |
                                         RankBB(std::min(RankOf(ownKing) + 2, 7)))
                                      : (RankBB(RankOf(ownKing) - (RankOf(ownKing) > 0)) |
                                         RankBB(std::max(RankOf(ownKing) - 2, 0)));
    s.Mg += ShieldBonus * PopCount(shieldFiles & near & ownPawns);
    return s;
}

} // namespace

bool IsMaterialDraw(const Position& pos)
{
    // Only kings and minor pieces left, with at most one minor across both sides.
    if (pos.PiecesOfType(Pawn) | pos.PiecesOfType(Rook) | pos.PiecesOfType(Queen))
        return false;
    const Bitboard minors = pos.PiecesOfType(Knight) | pos.PiecesOfType(Bishop);
    return PopCount(minors) <= 1;
}

int Evaluate(const Position& pos)
{
    if (IsMaterialDraw(pos))
        return 0;
    int phase = 0;
    Score s = EvaluateSide(pos, White, phase);
    s -= EvaluateSide(pos, Black, phase);
    phase = std::min(phase, FullPhase);
    // Example: phase 12, Mg 100, Eg 40 gives (1200 + 480) / 24 = 70.
    int value = (s.Mg * phase + s.Eg * (FullPhase - phase)) / FullPhase;
    // A side without pawns and at most a minor piece more cannot win.
    const Color strong = value > 0 ? White : Black;
    // With value 0, Black is taken as the strong side; the division by 8 truncates toward zero.
    if (!pos.Pieces(strong, Pawn) && !pos.Pieces(strong, Rook) && !pos.Pieces(strong, Queen) &&
        PopCount(pos.Pieces(strong, Knight) | pos.Pieces(strong, Bishop)) <= 1)
        value /= 8;
    // Tempo is added after the flip, so it always favours the side to move.
    value = pos.SideToMove() == White ? value : -value;
    return value + Tempo;
}

} // namespace chess::engine
