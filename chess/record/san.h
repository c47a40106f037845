#pragma once

// Moves in standard algebraic notation (SAN) and in UCI coordinates, over the rules engine. A
// move is applied exactly as the turn flow plays it (ApplyMove, then the promotion), so a board
// replayed from a record equals the game's board cell for cell.

#include <string>
#include <string_view>
#include <vector>

#include "chess/rules/types.h"

namespace chess {

struct TPlayedMove {
    TPoint From = NoCell;
    TPoint To = NoCell;
    TPiece Promotion = TPiece::Empty; // set only for a pawn reaching its last row

    friend bool operator==(const TPlayedMove&, const TPlayedMove&) = default;
};

// Every legal move of the side Turn; a promotion comes once per piece (queen, rook, bishop,
// knight).
std::vector<TPlayedMove> LegalMovesOf(const TBoard& Board, TPieceColor Turn);
bool IsLegalMove(const TBoard& Board, TPieceColor Turn, const TPlayedMove& Move);
// Plays a legal move on Board as the turn flow does.
void PlayMove(TBoard& Board, const TPlayedMove& Move);

bool IsCapture(const TBoard& Board, const TPlayedMove& Move);
// SAN of a legal move: "Nbd7", "exd6", "O-O-O", "e8=Q+", "Qh4#".
std::string MoveToSan(const TBoard& Board, TPieceColor Turn, const TPlayedMove& Move);
// Reads a move as players type it: SAN with or without check marks and annotations ("!", "?"),
// "0-0" castling, long forms ("Ng1f3", "e2-e4", "e2e4"), promotion with or without "=". Never
// throws; on text that names no single legal move returns false and the reason in Error.
bool ParseSan(const TBoard& Board, TPieceColor Turn, std::string_view Text, TPlayedMove& Move,
              std::string& Error);

// "e2e4", "e7e8q"; castling is the king's two-step ("e1g1").
std::string MoveToUci(const TPlayedMove& Move);
bool ParseUci(const TBoard& Board, TPieceColor Turn, std::string_view Text, TPlayedMove& Move);

} // namespace chess
