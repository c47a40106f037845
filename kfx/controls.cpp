/*
 * Gives fluent controls a picture they paint once into an offscreen buffer and then copy to the
 * screen. The control owns two bitmaps: Redraw fills the one being drawn with Color, runs
 * PaintBuffer into it, and swaps, so the other always holds the last finished picture. A
 * transparent control builds its background from its parent's finished picture and from the
 * siblings below it (DrawBackground, DrawTo). After each redraw it redraws its transparent
 * children and, when asked, the transparent siblings above it. A redraw requested while the
 * control is hidden on its form waits until a paint or DrawTo needs it, and one requested during
 * painting is posted. FXControlPosition streams its point as eight bytes.
 */
#include "kfx/controls.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "kfx/popup_menu.h"
#include "kfx/theme_manager.h"
#include "platform/core/application_core.h"
#include "platform/core/exceptions.h"
#include "platform/gfx/gdiplus.h"
#include "platform/gfx/surface_scale.h"
#include "platform/ui/display_scale.h"
#include "platform/ui/keys.h"

using namespace platform;

namespace kfx {

PLATFORM_DEFINE_CLASS(FXCustomControl)
PLATFORM_DEFINE_CLASS(FXControlSize)
PLATFORM_DEFINE_CLASS(FXControlPosition)
PLATFORM_DEFINE_CLASS(FXWindowsControl)

namespace {

// Position in the owner's component order; controls of other owners keep their child order.
int OrderOf(const TControl* c) { return c->Owner() ? c->ComponentIndex() : -1; }

// Controls with the same owner compare by component index; otherwise by their place in a's
// parent's control list. A control missing from that list is found at end(), so it counts as last.
bool EarlierInOrder(const TControl* a, const TControl* b)
{
    if (a->Owner() && a->Owner() == b->Owner())
        return a->ComponentIndex() < b->ComponentIndex();
    const auto& list = a->Parent()->ControlList();
    return std::find(list.begin(), list.end(), a) < std::find(list.begin(), list.end(), b);
}

// The buffers hold the screen's device pixels under a logical canvas, so what a control draws
// is rendered at the screen's resolution and copied 1:1.
void ResizeBitmap(TBitmap& b, int width, int height)
{
    width = std::max(0, width);
    height = std::max(0, height);
    const double scale = DisplayScale();
    // The bitmap is reset only when its device size or surface scale differs, so an unchanged size
    // skips the reset.
    if (b.Width() != DeviceLength(width, scale) || b.Height() != DeviceLength(height, scale) ||
        GetSurfaceScale(b.Surface()).scale != scale) {
        b.SetPixelFormat(TPixelFormat::pf32bit);
        SetLogicalSize(b, width, height, scale);
    }
}

std::uint8_t AlphaOf(FXPercent opacity)
{
    // The percent is clamped to 0..100 and mapped to 0..255. For example, 50 gives 127.5, which
    // rounds to 128, and 150 gives 255.
    return static_cast<std::uint8_t>(std::lround(std::clamp(opacity / 100.0, 0.0, 1.0) * 255));
}

} // namespace

// FBackground starts empty; Redraw sizes it together with the drawing buffer.
FXWindowsControl::FXWindowsControl(TComponent* owner)
    : FXCustomControl(owner), FBackground(std::make_unique<TBitmap>()),
      FTextFont(std::make_unique<TStreamedFont>(this)),
      FPadding(std::make_unique<FXSideValues>(this)),
      FMargins(std::make_unique<FXSideValues>(this)), FSize(std::make_unique<FXControlSize>(this)),
      FPosition(std::make_unique<FXControlPosition>(this)), FBuffer1(std::make_unique<TBitmap>()),
      FBuffer2(std::make_unique<TBitmap>())
{
    SetAlignWithMargins(true);
    // FMargins carries the values; MarginsChanged copies them into these platform margins.
    Margins()->SetBounds(0, 0, 0, 0);
    FPadding->OnChange = [this](TObject* s) { PaddingChanged(s); };
    FMargins->OnChange = [this](TObject* s) { MarginsChanged(s); };
    FTextFont->SetName("Segoe UI");
    FTextFont->SetHeight(ThemeManager().FormFontHeight);
    FTextFont->OnChange = [this] { FontUpdate(); };
    SetTabStop(true);
    SetParentColor(false);
    // The control paints every pixel itself (from its buffers); the platform erases nothing.
    FControlStyle.Include(csCaptureMouse);
    FControlStyle.Include(csOpaque);
    FControlStyle.Include(csClickEvents);
    ResizeBitmap(*FBuffer1, Width(), Height());
    ResizeBitmap(*FBuffer2, Width(), Height());
}

// Drops any redraw posted by Redraw, whose callback captures this.
FXWindowsControl::~FXWindowsControl() { AppCore().RemovePosted(this); }

void FXControlPosition::DefineProperties(TClassBuilder<FXControlPosition>& c)
{
    c.Binary("Point", &FXControlPosition::PointData, &FXControlPosition::SetPointData);
}

// X, then Y, each as four bytes with the lowest first. For example, X = 258 gives 02 01 00 00.
std::vector<std::uint8_t> FXControlPosition::PointData() const
{
    std::vector<std::uint8_t> data;
    for (const int v : {GetX(), GetY()})
        for (int shift = 0; shift < 32; shift += 8)
            data.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> shift));
    return data;
}

