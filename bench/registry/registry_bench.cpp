// bench_registry: the registry store with the inputs a careless or hostile user can make.
//   1. "regtool query" of one key holding 300,000 values. Budget: 1 s. A tenth of them is
//      queried too, to show the growth is linear.
//   2. Ten "regtool add" of keys 500 levels deep with names of 255 characters. Budget: each add
//      grows the hive by at most twice the length of the path it adds.
// Runs the real regtool in a private folder (PLATFORM_STATE_ROOT), so nothing of the user's is
// touched. Exit code 1 when over budget.
//
//   bench_registry [values]     (default 300000)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

double ChildCpu = 0;

int Run(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    ChildCpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// CPU seconds of the program run (user and system): on a shared, loaded machine far steadier
// than the wall time, which is printed beside it.
double Seconds(const std::vector<std::string>& argv, int& code, double& wall)
{
    const auto start = std::chrono::steady_clock::now();
    code = Run(argv);
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return ChildCpu;
}

} // namespace

int main(int argc, char** argv)
{
    const int values = argc > 1 ? std::atoi(argv[1]) : 300000;
    const fs::path root =
        fs::temp_directory_path() / ("bench_registry_" + std::to_string(getpid()));
    fs::create_directories(root / "registry");
    setenv("PLATFORM_STATE_ROOT", root.c_str(), 1);
    bool ok = true;

    int code = 0;
    double wall = 0;
    const auto queryOf = [&](int count) {
        {
            std::ofstream hive(root / "registry" / "HKEY_CURRENT_USER.reg", std::ios::binary);
            hive << "Windows Registry Editor Version "
                    "5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Many]\r\n";
            for (int i = 0; i < count; ++i)
                hive << "\"value" << i << "\"=dword:" << std::hex << i << std::dec << "\r\n";
        }
        // The first access adds the keys a new hive starts with: that write is not the query's.
        Seconds({REGTOOL_PATH, "query", "HKCU\\Software\\Many"}, code, wall);
        return Seconds({REGTOOL_PATH, "query", "HKCU\\Software\\Many"}, code, wall);
    };
    // A tenth of the values first: a linear query takes about ten times as long for all.
    const double tenth = queryOf(values / 10);
    const double query = queryOf(values);
    const bool queryOk = code == 0 && query <= 1.0;
    ok = ok && queryOk;
    std::printf("regtool query, %d values: %.3f s CPU, %.3f s wall (budget 1 s CPU)%s\n", values,
                query, wall,
                queryOk     ? ""
                : code != 0 ? "  FAILED"
                            : "  OVER");
    std::printf("regtool query, %d values: %.3f s CPU (x%.1f for ten times the values)\n",
                values / 10, tenth, tenth > 0 ? query / tenth : 0.0);

    // Growth is measured from a hive as the store writes it (the one above was written by hand).
    Run({REGTOOL_PATH, "add", "HKCU\\Software\\Warm", "/f"});

    std::uintmax_t worst = 0, worstPath = 1;
    double slowest = 0;
    for (int add = 0; add < 10; ++add) {
        std::string path = "HKCU\\Software\\Deep" + std::to_string(add);
        for (int level = 0; level < 500; ++level)
            path += "\\" + std::string(254, char('a' + add)) + char('0' + level % 10);
        const auto before = fs::file_size(root / "registry" / "HKEY_CURRENT_USER.reg");
        slowest = std::max(slowest, Seconds({REGTOOL_PATH, "add", path, "/f"}, code, wall));
        if (code != 0) {
            std::printf("regtool add %d failed with %d\n", add, code);
            ok = false;
            break;
        }
        const auto growth = fs::file_size(root / "registry" / "HKEY_CURRENT_USER.reg") - before;
        if (growth * worstPath > worst * path.size()) {
            worst = growth;
            worstPath = path.size();
        }
    }
    const double ratio = double(worst) / double(worstPath);
    ok = ok && ratio <= 2.0;
    std::printf("regtool add of 500 x 255-character levels: growth %.2f x the path (budget 2), "
                "slowest add %.3f s CPU, hive %.1f MB%s\n",
                ratio, slowest,
                fs::file_size(root / "registry" / "HKEY_CURRENT_USER.reg") / 1048576.0,
                ratio <= 2.0 ? "" : "  OVER");
    fs::remove_all(root);
    return ok ? 0 : 1;
}
