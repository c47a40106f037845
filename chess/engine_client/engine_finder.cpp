/*
 * Lists the engines a player can pick by checking fixed file names for execute permission. It
 * first looks for the built-in engine in the game's program folder. It then looks for stockfish
 * and gnuchess in the absolute PATH folders, followed by the usual games folders.
 * FindInstalledEngines only supplies the running program's folder and the environment's PATH to
 * FindEngines, which does the lookup through Which.
 */
#include "chess/engine_client/engine_finder.h"

#include <cstdlib>
#include <unistd.h>

#include "platform/sys/process_cmdline.h"

namespace chess {

namespace {

bool IsExecutableFile(const std::string& path)
{
    // The empty check keeps access from being asked about an empty path.
    return !path.empty() && ::access(path.c_str(), X_OK) == 0;
}

// The first folder of searchPath, then of `extra`, that holds an executable `name`.
std::string Which(const std::string& name, const std::string& searchPath,
                  const std::vector<std::string>& extra)
{
    std::vector<std::string> folders;
    std::size_t start = 0;
    // The `<=` lets a trailing empty entry be seen. For example, "/usr/bin::bin" yields
    // "/usr/bin", "" and "bin", and only "/usr/bin" is kept.
    while (start <= searchPath.size()) {
        const std::size_t end = searchPath.find(':', start);
        const std::string folder =
            searchPath.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Only absolute folders: an empty or relative PATH entry would mean the current folder.
        if (!folder.empty() && folder[0] == '/')
            folders.push_back(folder);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    folders.insert(folders.end(), extra.begin(), extra.end());
    for (const std::string& folder : folders) {
        // A slash is added only when the folder lacks one: "/usr/games/" and "/usr/games" both
        // give "/usr/games/stockfish".
        const std::string path = folder + (folder.back() == '/' ? "" : "/") + name;
        if (IsExecutableFile(path))
            return path;
    }
    return {};
}

} // namespace

std::vector<EngineInfo> FindEngines(const std::string& programFolder, const std::string& searchPath)
{
    std::vector<EngineInfo> engines;
    if (!programFolder.empty()) {
        const std::string builtIn =
            programFolder + (programFolder.back() == '/' ? "" : "/") + BuiltInEngineFile;
        if (IsExecutableFile(builtIn))
            engines.push_back({"builtin", "Chess engine", builtIn, {}, true});
    }
    const std::vector<std::string> games = {"/usr/games", "/usr/local/games"};
    // PATH folders are tried before the games folders, so a stockfish found through PATH wins.
    if (const std::string path = Which("stockfish", searchPath, games); !path.empty())
        engines.push_back({"stockfish", "Stockfish", path, {}, false});
    if (const std::string path = Which("gnuchess", searchPath, games); !path.empty())
        engines.push_back({"gnuchess", "GNU Chess", path, {"-u"}, false});
    return engines;
}

std::vector<EngineInfo> FindInstalledEngines()
{
    std::string folder = platform::ProgramFile();
    // Keeps the trailing slash, e.g. "/opt/chess/bin/chess" gives "/opt/chess/bin/". With no
    // slash, npos + 1 wraps to 0, the folder is empty, and the built-in engine is skipped.
    folder = folder.substr(0, folder.find_last_of('/') + 1);
    const char* path = std::getenv("PATH");
    // An unset PATH becomes an empty list, so only the games folders are searched.
    return FindEngines(folder, path ? path : "");
}

} // namespace chess
