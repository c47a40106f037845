/*
 * Implements a popup menu drawn on a borderless popup form whose client area is an FXBlurMaterial.
 * Items are components held in FXPopupItems, and an item with sub-items opens its own window
 * through the same component methods. OpenAt creates the window on first use and lets a paint pass
 * measure the content into NormalWidthValue and NormalHeightValue. It then places the form on the
 * work area, shows it and runs the opening animation. PaintMenu both draws and measures: it sets
 * each item's FBounds, which hit testing and sub-menu placement read later. Sub-menus link back
 * through FParentPopup, so closing can walk up or down the chain.
 */
#include "kfx/popup_menu.h"

#include <algorithm>
#include <cmath>

#include "kfx/blur_material.h"
#include "kfx/graphics.h"
#include "kfx/theme_manager.h"
#include "platform/core/application_core.h"
#include "platform/core/handler_scope.h"
#include "platform/gfx/gdiplus.h"
#include "platform/ui/keys.h"

using namespace platform;

namespace kfx {

PLATFORM_DEFINE_CLASS(FXPopupItems)
PLATFORM_DEFINE_CLASS(FXPopupContainer)
PLATFORM_DEFINE_CLASS(FXPopupComponent)
PLATFORM_DEFINE_CLASS(FXPopupItem)
PLATFORM_DEFINE_CLASS(FXPopupMenu)

namespace {

// Each non-separator row is this many pixels tall; kMinWidth is the narrowest the window becomes.
constexpr int kItemHeight = 35;
constexpr int kMinWidth = 215;
constexpr TColor kGrey = 0x808080;
// The window leaves pixels of this colour see-through (the carved corners).
constexpr TColor kKeyColor = 0xFF0083;
// This is the diameter of the carved window corners.
constexpr int kCornerSize = 29;
const char* const kGlyphRadio = "\xEE\xA4\x95";   // U+E915
const char* const kGlyphCheck = "\xEE\x9C\xBE";   // U+E73E
const char* const kGlyphChevron = "\xEE\x9D\xAC"; // U+E76C

// One line of text vertically centred in R.
void DrawLine(TCanvas& c, const std::string& text, TRect r)
{
    // The clear brush puts the text on the glass with no filled box behind it, and DT_NOCLIP lets
    // text wider than r still show.
    c.Brush().SetStyle(TBrushStyle::bsClear);
    DrawText(c, text, r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT | DT_NOCLIP);
}

// Draws one icon centred in r by its type. A font glyph is drawn at the largest height that fits
// the width and half the height, a bitmap in the centred square of r, and a picture fitted into r;
// an ImageList icon draws nothing.
void DrawIcon(TCanvas& c, const FXIconSelect& icon, const TRect& r, TColor color)
{
    switch (icon.IconType()) {
    case FXIconType::SegoeIcon: {
        // The caller's font is saved and restored at the end, because GetMaxFontHeight leaves its
        // fitted height on the canvas font.
        const TFont saved = c.Font();
        c.Font().SetName(ThemeManager().IconFont);
        c.Font().SetColor(color);
        // Half the height is the limit, so a 20 x 35 box fits the glyph into 20 x 17.
        GetMaxFontHeight(c, icon.SelectSegoe(), r.Width(), r.Height() / 2);
        const TSize size = c.TextExtent(icon.SelectSegoe());
        c.Brush().SetStyle(TBrushStyle::bsClear);
        c.TextOut(r.Left + (r.Width() - size.cx) / 2, r.Top + (r.Height() - size.cy) / 2,
                  icon.SelectSegoe());
        c.Font() = saved;
        break;
    }
    case FXIconType::BitMap:
        if (!icon.SelectBitmap().Empty()) {
            // This is the square of the shorter side, centred: for a 20 x 35 box it is 20 x 20,
            // starting 7 px down.
            const int side = std::min(r.Width(), r.Height());
            const TRect box =
                Rect(r.Left + (r.Width() - side) / 2, r.Top + (r.Height() - side) / 2,
                     r.Left + (r.Width() + side) / 2, r.Top + (r.Height() + side) / 2);
            DrawImageInRect(c, box, &icon.SelectBitmap(), 0, TDrawMode::CenterFit);
        }
        break;
    case FXIconType::Image:
        if (icon.SelectPicture()->Graphic())
            DrawImageInRect(c, r, icon.SelectPicture()->Graphic(), 0, TDrawMode::CenterFit);
        break;
    case FXIconType::ImageList:
        break;
    }
}

} // namespace

// ---- FXPopupItems -----------------------------------------------------------------------------

int FXPopupItems::IndexOf(const std::string& AText) const
{
    // A linear search by exact text: the first match wins, and -1 means no match.
    for (int i = 0; i < Count(); ++i)
        if (FItems[i]->Text() == AText)
            return i;
    return -1;
}

void FXPopupItems::Add(FXPopupItem* AItem)
{
    if (!AItem)
        return;
    // An item owned by another component is moved under this list's owner before it is appended.
    // Adding an item already in the list appends it again.
    if (AItem->Owner() != FOwner) {
        if (AItem->Owner())
            AItem->Owner()->RemoveComponent(AItem);
        if (FOwner)
            FOwner->InsertComponent(AItem);
    }
    FItems.push_back(AItem);
}

FXPopupItem* FXPopupItems::AddNew()
{
    // The item is created under FOwner directly, so no ownership move is needed as in Add.
    auto* item = new FXPopupItem(FOwner);
    FItems.push_back(item);
    return item;
}

void FXPopupItems::Delete(int Index, bool AndFree)
{
    // Indices out of range are ignored.
    if (Index < 0 || Index >= Count())
        return;
    FXPopupItem* item = FItems[Index];
    FItems.erase(FItems.begin() + Index);
    if (AndFree)
        item->Free();
}

void FXPopupItems::Clear(bool AndFree)
{
    // The list is emptied before any item is freed, so code that runs during freeing sees an empty
    // list rather than freed entries.
    std::vector<FXPopupItem*> items;
    items.swap(FItems);
    if (AndFree)
        for (FXPopupItem* item : items)
            item->Free();
}

FXPopupItem* FXPopupItems::GetItem(int AIndex) const
{
    // Returns nullptr outside 0 to Count() - 1. Callers pass FHoverOver, which is -1 when nothing
    // is hovered.
    return AIndex >= 0 && AIndex < Count() ? FItems[AIndex] : nullptr;
}

// ---- FXPopupContainer -------------------------------------------------------------------------

FXPopupContainer::FXPopupContainer(TComponent* AOwner)
    : TComponent(AOwner), FImage(std::make_unique<FXIconSelect>(nullptr)),
      FItems(std::make_unique<FXPopupItems>(this))
{
    // The text starts as the component's name at construction.
    FText = Name();
}

// The listed items are freed together with the container.
FXPopupContainer::~FXPopupContainer() { FItems->Clear(true); }

// ---- FXPopupComponent -------------------------------------------------------------------------

FXPopupComponent::FXPopupComponent(TComponent* AOwner)
    : FXPopupContainer(AOwner), FCustomColors(std::make_unique<FXColorSets>(false)),
      FOwnDrawColors(std::make_unique<FXColorSet>())
{
    // By default this points at the component's own set; UpdateTheme repoints it at the owner's
    // set for components owned by another popup component.
    FDrawColors = FOwnDrawColors.get();
    // Items created directly under a menu take its animation type and custom colours at
    // construction.
    if (auto* menu = dynamic_cast<FXPopupMenu*>(AOwner)) {
        FAnimType = menu->AnimationType();
        FCustomColors->SetEnabled(menu->CustomColors()->Enabled());
        FCustomColors->Assign(menu->CustomColors());
    }
}

FXPopupComponent::~FXPopupComponent()
{
    FAnim.reset(); // waits for a running opening animation
    // Posted callbacks tagged with this component, such as the deferred resize from PaintMenu, are
    // dropped so none runs after destruction.
    AppCore().RemovePosted(this);
    FreeWindow();
}

void FXPopupComponent::FreeWindow()
{
    if (!FForm)
        return;
    TForm* form = FForm;
    // FForm is cleared first, so IsOpen and the deferred resize see no window while teardown runs.
    FForm = nullptr;
    // The window may be in one of its own handlers (a menu freed by its item's click): then it
    // goes once that returns, and whatever it still delivers must not reach this menu.
    form->OnKeyDown = nullptr;
    FGlassBlur->OnPaintBuffer = nullptr;
    FGlassBlur->OnMouseMove = nullptr;
    FGlassBlur->OnMouseDown = nullptr;
    FGlassBlur->OnMouseEnter = nullptr;
    FGlassBlur->OnMouseUp = nullptr;
    FGlassBlur = nullptr;
    if (form->WindowVisible())
        form->Hide();
    form->Free();
}

FXPopupMenu* FXPopupComponent::Root()
{
    // OpenSubMenu sets FParentMenu on sub-menus, and the menu constructor sets it to itself; other
    // components search their owner chain.
    if (FParentMenu)
        return FParentMenu;
    if (auto* self = dynamic_cast<FXPopupMenu*>(this))
        return self;
    for (TComponent* o = Owner(); o; o = o->Owner())
        if (auto* menu = dynamic_cast<FXPopupMenu*>(o))
            return menu;
    return nullptr;
}

TColor FXPopupComponent::Background() { return FDrawColors->BackGround(); }

void FXPopupComponent::SetCustomColors(const FXColorSets* v)
{
    // Passing the component's own set, or null, leaves the set unchanged; either way the theme is
    // applied again.
    if (v && v != FCustomColors.get()) {
        FCustomColors->SetEnabled(v->Enabled());
        FCustomColors->Assign(v);
    }
    UpdateTheme(false);
}

void FXPopupComponent::UpdateTheme(bool UpdateChildren)
{
    // A component owned by another popup component uses that component's colour set object, so a
    // sub-menu follows its parent's colours without a copy of its own.
    if (auto* owner = dynamic_cast<FXPopupComponent*>(Owner())) {
        FAnimType = owner->AnimationType();
        FDrawColors = owner->FDrawColors;
    } else {
        FDrawColors = FOwnDrawColors.get();
        if (FCustomColors->Enabled()) {
            FDrawColors->LoadFrom(FCustomColors.get(), ThemeManager().DarkTheme());
        } else {
            // Without custom colours, only the background (the interior shade), the foreground and
            // the accent come from the theme; other entries of the set keep their values.
            FDrawColors->SetBackGround(ThemeManager().SystemColor().BackGroundInterior());
            FDrawColors->SetForeGround(ThemeManager().SystemColor().ForeGround());
            FDrawColors->SetAccent(ThemeManager().AccentColor());
        }
    }
    // The glass exists only after CreateWindow, and it is not touched while reading.
    if (FGlassBlur && !HasState(csReading)) {
        if (FCustomColors->Enabled())
            FGlassBlur->SetCustomColors(FCustomColors.get());
        FGlassBlur->Redraw(true);
    }
    // Children are refreshed only while this window is open.
    if (IsOpen() && UpdateChildren)
        for (int i = 0; i < GetMenuItemCount(); ++i)
            GetMenuItem(i)->UpdateTheme(true);
}

// ---- Window -----------------------------------------------------------------------------------

bool FXPopupComponent::IsOpen() const { return FForm && FForm->WindowVisible(); }

FXPopupItem* FXPopupComponent::OpenChild() const
{
    for (int i = 0; i < GetMenuItemCount(); ++i)
        if (GetMenuItem(i)->IsOpen())
            return GetMenuItem(i);
    return nullptr;
}

// Builds the popup form and its glass child and wires the glass's paint, mouse and key events to
// this component. Every handler captures this, which is why FreeWindow clears them before the form
// goes.
void FXPopupComponent::CreateWindow()
{
    FForm = new TForm(this);
    FForm->SetPopupWindow(true);
    FForm->SetBorderStyle(bsNone);
    FForm->SetPosition(poDesigned);
    FForm->SetAlphaBlend(true);
    // Pixels in kKeyColor become see-through, which lets CarveRoundCorners cut the corners.
    FForm->SetTransparentColor(true);
    FForm->SetTransparentColorValue(kKeyColor);
    FForm->SetCaption("Popup Menu");
    FForm->SetKeyPreview(true);
    FForm->Font()->SetName(ThemeManager().FormFont);
    FForm->Font()->SetHeight(ThemeManager().FormFontHeight);
    // The first size is one row plus margins; the paint at the end measures the real size.
    FForm->SetBounds(FDropPoint.X, FDropPoint.Y, kMinWidth, kItemHeight + 10);
    FForm->OnKeyDown = [this](TObject*, std::uint16_t& Key, TShiftState) { KeyPress(Key); };
    // These are zeroed so that PlaceWindow and StartAnimation use only what the next paint
    // measures.
    NormalHeightValue = 0;
    NormalWidthValue = 0;

    FXPopupMenu* root = Root();
    FGlassBlur = new FXBlurMaterial(FForm);
    FGlassBlur->SetParent(FForm);
    FGlassBlur->SetAlign(alClient);
    // FlatMenu on the root turns the screenshot backdrop off.
    FGlassBlur->SetVersion(root && root->FlatMenu() ? FXBlurVersion::None
                                                    : FXBlurVersion::Screenshot);
    if (root)
        FGlassBlur->SetCustomColors(root->CustomColors());
    FGlassBlur->UpdateTheme(false);
    FGlassBlur->SetRefreshMode(FXGlassRefreshMode::Manual);
    FGlassBlur->OnPaintBuffer = [this](TObject*) { PaintMenu(); };
    FGlassBlur->OnMouseMove = [this](TObject*, TShiftState, int X, int Y) { MouseMoveAt(X, Y); };
    FGlassBlur->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) {
        // FItemPressed changes the highlight alpha that PaintMenu picks.
        FItemPressed = true;
        FGlassBlur->Redraw(true);
    };
    FGlassBlur->OnMouseEnter = [this](TObject*) {
        FItemPressed = false;
        FGlassBlur->Redraw(true);
    };
    FGlassBlur->OnMouseUp = [this](TObject*, TMouseButton Button, TShiftState, int, int) {
        FItemPressed = false;
        FGlassBlur->Redraw(true);
        if (Button != mbLeft)
            return;
        // The item comes from FHoverOver, set by the last mouse move; a release away from any item
        // (-1) finds no item and does nothing.
        const int index = FHoverOver;
        if (FXPopupItem* item = GetMenuItem(index)) {
            // A closed sub-menu opens. An item whose sub-menu is already open goes to ExecuteItem,
            // which returns at once for items with sub-items.
            if (item->HasSubItems() && !item->IsOpen())
                OpenSubMenu(index);
            else
                ExecuteItem(index);
        }
    };
    FGlassBlur->SyncroniseImage(); // paints once: the size the content needs
}

