#pragma once

// Shell and file helpers of the fluent framework.

#include <cstdint>
#include <string>

namespace kfx {

// Opens FileName (a program, a document or a link) with the shell verb "open", shown, in the
// caller's folder; Parameters are split by the Windows command-line rules. Failures are not
// reported.
void ShellOpen(const std::string& FileName, const std::string& Parameters = std::string());

// Size in bytes of the first file that matches Path (the file name part may hold the wildcards
// "*" and "?"), or -1 when none does.
std::int64_t GetFileSize(const std::string& Path);

} // namespace kfx
