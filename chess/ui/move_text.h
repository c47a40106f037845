#pragma once

// Moves typed as text: standard algebraic notation ("e4", "Nf3", "exd5", "O-O", "e8=Q") or
// coordinates ("e2e4", "e7e8q"), with piece letters in either case. Only what typing a move
// needs: the text is matched against the legal moves of the side to move.

#include <string>
#include <string_view>

#include "chess/rules/types.h"

namespace chess {

struct TTypedMove {
    TPoint From = NoCell;
    TPoint To = NoCell;
    // The piece a pawn becomes when the text names one; Empty leaves the choice to the player.
    TPiece Promotion = TPiece::Empty;
};

enum class TMoveTextResult : std::uint8_t { Legal, NotAMove, Illegal, Ambiguous };

TMoveTextResult ParseMoveText(const TBoard& Board, TPieceColor Turn, std::string_view Text,
                              TTypedMove& Move);

// The notification for a result other than Legal.
std::string MoveTextError(TMoveTextResult Result, std::string_view Text);

} // namespace chess
