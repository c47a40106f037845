/*
 * Finds the first command-line parameter that is not a switch and imports that file into the
 * history. Any exception while reading is shown through Host.MakeError and returns false.
 * Otherwise the result is whatever History.Import returns.
 */
#include "chess/ui/game_file_argument.h"

#include "chess/storage/saved_record.h"
#include "chess/ui/game_history.h"
#include "platform/sys/process_cmdline.h"
#include "platform/sys/user_files.h"

#include <exception>

namespace chess {

std::optional<std::string> GameFileArgument()
{
    for (int i = 1; i <= platform::ParamCount(); ++i) {
        const std::string param = platform::ParamStr(i);
        // Empty parameters are skipped as well as switches.
        if (param.empty() || param[0] == '-' || param == "/debug")
            continue;
        return param;
    }
    return std::nullopt;
}

bool OpenGameFileArgument(TGameHistory& History, IGameHost& Host)
{
    const std::optional<std::string> file = GameFileArgument();
    if (!file)
        return false;
    std::string text;
    try {
        text = platform::ReadUserFile(*file, SavedRecordMaxBytes);
    } catch (const std::exception& e) {
        Host.MakeError(ImportErrorTitle, e.what());
        return false;
    }
    return History.Import(text);
}

} // namespace chess
