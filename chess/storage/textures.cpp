#include "chess/storage/textures.h"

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
    // A slot CreateTextures did not fill gets its image here rather than being skipped.
    const auto image = [&](int slot) -> platform::TPngImage& {
        auto& held = Textures[static_cast<std::size_t>(slot)];
        if (!held)
            held = std::make_unique<platform::TPngImage>();
        return *held;
    };
    for (int slot = 0; slot < InterfaceTextureCount; ++slot)
        LoadImage(image(slot), Folder + InterfaceFiles[slot]);
    for (TPieceColor color : PieceColors)
        for (TPiece piece : PieceKinds) {
            const int slot = PieceTextureSlot(color, piece);
            LoadImage(image(slot), Folder + TextureFileName(slot));
        }
    Background.LoadFromFile(platform::NativePath(Folder + BackgroundFileName));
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
