#pragma once

// The main window of the game: the board view with its hit testing, the button bar and the
// notification, the custom title bar and full screen, the keyboard, and the common path through
// which the dialogs are shown. The composition lives in forms/GameForm.dfm; the game state and
// the turn flow live in chess/rules (TGame), which reaches the window through IGameHost.
//
// The code is split by concern: game_form.cpp (creation, closing, keys, dialogs, IGameHost),
// game_form_board.cpp (layout, painting, hit testing), game_form_bar.cpp (button bar and
// notification), game_form_frame.cpp (title bar and full screen).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "chess/engine_client/engine_finder.h"
#include "chess/rules/game.h"
#include "chess/rules/game_host.h"
#include "chess/storage/new_game_options.h"
#include "chess/storage/settings.h"
#include "chess/storage/textures.h"
#include "chess/ui/board_view.h"
#include "chess/ui/game_history.h"
#include "platform/core/timer.h"
#include "platform/ui/forms.h"
#include "platform/ui/std_controls.h"
#include "tav/animation/component.h"
#include "tav/visual/image.h"
#include "tav/visual/panels.h"

namespace chess {

class TComputerMatch;
class TMoveSuggester;

using platform::TObject;
using platform::TPoint;
using platform::TRect;

inline constexpr const char* InteractSound = "interact.wav";
inline constexpr const char* NotificationSound = "notif.wav";
inline constexpr const char* CloseMenuSound = "close_menu.wav";
inline constexpr int ButtonCount = 7;

class TGameForm : public platform::TForm, public IGameHost {
    PLATFORM_CLASS(TGameForm, platform::TForm)
public:
    explicit TGameForm(platform::TComponent* AOwner);
    ~TGameForm() override;
    static void DefineProperties(platform::TClassBuilder<TGameForm>& c);

    // ---- Public operations -------------------------------------------------------------
    void RedrawAll() override;
    void MakeError(const std::string& Title, const std::string& Text) override;
    void ShowNotification(const std::string& Text) override;
    void ShowModalDialog(platform::TCustomForm& Dialog);
    void CopyBackgroundTo(platform::TComponent& Form);
    void ShowSettings();
    void ShowAbout();
    // Marks the engine's best move when it has answered (Shift+H).
    void SuggestMove();
    // ---- Games against the computer and with clocks (game_form_match.cpp) -------------------
    // The "New game…" dialog; its game starts when the player confirms.
    void ShowNewGame();
    // Starts a game with these players and clock; Engines are the ones the players may name.
    void StartMatch(const TNewGameOptions& Options, std::vector<EngineInfo> Engines);
    // Back to two people at one mouse (N, R, the reload button).
    void EndMatch();
    // The running game's players and clock, or null in a plain two-player game.
    TComputerMatch* Match() { return FMatch.get(); }
    void ScaleInterface();
    void ToggleFullscreen();
    // The drag area of the title bar is a caption to the window system too, so that a window
    // manager moves the window itself (game_form_caption.cpp).
    platform::backend::HitArea WindowHitTest(TPoint P) override;
    void UpdateLayout();
    void DrawBoardBitmap();
    void DrawNotificationBitmap();
    // One cell of the board bitmap drawn again over the bare board.
    void DrawBoardCell(TPoint P);

    // ---- IGameHost -----------------------------------------------------------------------
    int ShowPromotionDialog() override;
    int ShowGameOverDialog(const std::string& Title) override;
    void PlaySound(const std::string& FileName) override;
    void SavedGameStep() override;
    void CloseMainWindow() override;
    bool EnableHints() const override { return FSettings.EnableHints; }
    void MovePlayed(const TBoard& Before, TPoint From, TPoint To) override
    {
        FHistory.MovePlayed(Before, From, To);
    }
    void GameStarted() override;
    std::string DrawReason() override { return FHistory.DrawReason(); }
    bool BoardLocked() const override;

