// The board view: layout, the off-screen board picture, painting and hit testing.

#include <cmath>
#include <cstdio>
#include <sstream>

#include "chess/ui/game_form.h"
#include "tav/gdi.h"

namespace chess {

namespace {

// The board texture's design grid: 25 margin, then 8 cells of 100 with gaps of 10.
constexpr double DesignSize = 940.0;
// The key colour of the board picture: what it leaves uncovered shows the window background.
constexpr platform::TColor BoardKeyColor = platform::RGB(125, 173, 228);

TRect Moved(TRect R, int DX, int DY)
{
    R.Offset(DX, DY);
    return R;
}

int RoundHalfEven(double V) { return static_cast<int>(std::nearbyint(V)); }

} // namespace

void TGameForm::UpdateLayout()
{
    if (!DrawBox)
        return;
    // The move list, when shown, takes a column at the right; the board lays out in the rest.
    const int w = DrawBox->ClientWidth() - MoveListWidth();
    const int h = DrawBox->ClientHeight();
    TRect board = platform::Rect(20, 0, w - 20, h - 50);
    const int a = h - 50;
    const int b = w - 40;
    if (a + 20 > w)
        board.Bottom = board.Top + b;
    else
        board.Right = board.Left + a;
    board.Offset((w - board.Right) / 2, 0);
    FBoardRect = board;

    const double s = board.Height() / DesignSize;
    const int margin = RoundHalfEven(25 * s);
    FCellGap = RoundHalfEven(10 * s);
    FCellWidth = FCellHeight = RoundHalfEven(100 * s);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const int left = board.Left + margin + FCellGap + x * (FCellWidth + FCellGap);
            const int top = board.Top + margin + FCellGap + (7 - y) * (FCellHeight + FCellGap);
            FGame.CellVisuals[y][x].Bounds = platform::Bounds(left, top, FCellWidth, FCellHeight);
        }

    // The button bar: squares in a row, the first one apart from the others.
    if (ButtonBox) {
        TRect r = ButtonBox->ClientRect();
        r.Left += 25;
        r.Right -= 25;
        r.Top += 5;
        r.Bottom -= 5;
        r.Right = r.Left + r.Height();
        for (int i = 0; i < ButtonCount; ++i) {
            FButtonRects[i] = r;
            r.Offset(r.Height() + (i == 0 ? 30 : 10), 0);
        }
        FButtonRectsReady = true;
    }
    LayoutHistory();
}

void TGameForm::DrawBoardBitmap()
{
    const int w = std::max(1, FBoardRect.Width());
    const int h = std::max(1, FBoardRect.Height());
    FBoardBitmap.SetSize(w, h);
    platform::TCanvas& c = FBoardBitmap.Canvas();
    c.Brush().SetColor(BoardKeyColor);
    c.FillRect(platform::Rect(0, 0, w, h));
    FBoardBitmap.SetTransparentColor(BoardKeyColor);
    FBoardBitmap.SetTransparent(true);

    auto stretch = [&](int Slot, const TRect& R) {
        const platform::TPngImage* image = FTextures[Slot].get();
        if (image && !image->Empty())
            c.StretchDraw(R, *image);
    };
    // The board picture keeps its scaled copy: a redraw is a plain copy of it, and the full-size
    // pixels are given back until the board takes another size.
    stretch(txBoard, platform::Rect(0, 0, w, h));
    if (const platform::TPngImage* board = FTextures[txBoard].get())
        board->Compact();

    const int dx = -FBoardRect.Left;
    const int dy = -FBoardRect.Top;
    if (FDebugMode) {
        c.Pen().SetColor(platform::clLime);
        c.Pen().SetStyle(platform::TPenStyle::psSolid);
        c.Brush().SetStyle(platform::TBrushStyle::bsClear);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                c.Rectangle(Moved(FGame.CellVisuals[y][x].Bounds, dx, dy));
        c.Brush().SetStyle(platform::TBrushStyle::bsSolid);
    }
    const bool dragging = FGame.DragState == 2;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const TPoint p{x, y};
            if (dragging && p == FGame.PressedCell)
                continue;
            const TRect r = Moved(FGame.CellVisuals[y][x].Bounds, dx, dy);
            const TCell& cell = FGame.Board.At(p);
            if (cell.Piece != TPiece::Empty)
                stretch(PieceTextureSlot(cell.Color, cell.Piece), r);
            if (p == FGame.SelectedCell)
                stretch(txSelected, r);
            switch (FGame.CellVisuals[y][x].Higlighted) {
            case THiglightType::Move:
                stretch(txMoveTarget, r);
                break;
            case THiglightType::Suggest:
                stretch(txHint, r);
                break;
            default:
                break;
            }
            if (p == FGame.HoveredCell)
                stretch(txHover, r);
        }
}

