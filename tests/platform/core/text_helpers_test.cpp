/*
 * Tests the UTF-8 decoder, encoder and length counter against a table of valid and malformed byte
 * sequences, then round-trips a sample of every Unicode scalar value. A second test checks that
 * case-insensitive comparison and case conversion touch only ASCII letters.
 */
#include "platform/core/ascii.h"
#include "platform/core/utf8.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// DecodeUtf8 advances i through its reference parameter; the loop ends only because every call
// moves i forward by at least one byte.
std::u32string Decode(std::string_view s)
{
    std::u32string out;
    for (std::size_t i = 0; i < s.size();)
        out += DecodeUtf8(s, i);
    return out;
}

TEST(Utf8, DecodesOnlyTheShortestWellFormedSequences)
{
    // As the expected strings show, each byte of a rejected sequence yields its own U+FFFD, so a
    // four-byte sequence above the Unicode range gives four.
    const struct {
        const char* name;
        std::string bytes;
        std::u32string chars;
    } cases[] = {
        {"ascii", "aZ~", U"aZ~"},
        {"two bytes", "\xC3\xBC", U"\u00FC"},
        {"three bytes", "\xE2\x82\xAC", U"\u20AC"},
        {"four bytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
        {"highest", "\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"overlong NUL", "\xC0\x80", U"\uFFFD\uFFFD"},
        {"overlong slash", "\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},
        {"overlong four", "\xF0\x80\x80\x41", U"\uFFFD\uFFFD\uFFFDA"},
        {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"stray continuation", "\x80x", U"\uFFFDx"},
        {"truncated at the end", "a\xE2\x82", U"a\uFFFD\uFFFD"},
        {"cut by ASCII", "\xE2\x82x", U"\uFFFD\uFFFDx"},
        {"never valid", "\xFF\xFE", U"\uFFFD\uFFFD"},
        {"embedded NUL", std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(c.bytes), c.chars);
        // Utf8Length must count exactly as Decode does, rejected bytes included.
        EXPECT_EQ(Utf8Length(c.bytes), c.chars.size());
    }
    // Every scalar value survives encoding and decoding.
    for (char32_t c = 0; c <= 0x10FFFF; c += (c < 0x11000 ? 1 : 97)) {
        // Surrogate code points are not scalar values, so they are skipped; above 0x11000 the step
        // is 97, so only a sample of higher values is tried.
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        // ASSERT stops at the first failing value, and the code point is printed in hex.
        ASSERT_EQ(Decode(Utf8(c)), std::u32string(1, c)) << std::hex << unsigned(c);
    }
}

TEST(Ascii, FoldsOnlyAsciiLettersWhateverTheLocale)
{
    // "[" and "{" differ only in the bit that separates ASCII case, as do "@" and "`", yet neither
    // pair is letters, so they must not match.
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"Software", "SOFTWARE", true},
        {"a-Z_0", "A-z_0", true},
        {"\xC3\xBC", "\xC3\x9C", false},
        {"[", "{", false},
        {"@", "`", false},
        {"ab", "abc", false},
        {"", "", true},
        {"I", "i", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SameText(c.a, c.b), c.same) << c.a << " / " << c.b;
    // Bytes above ASCII pass through both conversions unchanged.
    EXPECT_EQ(LowerCase("PNG.Gif \xC3\x9C"), "png.gif \xC3\x9C");
    EXPECT_EQ(UpperCase("png.gif \xC3\xBC"), "PNG.GIF \xC3\xBC");
}

} // namespace
