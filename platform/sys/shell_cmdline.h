#pragma once

// Windows command-line texts. The programs pass parameters on to each other as one text (the
// way the shell of the platform they were written for takes them); here that text is split
// into an argument vector by the same rules, so nothing ever goes through a POSIX shell.
//
// Splitting: blanks and tabs separate arguments outside double quotes; a double quote starts or
// ends a quoted part; 2n backslashes before a quote give n backslashes and the quote acts,
// 2n+1 backslashes give n backslashes and a literal quote; backslashes elsewhere are literal;
// inside a quoted part two quotes in a row give one literal quote.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The arguments of a parameter text (no program name at the front).
std::vector<std::string> SplitCommandLine(std::string_view text);

// One argument written so that SplitCommandLine gives it back unchanged: as it stands when it
// has no blank, tab or quote and is not empty, else in double quotes with the quotes and the
// backslashes before them escaped.
std::string QuoteArgument(std::string_view argument);

// The arguments quoted and joined by single blanks.
std::string JoinCommandLine(const std::vector<std::string>& arguments);

} // namespace platform
