/*
 * Parses form text into a TFormObject tree. A Lexer turns the text into tokens, keeping one token
 * ahead; a recursive-descent Parser builds objects, properties and values from those tokens; and
 * ParseForm turns any syntax error into a "file:line: message" string in the result. The Lexer's
 * FPos always sits just past the current token, which lets ReadBinary read raw hex characters
 * after a '{' token. A shared depth counter limits how deeply objects and values may nest.
 */
#include "platform/core/form_parser.h"
#include "platform/core/utf8.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace platform {

namespace {

// Carries the line the error is reported against, so ParseForm can put it in front of the message.
struct SyntaxError : std::runtime_error {
    SyntaxError(int line, const std::string& what) : std::runtime_error(what), Line(line) {}
    int Line;
};

enum class Tok : std::uint8_t { End, Ident, Integer, Float, String, Symbol };

// Only the field matching Type is meaningful: Int for Integer, Float for Float, and Text for the
// rest.
struct Token {
    Tok Type = Tok::End;
    int Line = 1;
    std::string Text; // identifier, string value, symbol
    std::int64_t Int = 0;
    double Float = 0;
};

bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Identifiers and symbols are quoted back in messages; numbers and strings are named only by their
// kind.
std::string Describe(const Token& t)
{
    switch (t.Type) {
    case Tok::End:
        return "end of file";
    case Tok::Ident:
        return "'" + t.Text + "'";
    case Tok::Integer:
    case Tok::Float:
        return "number";
    case Tok::String:
        return "string";
    case Tok::Symbol:
        return "'" + t.Text + "'";
    }
    return "?";
}

class Lexer {
public:
    // The constructor loads the first token, so Current is valid at once; at the end of the text,
    // Current is Tok::End and stays so.
    explicit Lexer(std::string_view text) : FText(text) { Advance(); }

    const Token& Current() const { return FCurrent; }
    Token Take()
    {
        Token t = FCurrent;
        Advance();
        return t;
    }
    bool IsSymbol(char c) const
    {
        return FCurrent.Type == Tok::Symbol && FCurrent.Text.size() == 1 && FCurrent.Text[0] == c;
    }
    bool IsKeyword(std::string_view word) const
    {
        // Matches case-insensitively: OR-ing with 0x20 lowercases ASCII letters, so "END", "End"
        // and "end" all match "end". Only identifier tokens can match.
        if (FCurrent.Type != Tok::Ident || FCurrent.Text.size() != word.size())
            return false;
        for (std::size_t i = 0; i < word.size(); ++i)
            if ((FCurrent.Text[i] | 0x20) != (word[i] | 0x20))
                return false;
        return true;
    }
    void Expect(char c)
    {
        if (!IsSymbol(c))
            throw SyntaxError(FCurrent.Line, std::string("'") + c + "' expected but " +
                                                 Describe(FCurrent) + " found");
        Advance();
    }

    // A binary block: the current token is '{'; reads hex pairs up to '}'.
    std::vector<std::uint8_t> ReadBinary()
    {
        // A missing '}' is reported at the line of the '{'; other errors here use the current
        // line.
        int line = FCurrent.Line;
        std::vector<std::uint8_t> bytes;
        int high = -1;
        // Reads raw characters, not tokens, so blanks and line breaks may split the hex anywhere,
        // even inside a byte: "{0A ff}" and "{0 A f f}" both give 0x0A, 0xFF, while "{ABC}" fails
        // on the odd count.
        while (true) {
            if (FPos >= FText.size())
                throw SyntaxError(line, "unterminated binary value ('}' missing)");
            char c = FText[FPos++];
            if (c == '}')
                break;
            if (c == '\n') {
                ++FLine;
                continue;
            }
            if (c == ' ' || c == '\t' || c == '\r')
                continue;
            int d = HexDigit(c);
            if (d < 0)
                throw SyntaxError(FLine,
                                  std::string("invalid character '") + c + "' in binary value");
            if (high < 0) {
                high = d;
            } else {
                bytes.push_back(std::uint8_t(high * 16 + d));
                high = -1;
            }
        }
        if (high >= 0)
            throw SyntaxError(FLine, "odd number of hex digits in binary value");
        // Loads the token after '}', so the parser carries on from there.
        Advance();
        return bytes;
    }

private:
    // A '//' comment runs to the end of the line, and the byte order mark is skipped only at the
    // very start of the text.
    void SkipBlanks()
    {
        while (FPos < FText.size()) {
            char c = FText[FPos];
            if (c == '\n') {
                ++FLine;
                ++FPos;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f') {
                ++FPos;
            } else if (c == '/' && FPos + 1 < FText.size() && FText[FPos + 1] == '/') {
                while (FPos < FText.size() && FText[FPos] != '\n')
                    ++FPos;
            } else if (FPos == 0 && FText.substr(0, 3) == "\xEF\xBB\xBF") {
                FPos = 3; // UTF-8 byte order mark
            } else {
                break;
            }
        }
    }

