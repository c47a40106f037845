// The base sheet: a fluent form with its title bar; a transparent control over a picture; the
// interaction states and the keyboard focus line; a second form under its smoke overlay.

#include <cmath>

#include "kfx/controls.h"
#include "kfx/graphics.h"
#include "kfx/theme_manager.h"
#include "kfx/utilities.h"
#include "platform/gfx/gdiplus.h"
#include "platform/ui/keys.h"
#include "platform/ui/std_controls.h"
#include "tools/fluent_sheet/sheet.h"

using namespace platform;
using namespace kfx;

namespace {

namespace gp = platform::gdiplus;

// A rounded tile in the state colours of the theme's grey controls, with a caption.
class Tile : public FXWindowsControl {
public:
    Tile(TComponent* owner, const std::string& text) : FXWindowsControl(owner), text(text)
    {
        FAutoFocusLine = true;
    }
    std::string text;
    bool accent = false;
    // Alpha of both the fill and the edge, 0 to 255: 255 is opaque, and the glass tile's 153 gives
    // its 60 % fill (153 / 255 = 0.6).
    std::uint8_t fillAlpha = 255;

    // Copies the parent's background into the buffer first, so a tile with fillAlpha below 255
    // shows the picture or form beneath it; then come the rounded fill and the caption, and the
    // base class paints last, over the tile.
    void PaintBuffer() override
    {
        SetColor(GetParentBackgroundColor(Color()));
        auto& background = const_cast<TBitmap&>(BackgroundBitmap());
        DrawBackground(background, false);
        Buffer().Draw(0, 0, background);
        FXThemeManager& tm = ThemeManager();
        // Neutral surfaces: the interior background, lighter under the pointer, darker pressed.
        const int shade[] = {0, tm.DarkTheme() ? 12 : -8, tm.DarkTheme() ? -8 : -20};
        // The shade table is indexed by the state's integer value, so only the first three states
        // (none, hover, press) have an entry; a pressed tile in the light theme, for example, gets
        // ChangeColorLight(base, -20).
        const TColor fill = accent
                                ? ChangeColorLight(tm.AccentColor(), shade[int(InteractionState())])
                                : ChangeColorLight(tm.SystemColor().BackGroundInterior(),
                                                   shade[int(InteractionState())]);
        gp::Graphics g(Buffer());
        g.SetSmoothingMode(gp::SmoothingMode::AntiAlias);
        gp::SolidBrush brush(MakeARGB(fill, fillAlpha));
        // The edge follows the fill: 18 lighter in the dark theme, 18 darker in the light one.
        // Accent tiles draw no edge.
        const TColor edge = ChangeColorLight(fill, tm.DarkTheme() ? 18 : -18);
        gp::Pen pen(MakeARGB(edge, fillAlpha), 1);
        // The rectangle stops at Width() - 1 and Height() - 1 so that the one-pixel edge falls
        // inside the buffer; 10 is the corner radius.
        DrawRoundRect(Buffer(), FXRoundRect::Create(Rect(0, 0, Width() - 1, Height() - 1), 10),
                      &brush, accent ? nullptr : &pen);
        Buffer().Font().SetName("Segoe UI");
        Buffer().Font().SetSize(10);
        Buffer().Font().SetColor(accent ? clWhite : tm.SystemColor().ForeGround());
        Buffer().Brush().SetStyle(TBrushStyle::bsClear);
        TRect r = Rect(0, 0, Width(), Height());
        DrawText(Buffer(), text, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        FXWindowsControl::PaintBuffer();
    }
};

// A fluent control showing a generated picture: sky, sun and hills.
class Picture : public FXWindowsControl {
public:
    using FXWindowsControl::FXWindowsControl;
    void PaintBuffer() override
    {
        TCanvas& c = Buffer();
        const int w = Width(), h = Height();
        for (int y = 0; y < h; ++y) {
            // t runs from 0 on the top row to 1 on the bottom one, so the sky goes from RGB(40,
            // 90, 200) to RGB(190, 170, 140). std::max keeps a height of 1 from dividing by zero.
            const double t = double(y) / std::max(1, h - 1);
            c.Pen().SetColor(RGB(std::uint8_t(40 + 150 * t), std::uint8_t(90 + 80 * t),
                                 std::uint8_t(200 - 60 * t)));
            c.MoveTo(0, y);
            c.LineTo(w, y);
        }
        gp::Graphics g(c);
        g.SetSmoothingMode(gp::SmoothingMode::AntiAlias);
        gp::SolidBrush sun(gp::MakeARGB(255, 255, 214, 90));
        g.FillEllipse(sun, gp::RectF{float(w - 90), 20.0f, 56.0f, 56.0f});
        gp::SolidBrush hill(gp::MakeARGB(255, 46, 125, 70));
        g.FillEllipse(hill, gp::RectF{-60.0f, float(h - 70), float(w * 0.8), 160.0f});
        gp::SolidBrush hill2(gp::MakeARGB(255, 30, 96, 56));
        g.FillEllipse(hill2, gp::RectF{float(w * 0.35), float(h - 55), float(w * 0.9), 150.0f});
        FXWindowsControl::PaintBuffer();
    }
};

TLabel* Label(TWinControl* parent, const std::string& text, int x, int y)
{
    // The label is owned by the parent's owner when there is one, and otherwise by the parent. It
    // keeps its own font, so the theme's foreground colour is used.
    auto* l = new TLabel(parent->Owner() ? parent->Owner() : parent);
    l->SetParent(parent);
    l->SetParentFont(false);
    l->Font()->SetName("Segoe UI");
    l->Font()->SetSize(9);
    l->Font()->SetColor(ThemeManager().SystemColor().ForeGround());
    l->SetTransparent(true);
    l->SetCaption(text);
    l->SetLeft(x);
    l->SetTop(y);
    return l;
}

Tile* AddTile(FXForm* form, TWinControl* parent, const std::string& text, const TRect& r)
{
    // The tile is owned by the form but placed on parent, which may be the picture. Its tab stop
    // is off, so Tab reaches only the tile that DrawBase enables.
    auto* t = new Tile(form, text);
    t->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    t->SetTabStop(false);
    t->SetParent(parent);
    return t;
}

void DrawBase(fluent_sheet::Sheet& sheet)
{
    // The sheet's 1012 x 488 area holds both forms with a 24-pixel margin: this one spans x 24 to
    // 664, the smoke form 688 to 988 (988 + 24 = 1012), and 24 + 440 + 24 = 488.
    FXForm* form = sheet.NewForm(Rect(24, 24, 24 + 640, 24 + 440), "Fluent form");
    const int top = form->GetTitlebarHeight() + 16;

    Label(form, "A transparent control over a picture", 24, top);
    auto* picture = new Picture(form);
    picture->SetBounds(24, top + 24, 300, 190);
    picture->SetTransparent(false);
    picture->SetTabStop(false);
    picture->SetParent(form);
    auto* glass = AddTile(form, picture, "Transparent, 60 % fill", Rect(30, 40, 230, 110));
    glass->fillAlpha = 153;
    glass->Invalidate();
    auto* faded = AddTile(form, picture, "Opacity 50", Rect(150, 125, 285, 170));
    faded->accent = true;
    faded->Invalidate();
    faded->SetOpacity(50);

    Label(form, "Accent, over the form", 350, top);
    auto* accent = AddTile(form, form, "Accent", Rect(350, top + 24, 610, top + 74));
    accent->accent = true;
    accent->Invalidate();

    // The picture ends at top + 214, so the state row starts below it. Its four tiles are 136 wide
    // at a 150 pitch, and the last ends at x = 610, like the accent tile.
    const int row = top + 240;
    Label(form, "Interaction states", 24, row);
    const char* names[] = {"None", "Hover", "Press", "Focus (keyboard)"};
    Tile* tiles[4];
    for (int i = 0; i < 4; ++i) {
        tiles[i] = AddTile(form, form, names[i],
                           Rect(24 + i * 150, row + 24, 24 + i * 150 + 136, row + 24 + 44));
    }
    tiles[1]->SetInteractionState(FXControlState::Hover);
    tiles[2]->SetInteractionState(FXControlState::Press);
    tiles[3]->SetTabStop(true);
    Label(form, "focus line after Tab", 24 + 3 * 150, row + 76);
    // Only the fourth tile has a tab stop, so this Tab gives it the keyboard focus.
    form->DispatchKeyDown(VK_TAB, {});

    FXForm* dialogParent = sheet.NewForm(Rect(688, 24, 688 + 300, 24 + 230), "Smoke");
    Label(dialogParent, "Under a modal dialog", 20, dialogParent->GetTitlebarHeight() + 16);
    AddTile(dialogParent, dialogParent, "Covered",
            Rect(20, dialogParent->GetTitlebarHeight() + 48, 280,
                 dialogParent->GetTitlebarHeight() + 98));
    dialogParent->SetSmokeEffect(true);
    // Serves the loop with the fake clock moved 5 ms on, so what was queued above is handled
    // before the picture is taken.
    sheet.Pump(5);
}

} // namespace

FLUENT_SHEET(base, 1012, 488, DrawBase)
