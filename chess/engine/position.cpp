/*
 * Keeps a chess position as piece-type and colour bitboards plus a square table and a Zobrist key,
 * with Put and Remove as the only routines that change pieces so these stay in step. SetFen builds
 * into a scratch position and copies it over only when every check passes, Fen writes the same
 * fields back, and UCI move text is matched against generated legal moves. Generate produces legal
 * moves directly from check and pin masks. After and AfterNullMove return updated copies with the
 * key changed incrementally, and Perft counts leaves of the resulting move tree.
 */
#include "chess/engine/position.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "chess/engine/words.h"

namespace chess::engine {

namespace {

// Random keys per piece and square, per castling-rights value, per en passant file and for the
// side to move; the XOR of the applicable keys is a position's key.
struct ZobristKeys {
    std::uint64_t Piece[12][64];
    std::uint64_t Castling[16];
    std::uint64_t EnPassantFile[8];
    std::uint64_t Side;

    ZobristKeys()
    {
        // A fixed seed makes every run produce the same keys.
        std::uint64_t s = 0x9E3779B97F4A7C15ULL;
        auto next = [&s] {
            // splitmix64
            std::uint64_t z = (s += 0x9E3779B97F4A7C15ULL);
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
            return z ^ (z >> 31);
        };
        for (auto& piece : Piece)
            for (auto& key : piece)
                key = next();
        for (auto& key : Castling)
            key = next();
        for (auto& key : EnPassantFile)
            key = next();
        Side = next();
    }
};

const ZobristKeys& Zobrist()
{
    // Built on first use and shared by all positions.
    static const ZobristKeys keys;
    return keys;
}

// Rights kept after a move touches a square (king or rook squares clear theirs).
constexpr std::uint8_t CastleMask(int sq)
{
    // After ANDs the masks of both the from and the to square, so a move from e1 (4) clears both
    // White rights and a capture on h8 (63) clears BlackOO.
    switch (sq) {
    case 0:
        return static_cast<std::uint8_t>(~WhiteOOO & 15);
    case 4:
        return static_cast<std::uint8_t>(~(WhiteOO | WhiteOOO) & 15);
    case 7:
        return static_cast<std::uint8_t>(~WhiteOO & 15);
    case 56:
        return static_cast<std::uint8_t>(~BlackOOO & 15);
    case 60:
        return static_cast<std::uint8_t>(~(BlackOO | BlackOOO) & 15);
    case 63:
        return static_cast<std::uint8_t>(~BlackOO & 15);
    default:
        return 15;
    }
}

constexpr const char* PieceLetters = "PNBRQKpnbrqk";

bool ParseCounter(std::string_view text, int limit, int& value)
{
    // Allowing at most six digits keeps value within int before the limit test; for example
    // "10001" against a limit of 10000 fails.
    if (text.empty() || text.size() > 6)
        return false;
    value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9')
            return false;
        value = value * 10 + (ch - '0');
    }
    return value <= limit;
}

} // namespace

Position::Position()
{
    // The attack tables must exist before SetFen, which uses PawnAttacks and AttackersTo; the
    // error text is not read because the start FEN is fixed.
    InitBitboards();
    Clear();
    std::string error;
    SetFen(StartPositionFen, error);
}

// An empty board with no start position, used as SetFen's scratch copy.
Position::Position(Blank) { Clear(); }

void Position::Clear()
{
    std::memset(byType_, 0, sizeof byType_);
    std::memset(byColor_, 0, sizeof byColor_);
    // NoPiece in every byte marks all squares empty.
    std::memset(board_, NoPiece, sizeof board_);
    checkers_ = 0;
    key_ = 0;
    side_ = White;
    castling_ = 0;
    ep_ = -1;
    halfmove_ = 0;
    fullmove_ = 1;
}

// Expects sq to be empty; XOR with the same key in Remove undoes this key change.
void Position::Put(int sq, std::uint8_t piece)
{
    board_[sq] = piece;
    byType_[TypeOf(piece)] |= SquareBB(sq);
    byColor_[ColorOf(piece)] |= SquareBB(sq);
    key_ ^= Zobrist().Piece[piece][sq];
}

// sq must hold a piece, since its type and colour index the bitboards.
void Position::Remove(int sq)
{
    const std::uint8_t piece = board_[sq];
    board_[sq] = NoPiece;
    byType_[TypeOf(piece)] &= ~SquareBB(sq);
    byColor_[ColorOf(piece)] &= ~SquareBB(sq);
    key_ ^= Zobrist().Piece[piece][sq];
}