// Any length other than 8 is a read error. at() rebuilds each int from byte i+3 down to byte i, so
// 02 01 00 00 gives 258, and negative values come back through the signed cast.
void FXControlPosition::SetPointData(const std::vector<std::uint8_t>& data)
{
    if (data.size() != 8)
        throw EReadError("Point: 8 bytes expected, " + std::to_string(data.size()) + " found");
    auto at = [&](std::size_t i) {
        std::uint32_t v = 0;
        for (int b = 3; b >= 0; --b)
            v = (v << 8) | data[i + static_cast<std::size_t>(b)];
        return static_cast<std::int32_t>(v);
    };
    SetPoint({at(0), at(4)});
}

// With these defaults, form files leave out Transparent = true and Opacity = 100.
void FXWindowsControl::DefineProperties(TClassBuilder<FXWindowsControl>& c)
{
    c.Boolean("Transparent", &FXWindowsControl::Transparent, &FXWindowsControl::SetTransparent)
        .Default(true);
    c.Float("Opacity", &FXWindowsControl::Opacity, &FXWindowsControl::SetOpacity).Default(100.0);
    c.Class("MarginsFill", &FXWindowsControl::MarginsFill, &FXWindowsControl::SetMarginsFill);
    c.Class("Size", &FXWindowsControl::Size, &FXWindowsControl::SetSize);
    c.Class("Position", &FXWindowsControl::Position, &FXWindowsControl::SetPosition);
    c.Class("PopupMenu", &FXWindowsControl::PopupMenu, &FXWindowsControl::SetPopupMenu);
}

// ---- Properties --------------------------------------------------------------------------------

void FXWindowsControl::SetTransparent(bool v)
{
    // The redraw includes the controls above, because they were composed over the old look.
    if (v == FTransparent)
        return;
    FTransparent = v;
    Redraw(true);
}

void FXWindowsControl::SetOpacity(FXPercent v)
{
    // NaN and values outside 0..100 are ignored without notice.
    if (!(v >= 0 && v <= 100) || v == FOpacity)
        return;
    FOpacity = v;
    Invalidate();
}

// Remembers the state being left in FPreviousInteraction and notifies only on a real change.
void FXWindowsControl::SetInteractionState(FXControlState state)
{
    if (state == FInteraction)
        return;
    FPreviousInteraction = FInteraction;
    FInteraction = state;
    InteractionStateChanged(state);
}

// Unlike SetInteractionState, this keeps FPreviousInteraction and notifies even when the state is
// unchanged.
void FXWindowsControl::ChangeInteractionState(FXControlState state)
{
    FInteraction = state;
    InteractionStateChanged(state);
}

// With BufferSecondary false, Redraw draws into buffer 1 while buffer 2 is on display; each
// finished redraw flips the roles.
TCanvas& FXWindowsControl::Buffer() { return (BufferSecondary ? *FBuffer2 : *FBuffer1).Canvas(); }

const TBitmap& FXWindowsControl::DisplayBuffer() const
{
    return BufferSecondary ? *FBuffer1 : *FBuffer2;
}

