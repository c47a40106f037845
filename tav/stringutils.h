#pragma once

// Small text helpers.

#include <string>
#include <vector>

namespace tav {

// "true" or "false".
std::string BoolToText(bool Value);

// The pieces of Text between the separators: an empty text gives no piece, a separator at the
// end gives an empty last piece, two in a row an empty piece between them.
std::vector<std::string> SplitText(const std::string& Text, char Separator);

} // namespace tav
