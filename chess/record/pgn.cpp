/*
 * Writes a record as PGN and reads one game back from PGN text. WritePgn emits the seven roster
 * tags, then the SetUp and FEN pair when the start is not the standard one, then the remaining
 * tags, then the moves up to the cursor wrapped at LineWidth, then the result. TReader walks a
 * view of the text with a byte cursor. Read takes the tags, sets up a fresh record, then reads
 * movetext token by token until the result, the next game's tags or the end. Every error goes
 * through Fail, which turns a byte offset into a line and column, and the record is copied out
 * only when the whole game succeeds.
 */
#include "chess/record/pgn.h"

#include <cctype>

#include "chess/rules/fen.h"

namespace chess {

namespace {

// Parallel to RosterDefaults; index 6 is Result, which WritePgn always fills from the record.
constexpr const char* RosterNames[] = {"Event", "Site",  "Date",  "Round",
                                       "White", "Black", "Result"};
constexpr const char* RosterDefaults[] = {"?", "?", "????.??.??", "?", "?", "?", "*"};
constexpr std::size_t LineWidth = 80;

// WritePgn writes these tags itself, so it skips them among the record's own tags and none is
// written twice.
bool IsRosterOrSetUp(const std::string& Name)
{
    for (const char* name : RosterNames)
        if (Name == name)
            return true;
    return Name == "SetUp" || Name == "FEN";
}

// Backslash-escapes quotes and backslashes, which ReadTag undoes, and turns line breaks into
// spaces.
std::string Quoted(const std::string& Value)
{
    std::string out = "\"";
    for (char c : Value) {
        if (c == '"' || c == '\\')
            out += '\\';
        // A tag is one line.
        out += c == '\n' || c == '\r' ? ' ' : c;
    }
    return out + '"';
}

bool IsResult(std::string_view Token)
{
    return Token == "1-0" || Token == "0-1" || Token == "1/2-1/2" || Token == "*";
}

bool IsSymbolChar(char C)
{
    return std::isalnum(static_cast<unsigned char>(C)) || C == '_' || C == '+' || C == '#' ||
           C == '=' || C == ':' || C == '-' || C == '/' || C == '!' || C == '?';
}

class TReader {
public:
    explicit TReader(std::string_view Text) : FText(Text)
    {
        if (FText.substr(0, 3) == "\xEF\xBB\xBF")
            FText.remove_prefix(3);
    }

    bool Read(TGameRecord& Record, TPgnError& Error);

private:
    bool AtEnd() const { return FPos >= FText.size(); }
    // Returns '\0' at the end, so the character tests that follow fail there instead of reading
    // past the view.
    char Peek() const { return AtEnd() ? '\0' : FText[FPos]; }
    bool AtLineStart(std::size_t Pos) const { return Pos == 0 || FText[Pos - 1] == '\n'; }
    void SkipLine()
    {
        while (!AtEnd() && FText[FPos] != '\n')
            ++FPos;
    }
    void SkipSpace();
    bool Fail(std::size_t Pos, std::string Message);
    bool ReadTag(TPgnTags& Tags);
    bool SkipComment();
    bool SkipVariation();

