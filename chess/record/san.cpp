/*
 * Converts moves to and from their SAN and UCI text and answers legality questions in terms of
 * TPlayedMove. LegalMovesOf lists every legal move of one side and expands each pawn move to the
 * last row into four promotion moves. MoveToSan uses that list to find rival pieces for
 * disambiguation, and ParseSan matches the fields it reads against it. IsLegalMove and ParseUci
 * instead check one move through GenerateLegalMoves for its source cell. Every function here reads
 * the board as it stands before the move; only PlayMove changes a board.
 */
#include "chess/record/san.h"

#include <cctype>
#include <cstdlib>

#include "chess/rules/fen.h"
#include "chess/rules/move_rules.h"

namespace chess {

namespace {

// The four pieces a pawn may become, in the order LegalMovesOf lists them.
constexpr TPiece PromotionPieces[] = {TPiece::Queen, TPiece::Rook, TPiece::Bishop, TPiece::Knight};

// Returns 0 for a pawn or an empty cell, since SAN names pawns by file only.
char PieceLetter(TPiece Piece)
{
    switch (Piece) {
    case TPiece::Knight:
        return 'N';
    case TPiece::Bishop:
        return 'B';
    case TPiece::Rook:
        return 'R';
    case TPiece::Queen:
        return 'Q';
    case TPiece::King:
        return 'K';
    default:
        return 0;
    }
}

// Only capitals name pieces, so the b in bxc3 is read as a file, not a bishop.
TPiece PieceOfLetter(char Letter)
{
    switch (Letter) {
    case 'N':
        return TPiece::Knight;
    case 'B':
        return TPiece::Bishop;
    case 'R':
        return TPiece::Rook;
    case 'Q':
        return TPiece::Queen;
    case 'K':
        return TPiece::King;
    default:
        return TPiece::Empty;
    }
}

bool IsFile(char C) { return C >= 'a' && C <= 'h'; }
bool IsRank(char C) { return C >= '1' && C <= '8'; }

// A king moving two columns is castling; the direction of the move gives the side.
bool IsCastling(const TBoard& Board, const TPlayedMove& Move)
{
    return Board.At(Move.From).Piece == TPiece::King && std::abs(Move.To.X - Move.From.X) == 2;
}

bool ReachesLastRow(const TBoard& Board, TPieceColor Turn, const TPlayedMove& Move)
{
    return Board.At(Move.From).Piece == TPiece::Pawn && Move.To.Y == PromotionRow(Turn);
}

} // namespace

std::vector<TPlayedMove> LegalMovesOf(const TBoard& Board, TPieceColor Turn)
{
    std::vector<TPlayedMove> moves;
    // The side state is worked out once and shared by every piece of Turn.
    const TSideState side = GetSideState(Board, Turn);
    TMoveList targets;
    // Cells are visited row by row from y 0, so the list follows the board's order.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const TCell& cell = Board.Cells[y][x];
            if (cell.Piece == TPiece::Empty || cell.Color != Turn)
                continue;
            // Emptied before each piece so that only its own targets are read below.
            targets.Count = 0;
            GenerateLegalMoves(Board, {x, y}, targets, side);
            for (TPoint to : targets) {
                const TPlayedMove move{{x, y}, to};
                // One generated target becomes four moves, queen first.
                if (ReachesLastRow(Board, Turn, move)) {
                    for (TPiece piece : PromotionPieces)
                        moves.push_back({move.From, to, piece});
                } else {
                    moves.push_back(move);
                }
            }
        }
    return moves;
}

bool IsLegalMove(const TBoard& Board, TPieceColor Turn, const TPlayedMove& Move)
{
    // Bounds are checked first because Board.At is used on both cells below.
    if (!IsOnBoard(Move.From) || !IsOnBoard(Move.To))
        return false;
    const TCell& cell = Board.At(Move.From);
    if (cell.Piece == TPiece::Empty || cell.Color != Turn)
        return false;
    // A promotion piece must be given exactly when a pawn reaches the last row, and it must be one
    // of the four in PromotionPieces; e7e8 without a piece and e2e4 with one both fail.
    const bool promotes = ReachesLastRow(Board, Turn, Move);
    if (promotes != (Move.Promotion != TPiece::Empty) ||
        (promotes && Move.Promotion != TPiece::Queen && Move.Promotion != TPiece::Rook &&
         Move.Promotion != TPiece::Bishop && Move.Promotion != TPiece::Knight))
        return false;
    TMoveList targets;
    // The destination must be one of the targets the rules generate for the source cell.
    GenerateLegalMoves(Board, Move.From, targets, GetSideState(Board, Turn));
    for (TPoint to : targets)
        if (to == Move.To)
            return true;
    return false;
}

