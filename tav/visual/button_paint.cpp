// The drawing of CButton: the whole face is composed off-screen and copied in one operation.

#include <cmath>
#include <exception>

#include "platform/gfx/color.h"
#include "platform/gfx/surface_scale.h"
#include "platform/ui/forms.h"
#include "tav/color_utils.h"
#include "tav/gdi.h"
#include "tav/graphics.h"
#include "tav/visual/button.h"
#include "tav/visual/cp_shared_lib.h"

namespace tav {

using namespace platform;

namespace {

// Integer halving that truncates toward zero, e.g. Half(7) is 3.
int Half(int x) { return x / 2; }
// nearbyint under the default rounding mode sends halves to the even neighbour: 2.5 gives 2 and
// 3.5 gives 4.
int RoundEven(double x) { return static_cast<int>(std::nearbyint(x)); }

// Resolves a system colour to RGB, then puts the mean of its three channels into all three, e.g.
// 30, 60 and 90 give 60 each. Used for disabled faces, text and underline.
TColor GrayscaleColor(TColor color)
{
    const TColor c = ColorToRGB(color);
    const int g = (int(c & 0xFF) + int((c >> 8) & 0xFF) + int((c >> 16) & 0xFF)) / 3;
    return TColor(g | (g << 8) | (g << 16));
}

// Sets the flag on construction and clears it on every scope exit, including an exception, so
// FInPaint cannot stay set after a paint.
struct Reentry {
    bool& flag;
    explicit Reentry(bool& f) : flag(f) { flag = true; }
    ~Reentry() { flag = false; }
};

} // namespace

void CButton::Paint()
{
    if (!Parent() || FIsDestroy || HasState(csDestroying) || HasState(csLoading) || FInPaint)
        return;
    const int W = Width();
    const int H = Height();
    if (W <= 0 || H <= 0)
        return;
    Reentry guard(FInPaint);

    // 1. Presets and accent first: they decide every colour below.
    ApplyGlobalPreset();
    // Later calls overwrite colours set by earlier ones, so the button's own preset has the last
    // word.
    ApplyAccentColor();
    ApplyPreset(FPreset.get());

    // 2. Border colour
    if (FPen->FormSyncedColor) {
        if (StringInArray(ActiveStyleName(), FormColorStyles)) {
            if (TCustomForm* form = GetParentForm())
                FPen->Color = form->Color();
        } else {
            FPen->Color = ColorToRGB(clBtnFace);
        }
    } else if (ParentColor()) {
        FPen->Color = ColorToRGB(Color());
    }

    // 3. The border is the whole bitmap in the pen colour. The bitmaps have the pixels of the
    // surface they end on (a scaled screen's device pixels), so the face is drawn sharp there.
    const double scale = GetSurfaceScale(Canvas().Target()).scale;
    TBitmap bmp;
    bmp.SetPixelFormat(TPixelFormat::pf32bit);
    SetLogicalSize(bmp, W, H, scale);
    TCanvas& c = bmp.Canvas();
    TColor border = FPen->Color;
    // Only Down and Enter switch to the alternative colours; Leave keeps Pen.Color.
    if (FPen->EnableAlternativeColors) {
        if (FState == mbsDown)
            border = FPen->AltPressColor;
        else if (FState == mbsEnter)
            border = FPen->AltHoverColor;
    }
    c.Brush().SetStyle(TBrushStyle::bsSolid);
    c.Brush().SetColor(border);
    c.FillRect(Rect(0, 0, W, H));

    // 4-6. Font and state colours
    c.Font().Assign(*Font());
    const int prog = FAnimations->TimeProg;
    TColor face = GetFadeColor(FPreviousState, FState, prog, false, false);
    TColor text = GetTextFadeColor(FPreviousState, FState, prog);
    // A flat button swaps roles: its text takes the normal face fade colour and its face takes the
    // flat variant.
    if (FFlatBT) {
        text = face;
        face = GetFadeColor(FPreviousState, FState, prog, true, false);
    }

    // 7-9. The face
    const int pw = FPen->Width;
    // Face inset by the pen width; W = 100, H = 40 and pw = 2 give (2,2)–(98,38).
    const TRect faceRect = Rect(pw, pw, W - pw, H - pw);
    const bool disabled = !Enabled();
    // A disabled flat button keeps its face and takes TextColors.BLine as text. A disabled normal
    // button turns its face gray. In both cases the text is grayed again before drawing.
    if (disabled) {
        if (FFlatBT)
            text = FTextColors->BLine;
        else
            face = GrayscaleColor(face);
    }
    if (FGradientSet->Enabled) {
        GradientFillHorizontal(c, faceRect, face,
                               GetFadeColor(FPreviousState, FState, prog, false, true));
    } else {
        c.Brush().SetColor(face);
        c.FillRect(faceRect);
    }

    // 10. Font auto size
    if (FFontAutoSize->Enabled && !FText.empty()) {
        const int textWidth = c.TextWidth(FText);
        if (textWidth > 0) {
            int size = static_cast<int>((W - 1) / static_cast<double>(textWidth) * 7);
            if (FFontAutoSize->Max != -1 && size > FFontAutoSize->Max)
                size = FFontAutoSize->Max;
            if (FFontAutoSize->Min != -1 && size < FFontAutoSize->Min)
                size = FFontAutoSize->Min;
            c.Font().SetSize(size);
        }
    }

    // 11. Measures
    std::string caption = FEnableCaption ? FText : std::string();
    // Gap between image and caption: 5 pixels while the caption is shown, otherwise 0.
    int sp = FEnableCaption ? 5 : 0;
    int tw = 0, th = 0;
    if (!caption.empty()) {
        const TSize e = c.TextExtent(caption);
        tw = e.cx;
        th = e.cy;
    }
    int stw = 0, sth = 0;
    if (FEnableSubText) {
        FSubTextFont->SetColor(text);
        if (!FSubText.empty()) {
            const TSize e = c.TextExtent(FSubText);
            stw = e.cx;
            sth = e.cy;
        }
    }
    c.Brush().SetStyle(TBrushStyle::bsClear);
    if (disabled)
        text = GrayscaleColor(text);
    c.Font().SetColor(text);

    // 12. Image box
    const TGraphic* picture = FBitmap->Graphic();
    const bool hasPicture = picture && !picture->Empty();
    // Without a caption, the image height is H / 1.2 rounded, e.g. 30 for H = 36.
    int ih = th != 0 ? th : RoundEven(H / 1.2);
    int iw = 0;
    if (hasPicture) {
        const double gw = picture->Width();
        const double gh = picture->Height();
        // Width keeps the picture's aspect ratio: 64×32 at ih = 20 gives 40. If that is wider than
        // the face, the width becomes W / 1.2 and the height follows, e.g. W = 30 gives iw = 25
        // and ih = RoundEven(12.5) = 12.
        iw = RoundEven(gw / (gh / ih));
        if (iw > W - 2 * pw) {
            iw = RoundEven(W / 1.2);
            ih = RoundEven(gh / (gw / iw));
        }
    }
    if (iw == 0)
        iw = ih;
    if ((FImageLayout == cpTop || FImageLayout == cpBottom) && !hasPicture && !caption.empty()) {
        iw += iw / 2;
        ih += ih / 2;
    }
    if (FCIcon == cicNone && !hasPicture) {
        iw = ih = 0;
        sp = 0;
    }

    // 13. Layout
    const int tws = FTxtWSpace;
    int ty = 0, iy = 0;
    // Left and right layouts centre caption and sub text together vertically, e.g. H = 40, th =
    // 16, sth = 0 give ty = 12. Top and bottom layouts push the caption away by half the image and
    // put the image beyond it with the sp gap.
    switch (FImageLayout) {
    case cpLeft:
    case cpRight:
        ty = Half(H) - Half(th) - Half(sth);
        iy = ty;
        break;
    case cpTop:
        ty = Half(H) - Half(th) + Half(ih) - Half(sth);
        iy = ty - sp - ih;
        break;
    case cpBottom:
        ty = Half(H) - Half(th) - Half(ih) - Half(sth);
        iy = ty + sp + ih + sth;
        break;
    }
    const int sty = ty + sth;
    int tx = 0, ix = 0;
    // For a centred left layout, the caption shifts right by half the image and the image sits one
    // gap to its left. E.g. W = 120, tw = 40, iw = 20, sp = 5 give tx = 50 and ix = 25.
    switch (FImageLayout) {
    case cpLeft:
        if (FAlign == taLeftJustify) {
            tx = 1 + tws + 2 * sp + iw;
            ix = 1 + tws + sp;
        } else if (FAlign == taRightJustify) {
            tx = W - 1 - tws - sp - tw;
            ix = tx - iw - sp;
        } else {
            tx = Half(W) - Half(tw) + Half(iw);
            ix = tx - iw - sp;
        }
        break;
    case cpRight:
        if (FAlign == taLeftJustify) {
            tx = 1 + tws + sp;
            ix = tx + tw + sp;
        } else if (FAlign == taRightJustify) {
            tx = W - 1 - tws - 2 * sp - tw - iw;
            ix = W - 1 - tws - sp - iw;
        } else {
            tx = Half(W) - Half(tw) - Half(iw);
            ix = tx + tw + sp;
        }
        break;
    case cpTop:
    case cpBottom:
        if (FAlign == taLeftJustify) {
            tx = ix = 1 + tws + sp;
        } else if (FAlign == taRightJustify) {
            tx = W - 1 - tws - sp - tw;
            ix = W - 1 - tws - sp - iw;
        } else {
            tx = Half(W) - Half(tw);
            ix = Half(W) - Half(iw);
        }
        break;
    }
    const int stx = FAlign == taLeftJustify    ? tx
                    : FAlign == taRightJustify ? tx + tw - stw
                                               : Half(W) - Half(stw);
    // With no caption, the image box is centred on the control both ways.
    if (caption.empty()) {
        ix = Half(W) - Half(iw);
        iy = Half(H) - Half(ih);
    }
    FLastLayout = {tx, ty, ix, iy, iw, ih, stx, sty};

    // 14. Picture or glyph; a failure here must not cost the rest of the button.
    try {
        if (hasPicture) {
            // Bitmaps are drawn with their own pixels and alpha (the alpha drawing reads them
            // as they are); a colour key would cut out a solid picture's corner colour.
            if (!dynamic_cast<const TBitmap*>(FBitmap->Graphic()))
                FBitmap->Graphic()->SetTransparent(true);
            DrawGraphicAlpha(c, Rect(ix, iy, ix + iw, iy + ih), FBitmap->Graphic(),
                             disabled ? 100 : 255, false);
        } else {
            const std::string glyph =
                FCIcon == cicSegoeFluent ? FSegoeIcon : ButtonIconGlyph(FCIcon);
            if (!glyph.empty()) {
                // The glyph starts from a default font sized by GetMaxFontSize to fit iw×ih. The
                // caption font is restored afterwards.
                const TFont saved = c.Font();
                c.Font().Assign(TFont());
                if (FCIcon == cicSegoeFluent)
                    c.Font().SetName(FSegoeMetro ? "Segoe MDL2 Assets" : "Segoe Fluent Icons");
                c.Font().SetColor(text);
                GetMaxFontSize(c, glyph, iw, ih);
                const TSize g = c.TextExtent(glyph);
                const int gx = caption.empty() ? Half(W) - Half(g.cx) : ix + Half(iw - g.cx);
                const int gy = iy + Half(ih - g.cy);
                c.TextOut(gx, gy, glyph);
                c.Font().Assign(saved);
            }
        }
    } catch (const std::exception&) {
        // A failure while drawing the image still lets the caption draw, with a marker character
        // put in front of it.
        caption = "\U0001F6AB" + caption;
    }

    // 15. Captions
    if (!caption.empty())
        c.TextOut(tx, ty, caption);
    if (FEnableSubText && !FSubText.empty()) {
        // The sub text uses its own font. It is drawn after the caption, so the caption keeps the
        // main font.
        c.Font().Assign(*FSubTextFont);
        c.TextOut(stx, sty, FSubText);
    }

    // 16. Underline
    if (FUnderLine->Enable()) {
        c.Brush().SetStyle(TBrushStyle::bsSolid);
        c.Brush().SetColor(FColors->BLine);
        const int t = FUnderLine->UnderLineThicknes();
        // The outline's top, left and right edges fall outside the bitmap, so only its bottom edge
        // at H − pw shows, with ends curved up by the tall corner ellipse.
        if (FUnderLine->UnderLineRound()) {
            c.Pen().SetColor(disabled ? GrayscaleColor(FColors->BLine) : FColors->BLine);
            c.Pen().SetWidth(t);
            c.Brush().SetStyle(TBrushStyle::bsClear);
            c.RoundRect(-(t / 2), -t, W + t / 2, H - pw, FRoundAmount, 3 * FRoundAmount);
        } else {
            // The strip is H / 50 × thickness high, e.g. 6 px for H = 50 and thickness 6, and runs
            // up from the bottom pen edge.
            const int lt = static_cast<int>(H / 50.0 * t);
            c.FillRect(Rect(pw, H - lt, W - pw, H - pw));
        }
    }

    // 17. Rounded corners: nested outlines paint everything outside the corner in the border
    // colour.
    if (FTransparent) {
        c.Brush().SetStyle(TBrushStyle::bsClear);
        c.Pen().SetWidth(1);
        TColor pen = FPen->Color;
        if (FPen->EnableAlternativeColors) {
            if (FState == mbsEnter)
                pen = FPen->AltHoverColor;
            else if (FState == mbsDown)
                pen = FPen->AltPressColor;
        }
        c.Pen().SetColor(pen);
        // FRoundAmount 10 draws 11 one-pixel outlines, with radii 0 through 10.
        for (int i = 0; i <= FRoundAmount; ++i)
            c.RoundRect(0, 0, W, H, i, i);
    }

    // 18. Compose, shrunk by the press animation, and copy in one go.
    TBitmap out;
    out.SetPixelFormat(TPixelFormat::pf32bit);
    SetLogicalSize(out, W, H, scale);
    // The output starts in the control colour, so the strip left by a press-animation shrink shows
    // that colour.
    out.Canvas().Brush().SetColor(ColorToRGB(Color()));
    out.Canvas().FillRect(Rect(0, 0, W, H));
    // E.g. FShX = 5 gives a left inset of 2 and a right inset of RoundEven(2.5) = 2.
    DrawBitmapAlpha(out.Canvas(),
                    Rect(Half(FShX), Half(FShY), W - RoundEven(FShX / 2.0),
                         W > 0 ? H - RoundEven(FShY / 2.0) : H),
                    &bmp, 255, false);
    TCanvas& target = Canvas();
    // The composed bitmap is copied only when the control has a canvas target, stretched to W×H in
    // logical units.
    if (HasCanvasTarget())
        target.StretchDraw(Rect(0, 0, W, H), out);
}

} // namespace tav
