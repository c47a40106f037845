// The board view: layout, the off-screen board picture, painting and hit testing.

#include <cmath>
#include <cstdio>
#include <sstream>

#include "chess/ui/game_form.h"
#include "platform/gfx/surface_scale.h"
#include "platform/ui/display_scale.h"
#include "tav/gdi.h"

namespace chess {

namespace {

// The key colour of the board picture: what it leaves uncovered shows the window background.
constexpr platform::TColor BoardKeyColor = platform::RGB(125, 173, 228);

TRect Moved(TRect R, int DX, int DY)
{
    R.Offset(DX, DY);
    return R;
}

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

    // The cells follow the side at the bottom; the hit test reads the same rectangles.
    FBoardView.Layout(board);
    FCellGap = FBoardView.Mapping().Gap;
    FCellWidth = FCellHeight = FBoardView.Mapping().Cell;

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
    // Device pixels under a logical canvas: pieces and letters are drawn at screen resolution.
    platform::SetLogicalSize(FBoardBitmap, w, h, platform::DisplayScale());
    FBoardBitmap.SetTransparentColor(BoardKeyColor);
    FBoardBitmap.SetTransparent(true);
    // The key colour, the texture and the coordinates.
    FBoardView.RenderFrame(FBoardBitmap);
    FBoardView.BeginRender();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            DrawBoardCell({x, y});
    FBoardView.PictureChanged(FBoardBitmap, platform::Rect(0, 0, w, h));
}

void TGameForm::DrawBoardCell(TPoint P)
{
    platform::TCanvas& c = FBoardBitmap.Canvas();
    auto stretch = [&](int Slot, const TRect& R) {
        const platform::TPngImage* image = FTextures[Slot].get();
        if (image && !image->Empty())
            c.StretchDraw(R, *image);
    };
    const TRect r = Moved(FGame.CellVisuals[P.Y][P.X].Bounds, -FBoardRect.Left, -FBoardRect.Top);
    FBoardView.RestoreFrame(FBoardBitmap, r);
    if (FDebugMode) {
        c.Pen().SetColor(platform::clLime);
        c.Pen().SetStyle(platform::TPenStyle::psSolid);
        c.Brush().SetStyle(platform::TBrushStyle::bsClear);
        c.Rectangle(r);
        c.Brush().SetStyle(platform::TBrushStyle::bsSolid);
    }
    if (FGame.DragState == 2 && P == FGame.PressedCell)
        return;
    FBoardView.DrawUnderPiece(FBoardBitmap, P, r);
    const TCell& cell = FGame.Board.At(P);
    if (cell.Piece != TPiece::Empty && !FBoardView.PieceHidden(P))
        stretch(PieceTextureSlot(cell.Color, cell.Piece), r);
    if (P == FGame.SelectedCell)
        stretch(txSelected, r);
    switch (FGame.CellVisuals[P.Y][P.X].Higlighted) {
    case THiglightType::Move:
        stretch(txMoveTarget, r);
        break;
    case THiglightType::Suggest:
        stretch(txHint, r);
        break;
    default:
        break;
    }
    if (P == FGame.HoveredCell)
        stretch(txHover, r);
}

void TGameForm::RedrawAll()
{
    FBoardView.FollowOrientation();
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
    // The board bitmap with its key colour already cut out, at device size: copied 1:1.
    c.StretchDraw(FBoardRect, FBoardView.Picture());
    FBoardView.PaintPieces(c);
    PaintMoveList(c);
    PaintClocks(c);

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

    FBoardView.PaintOverlay(c);

    if (NotificationVisible()) {
        // The box's logical size; its bitmap may hold more pixels (a scaled screen).
        const platform::SurfaceScale g = platform::GetSurfaceScale(FNotificationBitmap.Surface());
        FNotificationRect = platform::Bounds(20, area.Height() - g.height - 20, g.width, g.height);
        const int opacity = std::clamp(AnimateNotification->CurrentValue(), 0, 255);
        tav::StretchDrawAlpha(c, FNotificationRect, &FNotificationBitmap,
                              static_cast<std::uint8_t>(opacity));
    }
}

void TGameForm::DrawBoxMouseMove(TObject*, platform::TShiftState, int X, int Y)
{
    const TPoint p{X, Y};
    const TPoint oldPos = FMousePos;
    FMousePos = p;
    if (FSettings.Fullscreen && MenuBar && MenuBar->Visible())
        MenuBar->Hide();

    const bool oldOverNotification = FGame.MouseOverNotification;
    const TPoint oldHovered = FGame.HoveredCell;
    const bool wasDragging = FGame.DragState == 2;
    FGame.MouseOverNotification = NotificationVisible() && FNotificationRect.Contains(p);
    FGame.HoveredCell = FGame.MouseOverNotification ? NoCell : FGame.CellAt(p);

    DrawBox->SetCursor(FGame.MouseOverNotification   ? platform::crHandPoint
                       : FGame.HoveredCell != NoCell ? platform::crDrag
                                                     : platform::crDefault);
    const bool hoverChanged = FGame.HoveredCell != oldHovered;
    // Only the hover marker moved: the two cells are drawn again, not the board.
    if (hoverChanged)
        FBoardView.RedrawCells({oldHovered, FGame.HoveredCell});

    bool rebuilt = false;
    if (FGame.MouseOverNotification != oldOverNotification || FNotificationRect.Contains(p)) {
        DrawNotificationBitmap();
        rebuilt = true;
    }
    const bool dragging = FGame.PointerMove(p);
    if (FGame.MouseOverNotification != oldOverNotification || rebuilt ||
        (dragging && !wasDragging)) {
        DrawBox->Invalidate();
    } else if (dragging) {
        // The piece under the pointer: where it was and where it is.
        auto pieceRect = [&](TPoint At) {
            return platform::Bounds(At.X - FCellWidth / 2, At.Y - FCellHeight / 2, FCellWidth,
                                    FCellHeight);
        };
        for (const TRect& r : {pieceRect(oldPos), pieceRect(p)})
            FBoardView.InvalidateBoardRect(r);
    }
}

void TGameForm::DrawBoxMouseDown(TObject*, platform::TMouseButton, platform::TShiftState, int X,
                                 int Y)
{
    if (MoveListClick({X, Y}))
        return;
    // A click during an animation shows the move's end at once.
    FBoardView.FinishAnimation();
    FGame.PointerPress({X, Y});
}

void TGameForm::DrawBoxMouseUp(TObject*, platform::TMouseButton, platform::TShiftState, int, int)
{
    // A dropped piece is already where it lands; a click-click move glides.
    FBoardView.BeforeMove(FSettings.EnableAnimations && FGame.DragState != 2);
    FGame.PointerRelease();
    FBoardView.MoveDone();
}

} // namespace chess
