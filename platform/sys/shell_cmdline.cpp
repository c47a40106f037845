/*
 * Converts between one command-line text and an argument vector under the quoting rules in the
 * header. SplitCommandLine walks the text once and tracks whether it is inside quotes.
 * QuoteArgument writes an argument so that splitting gives it back unchanged, and JoinCommandLine
 * applies it to each element. None of them keeps state.
 */
#include "platform/sys/shell_cmdline.h"

namespace platform {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

} // namespace

std::vector<std::string> SplitCommandLine(std::string_view text)
{
    std::vector<std::string> result;
    std::size_t i = 0;
    const std::size_t n = text.size();
    for (;;) {
        while (i < n && IsBlank(text[i]))
            ++i;
        // Trailing blanks end the loop here, so they never make an empty argument. A lone "" still
        // makes one, because its quotes enter the inner loop.
        if (i >= n)
            break;
        std::string arg;
        bool quoted = false;
        while (i < n) {
            const char c = text[i];
            if (!quoted && IsBlank(c))
                break;
            if (c == '\\') {
                std::size_t slashes = 0;
                while (i < n && text[i] == '\\') {
                    ++slashes;
                    ++i;
                }
                if (i < n && text[i] == '"') {
                    // Three backslashes and a quote give one backslash and a literal quote. Two
                    // give one backslash, and the quote then toggles quoting.
                    arg.append(slashes / 2, '\\');
                    if (slashes % 2 == 1) {
                        arg += '"';
                        ++i;
                    }
                    // An even count leaves the quote to act on the next round.
                } else {
                    arg.append(slashes, '\\');
                }
                continue;
            }
            if (c == '"') {
                // Inside quotes, "" gives one literal quote and quoting stays on.
                if (quoted && i + 1 < n && text[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            arg += c;
            ++i;
        }
        result.push_back(std::move(arg));
    }
    return result;
}

std::string QuoteArgument(std::string_view argument)
{
    const bool needsQuotes =
        argument.empty() || argument.find_first_of(" \t\n\v\"") != std::string_view::npos;
    if (!needsQuotes)
        return std::string(argument);
    std::string out = "\"";
    std::size_t slashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++slashes;
            continue;
        }
        if (c == '"') {
            // Backslashes before a quote are doubled and one more escapes it, so a\"b is written
            // as a\\\"b.
            out.append(slashes * 2 + 1, '\\');
            out += '"';
        } else {
            out.append(slashes, '\\');
            out += c;
        }
        slashes = 0;
    }
    // Backslashes before the closing quote must not escape it.
    out.append(slashes * 2, '\\');
    out += '"';
    return out;
}

std::string JoinCommandLine(const std::vector<std::string>& arguments)
{
    std::string out;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0)
            out += ' ';
        out += QuoteArgument(arguments[i]);
    }
    return out;
}

} // namespace platform
