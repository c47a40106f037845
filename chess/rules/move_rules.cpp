#include "chess/rules/move_rules.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "tav/array_helpers.h"

namespace chess {

namespace {

using Points = tav::TArrayUtils<TPoint>;

constexpr int KnightJumps[8][2] = {{2, 1}, {2, -1}, {-2, 1}, {-2, -1},
                                   {1, 2}, {-1, 2}, {1, -2}, {-1, -2}};
constexpr int KingSteps[8][2] = {{1, 1},  {1, 0},  {1, -1}, {0, 1},
                                 {0, -1}, {-1, 1}, {-1, 0}, {-1, -1}};
constexpr int RookDirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr int BishopDirs[4][2] = {{1, 1}, {-1, -1}, {1, -1}, {-1, 1}};

inline bool OnBoard(int x, int y)
{
    return static_cast<unsigned>(x) < 8 && static_cast<unsigned>(y) < 8;
}

inline bool IsPlayerColor(TPieceColor C)
{
    return C == TPieceColor::White || C == TPieceColor::Black;
}

inline bool Holds(const TBoard& B, int x, int y, TPiece piece, TPieceColor color)
{
    const TCell& c = B.Cells[y][x];
    return c.Piece == piece && c.Color == color;
}

// Appends a target the mover may step onto: an empty cell or one holding an enemy. True only
// when the cell was empty, so a slide goes on past it.
struct TAdder {
    const TBoard& Board;
    TMoveList& Moves;
    TPieceColor Enemy;

    bool Try(int x, int y)
    {
        if (!OnBoard(x, y))
            return false;
        const TCell& c = Board.Cells[y][x];
        if (c.Piece == TPiece::Empty) {
            Moves.Add({x, y});
            return true;
        }
        if (c.Color == Enemy)
            Moves.Add({x, y});
        return false;
    }

    void Slide(int x, int y, const int (&dirs)[4][2])
    {
        for (const auto& d : dirs)
            for (int k = 1; k < 8 && Try(x + k * d[0], y + k * d[1]); ++k) {
            }
    }
};

void AddCastling(const TBoard& B, int x, int y, TPieceColor C, TAdder& add)
{
    // Castling as chess has it: the king on its home cell, and the rook on the corner cell of
    // that row, neither of which has moved (the flags), with every cell between them empty.
    // Whether the king is in check or passes an attacked cell is decided by the legality filter.
    if (!IsPlayerColor(C))
        return;
    const TPlayerData& flags = B.Player(C);
    if (flags.KingMoved || x != 4 || y != HomeRow(C))
        return;
    auto empty = [&](int cx) { return B.Cells[y][cx].Piece == TPiece::Empty; };
    if (!flags.RightRookMoved && Holds(B, 7, y, TPiece::Rook, C) && empty(5) && empty(6))
        add.Try(6, y);
    if (!flags.LeftRookMoved && Holds(B, 0, y, TPiece::Rook, C) && empty(3) && empty(2) && empty(1))
        add.Try(2, y);
}

void AddPawnMoves(const TBoard& B, int x, int y, TPieceColor C, TAdder& add)
{
    const int d = C == TPieceColor::Black ? -1 : 1;
    const int startRow = C == TPieceColor::Black ? 6 : (C == TPieceColor::White ? 1 : -1);
    bool single = false;
    if (OnBoard(x, y + d) && B.Cells[y + d][x].Piece == TPiece::Empty)
        single = add.Try(x, y + d);
    if (single && y == startRow && B.Cells[y + 2 * d][x].Piece == TPiece::Empty)
        add.Try(x, y + 2 * d);
    for (int dx : {1, -1})
        if (OnBoard(x + dx, y + d) && B.Cells[y + d][x + dx].Piece != TPiece::Empty)
            add.Try(x + dx, y + d);

    // En passant, only on the move right after the double step (LastMove is replaced by every
    // move). The passed pawn must still stand where LastMove left it and be an enemy: a file can
    // hold any LastMove, and the capture removes whatever stands on that cell.
    const TMovement& last = B.LastMove;
    if (last.Cell.Piece != TPiece::Pawn)
        return;
    const std::int64_t rise = std::int64_t(last.FromCell.Y) - last.ToCell.Y;
    const std::int64_t side = std::int64_t(last.ToCell.X) - x;
    if ((rise == 2 || rise == -2) && last.ToCell.Y == y && (side == 1 || side == -1) &&
        OnBoard(last.ToCell.X, y) && Holds(B, last.ToCell.X, y, TPiece::Pawn, add.Enemy))
        add.Try(last.ToCell.X, y + d);
}

// The plain definition (does any enemy move land on the king?), used for colours outside Black
// and White where the outward test's shortcuts do not hold.
bool IsInCheckByEnumeration(const TBoard& B, TPieceColor C)
{
    const TPoint king = FindKing(B, C);
    if (king == NoCell)
        return false;
    const TPieceColor enemy = OppositeColor(C);
    TMoveList moves;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            if (B.Cells[y][x].Color != enemy)
                continue;
            moves.Count = 0;
            GeneratePieceMoves(B, {x, y}, moves);
            for (TPoint t : moves)
                if (t == king)
                    return true;
        }
    return false;
}

bool IsInCheckWithKing(const TBoard& B, TPieceColor C, TPoint king)
{
    if (king == NoCell)
        return false;
    if (!IsPlayerColor(C))
        return IsInCheckByEnumeration(B, C);
    return IsAttackedBy(B, king, OppositeColor(C));
}

} // namespace

