// bench_uninstall: how long a silent uninstall of an install folder of 10,000 files in 500
// folders takes, next to "rm -rf" of an identical tree, in the same run and on the same file
// system. The uninstaller's time is the whole program (start, report, safety checks, steps);
// the budget is 1.2 times rm -rf. Runs in a private folder with its own HOME, XDG folders and
// registry store, so nothing of the user's is touched. Exit code 1 when over budget.
//
//   bench_uninstall [rounds]     (default 5; the median of each side is compared)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int Folders = 500;
constexpr int FilesPerFolder = 20;
constexpr double Budget = 1.2;

void MakeTree(const fs::path& root)
{
    const std::string content(512, 'x');
    for (int d = 0; d < Folders; ++d) {
        // Ten top folders of fifty, like an application's assets and libraries.
        const fs::path folder =
            root / ("group" + std::to_string(d / 50)) / ("folder" + std::to_string(d));
        fs::create_directories(folder);
        for (int f = 0; f < FilesPerFolder; ++f)
            std::ofstream(folder / ("file" + std::to_string(f) + ".dat"), std::ios::binary)
                << content;
    }
}

int Run(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double TimeMs(const std::vector<std::string>& argv, int& code)
{
    const auto start = std::chrono::steady_clock::now();
    code = Run(argv);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/bench-uninstall-XXXXXX";
    if (!mkdtemp(templ.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    const fs::path root = templ;
    const fs::path home = root / "home";
    fs::create_directories(home / "tmp");
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
    setenv("TMPDIR", (home / "tmp").c_str(), 1);
    setenv("PLATFORM_STATE_ROOT", (root / "state").c_str(), 1);
    setenv("PLATFORM_UI_BACKEND", "headless", 1);

    const fs::path install = root / "Programs/Tavrin Software/Big";
    const fs::path copy = root / "Programs/Tavrin Software/Copy";
    const fs::path report = root / "InstallReport.ini";
    std::ofstream(report, std::ios::binary)
        << "[Report]\r\nReport Version=1.0.0\r\n[Application]\r\nName=Big\r\nInstall Path="
        << install.string() << "\r\n[Installation]\r\nUser Install=1\r\n";

    std::vector<double> rm, uninstall;
    for (int round = 0; round < rounds; ++round) {
        MakeTree(install);
        MakeTree(copy);
        int rmCode = 0, code = 0;
        const std::vector<std::string> rmArgs{"/bin/rm", "-rf", copy.string()};
        const std::vector<std::string> unArgs{UNINSTALLER_PATH, "-silent", "-r", report.string()};
        // Alternate which goes first, so that neither always meets a warmer cache.
        if (round % 2 == 0) {
            rm.push_back(TimeMs(rmArgs, rmCode));
            uninstall.push_back(TimeMs(unArgs, code));
        } else {
            uninstall.push_back(TimeMs(unArgs, code));
            rm.push_back(TimeMs(rmArgs, rmCode));
        }
        if (code != 0 || rmCode != 0 || fs::exists(install) || fs::exists(copy)) {
            std::fprintf(stderr, "round %d: a tree was not removed (exit code %d)\n", round, code);
            fs::remove_all(root);
            return 2;
        }
    }
    fs::remove_all(root);

    const double rmMs = Median(rm), unMs = Median(uninstall);
    const double ratio = unMs / rmMs;
    std::printf("tree: %d files in %d folders, %d rounds (medians)\n", Folders * FilesPerFolder,
                Folders, rounds);
    std::printf("rm -rf                        %8.1f ms\n", rmMs);
    std::printf("TavsUninstaller -silent       %8.1f ms\n", unMs);
    std::printf("ratio %.2f (budget %.2f): %s\n", ratio, Budget, ratio <= Budget ? "ok" : "OVER");
    return ratio <= Budget ? 0 : 1;
}