void PlayMove(TBoard& Board, const TPlayedMove& Move)
{
    // A promotion then changes only the piece type on the destination, and the colour stays.
    ApplyMove(Board, Move.From, Move.To);
    if (Move.Promotion != TPiece::Empty)
        Board.At(Move.To).Piece = Move.Promotion;
}

// Needs the board before the move; afterwards the destination holds the moving piece.
bool IsCapture(const TBoard& Board, const TPlayedMove& Move)
{
    if (Board.At(Move.To).Piece != TPiece::Empty)
        return true;
    // A pawn's diagonal step onto an empty cell takes en passant.
    return Board.At(Move.From).Piece == TPiece::Pawn && Move.From.X != Move.To.X;
}

std::string MoveToSan(const TBoard& Board, TPieceColor Turn, const TPlayedMove& Move)
{
    std::string san;
    const TPiece piece = Board.At(Move.From).Piece;
    // Castling is written by direction: O-O when the king moves toward higher columns.
    if (IsCastling(Board, Move)) {
        san = Move.To.X > Move.From.X ? "O-O" : "O-O-O";
    } else if (piece == TPiece::Pawn) {
        // A capturing pawn is named by its source file, as in exd5; a promotion adds =Q or another
        // piece letter.
        if (IsCapture(Board, Move)) {
            san += static_cast<char>('a' + Move.From.X);
            san += 'x';
        }
        san += CellName(Move.To);
        if (Move.Promotion != TPiece::Empty) {
            san += '=';
            san += PieceLetter(Move.Promotion);
        }
    } else {
        san += PieceLetter(piece);
        // Other pieces of the same kind that could go to the same cell.
        bool clash = false, sameFile = false, sameRank = false;
        // Rivals are other legal moves of the same kind of piece to the same cell. With rivals,
        // the file is written unless a rival shares it; the rank is written when one shares the
        // file; both are written when rivals share file and rank. Rooks on a1 and h1 moving to d1
        // give Rad1; rooks on a1 and a5 moving to a3 give R1a3.
        for (const TPlayedMove& other : LegalMovesOf(Board, Turn)) {
            if (other.To != Move.To || other.From == Move.From ||
                Board.At(other.From).Piece != piece)
                continue;
            clash = true;
            sameFile |= other.From.X == Move.From.X;
            sameRank |= other.From.Y == Move.From.Y;
        }
        if (clash && (!sameFile || sameRank))
            san += static_cast<char>('a' + Move.From.X);
        if (clash && sameFile)
            san += static_cast<char>('1' + Move.From.Y);
        if (IsCapture(Board, Move))
            san += 'x';
        san += CellName(Move.To);
    }
    // The check mark comes from playing the move on a copy: '+' when the opponent is in check and
    // has a legal reply, '#' when it has none.
    TBoard after = Board;
    PlayMove(after, Move);
    const TPieceColor other = OppositeColor(Turn);
    if (IsInCheck(after, other))
        san += HasLegalMoves(after, other) ? '+' : '#';
    return san;
}