void FXPopupComponent::OpenAt(TPoint Point)
{
    FDropPoint = Point;
    // Any opening animation still running is stopped before the window is reused.
    FAnim.reset();
    if (!FForm)
        CreateWindow();
    else if (FGlassBlur->Version() != FXBlurVersion::None)
        FGlassBlur->SyncroniseImage();
    FHoverOver = -1;
    FItemPressed = false;
    FGlassBlur->Redraw(true); // measures the content as it is now
    // Placement uses the size just measured; the animation then sizes the form from that position.
    PlaceWindow();
    FForm->Show();
    StartAnimation();
}

void FXPopupComponent::PlaceWindow()
{
    const TRect work = Screen().WorkAreaRect();
    const int w = std::max(NormalWidthValue, kMinWidth);
    const int h = std::max(NormalHeightValue, 1);
    int left = FDropPoint.X, top = FDropPoint.Y;
    // Flipped to the other side of its point (a sub-menu: of its parent menu) first, then
    // kept whole on the work area.
    if (left + w > work.Right) {
        // For example, with the work area's right edge at 1920, a drop at X 1800 and a width of
        // 215, the menu would pass that edge. A root menu then moves to 1800 - 215 = 1585, and a
        // sub-menu to its parent's left + 10 - 215.
        if (FParentPopup && FParentPopup->FForm)
            left = FParentPopup->FForm->Left() + 10 - w;
        else
            left = FDropPoint.X - w;
    }
    int anchorBottom = -1;
    if (top + h > work.Bottom) {
        // A sub-menu flipped upwards lines its bottom up with the bottom of the row it came from,
        // kItemHeight below its drop point.
        if (FParentPopup)
            top = FDropPoint.Y + kItemHeight - h;
        else
            top = FDropPoint.Y - h;
        anchorBottom = top + h;
    }
    // Clamping comes last, so a menu wider or taller than the work area sticks to the left or top
    // edge.
    left = std::max(work.Left, std::min(left, work.Right - w));
    top = std::max(work.Top, std::min(top, work.Bottom - h));
    // A non-negative value marks a menu flipped upwards. Its bottom edge, after clamping, stays
    // fixed while StartAnimation and PaintMenu change the height.
    FGrowUpBottom = anchorBottom >= 0 ? top + h : -1;
    FForm->SetBounds(left, top, w, h);
}

