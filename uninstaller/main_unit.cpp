#include "uninstaller/main_unit.h"

#include "uninstaller/uninstall_steps.h"
#include "uninstaller/uninstaller_form.h"

#include "kfx/dialogs.h"
#include "platform/gfx/text_layout.h"
#include "platform/sys/console.h"
#include "platform/sys/files.h"
#include "platform/sys/private_files.h"
#include "platform/sys/process.h"
#include "platform/sys/process_cmdline.h"
#include "platform/sys/process_lookup.h"
#include "platform/sys/process_wait.h"
#include "platform/sys/shell.h"
#include "platform/sys/user_identity.h"
#include "platform/ui/backend.h"
#include "platform/ui/backends/headless/headless_backend.h"
#include "platform/ui/forms.h"
#include "tav/files.h"
#include "tav/stringutils.h"
#include "tav/sysutils.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace uninstaller {

namespace {

std::unique_ptr<TMainUnit>& StateStorage()
{
    static std::unique_ptr<TMainUnit> state = std::make_unique<TMainUnit>();
    return state;
}

[[noreturn]] void EndProcess(int code) { throw TProcessEnd{code}; }

constexpr const char* NoRightsMessage =
    "The uninstaller needs administrator rights to remove an application installed for all "
    "users, and did not get them";

// Separators unified, a trailing one added, ASCII letters lower-cased.
std::string FolderKey(const std::string& folder)
{
    std::string key = platform::NativePath(platform::IncludeTrailingPathDelimiter(folder));
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return key;
}

std::string Canonical(const std::string& path)
{
    std::error_code error;
    const auto result = std::filesystem::weakly_canonical(platform::NativePath(path), error);
    return error ? platform::NativePath(path) : result.string();
}

std::string Absolute(const std::string& path)
{
    std::error_code error;
    const auto result = std::filesystem::absolute(platform::NativePath(path), error);
    return error ? path : result.lexically_normal().string();
}

// The current parameters as the next copy gets them.
std::vector<std::string> CurrentParams()
{
    std::vector<std::string> params;
    for (int i = 1; i <= platform::ParamCount(); ++i)
        params.push_back(tav::ParamText(i));
    return params;
}

std::string WorkingFolder()
{
    std::error_code error;
    const auto cwd = std::filesystem::current_path(error);
    return error ? std::string() : cwd.string();
}

// A copy's exit code as the caller's own: the copy's codes pass (3: it handed over to an
// elevated copy in a window mode), anything else (the elevation refused, a crash) means that
// nothing was uninstalled.
int HandOverCode(const platform::WaitResult& result)
{
    switch (result.exitCode) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 10:
        return result.exitCode;
    default:
        return 1;
    }
}

bool RunsFromPrivateFolder(const std::string& program);

// Our own file goes once this process has ended; a private run folder goes with it.
void DeleteSelfAfterExit()
{
    TMainUnit& s = State();
    if (s.SelfDeleteScheduled || s.ProgramFile.empty())
        return;
    s.SelfDeleteScheduled = true;
    platform::DeleteFileAfterProcessEnds(s.ProgramFile, platform::CurrentProcessId(),
                                         std::chrono::milliseconds(0),
                                         RunsFromPrivateFolder(s.ProgramFile));
}

bool CanShowWindows(std::string* reason = nullptr)
{
    try {
        platform::backend::Current();
        return true;
    } catch (const std::exception& error) {
        if (reason)
            *reason = error.what();
        return false;
    }
}

bool IsOwnCopy(const std::string& module)
{
    return module == "TavsUninstaller" || module == TempProgramName ||
           (!State().ProgramFile.empty() &&
            module == platform::ExtractFileName(State().ProgramFile));
}

// The running copy lies in a private folder made by RelocateToTemp.
bool RunsFromPrivateFolder(const std::string& program)
{
    const std::string folder = platform::ExtractFileDir(program);
    return platform::ExtractFileName(program) == TempProgramName &&
           platform::ExtractFileName(folder).rfind(TempFolderPrefix, 0) == 0;
}

} // namespace

