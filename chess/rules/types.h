#pragma once

// The board model. X is the column 0..7 from left to right, Y the row 0..7 with row 0 (White's
// back row) at the bottom. The point (-1, -1) stands for "no cell".

#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/types.h"

namespace chess {

using platform::TPoint;
using platform::TRect;

enum class TPiece : std::uint8_t {
    Empty = 0,
    Rook = 1,
    Knight = 2,
    Bishop = 3,
    Queen = 4,
    King = 5,
    Pawn = 6
};
enum class TPieceColor : std::uint8_t { None = 0, Black = 1, White = 2 };
enum class THiglightType : std::uint8_t { None = 0, Move = 1, Suggest = 2 };

// An empty cell keeps the colour of the piece that left it; only Piece tells emptiness.
struct TCell {
    TPiece Piece = TPiece::Empty;
    TPieceColor Color = TPieceColor::None;

    friend bool operator==(const TCell&, const TCell&) = default;
};
static_assert(sizeof(TCell) == 2);

struct TMovement {
    TCell Cell; // the moved piece as it stood on ToCell right after the move
    TPoint FromCell;
    TPoint ToCell;

    friend bool operator==(const TMovement&, const TMovement&) = default;
};

// The castling rights of one colour: once a flag is set the right is gone until a new or loaded
// game.
struct TPlayerData {
    bool KingMoved = false;
    bool LeftRookMoved = false;
    bool RightRookMoved = false;

    friend bool operator==(const TPlayerData&, const TPlayerData&) = default;
};
static_assert(sizeof(TPlayerData) == 3);

using TBoardCells = std::array<std::array<TCell, 8>, 8>; // [Y][X]

// Small and flat, so scratch copies for the legality test are cheap.
struct TBoard {
    TBoardCells Cells{};
    TMovement LastMove;
    std::array<TPlayerData, 3> PlayerData{}; // indexed by TPieceColor; the None entry is unused

    TCell& At(TPoint P) { return Cells[P.Y][P.X]; }
    const TCell& At(TPoint P) const { return Cells[P.Y][P.X]; }
    TPlayerData& Player(TPieceColor C) { return PlayerData[static_cast<std::size_t>(C)]; }
    const TPlayerData& Player(TPieceColor C) const
    {
        return PlayerData[static_cast<std::size_t>(C)];
    }

    friend bool operator==(const TBoard&, const TBoard&) = default;
};

struct TCellVisual {
    THiglightType Higlighted = THiglightType::None;
    TRect Bounds;
};

using TCellVisuals = std::array<std::array<TCellVisual, 8>, 8>; // [Y][X]
using TPointList = std::vector<TPoint>;

inline constexpr TPoint NoCell{-1, -1};

} // namespace chess