Bitboard Position::AttackersTo(int sq, Bitboard occupied) const
{
    // Pawn lookups use the opposite colour: White's pawn attacks from sq are the squares from
    // which a Black pawn would hit sq. Attackers of both colours come back, and occupied lets
    // callers test sliders with pieces removed or moved.
    return (PawnAttacks[White][sq] & Pieces(Black, Pawn)) |
           (PawnAttacks[Black][sq] & Pieces(White, Pawn)) | (KnightAttacks[sq] & byType_[Knight]) |
           (KingAttacks[sq] & byType_[King]) |
           (RookAttacks(sq, occupied) & (byType_[Rook] | byType_[Queen])) |
           (BishopAttacks(sq, occupied) & (byType_[Bishop] | byType_[Queen]));
}

void Position::UpdateCheckInfo()
{
    // Checkers are the enemy pieces attacking the king of the side to move.
    checkers_ = AttackersTo(KingSquare(side_), Occupied()) & byColor_[~side_];
}

bool Position::SetFen(std::string_view fen, std::string& error)
{
    const auto fields = SplitWords(fen);
    // Accepts 2, 3, 4 or 6 fields: the two counters come together or not at all.
    if (fields.size() < 2 || fields.size() > 6 || fields.size() == 5) {
        error = "a FEN has 2 to 6 fields";
        return false;
    }
    Position p{Blank{}};
    int rank = 7, file = 0;
    // Ranks come top down from rank 8; a '/' is accepted only after exactly 8 files and before the
    // last rank.
    for (char ch : fields[0]) {
        if (ch == '/') {
            if (file != 8 || rank == 0) {
                error = "bad rank in the piece placement";
                return false;
            }
            --rank;
            file = 0;
        } else if (ch >= '1' && ch <= '8') {
            file += ch - '0';
            if (file > 8) {
                error = "a rank longer than 8 squares";
                return false;
            }
        } else {
            const char* at = std::strchr(PieceLetters, ch);
            if (!at || ch == 0 || file > 7) {
                error = std::string("unexpected '") + ch + "' in the piece placement";
                return false;
            }
            // A letter's index in PieceLetters equals Color * 6 + PieceType, so 'p' is 6, a Black
            // pawn.
            p.Put(MakeSquare(file, rank), static_cast<std::uint8_t>(at - PieceLetters));
            ++file;
        }
    }
    if (rank != 0 || file != 8) {
        error = "the piece placement does not cover 8 ranks of 8 squares";
        return false;
    }
    if (PopCount(p.Pieces(White, King)) != 1 || PopCount(p.Pieces(Black, King)) != 1) {
        error = "each side needs exactly one king";
        return false;
    }
    if (p.byType_[Pawn] & (RankBB(0) | RankBB(7))) {
        error = "a pawn on the first or last rank";
        return false;
    }
    if (fields[1] == "w")
        p.side_ = White;
    else if (fields[1] == "b") {
        p.side_ = Black;
        p.key_ ^= Zobrist().Side;
    } else {
        error = "the side to move must be w or b";
        return false;
    }
    // Letters may come in any order; a repeated one sets the same bit again.
    if (fields.size() > 2 && fields[2] != "-") {
        for (char ch : fields[2]) {
            switch (ch) {
            case 'K':
                p.castling_ |= WhiteOO;
                break;
            case 'Q':
                p.castling_ |= WhiteOOO;
                break;
            case 'k':
                p.castling_ |= BlackOO;
                break;
            case 'q':
                p.castling_ |= BlackOOO;
                break;
            default:
                error = std::string("unexpected '") + ch + "' in the castling rights";
                return false;
            }
        }
    }
    // A right without its king and rook in place is dropped, so castling never moves a ghost.
    const std::uint8_t wk = MakePiece(White, King), wr = MakePiece(White, Rook);
    const std::uint8_t bk = MakePiece(Black, King), br = MakePiece(Black, Rook);
    if (p.board_[4] != wk || p.board_[7] != wr)
        p.castling_ &= ~WhiteOO;
    if (p.board_[4] != wk || p.board_[0] != wr)
        p.castling_ &= ~WhiteOOO;
    if (p.board_[60] != bk || p.board_[63] != br)
        p.castling_ &= ~BlackOO;
    if (p.board_[60] != bk || p.board_[56] != br)
        p.castling_ &= ~BlackOOO;
    // The key always holds exactly one Castling entry, even when there are no rights, which lets
    // After swap entries rather than add them.
    p.key_ ^= Zobrist().Castling[p.castling_];
    if (fields.size() > 3 && fields[3] != "-") {
        const std::string_view ep = fields[3];
        if (ep.size() != 2 || ep[0] < 'a' || ep[0] > 'h' || (ep[1] != '3' && ep[1] != '6')) {
            error = "bad en passant square";
            return false;
        }
        const int sq = MakeSquare(ep[0] - 'a', ep[1] - '1');
        const Color mover = p.side_;
        // Example: after e2e4 with Black to move, "e3" is square 20 and pushed is 28 (e4); it is
        // kept only if that square is on rank index 2, a White pawn stands on e4 and a Black pawn
        // stands on d4 or f4.
        const int pushed = mover == White ? sq - 8 : sq + 8;
        // Kept only when the capture is possible, as after a move, so keys of equal positions
        // match.
        if (RankOf(sq) == (mover == White ? 5 : 2) && p.board_[pushed] == MakePiece(~mover, Pawn) &&
            (PawnAttacks[~mover][sq] & p.Pieces(mover, Pawn))) {
            p.ep_ = static_cast<std::int8_t>(sq);
            p.key_ ^= Zobrist().EnPassantFile[FileOf(sq)];
        }
    }
    int halfmove = 0, fullmove = 1;
    if (fields.size() == 6) {
        // The limits keep both counters within uint16_t; a full-move number of 0 becomes 1.
        if (!ParseCounter(fields[4], 10000, halfmove) ||
            !ParseCounter(fields[5], 60000, fullmove)) {
            error = "bad move counters";
            return false;
        }
    }
    p.halfmove_ = static_cast<std::uint16_t>(halfmove);
    p.fullmove_ = static_cast<std::uint16_t>(fullmove < 1 ? 1 : fullmove);
    // A position where the side that just moved is still in check cannot be reached, so it is
    // rejected.
    if (p.AttackersTo(p.KingSquare(~p.side_), p.Occupied()) & p.byColor_[p.side_]) {
        error = "the side not to move is in check";
        return false;
    }
    p.UpdateCheckInfo();
    *this = p;
    return true;
}

