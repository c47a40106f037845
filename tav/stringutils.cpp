/*
 * Text helpers: a bool as text, and a split that keeps empty pieces.
 */
#include "tav/stringutils.h"

namespace tav {

std::string BoolToText(bool Value) { return Value ? "true" : "false"; }

// Example: "a,,b," split on ',' gives "a", "", "b" and "".
std::vector<std::string> SplitText(const std::string& Text, char Separator)
{
    std::vector<std::string> result;
    if (Text.empty())
        return result;
    std::size_t start = 0;
    for (;;) {
        const std::size_t found = Text.find(Separator, start);
        if (found == std::string::npos) {
            result.push_back(Text.substr(start));
            return result;
        }
        result.push_back(Text.substr(start, found - start));
        start = found + 1;
    }
}

} // namespace tav