// Multiplies down through transparent ancestors; an opaque parent adds its own opacity and stops
// the chain. For example, own 50 under an opaque parent of 80 gives 40.
FXPercent FXWindowsControl::EffectiveOpacity() const
{
    FXPercent inherited = 100;
    if (auto* parent = dynamic_cast<const FXWindowsControl*>(Parent()))
        inherited = parent->FTransparent ? parent->EffectiveOpacity() : parent->FOpacity;
    return FOpacity * inherited / 100;
}

// Only an FXControl parent supplies a colour; any other parent yields Default.
TColor FXWindowsControl::GetParentBackgroundColor(TColor Default)
{
    if (auto* parent = dynamic_cast<FXControl*>(Parent()))
        return parent->Background();
    return Default;
}

// ---- Redraw ------------------------------------------------------------------------------------

bool FXWindowsControl::SkipsPainting() const
{
    // FCreated is set by Loaded, or by SetParent for a control placed at run time.
    return !FBufferedComponent || !Parent() || HasState(csLoading) || HasState(csReading) ||
           HasState(csDestroying) || !FCreated;
}

// Hidden by itself or by a parent on the form; the form's own visibility does not count, so a
// form builds its pictures before it first shows.
bool FXWindowsControl::HiddenOnForm() const
{
    // Stops at the first form; with no form, the walk goes up to the topmost control.
    for (const TControl* c = this; c && !dynamic_cast<const TCustomForm*>(c); c = c->Parent())
        if (!c->Visible())
            return true;
    return false;
}

// The flag is cleared before the redraw, so a redraw that becomes pending again starts from false.
void FXWindowsControl::RedrawIfPending()
{
    if (FRedrawPending && !FInRedraw && !SkipsPainting() && !HiddenOnForm())
        Redraw(std::exchange(FRedrawPendingAbove, false));
}

void FXWindowsControl::Redraw(bool RedrawAbove)
{
    if (SkipsPainting())
        return;
    if (HiddenOnForm()) {
        // Nobody sees the picture: a wizard's later pages cost nothing until they show.
        FRedrawPending = true;
        FRedrawPendingAbove = FRedrawPendingAbove || RedrawAbove;
        return;
    }
    if (FInRedraw) {
        // A setter called from the paint handler: run once this paint is over, not inside it.
        FRedrawQueuedAbove = FRedrawQueuedAbove || RedrawAbove;
        if (!FRedrawQueued) {
            FRedrawQueued = true;
            // Only one post is outstanding at a time; later requests just OR their above flag into
            // it. The post is keyed to this so the destructor can remove it.
            AppCore().Post(
                [this] {
                    FRedrawQueued = false;
                    Redraw(std::exchange(FRedrawQueuedAbove, false));
                },
                this);
        }
        return;
    }
    FInRedraw = true;
    FRedrawPending = false;
    TBitmap& drawing = BufferSecondary ? *FBuffer2 : *FBuffer1;
    ResizeBitmap(drawing, Width(), Height());
    ResizeBitmap(*FBackground, Width(), Height());
    TCanvas& canvas = drawing.Canvas();
    // Pixels that PaintBuffer does not touch show Color.
    canvas.Brush().SetStyle(TBrushStyle::bsSolid);
    canvas.Brush().SetColor(Color());
    canvas.FillRect(Rect(0, 0, canvas.Width(), canvas.Height()));
    // Without resetting FInRedraw, every later Redraw would take the re-entrant branch and only
    // post itself.
    try {
        PaintBuffer();
    } catch (...) {
        FInRedraw = false;
        throw;
    }
    // The flip happens only after a successful paint, so a failed paint leaves the old picture on
    // display.
    BufferSecondary = !BufferSecondary;
    FInRedraw = false;
    ++FRedrawCount;
    // The screen shows the new picture at the next paint of the form (Paint copies it).
    FXCustomControl::Invalidate();
    // Children come after the flip because transparent children copy this control's display
    // buffer.
    RedrawChildren();
    if (RedrawAbove)
        RedrawControlsAbove();
    // Reached only when a redraw completes.
    FLastDraw = std::chrono::steady_clock::now();
}