    // ---- State (read by the dialogs and by tests) ------------------------------------------
    TGame& Game() { return FGame; }
    TGameHistory& History() { return FHistory; }
    TSettings& Settings() { return FSettings; }
    TTextures& Textures() { return FTextures; }
    const std::string& DataFolder() const { return FDataFolder; }
    bool DebugMode() const { return FDebugMode; }
    const TRect& BoardRect() const { return FBoardRect; }
    int CellWidth() const { return FCellWidth; }
    int CellGap() const { return FCellGap; }
    const std::array<TRect, ButtonCount>& ButtonRects() const { return FButtonRects; }
    int HoveredButton() const { return FHoveredButton; }
    const std::string& NotificationText() const { return FNotificationText; }
    const TRect& NotificationRect() const { return FNotificationRect; }
    platform::TBitmap& NotificationBitmap() { return FNotificationBitmap; }
    platform::TBitmap& BoardBitmap() { return FBoardBitmap; }
    bool NotificationVisible() const;
    TPoint MousePos() const { return FMousePos; }
    TBoardView& BoardView() { return FBoardView; }
    const TRect& SavedBounds() const { return FSavedBounds; }

    // ---- Components of the form file ----------------------------------------------------
    tav::CImage* Background = nullptr;
    platform::TPaintBox* DrawBox = nullptr;
    platform::TPaintBox* ButtonBox = nullptr;
    tav::CPanel* MenuBar = nullptr;
    platform::TPaintBox* TopMenuDraw = nullptr;
    platform::TImage* Image1 = nullptr;
    tav::CPanel* CPanel3 = nullptr;
    platform::TLabel* Label1 = nullptr;
    tav::CPanel* CPanel1 = nullptr;
    tav::CPanel* CPanel4 = nullptr;
    tav::CPanel* CPanel5 = nullptr;
    platform::TTitleBarPanel* TitleBarPanel1 = nullptr;
    platform::TTimer* FixUI = nullptr;
    tav::TIntAnim* MenuAnim = nullptr;
    tav::TIntAnim* AnimateNotification = nullptr;

