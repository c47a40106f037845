/*
 * Runs the file and folder choosers for the application. A hook set by SetFileDialogHook answers
 * every request first; otherwise the headless backend answers nothing, and on a desktop zenity is
 * spawned, its answer read through a pipe on a helper thread while a nested event loop keeps
 * serving the application. TFileOpenDialog picks folders and falls back to BuiltInFolderChooser
 * when zenity is missing or fails to start; ChooseFile has no such fallback.
 */
#include "platform/ui/dialogs.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/core/application_core.h"
#include "platform/ui/backends/headless/headless_backend.h"
#include "platform/ui/forms.h"
#include "platform/ui/std_controls.h"

// The process environment, passed on unchanged to zenity.
extern char** environ;

namespace platform {

namespace fs = std::filesystem;

PLATFORM_DEFINE_CLASS(TFileOpenDialog)

namespace {

TFileDialogHook& Hook()
{
    // A function-local static, created on first use; an empty hook means none is set.
    static TFileDialogHook hook;
    return hook;
}

// Checks each PATH entry for an executable of that name, using /usr/bin:/bin when PATH is unset.
// For "/usr/bin:/bin" it tries /usr/bin, then /bin, then stops once start passes the end; an empty
// entry, as from a trailing colon, is tried relative to the current folder.
bool OnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::string all = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= all.size()) {
        const std::size_t end = std::min(all.find(':', start), all.size());
        const fs::path candidate = fs::path(all.substr(start, end - start)) / program;
        if (access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// Runs zenity while the loop keeps serving (the windows behind it still repaint). Returns the
// chosen path, nothing on Cancel, and an empty string when zenity could not run. Mode holds the
// arguments that say what is chosen ("--directory", "--save"...); start is passed as it is.
std::optional<std::string> RunZenity(const std::string& title, const std::string& start,
                                     const std::vector<std::string>& mode)
{
    // The pipe's write end becomes the child's standard output.
    int fds[2];
    if (pipe(fds) != 0)
        return std::string();
    std::vector<std::string> argv{"zenity", "--file-selection"};
    argv.insert(argv.end(), mode.begin(), mode.end());
    if (!title.empty())
        argv.push_back("--title=" + title);
    if (!start.empty())
        argv.push_back("--filename=" + start);
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    // The child must not hold the read end open.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, "zenity", &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write end at once so the reader sees end-of-file when zenity exits.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        // An empty string, unlike nullopt, tells callers that zenity never ran.
        return std::string();
    }
    std::string output;
    int status = 0;
    std::atomic<bool> done{false};
    // The reader drains the pipe before waiting, so zenity cannot stall on a full pipe, then reaps
    // the child and wakes the event loop to recheck done.
    std::thread reader([&] {
        char buffer[4096];
        ssize_t n;
        while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
            output.append(buffer, static_cast<std::size_t>(n));
        close(fds[0]);
        waitpid(pid, &status, 0);
        done = true;
        TApplicationCore::WakeUp();
    });
    // Serves events until the reader reports done or the application ends.
    AppCore().RunNested([&] { return done.load(); });
    if (!done) { // the application is ending: leave the chooser to itself
        reader.detach();
        return std::nullopt;
    }
    reader.join();
    // Cancel and any failing exit both count as no choice.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    // Trailing line ends are stripped from the answer.
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    return output;
}

} // namespace

void SetFileDialogHook(TFileDialogHook hook) { Hook() = std::move(hook); }

void TFileOpenDialog::DefineProperties(TClassBuilder<TFileOpenDialog>& c)
{
    c.Set("Options", &TFileOpenDialog::Options, &TFileOpenDialog::SetOptions);
    c.String("Title", &TFileOpenDialog::Title, &TFileOpenDialog::SetTitle);
    c.String("DefaultFolder", &TFileOpenDialog::DefaultFolder, &TFileOpenDialog::SetDefaultFolder);
    c.String("FileName", &TFileOpenDialog::FileName, &TFileOpenDialog::SetFileName);
}

bool TFileOpenDialog::Execute()
{
    // A set file name wins over the default folder as the starting point.
    const std::string start = !FFileName.empty() ? FFileName : FDefaultFolder;
    std::optional<std::string> chosen;
    if (Hook()) {
        chosen = Hook()(FTitle, start);
    } else if (backend::Headless()) {
        return false; // nobody can answer a chooser on the headless backend
    } else {
        const bool desktop = OnPath("zenity");
        if (desktop)
            chosen = RunZenity(FTitle, start.empty() ? start : (fs::path(start) / "").string(),
                               {"--directory"});
        if (!desktop || (chosen && chosen->empty())) // no desktop chooser, or it failed to run
            chosen = BuiltInFolderChooser(FTitle, start);
    }
    // Cancel from any chooser, or an empty answer, leaves FileName as it was.
    if (!chosen || chosen->empty())
        return false;
    FFileName = *chosen;
    return true;
}

std::optional<std::string> ChooseFile(const std::string& title, bool save, const std::string& start,
                                      const std::string& filter)
{
    // The hook gets neither the save flag nor the filter, only title and start.
    if (Hook())
        return Hook()(title, start);
    if (backend::Headless() || !OnPath("zenity"))
        return std::nullopt;
    std::vector<std::string> mode;
    if (save) {
        mode.push_back("--save");
        mode.push_back("--confirm-overwrite");
    }
    if (!filter.empty())
        mode.push_back("--file-filter=" + filter);
    std::optional<std::string> chosen = RunZenity(title, start, mode);
    // Cancel and a zenity that failed to run both end as nullopt here.
    if (!chosen || chosen->empty())
        return std::nullopt;
    return chosen;
}

// A plain chooser: the current folder, its subfolders to step into, Up, OK and Cancel.
std::optional<std::string> BuiltInFolderChooser(const std::string& title, const std::string& start)
{
    std::error_code ec;
    // A start that is not an existing folder falls back to the current folder.
    fs::path current = start.empty() ? fs::current_path(ec) : fs::path(start);
    if (!fs::is_directory(current, ec))
        current = fs::current_path(ec);

    // The form is owned by the application root and freed right after ShowModal returns.
    TForm* form = new TForm(Application().Root());
    form->SetCaption(title.empty() ? "Select a folder" : title);
    form->SetBorderStyle(bsDialog);
    form->SetPosition(poMainFormCenter);
    form->SetColor(clWindow);
    form->SetBounds(0, 0, 460, 420);
    auto* path = new TLabel(form);
    path->SetParent(form);
    path->SetAutoSize(false);
    path->SetBounds(12, 10, 436, 20);
    std::vector<TLabel*> rows;
    // With a fixed row count only the first fourteen subfolders in sorted order can be shown.
    constexpr int kRows = 14;
    for (int i = 0; i < kRows; ++i) {
        auto* row = new TLabel(form);
        row->SetParent(form);
        row->SetAutoSize(false);
        row->SetBounds(24, 40 + i * 22, 420, 20);
        row->SetCursor(crHandPoint);
        rows.push_back(row);
    }
    auto refresh = [&] {
        path->SetCaption(current.string());
        std::vector<std::string> names;
        // Hidden folders, whose names start with a dot, are left out; on a read error the listing
        // is empty.
        for (const auto& entry : fs::directory_iterator(current, ec))
            if (entry.is_directory(ec) && entry.path().filename().string()[0] != '.')
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        for (int i = 0; i < kRows; ++i) {
            rows[i]->SetCaption(i < static_cast<int>(names.size()) ? "\xF0\x9F\x93\x81 " + names[i]
                                                                   : "");
            // Rows past the last name are hidden as well as blanked.
            rows[i]->SetVisible(i < static_cast<int>(names.size()));
        }
    };
    for (TLabel* row : rows)
        row->OnClick = [&, row](TObject*) {
            // The caption without the five-byte prefix refresh puts before each name is the folder
            // to step into.
            current /= row->Caption().substr(5);
            refresh();
        };
    struct Choice {
        const char* caption;
        int left;
        int result;
    };
    for (const Choice& s :
         {Choice{"Up", 12, 0}, Choice{"OK", 282, mrOk}, Choice{"Cancel", 370, mrCancel}}) {
        auto* button = new TButton(form);
        button->SetParent(form);
        button->SetBounds(s.left, 370, 78, 30);
        button->SetCaption(s.caption);
        button->SetModalResult(s.result);
        button->SetDefault(s.result == mrOk);
        button->SetCancel(s.result == mrCancel);
        if (s.result == 0)
            button->OnClick = [&](TObject*) {
                // Stops at the root: from "/home/a" Up gives "/home", then "/", then stays.
                if (current.has_parent_path() && current != current.root_path())
                    current = current.parent_path();
                refresh();
            };
    }
    refresh();
    const int result = form->ShowModal();
    form->Free();
    if (result != mrOk)
        return std::nullopt;
    // The folder shown when OK was pressed, even if the user never stepped into another.
    return current.string();
}

} // namespace platform