TPieceColor OppositeColor(TPieceColor C)
{
    switch (C) {
    case TPieceColor::Black:
        return TPieceColor::White;
    case TPieceColor::White:
        return TPieceColor::Black;
    default:
        return TPieceColor::None;
    }
}

bool IsOnBoard(TPoint P) { return OnBoard(P.X, P.Y); }

bool IsCellEmpty(const TBoard& Board, TPoint P) { return Board.At(P).Piece == TPiece::Empty; }

TPointList GetColorCells(const TBoard& Board, TPieceColor C)
{
    TPointList cells;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (Board.Cells[y][x].Color == C)
                Points::AddValue({x, y}, cells);
    return cells;
}

TPoint FindKing(const TBoard& Board, TPieceColor C)
{
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (Holds(Board, x, y, TPiece::King, C))
                return {x, y};
    return NoCell;
}

void GeneratePieceMoves(const TBoard& Board, TPoint P, TMoveList& Moves)
{
    const TCell mover = Board.At(P);
    TAdder add{Board, Moves, OppositeColor(mover.Color)};
    const int x = P.X;
    const int y = P.Y;
    switch (mover.Piece) {
    case TPiece::Empty:
        break;
    case TPiece::Rook:
        add.Slide(x, y, RookDirs);
        break;
    case TPiece::Bishop:
        add.Slide(x, y, BishopDirs);
        break;
    case TPiece::Queen:
        add.Slide(x, y, BishopDirs);
        add.Slide(x, y, RookDirs);
        break;
    case TPiece::Knight:
        for (const auto& j : KnightJumps)
            add.Try(x + j[0], y + j[1]);
        break;
    case TPiece::King:
        for (const auto& s : KingSteps)
            add.Try(x + s[0], y + s[1]);
        AddCastling(Board, x, y, mover.Color, add);
        break;
    case TPiece::Pawn:
        AddPawnMoves(Board, x, y, mover.Color, add);
        break;
    }
}

TPointList GetPieceMoves(const TBoard& Board, TPoint P)
{
    TMoveList moves;
    GeneratePieceMoves(Board, P, moves);
    return TPointList(moves.begin(), moves.end());
}

TPointList GetLinePoints(TPoint A, TPoint B)
{
    const std::int64_t dx = std::int64_t(B.X) - A.X;
    const std::int64_t dy = std::int64_t(B.Y) - A.Y;
    const std::int64_t n = std::max(std::llabs(dx), std::llabs(dy));
    TPointList points;
    if (n <= 0)
        return points;
    // round(k * d / n), halves to even, in exact integer arithmetic.
    auto roundDiv = [](std::int64_t num, std::int64_t den) {
        std::int64_t q = num / den;
        std::int64_t r = num % den;
        if (r < 0) {
            r += den;
            --q;
        }
        if (2 * r > den || (2 * r == den && (q & 1)))
            ++q;
        return q;
    };
    for (std::int64_t k = 0; k <= n; ++k)
        Points::AddValue({static_cast<std::int32_t>(A.X + roundDiv(k * dx, n)),
                          static_cast<std::int32_t>(A.Y + roundDiv(k * dy, n))},
                         points);
    return points;
}

bool AreCellsEmpty(const TBoard& Board, const TPointList& List)
{
    for (TPoint p : List)
        if (!IsCellEmpty(Board, p))
            return false;
    return true;
}

