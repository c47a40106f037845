// The game's history in the main window: the keys and the buttons at the right end of the bar
// (undo, redo, move list, game options), the move list beside the board, the clipboard, and the
// game options dialog.

#include <algorithm>
#include <filesystem>

#include "chess/storage/game_options.h"
#include "chess/storage/saved_record.h"
#include "chess/ui/computer_match.h"
#include "chess/ui/game_form.h"
#include "chess/ui/game_options_form.h"
#include "platform/sys/files.h"
#include "platform/ui/backend.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keys.h"
#include "tav/gdi.h"

namespace chess {

namespace {

// Colours shared by the history buttons and the move list; ListAhead greys move numbers, moves
// after the current one and disabled buttons.
constexpr platform::TColor ButtonFace = platform::RGB(245, 222, 179);
constexpr platform::TColor HoverTint = platform::RGB(127, 255, 212);
constexpr platform::TColor ListText = platform::clWhite;
constexpr platform::TColor ListCurrent = platform::RGB(206, 0, 0);
constexpr platform::TColor ListAhead = platform::RGB(150, 150, 150);
// Undo, Redo, BulletedList and Game of the icon font.
constexpr const char* HistoryGlyphs[] = {"\xEE\x9E\xA7", "\xEE\x9E\xA6", "\xEE\xA3\xBD",
                                         "\xEE\x9F\xBC", "\xEE\x9C\x90"};
// One filter serves both the export and the import file dialogs.
constexpr const char* PgnFilter = "PGN games | *.pgn";
// Indexed by FHoveredButton minus HistoryButtonBase, so the order follows FHistoryButtonRects and
// HistoryGlyphs.
constexpr const char* HistoryHints[] = {"Undo move", "Redo move", "Move list", "Game options",
                                        "New game\u2026"};

// Rows of the move list: row r holds the moves 2r - Offset and 2r + 1 - Offset, where Offset
// is 1 when the game started with Black to move (its first row shows "N..." and one move).
int FirstRowOffset(const TGameRecord& Record)
{
    return Record.Start().Turn == TPieceColor::Black ? 1 : 0;
}

int RowCount(const TGameRecord& Record)
{
    // Rounds up over the plies plus the missing first half-row, e.g. a Black start with 4 moves
    // gives (4 + 1 + 1) / 2 = 3 rows: "N..." with one move, then two, then one.
    return (Record.Length() + FirstRowOffset(Record) + 1) / 2;
}

} // namespace

// Returns true when the key was handled; Ctrl combinations are checked first, so Ctrl+Shift+Z
// redoes, Ctrl+Shift+C copies only the position, and a plain letter with Alt held is left to
// others.
bool TGameForm::HistoryKey(std::uint16_t Key, platform::TShiftState Shift)
{
    const bool ctrl = Shift.Contains(platform::ssCtrl);
    const bool shift = Shift.Contains(platform::ssShift);
    if (ctrl) {
        switch (Key) {
        case 'Z':
            StepHistory([&] { shift ? FHistory.Redo() : FHistory.Undo(); });
            return true;
        case 'Y':
            StepHistory([this] { FHistory.Redo(); });
            return true;
        case 'C':
            CopyGame(shift);
            return true;
        case 'V':
            PasteGame();
            return true;
        default:
            return false;
        }
    }
    if (Shift.Contains(platform::ssAlt))
        return false;
    switch (Key) {
    case 'M':
        ToggleMoveList();
        return true;
    case 'D':
        // The key counts as handled only when ClaimDraw reports success.
        return FHistory.ClaimDraw();
    default:
        return false;
    }
}

void TGameForm::CopyGame(bool PositionOnly)
{
    platform::backend::Current().SetClipboardText(PositionOnly ? FHistory.Fen() : FHistory.Pgn());
    ShowNotification(PositionOnly ? "Position copied as FEN." : "Game copied as PGN.");
}

void TGameForm::PasteGame()
{
    const std::string text = platform::backend::Current().ClipboardText();
    if (FHistory.Import(text))
        ShowNotification("Game pasted.");
}

// Each history step from keys or the move list runs between BeforeMove and MoveDone so the board
// view can animate the change when animations are enabled.
void TGameForm::StepHistory(const std::function<void()>& Step)
{
    FBoardView.BeforeMove(FSettings.EnableAnimations);
    Step();
    FBoardView.MoveDone();
}

void TGameForm::ToggleMoveList()
{
    // The flag is saved at once, and the layout is redone because MoveListWidth takes its column
    // from the board's width.
    FHistory.Options().ShowMoveList = !FHistory.Options().ShowMoveList;
    WriteGameOptions(FHistory.Options(), FDataFolder);
    UpdateLayout();
    RedrawAll();
}

void TGameForm::ShowGameOptions()
{
    auto* dialog = new TGameOptionsForm(this);
    dialog->LoadOptions(FHistory.Options());
    dialog->LoadBoardOptions();
    CopyBackgroundTo(*dialog);
    // A computer match is paused while the modal dialog is open.
    PauseMatch();
    const int result = dialog->ShowModal();
    ResumeMatch();
    // The chosen options are copied out before the dialog is freed.
    const TGameOptions chosen = dialog->Options();
    dialog->Free();
    PlaySound(CloseMenuSound);
    // Options are written only when they changed, and the board is laid out again only when the
    // move list was shown or hidden.
    if (!(chosen == FHistory.Options())) {
        const bool layout = chosen.ShowMoveList != FHistory.Options().ShowMoveList;
        FHistory.Options() = chosen;
        WriteGameOptions(chosen, FDataFolder);
        if (layout) {
            UpdateLayout();
            RedrawAll();
        }
    }
    // The dialog's result picks a follow-up action after the options are stored; resigning gives
    // up for the side to move, and both resign and draw need an active game and a Yes answer.
    switch (result) {
    case GameOptionsExport:
        ExportGame();
        break;
    case GameOptionsImport:
        ImportGame();
        break;
    case GameOptionsResign:
        if (FGame.GameActive &&
            platform::Application().MessageBox(
                std::string(FGame.Turn == TPieceColor::White ? "White" : "Black") +
                    " resigns the game?",
                "Resign", platform::MB_YESNO) == platform::IDYES)
            FHistory.Resign();
        break;
    case GameOptionsDraw:
        if (FGame.GameActive &&
            platform::Application().MessageBox("Both players agree to a draw?", "Draw",
                                               platform::MB_YESNO) == platform::IDYES)
            FHistory.AgreeDraw();
        break;
    default:
        break;
    }
}

void TGameForm::ExportGame()
{
    const auto chosen = platform::ChooseFile("Export game", true, "game.pgn", PgnFilter);
    if (!chosen)
        return;
    std::string path = *chosen;
    // A name without the extension gets it appended, e.g. "game" becomes "game.pgn"; the
    // comparison is case-sensitive.
    if (path.size() < 4 || path.substr(path.size() - 4) != ".pgn")
        path += ".pgn";
    platform::WriteFileAtomic(path, FHistory.Pgn());
    ShowNotification("Game exported.");
}

void TGameForm::ImportGame()
{
    const auto chosen = platform::ChooseFile("Import game", false, "", PgnFilter);
    if (!chosen)
        return;
    std::string text;
    try {
        std::error_code ec;
        const std::filesystem::path native = platform::NativePath(*chosen);
        // The error_code overloads do not throw: a path that is not a regular file fails the first
        // test, and the size limit is checked before anything is read.
        if (!std::filesystem::is_regular_file(native, ec) ||
            std::filesystem::file_size(native, ec) > SavedRecordMaxBytes) {
            MakeError(ImportErrorTitle, "This is not a PGN game file.");
            return;
        }
        // A read failure throws and is shown as an import error below.
        text = platform::ReadFileBytes(*chosen);
    } catch (const std::exception& e) {
        MakeError(ImportErrorTitle, e.what());
        return;
    }
    if (FHistory.Import(text))
        ShowNotification("Game imported.");
}

// ---- Buttons -------------------------------------------------------------------------------

bool TGameForm::HistoryButtonEnabled(int Index) const
{
    // Index 0 is undo and 1 is redo; the other buttons are always enabled.
    switch (Index) {
    case 0:
        return FHistory.CanUndo();
    case 1:
        return FHistory.CanRedo();
    default:
        return true;
    }
}

void TGameForm::LayoutHistory()
{
    if (ButtonBox) {
        // Square buttons are placed right to left from 25 pixels inside the right edge; after
        // buttons 4 and 2 the gap to the next one is 20 instead of 10, e.g. with a height of 30
        // button 4 spans W-55 to W-25 and button 3 ends 20 pixels further left.
        TRect r = ButtonBox->ClientRect();
        r.Right -= 25;
        r.Top += 5;
        r.Bottom -= 5;
        r.Left = r.Right - r.Height();
        for (int i = HistoryButtonCount - 1; i >= 0; --i) {
            FHistoryButtonRects[i] = r;
            r.Offset(-(r.Height() + (i == 2 || i == 4 ? 20 : 10)), 0);
        }
        ButtonBox->SetShowHint(true);
    }
    // Cleared when the list is hidden, so painting and the click test see an empty rectangle.
    FMoveListRect = {};
    if (DrawBox && FHistory.Options().ShowMoveList) {
        const int right = DrawBox->ClientWidth() - 20;
        // Spans the board's height, so FBoardRect must already be laid out; UpdateLayout calls
        // this after setting it.
        FMoveListRect =
            platform::Rect(right - MoveListWidth() + 20, FBoardRect.Top, right, FBoardRect.Bottom);
        ScrollMoveList(DrawBox->Canvas());
    }
}

int TGameForm::MoveListWidth() const
{
    if (!DrawBox || !FHistory.Options().ShowMoveList)
        return 0;
    // The smaller of two fifths of the height and half the width, e.g. 240 for an 800 by 600 view;
    // 0 when the list is hidden.
    return std::min(DrawBox->ClientHeight() * 2 / 5, DrawBox->ClientWidth() / 2);
}

void TGameForm::PaintHistoryButtons(platform::TCanvas& C)
{
    C.Pen().SetStyle(platform::TPenStyle::psSolid);
    C.Pen().SetWidth(2);
    C.Font().SetName("Segoe Fluent Icons");
    for (int i = 0; i < HistoryButtonCount; ++i) {
        TRect r = FHistoryButtonRects[i];
        // Buttons not laid out yet have zero width and are skipped.
        if (r.Width() <= 0)
            continue;
        const bool enabled = HistoryButtonEnabled(i);
        const bool hovered = FHoveredButton == HistoryButtonBase + i;
        // A pressed button under the pointer shrinks by 3 pixels on each side.
        if (FButtonPressed && hovered)
            r.Inflate(-3, -3);
        C.Brush().SetStyle(platform::TBrushStyle::bsSolid);
        C.Brush().SetColor(ButtonFace);
        C.Pen().SetColor(enabled ? platform::clBlack : ListAhead);
        C.Rectangle(r);
        C.Font().SetSize(std::max(6, r.Height() * 2 / 5));
        C.Font().SetColor(enabled ? platform::clBlack : ListAhead);
        C.Brush().SetStyle(platform::TBrushStyle::bsClear);
        TRect glyph = r;
        C.TextRect(glyph, HistoryGlyphs[i],
                   platform::DT_SINGLELINE | platform::DT_CENTER | platform::DT_VCENTER |
                       platform::DT_NOCLIP);
        C.Brush().SetStyle(platform::TBrushStyle::bsSolid);
        if (hovered && enabled)
            tav::AlphaFillRect(C, r, HoverTint, 75);
    }
    ButtonBox->SetHint(FHoveredButton >= HistoryButtonBase
                           ? HistoryHints[FHoveredButton - HistoryButtonBase]
                           : "");
}

// ---- Move list -----------------------------------------------------------------------------

void TGameForm::SetMoveListFont(platform::TCanvas& C) const
{
    C.Font().SetName("Segoe UI");
    C.Font().SetSize(std::max(6, Font()->Size()));
    C.Font().SetColor(ListText);
}

void TGameForm::ScrollMoveList(platform::TCanvas& C)
{
    SetMoveListFont(C);
    // Text height plus 6 pixels, at least 1, so the row divisions below never divide by zero.
    FMoveListRowHeight = std::max(1, C.TextHeight("1.") + 6);
    const TGameRecord& record = FHistory.Record();
    const int rows = RowCount(record);
    // 6 pixels of padding above and below the rows.
    const int visible = std::max(1, (FMoveListRect.Height() - 12) / FMoveListRowHeight);
    // The end of the game is in view, and so is the current move.
    FMoveListFirstRow = std::max(0, rows - visible);
    const int currentRow = (record.Ply() - 1 + FirstRowOffset(record)) / 2;
    if (record.Ply() > 0 && currentRow < FMoveListFirstRow)
        FMoveListFirstRow = currentRow;
}

void TGameForm::PaintMoveList(platform::TCanvas& C)
{
    const TRect area = FMoveListRect;
    if (area.Width() <= 0 || area.Height() <= 0)
        return;
    tav::AlphaFillRect(C, area, platform::clBlack, 110);
    SetMoveListFont(C);
    // The scroll position is worked out again from the current ply on every paint.
    ScrollMoveList(C);
    const TGameRecord& record = FHistory.Record();
    const int offset = FirstRowOffset(record);
    const int rows = RowCount(record);
    const int visible = std::max(1, (area.Height() - 12) / FMoveListRowHeight);

    // One fifth of the width holds the move number, and the rest is split into two equal move
    // columns.
    const int numberWidth = area.Width() / 5;
    const int moveWidth = (area.Width() - numberWidth) / 2;
    C.Brush().SetStyle(platform::TBrushStyle::bsClear);
    for (int row = FMoveListFirstRow; row < rows && row < FMoveListFirstRow + visible; ++row) {
        const int top = area.Top + 6 + (row - FMoveListFirstRow) * FMoveListRowHeight;
        // Negative only in row 0 of a game that started with Black to move, which is numbered
        // "N..." and has its first column left empty.
        const int firstPly = row * 2 - offset;
        const int number = record.Start().FullmoveNumber + row;
        C.Font().SetColor(ListAhead);
        C.TextOut(area.Left + 8, top + 3, std::to_string(number) + (firstPly < 0 ? "..." : "."));
        for (int column = 0; column < 2; ++column) {
            const int ply = firstPly + column;
            if (ply < 0 || ply >= record.Length())
                continue;
            const TRect cell = platform::Bounds(area.Left + numberWidth + column * moveWidth, top,
                                                moveWidth, FMoveListRowHeight);
            // The last played move, Ply - 1, gets a red background; moves past the current ply,
            // which redo can bring back, are greyed.
            if (ply == record.Ply() - 1) {
                C.Brush().SetStyle(platform::TBrushStyle::bsSolid);
                C.Brush().SetColor(ListCurrent);
                C.FillRect(cell);
                C.Brush().SetStyle(platform::TBrushStyle::bsClear);
            }
            C.Font().SetColor(ply < record.Ply() ? ListText : ListAhead);
            C.TextOut(cell.Left + 6, top + 3, record.Moves()[ply].San);
        }
    }
    C.Brush().SetStyle(platform::TBrushStyle::bsSolid);
}

int TGameForm::MoveListPlyAt(TPoint P) const
{
    const TRect area = FMoveListRect;
    // Clicks in the top padding or outside the list hit no move.
    if (!area.Contains(P) || P.Y < area.Top + 6)
        return -1;
    const TGameRecord& record = FHistory.Record();
    const int row = FMoveListFirstRow + (P.Y - area.Top - 6) / FMoveListRowHeight;
    const int numberWidth = area.Width() / 5;
    const int moveWidth = std::max(1, (area.Width() - numberWidth) / 2);
    if (P.X < area.Left + numberWidth)
        return -1;
    // Clamped to 1 so the rounding remainder at the right edge belongs to the second column.
    const int column = std::min(1, (P.X - area.Left - numberWidth) / moveWidth);
    // e.g. a Black start, row 0: column 1 gives ply 0 and column 0 gives -1, which is rejected.
    const int ply = row * 2 - FirstRowOffset(record) + column;
    return ply >= 0 && ply < record.Length() ? ply : -1;
}

bool TGameForm::MoveListClick(TPoint P)
{
    if (!FMoveListRect.Contains(P))
        return false;
    const int ply = MoveListPlyAt(P);
    // Going to ply + 1 makes the clicked move the last one played, the move the list highlights.
    if (ply >= 0)
        StepHistory([&] { FHistory.GoTo(ply + 1); });
    // Any click inside the list is consumed, even one on a number or an empty cell, so it never
    // reaches the board.
    return true;
}

void TGameForm::HistoryChanged()
{
    // A running match, the enabled state of the undo and redo buttons and the move list scroll all
    // follow the new position.
    if (FMatch)
        FMatch->PositionChanged();
    if (ButtonBox)
        ButtonBox->Invalidate();
    if (DrawBox && FHistory.Options().ShowMoveList) {
        ScrollMoveList(DrawBox->Canvas());
        DrawBox->Invalidate();
    }
}

void TGameForm::ShowEndReason(platform::TForm& Dialog, const std::string& Reason)
{
    // An empty reason adds nothing to the dialog.
    if (Reason.empty())
        return;
    // The dialog is passed as the label's owner and parent; its bounds are fixed pixel positions
    // inside the dialog.
    auto* label = new platform::TLabel(&Dialog);
    label->SetParent(&Dialog);
    label->SetAutoSize(false);
    label->SetTransparent(true);
    label->SetBounds(170, 165, 400, 40);
    label->Font()->SetName("Segoe UI");
    label->Font()->SetColor(platform::clWhite);
    // A negative height sets the character height in pixels rather than the cell height, as in
    // GDI.
    label->Font()->SetHeight(-22);
    label->SetCaption(Reason);
}

} // namespace chess
