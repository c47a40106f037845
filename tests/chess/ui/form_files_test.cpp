// Every form file of the source tree, read from disk through the form reader by the class it
// names. The game's own files (under chess/) must also be compiled into the program; files of
// other programs are read here when this program knows their root class, and otherwise by the
// test program that links that class.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/form_resources.h"
#include "platform/core/reflection.h"
#include "platform/ui/forms.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> FormFilesUnder(const fs::path& Root)
{
    std::vector<fs::path> files;
    auto it = fs::recursive_directory_iterator(Root);
    for (; it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        // Build trees and hidden folders (the version control's own) hold no sources.
        if (it->is_directory() && (name.starts_with("build") || name.starts_with("."))) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && it->path().extension() == ".dfm")
            files.push_back(it->path());
    }
    return files;
}

struct RootObject {
    std::string Name;
    std::string ClassName;
};

RootObject RootOf(const std::string& Text)
{
    static const std::regex root(R"(^\s*(?:object|inherited|inline)\s+(\w*)\s*:\s*(\w+))",
                                 std::regex::icase);
    std::istringstream in(Text);
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
        if (std::regex_search(line, m, root))
            return {m[1], m[2]};
    return {};
}

TEST(FormFilesTest, EveryFormFileLoadsThroughItsRegisteredClass)
{
    const fs::path source = test_support::SourceRoot();
    const std::vector<fs::path> files = FormFilesUnder(source);
    ASSERT_FALSE(files.empty()) << "no form files under " << source;
    bool gameFiles = false;
    for (const fs::path& file : files) {
        const std::string relative = file.lexically_relative(source).generic_string();
        SCOPED_TRACE(relative);
        const bool game = relative.starts_with("chess/");
        gameFiles |= game;
        const std::string text = test_support::ReadFile(file);
        const RootObject root = RootOf(text);
        ASSERT_FALSE(root.ClassName.empty()) << relative << ": no root object";
        const platform::TClassInfo* cls = platform::GetClass(root.ClassName);
        if (!cls && !game)
            continue; // another program's form; its own tests read it
        ASSERT_NE(cls, nullptr) << relative << ": class " << root.ClassName << " not registered";
        ASSERT_TRUE(cls->CanCreate()) << relative << ": " << root.ClassName << " cannot be created";
        if (game) {
            EXPECT_NE(platform::FindFormResource(file.filename().string()), nullptr)
                << relative << " is not compiled into the game";
        }

        // The class reads its form by file name: hand it the file on disk.
        platform::RegisterFormResource(file.filename().string(), text);
        platform::TComponent* form = nullptr;
        try {
            form = cls->Create(platform::Application().Root());
        } catch (const std::exception& e) {
            ADD_FAILURE() << relative << ": " << e.what();
            continue;
        }
        EXPECT_EQ(form->Name(), root.Name) << relative << " was not the file read";
        EXPECT_GT(form->ComponentCount(), 0) << relative << ": nothing was created";
        form->Free();
    }
    EXPECT_TRUE(gameFiles) << "the game's form files were not found";
}

} // namespace
