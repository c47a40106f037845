/*
 * Tests SplitText's cutting of text at a separator and BoolToText's spelling of booleans as
 * lowercase words.
 */
#include "tav/stringutils.h"

#include <gtest/gtest.h>

namespace tav {
namespace {

TEST(StringUtils, SplitText)
{
    using Pieces = std::vector<std::string>;
    // An empty text gives no pieces, and each separator adds one more piece, so "\r" alone gives
    // two empty ones.
    const std::vector<std::pair<std::string, Pieces>> cases = {
        {"", {}},         {"one", {"one"}},           {"a\rb", {"a", "b"}}, {"a\r", {"a", ""}},
        {"\r", {"", ""}}, {"a\r\rb", {"a", "", "b"}}, {"\ra", {"", "a"}},
    };
    for (const auto& [text, pieces] : cases)
        EXPECT_EQ(SplitText(text, '\r'), pieces);
}

TEST(StringUtils, BoolToText)
{
    EXPECT_EQ(BoolToText(true), "true");
    EXPECT_EQ(BoolToText(false), "false");
}

} // namespace
} // namespace tav
