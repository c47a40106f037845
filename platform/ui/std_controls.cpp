/*
 * Implements the standard controls: panels that draw classic bevels around an aligned caption,
 * paint boxes that hand painting to an OnPaint handler, labels that measure and place their
 * caption, images that scale a picture into their bounds, and a push button. Each class registers
 * its streamed properties in DefineProperties, with defaults that match the field initialisers.
 * Most setters store the value and invalidate, calling AdjustSize or Realign first where size or
 * layout depends on it. Labels and images propose their size through CanAutoSize, and the button
 * hands its modal result to the parent form.
 */
#include "platform/ui/std_controls.h"

#include <algorithm>

#include "platform/ui/forms.h"
#include "platform/ui/keys.h"

namespace platform {

PLATFORM_DEFINE_CLASS(TCustomPanel)
PLATFORM_DEFINE_CLASS(TPanel)
PLATFORM_DEFINE_CLASS(TTitleBarPanel)
PLATFORM_DEFINE_CLASS(TPaintBox)
PLATFORM_DEFINE_CLASS(TLabel)
PLATFORM_DEFINE_CLASS(TImage)
PLATFORM_DEFINE_CLASS(TButton)

namespace {

// Raised and lowered edges drawn the way the classic bevels look.
void DrawBevel(TCanvas& c, TRect& r, TBevelCut cut, int width)
{
    // Both cases draw nothing: bvSpace still uses up the bevel width, and bvNone leaves r as it
    // was.
    if (cut == bvNone || cut == bvSpace) {
        if (cut == bvSpace)
            r.Inflate(-width, -width);
        return;
    }
    // A raised bevel is light at the top-left and dark at the bottom-right; a lowered one swaps
    // the two colours.
    const TColor light = cut == bvRaised ? clBtnHighlight : clBtnShadow;
    const TColor dark = cut == bvRaised ? clBtnShadow : clBtnHighlight;
    // Each pass draws one ring and shrinks r by a pixel, so on return r is inset by width and the
    // caller keeps drawing inside the bevel.
    for (int i = 0; i < width; ++i) {
        c.Pen().SetColor(light);
        c.MoveTo(r.Left, r.Bottom - 1);
        c.LineTo(r.Left, r.Top);
        c.LineTo(r.Right - 1, r.Top);
        c.Pen().SetColor(dark);
        c.MoveTo(r.Right - 1, r.Top);
        c.LineTo(r.Right - 1, r.Bottom - 1);
        c.LineTo(r.Left - 1, r.Bottom - 1);
        r.Inflate(-1, -1);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TCustomPanel

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner)
{
    FControlStyle.Include(csOpaque);
    FControlStyle.Include(csParentBackground);
    SetBounds(0, 0, 185, 41);
}

void TCustomPanel::DefineProperties(TClassBuilder<TCustomPanel>& c)
{
    // The defaults here must stay equal to the field initialisers in the header, or streamed and
    // freshly built panels would differ.
    c.Enum("BevelOuter", &TCustomPanel::BevelOuter, &TCustomPanel::SetBevelOuter).Default(bvRaised);
    c.Enum("BevelInner", &TCustomPanel::BevelInner, &TCustomPanel::SetBevelInner).Default(bvNone);
    c.Enum("BevelKind", &TCustomPanel::BevelKind, &TCustomPanel::SetBevelKind).Default(bkNone);
    c.Integer("BevelWidth", &TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth).Default(1);
    c.Integer("BorderWidth", &TCustomPanel::BorderWidth, &TCustomPanel::SetBorderWidth).Default(0);
    c.Boolean("ShowCaption", &TCustomPanel::ShowCaption, &TCustomPanel::SetShowCaption)
        .Default(true);
    c.Enum("Alignment", &TCustomPanel::Alignment, &TCustomPanel::SetAlignment).Default(taCenter);
    c.Enum("VerticalAlignment", &TCustomPanel::VerticalAlignment,
           &TCustomPanel::SetVerticalAlignment)
        .Default(taVerticalCenter);
    c.Boolean("FullRepaint", &TCustomPanel::FullRepaint, &TCustomPanel::SetFullRepaint)
        .Default(true);
}

void TCustomPanel::SetBevelOuter(TBevelCut v)
{
    FBevelOuter = v;
    Invalidate();
}
void TCustomPanel::SetBevelInner(TBevelCut v)
{
    FBevelInner = v;
    Invalidate();
}
void TCustomPanel::SetBevelKind(TBevelKind v)
{
    FBevelKind = v;
    Invalidate();
}
void TCustomPanel::SetBevelWidth(int v)
{
    // Clamped to at least 1, so a raised or lowered bevel always draws one ring or more.
    FBevelWidth = std::max(1, v);
    Invalidate();
}
void TCustomPanel::SetBorderWidth(int v)
{
    FBorderWidth = std::max(0, v);
    // Negative widths clamp to 0; this is the only panel setter that also calls Realign.
    Realign();
    Invalidate();
}
void TCustomPanel::SetShowCaption(bool v)
{
    FShowCaption = v;
    Invalidate();
}
void TCustomPanel::SetAlignment(TAlignment v)
{
    FAlignment = v;
    Invalidate();
}
void TCustomPanel::SetVerticalAlignment(TVerticalAlignment v)
{
    FVerticalAlignment = v;
    Invalidate();
}

void TCustomPanel::Paint()
{
    TCanvas& c = Canvas();
    TRect r = ClientRect();
    // Order matters, because each step shrinks r: outer bevel, then border, then inner bevel, then
    // the caption in what is left. With the defaults on a 185 by 41 panel, the caption area is 183
    // by 39.
    DrawBevel(c, r, FBevelOuter, FBevelWidth);
    r.Inflate(-FBorderWidth, -FBorderWidth);
    DrawBevel(c, r, FBevelInner, FBevelWidth);
    if (FShowCaption && !Caption().empty()) {
        c.Font().Assign(*Font());
        c.Brush().SetStyle(TBrushStyle::bsClear);
        unsigned flags = DT_SINGLELINE | DT_END_ELLIPSIS;
        // taLeftJustify maps to 0, the left-aligned default of DrawText; the same holds for top
        // alignment below.
        flags |= FAlignment == taCenter ? DT_CENTER : FAlignment == taRightJustify ? DT_RIGHT : 0u;
        flags |= FVerticalAlignment == taVerticalCenter ? DT_VCENTER
                 : FVerticalAlignment == taAlignBottom  ? DT_BOTTOM
                                                        : 0u;
        DrawText(c, Caption(), r, flags);
    }
}


// ---------------------------------------------------------------------------------------------
// TPaintBox

TPaintBox::TPaintBox(TComponent* owner) : TGraphicControl(owner)
{
    FControlStyle.Include(csReplicatable);
    SetBounds(0, 0, 105, 105);
}

void TPaintBox::DefineProperties(TClassBuilder<TPaintBox>& c)
{
    c.Event("OnPaint", &TPaintBox::OnPaint);
}

void TPaintBox::Paint()
{
    TCanvas& c = Canvas();
    // Sets the font and brush colour before the handler runs, so OnPaint draws in the control's
    // own font and colour; with no handler nothing is drawn.
    c.Font().Assign(*Font());
    c.Brush().SetColor(Color());
    if (OnPaint)
        OnPaint(this);
}

// ---------------------------------------------------------------------------------------------
// TLabel

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner)
{
    FControlStyle.Include(csReplicatable);
    SetBounds(0, 0, 65, 17);
    // Auto-sizing is on from the start, so the 65 by 17 bounds hold only until the caption is
    // measured.
    SetAutoSize(true);
    SetParentColor(true);
}

void TLabel::DefineProperties(TClassBuilder<TLabel>& c)
{
    c.Enum("Alignment", &TLabel::Alignment, &TLabel::SetAlignment).Default(taLeftJustify);
    c.Enum("Layout", &TLabel::Layout, &TLabel::SetLayout).Default(tlTop);
    c.Boolean("WordWrap", &TLabel::WordWrap, &TLabel::SetWordWrap).Default(false);
    c.Boolean("Transparent", &TLabel::Transparent, &TLabel::SetTransparent).Default(false);
    c.Boolean("ShowAccelChar", &TLabel::ShowAccelChar, &TLabel::SetShowAccelChar).Default(true);
}

void TLabel::SetAlignment(TAlignment v)
{
    FAlignment = v;
    Invalidate();
}
void TLabel::SetLayout(TTextLayout v)
{
    FLayout = v;
    Invalidate();
}
void TLabel::SetWordWrap(bool v)
{
    FWordWrap = v;
    // Wrapping changes how CanAutoSize measures, so the size is recomputed before repainting.
    AdjustSize();
    Invalidate();
}
void TLabel::SetTransparent(bool v)
{
    FTransparent = v;
    Invalidate();
}
void TLabel::SetShowAccelChar(bool v)
{
    FShowAccelChar = v;
    // Turning prefix handling on or off changes the measured text width, so the size is
    // recomputed.
    AdjustSize();
    Invalidate();
}

void TLabel::FontChanged()
{
    TGraphicControl::FontChanged();
    // Recomputes the size after the base class has handled the font change.
    AdjustSize();
}

unsigned TLabel::DrawTextFlags() const
{
    // The prefix character is processed only while ShowAccelChar is on; DT_NOPREFIX is added when
    // it is off.
    unsigned flags = FWordWrap ? DT_WORDBREAK : 0u;
    flags |= FAlignment == taCenter ? DT_CENTER : FAlignment == taRightJustify ? DT_RIGHT : 0u;
    if (!FShowAccelChar)
        flags |= DT_NOPREFIX;
    return flags;
}

bool TLabel::CanAutoSize(int& width, int& height)
{
    // Measures on a 1 by 1 scratch bitmap given the label's font, so the result does not rely on
    // the label's own canvas.
    TBitmap scratch(1, 1);
    TCanvas& c = scratch.Canvas();
    c.Font().Assign(*Font());
    // With wrapping on, the current width is kept and only the height is fitted to it; with
    // wrapping off, the zero-width rect lets the text set both sizes.
    TRect r = Rect(0, 0, FWordWrap ? Width() : 0, 0);
    // An empty caption is measured as a space, so an empty label keeps the height of one line
    // instead of shrinking to nothing.
    DrawText(c, Caption().empty() ? std::string(" ") : Caption(), r, DrawTextFlags() | DT_CALCRECT);
    if (!FWordWrap)
        width = r.Width();
    height = r.Height();
    return true;
}

void TLabel::PaintBackground()
{
    // A transparent label paints no background, so whatever is under it shows through.
    if (!FTransparent) {
        TCanvas& c = Canvas();
        c.Brush().SetColor(Color());
        c.Brush().SetStyle(TBrushStyle::bsSolid);
        c.FillRect(ClientRect());
    }
}

void TLabel::Paint()
{
    TCanvas& c = Canvas();
    c.Font().Assign(*Font());
    c.Brush().SetStyle(TBrushStyle::bsClear);
    TRect r = ClientRect();
    const unsigned flags = DrawTextFlags();
    // Measures a copy of the client rect, then moves the top down. In a 40-pixel-high label with
    // 16-pixel text, tlCenter shifts it by 12 and tlBottom by 24. Text taller than the label gives
    // a negative offset and moves up.
    if (FLayout != tlTop) {
        TRect measure = r;
        DrawText(c, Caption(), measure, flags | DT_CALCRECT);
        const int offset = FLayout == tlCenter ? (r.Height() - measure.Height()) / 2
                                               : r.Height() - measure.Height();
        r.Top += offset;
    }
    // Set after measuring, since the colour does not change the size.
    if (!EffectivelyEnabled())
        c.Font().SetColor(clGrayText);
    DrawText(c, Caption(), r, flags);
}

// ---------------------------------------------------------------------------------------------
// TImage

TImage::TImage(TComponent* owner)
    : TGraphicControl(owner), FPicture(std::make_unique<TStreamedPicture>(this))
{
    // Any change to the picture resizes the control, when auto-sizing, and repaints it.
    FPicture->OnChange = [this](void*) {
        AdjustSize();
        Invalidate();
    };
    SetBounds(0, 0, 105, 105);
}

TImage::~TImage() = default;

void TImage::DefineProperties(TClassBuilder<TImage>& c)
{
    c.Class("Picture", &TImage::Picture, &TImage::SetPicture);
    c.Boolean("Stretch", &TImage::Stretch, &TImage::SetStretch).Default(false);
    c.Boolean("Proportional", &TImage::Proportional, &TImage::SetProportional).Default(false);
    c.Boolean("Center", &TImage::Center, &TImage::SetCenter).Default(false);
    c.Boolean("Transparent", &TImage::Transparent, &TImage::SetTransparent).Default(false);
}

void TImage::SetPicture(TStreamedPicture* v)
{
    // Calls the TPicture version of Assign directly on the owned picture; the picture object is
    // never replaced, and a null argument empties it.
    if (v)
        FPicture->TPicture::Assign(*v);
    else
        FPicture->SetGraphic(static_cast<const TGraphic*>(nullptr));
}

void TImage::SetStretch(bool v)
{
    FStretch = v;
    Invalidate();
}
void TImage::SetProportional(bool v)
{
    FProportional = v;
    Invalidate();
}
void TImage::SetCenter(bool v)
{
    FCenter = v;
    Invalidate();
}
void TImage::SetTransparent(bool v)
{
    FTransparent = v;
    // Applied only to the graphic held right now.
    if (FPicture->Graphic())
        FPicture->Graphic()->SetTransparent(v);
    Invalidate();
}

bool TImage::CanAutoSize(int& width, int& height)
{
    // An empty or zero-sized picture proposes no size.
    if (FPicture->Width() <= 0 || FPicture->Height() <= 0)
        return false;
    width = FPicture->Width();
    height = FPicture->Height();
    return true;
}

TRect TImage::DestRect() const
{
    int w = FPicture->Width(), h = FPicture->Height();
    const int cw = Width(), ch = Height();
    // Scales when Stretch is on, or when Proportional is on and the picture is larger than the
    // control. Proportional alone never enlarges a small picture.
    if (FStretch || (FProportional && (w > cw || h > ch))) {
        if (FProportional && w > 0 && h > 0) {
            // The smaller ratio keeps the aspect ratio: 200 by 100 in a 100 by 100 control gives a
            // scale of 0.5, so 100 by 50. The cast to int truncates.
            const double scale = std::min(double(cw) / w, double(ch) / h);
            w = static_cast<int>(w * scale);
            h = static_cast<int>(h * scale);
        } else {
            w = cw;
            h = ch;
        }
    }
    TRect r = Bounds(0, 0, w, h);
    // Centring offsets by half the spare room, here (0, 25); when an unscaled picture is larger
    // than the control the offsets go negative and both sides are clipped equally.
    if (FCenter)
        r.Offset((cw - w) / 2, (ch - h) / 2);
    return r;
}

void TImage::Paint()
{
    const TGraphic* g = FPicture->Graphic();
    // With no graphic, or an empty one, nothing is drawn, leaving the background as painted.
    if (!g || g->Empty())
        return;
    Canvas().StretchDraw(DestRect(), *g);
}

// ---------------------------------------------------------------------------------------------
// TButton

TButton::TButton(TComponent* owner) : TCustomControl(owner)
{
    FControlStyle.Include(csOpaque);
    SetTabStop(true);
    SetBounds(0, 0, 75, 25);
}

void TButton::DefineProperties(TClassBuilder<TButton>& c)
{
    c.Boolean("Default", &TButton::Default, &TButton::SetDefault).Default(false);
    c.Boolean("Cancel", &TButton::Cancel, &TButton::SetCancel).Default(false);
    c.Integer("ModalResult", &TButton::ModalResult, &TButton::SetModalResult).Default(0);
}

void TButton::Click()
{
    // A button with modal result 0 leaves the form alone; otherwise the form's result is set
    // before the base Click runs. The message box relies on this to end ShowModal.
    if (FModalResult != 0)
        if (TCustomForm* form = GetParentForm())
            form->SetModalResult(FModalResult);
    TCustomControl::Click();
}

void TButton::Paint()
{
    TCanvas& c = Canvas();
    const bool hot = MouseInClient() && EffectivelyEnabled();
    // The pressed look wins over hover, and hover shows only while the button is enabled.
    c.Brush().SetColor(FDown ? 0xCCCCCC : hot ? 0xFBF1E5 : 0xEFEFEF);
    // Focused and default buttons share one border colour; all others use a second one.
    c.Pen().SetColor(Focused() || FDefault ? 0xD77800 : 0xADADAD);
    c.Rectangle(ClientRect());
    c.Font().Assign(*Font());
    if (!EffectivelyEnabled())
        c.Font().SetColor(clGrayText);
    c.Brush().SetStyle(TBrushStyle::bsClear);
    TRect r = ClientRect();
    DrawText(c, Caption(), r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
}

void TButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft) {
        // Only the left button shows the pressed look, but a release of any button clears it.
        FDown = true;
        Invalidate();
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (FDown) {
        FDown = false;
        Invalidate();
    }
    TCustomControl::MouseUp(button, shift, x, y);
}

void TButton::MouseEnter()
{
    TCustomControl::MouseEnter();
    // Repaints so that Paint picks up the hover state from MouseInClient.
    Invalidate();
}

void TButton::MouseLeave()
{
    TCustomControl::MouseLeave();
    Invalidate();
}

void TButton::KeyDown(std::uint16_t& key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    // The base class handles the key first; the space key is then zeroed, so nothing further acts
    // on it, and the button clicks.
    if (key == VK_SPACE) {
        key = 0;
        Click();
    }
}

void TButton::WndProc(TMessage& message)
{
    // Handles dialog keys for enabled, visible buttons: Enter clicks the default button or the
    // focused one, and Escape clicks the cancel button.
    if (message.Msg == CM_DIALOGKEY && EffectivelyEnabled() && Visible()) {
        const bool enter = message.WParam == VK_RETURN;
        const bool escape = message.WParam == VK_ESCAPE;
        if ((enter && (FDefault || Focused())) || (escape && FCancel)) {
            Click();
            // A result of 1 marks the key as handled and skips the base WndProc; any other key
            // falls through to it.
            message.Result = 1;
            return;
        }
    }
    TCustomControl::WndProc(message);
}

} // namespace platform