    void Advance()
    {
        SkipBlanks();
        // Clearing the token first makes Tok::End the result when only blanks remain.
        FCurrent = Token{};
        FCurrent.Line = FLine;
        if (FPos >= FText.size())
            return;
        char c = FText[FPos];
        if (IsIdentStart(c)) {
            std::size_t start = FPos;
            while (FPos < FText.size() && IsIdentChar(FText[FPos]))
                ++FPos;
            FCurrent.Type = Tok::Ident;
            FCurrent.Text = std::string(FText.substr(start, FPos - start));
        } else if (IsDigit(c) || c == '$' ||
                   (c == '-' && FPos + 1 < FText.size() &&
                    (IsDigit(FText[FPos + 1]) || FText[FPos + 1] == '$'))) {
            ReadNumber();
        } else if (c == '\'' || c == '#') {
            ReadString();
        } else {
            // Any other byte, including each byte of non-ASCII text outside a string, becomes a
            // one-character symbol.
            FCurrent.Type = Tok::Symbol;
            FCurrent.Text = std::string(1, c);
            ++FPos;
        }
    }

    void ReadNumber()
    {
        bool negative = false;
        if (FText[FPos] == '-') {
            negative = true;
            ++FPos;
        }
        // A hex number takes at most 16 digits and is negated through unsigned wraparound: "-$10"
        // reads 16 and yields -16.
        if (FText[FPos] == '$') {
            ++FPos;
            std::uint64_t v = 0;
            std::size_t digits = 0;
            while (FPos < FText.size() && HexDigit(FText[FPos]) >= 0) {
                if (digits == 16)
                    throw SyntaxError(FLine, "hex number too large");
                v = v * 16 + std::uint64_t(HexDigit(FText[FPos++]));
                ++digits;
            }
            if (digits == 0)
                throw SyntaxError(FLine, "hex digits expected after '$'");
            FCurrent.Type = Tok::Integer;
            FCurrent.Int = negative ? std::int64_t(0 - v) : std::int64_t(v);
            return;
        }
        std::size_t start = FPos;
        bool isFloat = false;
        while (FPos < FText.size() && IsDigit(FText[FPos]))
            ++FPos;
        // A fraction needs a digit after the '.', so "1." lexes as the integer 1 followed by the
        // symbol '.'.
        if (FPos + 1 < FText.size() && FText[FPos] == '.' && IsDigit(FText[FPos + 1])) {
            isFloat = true;
            ++FPos;
            while (FPos < FText.size() && IsDigit(FText[FPos]))
                ++FPos;
        }
        // An 'e' not followed by digits (after an optional sign) is given back, and the identifier
        // check below then rejects it, so "2e" raises "invalid number '2e'".
        if (FPos < FText.size() && (FText[FPos] == 'e' || FText[FPos] == 'E')) {
            std::size_t save = FPos++;
            if (FPos < FText.size() && (FText[FPos] == '+' || FText[FPos] == '-'))
                ++FPos;
            if (FPos < FText.size() && IsDigit(FText[FPos])) {
                isFloat = true;
                while (FPos < FText.size() && IsDigit(FText[FPos]))
                    ++FPos;
            } else {
                FPos = save;
            }
        }
        // The number's text in the message runs up to and including the first letter: "12px" is
        // reported as "12p".
        if (FPos < FText.size() && IsIdentStart(FText[FPos]))
            throw SyntaxError(FLine, "invalid number '" +
                                         std::string(FText.substr(start, FPos - start + 1)) + "'");
        std::string digits(FText.substr(start, FPos - start));
        // errno is cleared so that the ERANGE test below sees only what strtoull set.
        errno = 0;
        if (isFloat) {
            FCurrent.Type = Tok::Float;
            // The digit text carries no sign, so the sign is applied after the conversion.
            FCurrent.Float = std::strtod(digits.c_str(), nullptr);
            if (negative)
                FCurrent.Float = -FCurrent.Float;
        } else {
            FCurrent.Type = Tok::Integer;
            unsigned long long v = std::strtoull(digits.c_str(), nullptr, 10);
            // The limit is 2^63-1, or one more when negative, so "-9223372036854775808" yields the
            // smallest int64 through 0 - v.
            if (errno == ERANGE || v > 9223372036854775807ULL + (negative ? 1 : 0))
                throw SyntaxError(FLine, "number " + digits + " too large");
            FCurrent.Int = negative ? std::int64_t(0 - v) : std::int64_t(v);
        }
    }