const char* const HelpText =
    "Avalabile Parameters:\r"
    "\r"
    "------------------------\r"
    "-help -> Shows this information\r"
    "-silent -> Uninstalls the program in the background with no GUI\r"
    "-start -> Starts the instalation process after opening the program\r"
    "-auto-close -> Close the uninstaller after the operation completed\r"
    "-keep-app-data -> Keeps the program's data folder\r"
    "-auto-delete -> Auto-delete installer when closed\r"
    "-r <filename> -> Load installer report\r"
    "-dry-run -> Lists what would be removed or refused, removes nothing\r";

TMainUnit& State() { return *StateStorage(); }

void ResetState()
{
    StateStorage() = std::make_unique<TMainUnit>();
    State().ProgramFile = platform::ProgramFile();
}

bool DetectConsole()
{
    std::int32_t pid = platform::ParentProcessOf(platform::CurrentProcessId());
    // The first process and a temporary copy wait for the copy they start and share their
    // console with it; look through them (a short chain: original, copy, elevated copy).
    for (int hop = 0; hop < 4 && pid > 0; ++hop) {
        const auto parent = platform::ProcessById(pid);
        if (!parent)
            return false;
        if (platform::IsConsoleProgramName(parent->module))
            return true;
        if (!IsOwnCopy(parent->module))
            return false;
        pid = parent->parentPid;
    }
    return false;
}

void ConsoleMessage(const std::string& Text)
{
    if (State().FromConsole)
        platform::WriteConsoleLine(Text);
}

int ShowMessageDialog(const std::string& Title, const std::string& Text, unsigned Buttons)
{
    if (const auto answer = platform::MessageBoxHookAnswer(Text, Title))
        return *answer;
    const TMainUnit& s = State();
    if (!CanShowWindows() || (platform::backend::Headless() && !s.MessageDialogShown)) {
        std::string text = Text;
        for (char& c : text)
            if (c == '\r')
                c = '\n';
        std::fprintf(stderr, "%s: %s\n", Title.c_str(), text.c_str());
        std::fflush(stderr);
        return platform::IDOK;
    }
    kfx::FXDialog dialog;
    dialog.SetTitle(Title);
    dialog.SetText(Text);
    platform::TMsgDlgButtons buttons;
    switch (Buttons & 0xF) {
    case platform::MB_OKCANCEL:
        buttons = {platform::mbOK, platform::mbCancel};
        break;
    case platform::MB_YESNO:
        buttons = {platform::mbYes, platform::mbNo};
        break;
    default:
        buttons = {platform::mbOK};
    }
    dialog.SetButtons(buttons);
    if (s.MessageDialogShown)
        dialog.OnShown = s.MessageDialogShown;
    if (s.WindowVisible && s.WindowVisible())
        dialog.SetParentForm(platform::Application().MainForm());
    return dialog.Execute();
}

void FatalStartError(const std::string& Message, int Code)
{
    if (State().FromConsole)
        platform::WriteConsoleLine(Message);
    else
        ShowMessageDialog("Error", Message, platform::MB_OK);
    EndProcess(Code);
}

