/*
 * Loads a dialog picture from the default textures folder in the file version for the current
 * display scale, and swallows any std::exception the loading throws.
 */
#include "chess/ui/dialog_pictures.h"

#include "chess/storage/settings.h"
#include "chess/storage/textures.h"
#include "platform/sys/files.h"
#include "platform/ui/display_scale.h"

namespace chess {

void LoadDialogPicture(platform::TPicture& Picture, const std::string& FileName)
{
    try {
        Picture.LoadFromFile(platform::NativePath(
            TextureFileToRead(DefaultTexturesFolder, "\\" + FileName, platform::DisplayScale())));
    } catch (const std::exception&) {
    }
}

} // namespace chess
