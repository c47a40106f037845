#pragma once

// The engine's board: bitboards per piece type and colour, a square table, castling rights,
// the en passant square and a Zobrist key. Moves are made on copies (copy-make), so a search
// node keeps its parent untouched.

#include <cstdint>
#include <string>
#include <string_view>

#include "chess/engine/bitboard.h"

namespace chess::engine {

// --- Moves -------------------------------------------------------------------------------------

// from | to << 6 | kind << 12; 0 is "no move".
using Move = std::uint16_t;
enum MoveKind : std::uint8_t {
    Normal = 0,
    PromoteKnight = 1,
    PromoteBishop = 2,
    PromoteRook = 3,
    PromoteQueen = 4,
    EnPassant = 5,
    Castle = 6 // the king's move; the rook follows
};
constexpr Move NoMove = 0;
constexpr Move MakeMove(int from, int to, MoveKind kind = Normal)
{
    return static_cast<Move>(from | (to << 6) | (kind << 12));
}
constexpr int FromSq(Move m) { return m & 63; }
constexpr int ToSq(Move m) { return (m >> 6) & 63; }
constexpr MoveKind KindOf(Move m) { return static_cast<MoveKind>(m >> 12); }
constexpr bool IsPromotion(Move m)
{
    return KindOf(m) >= PromoteKnight && KindOf(m) <= PromoteQueen;
}
constexpr PieceType PromotionType(Move m) { return static_cast<PieceType>(KindOf(m)); }

struct MoveList {
    Move Moves[256];
    int Count = 0;

    void Add(Move m) { Moves[Count++] = m; }
    const Move* begin() const { return Moves; }
    const Move* end() const { return Moves + Count; }
};

// Castling rights bits.
enum : std::uint8_t { WhiteOO = 1, WhiteOOO = 2, BlackOO = 4, BlackOOO = 8 };

class Position {
public:
    // --- Set-up and text ---
    Position();
    // Never throws: false and a one-line reason on malformed text (the position is unchanged).
    bool SetFen(std::string_view fen, std::string& error);
    std::string Fen() const;
    // "e2e4", "e7e8q", castling as the king's two-square move.
    static std::string MoveToUci(Move m);
    // The legal move the text names, or NoMove.
    Move ParseUciMove(std::string_view text) const;

    // --- Moves ---
    void GenerateLegal(MoveList& list) const;
    // Captures and queen promotions only (legal); for quiescence.
    void GenerateCaptures(MoveList& list) const;
    // The position after a legal move of this one.
    Position After(Move m) const;
    Position AfterNullMove() const;
    bool IsCapture(Move m) const { return board_[ToSq(m)] != NoPiece || KindOf(m) == EnPassant; }
    std::uint64_t LegalMoveCount() const;

    // --- State ---
    Color SideToMove() const { return side_; }
    std::uint8_t PieceOn(int sq) const { return board_[sq]; }
    Bitboard Pieces(Color c) const { return byColor_[c]; }
    Bitboard Pieces(Color c, PieceType t) const { return byColor_[c] & byType_[t]; }
    Bitboard PiecesOfType(PieceType t) const { return byType_[t]; }
    Bitboard Occupied() const { return byColor_[White] | byColor_[Black]; }
    int KingSquare(Color c) const { return Lsb(Pieces(c, King)); }
    std::uint64_t Key() const { return key_; }
    int HalfmoveClock() const { return halfmove_; }
    int EnPassantSquare() const { return ep_; } // -1 when none
    std::uint8_t CastlingRights() const { return castling_; }
    bool InCheck() const { return checkers_ != 0; }
    Bitboard AttackersTo(int sq, Bitboard occupied) const;
    bool HasNonPawnMaterial(Color c) const { return Pieces(c) & ~(byType_[Pawn] | byType_[King]); }

private:
    struct Blank {};
    explicit Position(Blank);
    void Clear();
    void Put(int sq, std::uint8_t piece);
    void Remove(int sq);
    void UpdateCheckInfo();
    template <bool CapturesOnly> void Generate(MoveList& list) const;

    Bitboard byType_[6];
    Bitboard byColor_[2];
    Bitboard checkers_ = 0;
    std::uint64_t key_ = 0;
    std::uint8_t board_[64];
    Color side_ = White;
    std::uint8_t castling_ = 0;
    std::int8_t ep_ = -1;
    std::uint16_t halfmove_ = 0;
    std::uint16_t fullmove_ = 1;
};

inline constexpr std::string_view StartPositionFen =
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Leaf count of the legal move tree; Divide also lists the count below each root move.
std::uint64_t Perft(const Position& pos, int depth);

} // namespace chess::engine
