#pragma once

// Forsyth-Edwards notation for the board model. Files a..h are columns 0..7, ranks 1..8 rows
// 0..7. Castling rights map to the three flags per colour: K clears RightRookMoved, Q clears
// LeftRookMoved, and a colour with neither has KingMoved set. An en passant square becomes the
// LastMove double step that allows the capture. Move counters are accepted and not kept.

#include <string>
#include <string_view>

#include "chess/rules/types.h"

namespace chess {

struct TFenPosition {
    TBoard Board;
    TPieceColor Turn = TPieceColor::White;
};

inline constexpr std::string_view StartFen =
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Never throws: on malformed text returns false and a one-line reason in Error.
bool ParseFen(std::string_view Text, TFenPosition& Position, std::string& Error);

// The en passant field is written when LastMove is a pawn's double step of the side that is
// not to move and that pawn still stands on its target. Counters are written as "0 1".
std::string WriteFen(const TBoard& Board, TPieceColor Turn);

// "e4" for (4, 3); empty for a point off the board.
std::string CellName(TPoint P);

} // namespace chess
