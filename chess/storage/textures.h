#pragma once

// The pictures and sounds of the textures folder (".\Assets" by default). The table of 34
// picture slots is made once and every load replaces the content of its images, so whatever
// holds on to a slot sees the new picture. Slots 0..12 are the interface pictures, the pieces
// sit at 13 + 7 * colour + piece; the other slots stay empty. "background.png" goes to the
// window's background picture instead.

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "chess/rules/game_host.h"
#include "chess/rules/types.h"
#include "chess/storage/settings.h"
#include "platform/gfx/picture.h"
#include "platform/gfx/png_image.h"

namespace chess {

inline constexpr int TextureSlotCount = 34;
inline constexpr int InterfaceTextureCount = 13;
using TTextures = std::array<std::unique_ptr<platform::TPngImage>, TextureSlotCount>;

// Interface slots.
enum TTextureSlot : int {
    txBoard = 0,
    txHover = 1,
    txSelected = 2,
    txMoveTarget = 3,
    txHint = 4,
    txButtonMore = 5,
    txButtonLess = 6,
    txButtonAbout = 7,
    txButtonSettings = 8,
    txButtonReload = 9,
    txButtonSave = 10,
    txButtonLoad = 11,
    txButtonHint = 12,
};

inline constexpr const char* BackgroundFileName = "\\background.png";

inline constexpr const char* TextureErrorTitle = "Texture error";
inline constexpr const char* TexturesRestoredText =
    "The textures could not be loaded. The defaults have been restored.";
inline constexpr const char* TexturesFailedText =
    "Something went wrong. The textures could not be loaded.";
inline constexpr const char* TexturesDialogErrorTitle = "Eroare texturi";
inline constexpr const char* TexturesPickedErrorText =
    "Texturile nu au putut fi încărcate. Este valid folderul de texturi?";
inline constexpr const char* TexturesResetErrorText = "Texturile nu au putut fi încărcate";

// --- Names ----------------------------------------------------------------------------------

// "black", "white"; other values give an empty word.
std::string PieceColorToString(TPieceColor Color);
// "rook" .. "pawn"; Empty and other values give an empty word.
std::string PieceToString(TPiece Piece);
// The slot of a piece picture.
constexpr int PieceTextureSlot(TPieceColor Color, TPiece Piece)
{
    return 13 + 7 * static_cast<int>(Color) + static_cast<int>(Piece);
}
// The file of a slot, starting with a backslash ("\game_board.png"); empty for an unused slot.
std::string TextureFileName(int Slot);

// The file a picture of the folder is read from: from a display scale of 1.5 on, its
// twice-as-large variant "name@2x.png" beside it when the folder has one, unless the 1x picture
// already has the pixels it is drawn on at most (Drawn, device pixels; 0 x 0 when not known) and
// the larger one would only be reduced to the same; else Folder + FileName. Either is drawn over
// the same area; what is read is checked and reported as any texture.
std::string TextureFileToRead(const std::string& Folder, const std::string& FileName, double Scale,
                              platform::TSize Drawn = {});

// --- Loading ----------------------------------------------------------------------------------

// Makes the 25 images (slots 0..12 and the twelve pieces). Once, before the first load.
void CreateTextures(TTextures& Textures);

// Texture files are read only when they are regular files of at most this size.
inline constexpr long long MaxTextureFileSize = 64LL * 1024 * 1024;
// What all pictures of a folder may hold decoded together (as the decoder counts it, up to
// their first drawing); a folder of larger pictures fails like one with a broken picture.
inline constexpr long long MaxDecodedTexturesBytes = 160LL * 1024 * 1024;

// The largest size any texture is drawn at, in device pixels: the window's at most, which the
// board and the background fill (pieces, cell marks and buttons take a cell of that board). A
// picture larger than it is drawn is scaled down to fit as soon as it is decoded, and only
// what is kept counts against MaxDecodedTexturesBytes. 0 x 0, the default,
// keeps every picture at its own size. Set once, before the first decode.
void SetTexturesDrawnSize(platform::TSize Size);
platform::TSize TexturesDrawnSize();
// What a picture that is scaled down would hold decoded at its full size: a larger one fails
// like a broken picture (its decoding alone would take seconds). Interlaced pictures, which
// are decoded whole before they are scaled, share this much at a time.
inline constexpr long long MaxFullSizeTextureBytes = 128LL * 1024 * 1024;
// What all pictures of a folder may hold decoded at their full sizes together, kept or not:
// the time to decode them (about a second on two cores) before the window shows.
inline constexpr long long MaxFullSizeTexturesBytes = 768LL * 1024 * 1024;

// Starts decoding Folder's pictures on worker threads; the next LoadTextures of the same folder
// takes them instead of decoding again (with the errors it would have met, in the same order).
// Called at the top of main, so that decoding overlaps the set-up of fonts and the window.
void PrefetchTextures(const std::string& Folder);
// The textures folder the settings file names, without side effects on errors (the default).
std::string TexturesFolderAtStart();

// Loads slots 0..12, the black pieces rook to pawn, the white pieces, then Folder +
// "\background.png" into Background. Folder is used as given, the file names appended. Stops at
// the first file that cannot be loaded and raises its error: the images loaded before it keep
// their new content, the rest keep the old.
void LoadTextures(TTextures& Textures, const std::string& Folder, platform::TPicture& Background);

// At window creation: the settings' folder; on failure the default folder after an error
// dialog; when that fails too, a second dialog and Terminate. False when Terminate was called.
bool LoadTexturesAtStart(TTextures& Textures, TSettings& Settings, platform::TPicture& Background,
                         IGameHost& Host, const std::function<void()>& Terminate);

// "Load textures" of the settings dialog, with the folder the user picked: on failure an error
// dialog, then the previous folder is loaded again (its errors ignored). Redraws either way.
bool LoadPickedTextures(TTextures& Textures, TSettings& Settings, platform::TPicture& Background,
                        const std::string& PickedFolder, IGameHost& Host);

// The settings dialog's reset: back to ".\Assets"; a failure shows an error dialog and the
// folder stays the default one; the board is repainted either way.
bool ResetTextures(TTextures& Textures, TSettings& Settings, platform::TPicture& Background,
                   IGameHost& Host);

// --- Sound ------------------------------------------------------------------------------------

// Plays TexturesFolder + "\" + Name without waiting, cutting off the sound still playing; a
// missing file plays the default sound. Nothing when sound is off.
void PlayEffect(const TSettings& Settings, const std::string& Name);

} // namespace chess