std::string Position::Fen() const
{
    std::string out;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const std::uint8_t piece = board_[MakeSquare(file, rank)];
            if (piece == NoPiece) {
                ++empty;
                continue;
            }
            // Runs of empty squares are flushed before a piece and at the end of each rank.
            if (empty)
                out += static_cast<char>('0' + empty);
            empty = 0;
            out += PieceLetters[piece];
        }
        if (empty)
            out += static_cast<char>('0' + empty);
        if (rank)
            out += '/';
    }
    out += side_ == White ? " w " : " b ";
    if (!castling_)
        out += '-';
    if (castling_ & WhiteOO)
        out += 'K';
    if (castling_ & WhiteOOO)
        out += 'Q';
    if (castling_ & BlackOO)
        out += 'k';
    if (castling_ & BlackOOO)
        out += 'q';
    out += ' ';
    if (ep_ < 0)
        out += '-';
    else {
        out += static_cast<char>('a' + FileOf(ep_));
        out += static_cast<char>('1' + RankOf(ep_));
    }
    out += ' ' + std::to_string(halfmove_) + ' ' + std::to_string(fullmove_);
    return out;
}

std::string Position::MoveToUci(Move m)
{
    if (m == NoMove)
        return "0000";
    std::string s;
    s += static_cast<char>('a' + FileOf(FromSq(m)));
    s += static_cast<char>('1' + RankOf(FromSq(m)));
    s += static_cast<char>('a' + FileOf(ToSq(m)));
    s += static_cast<char>('1' + RankOf(ToSq(m)));
    // Kinds 1 to 4 pick n, b, r or q; castling comes out as the king's two-square move such as
    // e1g1.
    if (IsPromotion(m))
        s += " nbrq"[KindOf(m)];
    return s;
}

Move Position::ParseUciMove(std::string_view text) const
{
    if (text.size() < 4 || text.size() > 5)
        return NoMove;
    // Lower-casing lets "E7E8Q" match; the move is found by comparing against the text of every
    // legal move.
    std::string lower(text);
    for (char& ch : lower)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    MoveList list;
    GenerateLegal(list);
    for (Move m : list)
        if (MoveToUci(m) == lower)
            return m;
    return NoMove;
}

