/*
 * Counts the move paths of a given depth so the move generator can be checked. ForEachMove walks
 * the pieces of the side to move in row-major order and generates each piece's legal targets with
 * one TSideState for the whole position. It plays each target on a copied board and passes the
 * child, with any promotion piece, to a visitor. CountLeaves recurses through ForEachMove down to
 * depth 1, where it only counts moves. Perft returns that total, and PerftDivide splits it by root
 * move in generation order.
 */
#include "chess/rules/perft.h"

#include "chess/rules/move_rules.h"

namespace chess {

namespace {

// The order in which promotion children are visited, so PerftDivide lists a promoting move as
// queen, rook, bishop, then knight.
constexpr TPiece PromotionPieces[4] = {TPiece::Queen, TPiece::Rook, TPiece::Bishop, TPiece::Knight};

// Calls visit(from, to, promotion, child) for every legal move of Turn, promotions expanded.
template <typename Visit> void ForEachMove(const TBoard& Board, TPieceColor Turn, Visit&& visit)
{
    TMoveList moves;
    const int lastRow = PromotionRow(Turn);
    // Worked out once per position, because every piece of Turn shares the same king and the same
    // check state.
    const TSideState side = GetSideState(Board, Turn);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const TCell& cell = Board.Cells[y][x];
            // An emptied cell keeps its last colour, so without the Empty test vacated cells would
            // be visited.
            if (cell.Color != Turn || cell.Piece == TPiece::Empty)
                continue;
            // The one list serves every piece, so Count is zeroed first and no earlier targets are
            // kept.
            moves.Count = 0;
            GenerateLegalMoves(Board, {x, y}, moves, side);
            for (TPoint to : moves) {
                // Each target gets its own copy, so Board itself is never changed.
                TBoard child = Board;
                ApplyMove(child, {x, y}, to);
                // ApplyMove leaves the pawn a pawn on its last row; the same child is reused four
                // times, and only the piece on To is overwritten before each visit.
                if (cell.Piece == TPiece::Pawn && to.Y == lastRow) {
                    for (TPiece piece : PromotionPieces) {
                        child.At(to).Piece = piece;
                        visit(TPoint{x, y}, to, piece, child);
                    }
                } else {
                    visit(TPoint{x, y}, to, TPiece::Empty, child);
                }
            }
        }
}

std::uint64_t CountLeaves(const TBoard& Board, TPieceColor Turn, int Depth)
{
    // Depth 0 is a single leaf: the position itself.
    if (Depth <= 0)
        return 1;
    const TPieceColor next = OppositeColor(Turn);
    std::uint64_t nodes = 0;
    if (Depth == 1) {
        // Bulk count: the last ply only needs the number of legal moves.
        TMoveList moves;
        const int lastRow = PromotionRow(Turn);
        const TSideState side = GetSideState(Board, Turn);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const TCell& cell = Board.Cells[y][x];
                if (cell.Color != Turn || cell.Piece == TPiece::Empty)
                    continue;
                moves.Count = 0;
                GenerateLegalMoves(Board, {x, y}, moves, side);
                nodes += static_cast<std::uint64_t>(moves.Count);
                // A move onto the last row was counted once in Count, and adding 3 makes it four.
                // Example: a pawn with one push and two captures onto row 7 gives 3 + 3*3 = 12.
                if (cell.Piece == TPiece::Pawn)
                    for (TPoint to : moves)
                        if (to.Y == lastRow)
                            nodes += 3;
            }
        return nodes;
    }
    ForEachMove(Board, Turn, [&](TPoint, TPoint, TPiece, const TBoard& child) {
        nodes += CountLeaves(child, next, Depth - 1);
    });
    return nodes;
}

} // namespace

std::uint64_t Perft(const TBoard& Board, TPieceColor Turn, int Depth)
{
    return CountLeaves(Board, Turn, Depth);
}

std::vector<TPerftEntry> PerftDivide(const TBoard& Board, TPieceColor Turn, int Depth)
{
    std::vector<TPerftEntry> entries;
    // Each entry counts the leaves below its child at Depth - 1. With Depth 1, every entry holds 1
    // and the Nodes add up to Perft at the same depth.
    ForEachMove(Board, Turn, [&](TPoint from, TPoint to, TPiece promotion, const TBoard& child) {
        entries.push_back(
            {from, to, promotion, CountLeaves(child, OppositeColor(Turn), Depth - 1)});
    });
    return entries;
}

} // namespace chess
