#include "chess/storage/textures.h"

#include <atomic>
#include <exception>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "chess/storage/data_folder.h"
#include "platform/core/exceptions.h"
#include "platform/gfx/png_image.h"
#include "platform/sys/files.h"
#include "platform/sys/ini_file.h"
#include "platform/sys/sound.h"
#include "platform/sys/user_files.h"

namespace chess {
namespace {

constexpr const char* InterfaceFiles[InterfaceTextureCount] = {
    "\\game_board.png",       "\\holo_sphere.png",      "\\holo_sphere_active.png",
    "\\holo_sphere_move.png", "\\holo_sphere_hint.png", "\\button_more.png",
    "\\button_less.png",      "\\button_about.png",     "\\button_settings.png",
    "\\button_reload.png",    "\\button_save.png",      "\\button_load.png",
    "\\button_hint.png",
};

// Every sound effect of the folder: decoded with the pictures, so a move never waits for one.
constexpr const char* EffectFiles[] = {"click.wav", "notif.wav", "interact.wav", "close_menu.wav",
                                       "win.wav"};

constexpr TPieceColor PieceColors[] = {TPieceColor::Black, TPieceColor::White};
constexpr TPiece PieceKinds[] = {TPiece::Rook,  TPiece::Knight, TPiece::Bishop,
                                 TPiece::Queen, TPiece::King,   TPiece::Pawn};

// The folder is the user's choice: a FIFO or a device named like a texture must not block or
// flood the game. Allowance is what the picture may hold decoded (see DecodeFolder).
void LoadImage(platform::TPngImage& Image, const std::string& FileName, std::int64_t Allowance)
{
    std::string bytes;
    try {
        bytes = platform::ReadUserFile(FileName, static_cast<std::size_t>(MaxTextureFileSize));
    } catch (const platform::EInOutError& e) {
        throw platform::EInvalidGraphic(e.Message());
    }
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (platform::PngDecodedBytes(data, bytes.size()) > Allowance)
        throw platform::EInvalidGraphic("\"" + FileName +
                                        "\" is too large for the textures' memory");
    Image.LoadFromMemory(data, bytes.size(), FileName);
}

// What a texture file will hold decoded, from its first bytes; 0 when it cannot tell (the
// decoder then reports what is wrong with the file).
std::int64_t DecodedSizeOf(const std::string& FileName)
{
    const platform::TUserFileRead head = platform::ReadUserFileHead(FileName, 64);
    const std::int64_t bytes = platform::PngDecodedBytes(
        reinterpret_cast<const std::uint8_t*>(head.Bytes.data()), head.Bytes.size());
    return bytes < 0 ? 0 : bytes;
}

// Every picture of a folder, decoded and rendered for drawing, in load order (the background
// last), each with its error.
struct TDecodedTextures {
    struct Decoded {
        platform::TPngImage image;
        std::exception_ptr error;
    };
    std::vector<int> order; // slots
    std::vector<Decoded> decoded;
};

std::vector<int> LoadOrder()
{
    std::vector<int> order;
    for (int slot = 0; slot < InterfaceTextureCount; ++slot)
        order.push_back(slot);
    for (TPieceColor color : PieceColors)
        for (TPiece piece : PieceKinds)
            order.push_back(PieceTextureSlot(color, piece));
    return order;
}

std::unique_ptr<TDecodedTextures> DecodeFolder(const std::string& Folder)
{
    auto result = std::make_unique<TDecodedTextures>();
    result->order = LoadOrder();
    auto& decoded = result->decoded;
    decoded.resize(result->order.size() + 1);
    const std::size_t backgroundJob = result->order.size();
    const auto fileOf = [&](std::size_t job) {
        return Folder + (job == backgroundJob ? std::string(BackgroundFileName)
                                              : TextureFileName(result->order[job]));
    };
    // The whole set shares one memory budget, counted in load order from the files' headers:
    // the first picture that does not fit fails as any unreadable texture would, whatever
    // thread gets to it first.
    std::vector<std::int64_t> allowance(decoded.size());
    std::int64_t total = 0;
    for (std::size_t job = 0; job < decoded.size(); ++job) {
        allowance[job] = DecodedSizeOf(fileOf(job));
        total += allowance[job];
        if (total > MaxDecodedTexturesBytes)
            allowance[job] = -1;
    }
    const auto decode = [&](std::size_t job) {
        try {
            const std::string file = fileOf(job);
            if (allowance[job] < 0)
                throw platform::EInvalidGraphic("\"" + file +
                                                "\" does not fit in the textures' memory");
            LoadImage(decoded[job].image, file, allowance[job]);
            decoded[job].image.Render(); // kept by the picture for its first draw
        } catch (...) {
            decoded[job].error = std::current_exception();
        }
    };
    // The largest pictures go first so that no core is left with one at the end.
    std::vector<std::size_t> jobs{backgroundJob};
    for (std::size_t job = 0; job < backgroundJob; ++job)
        jobs.push_back(job);
    const std::size_t soundJobs = backgroundJob + 1;
    for (std::size_t sound = 0; sound < std::size(EffectFiles); ++sound)
        jobs.push_back(soundJobs + sound);
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < jobs.size(); i = next++) {
            if (jobs[i] >= soundJobs)
                platform::PreloadSound(Folder + "\\" + EffectFiles[jobs[i] - soundJobs]);
            else
                decode(jobs[i]);
        }
    };
    const unsigned helpers = std::min(std::max(1u, std::thread::hardware_concurrency()), 4u) - 1;
    std::vector<std::jthread> threads;
    for (unsigned i = 0; i < helpers; ++i)
        threads.emplace_back(work);
    work();
    threads.clear(); // joins
    return result;
}

