#pragma once

// Every test program runs each test case in a fresh folder: HOME, the XDG folders, TMPDIR and
// the platform state root (registry store, data folders) all point inside it, the UI backend is
// the headless one and sound goes to the recording null device. Nothing a test does can touch
// the real user's files.

#include <filesystem>
#include <string>

namespace test_support {

// The folder that holds this process's isolated home, temp and state folders.
const std::filesystem::path& TestRoot();

// Shortcuts into TestRoot().
std::filesystem::path HomeDir();
std::filesystem::path TempDir();

// Source tree paths, for fixtures under tests/data and tools under build/bin.
std::filesystem::path SourceRoot();
std::filesystem::path BinaryDir();

// Reads a whole file; empty when it does not exist.
std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

// Called once by the test main before any test runs.
void IsolateEnvironment();

} // namespace test_support
