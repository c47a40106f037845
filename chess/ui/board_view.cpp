/*
 * Draws the board view: TBoardMapping lays out the cell rectangles, flipped by the options, the
 * side to move and a hand toggle. RenderFrame draws the board picture and coordinate letters into
 * FFrame, DrawUnderPiece tints last-move and checked-king cells per device pixel, and
 * PictureChanged copies the result into the premultiplied FPicture with the key colour made
 * transparent. BeforeMove snapshots the board and BeginRender starts a piece animation from it;
 * one timer drives both that animation and the fade after a turn. Keys move a cell cursor or fill
 * a move box whose text is played as two simulated cell clicks.
 */
#include "chess/ui/board_view.h"

#include <algorithm>
#include <cmath>

#include "chess/rules/move_rules.h"
#include "chess/ui/game_form.h"
#include "chess/ui/game_options_form.h"
#include "chess/ui/move_text.h"
#include "platform/gfx/surface_scale.h"
#include "platform/ui/keys.h"
#include "tav/gdi.h"

namespace chess {
namespace {

// Fills the frame before the board picture; PictureChanged turns pixels of exactly this colour
// transparent, so its key must stay equal to it.
constexpr platform::TColor BoardKeyColor = platform::RGB(125, 173, 228);
// The letters of the default board: brass on its dark frame; dark wood on a light frame.
constexpr platform::TColor BrassLetters = platform::RGB(0xD9, 0xB8, 0x78);
constexpr platform::TColor DarkLetters = platform::RGB(0x2C, 0x18, 0x0C);
constexpr platform::TColor CursorColor = platform::RGB(64, 160, 255);
// Most characters the move box holds; KeyPress ignores further ones.
constexpr std::size_t MoveBoxLimit = 12;
// About 60 ticks a second for the fade and the piece animation.
constexpr int FrameIntervalMs = 16;

// Mean brightness (0..255) of the frame strip along the top edge, in the frame's margin.
int FrameBrightness(const platform::TBitmap& Bitmap, int Margin)
{
    long long sum = 0;
    long long count = 0;
    // Only the middle half of the margin rows is sampled, and every third pixel between the side
    // margins, which keeps the corners and edges out of the mean.
    const int rows = std::clamp(Margin, 0, Bitmap.Height());
    for (int y = rows / 4; y < rows - rows / 4; ++y) {
        const std::uint8_t* row = Bitmap.ScanLine(y);
        for (int x = Margin; x < Bitmap.Width() - Margin; x += 3) {
            const std::uint8_t* p = row + x * 4;
            // Pixels are blue, green, red, alpha; the weights give a brightness in 0..255 (white:
            // 255).
            sum += (p[0] * 11 + p[1] * 59 + p[2] * 30) / 100;
            ++count;
        }
    }
    // A margin of 0 samples nothing and reports 0, which RenderFrame takes as a dark frame.
    return count ? static_cast<int>(sum / count) : 0;
}

// The device pixels a logical rectangle of a scaled bitmap covers.
TRect DeviceRect(const platform::SurfaceScale& G, const TRect& R)
{
    return platform::Rect(G.DeviceX(R.Left), G.DeviceY(R.Top), G.DeviceX(R.Right),
                          G.DeviceY(R.Bottom));
}

} // namespace

// ---- Orientation -------------------------------------------------------------------------------

bool TBoardView::WantFlipped() const
{
    bool black = false;
    switch (Options.Orientation) {
    case TBoardOrientation::BlackBottom:
        black = true;
        break;
    case TBoardOrientation::SideToMove:
        black = FForm.Game().Turn == TPieceColor::Black;
        break;
    // Any other orientation keeps White at the bottom before the hand toggle is applied.
    default:
        break;
    }
    // The hand toggle inverts whatever the options ask: BlackBottom with the toggle set gives
    // White at the bottom.
    return black != FTurnedByHand;
}

void TBoardView::Layout(const TRect& BoardRect)
{
    // CellVisuals' Bounds are what the game's hit test reads, so they are reset each time the
    // mapping changes.
    FMapping = TBoardMapping::ForBoard(BoardRect, WantFlipped());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            FForm.Game().CellVisuals[y][x].Bounds = FMapping.CellRect({x, y});
}

bool TBoardView::FollowOrientation()
{
    // True only when the orientation changed and the layout was redone.
    if (WantFlipped() == FMapping.Flipped)
        return false;
    // The board as it stood fades out over the turned one.
    if (FForm.Settings().EnableAnimations && FPicture.Width() > 0) {
        // FFadeFrom keeps the old picture; PaintPieces draws it over the new board with falling
        // opacity for DurationMs.
        FFadeFrom.Assign(FPicture);
        FFadeStart = platform::CurrentClock().Now();
        FFading = true;
        StartTimer();
    }
    // Same board rectangle, new flip.
    Layout(FMapping.Board);
    // The pointer now lies over another cell.
    TGame& game = FForm.Game();
    // Only a hovered cell is looked up again; NoCell stays NoCell.
    if (game.HoveredCell != NoCell)
        game.HoveredCell = game.CellAt(FForm.MousePos());
    return true;
}

void TBoardView::TurnByHand()
{
    // Only the hand toggle changes here; WantFlipped combines it with the options.
    FTurnedByHand = !FTurnedByHand;
    FForm.RedrawAll();
}

// ---- Rendering ---------------------------------------------------------------------------------

void TBoardView::RenderFrame(platform::TBitmap& Bitmap)
{
    // Logical size; the pixels behind it may be more (a scaled screen).
    const platform::SurfaceScale g = platform::GetSurfaceScale(Bitmap.Surface());
    const int w = g.width;
    const int h = g.height;
    // FFrame has the bitmap's device pixels but is drawn on in logical coordinates, so letters and
    // board scale with the screen.
    FFrame.SetPixelFormat(platform::TPixelFormat::pf32bit);
    platform::SetLogicalSize(FFrame, w, h, g.scale);
    platform::TCanvas& c = FFrame.Canvas();
    c.Brush().SetStyle(platform::TBrushStyle::bsSolid);
    c.Brush().SetColor(BoardKeyColor);
    // The key colour stays wherever the board picture is transparent or missing, and those pixels
    // become transparent in PictureChanged.
    c.FillRect(platform::Rect(0, 0, w, h));
    // The board picture keeps its scaled copy: a redraw is a plain copy of it, and the
    // full-size pixels are given back until the board takes another size.
    if (const platform::TPngImage* board = FForm.Textures()[txBoard].get();
        board && !board->Empty()) {
        c.StretchDraw(platform::Rect(0, 0, w, h), *board);
        board->Compact();
    }

    if (Options.ShowCoordinates && FMapping.Cell > 0) {
        // The margin goes to device pixels because FrameBrightness reads raw scan lines.
        const bool darkFrame =
            FrameBrightness(FFrame, platform::DeviceLength(FMapping.Margin, g.scale)) < 128;
        platform::TFont& font = c.Font();
        font.SetName("DejaVu Sans");
        font.SetStyle(platform::TFontStyles{platform::fsBold});
        // Letters are 17 % of a cell high, at least 1: a cell of 100 gives 17.
        font.SetHeight(-std::max(1, static_cast<int>(std::lround(FMapping.Cell * 0.17))));
        c.Brush().SetStyle(platform::TBrushStyle::bsClear);
        const int margin = FMapping.Margin;
        // Draws Text centred on (CX, CY), measured from the board's top left corner, since FFrame
        // starts there.
        auto label = [&](const std::string& Text, int CX, int CY) {
            const platform::TSize size = c.TextExtent(Text);
            const int x = CX - size.cx / 2;
            const int y = CY - size.cy / 2;
            // Engraved: a shadow cut above the letter.
            font.SetColor(darkFrame ? platform::clBlack : platform::clWhite);
            c.TextOut(x, y - 1, Text);
            font.SetColor(darkFrame ? BrassLetters : DarkLetters);
            c.TextOut(x, y, Text);
        };
        const TRect board = FMapping.Board;
        for (int i = 0; i < 8; ++i) {
            // Column i and row i of the screen, whatever cell lies there.
            const TRect column = FMapping.CellRect(FMapping.CellFromScreen(i, 0));
            const TRect row = FMapping.CellRect(FMapping.CellFromScreen(0, i));
            // The diagonal cell gives the file of screen column i and the rank of screen row i at
            // once: unflipped, i = 0 gives cell (0, 7), "a" and "8".
            const TPoint cell = FMapping.CellFromScreen(i, i);
            const std::string file(1, static_cast<char>('a' + cell.X));
            const std::string rank(1, static_cast<char>('1' + cell.Y));
            const int cx = column.Left - board.Left + column.Width() / 2;
            const int cy = row.Top - board.Top + row.Height() / 2;
            // Each file letter goes in the top and bottom margins, each rank digit in the left and
            // right ones, centred in the margin.
            label(file, cx, margin / 2);
            label(file, cx, h - margin / 2);
            label(rank, margin / 2, cy);
            label(rank, w - margin / 2, cy);
        }
        c.Brush().SetStyle(platform::TBrushStyle::bsSolid);
    }
    FFrame.PixelsChanged();

    platform::TCanvas& out = Bitmap.Canvas();
    // FFrame is kept after the copy so RestoreFrame can put back parts of it without rendering
    // again.
    out.CopyRect(platform::Rect(0, 0, w, h), c, platform::Rect(0, 0, w, h));
}

void TBoardView::RestoreFrame(platform::TBitmap& Bitmap, const TRect& R)
{
    // A frame of another size belongs to an older board size, so nothing is restored until
    // RenderFrame runs again.
    if (FFrame.Width() != Bitmap.Width() || FFrame.Height() != Bitmap.Height())
        return;
    Bitmap.Canvas().CopyRect(R, FFrame.Canvas(), R);
}

void TBoardView::BeginRender()
{
    const TGame& game = FForm.Game();
    const TBoard& board = game.Board;
    FCheckedKing = NoCell;
    // A mated king keeps its glow while the game-over dialog shows.
    if (Options.MarkCheck && IsInCheck(board, game.Turn))
        FCheckedKing = FindKing(board, game.Turn);
    FLastFrom = FLastTo = NoCell;
    const TMovement& last = board.LastMove;
    // Only a real piece moved between two different board cells is marked; a LastMove with an
    // Empty piece marks nothing.
    if (Options.MarkLastMove && last.Cell.Piece != TPiece::Empty && IsOnBoard(last.FromCell) &&
        IsOnBoard(last.ToCell) && last.FromCell != last.ToCell) {
        FLastFrom = last.FromCell;
        FLastTo = last.ToCell;
    }
    // Animates from the snapshot to the current board; when Start returns false the snapshot is
    // kept and tried again on the next BeginRender until MoveDone or ClickCell clears it.
    if (FSnapshotTaken && !FAnimation.Running() && FAnimateNext) {
        if (FAnimation.Start(FSnapshot, board, platform::CurrentClock().Now())) {
            FSnapshotTaken = false;
            StartTimer();
        }
    }
}

void TBoardView::DrawUnderPiece(platform::TBitmap& Bitmap, TPoint Cell, const TRect& R)
{
    // Cells without either mark return at once, so at most three cells go through the per-pixel
    // loop.
    const bool last = Cell == FLastFrom || Cell == FLastTo;
    const bool check = Cell == FCheckedKing;
    if (!last && !check)
        return;
    // The tint and the glow are worked out per device pixel.
    const platform::SurfaceScale g = platform::GetSurfaceScale(Bitmap.Surface());
    // Clipped to the bitmap so a partly visible cell never writes outside a scan line.
    const TRect r = platform::Intersect(DeviceRect(g, R),
                                        platform::Rect(0, 0, Bitmap.Width(), Bitmap.Height()));
    const double cx = g.offsetX + (R.Left + R.Width() / 2.0) * g.scale;
    const double cy = g.offsetY + (R.Top + R.Height() / 2.0) * g.scale;
    // The glow reaches 0.6 of the cell width from the centre, past the edge midpoints (0.5), while
    // the corners (about 0.71) stay unglowed.
    const double radius = R.Width() * 0.6 * g.scale;
    for (int y = r.Top; y < r.Bottom; ++y) {
        std::uint8_t* row = Bitmap.ScanLine(y);
        for (int x = r.Left; x < r.Right; ++x) {
            std::uint8_t* p = row + x * 4; // blue, green, red, alpha
            // Moves each channel the share A towards its target: A 0.45 from 0 towards 204 gives
            // 92.
            auto blend = [p](double R, double G, double B, double A) {
                p[2] = static_cast<std::uint8_t>(std::lround(p[2] + (R - p[2]) * A));
                p[1] = static_cast<std::uint8_t>(std::lround(p[1] + (G - p[1]) * A));
                p[0] = static_cast<std::uint8_t>(std::lround(p[0] + (B - p[0]) * A));
            };
            // Yellow-green at 45 %: clearly seen on the light squares and the dark ones.
            if (last)
                blend(204, 217, 51, 0.45);
            if (check) {
                // A red glow, strongest under the middle of the piece.
                const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / radius;
                // Up to d 0.45 red falls from 255 to 230 and opacity from 0.95 to 0.7; beyond, red
                // falls to 153 and opacity to 0 at the edge, so both parts meet at d 0.45.
                if (d < 1.0)
                    blend(d < 0.45 ? 255 - 25 * d / 0.45 : 230 - 77 * (d - 0.45) / 0.55, 0, 0,
                          d < 0.45 ? 0.95 - 0.25 * d / 0.45 : 0.7 * (1.0 - d) / 0.55);
            }
        }
    }
    Bitmap.PixelsChanged();
}

void TBoardView::PictureChanged(const platform::TBitmap& Bitmap, const TRect& R)
{
    // The picture keeps the bitmap's device pixels, so it is drawn 1:1 on the scaled screen.
    const int w = Bitmap.Width();
    const int h = Bitmap.Height();
    // Reallocated only when size or alpha format differ, so an update of one rectangle keeps the
    // rest of the picture.
    if (FPicture.Width() != w || FPicture.Height() != h ||
        FPicture.AlphaFormat() != platform::TAlphaFormat::afPremultiplied) {
        FPicture.SetPixelFormat(platform::TPixelFormat::pf32bit);
        FPicture.SetAlphaFormat(platform::TAlphaFormat::afPremultiplied);
        FPicture.SetSize(w, h);
    }
    // The key colour is cut out once here, not on every paint.
    const std::uint32_t key = 125u << 16 | 173u << 8 | 228u;
    const TRect r = platform::Intersect(DeviceRect(platform::GetSurfaceScale(Bitmap.Surface()), R),
                                        platform::Rect(0, 0, w, h));
    for (int y = r.Top; y < r.Bottom; ++y) {
        const auto* src = reinterpret_cast<const std::uint32_t*>(Bitmap.ScanLine(y));
        auto* dst = reinterpret_cast<std::uint32_t*>(FPicture.ScanLine(y));
        for (int x = r.Left; x < r.Right; ++x) {
            // The source alpha is ignored: key pixels become fully transparent and every other
            // pixel opaque, which is already its premultiplied form.
            const std::uint32_t p = src[x] & 0xFFFFFFu;
            dst[x] = p == key ? 0u : p | 0xFF000000u;
        }
    }
    FPicture.PixelsChanged();
}

void TBoardView::RedrawCells(const std::vector<TPoint>& Cells)
{
    platform::TBitmap& bitmap = FForm.BoardBitmap();
    const TRect board = FForm.BoardRect();
    for (TPoint cell : Cells) {
        // Off-board points such as NoCell are skipped.
        if (!IsOnBoard(cell))
            continue;
        TRect r = FMapping.CellRect(cell);
        FForm.DrawBoardCell(cell);
        // The board bitmap starts at BoardRect's corner, so r is moved into bitmap coordinates for
        // PictureChanged and back for InvalidateBoardRect.
        r.Offset(-board.Left, -board.Top);
        PictureChanged(bitmap, r);
        r.Offset(board.Left, board.Top);
        InvalidateBoardRect(r);
    }
}

TRect TBoardView::BoxFormRect() const
{
    platform::TPaintBox* box = FForm.DrawBox;
    const TPoint origin = box->ClientToParent({0, 0}, &FForm);
    return platform::Bounds(origin.X, origin.Y, box->Width(), box->Height());
}

void TBoardView::InvalidateBoardRect(const TRect& R)
{
    // Before the paint box exists there is nothing to invalidate.
    if (!FForm.DrawBox)
        return;
    const TRect box = BoxFormRect();
    TRect r = R;
    r.Offset(box.Left, box.Top);
    // R is in paint-box coordinates; it is moved into the form's and clipped to the box, so the
    // invalidation stays inside the box.
    FForm.InvalidateRect(platform::Intersect(r, box));
}

// ---- Painting over the board picture -----------------------------------------------------------

void TBoardView::StartTimer()
{
    // The timer is made on first use with the form as owner; later calls only enable it again.
    if (!FTimer) {
        FTimer = new platform::TTimer(&FForm);
        FTimer->SetInterval(FrameIntervalMs);
        FTimer->OnTimer = [this](TObject*) { AnimationStep(); };
    }
    FTimer->SetEnabled(true);
}

void TBoardView::PaintPieces(platform::TCanvas& Canvas)
{
    if (FFading) {
        const double t =
            std::chrono::duration<double, std::milli>(platform::CurrentClock().Now() - FFadeStart)
                .count() /
            TPieceAnimation::DurationMs;
        // t is the share of the fade elapsed; from 1 on nothing is drawn and AnimationStep ends
        // the fade on its next tick.
        if (t < 1.0)
            Canvas.StretchDraw(
                FMapping.Board, FFadeFrom,
                static_cast<std::uint8_t>(std::lround(255 * (1.0 - std::max(t, 0.0)))));
    }
    if (!FAnimation.Running())
        return;
    const double share = FAnimation.Progress(platform::CurrentClock().Now());
    for (const TSprite& s : FAnimation.Sprites()) {
        const platform::TPngImage* image =
            FForm.Textures()[PieceTextureSlot(s.Piece.Color, s.Piece.Piece)].get();
        // A sprite whose slot has no image is skipped.
        if (!image)
            continue;
        // A fading sprite stays on its From cell and fades out; the others slide from From to To.
        if (s.Fading) {
            const auto opacity = static_cast<std::uint8_t>(std::lround(255 * (1.0 - share)));
            tav::StretchDrawAlpha(Canvas, FMapping.CellRect(s.From), image, opacity);
        } else {
            tav::StretchDrawAlpha(
                Canvas,
                TPieceAnimation::Between(FMapping.CellRect(s.From), FMapping.CellRect(s.To), share),
                image, 255);
        }
    }
}

TRect TBoardView::BoxRect() const
{
    const TRect b = FMapping.Board;
    // Two fifths of the board wide (at least 120), half a cell high (at least 24), centred: a 940
    // board gives 376 × 50 ending at 880.
    const int w = std::max(120, b.Width() * 2 / 5);
    const int h = std::max(24, FMapping.Cell / 2);
    const int left = b.Left + (b.Width() - w) / 2;
    const int bottom = b.Bottom - FMapping.Margin - FMapping.Gap - FMapping.Cell / 4;
    return platform::Rect(left, bottom - h, left + w, bottom);
}

void TBoardView::PaintOverlay(platform::TCanvas& Canvas)
{
    if (FCursorShown && IsOnBoard(FCursor)) {
        const TRect r = FMapping.CellRect(FCursor);
        // Border one twentieth of a cell, at least 2: a cell of 100 gives 5, drawn as four strips
        // inside the cell.
        const int pen = std::max(2, FMapping.Cell / 20);
        Canvas.Brush().SetStyle(platform::TBrushStyle::bsSolid);
        Canvas.Brush().SetColor(CursorColor);
        Canvas.FillRect(platform::Rect(r.Left, r.Top, r.Right, r.Top + pen));
        Canvas.FillRect(platform::Rect(r.Left, r.Bottom - pen, r.Right, r.Bottom));
        Canvas.FillRect(platform::Rect(r.Left, r.Top, r.Left + pen, r.Bottom));
        Canvas.FillRect(platform::Rect(r.Right - pen, r.Top, r.Right, r.Bottom));
    }
    if (FBoxOpen) {
        const TRect r = BoxRect();
        Canvas.Pen().SetColor(platform::clBlack);
        Canvas.Pen().SetWidth(2);
        Canvas.Pen().SetStyle(platform::TPenStyle::psSolid);
        Canvas.Brush().SetStyle(platform::TBrushStyle::bsSolid);
        Canvas.Brush().SetColor(platform::RGB(245, 222, 179));
        Canvas.Rectangle(r);
        Canvas.Font().SetName("Segoe UI");
        Canvas.Font().SetStyle({});
        Canvas.Font().SetColor(platform::clBlack);
        // Text 55 % of the box height: a box of 50 gives 27.
        Canvas.Font().SetHeight(-std::max(10, r.Height() * 11 / 20));
        Canvas.Brush().SetStyle(platform::TBrushStyle::bsClear);
        // The underscore marks the typing position at the end.
        const std::string text = std::string(MoveBoxPrompt) + FBoxText + "_";
        const int th = Canvas.TextHeight(text);
        Canvas.TextOut(r.Left + r.Height() / 3, r.Top + (r.Height() - th) / 2, text);
        Canvas.Brush().SetStyle(platform::TBrushStyle::bsSolid);
    }
}

// ---- Keyboard ----------------------------------------------------------------------------------

bool TBoardView::KeyUp(std::uint16_t Key, platform::TShiftState Shift)
{
    // While the box is open every key ends here, so arrows and shortcut letters don't reach the
    // cursor.
    if (FBoxOpen) {
        switch (Key) {
        case platform::VK_RETURN:
            // On an illegal move SubmitMove shows a notice and leaves the box open with its text.
            SubmitMove();
            break;
        case platform::VK_ESCAPE:
            FBoxOpen = false;
            FBoxText.clear();
            break;
        case platform::VK_BACK:
            if (!FBoxText.empty())
                FBoxText.pop_back();
            break;
        default:
            break;
        }
        InvalidateBoardRect(FMapping.Board);
        return true;
    }
    // Ctrl and Alt combinations are left to the caller.
    if (Shift.Contains(platform::ssCtrl) || Shift.Contains(platform::ssAlt))
        return false;
    int dx = 0, dy = 0;
    switch (Key) {
    case 'F':
        TurnByHand();
        return true;
    case 'O':
        ShowGameOptions(FForm);
        return true;
    // Enter on the board opens the move box; once open, Enter submits it.
    case platform::VK_RETURN:
        FBoxOpen = true;
        FBoxText.clear();
        InvalidateBoardRect(FMapping.Board);
        return true;
    case platform::VK_SPACE:
        if (FCursorShown)
            ClickCell(FCursor);
        return true;
    case platform::VK_LEFT:
        dx = -1;
        break;
    case platform::VK_RIGHT:
        dx = 1;
        break;
    case platform::VK_UP:
        dy = -1;
        break;
    case platform::VK_DOWN:
        dy = 1;
        break;
    default:
        return false;
    }
    if (!FCursorShown || !IsOnBoard(FCursor)) {
        // The first arrow shows the cursor on the fifth column, second row from the bottom
        // (e2 with White at the bottom).
        FCursor = FMapping.CellFromScreen(4, 6);
        FCursorShown = true;
    } else {
        // Step clamps in screen directions, so Up moves towards the top of the screen whichever
        // side is at the bottom.
        FCursor = FMapping.Step(FCursor, dx, dy);
    }
    InvalidateBoardRect(FMapping.Board);
    return true;
}

bool TBoardView::KeyPress(char32_t Key)
{
    if (!FBoxOpen) {
        // Outside the box only "/" is taken, and it opens the box.
        if (Key != U'/')
            return false;
        FBoxOpen = true;
        FBoxText.clear();
        InvalidateBoardRect(FMapping.Board);
        return true;
    }
    // Only printable ASCII other than space is typed, up to MoveBoxLimit; other keys are swallowed
    // while the box is open.
    if (Key > 32 && Key < 127 && FBoxText.size() < MoveBoxLimit) {
        FBoxText += static_cast<char>(Key);
        InvalidateBoardRect(FMapping.Board);
    }
    return true;
}

int TBoardView::TakePromotionChoice()
{
    // Read once and cleared: 1..4 stand for queen, rook, bishop, knight as PlayMove sets them, 0
    // for none.
    const int choice = FPromotionChoice;
    FPromotionChoice = 0;
    return choice;
}

void TBoardView::ClickCell(TPoint Cell)
{
    TGame& game = FForm.Game();
    // A running animation is finished first so the click works on a settled picture.
    FinishAnimation();
    const TPoint hovered = game.HoveredCell;
    const bool overNotification = game.MouseOverNotification;
    // The hover and notification flag are set for the simulated press and restored afterwards, so
    // the real pointer state is kept.
    game.HoveredCell = Cell;
    game.MouseOverNotification = false;
    game.PointerPress(FForm.MousePos());
    BeforeMove(FForm.Settings().EnableAnimations);
    game.PointerRelease();
    // A snapshot not taken up by BeginRender during the release is dropped, so no stale snapshot
    // animates a later redraw.
    FSnapshotTaken = false;
    game.HoveredCell = hovered;
    game.MouseOverNotification = overNotification;
    FForm.RedrawAll();
}

void TBoardView::SubmitMove()
{
    TGame& game = FForm.Game();
    TTypedMove move;
    // Outside an active game every typed move is reported Illegal without parsing.
    const TMoveTextResult result = game.GameActive
                                       ? ParseMoveText(game.Board, game.Turn, FBoxText, move)
                                       : TMoveTextResult::Illegal;
    if (result != TMoveTextResult::Legal) {
        FForm.ShowNotification(MoveTextError(result, FBoxText));
        return;
    }
    FBoxOpen = false;
    FBoxText.clear();
    PlayMove(move.From, move.To, move.Promotion);
}

void TBoardView::PlayMove(TPoint From, TPoint To, TPiece Promotion)
{
    TGame& game = FForm.Game();
    // The choice is handed out through TakePromotionChoice during the clicks.
    switch (Promotion) {
    case TPiece::Queen:
        FPromotionChoice = 1;
        break;
    case TPiece::Rook:
        FPromotionChoice = 2;
        break;
    case TPiece::Bishop:
        FPromotionChoice = 3;
        break;
    case TPiece::Knight:
        FPromotionChoice = 4;
        break;
    default:
        FPromotionChoice = 0;
        break;
    }
    // Clearing the selection makes the first click start from no selection.
    game.ClearSelection();
    ClickCell(From);
    ClickCell(To);
    // Reset so a later mouse promotion doesn't reuse this choice.
    FPromotionChoice = 0;
}

// ---- Animation ---------------------------------------------------------------------------------

void TBoardView::BeforeMove(bool Animate)
{
    FinishAnimation();
    FSnapshot = FForm.Game().Board;
    FSnapshotTaken = true;
    // FAnimateNext decides whether BeginRender may start an animation from this snapshot.
    FAnimateNext = Animate;
}

void TBoardView::MoveDone() { FSnapshotTaken = false; }

void TBoardView::FinishAnimation()
{
    if (!FAnimation.Running())
        return;
    // Both ends of each sprite are redrawn, so pieces drawn mid-flight are replaced by the settled
    // cells.
    std::vector<TPoint> cells;
    for (const TSprite& s : FAnimation.Sprites()) {
        cells.push_back(s.From);
        cells.push_back(s.To);
    }
    FAnimation.Finish();
    // The timer keeps running while a board fade is still in progress.
    if (FTimer && !FFading)
        FTimer->SetEnabled(false);
    RedrawCells(cells);
}

void TBoardView::AnimationStep()
{
    if (FFading) {
        // Each tick ends the fade after DurationMs and repaints the board, so PaintPieces draws it
        // at the new opacity.
        const auto elapsed = platform::CurrentClock().Now() - FFadeStart;
        if (elapsed >= std::chrono::milliseconds(TPieceAnimation::DurationMs)) {
            FFading = false;
            FFadeFrom.Clear();
        }
        InvalidateBoardRect(FMapping.Board);
    }
    if (!FAnimation.Running()) {
        // With neither fade nor animation left the timer stops until StartTimer.
        if (!FFading)
            FTimer->SetEnabled(false);
        return;
    }
    // The last tick finishes the animation, which redraws the sprites' cells.
    if (FAnimation.Over(platform::CurrentClock().Now())) {
        FinishAnimation();
        return;
    }
    // Only the band the pieces travel through.
    for (const TSprite& s : FAnimation.Sprites())
        InvalidateBoardRect(platform::Union(FMapping.CellRect(s.From), FMapping.CellRect(s.To)));
}

} // namespace chess