void FXPopupComponent::StartAnimation()
{
    const int nw = std::max(NormalWidthValue, kMinWidth), nh = NormalHeightValue;
    auto place = [this](int width, int height) {
        // Growing upwards keeps the bottom at FGrowUpBottom; otherwise the top stays where it is.
        const int top = FGrowUpBottom >= 0 ? FGrowUpBottom - height : FForm->Top();
        FForm->SetBounds(FForm->Left(), top, width, height);
    };
    switch (FAnimType) {
    case FXAnimateSelection::Instant:
        FForm->SetAlphaBlendValue(255);
        place(nw, nh);
        return;
    case FXAnimateSelection::Opacity:
        place(nw, nh);
        FForm->SetAlphaBlendValue(0);
        FAnim = std::make_unique<TIntAni>(false, akIn, afkQuadratic, 0, 255, nullptr, nullptr);
        FAnim->Step = 25;
        FAnim->Duration = 400;
        // Each animated value is clamped to 0 to 255 before it becomes the window's alpha.
        FAnim->OnSync = [this](std::int32_t v) {
            FForm->SetAlphaBlendValue(static_cast<std::uint8_t>(std::clamp(v, 0, 255)));
        };
        break;
    case FXAnimateSelection::Linear:
    case FXAnimateSelection::Square: {
        FForm->SetAlphaBlendValue(255);
        const bool square = FAnimType == FXAnimateSelection::Square;
        // Square also widens with the height: width = height / nh * (nw - 50) + 50. With nh 200
        // and nw 215, a height of 100 gives 82 + 50 = 132. An nh of 0 (nothing measured) leaves
        // the form as placed.
        auto step = [place, nw, nh, square](std::int32_t height) {
            if (nh <= 0)
                return;
            const int width = square ? static_cast<int>(double(height) / nh * (nw - 50)) + 50 : nw;
            place(width, height);
        };
        // The form first appears at an eighth of its full height, before the animation runs.
        step(nh / 8);
        FAnim = std::make_unique<TIntAni>(false, akIn, afkQuadratic, nh / 8, nh - nh / 8, step,
                                          nullptr);
        FAnim->Step = 10;
        FAnim->Duration = 10;
        break;
    }
    }
    // Each branch that reaches this line has created FAnim; Instant returns earlier.
    FAnim->Start();
}