    // One string: quoted pieces and #nnn codes side by side ('a'#13#10'b').
    void ReadString()
    {
        int line = FLine;
        std::string out;
        std::uint32_t pendingHigh = 0; // first half of a UTF-16 surrogate pair
        auto flushHigh = [&] {
            if (pendingHigh) {
                AppendUtf8(out, 0xFFFD);
                pendingHigh = 0;
            }
        };
        // The pieces must touch: any other character, including a blank, ends the token, so a
        // blank between 'a' and #13 splits them into two string tokens.
        while (FPos < FText.size()) {
            char c = FText[FPos];
            if (c == '\'') {
                flushHigh();
                ++FPos;
                while (true) {
                    // A quoted piece may not cross a line break, and a doubled quote stands for
                    // one quote: 'it''s' gives it's.
                    if (FPos >= FText.size() || FText[FPos] == '\n' || FText[FPos] == '\r')
                        throw SyntaxError(line, "unterminated string");
                    char d = FText[FPos++];
                    if (d == '\'') {
                        if (FPos < FText.size() && FText[FPos] == '\'') {
                            out += '\'';
                            ++FPos;
                            continue;
                        }
                        break;
                    }
                    // Bytes inside quotes are copied unchanged, while #codes are encoded as UTF-8.
                    out += d;
                }
            } else if (c == '#') {
                ++FPos;
                std::uint32_t code = 0;
                std::size_t digits = 0;
                if (FPos < FText.size() && FText[FPos] == '$') {
                    ++FPos;
                    // A code is written as #nnn in decimal or #$hh in hex, with at most 8 digits,
                    // and codes above 0x10FFFF are rejected; #65 and #$41 give the same character.
                    while (FPos < FText.size() && HexDigit(FText[FPos]) >= 0 && digits < 8) {
                        code = code * 16 + std::uint32_t(HexDigit(FText[FPos++]));
                        ++digits;
                    }
                } else {
                    while (FPos < FText.size() && IsDigit(FText[FPos]) && digits < 8) {
                        code = code * 10 + std::uint32_t(FText[FPos++] - '0');
                        ++digits;
                    }
                }
                if (digits == 0 || code > 0x10FFFF)
                    throw SyntaxError(FLine, "invalid character code after '#'");
                // A high half waits for the low half that follows: #$D83D#$DE00 gives 0x10000 +
                // (0x3D << 10) + 0x200 = 0x1F600 as one code point. A lone low half, or a high
                // half followed by anything else, becomes U+FFFD.
                if (code >= 0xD800 && code <= 0xDBFF) {
                    flushHigh();
                    pendingHigh = code;
                } else if (code >= 0xDC00 && code <= 0xDFFF) {
                    if (pendingHigh) {
                        AppendUtf8(out, 0x10000 + ((pendingHigh - 0xD800) << 10) + (code - 0xDC00));
                        pendingHigh = 0;
                    } else {
                        AppendUtf8(out, 0xFFFD);
                    }
                } else {
                    flushHigh();
                    AppendUtf8(out, code);
                }
            } else {
                break;
            }
        }
        flushHigh();
        FCurrent.Type = Tok::String;
        FCurrent.Text = std::move(out);
        FCurrent.Line = line;
    }

