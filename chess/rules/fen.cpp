/*
 * Reads and writes FEN text for the board model. ParseFen splits the text on whitespace and runs
 * the placement, side to move, castling and en passant fields through helpers that fill a local
 * TFenPosition. That position is copied to the caller only when every field passes, so a failed
 * parse leaves Position untouched and sets Error. WriteFen walks the ranks from 8 down to 1, turns
 * runs of empty cells into digits, derives the castling letters from the three moved flags per
 * colour, and recovers the en passant square from LastMove.
 */
#include "chess/rules/fen.h"

#include <cctype>
#include <vector>

#include "chess/rules/move_rules.h"
#include "platform/core/ascii.h"

namespace chess {

namespace {

// Any run of whitespace separates fields, and leading or trailing whitespace yields no empty
// field, so "  w  KQ " gives two fields.
std::vector<std::string_view> SplitFields(std::string_view text)
{
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        if (i > start)
            fields.push_back(text.substr(start, i - start));
    }
    return fields;
}

// Case decides the colour: a letter equal to its lowercase form is Black, so 'n' is a black knight
// and 'N' a white one. On an unknown letter returns false and leaves cell as it was.
bool PieceFromLetter(char letter, TCell& cell)
{
    const char lower = platform::AsciiLower(letter);
    switch (lower) {
    case 'p':
        cell.Piece = TPiece::Pawn;
        break;
    case 'n':
        cell.Piece = TPiece::Knight;
        break;
    case 'b':
        cell.Piece = TPiece::Bishop;
        break;
    case 'r':
        cell.Piece = TPiece::Rook;
        break;
    case 'q':
        cell.Piece = TPiece::Queen;
        break;
    case 'k':
        cell.Piece = TPiece::King;
        break;
    default:
        return false;
    }
    cell.Color = lower == letter ? TPieceColor::Black : TPieceColor::White;
    return true;
}

char LetterOf(TCell cell)
{
    // Letters is indexed by the TPiece numeric value, so its order must follow that enum: value 1
    // writes 'r' and 6 writes 'p'; 0 and anything above 6 write '?'.
    static constexpr char Letters[] = " rnbqkp";
    const auto index = static_cast<std::size_t>(cell.Piece);
    if (index == 0 || index > 6)
        return '?';
    const char letter = Letters[index];
    return cell.Color == TPieceColor::White ? platform::AsciiUpper(letter) : letter;
}

// The placement lists rank 8 first, so row starts at 7 and each '/' moves one row down. column
// counts the cells filled in the current row, and a digit advances it past that many cells without
// writing them.
bool ParsePlacement(std::string_view text, TBoard& board, std::string& error)
{
    int row = 7;
    int column = 0;
    bool afterDigit = false;
    for (char ch : text) {
        const bool digit = ch >= '0' && ch <= '9';
        // Two digits in a row, as in "44", are rejected even when they sum to 8.
        if (digit && afterDigit) {
            error = "rank " + std::to_string(row + 1) + " has two digits in a row";
            return false;
        }
        afterDigit = digit;
        if (ch == '/') {
            // A '/' closes a rank only after exactly 8 cells; dropping below row 0 would mean a
            // ninth rank.
            if (column != 8) {
                error = "rank " + std::to_string(row + 1) + " does not hold 8 cells";
                return false;
            }
            if (--row < 0) {
                error = "the placement has more than 8 ranks";
                return false;
            }
            column = 0;
        } else if (ch >= '1' && ch <= '8') {
            column += ch - '0';
            if (column > 8) {
                error = "rank " + std::to_string(row + 1) + " holds more than 8 cells";
                return false;
            }
        } else {
            TCell cell;
            if (!PieceFromLetter(ch, cell)) {
                error = std::string("unexpected character '") + ch + "' in the placement";
                return false;
            }
            if (column >= 8) {
                error = "rank " + std::to_string(row + 1) + " holds more than 8 cells";
                return false;
            }
            board.Cells[row][column++] = cell;
        }
    }
    // The text must end on row 0 with that row full; "8/8" stops at row 6 and fails here.
    if (row != 0 || column != 8) {
        error = "the placement must hold 8 ranks of 8 cells";
        return false;
    }
    return true;
}

// Each letter may appear once, in any order; an unknown or repeated letter fails. Both colours are
// then rebuilt from scratch: with "Kq", White keeps its king unmoved and only its right rook free,
// Black keeps its king unmoved and only its left rook free, and "-" sets KingMoved for both.
bool ParseCastling(std::string_view text, TBoard& board, std::string& error)
{
    bool K = false, Q = false, k = false, q = false;
    if (text != "-") {
        for (char ch : text) {
            bool* flag = ch == 'K'   ? &K
                         : ch == 'Q' ? &Q
                         : ch == 'k' ? &k
                         : ch == 'q' ? &q
                                     : nullptr;
            if (!flag || *flag) {
                error = "invalid castling field '" + std::string(text) + "'";
                return false;
            }
            *flag = true;
        }
    }
    board.Player(TPieceColor::White) = {!K && !Q, !Q, !K};
    board.Player(TPieceColor::Black) = {!k && !q, !q, !k};
    return true;
}

// The square must be the cell passed over, on rank 6 when White is to move and on rank 3 when
// Black is. Example: "e6" with White to move gives x 4, y 5, mover Black and d -1; a black pawn
// must stand at (4, 4), and LastMove becomes its step from (4, 6) to (4, 4).
bool ParseEnPassant(std::string_view text, TPieceColor turn, TBoard& board, std::string& error)
{
    if (text == "-")
        return true;
    if (text.size() != 2 || text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8') {
        error = "invalid en passant field '" + std::string(text) + "'";
        return false;
    }
    const int x = text[0] - 'a';
    const int y = text[1] - '1';
    // The pawn that just made the double step belongs to the side not to move.
    const TPieceColor mover = OppositeColor(turn);
    const int passed = turn == TPieceColor::White ? 5 : 2;
    const int d = mover == TPieceColor::White ? 1 : -1;
    if (y != passed) {
        error = "en passant square " + std::string(text) + " is not on rank " +
                std::to_string(passed + 1);
        return false;
    }
    const TCell pawn{TPiece::Pawn, mover};
    if (board.Cells[y + d][x] != pawn) {
        error = "en passant square " + std::string(text) + " has no pawn that just moved past it";
        return false;
    }
    board.LastMove = TMovement{pawn, {x, y - d}, {x, y + d}};
    return true;
}

// A counter is 1 to 9 decimal digits with no sign; its value is never converted or kept.
bool IsCounter(std::string_view text)
{
    if (text.empty() || text.size() > 9)
        return false;
    for (char ch : text)
        if (!std::isdigit(static_cast<unsigned char>(ch)))
            return false;
    return true;
}

} // namespace

