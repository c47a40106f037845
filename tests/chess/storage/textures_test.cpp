#include "chess/storage/textures.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "chess/storage/data_folder.h"
#include "platform/core/exceptions.h"
#include "platform/sys/files.h"
#include "platform/sys/sound.h"
#include "platform/ui/display_scale.h"
#include "tests/chess/storage/storage_test_util.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_env.h"

using namespace chess;
namespace fs = std::filesystem;

namespace {

// Every picture file in load order, background last.
std::vector<std::string> LoadOrder()
{
    std::vector<std::string> files;
    for (int slot = 0; slot < 13; ++slot)
        files.push_back(TextureFileName(slot).substr(1));
    for (const char* color : {"black", "white"})
        for (const char* piece : {"rook", "knight", "bishop", "queen", "king", "pawn"})
            files.push_back(std::string(color) + "_" + piece + ".png");
    files.push_back("background.png");
    return files;
}

// The slot a file of LoadOrder goes to; -1 for the background.
int SlotOf(std::size_t orderIndex)
{
    if (orderIndex < 13)
        return static_cast<int>(orderIndex);
    if (orderIndex < 25)
        return orderIndex < 19 ? 21 + static_cast<int>(orderIndex - 13)
                               : 28 + static_cast<int>(orderIndex - 19);
    return -1;
}

// Tiny pictures that tell which folder they came from (red) and which file they are (green).
std::string MakeFolder(const std::string& name, std::uint8_t id, const std::string& skip = "",
                       const std::string& corrupt = "")
{
    const fs::path dir = test_support::TempDir() / name;
    fs::create_directories(dir);
    const std::vector<std::string> files = LoadOrder();
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i] == skip)
            continue;
        if (files[i] == corrupt) {
            test_support::WriteFile(dir / files[i], "\x89PNG\r\n\x1a\n truncated");
            continue;
        }
        const std::vector<std::uint8_t> rgba{id, static_cast<std::uint8_t>(i), 0, 255,
                                             id, static_cast<std::uint8_t>(i), 0, 128};
        const std::vector<std::uint8_t> png = platform::EncodePngRGBA(2, 1, rgba.data(), true);
        test_support::WriteFile(dir / files[i], std::string(png.begin(), png.end()));
    }
    return dir.string();
}

// Adds "name@2x.png" (4 x 2, the folder id Id and the file's index) beside the pictures of
// LoadOrder named in Only, or beside every one when Only is empty.
void AddDoubles(const std::string& folder, std::uint8_t id,
                const std::vector<std::string>& only = {})
{
    const std::vector<std::string> files = LoadOrder();
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!only.empty() && std::find(only.begin(), only.end(), files[i]) == only.end())
            continue;
        std::vector<std::uint8_t> rgba;
        for (int pixel = 0; pixel < 8; ++pixel)
            rgba.insert(rgba.end(), {id, static_cast<std::uint8_t>(i), 0, 255});
        const std::vector<std::uint8_t> png = platform::EncodePngRGBA(4, 2, rgba.data(), true);
        const std::string name = files[i].substr(0, files[i].size() - 4) + "@2x.png";
        test_support::WriteFile(fs::path(folder) / name, std::string(png.begin(), png.end()));
    }
}

int FolderId(const platform::TGraphic* graphic)
{
    const auto* png = dynamic_cast<const platform::TPngImage*>(graphic);
    return png && png->Width() > 0 ? png->RGBARow(0)[0] : -1;
}

class TexturesTest : public testing::Test {
protected:
    storage_test::RecordingHost host;
    TTextures textures;
    platform::TPicture background;
    TSettings settings;
    int terminated = 0;

    void SetUp() override
    {
        CreateTextures(textures);
        // ".\Assets" is relative to the current folder.
        ASSERT_EQ(::chdir(test_support::TempDir().c_str()), 0);
    }

    // The folder id each file of LoadOrder currently shows.
    std::vector<int> Ids() const
    {
        std::vector<int> ids;
        for (std::size_t i = 0; i < LoadOrder().size(); ++i) {
            const int slot = SlotOf(i);
            ids.push_back(slot < 0 ? FolderId(background.Graphic())
                                   : FolderId(textures[static_cast<std::size_t>(slot)].get()));
        }
        return ids;
    }

    std::function<void()> Terminate()
    {
        return [this] { ++terminated; };
    }
};

