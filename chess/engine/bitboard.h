#pragma once

// Squares, pieces, bitboards and attack tables of the engine's own board. Square 0 is a1, 7 is
// h1, 63 is h8. Sliding attacks come from magic lookup tables built once at start-up.

#include <bit>
#include <cstdint>

namespace chess::engine {

using Bitboard = std::uint64_t;

enum Color : std::uint8_t { White = 0, Black = 1 };
enum PieceType : std::uint8_t { Pawn = 0, Knight, Bishop, Rook, Queen, King, NoPieceType };
// A piece is Color * 6 + PieceType; NoPiece marks an empty square.
enum Piece : std::uint8_t { NoPiece = 12 };

constexpr Color operator~(Color c) { return static_cast<Color>(c ^ 1); }
constexpr std::uint8_t MakePiece(Color c, PieceType t)
{
    return static_cast<std::uint8_t>(c * 6 + t);
}
constexpr PieceType TypeOf(std::uint8_t piece) { return static_cast<PieceType>(piece % 6); }
constexpr Color ColorOf(std::uint8_t piece) { return static_cast<Color>(piece / 6); }

constexpr int FileOf(int sq) { return sq & 7; }
constexpr int RankOf(int sq) { return sq >> 3; }
constexpr int MakeSquare(int file, int rank) { return rank * 8 + file; }
constexpr Bitboard SquareBB(int sq) { return Bitboard{1} << sq; }

constexpr Bitboard FileABB = 0x0101010101010101ULL;
constexpr Bitboard Rank1BB = 0xFFULL;
constexpr Bitboard FileBB(int file) { return FileABB << file; }
constexpr Bitboard RankBB(int rank) { return Rank1BB << (8 * rank); }

inline int PopCount(Bitboard b) { return std::popcount(b); }
inline int Lsb(Bitboard b) { return std::countr_zero(b); }
inline int PopLsb(Bitboard& b)
{
    const int sq = Lsb(b);
    b &= b - 1;
    return sq;
}

// --- Attack tables -----------------------------------------------------------------------------

// Builds the tables; safe to call more than once and from several threads.
void InitBitboards();

extern Bitboard PawnAttacks[2][64];
extern Bitboard KnightAttacks[64];
extern Bitboard KingAttacks[64];
extern Bitboard BetweenBB[64][64]; // squares strictly between two aligned squares
extern Bitboard LineBB[64][64];    // the whole line through two aligned squares, else 0

struct Magic {
    Bitboard Mask;
    Bitboard Multiplier;
    Bitboard* Attacks;
    unsigned Shift;

    unsigned Index(Bitboard occupied) const
    {
        return static_cast<unsigned>(((occupied & Mask) * Multiplier) >> Shift);
    }
};
extern Magic RookMagics[64];
extern Magic BishopMagics[64];

inline Bitboard RookAttacks(int sq, Bitboard occupied)
{
    const Magic& m = RookMagics[sq];
    return m.Attacks[m.Index(occupied)];
}
inline Bitboard BishopAttacks(int sq, Bitboard occupied)
{
    const Magic& m = BishopMagics[sq];
    return m.Attacks[m.Index(occupied)];
}
inline Bitboard QueenAttacks(int sq, Bitboard occupied)
{
    return RookAttacks(sq, occupied) | BishopAttacks(sq, occupied);
}
Bitboard PieceAttacks(PieceType type, int sq, Bitboard occupied);

} // namespace chess::engine
