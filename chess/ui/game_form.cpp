#include "chess/ui/game_form.h"

#include <algorithm>
#include <cmath>

#include "chess/storage/data_folder.h"
#include "chess/storage/saved_game.h"
#include "chess/ui/attribution_form.h"
#include "chess/ui/computer_match.h"
#include "chess/ui/error_form.h"
#include "chess/ui/game_file_argument.h"
#include "chess/ui/move_suggester.h"
#include "chess/ui/promote_form.h"
#include "chess/ui/settings_form.h"
#include "chess/ui/win_form.h"
#include "platform/core/form_reader.h"
#include "platform/sys/process_cmdline.h"
#include "platform/ui/keys.h"
#include "tav/sysutils.h"

namespace chess {

PLATFORM_DEFINE_CLASS(TGameForm)

namespace {
const char* const PositionsFileName = "form-positions.ini";
} // namespace

TGameForm::TGameForm(platform::TComponent* AOwner) : TForm(AOwner)
{
    platform::LoadFormResource(this, "GameForm");
}

TGameForm::~TGameForm()
{
    FSuggester.reset(); // ends its engine while the form is whole
    EndMatch();
    // The animations hand their steps to handlers of this form: stop them before it goes.
    if (MenuAnim)
        MenuAnim->Stop();
    if (AnimateNotification)
        AnimateNotification->Stop();
}

void TGameForm::DefineProperties(platform::TClassBuilder<TGameForm>& c)
{
    c.Field("Background", &TGameForm::Background);
    c.Field("DrawBox", &TGameForm::DrawBox);
    c.Field("ButtonBox", &TGameForm::ButtonBox);
    c.Field("MenuBar", &TGameForm::MenuBar);
    c.Field("TopMenuDraw", &TGameForm::TopMenuDraw);
    c.Field("Image1", &TGameForm::Image1);
    c.Field("CPanel3", &TGameForm::CPanel3);
    c.Field("Label1", &TGameForm::Label1);
    c.Field("CPanel1", &TGameForm::CPanel1);
    c.Field("CPanel4", &TGameForm::CPanel4);
    c.Field("CPanel5", &TGameForm::CPanel5);
    c.Field("TitleBarPanel1", &TGameForm::TitleBarPanel1);
    c.Field("FixUI", &TGameForm::FixUI);
    c.Field("MenuAnim", &TGameForm::MenuAnim);
    c.Field("AnimateNotification", &TGameForm::AnimateNotification);

    c.Method("FormCreate", &TGameForm::FormCreate);
    c.Method("FormCloseQuery", &TGameForm::FormCloseQuery);
    c.Method("FormResize", &TGameForm::FormResize);
    c.Method("FormKeyUp", &TGameForm::FormKeyUp);
    c.Method("FixUITimer", &TGameForm::FixUITimer);
    c.Method("TopMenuDrawPaint", &TGameForm::TopMenuDrawPaint);
    c.Method("MoveOnDown", &TGameForm::MoveOnDown);
    c.Method("BackgroundMouseMove", &TGameForm::BackgroundMouseMove);
    c.Method("CPanel1Click", &TGameForm::CPanel1Click);
    c.Method("CPanel4Click", &TGameForm::CPanel4Click);
    c.Method("CPanel5Click", &TGameForm::CPanel5Click);
    c.Method("CPanel1MouseEnter", &TGameForm::CPanel1MouseEnter);
    c.Method("CPanel1MouseLeave", &TGameForm::CPanel1MouseLeave);
    c.Method("CPanel1MouseDown", &TGameForm::CPanel1MouseDown);
    c.Method("CPanel1MouseUp", &TGameForm::CPanel1MouseUp);
    c.Method("DrawBoxPaint", &TGameForm::DrawBoxPaint);
    c.Method("DrawBoxMouseDown", &TGameForm::DrawBoxMouseDown);
    c.Method("DrawBoxMouseMove", &TGameForm::DrawBoxMouseMove);
    c.Method("DrawBoxMouseUp", &TGameForm::DrawBoxMouseUp);
    c.Method("DrawBoxClick", &TGameForm::DrawBoxClick);
    c.Method("ButtonBoxPaint", &TGameForm::ButtonBoxPaint);
    c.Method("ButtonBoxMouseMove", &TGameForm::ButtonBoxMouseMove);
    c.Method("ButtonBoxMouseDown", &TGameForm::ButtonBoxMouseDown);
    c.Method("ButtonBoxMouseUp", &TGameForm::ButtonBoxMouseUp);
    c.Method("ButtonBoxMouseLeave", &TGameForm::ButtonBoxMouseLeave);
    c.Method("MenuAnimStep", &TGameForm::MenuAnimStep);
    c.Method("MenuAnimFinish", &TGameForm::MenuAnimFinish);
    c.Method("AnimateNotificationStep", &TGameForm::AnimateNotificationStep);
}

// ---- Creation and closing ------------------------------------------------------------------

void TGameForm::FormCreate(TObject*)
{
    FDataFolder = ResolveDataFolder();
    // The board arrays are fixed-size members of TGame.
    ReadSettingsAtStart(FSettings, FDataFolder, *this, [this] { ToggleFullscreen(); });
    try {
        ProcessBoardOptions(FBoardView.Options, FDataFolder, true);
    } catch (const std::exception&) {
        // A file that cannot be read has just been reported by the settings read.
    }
    OnKeyPress = [this](TObject*, char32_t& Key) { FBoardView.KeyPress(Key); };
    try {
        tav::LoadSaveFormPosition(*this, FDataFolder + PositionsFileName, true, true);
    } catch (const std::exception&) {
    }
    CreateTextures(FTextures);
    if (!LoadTexturesAtStart(FTextures, FSettings, *Background->Picture(), *this,
                             [] { platform::Application().Terminate(); }))
        return;
    for (int i = 1; i <= platform::ParamCount(); ++i)
        if (tav::ParamText(i) == "-debug")
            FDebugMode = true;
    FGame.HoveredCell = NoCell;
    FGame.SelectedCell = NoCell;
    FHistory.Options() = ReadGameOptions(FDataFolder);
    FHistory.OnChange = [this] { HistoryChanged(); };
    // Shortcuts act when pressed: players often let go of Ctrl before the letter.
    OnKeyDown = [this](TObject*, std::uint16_t& Key, platform::TShiftState Shift) {
        if (Shift.Contains(platform::ssCtrl) && HistoryKey(Key, Shift))
            Key = 0;
    };
    FGame.NewGame();
    LoadSavedGameAtStart(FGame, FDataFolder, *this);
    FHistory.Restore(FDataFolder);
    OpenGameFileArgument(FHistory, *this);
    ScaleInterface();
    UpdateLayout();
    DrawBoardBitmap();
    DrawNotificationBitmap();
}

void TGameForm::FormCloseQuery(TObject*, bool& CanClose)
{
    CanClose = true;
    // Stopped, not freed: the close may come from a dialog the match's own move opened.
    StopMatch();
    ProcessSettings(FSettings, FDataFolder, false);
    ProcessBoardOptions(FBoardView.Options, FDataFolder, false);
    AutosaveOnClose(FGame, FSettings, FDataFolder);
    if (FSettings.AutosaveGame) {
        try {
            FHistory.Save(FDataFolder);
        } catch (const std::exception&) {
        }
    }
    tav::LoadSaveFormPosition(*this, FDataFolder + PositionsFileName, false, true);
}

void TGameForm::FormResize(TObject*)
{
    ScaleInterface();
    UpdateLayout();
    if (WindowVisible())
        RedrawAll();
}

// Sizes that follow the window height.
void TGameForm::ScaleInterface()
{
    const int h = ClientHeight();
    Font()->SetSize(std::max(1, h / 40));
    if (ButtonBox)
        ButtonBox->SetHeight(h / 14);
    FNotificationHeight = h / 12;
    FNotificationWidth = static_cast<int>(std::nearbyint(FNotificationHeight * 3.75));
}

// ---- Keyboard --------------------------------------------------------------------------------

void TGameForm::FormKeyUp(TObject*, std::uint16_t& Key, platform::TShiftState Shift)
{
    // Keyboard play first: while the move box is open it takes every key. Ctrl shortcuts act when
    // their key goes down.
    if (FBoardView.KeyUp(Key, Shift) ||
        (!Shift.Contains(platform::ssCtrl) && HistoryKey(Key, Shift)))
        return;
    switch (Key) {
    case 'H':
        if (Shift.Contains(platform::ssShift))
            SuggestMove();
        else
            FGame.ShowHint();
        break;
    case 'L':
        LoadRequest();
        break;
    case 'N':
    case 'R':
        EndMatch();
        FGame.NewGame();
        RedrawAll();
        break;
    case 'S':
        SaveRequest();
        break;
    case platform::VK_F11:
        ToggleFullscreen();
        break;
    default:
        break;
    }
}

void TGameForm::SaveRequest()
{
    // The history first: should the game's own file fail, the history does not lead to it and
    // is left out at the next load.
    FHistory.Save(FDataFolder);
    SaveGameRequest(FGame, FDataFolder, *this);
}

void TGameForm::LoadRequest()
{
    LoadGameRequest(FGame, FDataFolder, *this);
    FHistory.Restore(FDataFolder);
}

// ---- Dialogs ---------------------------------------------------------------------------------

void TGameForm::CopyBackgroundTo(platform::TComponent& Form)
{
    for (int i = 0; i < Form.ComponentCount(); ++i) {
        platform::TComponent* c = Form.Components(i);
        if (c->Name() == "Background")
            if (auto* image = dynamic_cast<tav::CImage*>(c))
                image->SetPicture(Background->Picture());
    }
}

void TGameForm::ShowModalDialog(platform::TCustomForm& Dialog)
{
    CopyBackgroundTo(Dialog);
    PauseMatch();
    Dialog.ShowModal();
    ResumeMatch();
    PlaySound(CloseMenuSound);
}

// The dialogs are components of the game form, made for one showing and freed by Free when it
// ends (Free marks them destroying before their controls go). Should a showing throw, the form
// still owns the dialog and frees it with itself.
void TGameForm::MakeError(const std::string& Title, const std::string& Text)
{
    auto* dialog = new TErrorForm(this);
    dialog->SetError(Title, Text);
    ShowModalDialog(*dialog);
    dialog->Free();
}

void TGameForm::ShowSettings()
{
    auto* dialog = new TSettingsForm(this);
    dialog->LoadSettings();
    ShowModalDialog(*dialog);
    dialog->Free();
}

void TGameForm::ShowAbout()
{
    auto* dialog = new TAboutForm(this);
    ShowModalDialog(*dialog);
    dialog->Free();
}

void TGameForm::SuggestMove()
{
    if (!FSuggester)
        FSuggester = std::make_unique<TMoveSuggester>(*this);
    FSuggester->Suggest();
}

int TGameForm::ShowPromotionDialog()
{
    // A typed move that names its piece needs no dialog.
    if (const int typed = FBoardView.TakePromotionChoice())
        return typed;
    // Shown as it is: no background copy and no closing sound.
    auto* dialog = new TPromoteForm(this);
    PauseMatch();
    const int result = dialog->ShowModal();
    ResumeMatch();
    dialog->Free();
    return result;
}

int TGameForm::ShowGameOverDialog(const std::string& Title)
{
    auto* dialog = new TWinForm(this);
    CopyBackgroundTo(*dialog);
    dialog->WinTitle->SetCaption(Title);
    ShowEndReason(*dialog, FGame.EndReason);
    const int result = dialog->ShowModal();
    dialog->Free();
    return result;
}

// ---- IGameHost -------------------------------------------------------------------------------

void TGameForm::PlaySound(const std::string& FileName) { PlayEffect(FSettings, FileName); }

void TGameForm::SavedGameStep() { chess::SavedGameStep(FDataFolder); }

void TGameForm::CloseMainWindow() { Close(); }

} // namespace chess
