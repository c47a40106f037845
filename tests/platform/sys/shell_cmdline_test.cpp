/*
 * Tests splitting a command line into arguments by the Windows rules, and the reverse: quoting one
 * argument, or joining several, so that splitting gives them back unchanged. Quoting is expected
 * to leave plain arguments and backslash paths alone, and to wrap empty arguments and ones
 * containing blanks or quotes.
 */
#include "platform/sys/shell_cmdline.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

struct SplitCase {
    std::string text;
    std::vector<std::string> args;
};

TEST(ShellCmdline, SplitsByTheWindowsRules)
{
    // Blanks and tabs separate arguments only outside quotes, and quoted and unquoted pieces join
    // into one argument. A lone "" yields an empty argument, and an unterminated quote runs to the
    // end of the text.
    const std::vector<SplitCase> cases = {
        {"", {}},
        {"   \t ", {}},
        {"a b\tc", {"a", "b", "c"}},
        {"  lead  trail  ", {"lead", "trail"}},
        {R"(/PID "123")", {"/PID", "123"}},
        {R"("C:\Program Files\App\InstallReport.ini")",
         {R"(C:\Program Files\App\InstallReport.ini)"}},
        {R"(a"b c"d)", {"ab cd"}},
        {R"("" x)", {"", "x"}},
        {R"(a\\b)", {R"(a\\b)"}},      // backslashes not before a quote are literal
        {R"(a\"b)", {R"(a"b)"}},       // 2n+1: literal quote
        {R"(a\\"b c")", {R"(a\b c)"}}, // 2n: half the backslashes, the quote acts
        {R"(a\\\"b)", {R"(a\"b)"}},    // 3 -> one backslash and a quote
        {R"("a""b")", {R"(a"b)"}},     // two quotes inside quotes: one literal quote
        {R"("unterminated x)", {"unterminated x"}},
        {R"(trailing\)", {R"(trailing\)"}},
        {"ünï cödé", {"ünï", "cödé"}},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(SplitCommandLine(c.text), c.args) << "text: " << c.text;
}

TEST(ShellCmdline, QuotedArgumentsSplitBackUnchanged)
{
    const std::vector<std::string> args = {"plain",
                                           "with blank",
                                           "",
                                           R"(quo"te)",
                                           R"(\)",
                                           R"(end\)",
                                           R"(C:\Program Files\)",
                                           R"(\\"\)",
                                           "/slash",
                                           "tab\there",
                                           "ünïcödé",
                                           "$(touch x); rm -rf ~ | cat &",
                                           "'single'"};
    // Each argument must survive QuoteArgument followed by SplitCommandLine on its own, and the
    // whole list must survive JoinCommandLine; shell metacharacters and single quotes get no
    // special meaning.
    for (const std::string& arg : args)
        EXPECT_EQ(SplitCommandLine(QuoteArgument(arg)), std::vector<std::string>{arg})
            << "argument: " << arg;
    EXPECT_EQ(SplitCommandLine(JoinCommandLine(args)), args);
}

TEST(ShellCmdline, QuotesOnlyWhatNeedsIt)
{
    EXPECT_EQ(QuoteArgument("-r"), "-r");
    EXPECT_EQ(QuoteArgument(R"(C:\dir\file)"), R"(C:\dir\file)");
    EXPECT_EQ(QuoteArgument("a b"), "\"a b\"");
    EXPECT_EQ(QuoteArgument(""), "\"\"");
    EXPECT_EQ(QuoteArgument(R"(a"b)"), R"("a\"b")");
    // The trailing backslash is doubled so that it does not escape the closing quote.
    EXPECT_EQ(QuoteArgument(R"(dir with blank\)"), R"("dir with blank\\")");
}

} // namespace
} // namespace platform