// Other owners' controls sort as -1, first, in child order. Lower children redraw before higher
// ones, which copy them. Each passes false so siblings above are not redrawn again.
void FXWindowsControl::RedrawChildren()
{
    std::vector<FXWindowsControl*> list;
    for (TControl* c : ControlList())
        if (auto* f = dynamic_cast<FXWindowsControl*>(c))
            list.push_back(f);
    std::stable_sort(list.begin(), list.end(),
                     [](auto* a, auto* b) { return OrderOf(a) < OrderOf(b); });
    for (FXWindowsControl* c : list)
        if (c->Transparent() && c->Visible())
            c->Redraw(false);
}

void FXWindowsControl::RedrawControlsAbove()
{
    for (FXWindowsControl* c : GetControlsAbove())
        if (c->Transparent() && c->Visible())
            c->Redraw(false);
}

// Later siblings in order whose bounds overlap this control, sorted lowest first so each is
// composed over fresh pictures.
std::vector<FXWindowsControl*> FXWindowsControl::GetControlsAbove()
{
    std::vector<FXWindowsControl*> above;
    if (!Parent())
        return above;
    const TRect mine = BoundsRect();
    for (TControl* c : Parent()->ControlList()) {
        auto* f = dynamic_cast<FXWindowsControl*>(c);
        if (!f || f == this || !EarlierInOrder(this, f))
            continue;
        if (!Intersect(mine, f->BoundsRect()).IsEmpty())
            above.push_back(f);
    }
    std::stable_sort(above.begin(), above.end(),
                     [](auto* a, auto* b) { return EarlierInOrder(a, b); });
    return above;
}

std::vector<TControl*> FXWindowsControl::GetChildControls() { return ControlList(); }

// While reading or loading, nothing is drawn; Loaded makes the first redraw.
void FXWindowsControl::Invalidate()
{
    if (HasState(csReading) || HasState(csLoading))
        return;
    Redraw(true);
    FXCustomControl::Invalidate();
}

// Without a handler, the buffer keeps the plain Color fill from Redraw.
void FXWindowsControl::PaintBuffer()
{
    if (OnPaintBuffer)
        OnPaintBuffer(this);
}

void FXWindowsControl::DrawBackground(TBitmap& Background, bool OnlyFill)
{
    if (HasState(csReading) || HasState(csLoading))
        return;
    TCanvas& canvas = Background.Canvas();
    canvas.Brush().SetStyle(TBrushStyle::bsSolid);
    canvas.Brush().SetColor(Color());
    canvas.FillRect(Rect(0, 0, canvas.Width(), canvas.Height()));
    // OnlyFill, an opaque control or no parent: the plain Color fill is the whole background.
    if (OnlyFill || !FTransparent || !Parent())
        return;
    const TRect mine = BoundsRect();
    if (auto* parent = dynamic_cast<FXWindowsControl*>(Parent())) {
        // The parent's newest picture, so a change of its look reaches the child in the same
        // redraw.
        parent->RedrawIfPending();
        // part is in the parent's coordinates; subtracting mine's corner maps it to ours. For
        // example, mine (10,20)-(110,70) inside the client area gives destination (0,0)-(100,50).
        const TRect part = Intersect(parent->ClientRect(), mine);
        if (!part.IsEmpty()) {
            auto& source = const_cast<TBitmap&>(parent->DisplayBuffer());
            canvas.CopyRect(Rect(part.Left - mine.Left, part.Top - mine.Top, part.Right - mine.Left,
                                 part.Bottom - mine.Top),
                            source.Canvas(), part);
        }
    }
    for (TControl* c : Parent()->ControlList()) {
        auto* sibling = dynamic_cast<FXWindowsControl*>(c);
        // Only visible siblings below this control in order contribute; each draws its overlap,
        // converted to its own coordinates, with its opacity and children.
        if (!sibling || sibling == this || !sibling->Visible() || !EarlierInOrder(sibling, this))
            continue;
        const TRect part = Intersect(sibling->BoundsRect(), mine);
        if (part.IsEmpty())
            continue;
        const TRect client = Rect(part.Left - sibling->Left(), part.Top - sibling->Top(),
                                  part.Right - sibling->Left(), part.Bottom - sibling->Top());
        const TRect dest = Rect(part.Left - mine.Left, part.Top - mine.Top, part.Right - mine.Left,
                                part.Bottom - mine.Top);
        sibling->DrawTo(client, canvas, dest);
    }
}