void FXPopupComponent::OpenSubMenu(int Index)
{
    FXPopupItem* item = GetMenuItem(Index);
    if (!item || !FForm)
        return;
    // Corner and border settings pass to the item even when it has no sub-items to open.
    item->SetEnableRadius(FEnableRadius);
    item->SetEnableBorder(FEnableBorder);
    if (!item->HasSubItems())
        return;
    // The links are set before opening, so PlaceWindow can flip against this window and Root needs
    // no owner search.
    item->FParentPopup = this;
    item->FParentMenu = Root();
    item->UpdateTheme(false);
    // This is the top of the item's row in screen coordinates; the sub-menu overlaps this window's
    // right edge by 10 px.
    const TPoint top = FGlassBlur->ClientToScreen({0, item->Bounds().Top});
    item->OpenAt({FForm->Left() + FForm->Width() - 10, top.Y});
}

void FXPopupComponent::CloseMenu(bool FreeMem)
{
    if (!FForm)
        return;
    // Closing only hides the form; it is kept for reuse unless FreeMem is set.
    if (FForm->WindowVisible())
        FForm->Close();
    if (FreeMem) {
        FAnim.reset();
        FreeWindow();
    }
}

void FXPopupComponent::CloseWindowsBackwards()
{
    // Walks up through each parent popup, so a chosen item closes the whole chain from itself to
    // the root.
    for (FXPopupComponent* m = this; m; m = m->FParentPopup)
        m->CloseMenu(false);
}