bool ParseSan(const TBoard& Board, TPieceColor Turn, std::string_view Text, TPlayedMove& Move,
              std::string& Error)
{
    std::string s(Text);
    // Trailing check and annotation marks are ignored, so e4, e4+ and e4!? read alike.
    while (!s.empty() && (s.back() == '+' || s.back() == '#' || s.back() == '!' || s.back() == '?'))
        s.pop_back();
    if (s.empty()) {
        Error = "expected a move";
        return false;
    }
    const std::vector<TPlayedMove> legal = LegalMovesOf(Board, Turn);
    const std::string quoted = "'" + std::string(Text) + "'";

    // Castling accepts the letter O or the digit zero, and a three-character form means king side.
    // It is taken from the legal list, so castling the rules forbid here fails.
    if (s == "O-O" || s == "0-0" || s == "O-O-O" || s == "0-0-0") {
        const bool kingSide = s.size() == 3;
        for (const TPlayedMove& move : legal)
            if (IsCastling(Board, move) && (move.To.X > move.From.X) == kingSide) {
                Move = move;
                return true;
            }
        Error = "castling " + quoted + " is not allowed here";
        return false;
    }

    TPiece piece = TPiece::Pawn;
    std::size_t i = 0;
    // Only a leading capital names a piece; otherwise the move is a pawn's.
    if (PieceOfLetter(s[0]) != TPiece::Empty) {
        piece = PieceOfLetter(s[0]);
        i = 1;
    }
    // Promotion at the end: "=Q", "Q" or "=q".
    TPiece promotion = TPiece::Empty;
    std::size_t end = s.size();
    // For a pawn, the last character, upper-cased, names a promotion when it follows '=' or a
    // rank: e8=Q drops two characters and e8q drops one. A king is never accepted as a promotion.
    if (end >= 2 && piece == TPiece::Pawn) {
        const char last = static_cast<char>(std::toupper(static_cast<unsigned char>(s[end - 1])));
        const TPiece promo = PieceOfLetter(last);
        if (promo != TPiece::Empty && promo != TPiece::King &&
            (s[end - 2] == '=' || IsRank(s[end - 2]))) {
            promotion = promo;
            end -= s[end - 2] == '=' ? 2 : 1;
        }
    }
    // What is left: [file][rank][x|-|:]file rank.
    int fromX = -1, fromY = -1;
    std::string rest;
    // Capture and separator marks are dropped, so exd5, Nb1-c3 and Ng1:f3 leave ed5, b1c3 and
    // g1f3.
    for (std::size_t k = i; k < end; ++k)
        if (s[k] != 'x' && s[k] != '-' && s[k] != ':')
            rest += s[k];
    // The last two characters are the destination, and at most two before them disambiguate.
    if (rest.size() < 2 || rest.size() > 4 || !IsFile(rest[rest.size() - 2]) ||
        !IsRank(rest.back())) {
        Error = quoted + " is not a move";
        return false;
    }
    const TPoint to{rest[rest.size() - 2] - 'a', rest.back() - '1'};
    rest.resize(rest.size() - 2);
    // A file may come only before a rank, and each may appear once. Nbd7 gives fromX 1, N1f3 gives
    // fromY 0, Nd1b2 gives both, and a rank before a file fails.
    for (char c : rest) {
        if (IsFile(c) && fromX < 0 && fromY < 0)
            fromX = c - 'a';
        else if (IsRank(c) && fromY < 0)
            fromY = c - '1';
        else {
            Error = quoted + " is not a move";
            return false;
        }
    }

    const TPlayedMove* found = nullptr;
    int matches = 0;
    // Every legal move that matches the destination, the piece and any given source file or rank
    // counts. found points into legal, which lives until the function returns.
    for (const TPlayedMove& move : legal) {
        if (move.To != to || Board.At(move.From).Piece != piece ||
            (fromX >= 0 && move.From.X != fromX) || (fromY >= 0 && move.From.Y != fromY))
            continue;
        if (move.Promotion != TPiece::Empty) {
            // A pawn reaching the last row must name its piece; a missing one is reported at once
            // rather than as an illegal move.
            if (promotion == TPiece::Empty) {
                Error = "the pawn move " + quoted + " must name a promotion piece";
                return false;
            }
            if (move.Promotion != promotion)
                continue;
        } else if (promotion != TPiece::Empty) {
            continue;
        }
        found = &move;
        ++matches;
    }
    // Exactly one match succeeds. None is illegal and several are ambiguous, as with Nd2 when
    // knights on b1 and f3 can both legally reach it.
    if (matches == 1) {
        Move = *found;
        return true;
    }
    Error = matches == 0 ? "illegal move " + quoted : "ambiguous move " + quoted;
    return false;
}

std::string MoveToUci(const TPlayedMove& Move)
{
    // Source and destination cells plus a lower-case promotion letter, as in e7e8q.
    std::string uci = CellName(Move.From) + CellName(Move.To);
    if (Move.Promotion != TPiece::Empty)
        uci += static_cast<char>(
            std::tolower(static_cast<unsigned char>(PieceLetter(Move.Promotion))));
    return uci;
}

bool ParseUci(const TBoard& Board, TPieceColor Turn, std::string_view Text, TPlayedMove& Move)
{
    // The shape is checked first: four or five characters, in the order file, rank, file, rank.
    if (Text.size() < 4 || Text.size() > 5 || !IsFile(Text[0]) || !IsRank(Text[1]) ||
        !IsFile(Text[2]) || !IsRank(Text[3]))
        return false;
    TPlayedMove move{{Text[0] - 'a', Text[1] - '1'}, {Text[2] - 'a', Text[3] - '1'}};
    if (Text.size() == 5) {
        // The fifth character is read in either case; k passes here, and IsLegalMove then rejects
        // a king promotion.
        move.Promotion =
            PieceOfLetter(static_cast<char>(std::toupper(static_cast<unsigned char>(Text[4]))));
        if (move.Promotion == TPiece::Empty)
            return false;
    }
    // Legality, including whether a promotion is needed, is left to IsLegalMove; Move is written
    // only on success.
    if (!IsLegalMove(Board, Turn, move))
        return false;
    Move = move;
    return true;
}

} // namespace chess