// The whole control onto Destination.
void FXWindowsControl::DrawTo(TCanvas& ACanvas, TRect Destination)
{
    DrawTo(Rect(0, 0, Width(), Height()), ACanvas, Destination);
}

// Client is in this control's coordinates. An empty area or an empty picture draws nothing, not
// even the children.
void FXWindowsControl::DrawTo(TRect Client, TCanvas& ACanvas, TRect Destination)
{
    RedrawIfPending();
    const TBitmap& picture = DisplayBuffer();
    if (Client.IsEmpty() || picture.Width() == 0 || picture.Height() == 0)
        return;
    {
        namespace gp = platform::gdiplus;
        gp::Graphics g(ACanvas);
        gp::ImageAttributes alpha;
        alpha.SetAlphaFactor(AlphaOf(EffectiveOpacity()) / 255.0f);
        gp::RectF src = gp::RectF::FromRect(Client);
        gp::RectF dest = gp::RectF::FromRect(Destination);
        g.DrawImage(gp::Image::FromPremultiplied(picture), dest, src, &alpha);
    }
    const TRect inner = ClientRect();
    for (TControl* c : ControlList()) {
        auto* child = dynamic_cast<FXWindowsControl*>(c);
        if (!child || !child->Visible())
            continue;
        const TRect part = Intersect(Intersect(child->BoundsRect(), Client), inner);
        if (part.IsEmpty())
            continue;
        // A child's part is clipped to Client and to the padded client area, then shifted by
        // Destination minus Client. For example, part (10,10)-(20,20) with Client at (0,0) and
        // Destination at (30,40) lands at (40,50)-(50,60).
        child->DrawTo(Rect(part.Left - child->Left(), part.Top - child->Top(),
                           part.Right - child->Left(), part.Bottom - child->Top()),
                      ACanvas,
                      Rect(Destination.Left + part.Left - Client.Left,
                           Destination.Top + part.Top - Client.Top,
                           Destination.Left + part.Right - Client.Left,
                           Destination.Top + part.Bottom - Client.Top));
    }
}

// ---- Painting on the screen ------------------------------------------------------------------

void FXWindowsControl::Paint()
{
    // Brings a pending picture up to date before it is copied.
    RedrawIfPending();
    FXCustomControl::Paint();
    DrawBuffer();
}

// A tab entry sets FHasEnteredTab, and a mouse press clears it, so a click shows no focus line.
bool FXWindowsControl::FocusLineDue() const
{
    return FAutoFocusLine && Focused() && FHasEnteredTab;
}

void FXWindowsControl::DrawBuffer()
{
    TCanvas& canvas = Canvas();
    if (FBufferedComponent) {
        const std::uint8_t alpha = AlphaOf(EffectiveOpacity());
        const TBitmap& display = DisplayBuffer();
        // At full opacity the picture is copied as is. Otherwise it is blended at alpha over
        // FBackground in a temporary bitmap of at least 1x1 at the display buffer's scale.
        if (alpha == 255) {
            canvas.Draw(0, 0, display);
        } else {
            TBitmap blended;
            SetLogicalSize(blended, std::max(1, Width()), std::max(1, Height()),
                           GetSurfaceScale(display.Surface()).scale);
            blended.Canvas().Draw(0, 0, *FBackground);
            blended.Canvas().Draw(0, 0, display, alpha);
            canvas.Draw(0, 0, blended);
        }
    }
    if (FocusLineDue()) {
        UpdateFocusRect();
        const TRect r = FFocusRect;
        namespace gp = platform::gdiplus;
        gp::Graphics g(canvas);
        g.SetSmoothingMode(gp::SmoothingMode::AntiAlias);
        // Corner arcs 8 pixels across, pen 2 wide, around the focus rectangle grown by 1 pixel
        // (its left and top halves fall outside the buffer).
        gp::GraphicsPath path;
        path.AddRoundRect(
            gp::RectF{float(r.Left), float(r.Top), float(r.Width() + 1), float(r.Height() + 1)}, 8,
            8);
        // The system foreground colour, fully opaque.
        const TColor c = ColorToRGB(ThemeManager().SystemColor().ForeGround());
        g.DrawPath(gp::Pen(gp::MakeARGB(255, GetRValue(c), GetGValue(c), GetBValue(c)), 2), path);
    }
    // Runs last, so the handler draws over the picture and the focus line.
    if (OnPaint)
        OnPaint(this);
}