void RelocateToTemp()
{
    TMainUnit& s = State();
    const std::string programFolder = platform::ExtractFileDir(s.ProgramFile);
    const bool inside =
        FolderKey(programFolder) == FolderKey(s.AppOptions.InstallPath) ||
        (!s.AppOptions.InstallPath.empty() &&
         FolderKey(Canonical(programFolder)) == FolderKey(Canonical(s.AppOptions.InstallPath)));
    if (!inside)
        return;

    // A private folder per run: nobody else can plant or swap the copy we are about to start.
    const std::string temp = tav::ExpandFolderPath("%TEMP%\\");
    const std::string folder = platform::CreatePrivateFolder(temp, TempFolderPrefix);
    if (folder.empty())
        FatalStartError("The uninstaller cannot make its temporary folder in " + temp + ": " +
                            std::strerror(errno),
                        1);
    const std::string target = folder + "/" + TempProgramName;
    if (!platform::CopyFileExclusive(s.ProgramFile, target)) {
        const std::string reason = std::strerror(errno);
        platform::RemoveDir(folder);
        FatalStartError("The uninstaller cannot copy itself to " + target + ": " + reason, 1);
    }

    platform::StartRequest request;
    request.file = target;
    request.arguments = {"-auto-delete", "-r", Absolute(s.ReportFile)};
    for (std::string& param : CurrentParams())
        request.arguments.push_back(std::move(param));
    request.directory = platform::ExcludeTrailingPathDelimiter(platform::NativePath(temp));
    request.shown = true;

    const auto giveUp = [&](const std::string& error) {
        platform::DeleteFile(target);
        platform::RemoveDir(folder);
        FatalStartError("The uninstaller cannot start its temporary copy: " + error, 1);
    };
    // The caller learns the outcome from our exit code, so wait for the copy's in every mode:
    // ending at once would report success for an uninstall that has not run yet, and may fail.
    const platform::WaitResult result = platform::RunAndWait(request);
    if (!result.started)
        giveUp(result.error);
    if (result.signal != 0) {
        platform::DeleteFile(target);
        platform::RemoveDir(folder);
    }
    EndProcess(HandOverCode(result));
}

void RestartElevated(const std::string& Extra)
{
    platform::StartRequest request;
    request.file = State().ProgramFile;
    if (!Extra.empty())
        request.arguments.push_back(Extra);
    request.arguments.push_back("-force");
    for (std::string& param : CurrentParams())
        request.arguments.push_back(std::move(param));
    // The working folder comes along, so that a relative report path still holds.
    request.directory = WorkingFolder();
    request.shown = true;
    // pkexec refuses to run for a process whose parent has ended: we wait for it to return.
    const platform::WaitResult result = platform::RunElevatedAndWait(request);
    const bool refused = !result.started || result.exitCode == 126 || result.exitCode == 127;
    if (tav::HasParam("silent")) {
        if (refused)
            ConsoleMessage("<!> Error: the uninstaller did not get administrator rights");
        EndProcess(result.started ? HandOverCode(result) : 1);
    }
    // In a window mode the user is told why no window of ours follows.
    if (refused)
        FatalStartError(NoRightsMessage, 1);
    EndProcess(3);
}

bool NeedsElevation()
{
    const TMainUnit& s = State();
    if (!s.AppOptions.UserInstall && !s.IsAdmin) {
        // An elevated copy that still has no rights must not start yet another one.
        if (tav::HasParam("force"))
            FatalStartError(NoRightsMessage, 1);
        RestartElevated("-alluser");
    }
    return false;
}