template <bool CapturesOnly> void Position::Generate(MoveList& list) const
{
    const Color us = side_, them = ~us;
    const Bitboard own = byColor_[us], enemy = byColor_[them], occ = own | enemy;
    const int ksq = KingSquare(us);

    Bitboard kingTargets = KingAttacks[ksq] & ~own;
    if (CapturesOnly)
        kingTargets &= enemy;
    // The king is taken off the occupancy so that a slider checking along a line still covers the
    // square behind the king.
    const Bitboard occNoKing = occ ^ SquareBB(ksq);
    while (kingTargets) {
        const int to = PopLsb(kingTargets);
        if (!(AttackersTo(to, occNoKing) & enemy))
            list.Add(MakeMove(ksq, to));
    }
    // In double check only king moves can be legal.
    if (PopCount(checkers_) > 1)
        return;

    Bitboard target = ~own;
    if (checkers_)
        target = BetweenBB[ksq][Lsb(checkers_)] | checkers_;
    const Bitboard captureTarget = CapturesOnly ? (target & enemy) : target;

    Bitboard pinned = 0;
    // Enemy sliders that would see the king on an empty board; if exactly one occupied square lies
    // between one of them and the king, and that square is ours, the piece on it is pinned.
    // between & (between - 1) is zero only for a single bit.
    Bitboard snipers = (RookAttacks(ksq, 0) & (Pieces(them, Rook) | Pieces(them, Queen))) |
                       (BishopAttacks(ksq, 0) & (Pieces(them, Bishop) | Pieces(them, Queen)));
    while (snipers) {
        const Bitboard between = BetweenBB[ksq][PopLsb(snipers)] & occ;
        if (between && !(between & (between - 1)) && (between & own))
            pinned |= between;
    }

    for (PieceType type : {Knight, Bishop, Rook, Queen}) {
        Bitboard pieces = Pieces(us, type);
        while (pieces) {
            const int from = PopLsb(pieces);
            Bitboard att = PieceAttacks(type, from, occ) & captureTarget;
            if (pinned & SquareBB(from))
                att &= LineBB[ksq][from];
            while (att)
                list.Add(MakeMove(from, PopLsb(att)));
        }
    }

    const int up = us == White ? 8 : -8;
    const Bitboard lastRank = RankBB(us == White ? 7 : 0);
    const Bitboard startRank = RankBB(us == White ? 1 : 6);
    auto addPawnMove = [&](int from, int to) {
        // In captures-only mode a promotion yields only the queen.
        if (SquareBB(to) & lastRank) {
            list.Add(MakeMove(from, to, PromoteQueen));
            if (!CapturesOnly) {
                list.Add(MakeMove(from, to, PromoteRook));
                list.Add(MakeMove(from, to, PromoteBishop));
                list.Add(MakeMove(from, to, PromoteKnight));
            }
        } else {
            list.Add(MakeMove(from, to));
        }
    };
    Bitboard pawns = Pieces(us, Pawn);
    while (pawns) {
        const int from = PopLsb(pawns);
        Bitboard allowed = target;
        if (pinned & SquareBB(from))
            allowed &= LineBB[ksq][from];
        // from + up stays on the board because no pawn stands on the last rank: SetFen rejects it
        // and promotion replaces it.
        const int to = from + up;
        if (board_[to] == NoPiece) {
            // Quiet pushes are kept in captures-only mode only when they promote.
            if ((!CapturesOnly || (SquareBB(to) & lastRank)) && (SquareBB(to) & allowed))
                addPawnMove(from, to);
            if (!CapturesOnly && (SquareBB(from) & startRank) && board_[to + up] == NoPiece &&
                (SquareBB(to + up) & allowed))
                list.Add(MakeMove(from, to + up));
        }
        Bitboard captures = PawnAttacks[us][from] & enemy & allowed;
        while (captures)
            addPawnMove(from, PopLsb(captures));
        if (ep_ >= 0 && (PawnAttacks[us][from] & SquareBB(ep_))) {
            const int captured = ep_ - up;
            // En passant is checked by recomputing attacks on the king with the mover and the
            // captured pawn gone and the target square filled; the captured pawn is masked out
            // because the bitboards still hold it. This test replaces the check and pin masks, so
            // it also allows taking a pawn that gives check.
            const Bitboard after = (occ ^ SquareBB(from) ^ SquareBB(captured)) | SquareBB(ep_);
            if (!(AttackersTo(ksq, after) & enemy & ~SquareBB(captured)))
                list.Add(MakeMove(from, ep_, EnPassant));
        }
    }

    // Castling is never generated in check or in captures-only mode.
    if (CapturesOnly || checkers_)
        return;
    auto safe = [&](int sq) { return !(AttackersTo(sq, occ) & enemy); };
    if (us == White) {
        // The squares between king and rook must be empty, and the two squares the king crosses
        // and lands on must not be attacked; the rook's presence follows from the right, which
        // SetFen drops without it and After clears when its square is touched.
        if ((castling_ & WhiteOO) && !(occ & 0x60ULL) && safe(5) && safe(6))
            list.Add(MakeMove(4, 6, Castle));
        if ((castling_ & WhiteOOO) && !(occ & 0x0EULL) && safe(3) && safe(2))
            list.Add(MakeMove(4, 2, Castle));
    } else {
        if ((castling_ & BlackOO) && !(occ & (0x60ULL << 56)) && safe(61) && safe(62))
            list.Add(MakeMove(60, 62, Castle));
        if ((castling_ & BlackOOO) && !(occ & (0x0EULL << 56)) && safe(59) && safe(58))
            list.Add(MakeMove(60, 58, Castle));
    }
}