// For example, a 100x40 client area becomes (0,0)-(98,38), and the path drawn is 99x39.
void FXWindowsControl::UpdateFocusRect()
{
    FFocusRect = ClientRect();
    FFocusRect.Right -= 2;
    FFocusRect.Bottom -= 2;
}

// ---- Geometry ----------------------------------------------------------------------------------

void FXWindowsControl::SetBounds(int left, int top, int width, int height)
{
    // While loading, reading or parentless there is nothing composed to refresh.
    if (HasState(csReading) || HasState(csLoading) || !Parent()) {
        FXCustomControl::SetBounds(left, top, width, height);
        return;
    }
    // The controls above were composed over the old place.
    const std::vector<FXWindowsControl*> above = GetControlsAbove();
    FXCustomControl::SetBounds(left, top, width, height);
    for (FXWindowsControl* c : above)
        if (c->Transparent() && c->Visible())
            c->Redraw(false);
}

TRect FXWindowsControl::ClientRect() const
{
    return FPadding->RectangleInflate(Rect(0, 0, Width(), Height()));
}

// With FHitTest off, the control never reports a hit.
bool FXWindowsControl::HitTest(TPoint p) const { return FHitTest && FXCustomControl::HitTest(p); }

void FXWindowsControl::BoundsChanged(bool resized)
{
    if (resized)
        UpdateRects();
    FXCustomControl::BoundsChanged(resized); // ends in Invalidate: the picture is rebuilt
}

void FXWindowsControl::UpdateRects() { Resize(); }

// Realigns the children inside the new padding before the rects and the picture are rebuilt.
void FXWindowsControl::PaddingChanged(TObject*)
{
    Realign();
    UpdateRects();
    Redraw(true);
}

// Copies FMargins' absolute values into the platform margins that alignment uses.
void FXWindowsControl::MarginsChanged(TObject*)
{
    Margins()->SetBounds(FMargins->AbsoluteLeft(), FMargins->AbsoluteTop(),
                         FMargins->AbsoluteRight(), FMargins->AbsoluteBottom());
}

void FXWindowsControl::FontUpdate() { Redraw(true); }

// For example, a ratio of 1.5 turns font height 12 into 18; padding and margins scale by the same
// ratio.
void FXWindowsControl::UpdateScale(double Scaling)
{
    FTextFont->SetHeight(static_cast<int>(std::lround(FTextFont->Height() * Scaling)));
    FPadding->ScaleChanged(Scaling);
    FMargins->ScaleChanged(Scaling);
}

// The free notification lets Notification clear the pointer when the menu is destroyed.
void FXWindowsControl::SetPopupMenu(FXPopupMenu* v)
{
    if (FPopupMenu)
        RemoveFreeNotification(FPopupMenu);
    FPopupMenu = v;
    if (v)
        FreeNotification(v);
}

void FXWindowsControl::Notification(TComponent* component, TOperation operation)
{
    FXCustomControl::Notification(component, operation);
    if (operation == opRemove && component == FPopupMenu)
        FPopupMenu = nullptr;
}

// An assigned menu wins; otherwise OnPopupRequest gets the client coordinates.
void FXWindowsControl::OpenPopupMenu(int X, int Y)
{
    if (FPopupMenu) {
        FPopupMenu->PopupAtPoint(ClientToScreen({X, Y}));
        return;
    }
    if (OnPopupRequest)
        OnPopupRequest(this, X, Y);
}

// ---- Life --------------------------------------------------------------------------------------

void FXWindowsControl::Loaded()
{
    // Painting is allowed from here on; the first full picture is built now.
    FXCustomControl::Loaded();
    FCreated = true;
    Redraw(true);
}

