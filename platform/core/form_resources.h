#pragma once

// Form files compiled into the executable (project_embed_forms in CMake registers them at
// start-up). They are found by file name ("GameForm.dfm") or by its stem ("GameForm").

#include <string>
#include <string_view>
#include <vector>

namespace platform {

void RegisterFormResource(std::string fileName, std::string_view text);
// nullptr when no embedded form has that name; case-insensitive.
const std::string* FindFormResource(std::string_view name);
// The file name the resource was registered under ("GameForm.dfm").
std::string FormResourceFileName(std::string_view name);
std::vector<std::string> FormResourceNames();

} // namespace platform