    // ---- Handlers bound by the form file --------------------------------------------------
    void FormCreate(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormResize(TObject* Sender);
    void FormKeyUp(TObject* Sender, std::uint16_t& Key, platform::TShiftState Shift);
    void FixUITimer(TObject* Sender);
    void TopMenuDrawPaint(TObject* Sender);
    void MoveOnDown(TObject* Sender, platform::TMouseButton Button, platform::TShiftState Shift,
                    int X, int Y);
    void BackgroundMouseMove(TObject* Sender, platform::TShiftState Shift, int X, int Y);
    void CPanel1Click(TObject* Sender);
    void CPanel4Click(TObject* Sender);
    void CPanel5Click(TObject* Sender);
    void CPanel1MouseEnter(TObject* Sender);
    void CPanel1MouseLeave(TObject* Sender);
    void CPanel1MouseDown(TObject* Sender, platform::TMouseButton Button,
                          platform::TShiftState Shift, int X, int Y);
    void CPanel1MouseUp(TObject* Sender, platform::TMouseButton Button, platform::TShiftState Shift,
                        int X, int Y);

    void DrawBoxPaint(TObject* Sender);
    void DrawBoxMouseDown(TObject* Sender, platform::TMouseButton Button,
                          platform::TShiftState Shift, int X, int Y);
    void DrawBoxMouseMove(TObject* Sender, platform::TShiftState Shift, int X, int Y);
    void DrawBoxMouseUp(TObject* Sender, platform::TMouseButton Button, platform::TShiftState Shift,
                        int X, int Y);
    void DrawBoxClick(TObject* Sender);

    void ButtonBoxPaint(TObject* Sender);
    void ButtonBoxMouseMove(TObject* Sender, platform::TShiftState Shift, int X, int Y);
    void ButtonBoxMouseDown(TObject* Sender, platform::TMouseButton Button,
                            platform::TShiftState Shift, int X, int Y);
    void ButtonBoxMouseUp(TObject* Sender, platform::TMouseButton Button,
                          platform::TShiftState Shift, int X, int Y);
    void ButtonBoxMouseLeave(TObject* Sender);
    void MenuAnimStep(TObject* Sender, std::int32_t Step, std::int32_t TotalSteps);
    void MenuAnimFinish(TObject* Sender);
    void AnimateNotificationStep(TObject* Sender, std::int32_t Step, std::int32_t TotalSteps);

    // ---- The game's history (game_form_history.cpp) ---------------------------------------
    // Ctrl+Z, Ctrl+Y, Ctrl+Shift+Z, Ctrl+C, Ctrl+Shift+C, Ctrl+V, M and D; true when handled.
    bool HistoryKey(std::uint16_t Key, platform::TShiftState Shift);
    void CopyGame(bool PositionOnly);
    void PasteGame();
    void ExportGame();
    void ImportGame();
    void ToggleMoveList();
    void ShowGameOptions();
    // Undo, redo and a jump in the move list glide as a clicked move does.
    void StepHistory(const std::function<void()>& Step);
    // The buttons at the right end of the bar: undo, redo, move list, game options, new game.
    static constexpr int HistoryButtonCount = 5;
    static constexpr int HistoryButtonBase = 100; // their FHoveredButton values
    const std::array<TRect, HistoryButtonCount>& HistoryButtonRects() const
    {
        return FHistoryButtonRects;
    }
    bool HistoryButtonEnabled(int Index) const;
    // The move list beside the board, when shown: its area and the area of each move.
    const TRect& MoveListRect() const { return FMoveListRect; }
    int MoveListPlyAt(TPoint P) const;

private:
    void ButtonAction(int Index);
    void LayoutHistory();
    int MoveListWidth() const;
    void PaintHistoryButtons(platform::TCanvas& C);
    void PaintMoveList(platform::TCanvas& C);
    void SetMoveListFont(platform::TCanvas& C) const;
    // Works out the row height and the first row shown (the end, and the current move).
    void ScrollMoveList(platform::TCanvas& C);
    bool MoveListClick(TPoint P);
    void HistoryChanged();
    // The game-over dialog names why the game ended under its title.
    static void ShowEndReason(platform::TForm& Dialog, const std::string& Reason);
    void SaveRequest();
    void LoadRequest();

    TGame FGame{*this};
    std::unique_ptr<TMoveSuggester> FSuggester; // made on first use
    std::unique_ptr<TComputerMatch> FMatch;     // made by the "New game…" dialog
    void PaintClocks(platform::TCanvas& C);
    void PauseMatch();
    void StopMatch();
    void ResumeMatch();
    TGameHistory FHistory{FGame, *this};
    std::array<TRect, HistoryButtonCount> FHistoryButtonRects{};
    TRect FMoveListRect{};
    int FMoveListRowHeight = 1;
    int FMoveListFirstRow = 0;
    TSettings FSettings;
    TTextures FTextures;
    std::string FDataFolder;
    bool FDebugMode = false;

    // Board view
    TRect FBoardRect{};
    int FCellWidth = 0;
    int FCellHeight = 0;
    int FCellGap = 0;
    platform::TBitmap FBoardBitmap;
    TPoint FMousePos{-1, -1};
    TBoardView FBoardView{*this};

    // Button bar
    std::array<TRect, ButtonCount> FButtonRects{};
    bool FButtonRectsReady = false;
    int FHoveredButton = -1;
    bool FButtonPressed = false;

    // Notification
    std::string FNotificationText;
    platform::TBitmap FNotificationBitmap;
    int FNotificationWidth = 300;
    int FNotificationHeight = 80;
    TRect FNotificationRect{};
    TRect FNotificationCloseRect{};

    // Window
    TRect FSavedBounds{}; // left, top, width, height kept as a rectangle
    bool FClosingQueried = false;
};

} // namespace chess
