#include "chess/storage/textures.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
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
#include "platform/ui/display_scale.h"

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
void LoadImage(platform::TPngImage& Image, const std::string& FileName, std::int64_t Allowance,
               platform::TSize Fit = {})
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
    if (Fit.cx > 0)
        Image.LoadFittingFromMemory(data, bytes.size(), FileName, Fit.cx, Fit.cy);
    else
        Image.LoadFromMemory(data, bytes.size(), FileName);
}

std::atomic<std::int64_t> DrawnSize{0}; // width << 32 | height

// What a texture file will hold decoded at its full size, and after it is scaled down to the
// drawn size, from its first bytes; 0 when it cannot tell (the decoder then reports what is
// wrong with the file).
struct TDecodedSize {
    std::int64_t full = 0;
    std::int64_t kept = 0;
    bool scaled = false;
    bool whole = false; // decoded at full size before it is scaled (interlaced)
};

// A PNG file's first bytes, with the width and height of its header when it has a sound one.
struct TPngHead {
    platform::TUserFileRead head;
    std::int64_t decodedBytes = 0;
    std::int64_t width = 0, height = 0;
};

TPngHead ReadPngHead(const std::string& FileName)
{
    TPngHead png{platform::ReadUserFileHead(FileName, 64)};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(png.head.Bytes.data());
    png.decodedBytes =
        std::max<std::int64_t>(0, platform::PngDecodedBytes(bytes, png.head.Bytes.size()));
    if (png.decodedBytes == 0)
        return png;
    // PngDecodedBytes has checked the header is there.
    const auto word = [&](std::size_t at) {
        return std::int64_t(bytes[at]) << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 |
               bytes[at + 3];
    };
    png.width = word(16);
    png.height = word(20);
    return png;
}

TDecodedSize DecodedSizeOf(const std::string& FileName, platform::TSize Drawn)
{
    const TPngHead png = ReadPngHead(FileName);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(png.head.Bytes.data());
    TDecodedSize size;
    size.full = png.decodedBytes;
    size.kept = size.full;
    if (size.full == 0 || Drawn.cx <= 0 || Drawn.cy <= 0)
        return size;
    const std::int64_t width = png.width, height = png.height;
    if (width <= Drawn.cx && height <= Drawn.cy)
        return size;
    // Straight and drawable pixels of the fitted size.
    const double scale =
        std::min(double(Drawn.cx) / double(width), double(Drawn.cy) / double(height));
    size.kept = (std::int64_t(width * scale) + 1) * (std::int64_t(height * scale) + 1) * 8;
    size.scaled = true;
    size.whole = bytes[28] != 0;
    return size;
}

// The size a slot's picture is drawn at most, from the drawn size of the whole window: the
// board and the background fill it; pieces, the cell marks and the bar's buttons are at most
// one cell of a board as high as the window (100 of its 940 design units).
platform::TSize SlotDrawnSize(int Slot, platform::TSize Drawn)
{
    if (Slot < 0 || Slot == txBoard)
        return Drawn;
    const int cell = (Drawn.cy * 100 + 939) / 940;
    return {cell, cell};
}

// Full-size pixels of interlaced pictures being scaled down (the others are reduced row by
// row): one picture at a time may hold the most, smaller ones share the room.
class TFullSizeRoom {
public:
    void Take(std::int64_t Bytes)
    {
        std::unique_lock lock(FMutex);
        FFreed.wait(lock, [&] { return FTaken + Bytes <= MaxFullSizeTextureBytes; });
        FTaken += Bytes;
    }
    void Give(std::int64_t Bytes)
    {
        {
            std::lock_guard lock(FMutex);
            FTaken -= Bytes;
        }
        FFreed.notify_all();
    }

private:
    std::mutex FMutex;
    std::condition_variable FFreed;
    std::int64_t FTaken = 0;
};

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

