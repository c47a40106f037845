/*
 * Turns typed text into one legal move for the side to move. ParseMoveText first strips spaces and
 * check and annotation marks, then tries castling, coordinates and SAN in that order; the first
 * form the text fits decides. For SAN, ReadSan turns the text into a TPattern, and Matches tests
 * that pattern against each of Turn's pieces with GetLegalMoves. The result tells text that is no
 * move apart from a move that is illegal or fits more than one piece.
 */
#include "chess/ui/move_text.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "chess/rules/move_rules.h"

namespace chess {
namespace {

bool IsFile(char C) { return C >= 'a' && C <= 'h'; }
bool IsRank(char C) { return C >= '1' && C <= '8'; }

std::optional<TPiece> PieceOfLetter(char C)
{
    switch (std::toupper(static_cast<unsigned char>(C))) {
    case 'K':
        return TPiece::King;
    case 'Q':
        return TPiece::Queen;
    case 'R':
        return TPiece::Rook;
    case 'B':
        return TPiece::Bishop;
    case 'N':
        return TPiece::Knight;
    default:
        return std::nullopt;
    }
}

bool IsLegal(const TBoard& Board, TPoint From, TPoint To)
{
    // Builds the piece's full legal-move list on each call.
    const TPointList moves = GetLegalMoves(Board, From);
    return std::find(moves.begin(), moves.end(), To) != moves.end();
}

bool ReachesLastRow(const TBoard& Board, TPieceColor Turn, TPoint From, TPoint To)
{
    return Board.At(From).Piece == TPiece::Pawn && To.Y == PromotionRow(Turn);
}

// What a piece move of the text asks for, before the board is consulted.
struct TPattern {
    TPiece Piece = TPiece::Pawn;
    // -1 means the text names no file (FromX) or no rank (FromY) to start from.
    int FromX = -1;
    int FromY = -1;
    TPoint To = NoCell;
    TPiece Promotion = TPiece::Empty;
};

// Every legal move of Turn that fits the pattern.
std::vector<TTypedMove> Matches(const TBoard& Board, TPieceColor Turn, const TPattern& P)
{
    std::vector<TTypedMove> found;
    // Every cell holding a piece of Turn is tried, so two pieces that can both reach To make the
    // result ambiguous.
    for (TPoint from : GetColorCells(Board, Turn)) {
        const TCell& cell = Board.At(from);
        if (cell.Piece != P.Piece || (P.FromX >= 0 && from.X != P.FromX) ||
            (P.FromY >= 0 && from.Y != P.FromY))
            continue;
        // A pawn named without its file moves straight ahead.
        if (P.Piece == TPiece::Pawn && P.FromX < 0 && from.X != P.To.X)
            continue;
        // The pattern's Promotion is copied without being checked; ParseMoveText refuses it when
        // the pawn does not reach the last row.
        if (IsLegal(Board, from, P.To))
            found.push_back({from, P.To, P.Promotion});
    }
    return found;
}

// Reads SAN without the piece letter's case deciding anything: Piece is the letter's piece, or
// a pawn when there is none. Empty when the text cannot be a move.
std::optional<TPattern> ReadSan(std::string_view S, std::optional<TPiece> Piece)
{
    TPattern p;
    if (Piece) {
        p.Piece = *Piece;
        S.remove_prefix(1);
    }
    // A trailing piece letter other than a king is read as a promotion, and only for a pawn
    // pattern. For example, "e8=Q" gives a queen promotion and leaves "e8".
    if (!S.empty() && PieceOfLetter(S.back()) && S.back() != 'K' && S.back() != 'k' &&
        p.Piece == TPiece::Pawn) {
        p.Promotion = *PieceOfLetter(S.back());
        S.remove_suffix(1);
        if (!S.empty() && S.back() == '=')
            S.remove_suffix(1);
    }
    // The last two characters must be the target square. For "exd5", To is (3,4), the 'x' is
    // removed, and "e" sets FromX to 4.
    if (S.size() < 2 || !IsFile(S[S.size() - 2]) || !IsRank(S.back()))
        return std::nullopt;
    p.To = {S[S.size() - 2] - 'a', S.back() - '1'};
    S.remove_suffix(2);
    if (!S.empty() && (S.back() == 'x' || S.back() == ':' || S.back() == '-'))
        S.remove_suffix(1);
    // What is left may name the start file and start rank once each. "bd7", after the N of "Nbd7",
    // sets FromX 1; a second file or rank, or any other character, makes the text no SAN move.
    for (char c : S) {
        if (IsFile(c) && p.FromX < 0)
            p.FromX = c - 'a';
        else if (IsRank(c) && p.FromY < 0)
            p.FromY = c - '1';
        else
            return std::nullopt;
    }
    return p;
}

} // namespace

TMoveTextResult ParseMoveText(const TBoard& Board, TPieceColor Turn, std::string_view Text,
                              TTypedMove& Move)
{
    std::string s;
    // Marks are dropped wherever they stand, so "Nf3+!" is read as "Nf3".
    for (char c : Text)
        if (!std::isspace(static_cast<unsigned char>(c)) && c != '+' && c != '#' && c != '!' &&
            c != '?')
            s += c;
    if (s.empty())
        return TMoveTextResult::NotAMove;

    // Castling, with letters O or o or the digit 0.
    std::string castle;
    for (char c : s)
        castle += c == '0' || c == 'o' ? 'O' : c;
    if (castle == "O-O" || castle == "O-O-O") {
        const TPoint king = FindKing(Board, Turn);
        const int row = HomeRow(Turn);
        // The king must stand on its starting square, x 4 of its home row. Whether castling is
        // still allowed is then left to the legality of the king's two-square step to x 6 or x 2.
        if (king != TPoint{4, row})
            return TMoveTextResult::Illegal;
        const TPoint to{castle == "O-O" ? 6 : 2, row};
        if (!IsLegal(Board, king, to))
            return TMoveTextResult::Illegal;
        Move = {king, to, TPiece::Empty};
        return TMoveTextResult::Legal;
    }

    std::string lower = s;
    // Coordinates are read in lower case, so "E2E4" works. SAN keeps the original case except in
    // the lower-case b reading.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });

    // Coordinates: e2e4, e2-e4, e7e8q, e7e8=q.
    if (lower.size() >= 4 && IsFile(lower[0]) && IsRank(lower[1])) {
        std::string_view rest(lower);
        rest.remove_prefix(2);
        if (!rest.empty() && (rest[0] == '-' || rest[0] == 'x'))
            rest.remove_prefix(1);
        if (rest.size() >= 2 && IsFile(rest[0]) && IsRank(rest[1])) {
            const TPoint from{lower[0] - 'a', lower[1] - '1'};
            const TPoint to{rest[0] - 'a', rest[1] - '1'};
            rest.remove_prefix(2);
            if (!rest.empty() && rest[0] == '=')
                rest.remove_prefix(1);
            TPiece promotion = TPiece::Empty;
            // A king letter or any other leftover makes the text no move.
            if (rest.size() == 1 && PieceOfLetter(rest[0]) && rest[0] != 'k')
                promotion = *PieceOfLetter(rest[0]);
            else if (!rest.empty())
                return TMoveTextResult::NotAMove;
            const TCell& cell = Board.At(from);
            // An empty square or a piece of the other side counts as illegal, not as no move.
            if (cell.Piece == TPiece::Empty || cell.Color != Turn || !IsLegal(Board, from, to))
                return TMoveTextResult::Illegal;
            if (promotion != TPiece::Empty && !ReachesLastRow(Board, Turn, from, to))
                return TMoveTextResult::Illegal;
            Move = {from, to, promotion};
            return TMoveTextResult::Legal;
        }
    }

    // SAN. A lower-case "b" is the b-file first and a bishop only when that finds nothing.
    std::vector<std::optional<TPattern>> readings;
    const std::optional<TPiece> letter = PieceOfLetter(s[0]);
    // Only a lower-case 'b' gets two readings, first as a b-file pawn and then as a bishop, so
    // "bxc3" is a pawn capture whenever one fits. Other letters, in either case, name their piece
    // at once.
    if (letter && s[0] == 'b')
        readings = {ReadSan(lower, std::nullopt), ReadSan(lower, letter)};
    else
        readings = {ReadSan(s, letter)};
    bool parsed = false;
    for (const auto& pattern : readings) {
        if (!pattern)
            continue;
        parsed = true;
        const std::vector<TTypedMove> found = Matches(Board, Turn, *pattern);
        // More than one match ends the search, even in the pawn reading, without trying the bishop
        // reading.
        if (found.size() > 1)
            return TMoveTextResult::Ambiguous;
        if (found.size() == 1) {
            const TTypedMove& m = found.front();
            if (m.Promotion != TPiece::Empty && !ReachesLastRow(Board, Turn, m.From, m.To))
                return TMoveTextResult::Illegal;
            Move = m;
            return TMoveTextResult::Legal;
        }
    }
    // parsed records whether any reading was well-formed SAN, which separates an illegal move from
    // text that is no move.
    return parsed ? TMoveTextResult::Illegal : TMoveTextResult::NotAMove;
}

std::string MoveTextError(TMoveTextResult Result, std::string_view Text)
{
    switch (Result) {
    case TMoveTextResult::Illegal:
        return "Illegal move: " + std::string(Text);
    case TMoveTextResult::Ambiguous:
        return "Ambiguous move: " + std::string(Text) + " (name the file or the rank)";
    case TMoveTextResult::NotAMove:
        return "Not a move: " + std::string(Text);
    // Legal, or any other value, gives an empty text.
    default:
        return {};
    }
}

} // namespace chess
