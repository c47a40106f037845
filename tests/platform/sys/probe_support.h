#pragma once

// Shared by the process tests of platform_sys and tav: where the probe program lives, what it
// wrote, and waiting for something another process does (with a generous deadline that only
// stops a broken test from hanging; no test measures time with it).

#include "tests/support/test_env.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace probe {

inline std::filesystem::path Program() { return test_support::BinaryDir() / "process_probe"; }

struct Dump {
    std::string cwd;
    std::vector<std::string> args;
};

// The record the probe writes: "cwd=..." then one "arg=..." line per argument.
inline Dump ReadDump(const std::filesystem::path& file)
{
    Dump dump;
    const std::string text = test_support::ReadFile(file);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        if (line.rfind("cwd=", 0) == 0)
            dump.cwd = line.substr(4);
        else if (line.rfind("arg=", 0) == 0)
            dump.args.push_back(line.substr(4));
        start = end + 1;
    }
    return dump;
}

template <typename Predicate> bool WaitFor(Predicate done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

inline bool WaitForFile(const std::filesystem::path& file)
{
    return WaitFor([&] { return std::filesystem::exists(file); });
}

} // namespace probe