void TGameForm::RedrawAll()
{
    DrawBoardBitmap();
    if (DrawBox)
        DrawBox->Invalidate();
}

bool TGameForm::NotificationVisible() const
{
    return AnimateNotification && AnimateNotification->Running();
}

void TGameForm::DrawBoxPaint(TObject*)
{
    platform::TCanvas& c = DrawBox->Canvas();
    // The whole view, not the clip box: a partial repaint must not move the notification.
    const TRect area = DrawBox->ClientRect();
    if (FDebugMode) {
        c.Pen().SetColor(platform::clRed);
        c.Pen().SetStyle(platform::TPenStyle::psSolid);
        c.Brush().SetStyle(platform::TBrushStyle::bsClear);
        c.Rectangle(FBoardRect);
        c.Brush().SetStyle(platform::TBrushStyle::bsSolid);
        c.Brush().SetColor(platform::clRed);
        c.Font().Assign(*DrawBox->Font());
        c.Font().SetSize(14);
        std::ostringstream text;
        text << "Scale " << static_cast<double>(area.Height()) / std::max(1, area.Width())
             << ", Turn: " << static_cast<int>(FGame.Turn);
        c.TextOut(20, area.Height() - c.TextHeight("A"), text.str());
    }
    c.Draw(FBoardRect.Left, FBoardRect.Top, FBoardBitmap);
    PaintMoveList(c);

    if (FGame.DragState == 2 && FGame.PressedCell != NoCell) {
        const TCell& cell = FGame.Board.At(FGame.PressedCell);
        if (cell.Piece != TPiece::Empty) {
            const platform::TPngImage* image =
                FTextures[PieceTextureSlot(cell.Color, cell.Piece)].get();
            const TRect r =
                platform::Bounds(FMousePos.X - FCellWidth / 2, FMousePos.Y - FCellHeight / 2,
                                 FCellWidth, FCellHeight);
            tav::StretchDrawAlpha(c, r, image, 200);
        }
    }

    if (NotificationVisible()) {
        FNotificationRect =
            platform::Bounds(20, area.Height() - FNotificationBitmap.Height() - 20,
                             FNotificationBitmap.Width(), FNotificationBitmap.Height());
        const int opacity = std::clamp(AnimateNotification->CurrentValue(), 0, 255);
        tav::StretchDrawAlpha(c, FNotificationRect, &FNotificationBitmap,
                              static_cast<std::uint8_t>(opacity));
    }
}

void TGameForm::DrawBoxMouseMove(TObject*, platform::TShiftState, int X, int Y)
{
    const TPoint p{X, Y};
    FMousePos = p;
    if (FSettings.Fullscreen && MenuBar && MenuBar->Visible())
        MenuBar->Hide();

    const bool oldOverNotification = FGame.MouseOverNotification;
    const TPoint oldHovered = FGame.HoveredCell;
    FGame.MouseOverNotification = NotificationVisible() && FNotificationRect.Contains(p);
    FGame.HoveredCell = FGame.MouseOverNotification ? NoCell : FGame.CellAt(p);

    DrawBox->SetCursor(FGame.MouseOverNotification   ? platform::crHandPoint
                       : FGame.HoveredCell != NoCell ? platform::crDrag
                                                     : platform::crDefault);
    const bool hoverChanged = FGame.HoveredCell != oldHovered;
    if (hoverChanged)
        RedrawAll();

    bool rebuilt = false;
    if (FGame.MouseOverNotification != oldOverNotification || FNotificationRect.Contains(p)) {
        DrawNotificationBitmap();
        rebuilt = true;
    }
    const bool dragging = FGame.PointerMove(p);
    if (hoverChanged || FGame.MouseOverNotification != oldOverNotification || rebuilt || dragging)
        DrawBox->Invalidate();
}

void TGameForm::DrawBoxMouseDown(TObject*, platform::TMouseButton, platform::TShiftState, int X,
                                 int Y)
{
    if (MoveListClick({X, Y}))
        return;
    FGame.PointerPress({X, Y});
}

void TGameForm::DrawBoxMouseUp(TObject*, platform::TMouseButton, platform::TShiftState, int, int)
{
    FGame.PointerRelease();
}

} // namespace chess
