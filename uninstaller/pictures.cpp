/*
 * Returns the 2x picture set from the platform's double-pictures scale upward, and the 1x set
 * below it.
 */
#include "uninstaller/pictures.h"

#include "platform/ui/display_scale.h"

namespace uninstaller {

TWindowPictures WindowPictures(double Scale)
{
    if (Scale >= platform::DoublePicturesScale)
        return {CoverPicture2x(), WelcomePicture2x(), SuccessPicture2x()};
    return {CoverPicture(), WelcomePicture(), SuccessPicture()};
}

} // namespace uninstaller