// The folder decoded ahead by PrefetchTextures, taken by the first load of the same folder.
struct TPrefetch {
    std::string folder;
    std::future<std::unique_ptr<TDecodedTextures>> result;
};
std::mutex PrefetchLock;
std::optional<TPrefetch> Prefetched;

std::unique_ptr<TDecodedTextures> TakePrefetched(const std::string& Folder)
{
    std::optional<TPrefetch> taken;
    {
        std::lock_guard guard(PrefetchLock);
        taken.swap(Prefetched);
    }
    if (!taken || taken->folder != Folder)
        return nullptr; // a folder nobody asks for any more: its result is dropped
    return taken->result.get();
}

} // namespace

// --- Names ----------------------------------------------------------------------------------

std::string PieceColorToString(TPieceColor Color)
{
    switch (Color) {
    case TPieceColor::Black:
        return "black";
    case TPieceColor::White:
        return "white";
    default:
        return "";
    }
}

std::string PieceToString(TPiece Piece)
{
    switch (Piece) {
    case TPiece::Rook:
        return "rook";
    case TPiece::Knight:
        return "knight";
    case TPiece::Bishop:
        return "bishop";
    case TPiece::Queen:
        return "queen";
    case TPiece::King:
        return "king";
    case TPiece::Pawn:
        return "pawn";
    default:
        return "";
    }
}

std::string TextureFileName(int Slot)
{
    if (Slot >= 0 && Slot < InterfaceTextureCount)
        return InterfaceFiles[Slot];
    for (TPieceColor color : PieceColors)
        for (TPiece piece : PieceKinds)
            if (PieceTextureSlot(color, piece) == Slot)
                return "\\" + PieceColorToString(color) + "_" + PieceToString(piece) + ".png";
    return "";
}

// --- Loading ----------------------------------------------------------------------------------

void CreateTextures(TTextures& Textures)
{
    for (int slot = 0; slot < TextureSlotCount; ++slot)
        if (!TextureFileName(slot).empty())
            Textures[static_cast<std::size_t>(slot)] = std::make_unique<platform::TPngImage>();
}