void FXWindowsControl::SetParent(TWinControl* parent)
{
    FXCustomControl::SetParent(parent);
    // A control placed at run time may paint as soon as it lies on something.
    if (parent && !FCreated && !HasState(csLoading) && !HasState(csReading)) {
        FCreated = true;
        AfterWindowCreated();
    }
    // Any new parent means a new background, so the picture is rebuilt.
    if (parent)
        Redraw(true);
}

// ---- Interaction -------------------------------------------------------------------------------

void FXWindowsControl::InteractionStateChanged(FXControlState) { Redraw(true); }

void FXWindowsControl::MouseEnter()
{
    SetInteractionState(FXControlState::Hover);
    FXCustomControl::MouseEnter();
}

void FXWindowsControl::MouseLeave()
{
    SetInteractionState(FXControlState::None);
    FXCustomControl::MouseLeave();
}

// Press is reached only from Hover with the left button. Because Press is set before SetFocus,
// DoEnter then sees Press and shows no focus line.
void FXWindowsControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    FXCustomControl::MouseDown(button, shift, x, y);
    if (button == mbLeft && FInteraction == FXControlState::Hover)
        SetInteractionState(FXControlState::Press);
    if (FInteraction == FXControlState::Press && CanFocus() && !Focused())
        SetFocus();
    if (FHasEnteredTab) {
        FHasEnteredTab = false;
        if (FAutoFocusLine)
            Redraw(true);
    }
}

// The right button opens the popup menu at the release point.
void FXWindowsControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    FXCustomControl::MouseUp(button, shift, x, y);
    if (FInteraction == FXControlState::Press)
        SetInteractionState(FXControlState::Hover);
    if (button == mbRight)
        OpenPopupMenu(x, y);
}

void FXWindowsControl::DoEnter()
{
    FXCustomControl::DoEnter();
    // Focus gained without a mouse press counts as a tab entry and shows the focus line.
    if (FAutoFocusLine && FInteraction != FXControlState::Press) {
        FHasEnteredTab = true;
        Redraw(true);
    }
}

void FXWindowsControl::DoExit()
{
    FXCustomControl::DoExit();
    // The focus line goes away with the focus.
    FHasEnteredTab = false;
    if (FAutoFocusLine)
        Redraw(true);
}

void FXWindowsControl::EnabledChanged()
{
    // The state resets to None so a disabled control keeps no hover or press look.
    SetInteractionState(FXControlState::None);
    UpdateTheme(false);
    Invalidate();
}

void FXWindowsControl::VisibleChanged()
{
    FXCustomControl::VisibleChanged();
    // Only showing needs a redraw; redraws asked for while hidden stay pending.
    if (Visible())
        Redraw(true);
}

void FXWindowsControl::HandleKeyDown(bool& CanHandle, std::uint16_t& Key, TShiftState)
{
    if (FFocusFlags.Empty())
        return;
    // CanHandle is cleared only when the key's catch flag is set.
    const bool kept = (Key == VK_TAB && FFocusFlags.Contains(FXFocusFlag::CatchTab)) ||
                      (Key == VK_LEFT && FFocusFlags.Contains(FXFocusFlag::CatchLeft)) ||
                      (Key == VK_UP && FFocusFlags.Contains(FXFocusFlag::CatchUp)) ||
                      (Key == VK_RIGHT && FFocusFlags.Contains(FXFocusFlag::CatchRight)) ||
                      (Key == VK_DOWN && FFocusFlags.Contains(FXFocusFlag::CatchDown));
    if (kept)
        CanHandle = false;
}

void FXWindowsControl::KeyDown(std::uint16_t& key, TShiftState shift)
{
    bool canHandle = true;
    HandleKeyDown(canHandle, key, shift);
    if (canHandle)
        FXCustomControl::KeyDown(key, shift);
    else
        key = 0; // kept by the control: the form moves no focus with it
}

void FXWindowsControl::WndProc(TMessage& message)
{
    FXCustomControl::WndProc(message);
    // A zero LParam is skipped, since it would divide by zero.
    if (message.Msg == CM_CHANGESCALE && message.LParam != 0) {
        UpdateScale(static_cast<double>(message.WParam) / static_cast<double>(message.LParam));
        Invalidate();
    }
}

} // namespace kfx
