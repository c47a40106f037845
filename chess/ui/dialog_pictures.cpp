#include "chess/ui/dialog_pictures.h"

#include "chess/storage/settings.h"
#include "platform/sys/files.h"

namespace chess {

void LoadDialogPicture(platform::TPicture& Picture, const std::string& FileName)
{
    try {
        Picture.LoadFromFile(
            platform::NativePath(std::string(DefaultTexturesFolder) + "\\" + FileName));
    } catch (const std::exception&) {
    }
}

} // namespace chess
