#pragma once

// What the blur benchmarks share: a desktop-like picture, and ImageMagick's `convert` on one
// thread as the reference to compare with.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/gfx/graphics.h"

namespace bench {

constexpr int kDesktopWidth = 1920;
constexpr int kDesktopHeight = 1080;

// Smooth gradients with sharp-edged shapes: something like a wallpaper with windows on it.
inline platform::TBitmap DesktopPicture()
{
    platform::TBitmap b;
    b.SetPixelFormat(platform::TPixelFormat::pf24bit);
    b.SetSize(kDesktopWidth, kDesktopHeight);
    for (int y = 0; y < kDesktopHeight; ++y) {
        std::uint8_t* row = b.ScanLine(y);
        for (int x = 0; x < kDesktopWidth; ++x) {
            const bool box = (x / 240 + y / 180) % 3 == 0;
            row[x * 4 + 0] = static_cast<std::uint8_t>(box ? 240 : x * 255 / kDesktopWidth);
            row[x * 4 + 1] = static_cast<std::uint8_t>(box ? 235 : y * 255 / kDesktopHeight);
            row[x * 4 + 2] = static_cast<std::uint8_t>(box ? 230 : (x ^ y) & 0xFF);
        }
    }
    b.PixelsChanged();
    return b;
}

// The picture as a PPM file in the temporary folder (named after `prefix` and this process);
// empty when it cannot be written.
inline std::string WriteDesktopPpm(const std::string& prefix)
{
    const std::string p = (std::filesystem::temp_directory_path() /
                           (prefix + "_" + std::to_string(getpid()) + ".ppm"))
                              .string();
    const platform::TBitmap b = DesktopPicture();
    FILE* f = std::fopen(p.c_str(), "wb");
    if (!f)
        return {};
    std::fprintf(f, "P6\n%d %d\n255\n", kDesktopWidth, kDesktopHeight);
    std::vector<std::uint8_t> row(kDesktopWidth * 3);
    for (int y = 0; y < kDesktopHeight; ++y) {
        const std::uint8_t* in = b.ScanLine(y);
        for (int x = 0; x < kDesktopWidth; ++x) {
            row[x * 3 + 0] = in[x * 4 + 2];
            row[x * 3 + 1] = in[x * 4 + 1];
            row[x * 3 + 2] = in[x * 4 + 0];
        }
        std::fwrite(row.data(), 1, row.size(), f);
    }
    std::fclose(f);
    return p;
}

// Seconds of wall time for `convert args` on one thread, or -1 when it could not run.
inline double RunConvert(const std::vector<std::string>& args)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("MAGICK_THREAD_LIMIT=", 0) != 0)
            env.emplace_back(*e);
    env.emplace_back("MAGICK_THREAD_LIMIT=1");
    std::vector<std::string> all{"convert"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv, envp;
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "convert", nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double>(end - start).count();
}

} // namespace bench