    std::string_view FText;
    std::size_t FPos = 0;
    TPgnError FError;
};

void TReader::SkipSpace()
{
    while (!AtEnd()) {
        const char c = FText[FPos];
        // A '%' is an escape only in the first column; anywhere else it stops the skip and is
        // later reported as an unexpected character.
        if (c == '%' && AtLineStart(FPos))
            SkipLine(); // escape line
        else if (std::isspace(static_cast<unsigned char>(c)))
            ++FPos;
        else
            break;
    }
}

bool TReader::Fail(std::size_t Pos, std::string Message)
{
    FError.Line = 1;
    FError.Column = 1;
    for (std::size_t i = 0; i < Pos && i < FText.size(); ++i) {
        if (FText[i] == '\n') {
            ++FError.Line;
            FError.Column = 1;
        } else {
            ++FError.Column;
        }
    }
    FError.Message = std::move(Message);
    return false;
}

bool TReader::ReadTag(TPgnTags& Tags)
{
    ++FPos; // '['
    while (Peek() == ' ' || Peek() == '\t')
        ++FPos;
    const std::size_t nameStart = FPos;
    while (!AtEnd() && (std::isalnum(static_cast<unsigned char>(Peek())) || Peek() == '_'))
        ++FPos;
    if (FPos == nameStart)
        return Fail(FPos, "expected a tag name after '['");
    std::string name(FText.substr(nameStart, FPos - nameStart));
    while (Peek() == ' ' || Peek() == '\t')
        ++FPos;
    if (Peek() != '"')
        return Fail(FPos, "expected '\"' to open the value of tag " + name);
    ++FPos;
    std::string value;
    while (true) {
        // A value must close on its own line; a line break or the end of the text fails.
        if (AtEnd() || Peek() == '\n' || Peek() == '\r')
            return Fail(FPos, "expected '\"' to close the value of tag " + name);
        char c = FText[FPos++];
        if (c == '"')
            break;
        // Only a backslash before a quote or a backslash is an escape; any other backslash stays
        // in the value as written.
        if (c == '\\' && (Peek() == '"' || Peek() == '\\'))
            c = FText[FPos++];
        value += c;
    }
    while (Peek() == ' ' || Peek() == '\t')
        ++FPos;
    if (Peek() != ']')
        return Fail(FPos, "expected ']' to close tag " + name);
    ++FPos;
    Tags.emplace_back(std::move(name), std::move(value));
    return true;
}

bool TReader::SkipComment()
{
    const std::size_t start = FPos;
    // Braces do not nest: the first '}' closes the comment, and a missing one is reported at the
    // '{'.
    const std::size_t close = FText.find('}', FPos);
    if (close == std::string_view::npos)
        return Fail(start, "expected '}' to close this comment");
    FPos = close + 1;
    return true;
}

bool TReader::SkipVariation()
{
    // Iterative, so deep nesting cannot exhaust the stack.
    std::vector<std::size_t> open{FPos++};
    // The stack keeps the offset of each open '(', so an unclosed variation is reported at the
    // innermost one. Comments and ';' lines inside are skipped whole, so parentheses within them
    // do not count.
    while (!open.empty()) {
        if (AtEnd())
            return Fail(open.back(), "expected ')' to close this variation");
        const char c = FText[FPos];
        if (c == '{') {
            if (!SkipComment())
                return false;
        } else if (c == ';') {
            // Stops at the newline, which the next pass steps over.
            SkipLine();
        } else if (c == '(') {
            open.push_back(FPos++);
        } else if (c == ')') {
            open.pop_back();
            ++FPos;
        } else {
            ++FPos;
        }
    }
    return true;
}

bool TReader::Read(TGameRecord& Record, TPgnError& Error)
{
    // Copies the reader's error out. Record is assigned only at the very end, so every failure
    // leaves it untouched.
    auto fail = [&] {
        Error = FError;
        return false;
    };
    TPgnTags tags;
    SkipSpace();
    while (Peek() == '[') {
        if (!ReadTag(tags))
            return fail();
        SkipSpace();
    }

    TGameRecord game;
    TPgnTags kept;
    std::string tagResult;
    std::string fen;
    // FEN, Result and SetUp are used up here; only the other tags are stored on the record.
    for (auto& tag : tags) {
        if (tag.first == "FEN")
            fen = tag.second;
        else if (tag.first == "Result")
            tagResult = tag.second;
        else if (tag.first != "SetUp")
            kept.push_back(tag);
    }
    // Without a FEN tag the record keeps the standard start set by its constructor; a FEN tag also
    // supplies the clocks.
    if (!fen.empty()) {
        std::string fenError;
        if (!game.ResetToFen(fen, fenError)) {
            // Point at the tag that holds it.
            const std::size_t at = FText.find("FEN");
            // Uses the first "FEN" found anywhere in the text, or offset 0 when there is none.
            FPos = at == std::string_view::npos ? 0 : at;
            Fail(FPos, "bad FEN tag: " + fenError);
            return fail();
        }
    }
    game.SetTags(std::move(kept));

    std::string result;
    // Any tag, move or result marks the text as a game; only text with none of these fails below.
    bool any = !tags.empty();
    while (true) {
        SkipSpace();
        if (AtEnd())
            break;
        const std::size_t start = FPos;
        const char c = Peek();
        if (c == '{') {
            if (!SkipComment())
                return fail();
        } else if (c == ';') {
            SkipLine();
        } else if (c == '(') {
            if (!SkipVariation())
                return fail();
        } else if (c == ')') {
            Fail(start, "expected a move, found ')' without a variation to close");
            return fail();
        } else if (c == '$') {
            ++FPos;
            if (!std::isdigit(static_cast<unsigned char>(Peek()))) {
                Fail(FPos, "expected the number of an annotation after '$'");
                return fail();
            }
            while (std::isdigit(static_cast<unsigned char>(Peek())))
                ++FPos;
        } else if (c == '[') {
            break; // the next game's tags: this game had no result
        } else if (c == '.' || c == '!' || c == '?') {
            // The dots of move numbers and standalone annotation glyphs are dropped one character
            // at a time.
            ++FPos;
        } else if (c == '*') {
            // '*' is not a symbol character, so it is matched on its own here.
            ++FPos;
            result = "*";
            break;
        } else if (IsSymbolChar(c)) {
            while (!AtEnd() && IsSymbolChar(Peek()))
                ++FPos;
            std::string_view token = FText.substr(start, FPos - start);
            if (IsResult(token)) {
                result = token;
                break;
            }
            // A token that starts with a digit is a move number unless it starts like zero-style
            // castling; both 0-0 and 0-0-0 go on to ParseSan.
            if (std::isdigit(static_cast<unsigned char>(token[0])) && token.substr(0, 3) != "0-0") {
                std::size_t digits = 0;
                while (digits < token.size() &&
                       std::isdigit(static_cast<unsigned char>(token[digits])))
                    ++digits;
                // Only an all-digit token followed by a dot, as in 12. or 12..., is a move number;
                // continue goes back to the loop, which skips the dots.
                if (digits == token.size() && Peek() == '.')
                    continue; // a move number; its dots follow
                // "12.e4" never reaches here (the dot ends the symbol); anything else is junk.
                Fail(start, "expected a move, found '" + std::string(token) + "'");
                return fail();
            }
            const TRecordPosition& here = game.Current();
            TPlayedMove move;
            std::string why;
            if (!ParseSan(here.Board, here.Turn, token, move, why)) {
                Fail(start, "expected a legal move for " +
                                std::string(here.Turn == TPieceColor::White ? "White" : "Black") +
                                ": " + why);
                return fail();
            }
            // ParseSan returns only a move from the legal list, so Append succeeds and the cursor
            // moves to the new end.
            game.Append(move);
            any = true;
        } else {
            Fail(start, std::string("expected a move, found '") + c + "'");
            return fail();
        }
    }
    any = any || !result.empty();
    if (!any) {
        Fail(FPos, "expected a PGN game (tags or moves)");
        return fail();
    }
    // A movetext result other than '*' wins over the Result tag; '*' or no result falls back to
    // the tag. A 1-0 read after a position where Black still has legal moves is then stored at the
    // final ply, while a mate that already gives 1-0 stores nothing.
    if (result.empty() || result == "*")
        result = tagResult;
    // A decisive or drawn result that the board does not show came from outside it.
    if (IsResult(result) && result != "*" && game.Result() != result)
        game.SetResult(result);
    // Reached only on success; the game replaces Record with its cursor on the last move read.
    Record = std::move(game);
    return true;
}

} // namespace

std::string TPgnError::Text() const
{
    return "line " + std::to_string(Line) + ", column " + std::to_string(Column) + ": " + Message;
}

std::string WritePgn(const TGameRecord& Record)
{
    std::string out;
    // Worked out once, so the Result tag and the closing token agree; any Result tag stored on the
    // record is ignored.
    const std::string result = Record.Result();
    for (std::size_t i = 0; i < 7; ++i) {
        std::string value = Record.Tag(RosterNames[i]);
        if (i == 6)
            value = result;
        else if (value.empty())
            value = RosterDefaults[i];
        out += std::string("[") + RosterNames[i] + ' ' + Quoted(value) + "]\n";
    }
    // SetUp and FEN are written only when the start position or its clocks differ from the
    // standard opening.
    if (!Record.StartsFromInitialPosition()) {
        out += "[SetUp \"1\"]\n";
        out += "[FEN " + Quoted(Record.StartFen()) + "]\n";
    }
    for (const auto& [name, value] : Record.Tags())
        if (!IsRosterOrSetUp(name))
            out += "[" + name + ' ' + Quoted(value) + "]\n";
    out += '\n';

    std::string line;
    // Wraps before any token that would push the line past LineWidth and never splits a token; a
    // single token longer than that still fills a line of its own.
    auto put = [&](const std::string& token) {
        if (!line.empty() && line.size() + 1 + token.size() > LineWidth) {
            out += line + '\n';
            line.clear();
        }
        if (!line.empty())
            line += ' ';
        line += token;
    };
    // Only moves up to the cursor are written; the redo list is left out.
    for (int ply = 0; ply < Record.Ply(); ++ply) {
        const TRecordPosition& before = Record.PositionAt(ply);
        const std::string number = std::to_string(before.FullmoveNumber);
        // A White move carries its number, as in 12. Nf3. A Black move carries 12... only when it
        // is the first ply, as after a FEN with Black to move. Number and SAN form one token, so
        // they never split across lines.
        if (before.Turn == TPieceColor::White)
            put(number + ". " + Record.Moves()[ply].San);
        else if (ply == 0)
            put(number + "... " + Record.Moves()[ply].San);
        else
            put(Record.Moves()[ply].San);
    }
    // The result is the last token and may start a new line.
    put(result);
    return out + line + '\n';
}

bool ReadPgn(std::string_view Text, TGameRecord& Record, TPgnError& Error)
{
    // A fresh reader for each call starts at offset 0 with no earlier error.
    return TReader(Text).Read(Record, Error);
}

bool LooksLikeFen(std::string_view Text)
{
    TFenPosition position;
    std::string error;
    return ParseFen(Text, position, error);
}

} // namespace chess
