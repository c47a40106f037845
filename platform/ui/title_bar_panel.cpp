/*
 * Draws a form's custom title bar with its minimise, maximise and close buttons, and turns clicks
 * on them into window actions. The panel paints only while its form's custom title bar is enabled,
 * names this panel as its control and has system buttons off. CaptionButtonRect is where all
 * button geometry comes from: painting, hit testing and the caption width go through it. The mouse
 * handlers keep FHot and FPressed, which PaintCaptionButton reads to pick a colour role, and a
 * button acts only when released over the button it was pressed on.
 */
#include <algorithm>

#include "platform/ui/forms.h"
#include "platform/ui/std_controls.h"

namespace platform {

TTitleBarPanel::TTitleBarPanel(TComponent* owner) : TCustomControl(owner)
{
    FControlStyle.Exclude(csOpaque);
    // Zero size at the start keeps PaintsTitleBar false, and every button rect empty, until bounds
    // are set.
    SetBounds(0, 0, 0, 0);
}

TTitleBarPanel::~TTitleBarPanel()
{
    // The bar forgets a control that goes before the form.
    if (TCustomForm* form = GetParentForm(); form && form->CustomTitleBar()->Control() == this)
        form->CustomTitleBar()->SetControl(nullptr);
}

bool TTitleBarPanel::PaintsTitleBar() const
{
    const TCustomForm* form = GetParentForm();
    if (!form || Width() <= 0 || Height() <= 0)
        return false;
    const TTitleBar* bar = form->CustomTitleBar();
    return bar->Enabled() && bar->Control() == this && !bar->SystemButtons();
}

int TTitleBarPanel::CaptionButtonsWidth() const
{
    int count = 0;
    // Counts buttons with a non-empty rect; a sizeable form showing all three icons gives 3 *
    // kCaptionButtonWidth.
    for (auto b : {cbMinimize, cbMaximize, cbClose})
        if (!CaptionButtonRect(b).IsEmpty())
            ++count;
    return count * kCaptionButtonWidth;
}

TRect TTitleBarPanel::CaptionButtonRect(TCaptionButton button) const
{
    if (!PaintsTitleBar() || button == cbNone)
        return Rect(0, 0, 0, 0);
    const TCustomForm* form = GetParentForm();
    const TBorderIcons icons = form->BorderIcons();
    // Without the system menu icon no button is shown, close included.
    if (!icons.Contains(biSystemMenu))
        return Rect(0, 0, 0, 0);
    // These border styles get the close button only.
    const bool toolWindow = form->BorderStyle() == bsToolWindow ||
                            form->BorderStyle() == bsSizeToolWin ||
                            form->BorderStyle() == bsDialog || form->BorderStyle() == bsNone;
    const bool hasMin = !toolWindow && icons.Contains(biMinimize);
    const bool hasMax =
        !toolWindow && icons.Contains(biMaximize) && form->BorderStyle() == bsSizeable;
    // Right to left: close, maximise, minimise.
    int slot = 0;
    switch (button) {
    case cbClose:
        slot = 0;
        break;
    case cbMaximize:
        if (!hasMax)
            return Rect(0, 0, 0, 0);
        slot = 1;
        break;
    case cbMinimize:
        if (!hasMin)
            return Rect(0, 0, 0, 0);
        // Minimise sits in slot 2 next to a maximise button, otherwise in slot 1 next to close.
        slot = hasMax ? 2 : 1;
        break;
    case cbNone:
        break;
    }
    // Slots count in from the right edge: a 300-wide panel with a button width of 40 puts close at
    // 260..300, maximise at 220..260 and minimise at 180..220. Both edges clamp at 0 on a panel
    // too narrow for the buttons.
    const int right = Width() - slot * kCaptionButtonWidth;
    return Rect(std::max(0, right - kCaptionButtonWidth), 0, std::max(0, right), Height());
}

TTitleBarPanel::TCaptionButton TTitleBarPanel::CaptionButtonAt(TPoint p) const
{
    for (auto b : {cbMinimize, cbMaximize, cbClose}) {
        const TRect r = CaptionButtonRect(b);
        // Right and bottom edges are exclusive, so a point on a shared edge belongs to the button
        // on its right.
        if (!r.IsEmpty() && p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom)
            return b;
    }
    return cbNone;
}

void TTitleBarPanel::Paint()
{
    if (!PaintsTitleBar())
        return;
    const TCustomForm* form = GetParentForm();
    const TTitleBar* bar = form->CustomTitleBar();
    const bool active = form->Active();
    TCanvas& c = Canvas();
    TColor back = active ? bar->RoleColor(TTitleBar::tcBackground)
                         : bar->RoleColor(TTitleBar::tcInactiveBackground);
    TColor fore = active ? bar->RoleColor(TTitleBar::tcForeground)
                         : bar->RoleColor(TTitleBar::tcInactiveForeground);
    // System colours replace the role colours with fixed values, chosen only by whether the form
    // is active.
    if (bar->SystemColors()) {
        back = active ? clWhite : 0xF3F3F3;
        fore = active ? clBlack : clGray;
    }
    c.Brush().SetStyle(TBrushStyle::bsSolid);
    c.Brush().SetColor(back);
    c.FillRect(Rect(0, 0, Width(), Height()));
    if (bar->ShowCaption() && !form->Caption().empty()) {
        c.Font().SetName("Segoe UI");
        c.Font().SetSize(9);
        c.Font().SetColor(fore);
        c.Brush().SetStyle(TBrushStyle::bsClear);
        // The caption box starts 12 pixels in and stops 8 short of the buttons; when no width is
        // left, no text is drawn.
        TRect r = Rect(12, 0, Width() - CaptionButtonsWidth() - 8, Height());
        if (r.Right > r.Left)
            DrawText(c, form->Caption(), r,
                     DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    for (auto b : {cbMinimize, cbMaximize, cbClose})
        if (!CaptionButtonRect(b).IsEmpty())
            PaintCaptionButton(c, b);
}

void TTitleBarPanel::PaintCaptionButton(TCanvas& c, TCaptionButton button)
{
    const TCustomForm* form = GetParentForm();
    const TTitleBar* bar = form->CustomTitleBar();
    const TRect r = CaptionButtonRect(button);
    using R = TTitleBar::TColorRole;
    R backRole = R::tcButtonBackground, foreRole = R::tcButtonForeground;
    // The pressed look needs the pointer still over the pressed button, and hover needs no button
    // pressed, so dragging off a pressed button shows neither; the inactive look applies only when
    // both fail.
    if (FPressed == button && FHot == button) {
        backRole = R::tcButtonPressedBackground;
        foreRole = R::tcButtonPressedForeground;
    } else if (FHot == button && FPressed == cbNone) {
        backRole = R::tcButtonHoverBackground;
        foreRole = R::tcButtonHoverForeground;
    } else if (!form->Active()) {
        backRole = R::tcButtonInactiveBackground;
        foreRole = R::tcButtonInactiveForeground;
    }
    TColor back = bar->RoleColor(backRole), fore = bar->RoleColor(foreRole);
    if (bar->SystemColors()) {
        // Under system colours only hover and pressed backgrounds differ; every other role,
        // inactive included, gets white, and all glyphs are black.
        back = backRole == R::tcButtonHoverBackground     ? 0xE5E5E5
               : backRole == R::tcButtonPressedBackground ? 0xCACACA
                                                          : clWhite;
        fore = clBlack;
    }
    c.Brush().SetStyle(TBrushStyle::bsSolid);
    c.Brush().SetColor(back);
    c.FillRect(r);

    // Glyphs 10 pixels across, centred, drawn with one-pixel lines.
    const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    c.Pen().SetColor(fore);
    c.Pen().SetWidth(1);
    c.Pen().SetStyle(TPenStyle::psSolid);
    c.Brush().SetStyle(TBrushStyle::bsClear);
    switch (button) {
    case cbMinimize:
        c.MoveTo(cx - 5, cy);
        c.LineTo(cx + 5, cy);
        break;
    case cbMaximize:
        // A maximised form shows two overlapping squares: a front one shifted down and left, and
        // the top and right edges of the one behind.
        if (form->WindowState() == wsMaximized) {
            c.Rectangle(cx - 5, cy - 3, cx + 3, cy + 5);
            c.MoveTo(cx - 3, cy - 5);
            c.LineTo(cx + 5, cy - 5);
            c.LineTo(cx + 5, cy + 3);
        } else {
            c.Rectangle(cx - 5, cy - 5, cx + 5, cy + 5);
        }
        break;
    case cbClose:
        c.MoveTo(cx - 5, cy - 5);
        c.LineTo(cx + 5, cy + 5);
        c.MoveTo(cx + 4, cy - 5);
        c.LineTo(cx - 6, cy + 5);
        break;
    case cbNone:
        break;
    }
}

void TTitleBarPanel::SetHot(TCaptionButton button)
{
    // Repaints only when the hot button changes, so moves within one button cost no repaint.
    if (button == FHot)
        return;
    FHot = button;
    Invalidate();
}

void TTitleBarPanel::MouseMove(TShiftState shift, int x, int y)
{
    TCustomControl::MouseMove(shift, x, y);
    SetHot(CaptionButtonAt({x, y}));
}

void TTitleBarPanel::MouseLeave()
{
    TCustomControl::MouseLeave();
    SetHot(cbNone);
}

void TTitleBarPanel::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft)
        return;
    FPressed = CaptionButtonAt({x, y});
    // The hot button follows the press so the pressed look shows at once.
    FHot = FPressed;
    if (FPressed == cbNone) {
        // A press on the bar outside the buttons drags the window (the window system does it
        // itself where it asks the hit test; this covers the rest).
        if (TCustomForm* form = GetParentForm(); form && form->WindowState() != wsMaximized)
            form->BeginWindowMove();
        return;
    }
    Invalidate();
}

void TTitleBarPanel::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseUp(button, shift, x, y);
    if (button != mbLeft || FPressed == cbNone)
        return;
    // The press is cleared before any action; a release off the pressed button only repaints and
    // does nothing else.
    const TCaptionButton pressed = FPressed;
    FPressed = cbNone;
    const TCaptionButton under = CaptionButtonAt({x, y});
    FHot = under;
    Invalidate();
    if (under != pressed)
        return;
    TCustomForm* form = GetParentForm();
    switch (pressed) {
    case cbMinimize:
        form->SetWindowState(wsMinimized);
        break;
    case cbMaximize:
        // Maximise toggles between maximised and normal.
        form->SetWindowState(form->WindowState() == wsMaximized ? wsNormal : wsMaximized);
        break;
    case cbClose:
        // Posted: closing may free the form, and this panel with it.
        AppCore().Post([form] { form->Close(); }, form);
        break;
    case cbNone:
        break;
    }
}

} // namespace platform