TEST_F(TexturesTest, EveryFileGoesToItsSlot)
{
    for (int slot = 0; slot < TextureSlotCount; ++slot)
        EXPECT_EQ(textures[static_cast<std::size_t>(slot)] != nullptr,
                  slot < 13 || (slot >= 21 && slot <= 26) || slot >= 28)
            << slot;
    EXPECT_EQ(PieceTextureSlot(TPieceColor::Black, TPiece::Rook), 21);
    EXPECT_EQ(PieceTextureSlot(TPieceColor::White, TPiece::Pawn), 33);

    LoadTextures(textures, MakeFolder("a", 1), background);
    const std::vector<std::string> files = LoadOrder();
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        const int slot = SlotOf(i);
        const platform::TGraphic* graphic =
            slot < 0 ? background.Graphic() : textures[static_cast<std::size_t>(slot)].get();
        const auto* png = dynamic_cast<const platform::TPngImage*>(graphic);
        ASSERT_NE(png, nullptr);
        EXPECT_EQ(png->RGBARow(0)[0], 1);
        EXPECT_EQ(png->RGBARow(0)[1], i);
    }
}

TEST_F(TexturesTest, TheGeneratedDefaultAssetsLoad)
{
    LoadTextures(textures, (test_support::BinaryDir() / "Assets").string(), background);
    EXPECT_EQ(textures[txBoard]->Width(), 940);
    EXPECT_EQ(textures[txBoard]->Height(), 940);
    EXPECT_GT(background.Width(), 0);
}

TEST_F(TexturesTest, LoadingStopsAtTheFirstFailureAndReplacesInPlace)
{
    struct Case {
        const char* missing;
        const char* corrupt;
        std::size_t firstOld; // index in LoadOrder of the first file that keeps folder A
    };
    const Case cases[] = {
        {"background.png", "", 25}, {"game_board.png", "", 0},   {"", "black_queen.png", 16},
        {"white_rook.png", "", 19}, {"button_hint.png", "", 12},
    };
    const std::string a = MakeFolder("a", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.missing) + c.corrupt);
        LoadTextures(textures, a, background);
        std::vector<const platform::TPngImage*> objects;
        for (const auto& image : textures)
            objects.push_back(image.get());

        const std::string b =
            MakeFolder(std::string("b") + c.missing + c.corrupt, 2, c.missing, c.corrupt);
        EXPECT_THROW(LoadTextures(textures, b, background), platform::Exception);

        std::vector<int> expected(LoadOrder().size(), 1);
        std::fill(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(c.firstOld), 2);
        EXPECT_EQ(Ids(), expected);
        for (std::size_t slot = 0; slot < textures.size(); ++slot)
            EXPECT_EQ(textures[slot].get(), objects[slot]);
    }
}

TEST_F(TexturesTest, StartUpLoadsTheSettingsFolder)
{
    settings.TexturesFolder = MakeFolder("mine", 4);
    MakeFolder("Assets", 1);
    EXPECT_TRUE(LoadTexturesAtStart(textures, settings, background, host, Terminate()));
    EXPECT_EQ(Ids(), std::vector<int>(26, 4));
    EXPECT_TRUE(host.Log.empty());
}

TEST_F(TexturesTest, StartUpFallsBackToTheDefaultFolder)
{
    MakeFolder("Assets", 1);
    settings.TexturesFolder = (test_support::TempDir() / "nowhere").string();
    EXPECT_TRUE(LoadTexturesAtStart(textures, settings, background, host, Terminate()));
    EXPECT_EQ(host.Log, std::vector<std::string>{"error Texture error | The textures could not be "
                                                 "loaded. The defaults have been restored."});
    EXPECT_EQ(settings.TexturesFolder, ".\\Assets");
    EXPECT_EQ(Ids(), std::vector<int>(26, 1));
    EXPECT_EQ(terminated, 0);

    // The fallback is what the next close stores.
    const std::string dataFolder = ResolveDataFolder();
    ProcessSettings(settings, dataFolder, false);
    TSettings next;
    next.TexturesFolder = "unread";
    ProcessSettings(next, dataFolder, true);
    EXPECT_EQ(next.TexturesFolder, ".\\Assets");
}

TEST_F(TexturesTest, StartUpWithoutAnyTexturesTerminates)
{
    settings.TexturesFolder = (test_support::TempDir() / "nowhere").string();
    EXPECT_FALSE(LoadTexturesAtStart(textures, settings, background, host, Terminate()));
    EXPECT_EQ(
        host.Log,
        (std::vector<std::string>{
            "error Texture error | The textures could not be loaded. The defaults have been "
            "restored.",
            "error Texture error | Something went wrong. The textures could not be loaded."}));
    EXPECT_EQ(terminated, 1);
}

