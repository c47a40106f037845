/*
 * Shows hint text in a borderless popup form in the info colours. CalcHintRect measures the
 * word-wrapped text within a maximum width and adds padding plus a one-pixel frame. ActivateHint
 * stores the text, places the window and shows it. Paint draws the frame, then the text inset by
 * the same amounts.
 */
#include "platform/ui/hint_window.h"

namespace platform {

PLATFORM_DEFINE_CLASS(THintWindow)

THintWindow::THintWindow(TComponent* AOwner) : TCustomForm(AOwner)
{
    SetBorderStyle(bsNone);
    SetPopupWindow(true);
    SetColor(clInfoBk);
    Font()->SetColor(clInfoText);
    SetCaption("Hint");
}

TRect THintWindow::CalcHintRect(int MaxWidth, const std::string& AHint, void*)
{
    TRect r = Rect(0, 0, MaxWidth, 0);
    Canvas().Font().Assign(*Font());
    DrawText(Canvas(), AHint, r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    // Padding plus one frame pixel on each side: 4 + 1 twice adds 10 to the width, and 2 + 1 twice
    // adds 6 to the height.
    r.Right += 2 * (kPaddingX + 1);
    r.Bottom += 2 * (kPaddingY + 1);
    return r;
}

void THintWindow::ActivateHint(TRect Rect, const std::string& AHint)
{
    SetHint(AHint);
    SetBounds(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
    Invalidate();
    Show();
}

void THintWindow::Paint()
{
    TCanvas& c = Canvas();
    c.Brush().SetStyle(TBrushStyle::bsClear);
    c.Pen().SetColor(clInfoText);
    c.Rectangle(ClientRect());
    c.Font().Assign(*Font());
    // Matches the insets CalcHintRect added, so the text wraps at the width it was measured at.
    TRect r = Rect(kPaddingX + 1, kPaddingY + 1, Width() - kPaddingX - 1, Height() - kPaddingY - 1);
    DrawText(c, Hint(), r, DT_WORDBREAK | DT_NOPREFIX | DT_LEFT);
    TCustomForm::Paint();
}

} // namespace platform
