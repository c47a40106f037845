#pragma once

// The window's pictures as PNG bytes, compiled in at build time (tools/uninstaller_art): the
// cover (225 x 433), the welcome page's picture (80 x 75) and the success page's (45 x 45), each
// also drawn at twice the pixels (the 2x set) for scaled desktops.

#include <string_view>

namespace uninstaller {

std::string_view CoverPicture();
std::string_view WelcomePicture();
std::string_view SuccessPicture();
std::string_view CoverPicture2x();
std::string_view WelcomePicture2x();
std::string_view SuccessPicture2x();

struct TWindowPictures {
    std::string_view Cover, Welcome, Success;
};
// The set nearer to the screen's pixels at a display scale: the 2x one from 1.5x on. Both are
// drawn over the same logical areas.
TWindowPictures WindowPictures(double Scale);

} // namespace uninstaller