TEST_F(TexturesTest, PickingABadFolderRestoresThePreviousOne)
{
    const std::string a = MakeFolder("a", 1);
    settings.TexturesFolder = a;
    LoadTextures(textures, a, background);

    const std::string bad = MakeFolder("bad", 2, "background.png");
    EXPECT_FALSE(LoadPickedTextures(textures, settings, background, bad, host));
    EXPECT_EQ(host.Log, (std::vector<std::string>{"error Eroare texturi | Texturile nu au putut fi "
                                                  "încărcate. Este valid folderul de texturi?",
                                                  "redraw"}));
    EXPECT_EQ(settings.TexturesFolder, a);
    EXPECT_EQ(Ids(), std::vector<int>(26, 1));

    host.Log.clear();
    const std::string good = MakeFolder("good", 3);
    EXPECT_TRUE(LoadPickedTextures(textures, settings, background, good, host));
    EXPECT_EQ(host.Log, std::vector<std::string>{"redraw"});
    EXPECT_EQ(settings.TexturesFolder, good);
    EXPECT_EQ(Ids(), std::vector<int>(26, 3));
}

TEST_F(TexturesTest, ResetGoesBackToTheDefaultFolder)
{
    settings.TexturesFolder = MakeFolder("mine", 4);
    EXPECT_FALSE(ResetTextures(textures, settings, background, host));
    // Pictures loaded before the failure have taken their places: the board shows them.
    EXPECT_EQ(host.Log,
              (std::vector<std::string>{"error Eroare texturi | Texturile nu au putut fi încărcate",
                                        "redraw"}));
    EXPECT_EQ(settings.TexturesFolder, ".\\Assets");

    host.Log.clear();
    MakeFolder("Assets", 1);
    EXPECT_TRUE(ResetTextures(textures, settings, background, host));
    EXPECT_EQ(host.Log, std::vector<std::string>{"redraw"});
    EXPECT_EQ(Ids(), std::vector<int>(26, 1));
}

