#pragma once

// What the board view shows beyond the plain board of the game form: which side is at the
// bottom, the coordinates drawn around the cells, the last move and a king in check, the cursor
// and the move box of keyboard play, and the gliding pieces of a move. It also keeps the board
// picture ready to copy, so a drag repaints only the cells the piece leaves and enters.
//
// The game form calls in from a few places: its layout (cell rectangles), its board rendering
// (the frame, the marks under a piece), its paint (the picture and what lies over it), its keys
// and its pointer events.

#include <cstdint>
#include <string>
#include <vector>

#include "chess/rules/types.h"
#include "chess/storage/board_options.h"
#include "chess/ui/board_mapping.h"
#include "chess/ui/piece_animation.h"
#include "platform/core/timer.h"
#include "platform/gfx/graphics.h"
#include "platform/ui/controls.h"

namespace chess {

class TGameForm;

// Texts of keyboard play.
inline constexpr const char* MoveBoxPrompt = "Move: ";

class TBoardView {
public:
    explicit TBoardView(TGameForm& Form) : FForm(Form) {}

    TBoardOptions Options;

    // ---- Orientation -----------------------------------------------------------------------
    const TBoardMapping& Mapping() const { return FMapping; }
    bool Flipped() const { return FMapping.Flipped; }
    // Lays the cells out in BoardRect for the side that belongs at the bottom now.
    void Layout(const TRect& BoardRect);
    // Turns the board by hand (key F), on top of what the orientation option says.
    void TurnByHand();
    // After a change of turn or option: lays the cells out again when the bottom side changed.
    // True when it did.
    bool FollowOrientation();

    // ---- Rendering (called by the game form) -------------------------------------------------
    // The bare board: key colour, the texture and the coordinates. Kept for cell repaints.
    void RenderFrame(platform::TBitmap& Bitmap);
    // Puts the cell's part of the bare board back into Bitmap (in bitmap pixels).
    void RestoreFrame(platform::TBitmap& Bitmap, const TRect& R);
    // What lies under the piece of a cell: the last-move tint and the check glow.
    void DrawUnderPiece(platform::TBitmap& Bitmap, TPoint Cell, const TRect& R);
    // Whether the piece of a cell is left out of the board picture (it is being animated).
    bool PieceHidden(TPoint Cell) const { return FAnimation.Hides(Cell); }
    // Called once before the cells of a full render: works out the marks.
    void BeginRender();
    // Refreshes the ready-to-copy picture for R of the board bitmap (bitmap pixels).
    void PictureChanged(const platform::TBitmap& Bitmap, const TRect& R);
    const platform::TBitmap& Picture() const { return FPicture; }
    // Re-renders only these cells and repaints only them.
    void RedrawCells(const std::vector<TPoint>& Cells);

    // ---- Painting over the board picture ------------------------------------------------------
    void PaintPieces(platform::TCanvas& Canvas);
    void PaintOverlay(platform::TCanvas& Canvas);
    // The board view's place on the form.
    TRect BoxFormRect() const;
    // Repaints R of the board view (board-view pixels).
    void InvalidateBoardRect(const TRect& R);

    // ---- Keyboard ------------------------------------------------------------------------------
    // A key released; true when keyboard play took it (the move box takes every key).
    bool KeyUp(std::uint16_t Key, platform::TShiftState Shift);
    // A typed character; true when taken.
    bool KeyPress(char32_t Key);
    bool MoveBoxOpen() const { return FBoxOpen; }
    const std::string& MoveBoxText() const { return FBoxText; }
    TPoint Cursor() const { return FCursor; }
    // The promotion a typed move named, once: 1 queen, 2 rook, 3 bishop, 4 knight, 0 none.
    int TakePromotionChoice();
    // Plays a legal move as typed moves are played (the computer's moves).
    void PlayMove(TPoint From, TPoint To, TPiece Promotion);

    // ---- Animation -----------------------------------------------------------------------------
    // The board before a move made by click, key or program; a drag passes Animate false.
    void BeforeMove(bool Animate);
    // The input event that may have moved is over: later renders start no animation.
    void MoveDone();
    // Ends a running animation at once (a click during it).
    void FinishAnimation();
    const TPieceAnimation& Animation() const { return FAnimation; }
    // The turned board fading in over the board as it stood.
    bool Fading() const { return FFading; }

private:
    bool WantFlipped() const;
    TRect BoxRect() const;
    // Plays a click on a cell as the pointer would.
    void ClickCell(TPoint Cell);
    void SubmitMove();
    void AnimationStep();
    void StartTimer();

    TGameForm& FForm;
    TBoardMapping FMapping;
    bool FTurnedByHand = false;

    platform::TBitmap FFrame;
    platform::TBitmap FPicture;
    TPoint FCheckedKing = NoCell;
    TPoint FLastFrom = NoCell;
    TPoint FLastTo = NoCell;

    TPoint FCursor = NoCell;
    bool FCursorShown = false;
    bool FBoxOpen = false;
    std::string FBoxText;
    int FPromotionChoice = 0;

    TPieceAnimation FAnimation;
    TBoard FSnapshot;
    bool FSnapshotTaken = false;
    bool FAnimateNext = false;
    platform::TTimer* FTimer = nullptr; // owned by the form
    platform::TBitmap FFadeFrom;
    platform::ClockTime FFadeStart{};
    bool FFading = false;
};

} // namespace chess