std::string CellName(TPoint P)
{
    if (!IsOnBoard(P))
        return {};
    return {static_cast<char>('a' + P.X), static_cast<char>('1' + P.Y)};
}

bool ParseFen(std::string_view Text, TFenPosition& Position, std::string& Error)
{
    const auto fields = SplitFields(Text);
    // The two move counters are optional, so 4, 5 or 6 fields are accepted.
    if (fields.size() < 4 || fields.size() > 6) {
        Error = "a FEN record has 4 to 6 fields separated by spaces, found " +
                std::to_string(fields.size());
        return false;
    }
    TFenPosition result;
    if (!ParsePlacement(fields[0], result.Board, Error))
        return false;
    if (fields[1] == "w")
        result.Turn = TPieceColor::White;
    else if (fields[1] == "b")
        result.Turn = TPieceColor::Black;
    else {
        Error = "the side to move must be 'w' or 'b', not '" + std::string(fields[1]) + "'";
        return false;
    }
    // The en passant check reads both the placed pawns and the side to move, so it must run after
    // the placement and the turn are parsed.
    if (!ParseCastling(fields[2], result.Board, Error) ||
        !ParseEnPassant(fields[3], result.Turn, result.Board, Error))
        return false;
    for (std::size_t i = 4; i < fields.size(); ++i)
        if (!IsCounter(fields[i])) {
            Error = "invalid move counter '" + std::string(fields[i]) + "'";
            return false;
        }
    Position = result;
    return true;
}

std::string WriteFen(const TBoard& Board, TPieceColor Turn)
{
    std::string fen;
    // A run of empty cells becomes one digit, written before the next piece and at the row's end;
    // a row with only a black rook on file a gives "r7".
    for (int y = 7; y >= 0; --y) {
        int gap = 0;
        for (int x = 0; x < 8; ++x) {
            const TCell& cell = Board.Cells[y][x];
            if (cell.Piece == TPiece::Empty) {
                ++gap;
                continue;
            }
            if (gap)
                fen += static_cast<char>('0' + gap);
            gap = 0;
            fen += LetterOf(cell);
        }
        if (gap)
            fen += static_cast<char>('0' + gap);
        if (y)
            fen += '/';
    }
    fen += Turn == TPieceColor::Black ? " b " : " w ";

    std::string castling;
    const TPlayerData& white = Board.Player(TPieceColor::White);
    const TPlayerData& black = Board.Player(TPieceColor::Black);
    if (!white.KingMoved && !white.RightRookMoved)
        castling += 'K';
    if (!white.KingMoved && !white.LeftRookMoved)
        castling += 'Q';
    if (!black.KingMoved && !black.RightRookMoved)
        castling += 'k';
    if (!black.KingMoved && !black.LeftRookMoved)
        castling += 'q';
    fen += castling.empty() ? "-" : castling;

    const TMovement& last = Board.LastMove;
    const TPieceColor mover = OppositeColor(Turn);
    // The square written is the midpoint of the double step: a black pawn from e7 to e5 gives (4,
    // (6 + 4) / 2 = 5), written "e6".
    const bool doubleStep =
        last.Cell == TCell{TPiece::Pawn, mover} && IsOnBoard(last.FromCell) &&
        IsOnBoard(last.ToCell) && last.FromCell.X == last.ToCell.X &&
        (last.ToCell.Y - last.FromCell.Y == 2 || last.FromCell.Y - last.ToCell.Y == 2) &&
        Board.At(last.ToCell) == last.Cell;
    if (doubleStep)
        fen += " " + CellName({last.ToCell.X, (last.FromCell.Y + last.ToCell.Y) / 2});
    else
        fen += " -";
    fen += " 0 1";
    return fen;
}

} // namespace chess