// The folder is the user's choice: a FIFO must not block the game, a device or a huge file must
// not be read; each is the normal texture error, at its place in the load order.
TEST_F(TexturesTest, OnlyRegularFilesOfSaneSizeAreRead)
{
    const std::string a = MakeFolder("a", 1);
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"fifo", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
        {"device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }},
        {"huge",
         [](const fs::path& p) {
             test_support::WriteFile(p, "");
             fs::resize_file(p, static_cast<std::uintmax_t>(MaxTextureFileSize) + 1);
         }},
        // A valid picture of 16384 x 4096 from a small file: more than all textures together
        // may take decoded, so it is refused before anything is decoded for it.
        {"over the memory budget",
         [](const fs::path& p) {
             const std::vector<std::uint8_t> png = test_support::NoisyGreyPng(16384, 4096);
             ASSERT_LT(png.size(), 1u << 20);
             ASSERT_TRUE(platform::InputCanFill(16384, 4096, png.size()));
             test_support::WriteFile(p, std::string(png.begin(), png.end()));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadTextures(textures, a, background);
        const std::string b = MakeFolder(std::string("b-") + c.name, 2, "black_queen.png");
        c.make(fs::path(b) / "black_queen.png");
        EXPECT_THROW(LoadTextures(textures, b, background), platform::Exception);
        std::vector<int> expected(LoadOrder().size(), 1);
        std::fill(expected.begin(), expected.begin() + 16, 2);
        EXPECT_EQ(Ids(), expected);
    }
}

// Pictures larger than they are drawn are kept at the drawn size; one too large to decode at
// full size fails like a broken picture, without being decoded.
TEST_F(TexturesTest, PicturesLargerThanTheyAreDrawnAreKeptAtTheDrawnSize)
{
    const fs::path big = test_support::TempDir() / "big";
    fs::create_directories(big);
    std::vector<std::uint8_t> rgba(std::size_t(512) * 256 * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4)
        rgba[i] = 3, rgba[i + 3] = 255;
    const std::vector<std::uint8_t> png = platform::EncodePngRGBA(512, 256, rgba.data(), true);
    for (const std::string& file : LoadOrder())
        test_support::WriteFile(big / file, std::string(png.begin(), png.end()));

    // The board and the background fill the window; the rest take a cell of 100 / 940 of it.
    SetTexturesDrawnSize({100, 94});
    LoadTextures(textures, big.string(), background);
    EXPECT_EQ(Ids(), std::vector<int>(LoadOrder().size(), 3));
    EXPECT_EQ(textures[txBoard]->Width(), 100);
    EXPECT_EQ(textures[txBoard]->Height(), 50);
    EXPECT_EQ(background.Width(), 100);
    for (int slot :
         {int(txHover), int(txButtonHint), PieceTextureSlot(TPieceColor::White, TPiece::King)}) {
        EXPECT_EQ(textures[std::size_t(slot)]->Width(), 10) << slot;
        EXPECT_EQ(textures[std::size_t(slot)]->Height(), 5) << slot;
    }

    const std::vector<std::uint8_t> huge = test_support::NoisyGreyPng(16384, 4096);
    test_support::WriteFile(big / "game_board.png", std::string(huge.begin(), huge.end()));
    EXPECT_THROW(LoadTextures(textures, big.string(), background), platform::Exception);
}

TEST_F(TexturesTest, PrefetchedPicturesAreTakenOnceAndOnlyForTheirFolder)
{
    const std::string a = MakeFolder("a", 1);
    const std::string b = MakeFolder("b", 2);
    PrefetchTextures(a);
    LoadTextures(textures, a, background);
    EXPECT_EQ(Ids(), std::vector<int>(26, 1));
    // Taken once: a later load reads the folder as it is now.
    MakeFolder("a", 5);
    LoadTextures(textures, a, background);
    EXPECT_EQ(Ids(), std::vector<int>(26, 5));

    // A prefetch of another folder is dropped; the folder asked for is read.
    PrefetchTextures(a);
    LoadTextures(textures, b, background);
    EXPECT_EQ(Ids(), std::vector<int>(26, 2));

    // The errors come back in load order, as without a prefetch.
    const std::string bad = MakeFolder("bad", 3, "white_rook.png");
    PrefetchTextures(bad);
    EXPECT_THROW(LoadTextures(textures, bad, background), platform::Exception);
    std::vector<int> expected(LoadOrder().size(), 2);
    std::fill(expected.begin(), expected.begin() + 19, 3);
    EXPECT_EQ(Ids(), expected);
}

// From a display scale of 1.5 on, a picture's "@2x" file is read where the folder has one (a
// folder of that name is not one); below it, and for every other picture, the 1x file.
TEST_F(TexturesTest, TheNearerSizeIsReadAtEachScale)
{
    const std::vector<std::string> some{"game_board.png", "holo_sphere.png", "white_king.png",
                                        "background.png"};
    struct Folder {
        std::string path;
        std::vector<std::string> doubled; // files with a 2x picture
    };
    std::vector<Folder> folders{{MakeFolder("all", 1), LoadOrder()},
                                {MakeFolder("some", 1), some},
                                {MakeFolder("none", 1), {}},
                                {MakeFolder("folders", 1), {}}};
    AddDoubles(folders[0].path, 2);
    AddDoubles(folders[1].path, 2, some);
    for (const std::string& file : LoadOrder())
        fs::create_directory(fs::path(folders[3].path) /
                             (file.substr(0, file.size() - 4) + "@2x.png"));

    const std::vector<std::string> files = LoadOrder();
    for (double scale : {1.0, 1.25, 1.5, 2.0}) {
        platform::SetDisplayScaleForTesting(scale);
        for (const Folder& folder : folders) {
            SCOPED_TRACE(folder.path + " at " + std::to_string(scale));
            LoadTextures(textures, folder.path, background);
            std::vector<int> expected;
            for (const std::string& file : files) {
                const bool doubled = std::find(folder.doubled.begin(), folder.doubled.end(),
                                               file) != folder.doubled.end();
                expected.push_back(scale >= 1.5 && doubled ? 2 : 1);
            }
            EXPECT_EQ(Ids(), expected);
            // Drawn over the same areas either way: only the pixels differ.
            EXPECT_EQ(textures[txBoard]->Width(), expected[0] == 2 ? 4 : 2);
            EXPECT_EQ(background.Width(), expected.back() == 2 ? 4 : 2);
        }
    }

    // A folder decoded ahead at another scale is read again at the scale of the load.
    platform::SetDisplayScaleForTesting(1);
    PrefetchTextures(folders[0].path);
    platform::SetDisplayScaleForTesting(2);
    LoadTextures(textures, folders[0].path, background);
    EXPECT_EQ(Ids(), std::vector<int>(26, 2));
}

// Where the 1x picture already has the pixels it is drawn on (here the board and the background,
// two pixels wide on a window drawn two pixels wide), its 2x file would only be reduced to the
// same: the 1x file is read. Pieces, marks and buttons, drawn on a cell of 100, take the 2x one.
TEST_F(TexturesTest, A2xPictureIsNotReadWhereThe1xOneFillsWhatItIsDrawnOn)
{
    const std::string folder = MakeFolder("f", 1);
    AddDoubles(folder, 2);
    platform::SetDisplayScaleForTesting(2);
    SetTexturesDrawnSize({2, 940});
    LoadTextures(textures, folder, background);
    std::vector<int> expected(LoadOrder().size(), 2);
    expected.front() = expected.back() = 1;
    EXPECT_EQ(Ids(), expected);
}

// A 2x picture that is read is a texture like any other: a broken one fails the load in its
// place in the order, with the error naming it, and start-up falls back as for any bad folder.
// The folder still loads at 1x, where the file is not read.
TEST_F(TexturesTest, ABrokenDoublePictureFailsLikeAnyTexture)
{
    const std::string good = MakeFolder("good", 1);
    const std::string bad = MakeFolder("bad", 2);
    AddDoubles(bad, 3);
    test_support::WriteFile(fs::path(bad) / "black_queen@2x.png", "\x89PNG\r\n\x1a\n truncated");

    platform::SetDisplayScaleForTesting(2);
    LoadTextures(textures, good, background);
    try {
        LoadTextures(textures, bad, background);
        ADD_FAILURE() << "loaded";
    } catch (const platform::Exception& e) {
        EXPECT_NE(e.Message().find("black_queen@2x.png"), std::string::npos) << e.Message();
    }
    std::vector<int> expected(LoadOrder().size(), 1);
    std::fill(expected.begin(), expected.begin() + 16, 3);
    EXPECT_EQ(Ids(), expected);

    MakeFolder("Assets", 4);
    settings.TexturesFolder = bad;
    EXPECT_TRUE(LoadTexturesAtStart(textures, settings, background, host, Terminate()));
    EXPECT_EQ(host.Log, std::vector<std::string>{"error Texture error | The textures could not be "
                                                 "loaded. The defaults have been restored."});
    EXPECT_EQ(Ids(), std::vector<int>(26, 4));

    platform::SetDisplayScaleForTesting(1);
    LoadTextures(textures, bad, background);
    EXPECT_EQ(Ids(), std::vector<int>(26, 2));
}

TEST(SoundEffects, PlayFromTheTexturesFolderOnlyWhenSoundIsOn)
{
    using platform::TSoundEvent;
    platform::ResetSound();
    ASSERT_TRUE(platform::SoundIsRecording());
    TSettings settings;
    settings.TexturesFolder = (test_support::BinaryDir() / "Assets").string();
    // The sound layer reports the names as system paths.
    const std::string notif = platform::NativePath(settings.TexturesFolder + "\\notif.wav");
    const std::string click = platform::NativePath(settings.TexturesFolder + "\\click.wav");

    PlayEffect(settings, "notif.wav");
    PlayEffect(settings, "click.wav"); // cuts the notification short
    settings.EnableSound = false;
    PlayEffect(settings, "win.wav");
    settings.EnableSound = true;
    settings.TexturesFolder = "nowhere";
    PlayEffect(settings, "win.wav"); // a missing file plays the default sound

    std::vector<std::string> log;
    for (const platform::TSoundRecord& r : platform::NullAudioLog())
        log.push_back(std::string(r.Event == TSoundEvent::Started ? "start " : "stop ") +
                      (r.Default ? "default for " : "") + r.Name);
    EXPECT_EQ(log,
              (std::vector<std::string>{"start " + notif, "stop " + notif, "start " + click,
                                        "stop " + click, "start default for nowhere/win.wav"}));
}

TEST(TextureNames, WordsForColoursAndPieces)
{
    EXPECT_EQ(PieceColorToString(TPieceColor::White), "white");
    EXPECT_EQ(PieceColorToString(TPieceColor::None), "");
    EXPECT_EQ(PieceToString(TPiece::Knight), "knight");
    EXPECT_EQ(PieceToString(TPiece::Empty), "");
    EXPECT_EQ(TextureFileName(PieceTextureSlot(TPieceColor::Black, TPiece::King)),
              "\\black_king.png");
    EXPECT_EQ(TextureFileName(13), "");
}

} // namespace