void FXPopupComponent::CloseWindowsForward(bool CloseSelf)
{
    // Walks down the chain of open children; with CloseSelf false only the descendants close.
    if (CloseSelf)
        CloseMenu(false);
    if (FXPopupItem* child = OpenChild())
        child->CloseWindowsForward(true);
}

// ---- Painting ---------------------------------------------------------------------------------

void FXPopupComponent::PaintMenu()
{
    // Runs as the glass's OnPaintBuffer and measures as it draws: the size it finds becomes
    // NormalWidthValue and NormalHeightValue, and each row gets its FBounds.
    TCanvas& c = FGlassBlur->Buffer();
    const TColor fore = FDrawColors->ForeGround();
    FForm->Font()->SetColor(fore);
    c.Pen().SetColor(fore);
    c.Brush().SetColor(fore);
    c.Font().Assign(*FForm->Font());
    const bool dark = ThemeManager().DarkTheme();
    // Pressing and the dark theme each flip the highlight strength: pressed on light or unpressed
    // on dark gives 40, the other two cases give 20.
    const std::uint8_t alpha = FItemPressed != dark ? 40 : 20;
    gdiplus::SolidBrush highlight(MakeARGB(fore, alpha));

    // A first pass records whether any item shows an image or a check, which sets the text indent
    // for all rows.
    bool images = false, checks = false;
    for (int i = 0; i < GetMenuItemCount(); ++i) {
        const FXPopupItem* item = GetMenuItem(i);
        images = images || (item->Image()->Enabled());
        checks = checks || (!item->HasSubItems() &&
                            (item->AutoCheck() || item->RadioItem() || item->Checked()));
    }
    const int W = FForm->Width();
    const int fontSize = FForm->Font()->Size();
    int y = 5;
    int widest = kMinWidth;
    for (int i = 0; i < GetMenuItemCount(); ++i) {
        FXPopupItem* item = GetMenuItem(i);
        // Bounds are cleared first, so hidden items never match a mouse hit test.
        item->FBounds = TRect{};
        if (!item->Visible())
            continue;
        if (item->IsSeparator()) {
            // A separator is a one-pixel line that takes 1 px of height, not a full row.
            AlphaFillRect(c, Rect(10, y, W - 10, y + 1), fore, 100);
            y += 1;
            continue;
        }
        const TColor textColor = item->Enabled() ? fore : kGrey;
        // The text start begins at 20. Add 35 for a check column when any item has one, and 35
        // more if this item has an image, or if some item has an image and none has a check. With
        // checks present and this item imaged, the text starts at 90.
        int x = 20;
        if (i == FHoverOver)
            DrawRoundRect(c, FXRoundRect::Create(Rect(10, y + 2, W - 10, y + 33), 15), &highlight,
                          nullptr);
        // The check or radio glyph shows only on a checked item without sub-items.
        if (!item->HasSubItems() && (item->AutoCheck() || item->RadioItem() || item->Checked()) &&
            item->Checked()) {
            FXIconSelect glyph;
            glyph.SetIconType(FXIconType::SegoeIcon);
            glyph.SetSelectSegoe(item->RadioItem() ? kGlyphRadio : kGlyphCheck);
            DrawIcon(c, glyph, Rect(x, y, x + 20, y + kItemHeight), textColor);
        }
        if (checks)
            x += 35;
        if (item->Image()->Enabled())
            DrawIcon(c, *item->Image(), Rect(x, y, x + 20, y + kItemHeight), textColor);
        if (item->Image()->Enabled() || (images && !checks))
            x += 35;

        c.Font().Assign(*FForm->Font());
        c.Font().SetColor(textColor);
        TFontStyles style;
        if (item->IsDefault())
            style.Include(TFontStyle::fsBold);
        c.Font().SetStyle(style);
        const int tw = c.TextWidth(item->Text());
        DrawLine(c, item->Text(), Rect(x, y, x + tw, y + kItemHeight));
        // x keeps growing with each part's width for measuring, while the shortcut and chevron are
        // drawn right-aligned against W.
        x += tw + 20;
        c.Font().SetStyle(TFontStyles{});

        if (!item->Shortcut().empty() && !item->HasSubItems()) {
            // The shortcut uses 2.5/3 of the form font size: size 9 gives lround(7.5) = 8.
            c.Font().SetSize(static_cast<int>(std::lround(fontSize * 2.5 / 3)));
            const int sw = c.TextWidth(item->Shortcut());
            DrawLine(c, item->Shortcut(), Rect(W - 20 - sw, y, W - 20, y + kItemHeight));
            x += sw + 20;
            c.Font().Assign(*FForm->Font());
        }
        if (item->HasSubItems()) {
            c.Font().SetName(ThemeManager().IconFont);
            c.Font().SetSize(static_cast<int>(std::lround(fontSize * 2.8 / 3)));
            c.Font().SetColor(textColor);
            const int gw = c.TextWidth(kGlyphChevron);
            DrawLine(c, kGlyphChevron, Rect(W - 20 - gw, y, W - 20, y + kItemHeight));
            x += gw + 20;
            c.Font().Assign(*FForm->Font());
        }
        // The widest row end, never below kMinWidth, becomes the width the window wants.
        widest = std::max(widest, x);
        NormalWidthValue = widest;
        // The row's hit-test rectangle runs from x 10 to the widest end measured up to this row.
        item->FBounds = Rect(10, y, NormalWidthValue, y + kItemHeight);
        y += kItemHeight;
    }
    NormalWidthValue = widest;
    // A 5 px bottom margin matches the starting y of 5.
    y += 5;
    NormalHeightValue = y;
    const bool animating = FAnim && FAnim->Running();
    if (FForm->Height() != y && !animating) {
        // Resizing repaints the glass; this paint's result is already the one wanted.
        const int top = FGrowUpBottom >= 0 ? FGrowUpBottom - y : FForm->Top();
        // The resize is posted, not done here, and tagged with this component so the destructor
        // can drop it. The callback checks again that the window still exists and that no
        // animation has started in the meantime.
        AppCore().Post(
            [this, top, y] {
                if (FForm && FForm->Height() != y && !(FAnim && FAnim->Running()))
                    FForm->SetBounds(FForm->Left(), top, FForm->Width(), y);
            },
            this);
    }
    // Corners are carved last, over everything drawn, with the accent as the optional outline.
    if (FEnableRadius)
        CarveRoundCorners(c, c.ClipRect(), kCornerSize, kKeyColor, FEnableBorder,
                          FDrawColors->Accent());
}