void PrefetchTextures(const std::string& Folder)
{
    std::lock_guard guard(PrefetchLock);
    Prefetched.emplace(TPrefetch{Folder, std::async(std::launch::async, DecodeFolder, Folder)});
}

std::string TexturesFolderAtStart()
{
    try {
        platform::TIniFile ini(ResolveDataFolder() + SettingsFileName);
        return ini.ReadString("Options", "Textures Folder", DefaultTexturesFolder);
    } catch (const std::exception&) {
        return DefaultTexturesFolder;
    }
}

void LoadTextures(TTextures& Textures, const std::string& Folder, platform::TPicture& Background)
{
    // Every picture is decoded first, on all cores (or already, ahead of the window); then they
    // take their places in load order, so the first file that fails leaves its slot, every
    // later one and the background as they were.
    std::unique_ptr<TDecodedTextures> set = TakePrefetched(Folder);
    if (!set)
        set = DecodeFolder(Folder);
    auto& decoded = set->decoded;
    const std::size_t backgroundJob = set->order.size();
    for (std::size_t job = 0; job < backgroundJob; ++job) {
        if (decoded[job].error)
            std::rethrow_exception(decoded[job].error);
        // A slot CreateTextures did not fill gets its image here rather than being skipped.
        auto& held = Textures[static_cast<std::size_t>(set->order[job])];
        if (!held)
            held = std::make_unique<platform::TPngImage>();
        *held = std::move(decoded[job].image);
    }
    if (decoded[backgroundJob].error)
        std::rethrow_exception(decoded[backgroundJob].error);
    auto background = std::make_unique<platform::TPngImage>();
    *background = std::move(decoded[backgroundJob].image);
    Background.SetGraphic(std::move(background));
}

bool LoadTexturesAtStart(TTextures& Textures, TSettings& Settings, platform::TPicture& Background,
                         IGameHost& Host, const std::function<void()>& Terminate)
{
    try {
        LoadTextures(Textures, Settings.TexturesFolder, Background);
        return true;
    } catch (const std::exception&) {
    }
    Host.MakeError(TextureErrorTitle, TexturesRestoredText);
    Settings.TexturesFolder = DefaultTexturesFolder;
    try {
        LoadTextures(Textures, Settings.TexturesFolder, Background);
        return true;
    } catch (const std::exception&) {
    }
    Host.MakeError(TextureErrorTitle, TexturesFailedText);
    if (Terminate)
        Terminate();
    return false;
}

bool LoadPickedTextures(TTextures& Textures, TSettings& Settings, platform::TPicture& Background,
                        const std::string& PickedFolder, IGameHost& Host)
{
    const std::string previous = Settings.TexturesFolder;
    Settings.TexturesFolder = PickedFolder;
    try {
        LoadTextures(Textures, Settings.TexturesFolder, Background);
        Host.RedrawAll();
        return true;
    } catch (const std::exception&) {
    }
    Host.MakeError(TexturesDialogErrorTitle, TexturesPickedErrorText);
    Settings.TexturesFolder = previous;
    try {
        LoadTextures(Textures, Settings.TexturesFolder, Background);
    } catch (const std::exception&) {
    }
    Host.RedrawAll();
    return false;
}

bool ResetTextures(TTextures& Textures, TSettings& Settings, platform::TPicture& Background,
                   IGameHost& Host)
{
    Settings.TexturesFolder = DefaultTexturesFolder;
    try {
        LoadTextures(Textures, Settings.TexturesFolder, Background);
        Host.RedrawAll();
        return true;
    } catch (const std::exception&) {
    }
    Host.MakeError(TexturesDialogErrorTitle, TexturesResetErrorText);
    // The pictures loaded before the failing one have taken their places: show what is held.
    Host.RedrawAll();
    return false;
}

// --- Sound ------------------------------------------------------------------------------------

void PlayEffect(const TSettings& Settings, const std::string& Name)
{
    if (Settings.EnableSound)
        platform::PlaySound(Settings.TexturesFolder + "\\" + Name, platform::SND_ASYNC);
}

} // namespace chess
