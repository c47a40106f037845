#include "chess/storage/textures.h"

#include <atomic>
#include <exception>
#include <thread>
#include <vector>

#include "platform/sys/files.h"
#include "platform/sys/sound.h"

namespace chess {
namespace {

constexpr const char* InterfaceFiles[InterfaceTextureCount] = {
    "\\game_board.png",       "\\holo_sphere.png",      "\\holo_sphere_active.png",
    "\\holo_sphere_move.png", "\\holo_sphere_hint.png", "\\button_more.png",
    "\\button_less.png",      "\\button_about.png",     "\\button_settings.png",
    "\\button_reload.png",    "\\button_save.png",      "\\button_load.png",
    "\\button_hint.png",
};

constexpr TPieceColor PieceColors[] = {TPieceColor::Black, TPieceColor::White};
constexpr TPiece PieceKinds[] = {TPiece::Rook,  TPiece::Knight, TPiece::Bishop,
                                 TPiece::Queen, TPiece::King,   TPiece::Pawn};

// The picture loaders take system paths; the folder and names may use either separator.
void LoadImage(platform::TPngImage& Image, const std::string& FileName)
{
    Image.LoadFromFile(platform::NativePath(FileName));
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

void LoadTextures(TTextures& Textures, const std::string& Folder, platform::TPicture& Background)
{
    // Every picture is decoded first, on all cores; then they take their places in the order
    // below, so the first file that fails leaves its slot, every later one and the background
    // as they were.
    std::vector<int> order;
    for (int slot = 0; slot < InterfaceTextureCount; ++slot)
        order.push_back(slot);
    for (TPieceColor color : PieceColors)
        for (TPiece piece : PieceKinds)
            order.push_back(PieceTextureSlot(color, piece));

    struct Decoded {
        platform::TPngImage image;
        std::unique_ptr<platform::TGraphic> background;
        std::exception_ptr error;
    };
    std::vector<Decoded> decoded(order.size() + 1);
    const std::size_t backgroundJob = order.size();
    const auto decode = [&](std::size_t job) {
        try {
            if (job == backgroundJob) {
                platform::TPicture picture;
                picture.LoadFromFile(platform::NativePath(Folder + BackgroundFileName));
                decoded[job].background = picture.ReleaseGraphic();
                decoded[job].background->Render(); // kept by the picture for its first draw
            } else {
                LoadImage(decoded[job].image, Folder + TextureFileName(order[job]));
                decoded[job].image.Render();
            }
        } catch (...) {
            decoded[job].error = std::current_exception();
        }
    };
    // The largest pictures go first so that no core is left with one at the end.
    std::vector<std::size_t> jobs{backgroundJob};
    for (std::size_t job = 0; job < order.size(); ++job)
        jobs.push_back(job);
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < jobs.size(); i = next++)
            decode(jobs[i]);
    };
    const unsigned helpers = std::min(std::max(1u, std::thread::hardware_concurrency()), 4u) - 1;
    std::vector<std::jthread> threads;
    for (unsigned i = 0; i < helpers; ++i)
        threads.emplace_back(work);
    work();
    threads.clear(); // joins

    for (std::size_t job = 0; job < order.size(); ++job) {
        if (decoded[job].error)
            std::rethrow_exception(decoded[job].error);
        // A slot CreateTextures did not fill gets its image here rather than being skipped.
        auto& held = Textures[static_cast<std::size_t>(order[job])];
        if (!held)
            held = std::make_unique<platform::TPngImage>();
        *held = std::move(decoded[job].image);
    }
    if (decoded[backgroundJob].error)
        std::rethrow_exception(decoded[backgroundJob].error);
    Background.SetGraphic(std::move(decoded[backgroundJob].background));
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
    return false;
}

// --- Sound ------------------------------------------------------------------------------------

void PlayEffect(const TSettings& Settings, const std::string& Name)
{
    if (Settings.EnableSound)
        platform::PlaySound(Settings.TexturesFolder + "\\" + Name, platform::SND_ASYNC);
}

} // namespace chess