// ---- Interaction ------------------------------------------------------------------------------

void FXPopupComponent::SetHoverOver(int Index)
{
    // Only a real change triggers a redraw.
    if (Index == FHoverOver)
        return;
    FHoverOver = Index;
    if (FGlassBlur)
        FGlassBlur->Redraw(true);
}

void FXPopupComponent::MouseMoveAt(int X, int Y)
{
    int index = -1;
    for (int i = 0; i < GetMenuItemCount(); ++i) {
        const FXPopupItem* item = GetMenuItem(i);
        if (item->Bounds().Contains({X, Y}) && item->Enabled() && !item->IsSeparator()) {
            index = i;
            break;
        }
    }
    // Every move redraws, but the sub-menu logic runs only when the hover moves to a new item.
    const bool changed = index != FHoverOver;
    FHoverOver = index;
    FGlassBlur->Redraw(true);
    if (!changed || index < 0)
        return;
    // Open descendants close before the new item's OnHover fires and before its own sub-menu
    // opens.
    CloseWindowsForward(false);
    FXPopupItem* item = GetMenuItem(index);
    if (item->OnHover)
        item->OnHover(item);
    if (item->HasSubItems() && !item->IsOpen())
        OpenSubMenu(index);
}

int FXPopupComponent::NextSelectable(int From, int Direction) const
{
    // The scan starts at From + Direction, so From -1 with Direction 1 finds the first selectable
    // item.
    for (int i = From + Direction; i >= 0 && i < GetMenuItemCount(); i += Direction) {
        const FXPopupItem* item = GetMenuItem(i);
        if (item->Visible() && item->Enabled() && !item->IsSeparator())
            return i;
    }
    return -1;
}

