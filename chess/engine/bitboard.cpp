/*
 * Fills the attack lookup tables once and answers attack queries from them. Knight, king and pawn
 * attacks come straight from step offsets. Rook and bishop attacks are found by multiplying the
 * relevant occupancy by a searched magic number, which indexes a shared table. LineBB and
 * BetweenBB are then built from those slider lookups, so they must be filled after both magic
 * sets. Callers go through InitBitboards, which runs Build exactly once even across threads,
 * before reading any table or calling PieceAttacks.
 */
#include "chess/engine/bitboard.h"

#include <mutex>
#include <vector>

namespace chess::engine {

Bitboard PawnAttacks[2][64];
Bitboard KnightAttacks[64];
Bitboard KingAttacks[64];
Bitboard BetweenBB[64][64];
Bitboard LineBB[64][64];
Magic RookMagics[64];
Magic BishopMagics[64];

namespace {

// Each square's block of 2^popcount(mask) entries is packed right after the previous square's
// block: 102400 entries for all rook squares and 5248 for all bishop squares.
Bitboard RookTable[0x19000];
Bitboard BishopTable[0x1480];

bool OnBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

// Keeps only the offsets that stay on the board. For example, a knight on file 0, rank 0 keeps
// just (1,2) and (2,1), giving two squares.
Bitboard StepAttacks(int sq, const int (*steps)[2], int count)
{
    Bitboard b = 0;
    for (int i = 0; i < count; ++i) {
        const int f = FileOf(sq) + steps[i][0];
        const int r = RankOf(sq) + steps[i][1];
        if (OnBoard(f, r))
            b |= SquareBB(MakeSquare(f, r));
    }
    return b;
}

constexpr int RookDirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr int BishopDirs[4][2] = {{1, 1}, {-1, -1}, {1, -1}, {-1, 1}};

// A slow reference used only at start-up. Each ray includes the first occupied square it meets and
// stops there, so captures are part of the attacks.
Bitboard SlideAttacks(int sq, Bitboard occupied, const int (*dirs)[2])
{
    Bitboard b = 0;
    for (int d = 0; d < 4; ++d) {
        int f = FileOf(sq) + dirs[d][0];
        int r = RankOf(sq) + dirs[d][1];
        while (OnBoard(f, r)) {
            const Bitboard s = SquareBB(MakeSquare(f, r));
            b |= s;
            if (occupied & s)
                break;
            f += dirs[d][0];
            r += dirs[d][1];
        }
    }
    return b;
}

// xorshift64*: fixed seeds keep start-up deterministic.
struct Prng {
    std::uint64_t s;
    std::uint64_t Next()
    {
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        return s * 2685821657736338717ULL;
    }
    // ANDing three outputs leaves about one bit in eight set; sparse numbers like these are the
    // usual candidates for magic multipliers.
    std::uint64_t Sparse() { return Next() & Next() & Next(); }
};

void InitMagics(Magic* magics, Bitboard* table, const int (*dirs)[2])
{
    static constexpr std::uint64_t Seeds[8] = {728, 10316, 55013, 32803, 12281, 15100, 16645, 255};
    std::vector<Bitboard> occupancy(4096), reference(4096);
    std::vector<int> epoch(4096, 0);
    int attempt = 0;
    Bitboard* next = table;
    for (int sq = 0; sq < 64; ++sq) {
        // Edge squares are left out of the mask because a ray always reaches them whatever stands
        // there, except along the piece's own rank or file. A rook on file 0, rank 0 keeps 12 of
        // its 14 attacked squares, so Shift is 52 and its block holds 4096 entries.
        const Bitboard edges = ((Rank1BB | RankBB(7)) & ~RankBB(RankOf(sq))) |
                               ((FileABB | FileBB(7)) & ~FileBB(FileOf(sq)));
        Magic& m = magics[sq];
        m.Mask = SlideAttacks(sq, 0, dirs) & ~edges;
        m.Shift = 64 - static_cast<unsigned>(PopCount(m.Mask));
        m.Attacks = next;
        // Every subset of the mask (carry-rippler) with its attacks.
        int size = 0;
        Bitboard b = 0;
        do {
            occupancy[size] = b;
            reference[size] = SlideAttacks(sq, b, dirs);
            ++size;
            // The carry-rippler trick steps through every subset of the mask and wraps back to 0
            // after all 2^n of them, which ends the loop.
            b = (b - m.Mask) & m.Mask;
        } while (b);
        next += size;
        Prng rng{Seeds[RankOf(sq)]};
        for (int i = 0; i < size;) {
            // Cheaply rejects candidates whose product leaves fewer than 6 bits in the top byte
            // before doing a full trial.
            for (m.Multiplier = 0; PopCount((m.Multiplier * m.Mask) >> 56) < 6;)
                m.Multiplier = rng.Sparse();
            // Each slot is stamped with the attempt that filled it, so the table never needs
            // clearing. A slot whose stamp is older counts as empty. Two occupancies may share a
            // slot only when their attacks match; any mismatch breaks out, leaving i below size,
            // and a new multiplier is tried.
            ++attempt;
            for (i = 0; i < size; ++i) {
                const unsigned idx = m.Index(occupancy[i]);
                if (epoch[idx] < attempt) {
                    epoch[idx] = attempt;
                    m.Attacks[idx] = reference[i];
                } else if (m.Attacks[idx] != reference[i]) {
                    break;
                }
            }
        }
    }
}

void Build()
{
    static constexpr int KnightSteps[8][2] = {{1, 2},   {2, 1},   {2, -1}, {1, -2},
                                              {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    static constexpr int KingSteps[8][2] = {{1, 0},  {1, 1},   {0, 1},  {-1, 1},
                                            {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    static constexpr int WhitePawn[2][2] = {{-1, 1}, {1, 1}};
    static constexpr int BlackPawn[2][2] = {{-1, -1}, {1, -1}};
    for (int sq = 0; sq < 64; ++sq) {
        KnightAttacks[sq] = StepAttacks(sq, KnightSteps, 8);
        KingAttacks[sq] = StepAttacks(sq, KingSteps, 8);
        PawnAttacks[White][sq] = StepAttacks(sq, WhitePawn, 2);
        PawnAttacks[Black][sq] = StepAttacks(sq, BlackPawn, 2);
    }
    InitMagics(RookMagics, RookTable, RookDirs);
    InitMagics(BishopMagics, BishopTable, BishopDirs);
    // When a and b share a diagonal or a line, LineBB holds the whole line through both, ends
    // included, and BetweenBB holds only the squares strictly between. For a on file 0, rank 0 and
    // b on file 3, rank 3, BetweenBB is the two diagonal squares in between. Pairs that are not
    // aligned stay 0.
    for (int a = 0; a < 64; ++a)
        for (int b = 0; b < 64; ++b) {
            BetweenBB[a][b] = LineBB[a][b] = 0;
            if (a == b)
                continue;
            for (PieceType t : {Bishop, Rook}) {
                if (PieceAttacks(t, a, 0) & SquareBB(b)) {
                    LineBB[a][b] =
                        (PieceAttacks(t, a, 0) & PieceAttacks(t, b, 0)) | SquareBB(a) | SquareBB(b);
                    BetweenBB[a][b] =
                        PieceAttacks(t, a, SquareBB(b)) & PieceAttacks(t, b, SquareBB(a));
                }
            }
        }
}

} // namespace

// Pawns fall to the default and return 0, because their attacks depend on colour; use PawnAttacks
// for them. Knight and king ignore the occupied board.
Bitboard PieceAttacks(PieceType type, int sq, Bitboard occupied)
{
    switch (type) {
    case Knight:
        return KnightAttacks[sq];
    case Bishop:
        return BishopAttacks(sq, occupied);
    case Rook:
        return RookAttacks(sq, occupied);
    case Queen:
        return QueenAttacks(sq, occupied);
    case King:
        return KingAttacks[sq];
    default:
        return 0;
    }
}

void InitBitboards()
{
    static std::once_flag once;
    std::call_once(once, Build);
}

} // namespace chess::engine