    std::string_view FText;
    std::size_t FPos = 0;
    int FLine = 1;
    Token FCurrent;
};

class Parser {
public:
    explicit Parser(std::string_view text) : FLex(text) {}

    TFormObject ParseRoot()
    {
        // The text must hold exactly one top-level object, followed by the end of the text.
        TFormObject root = ParseObject();
        if (FLex.Current().Type != Tok::End)
            throw SyntaxError(FLex.Current().Line,
                              "end of file expected but " + Describe(FLex.Current()) + " found");
        return root;
    }

private:
    // Objects and values share the counter: each nested object, property value and list item takes
    // one level.
    static constexpr int MaxDepth = 200;

    std::string ExpectIdent(const char* what)
    {
        if (FLex.Current().Type != Tok::Ident)
            throw SyntaxError(FLex.Current().Line, std::string(what) + " expected but " +
                                                       Describe(FLex.Current()) + " found");
        return FLex.Take().Text;
    }

    std::string DottedName(const char* what)
    {
        // "Font.Style" becomes one name; blanks around the dots are allowed, since each part is a
        // separate token.
        std::string name = ExpectIdent(what);
        while (FLex.IsSymbol('.')) {
            FLex.Take();
            name += '.';
            name += ExpectIdent(what);
        }
        return name;
    }

    TFormObject ParseObject()
    {
        Depth guard(FDepth, FLex.Current().Line);
        TFormObject obj;
        obj.Line = FLex.Current().Line;
        if (!FLex.IsKeyword("object"))
            throw SyntaxError(obj.Line,
                              "'object' expected but " + Describe(FLex.Current()) + " found");
        FLex.Take();
        // "object Button1: TButton" sets both Name and ClassName, while "object TButton" sets only
        // the class and leaves Name empty.
        std::string first = ExpectIdent("object name");
        if (FLex.IsSymbol(':')) {
            FLex.Take();
            obj.Name = first;
            obj.ClassName = ExpectIdent("class name");
        } else {
            obj.ClassName = first; // an unnamed object
        }
        // Children and properties may be interleaved freely; each keeps the order it appears in
        // within its own list.
        while (!FLex.IsKeyword("end")) {
            if (FLex.Current().Type == Tok::End)
                throw SyntaxError(FLex.Current().Line,
                                  "'end' expected for object starting on line " +
                                      std::to_string(obj.Line));
            if (FLex.IsKeyword("object"))
                obj.Children.push_back(ParseObject());
            else if (FLex.IsKeyword("inherited") || FLex.IsKeyword("inline"))
                throw SyntaxError(FLex.Current().Line,
                                  "'" + FLex.Current().Text + "' objects are not supported");
            else
                obj.Properties.push_back(ParseProperty());
        }
        FLex.Take();
        return obj;
    }

    TFormProperty ParseProperty()
    {
        TFormProperty prop;
        prop.Line = FLex.Current().Line;
        prop.Path = DottedName("property name");
        FLex.Expect('=');
        prop.Value = ParseValue();
        return prop;
    }