void FXPopupComponent::KeyPress(std::uint16_t Key)
{
    switch (Key) {
    case VK_RETURN:
    case VK_SPACE:
        if (GetMenuItem(FHoverOver))
            ExecuteItem(FHoverOver);
        break;
    case VK_UP:
    case VK_DOWN:
        // Disabled items and separators are passed over; at the ends nothing moves.
        if (const int next = NextSelectable(FHoverOver, Key == VK_DOWN ? 1 : -1); next >= 0)
            SetHoverOver(next);
        break;
    case VK_RIGHT:
        if (FXPopupItem* item = GetMenuItem(FHoverOver); item && item->HasSubItems()) {
            OpenSubMenu(FHoverOver);
            // The opened sub-menu hovers its first selectable item, so the arrow keys carry on
            // there.
            if (item->IsOpen())
                item->SetHoverOver(item->NextSelectable(-1, 1));
        }
        break;
    case VK_LEFT:
        // Left closes only a sub-menu; on the root it does nothing.
        if (FParentPopup)
            CloseMenu(false);
        break;
    case VK_ESCAPE:
        CloseMenu(false);
        break;
    default:
        break;
    }
}

void FXPopupComponent::ExecuteItem(int Index)
{
    FXPopupItem* item = GetMenuItem(Index);
    if (!item || item->HasSubItems())
        return;
    // OnItemClick may free the item or the whole menu (a menu rebuilt after a choice); both
    // stay until OnClick has been raised.
    THandlerScope busy(item);
    if (item->AutoCheck()) {
        // A radio item toggles only when it is unchecked, so clicking a checked radio leaves it
        // checked; other auto-check items flip.
        const bool toggled = !item->RadioItem() || !item->Checked();
        if (toggled) {
            item->SetChecked(!item->Checked());
            if (item->OnCheck)
                item->OnCheck(item);
        }
    }
    FXPopupMenu* root = Root();
    bool close = true;
    // An item with OnClick uses CloseOnExecute; otherwise an auto-check item uses CloseOnCheck,
    // and any other item uses CloseOnNoExecuteClick. Without a root the menu always closes.
    if (root)
        close = item->OnClick       ? root->CloseOnExecute
                : item->AutoCheck() ? root->CloseOnCheck
                                    : root->CloseOnNoExecuteClick;
    if (close)
        CloseWindowsBackwards();
    else if (FGlassBlur)
        FGlassBlur->Redraw(true);
    // The menu's OnItemClick runs before the item's own OnClick, and both run after the windows
    // have closed or redrawn.
    if (root && root->OnItemClick)
        root->OnItemClick(root, item, Index);
    if (item->OnClick)
        item->OnClick(item);
}

// ---- FXPopupItem ------------------------------------------------------------------------------

void FXPopupItem::DefineProperties(TClassBuilder<FXPopupItem>& c)
{
    c.Event("OnClick", &FXPopupItem::OnClick);
    c.Event("OnHover", &FXPopupItem::OnHover);
    c.Event("OnCheck", &FXPopupItem::OnCheck);
    c.String("Text", &FXPopupItem::Text, &FXPopupItem::SetText);
    c.String("Hint", &FXPopupItem::Hint, &FXPopupItem::SetHint);
    c.Class("Image", &FXPopupItem::Image, &FXPopupItem::SetImage);
    c.String("Shortcut", &FXPopupItem::Shortcut, &FXPopupItem::SetShortcut);
    c.Boolean("Enabled", &FXPopupItem::Enabled, &FXPopupItem::SetEnabled).Default(true);
    c.Boolean("Checked", &FXPopupItem::Checked, &FXPopupItem::SetChecked).Default(false);
    c.Boolean("AutoCheck", &FXPopupItem::AutoCheck, &FXPopupItem::SetAutoCheck).Default(false);
    c.Boolean("RadioItem", &FXPopupItem::RadioItem, &FXPopupItem::SetRadioItem).Default(false);
    c.Boolean("IsDefault", &FXPopupItem::IsDefault, &FXPopupItem::SetIsDefault).Default(false);
    c.Boolean("Visible", &FXPopupItem::Visible, &FXPopupItem::SetVisible).Default(true);
    c.Class("Items", [](FXPopupItem* o) { return &o->Items(); });
    c.Boolean("IsSeparator", &FXPopupItem::IsSeparator, &FXPopupItem::SetIsSeparator)
        .Default(false);
    c.Integer("MenuIndex", &FXPopupItem::MenuIndex);
}

