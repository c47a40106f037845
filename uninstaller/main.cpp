#include "platform/sys/process_cmdline.h"
#include "platform/ui/backend.h"
#include "uninstaller/main_unit.h"

int main(int argc, char** argv)
{
    platform::SetCommandLine(argc, argv);
    // Also for the temporary copy, whose file has another name.
    platform::backend::SetWindowClass("TavsUninstaller");
    return uninstaller::RunUninstaller();
}