void Position::GenerateLegal(MoveList& list) const { Generate<false>(list); }
void Position::GenerateCaptures(MoveList& list) const { Generate<true>(list); }

std::uint64_t Position::LegalMoveCount() const
{
    MoveList list;
    Generate<false>(list);
    return static_cast<std::uint64_t>(list.Count);
}

Position Position::After(Move m) const
{
    Position p = *this;
    const ZobristKeys& z = Zobrist();
    const Color us = side_;
    const int from = FromSq(m), to = ToSq(m);
    const std::uint8_t piece = board_[from];
    const std::uint8_t captured = board_[to];
    const int up = us == White ? 8 : -8;

    // The half-move clock resets on captures and pawn moves below; the full-move number advances
    // after Black's move.
    ++p.halfmove_;
    if (us == Black)
        ++p.fullmove_;
    if (p.ep_ >= 0) {
        p.key_ ^= z.EnPassantFile[FileOf(p.ep_)];
        p.ep_ = -1;
    }
    // The captured piece is removed before the mover is put on its square, because Put only adds
    // bits.
    if (captured != NoPiece) {
        p.Remove(to);
        p.halfmove_ = 0;
    }
    const MoveKind kind = KindOf(m);
    if (kind == EnPassant)
        p.Remove(to - up);
    p.Remove(from);
    p.Put(to, IsPromotion(m) ? MakePiece(us, PromotionType(m)) : piece);
    if (TypeOf(piece) == Pawn) {
        p.halfmove_ = 0;
        // An en passant square is recorded only when an enemy pawn can take, matching SetFen so
        // that equal positions get equal keys.
        if (to - from == 2 * up && (PawnAttacks[us][from + up] & Pieces(~us, Pawn))) {
            p.ep_ = static_cast<std::int8_t>(from + up);
            p.key_ ^= z.EnPassantFile[FileOf(from)];
        }
    }
    if (kind == Castle) {
        // Kingside: king to 6, rook from 7 to 5; queenside: king to 2, rook from 0 to 3, and the
        // same with 56 added for Black.
        const int rookFrom = to > from ? to + 1 : to - 2;
        const int rookTo = to > from ? to - 1 : to + 1;
        const std::uint8_t rook = p.board_[rookFrom];
        p.Remove(rookFrom);
        p.Put(rookTo, rook);
    }
    const std::uint8_t rights = castling_ & CastleMask(from) & CastleMask(to);
    if (rights != castling_) {
        p.key_ ^= z.Castling[castling_] ^ z.Castling[rights];
        p.castling_ = rights;
    }
    p.side_ = ~us;
    p.key_ ^= z.Side;
    p.UpdateCheckInfo();
    return p;
}

Position Position::AfterNullMove() const
{
    // Clears en passant and flips the side; checkers_ is set to zero rather than recomputed, and
    // the full-move number is left as it is.
    Position p = *this;
    if (p.ep_ >= 0) {
        p.key_ ^= Zobrist().EnPassantFile[FileOf(p.ep_)];
        p.ep_ = -1;
    }
    ++p.halfmove_;
    p.side_ = ~side_;
    p.key_ ^= Zobrist().Side;
    p.checkers_ = 0;
    return p;
}

namespace {

std::uint64_t PerftRec(const Position& pos, int depth)
{
    MoveList list;
    pos.GenerateLegal(list);
    // At depth 1 the list size is returned without making the moves.
    if (depth == 1)
        return static_cast<std::uint64_t>(list.Count);
    std::uint64_t nodes = 0;
    for (Move m : list)
        nodes += PerftRec(pos.After(m), depth - 1);
    return nodes;
}

} // namespace

std::uint64_t Perft(const Position& pos, int depth)
{
    // Depth 0 or less counts the position itself as one leaf.
    return depth <= 0 ? 1 : PerftRec(pos, depth);
}

} // namespace chess::engine