// The item's position in its owner's list, found by search; -1 if the owner is not a popup
// container or does not list it.
int FXPopupItem::MenuIndex() const
{
    const auto* owner = dynamic_cast<const FXPopupContainer*>(Owner());
    if (!owner)
        return -1;
    for (int i = 0; i < owner->GetMenuItemCount(); ++i)
        if (owner->GetMenuItem(i) == this)
            return i;
    return -1;
}

void FXPopupItem::SetChecked(bool v)
{
    FChecked = v;
    const auto* owner = dynamic_cast<const FXPopupContainer*>(Owner());
    if (!v || !FRadioItem || !owner)
        return;
    const int me = MenuIndex();
    // Unchecks the run of adjacent radio items on both sides, stopping at the first item that is
    // not a radio, so ordinary items separate groups. The fields are written directly, not through
    // SetChecked. In R R X R with the second item checked, only the first is unchecked.
    for (int i = me - 1; i >= 0 && owner->GetMenuItem(i)->RadioItem(); --i)
        owner->GetMenuItem(i)->FChecked = false;
    for (int i = me + 1; i < owner->GetMenuItemCount() && owner->GetMenuItem(i)->RadioItem(); ++i)
        owner->GetMenuItem(i)->FChecked = false;
}

// ---- FXPopupMenu ------------------------------------------------------------------------------

FXPopupMenu::FXPopupMenu(TComponent* AOwner) : FXPopupComponent(AOwner)
{
    // A menu defaults to the Linear animation and is its own root.
    FAnimType = FXAnimateSelection::Linear;
    FParentMenu = this;
    // Resolves the theme at construction, so a menu opened without a later theme change still has
    // its colours.
    UpdateTheme(false);
}

void FXPopupMenu::DefineProperties(TClassBuilder<FXPopupMenu>& c)
{
    c.Class("CustomColors", &FXPopupMenu::CustomColors, &FXPopupMenu::SetCustomColors);
    c.Boolean("FlatMenu", &FXPopupMenu::FlatMenu, &FXPopupMenu::SetFlatMenu).Default(false);
    c.Enum("AnimationType", &FXPopupMenu::AnimationType, &FXPopupMenu::SetAnimationType)
        .Default(FXAnimateSelection::Linear);
    c.Boolean("EnableBorder", &FXPopupMenu::EnableBorder, &FXPopupMenu::SetEnableBorder)
        .Default(true);
    c.Boolean("EnableRadius", &FXPopupMenu::EnableRadius, &FXPopupMenu::SetEnableRadius)
        .Default(true);
    c.Class("Items", [](FXPopupMenu* o) { return &o->Items(); });
    c.Event("OnPopup", &FXPopupMenu::OnPopup);
    c.Event("OnBeforePopup", &FXPopupMenu::OnBeforePopup);
    c.Event("OnItemClick", &FXPopupMenu::OnItemClick);
    c.Boolean("CloseOnCheck", &FXPopupMenu::GetCloseOnCheck, &FXPopupMenu::SetCloseOnCheck)
        .Default(false);
    c.Boolean("CloseOnExecute", &FXPopupMenu::GetCloseOnExecute, &FXPopupMenu::SetCloseOnExecute)
        .Default(true);
    c.Boolean("CloseOnNoExecuteClick", &FXPopupMenu::GetCloseOnNoExecuteClick,
              &FXPopupMenu::SetCloseOnNoExecuteClick)
        .Default(true);
}

void FXPopupMenu::PopupAtCursor() { PopupAtPoint(Screen().CursorPos()); }

void FXPopupMenu::PopupAtPoint(TPoint Point)
{
    bool canPopup = true;
    // OnBeforePopup can clear canPopup to cancel the popup; OnPopup fires only after the window
    // has been shown.
    if (OnBeforePopup)
        OnBeforePopup(this, canPopup, Point);
    if (!canPopup)
        return;
    OpenAt(Point);
    if (OnPopup)
        OnPopup(this);
}

} // namespace kfx
