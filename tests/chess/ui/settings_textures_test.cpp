// The settings dialog's texture buttons on the headless backend: "Load textures" with the folder
// picker answered through its hook, and the reset to the default folder.

#include <filesystem>
#include <memory>
#include <optional>

#include "chess/storage/textures.h"
#include "chess/ui/error_form.h"
#include "chess/ui/settings_form.h"
#include "platform/gfx/png_image.h"
#include "platform/ui/dialogs.h"
#include "tests/chess/ui/game_window_support.h"

namespace game_ui_test {
namespace {

namespace fs = std::filesystem;

// A copy of the default textures whose board is one flat colour.
std::string FlatBoardFolder(const std::string& Name, std::uint8_t R, std::uint8_t G, std::uint8_t B)
{
    const fs::path dir = test_support::TempDir() / Name;
    fs::copy(test_support::BinaryDir() / "Assets", dir, fs::copy_options::recursive);
    const std::vector<std::uint8_t> rgba{R, G, B, 255, R, G, B, 255, R, G, B, 255, R, G, B, 255};
    const std::vector<std::uint8_t> png = platform::EncodePngRGBA(2, 2, rgba.data(), true);
    test_support::WriteFile(dir / "game_board.png", std::string(png.begin(), png.end()));
    return dir.string();
}

class SettingsTexturesTest : public GameWindowTest {
protected:
    void TearDown() override { platform::SetFileDialogHook(nullptr); }

    // The middle of the rendered board: the gap between the four centre cells, where only the
    // board texture shows.
    platform::TColor BoardColour()
    {
        platform::TBitmap& b = Form->BoardBitmap();
        return b.Canvas().Pixel(b.Width() / 2, b.Height() / 2);
    }
};

TEST_F(SettingsTexturesTest, LoadTexturesTakesAGoodFolderRefusesABadOneAndResetBringsTheDefaults)
{
    const platform::TColor defaultBoard = BoardColour();
    const platform::TColor flat = platform::RGB(200, 30, 160);
    ASSERT_NE(defaultBoard, flat);
    const std::string good = FlatBoardFolder("Flat board", 200, 30, 160);
    const std::string bad = (test_support::TempDir() / "no textures").string();
    fs::create_directories(bad);

    std::optional<std::string> picked;
    platform::SetFileDialogHook(
        [&](const std::string&, const std::string&) -> std::optional<std::string> {
            return picked;
        });

    struct Step {
        const char* What;
        const char* Button;
        std::optional<std::string> Picked;
        std::string Folder; // the textures folder afterwards
        platform::TColor Board;
        std::string Error; // the error dialog's text; empty when none may appear
    };
    const Step steps[] = {
        {"good folder", "CButton2", good, good, flat, ""},
        {"folder without textures", "CButton2", bad, good, flat, TexturesPickedErrorText},
        // The picker still remembers the bad folder: cancelling must not load it again.
        {"picker cancelled", "CButton2", std::nullopt, good, flat, ""},
        {"reset", "CButton3", std::nullopt, DefaultTexturesFolder, defaultBoard, ""},
    };

    bool ran = false;
    AnswerDialogOf<TSettingsForm>([&](TSettingsForm& d) {
        for (const Step& s : steps) {
            SCOPED_TRACE(s.What);
            picked = s.Picked;
            std::string caption, text;
            std::unique_ptr<platform::TTimer> errorAnswer(
                AnswerDialogOf<TErrorForm>([&](TErrorForm& e) {
                    caption = e.Caption();
                    text = e.Message->Caption();
                    test_support::Click(e, "OkButton");
                }));
            test_support::Click(d, s.Button);
            EXPECT_EQ(Form->Settings().TexturesFolder, s.Folder);
            // The board was rendered again from the textures now loaded.
            EXPECT_EQ(BoardColour(), s.Board);
            EXPECT_EQ(text, s.Error);
            if (!s.Error.empty()) {
                EXPECT_EQ(caption, TexturesDialogErrorTitle);
            }
        }
        ran = true;
        test_support::Click(d, "CButton1");
    });
    Form->ShowSettings();
    EXPECT_TRUE(ran);
}

} // namespace
} // namespace game_ui_test