void ParseCommandLine()
{
    TMainUnit& s = State();
    if (tav::HasParam("help")) {
        if (s.FromConsole) {
            for (const std::string& line : tav::SplitText(HelpText, '\r'))
                platform::WriteConsoleLine(line);
        } else {
            ShowMessageDialog("Help", HelpText, platform::MB_OK);
        }
        EndProcess(0);
    }
    if (tav::HasParam("dry-run")) {
        // Looking needs no rights: nothing is removed, so no elevated copy either.
        s.AppOptions.RemoveProgramData = !tav::HasParam("keep-app-data");
        DryRun([](const std::string& line) { platform::WriteConsoleLine(line); });
        EndProcess(0);
    }
    ConsoleMessage("");
    if (tav::HasParam("auto-delete") || tav::HasParam("ad"))
        s.AutoDelete = true;
    if (tav::HasParam("auto-close") || tav::HasParam("closeafterfinish"))
        s.AutoClose = true;
    s.Mode = TRunMode::None;
    if (tav::HasParam("start"))
        s.Mode = TRunMode::Start;
    if (tav::HasParam("silent"))
        s.Mode = TRunMode::Silent;
    s.AppOptions.RemoveProgramData = !tav::HasParam("keep-app-data");
    NeedsElevation();
    if (s.Mode == TRunMode::None)
        return;
    if (s.AppOptions.UserInstall && !s.IsAdmin)
        ConsoleMessage("(!) User Install Type: " + tav::BoolToText(s.IsAdmin));
    if (s.Mode == TRunMode::Start) {
        ConsoleMessage("(!) Uninstall type: normal");
        s.StartPage = 3;
        return;
    }
    ConsoleMessage("(!) Uninstall type: silent");
    UninstallStep(1);
    UninstallStep(2);
    UninstallStep(3);
    ConsoleMessage(s.Succeeded ? "(!) Successfully uninstalled!" : "<!> Error: an error occured");
    s.AutoClose = true;
    CloseIfAutoClose();
}

void CloseIfAutoClose()
{
    if (State().AutoClose)
        FinishAndExit();
}

void FinishAndExit()
{
    TMainUnit& s = State();
    s.Finishing = true;
    if (s.AutoDelete)
        DeleteSelfAfterExit();
    s.ExitCode = s.Succeeded ? 0 : s.ErrorOccurred ? 2 : 1;
    if (s.WindowVisible && s.WindowVisible() && s.CloseWindow) {
        s.CloseWindow();
        return;
    }
    EndProcess(s.ExitCode);
}

namespace {

// A temporary copy that ends before FinishAndExit (help, a start-up error, the elevation
// refused) still deletes itself and its private folder.
void EndOfTemporaryCopy()
{
    const TMainUnit& s = State();
    if (RunsFromPrivateFolder(s.ProgramFile) &&
        (s.AutoDelete || tav::HasParam("auto-delete") || tav::HasParam("ad")))
        DeleteSelfAfterExit();
}

} // namespace

int RunUninstaller()
{
    try {
        // An elevated copy works in the home of the user who elevated it, not in root's.
        platform::AdoptElevatingUserHome();
        platform::Application().Initialize();
        TMainUnit& s = State();
        if (s.ProgramFile.empty())
            s.ProgramFile = platform::ProgramFile();
        s.FromConsole = DetectConsole();
        s.IsAdmin = tav::IsAdministrator();
        FindInstallReport();
        RelocateToTemp();
        ParseCommandLine();
        // From here on the window opens: the display and the fonts start on threads of their
        // own while the rest of the start-up runs.
        platform::backend::StartEarly();
        platform::text::PrepareFonts();
        auto& app = platform::Application();
        app.MainFormOnTaskBar = true;
        TUninstaller* form = nullptr;
        app.CreateForm(form);
        // Asked only now: the form is built while the display opens, and its window needs it
        // from here on.
        std::string reason;
        if (!CanShowWindows(&reason)) {
            std::fprintf(stderr,
                         "TavsUninstaller: the uninstaller window cannot open (%s); use -silent "
                         "to uninstall from the command line\n",
                         reason.c_str());
            // Ends as a closed window would (code 1), a temporary copy deleting itself.
            FinishAndExit();
        }
        app.Run();
        // The loop can also end without the window's close (the display went away): steps
        // under way still finish, and the exit code says what they did.
        if (s.FinishSteps)
            s.FinishSteps();
        if (!s.Finishing) {
            s.WindowVisible = nullptr;
            FinishAndExit();
        }
        return s.ExitCode;
    } catch (const TProcessEnd& end) {
        // Never end with a deletion running on its worker.
        if (State().FinishSteps)
            State().FinishSteps();
        EndOfTemporaryCopy();
        return end.Code;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "TavsUninstaller: %s\n", error.what());
        EndOfTemporaryCopy();
        return 1;
    }
}

} // namespace uninstaller
