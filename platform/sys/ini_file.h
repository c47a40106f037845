#pragma once

// INI files with the semantics of the Windows profile functions: section and key names compare
// without regard to case, every read looks at the file as it is on disk, every write reaches the
// disk at once (through the atomic write), the first write creates the file and the section.
// Lines end in CR LF. Comments, blank lines and lines we do not understand are kept when the
// file is rewritten; a broken line (a "[" without "]", a line without "=") is skipped on reading.

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

class TIniFile {
public:
    explicit TIniFile(std::string fileName);

    const std::string& FileName() const { return FFileName; }

    std::string ReadString(const std::string& section, const std::string& ident,
                           const std::string& defaultValue) const;
    // Decimal, or hex written "0x1F" / "$1F"; anything else gives the default.
    int ReadInteger(const std::string& section, const std::string& ident, int defaultValue) const;
    // Any integer other than 0 is true.
    bool ReadBool(const std::string& section, const std::string& ident, bool defaultValue) const;

    void WriteString(const std::string& section, const std::string& ident,
                     const std::string& value);
    void WriteInteger(const std::string& section, const std::string& ident, int value);
    void WriteBool(const std::string& section, const std::string& ident, bool value); // 1 or 0

    bool SectionExists(const std::string& section) const;
    // How many times the section's header occurs (reads use the first).
    std::size_t SectionCount(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& ident) const;
    std::vector<std::string> ReadSection(const std::string& section) const; // key names
    std::vector<std::string> ReadSections() const;
    // key=value lines of one section, as the file holds them
    std::vector<std::string> ReadSectionValues(const std::string& section) const;
    void EraseSection(const std::string& section);
    void DeleteKey(const std::string& section, const std::string& ident);

    // Nothing is buffered; kept for callers written against the buffered variant.
    void UpdateFile() {}

private:
    std::string FFileName;
};

} // namespace platform
