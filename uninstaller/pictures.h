#pragma once

// The window's pictures as PNG bytes, compiled in at build time (tools/uninstaller_art): the
// cover (225 x 433), the welcome page's picture (80 x 75) and the success page's (45 x 45).

#include <string_view>

namespace uninstaller {

std::string_view CoverPicture();
std::string_view WelcomePicture();
std::string_view SuccessPicture();

} // namespace uninstaller
