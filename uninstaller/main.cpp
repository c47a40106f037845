#include "platform/sys/process_cmdline.h"
#include "uninstaller/main_unit.h"

int main(int argc, char** argv)
{
    platform::SetCommandLine(argc, argv);
    return uninstaller::RunUninstaller();
}