bool IsAttackedBy(const TBoard& B, TPoint Target, TPieceColor Attacker)
{
    const int tx = Target.X;
    const int ty = Target.Y;
    for (const auto& j : KnightJumps) {
        const int x = tx + j[0], y = ty + j[1];
        if (OnBoard(x, y) && Holds(B, x, y, TPiece::Knight, Attacker))
            return true;
    }
    for (const auto& s : KingSteps) {
        const int x = tx + s[0], y = ty + s[1];
        if (OnBoard(x, y) && Holds(B, x, y, TPiece::King, Attacker))
            return true;
    }
    // An attacking pawn stands one row behind the target, seen from its own direction. Its
    // forward steps need an empty cell, and its en passant target is one of its capture cells,
    // so only the diagonal capture counts.
    const int py = ty - (Attacker == TPieceColor::Black ? -1 : 1);
    for (int dx : {1, -1})
        if (OnBoard(tx + dx, py) && Holds(B, tx + dx, py, TPiece::Pawn, Attacker))
            return true;
    auto slider = [&](const int(&dirs)[4][2], TPiece kind) {
        for (const auto& d : dirs) {
            int x = tx + d[0], y = ty + d[1];
            while (OnBoard(x, y) && B.Cells[y][x].Piece == TPiece::Empty) {
                x += d[0];
                y += d[1];
            }
            if (OnBoard(x, y)) {
                const TCell& c = B.Cells[y][x];
                if (c.Color == Attacker && (c.Piece == kind || c.Piece == TPiece::Queen))
                    return true;
            }
        }
        return false;
    };
    // Castling targets are empty cells and never count as attacks.
    return slider(RookDirs, TPiece::Rook) || slider(BishopDirs, TPiece::Bishop);
}

bool IsInCheck(const TBoard& Board, TPieceColor C)
{
    return IsInCheckWithKing(Board, C, FindKing(Board, C));
}

TSideState GetSideState(const TBoard& Board, TPieceColor C)
{
    const TPoint king = FindKing(Board, C);
    return {C, king, IsInCheckWithKing(Board, C, king)};
}

namespace {

// Whether the piece on P shields its king from an enemy slider along a line, so that moving it
// may expose the king.
bool IsPinned(const TBoard& B, TPoint P, TPoint king, TPieceColor C)
{
    const int dx = P.X - king.X;
    const int dy = P.Y - king.Y;
    if (!(dx == 0 || dy == 0 || dx == dy || dx == -dy))
        return false;
    const int sx = (dx > 0) - (dx < 0);
    const int sy = (dy > 0) - (dy < 0);
    int x = king.X + sx, y = king.Y + sy;
    for (; x != P.X || y != P.Y; x += sx, y += sy)
        if (B.Cells[y][x].Piece != TPiece::Empty)
            return false;
    for (x += sx, y += sy; OnBoard(x, y); x += sx, y += sy) {
        const TCell& c = B.Cells[y][x];
        if (c.Piece == TPiece::Empty)
            continue;
        const bool straight = sx == 0 || sy == 0;
        return c.Color == OppositeColor(C) &&
               (c.Piece == TPiece::Queen || c.Piece == (straight ? TPiece::Rook : TPiece::Bishop));
    }
    return false;
}

} // namespace

void GenerateLegalMoves(const TBoard& Board, TPoint P, TMoveList& Moves, const TSideState& Side)
{
    const TCell mover = Board.At(P);
    const TPieceColor C = mover.Color;
    TMoveList candidates;
    GeneratePieceMoves(Board, P, candidates);
    if (candidates.Count == 0)
        return;
    const bool kingMoves = mover.Piece == TPiece::King;

    // Without check, a piece that shields nothing cannot expose its king: the cell it leaves
    // opens no line onto the king, and the cell it enters only closes lines. En passant also
    // empties the passed pawn's cell, so it always takes the full test.
    if (!kingMoves && IsPlayerColor(C) && !Side.InCheck &&
        (Side.King == NoCell || !IsPinned(Board, P, Side.King, C))) {
        for (TPoint target : candidates) {
            const bool enPassant = mover.Piece == TPiece::Pawn && target.X != P.X &&
                                   Board.At(target).Piece == TPiece::Empty;
            if (enPassant) {
                TBoard scratch = Board;
                ApplyMove(scratch, P, target);
                if (IsInCheckWithKing(scratch, C, Side.King))
                    continue;
            }
            Moves.Add(target);
        }
        return;
    }

    // The full test: play each move on a scratch board and look at the king. Only a king move
    // can change which cell holds the mover's first king: captures take enemy pieces only, and
    // en passant removes the enemy pawn it passes.
    const int first = Moves.Count;
    TBoard scratch;
    for (TPoint target : candidates) {
        scratch = Board;
        ApplyMove(scratch, P, target);
        const TPoint k = kingMoves ? FindKing(scratch, C) : Side.King;
        if (!IsInCheckWithKing(scratch, C, k))
            Moves.Add(target);
    }
    if (!kingMoves)
        return;

    // Castling: not out of check, and not through an attacked cell (the passing cell must be a
    // legal king move itself; the target was tested above).
    int kept = first;
    const int end = Moves.Count;
    for (int i = first; i < end; ++i) {
        const TPoint target = Moves.Items[i];
        const std::int64_t dx = std::int64_t(target.X) - P.X;
        bool keep = true;
        if (dx == 2 || dx == -2) {
            const TPoint passing{P.X + (dx > 0 ? 1 : -1), P.Y};
            bool passingLegal = false;
            for (int j = first; j < end; ++j)
                if (Moves.Items[j] == passing)
                    passingLegal = true;
            keep = !Side.InCheck && passingLegal;
        }
        if (keep)
            Moves.Items[kept++] = target;
    }
    Moves.Count = kept;
}

