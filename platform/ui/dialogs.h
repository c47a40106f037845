#pragma once

// The folder picker, and the kinds of buttons a message dialog offers. The picker asks the
// desktop's own folder chooser (zenity) where there is one, and falls back to a small chooser
// of its own; tests answer it through a hook without showing anything.

#include <functional>
#include <optional>
#include <string>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace platform {

// The buttons of a message dialog, in their order; a set of them is 16 bits (bit n: kind n).
enum TMsgDlgBtn : std::uint8_t {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
    mbClose
};
PLATFORM_ENUM(TMsgDlgBtn, "mbYes", "mbNo", "mbOK", "mbCancel", "mbAbort", "mbRetry", "mbIgnore",
              "mbAll", "mbNoToAll", "mbYesToAll", "mbHelp", "mbClose")
using TMsgDlgButtons = TSet<TMsgDlgBtn>;
constexpr int kMsgDlgBtnCount = 12;

enum TFileDialogOption : std::uint8_t {
    fdoOverWritePrompt,
    fdoStrictFileTypes,
    fdoNoChangeDir,
    fdoPickFolders,
    fdoForceFileSystem,
    fdoAllNonStorageItems,
    fdoNoValidate,
    fdoAllowMultiSelect,
    fdoPathMustExist,
    fdoFileMustExist,
    fdoCreatePrompt,
    fdoShareAware,
    fdoNoReadOnlyReturn,
    fdoNoTestFileCreate,
    fdoHideMRUPlaces,
    fdoHidePinnedPlaces,
    fdoNoDereferenceLinks,
    fdoDontAddToRecent,
    fdoForceShowHidden,
    fdoDefaultNoMiniMode,
    fdoForcePreviewPaneOn
};
PLATFORM_ENUM(TFileDialogOption, "fdoOverWritePrompt", "fdoStrictFileTypes", "fdoNoChangeDir",
              "fdoPickFolders", "fdoForceFileSystem", "fdoAllNonStorageItems", "fdoNoValidate",
              "fdoAllowMultiSelect", "fdoPathMustExist", "fdoFileMustExist", "fdoCreatePrompt",
              "fdoShareAware", "fdoNoReadOnlyReturn", "fdoNoTestFileCreate", "fdoHideMRUPlaces",
              "fdoHidePinnedPlaces", "fdoNoDereferenceLinks", "fdoDontAddToRecent",
              "fdoForceShowHidden", "fdoDefaultNoMiniMode", "fdoForcePreviewPaneOn")
using TFileDialogOptions = TSet<TFileDialogOption>;

class TFileOpenDialog : public TComponent {
    PLATFORM_CLASS(TFileOpenDialog, TComponent)
public:
    explicit TFileOpenDialog(TComponent* owner) : TComponent(owner) {}
    static void DefineProperties(TClassBuilder<TFileOpenDialog>& c);

    TFileDialogOptions Options() const { return FOptions; }
    void SetOptions(TFileDialogOptions v) { FOptions = v; }
    const std::string& Title() const { return FTitle; }
    void SetTitle(const std::string& v) { FTitle = v; }
    const std::string& DefaultFolder() const { return FDefaultFolder; }
    void SetDefaultFolder(const std::string& v) { FDefaultFolder = v; }
    const std::string& FileName() const { return FFileName; }
    void SetFileName(const std::string& v) { FFileName = v; }

    // Shows the chooser; true when the user confirmed a choice (then FileName holds it).
    bool Execute();

private:
    TFileDialogOptions FOptions{fdoPathMustExist, fdoFileMustExist};
    std::string FTitle;
    std::string FDefaultFolder;
    std::string FFileName;
};

// Answers every chooser without showing one: the hook gets the title and the start folder and
// returns the chosen path, or nothing for Cancel.
using TFileDialogHook =
    std::function<std::optional<std::string>(const std::string& title, const std::string& start)>;
void SetFileDialogHook(TFileDialogHook hook);

// The desktop's chooser for one file to open or (Save) to write, with an overwrite prompt;
// Filter is zenity's "Name | *.ext". Nothing on Cancel, on the headless backend, or where the
// desktop has no chooser. The hook above answers it in tests.
std::optional<std::string> ChooseFile(const std::string& title, bool save, const std::string& start,
                                      const std::string& filter);

// The built-in chooser, used where the desktop has none.
std::optional<std::string> BuiltInFolderChooser(const std::string& title, const std::string& start);

} // namespace platform