// Scale is the display scale, asked by the caller: it picks 1x or 2x files.
std::unique_ptr<TDecodedTextures> DecodeFolder(const std::string& Folder, double Scale)
{
    auto result = std::make_unique<TDecodedTextures>();
    result->order = LoadOrder();
    auto& decoded = result->decoded;
    decoded.resize(result->order.size() + 1);
    const std::size_t backgroundJob = result->order.size();
    const platform::TSize drawn = TexturesDrawnSize();
    std::vector<platform::TSize> drawnOf(decoded.size());
    for (std::size_t job = 0; job < decoded.size(); ++job)
        drawnOf[job] = SlotDrawnSize(job == backgroundJob ? -1 : result->order[job], drawn);
    // Chosen once, so the size check and the decoding read the same file.
    std::vector<std::string> files(decoded.size());
    for (std::size_t job = 0; job < decoded.size(); ++job)
        files[job] = TextureFileToRead(Folder,
                                       job == backgroundJob ? std::string(BackgroundFileName)
                                                            : TextureFileName(result->order[job]),
                                       Scale, drawnOf[job]);
    const auto fileOf = [&](std::size_t job) { return files[job]; };
    // The whole set shares one memory budget, counted in load order from the files' headers:
    // the first picture that does not fit fails as any unreadable texture would, whatever
    // thread gets to it first.
    // A picture drawn smaller than it is counts at the size it is kept at, but its full size
    // must fit the room for scaling, which pictures share one after another.
    std::vector<TDecodedSize> sizes(decoded.size());
    std::vector<bool> fits(decoded.size(), true);
    std::int64_t total = 0, fullTotal = 0;
    for (std::size_t job = 0; job < decoded.size(); ++job) {
        sizes[job] = DecodedSizeOf(fileOf(job), drawnOf[job]);
        total += sizes[job].kept;
        fullTotal += sizes[job].full;
        if (total > MaxDecodedTexturesBytes || fullTotal > MaxFullSizeTexturesBytes ||
            (sizes[job].scaled && sizes[job].full > MaxFullSizeTextureBytes))
            fits[job] = false;
    }
    TFullSizeRoom room;
    const auto decode = [&](std::size_t job) {
        try {
            const std::string file = fileOf(job);
            if (!fits[job])
                throw platform::EInvalidGraphic("\"" + file +
                                                "\" does not fit in the textures' memory");
            platform::TPngImage& image = decoded[job].image;
            if (sizes[job].whole) {
                room.Take(sizes[job].full);
                try {
                    LoadImage(image, file, sizes[job].full, drawnOf[job]);
                } catch (...) {
                    room.Give(sizes[job].full);
                    throw;
                }
                room.Give(sizes[job].full);
            } else if (sizes[job].scaled) {
                LoadImage(image, file, sizes[job].full, drawnOf[job]); // row by row
            } else {
                LoadImage(image, file, sizes[job].full);
            }
            image.Render(); // kept by the picture for its first draw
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
    double scale;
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
    if (!taken || taken->folder != Folder || taken->scale != platform::DisplayScale())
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

std::string TextureFileToRead(const std::string& Folder, const std::string& FileName, double Scale,
                              platform::TSize Drawn)
{
    const std::string once = Folder + FileName;
    if (Scale < platform::DoublePicturesScale || !FileName.ends_with(".png"))
        return once;
    std::string twice = once;
    twice.insert(twice.size() - 4, "@2x");
    if (!platform::FileExists(twice))
        return once;
    // A 1x picture that already fills what it is drawn on would only be matched by the larger
    // one after reducing it: the smaller file decodes four times faster.
    if (Drawn.cx > 0 && Drawn.cy > 0) {
        const TPngHead png = ReadPngHead(once);
        if (png.width > 0 && (png.width >= Drawn.cx || png.height >= Drawn.cy))
            return once;
    }
    return twice;
}

// --- Loading ----------------------------------------------------------------------------------

void CreateTextures(TTextures& Textures)
{
    for (int slot = 0; slot < TextureSlotCount; ++slot)
        if (!TextureFileName(slot).empty())
            Textures[static_cast<std::size_t>(slot)] = std::make_unique<platform::TPngImage>();
}

void SetTexturesDrawnSize(platform::TSize Size)
{
    DrawnSize = std::int64_t(std::max(0, Size.cx)) << 32 | std::max(0, Size.cy);
}

platform::TSize TexturesDrawnSize()
{
    const std::int64_t size = DrawnSize;
    return {int(size >> 32), int(size & 0xFFFFFFFF)};
}

void PrefetchTextures(const std::string& Folder)
{
    std::lock_guard guard(PrefetchLock);
    const double scale = platform::DisplayScale();
    Prefetched.emplace(
        TPrefetch{Folder, scale, std::async(std::launch::async, DecodeFolder, Folder, scale)});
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
        set = DecodeFolder(Folder, platform::DisplayScale());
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