void GenerateLegalMoves(const TBoard& Board, TPoint P, TMoveList& Moves)
{
    GenerateLegalMoves(Board, P, Moves, GetSideState(Board, Board.At(P).Color));
}

TPointList GetLegalMoves(const TBoard& Board, TPoint P)
{
    TMoveList moves;
    GenerateLegalMoves(Board, P, moves);
    return TPointList(moves.begin(), moves.end());
}

bool HasLegalMoves(const TBoard& Board, TPieceColor C)
{
    const TSideState side = GetSideState(Board, C);
    TMoveList moves;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const TCell& c = Board.Cells[y][x];
            if (c.Color != C || c.Piece == TPiece::Empty)
                continue;
            moves.Count = 0;
            GenerateLegalMoves(Board, {x, y}, moves, side);
            if (moves.Count > 0)
                return true;
        }
    return false;
}

void CopyBoard(TBoard& Dest, const TBoard& Src)
{
    Dest.Cells = Src.Cells;
    Dest.PlayerData[static_cast<int>(TPieceColor::Black)] = Src.Player(TPieceColor::Black);
    Dest.PlayerData[static_cast<int>(TPieceColor::White)] = Src.Player(TPieceColor::White);
}

void ApplyMove(TBoard& Board, TPoint From, TPoint To)
{
    TCell& target = Board.At(To);
    const TPiece captured = target.Piece;
    target = Board.At(From);
    Board.At(From).Piece = TPiece::Empty;
    Board.LastMove = TMovement{target, From, To};

    const TPieceColor C = target.Color;
    switch (target.Piece) {
    case TPiece::Rook:
        // Only the rook leaving its own starting corner gives up that side's castling.
        if (IsPlayerColor(C) && From.Y == HomeRow(C)) {
            if (From.X == 0)
                Board.Player(C).LeftRookMoved = true;
            else if (From.X == 7)
                Board.Player(C).RightRookMoved = true;
        }
        break;
    case TPiece::King:
        if (IsPlayerColor(C))
            Board.Player(C).KingMoved = true;
        if (From.X - To.X == 2)
            SwapCells(Board, {0, To.Y}, {To.X + 1, To.Y});
        else if (To.X - From.X == 2)
            SwapCells(Board, {7, To.Y}, {To.X - 1, To.Y});
        break;
    case TPiece::Pawn:
        // A diagonal step onto an empty cell is a capture en passant: remove the passed pawn.
        if (captured == TPiece::Empty && From.X != To.X)
            Board.Cells[From.Y][To.X].Piece = TPiece::Empty;
        break;
    default:
        break;
    }

    // A rook captured on its corner takes its side's castling right with it.
    if (captured != TPiece::Empty && (To.X == 0 || To.X == 7) && (To.Y == 0 || To.Y == 7)) {
        TPlayerData& owner = Board.Player(To.Y == 0 ? TPieceColor::White : TPieceColor::Black);
        (To.X == 0 ? owner.LeftRookMoved : owner.RightRookMoved) = true;
    }
}

void SwapCells(TBoard& Board, TPoint A, TPoint B) { std::swap(Board.At(A), Board.At(B)); }

void ClearBoard(TBoard& Board)
{
    for (auto& row : Board.Cells)
        for (TCell& c : row)
            c.Piece = TPiece::Empty;
}

void SetupStartPosition(TBoard& Board)
{
    static constexpr TPiece BackRow[8] = {TPiece::Rook,   TPiece::Knight, TPiece::Bishop,
                                          TPiece::Queen,  TPiece::King,   TPiece::Bishop,
                                          TPiece::Knight, TPiece::Rook};
    ClearBoard(Board);
    Board.Player(TPieceColor::Black) = {};
    Board.Player(TPieceColor::White) = {};
    Board.LastMove.Cell.Piece = TPiece::Empty;
    for (int x = 0; x < 8; ++x) {
        Board.Cells[0][x] = {BackRow[x], TPieceColor::White};
        Board.Cells[1][x] = {TPiece::Pawn, TPieceColor::White};
        Board.Cells[6][x] = {TPiece::Pawn, TPieceColor::Black};
        Board.Cells[7][x] = {BackRow[x], TPieceColor::Black};
    }
}

} // namespace chess
