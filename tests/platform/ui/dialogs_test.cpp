/*
 * Checks that Execute on TFileOpenDialog asks the hook set by SetFileDialogHook and passes it the
 * dialog's title. An answered path confirms and becomes FileName, and a nullopt answer cancels.
 * The hook is cleared at the end so no later test meets it.
 */
#include <gtest/gtest.h>

#include "platform/ui/dialogs.h"
#include "platform/ui/forms.h"

using namespace platform;

TEST(FileOpenDialogTest, ScriptedAnswersConfirmOrCancel)
{
    TFileOpenDialog dialog(nullptr);
    dialog.SetOptions({fdoPickFolders});
    dialog.SetTitle("Textures");
    std::string askedTitle;
    SetFileDialogHook([&](const std::string& title, const std::string&) {
        askedTitle = title;
        return std::optional<std::string>("/tmp/textures");
    });
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), "/tmp/textures");
    EXPECT_EQ(askedTitle, "Textures");

    SetFileDialogHook([](const std::string&, const std::string&) { return std::nullopt; });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), "/tmp/textures"); // a cancel keeps the previous choice
    SetFileDialogHook(nullptr);
}