    TFormValue ParseValue()
    {
        Depth guard(FDepth, FLex.Current().Line);
        TFormValue v;
        // t refers to the lexer's current token, which changes on every Take. Each case therefore
        // reads its data through Take's return value, and the symbol case reads c before taking
        // the token.
        const Token& t = FLex.Current();
        v.Line = t.Line;
        switch (t.Type) {
        case Tok::Integer:
            v.ValueKind = TFormValue::Kind::Integer;
            v.Int = FLex.Take().Int;
            return v;
        case Tok::Float:
            v.ValueKind = TFormValue::Kind::Float;
            v.Float = FLex.Take().Float;
            return v;
        case Tok::String:
            v.ValueKind = TFormValue::Kind::String;
            v.Text = FLex.Take().Text;
            // Strings joined with '+' form one value: 'ab' + 'cd' gives "abcd". Only another
            // string may follow a '+'.
            while (FLex.IsSymbol('+')) {
                FLex.Take();
                if (FLex.Current().Type != Tok::String)
                    throw SyntaxError(FLex.Current().Line, "string expected after '+' but " +
                                                               Describe(FLex.Current()) + " found");
                v.Text += FLex.Take().Text;
            }
            return v;
        case Tok::Ident:
            v.ValueKind = TFormValue::Kind::Ident;
            v.Text = DottedName("identifier");
            return v;
        case Tok::End:
            throw SyntaxError(t.Line, "value expected but end of file found");
        case Tok::Symbol:
            break;
        }
        char c = t.Text[0];
        if (c == '[') {
            v.ValueKind = TFormValue::Kind::Set;
            FLex.Take();
            // Elements are separated by commas and "[]" is empty; a trailing comma fails because
            // an identifier must follow each ','.
            if (!FLex.IsSymbol(']')) {
                while (true) {
                    v.Names.push_back(ExpectIdent("set element"));
                    if (FLex.IsSymbol(']'))
                        break;
                    FLex.Expect(',');
                }
            }
            FLex.Expect(']');
            return v;
        }
        if (c == '{') {
            v.ValueKind = TFormValue::Kind::Binary;
            // The current token is the '{', so ReadBinary starts right after it in the raw text.
            v.Bytes = FLex.ReadBinary();
            return v;
        }
        if (c == '(') {
            v.ValueKind = TFormValue::Kind::List;
            FLex.Take();
            // List items have no separators: (1 2 'x') holds three values, each parsed by
            // recursion, so lists may nest.
            while (!FLex.IsSymbol(')')) {
                if (FLex.Current().Type == Tok::End)
                    throw SyntaxError(v.Line, "')' expected to close the list");
                v.Items.push_back(ParseValue());
            }
            FLex.Take();
            return v;
        }
        if (c == '<') {
            v.ValueKind = TFormValue::Kind::Collection;
            FLex.Take();
            // "<>" is an empty collection. If the text ends before '>', the 'item' check reports
            // "end of file found".
            while (!FLex.IsSymbol('>')) {
                TFormItem item;
                item.Line = FLex.Current().Line;
                if (!FLex.IsKeyword("item"))
                    throw SyntaxError(item.Line,
                                      "'item' expected but " + Describe(FLex.Current()) + " found");
                FLex.Take();
                while (!FLex.IsKeyword("end")) {
                    if (FLex.Current().Type == Tok::End)
                        throw SyntaxError(FLex.Current().Line,
                                          "'end' expected for item starting on line " +
                                              std::to_string(item.Line));
                    item.Properties.push_back(ParseProperty());
                }
                FLex.Take();
                v.CollItems.push_back(std::move(item));
            }
            FLex.Take();
            return v;
        }
        throw SyntaxError(t.Line, "value expected but " + Describe(t) + " found");
    }

    // Bounds the nesting so a hostile file cannot exhaust the stack.
    struct Depth {
        Depth(int& depth, int line) : FDepth(depth)
        {
            // The counter is incremented before the check, and the destructor decrements it again
            // when the parse function returns or unwinds.
            if (++FDepth > MaxDepth)
                throw SyntaxError(line, "nesting too deep");
        }
        ~Depth() { --FDepth; }
        int& FDepth;
    };

    Lexer FLex;
    int FDepth = 0;
};

} // namespace

TFormParseResult ParseForm(std::string_view text, const std::string& fileName)
{
    TFormParseResult result;
    try {
        // Only SyntaxError is turned into Error text; any other exception propagates. Ok is set
        // only after the whole text has parsed. An example message is "form.txt:12: '=' expected
        // but 'Caption' found".
        Parser parser(text);
        result.Root = parser.ParseRoot();
        result.Ok = true;
    } catch (const SyntaxError& e) {
        result.Error = fileName + ":" + std::to_string(e.Line) + ": " + e.what();
    }
    return result;
}

} // namespace platform
