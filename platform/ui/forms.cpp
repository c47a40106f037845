/*
 * Defines the form class: how its properties are published, the window's life from creation to
 * release, and the way form state is passed to the backend window. Setters store a field and then
 * call UpdateWindowStyle, which applies border, resizing, opacity, minimum size and hit testing
 * when a window exists. Show, Hide, Close and Release drive the visible state, while DialogOwner
 * and PlaceOnShow decide where a shown form goes and which window owns it. The title bar and glass
 * frame objects are owned by the form and report it as their owner.
 */
#include "platform/ui/forms.h"

#include <cairo.h>

#include "platform/ui/std_controls.h"

namespace platform {

// ---------------------------------------------------------------------------------------------
// Title bar and glass frame

PLATFORM_DEFINE_CLASS(TTitleBar)
PLATFORM_DEFINE_CLASS(TGlassFrame)
PLATFORM_DEFINE_CLASS(TCustomForm)
PLATFORM_DEFINE_CLASS(TForm)

void TTitleBar::DefineProperties(TClassBuilder<TTitleBar>& c)
{
    c.Boolean("Enabled", &TTitleBar::Enabled, &TTitleBar::SetEnabled).Default(false);
    c.Integer("Height", &TTitleBar::Height, &TTitleBar::SetHeight);
    c.Boolean("ShowCaption", &TTitleBar::ShowCaption, &TTitleBar::SetShowCaption);
    c.Boolean("SystemHeight", &TTitleBar::SystemHeight, &TTitleBar::SetSystemHeight);
    c.Boolean("SystemButtons", &TTitleBar::SystemButtons, &TTitleBar::SetSystemButtons);
    c.Class("Control", &TTitleBar::Control, &TTitleBar::SetControl);
    c.Boolean("SystemColors", &TTitleBar::SystemColors, &TTitleBar::SetSystemColors).Default(true);
    // The names follow the TColorRole order, since index i is cast to a role below.
    static const char* const kRoles[tcColorRoleCount] = {"BackgroundColor",
                                                         "ForegroundColor",
                                                         "InactiveBackgroundColor",
                                                         "InactiveForegroundColor",
                                                         "ButtonBackgroundColor",
                                                         "ButtonForegroundColor",
                                                         "ButtonHoverBackgroundColor",
                                                         "ButtonHoverForegroundColor",
                                                         "ButtonPressedBackgroundColor",
                                                         "ButtonPressedForegroundColor",
                                                         "ButtonInactiveBackgroundColor",
                                                         "ButtonInactiveForegroundColor"};
    for (int i = 0; i < tcColorRoleCount; ++i) {
        const auto role = static_cast<TColorRole>(i);
        c.Integer(
             kRoles[i],
             [role](TTitleBar* t) { return static_cast<std::int32_t>(t->RoleColor(role)); },
             [role](TTitleBar* t, std::int32_t v) {
                 t->SetRoleColor(role, static_cast<TColor>(v));
             })
            .Idents("TColor");
    }
}

void TTitleBar::SetRoleColor(TColorRole role, TColor value)
{
    if (FColors[role] == value)
        return;
    FColors[role] = value;
    Repaint();
}

void TTitleBar::SetSystemColors(bool v)
{
    if (v == FSystemColors)
        return;
    FSystemColors = v;
    Repaint();
}

void TTitleBar::Repaint()
{
    if (FControl)
        FControl->Invalidate();
}

void TTitleBar::SetEnabled(bool v)
{
    if (v == FEnabled)
        return;
    FEnabled = v;
    // Switching the custom title bar changes whether the window is borderless and whether the form
    // answers hit tests.
    FForm->UpdateWindowStyle();
}

TPersistent* TTitleBar::GetOwner() const { return FForm; }

void TGlassFrame::DefineProperties(TClassBuilder<TGlassFrame>& c)
{
    c.Boolean("Enabled", &TGlassFrame::Enabled, &TGlassFrame::SetEnabled).Default(false);
    c.Integer("Top", &TGlassFrame::Top, &TGlassFrame::SetTop).Default(0);
    c.Boolean("SheetOfGlass", &TGlassFrame::SheetOfGlass, &TGlassFrame::SetSheetOfGlass)
        .Default(false);
}

TPersistent* TGlassFrame::GetOwner() const { return FForm; }

// ---------------------------------------------------------------------------------------------
// TCustomForm

TCustomForm::TCustomForm(TComponent* owner)
    : TWinControl(owner), FTitleBar(std::make_unique<TTitleBar>(this)),
      FGlassFrame(std::make_unique<TGlassFrame>(this))
{
    // A new form starts hidden at 320 by 240 and is registered with the application before any
    // window exists.
    SetVisibleSilently(false);
    SetBounds(0, 0, 320, 240);
    FControlStyle.Include(csOpaque);
    Application().AddForm(this);
}

TCustomForm::~TCustomForm()
{
    // Teardown order: the destroy handler runs while components still exist; then components and
    // views go, then the form leaves the application. Posted work for this form, such as the Free
    // from Release, is dropped before the window itself is destroyed.
    Destroying();
    if (OnDestroy)
        AppCore().RunHandler([&] { OnDestroy(this); });
    DestroyComponents();
    for (auto& v : FViews)
        cairo_surface_destroy(v.surface);
    FViews.clear();
    Application().RemoveForm(this);
    AppCore().RemovePosted(this);
    FWindow.reset();
}

void TCustomForm::DefineProperties(TClassBuilder<TCustomForm>& c)
{
    c.Enum("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle)
        .Default(bsSizeable);
    c.Set("BorderIcons", &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons);
    c.Enum("Position", &TCustomForm::Position, &TCustomForm::SetPosition).Default(poDefaultPosOnly);
    c.Enum("WindowState", &TCustomForm::WindowState, &TCustomForm::SetWindowState)
        .Default(wsNormal);
    c.Boolean("AlphaBlend", &TCustomForm::AlphaBlend, &TCustomForm::SetAlphaBlend).Default(false);
    c.Integer("AlphaBlendValue", &TCustomForm::AlphaBlendValue, &TCustomForm::SetAlphaBlendValue)
        .Default(255);
    c.Boolean("TransparentColor", &TCustomForm::TransparentColor, &TCustomForm::SetTransparentColor)
        .Default(false);
    c.Integer("TransparentColorValue", &TCustomForm::TransparentColorValue,
              &TCustomForm::SetTransparentColorValue)
        .Idents("TColor");
    c.Boolean("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview).Default(false);
    c.Class("CustomTitleBar", &TCustomForm::CustomTitleBar, &TCustomForm::SetCustomTitleBar);
    c.Class("GlassFrame", &TCustomForm::GlassFrame, &TCustomForm::SetGlassFrame);
    c.Event("OnCreate", &TCustomForm::OnCreate);
    c.Event("OnDestroy", &TCustomForm::OnDestroy);
    c.Event("OnShow", &TCustomForm::OnShow);
    c.Event("OnHide", &TCustomForm::OnHide);
    c.Event("OnActivate", &TCustomForm::OnActivate);
    c.Event("OnDeactivate", &TCustomForm::OnDeactivate);
    c.Event("OnPaint", &TCustomForm::OnPaint);
    c.Event("OnCloseQuery", &TCustomForm::OnCloseQuery);
    c.Event("OnClose", &TCustomForm::OnClose);
}

void TCustomForm::Loaded()
{
    TWinControl::Loaded();
    UpdateWindowStyle();
}

void TCustomForm::DoCreate()
{
    if (FCreated)
        return;
    FCreated = true;
    if (OnCreate)
        OnCreate(this);
}

void TCustomForm::HandleNeeded()
{
    if (!FWindow)
        CreateWindowHandle();
}

void TCustomForm::CreateWindowHandle()
{
    backend::WindowParams params;
    params.title = Caption();
    params.bounds = BoundsRect();
    // A custom title bar needs a window without system decoration, since the form draws its own
    // caption.
    params.borderless = FBorderStyle == bsNone || FTitleBar->Enabled();
    params.resizable = FBorderStyle == bsSizeable || FBorderStyle == bsSizeToolWin;
    // A popup is always borderless and fixed in size, whatever the border style says.
    if (FPopupWindow) {
        params.popup = true;
        params.borderless = true;
        params.resizable = false;
    }
    params.shaped = FTransparentColor; // the key colour is cut out of every frame
    // CreateParams runs after the defaults are filled in, so an override can change any of them.
    CreateParams(params);
    FWindow = backend::Current().CreateWindow(params);
    Application().ConnectEventSource();
    UpdateWindowStyle();
}

void TCustomForm::CreateParams(backend::WindowParams&) {}

void TCustomForm::UpdateWindowStyle()
{
    if (!FWindow)
        return;
    const bool custom = FTitleBar->Enabled();
    // UpdateWindowStyle repeats the creation rules, so changes made after creation reach the
    // window too.
    FWindow->SetBorderless(FBorderStyle == bsNone || custom || FPopupWindow);
    FWindow->SetResizable((FBorderStyle == bsSizeable || FBorderStyle == bsSizeToolWin) &&
                          !FOverlayVisible && !FPopupWindow);
    FWindow->SetOpacity(FAlphaBlend ? FAlphaBlendValue : 255);
    FWindow->SetMinimumSize(Constraints()->MinWidth(), Constraints()->MinHeight());
    if (custom)
        FWindow->SetHitTest([this](TPoint p) { return WindowHitTest(p); });
    else
        FWindow->SetHitTest(nullptr);
}

// Tells the window system which part of a custom title bar window the pointer is in, so that it
// can move and resize a window that has no decoration of its own.
backend::HitArea TCustomForm::WindowHitTest(TPoint p)
{
    using A = backend::HitArea;
    if (FOverlayVisible || !FTitleBar->Enabled())
        return A::Client;
    if ((FBorderStyle == bsSizeable || FBorderStyle == bsSizeToolWin) &&
        WindowState() == wsNormal) {
        // Borderless but still sizeable: the window system resizes from a thin border.
        constexpr int kBorder = 5;
        // With kBorder 5 and Width 320, any X from 315 to 319 is the right edge; corners are
        // tested before edges so they win.
        const bool left = p.X < kBorder, right = p.X >= Width() - kBorder;
        const bool top = p.Y < kBorder, bottom = p.Y >= Height() - kBorder;
        if (top && left)
            return A::TopLeft;
        if (top && right)
            return A::TopRight;
        if (bottom && left)
            return A::BottomLeft;
        if (bottom && right)
            return A::BottomRight;
        if (left)
            return A::Left;
        if (right)
            return A::Right;
        if (top)
            return A::Top;
        if (bottom)
            return A::Bottom;
    }
    if (p.Y >= 0 && p.Y < FTitleBar->Height()) {
        TControl* under = FindControlAt(p, true);
        // Only the title bar's bare form area and its panel act as the caption; other controls
        // placed there stay clickable.
        if (under == this)
            return A::Caption;
        if (under && under == FTitleBar->Control()) {
            // The caption buttons the panel draws are pressed, not dragged.
            auto* panel = dynamic_cast<TTitleBarPanel*>(under);
            const TPoint local = under->ScreenToClient(ClientToScreen(p));
            if (!panel || panel->CaptionButtonAt(local) == TTitleBarPanel::cbNone)
                return A::Caption;
        }
    }
    return A::Client;
}

void TCustomForm::BoundsChanged(bool resized)
{
    TWinControl::BoundsChanged(resized);
    if (HasState(csLoading) || HasState(csDestroying))
        return;
    auto pack = [](int low, int high) {
        // Packs two values into 16 bits each, low word first; (-10, 20) gives 0x0014FFF6.
        return static_cast<std::intptr_t>((static_cast<std::uint32_t>(low) & 0xFFFF) |
                                          (static_cast<std::uint32_t>(high) & 0xFFFF) << 16);
    };
    const TPoint at{Left(), Top()};
    // WM_MOVE is sent only when the position differs from the last one reported, while every
    // resize sends WM_SIZE.
    if (!(at == FReportedPos)) {
        FReportedPos = at;
        Perform(WM_MOVE, 0, pack(at.X, at.Y));
    }
    if (resized)
        Perform(WM_SIZE, 0, pack(Width(), Height()));
}

// ---- Window-update lock and overlay -----------------------------------------------------------

void TCustomForm::LockWindowUpdate() { ++FUpdateLock; }

void TCustomForm::UnlockWindowUpdate()
{
    // An unlock without a matching lock is ignored, so the count never goes below zero.
    if (FUpdateLock == 0)
        return;
    // Paints held back while locked appear once the last lock is released.
    if (--FUpdateLock == 0 && FDirty)
        PaintDirty();
}

void TCustomForm::ShowOverlay(TColor color, std::uint8_t alpha)
{
    const bool wasVisible = FOverlayVisible;
    FOverlayVisible = true;
    FOverlayColor = color;
    FOverlayAlpha = alpha;
    if (!wasVisible) {
        // Whatever the pointer was over or holding no longer gets input.
        UpdateHover(nullptr);
        FPressed = nullptr;
        if (FCapture)
            SetCaptureControl(nullptr);
        // While the overlay shows, the window stops being resizable and every hit test answers
        // Client.
        UpdateWindowStyle();
    }
    Invalidate();
}

void TCustomForm::SetOverlayAlpha(std::uint8_t alpha)
{
    if (!FOverlayVisible || alpha == FOverlayAlpha)
        return;
    FOverlayAlpha = alpha;
    Invalidate();
}

void TCustomForm::HideOverlay()
{
    if (!FOverlayVisible)
        return;
    FOverlayVisible = false;
    UpdateWindowStyle();
    Invalidate();
}

void TCustomForm::SetBorderIcons(TBorderIcons v)
{
    FBorderIcons = v;
    if (FTitleBar->Control())
        FTitleBar->Control()->Invalidate();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle v)
{
    FBorderStyle = v;
    UpdateWindowStyle();
}

TWindowState TCustomForm::WindowState() const
{
    // A shown window reports its real state; before it shows, the requested state is returned.
    if (FWindow && FWindowShown) {
        switch (FWindow->State()) {
        case backend::WindowState::Minimized:
            return wsMinimized;
        case backend::WindowState::Maximized:
            return wsMaximized;
        default:
            return wsNormal;
        }
    }
    return FWindowState;
}

void TCustomForm::SetWindowState(TWindowState v)
{
    // The old state is read before FWindowState changes, because WindowState() returns that field
    // when no window is shown.
    const TWindowState old = WindowState();
    FWindowState = v;
    if (FWindow && FWindowShown) {
        FWindow->SetState(v == wsMinimized   ? backend::WindowState::Minimized
                          : v == wsMaximized ? backend::WindowState::Maximized
                                             : backend::WindowState::Normal);
        if (v == wsNormal && old != wsNormal) {
            // The normal bounds hold at once, not only when the window system reports them:
            // callers read them right after restoring (to store the window's place).
            TWinControl::SetBounds(FNormalBounds.Left, FNormalBounds.Top, FNormalBounds.Width(),
                                   FNormalBounds.Height());
            if (FWindow->Bounds() != FNormalBounds)
                FWindow->SetBounds(FNormalBounds);
        }
    }
}

void TCustomForm::NoteNormalBounds()
{
    // Bounds set before the window shows are those of the normal state.
    if (!FWindowShown || WindowState() == wsNormal)
        FNormalBounds = BoundsRect();
}

void TCustomForm::SetAlphaBlend(bool v)
{
    FAlphaBlend = v;
    UpdateWindowStyle();
}

void TCustomForm::SetAlphaBlendValue(std::uint8_t v)
{
    FAlphaBlendValue = v;
    UpdateWindowStyle();
}

void TCustomForm::SetBounds(int left, int top, int width, int height)
{
    TWinControl::SetBounds(left, top, width, height);
    NoteNormalBounds();
    if (FWindow) {
        const TRect b = BoundsRect();
        if (FWindow->Bounds() != b)
            FWindow->SetBounds(b);
    }
}

// The window system already has the new size, so only the form's fields are updated, through the
// base setter.
void TCustomForm::WindowResized(int width, int height)
{
    const int left = Left(), top = Top();
    TWinControl::SetBounds(left, top, width, height);
    NoteNormalBounds();
}

void TCustomForm::SetPopupWindow(bool v)
{
    if (v == FPopupWindow)
        return;
    if (FWindowShown && FPopupWindow)
        Application().PopupHidden(this);
    FPopupWindow = v;
    // The window system takes these only at creation.
    if (FWindow) {
        // With FWindowShown cleared, Show creates a new window with the new popup setting instead
        // of raising the old one.
        const bool shown = FWindowShown;
        FWindowShown = false;
        FWindow.reset();
        if (shown)
            Show();
    }
}

void TCustomForm::SetVisible(bool v)
{
    if (v)
        Show();
    else
        Hide();
}

void TCustomForm::PlaceOnShow()
{
    TCustomForm* center = nullptr;
    switch (FPosition) {
    case poScreenCenter:
    case poDesktopCenter: {
        const TRect s = Screen().WorkAreaRect();
        // Example: a 1920-wide work area at Left 0 and a 320-wide form give a Left of (1920 - 320)
        // / 2 = 800.
        SetBounds(s.Left + (s.Width() - Width()) / 2, s.Top + (s.Height() - Height()) / 2, Width(),
                  Height());
        return;
    }
    case poOwnerFormCenter:
        center = dynamic_cast<TCustomForm*>(Owner());
        // Owner-centred forms without a form owner centre on the main form instead.
        if (!center)
            center = Application().MainForm();
        break;
    case poMainFormCenter:
        center = Application().MainForm();
        break;
    default:
        return;
    }
    // A form never centres on itself, so the main form asking for main-form centring stays where
    // it is.
    if (center && center != this) {
        const TRect o = center->BoundsRect();
        SetBounds(o.Left + (o.Width() - Width()) / 2, o.Top + (o.Height() - Height()) / 2, Width(),
                  Height());
    }
}

void TCustomForm::Show()
{
    // DoCreate fires OnCreate only on the first Show.
    DoCreate();
    HandleNeeded();
    if (FWindowShown) {
        FWindow->Raise();
        return;
    }
    // Placement and bounds are settled before the window appears, so it does not show at its old
    // position first.
    PlaceOnShow();
    SetVisibleSilently(true);
    FWindow->SetBounds(BoundsRect());
    FWindow->SetTitle(Caption());
    if (!FPopupWindow) {
        TCustomForm* owner = DialogOwner();
        FWindow->SetOwner(owner ? owner->FWindow.get() : nullptr);
    }
    FWindow->Show(true);
    FWindowShown = true;
    if (FPopupWindow)
        Application().PopupShown(this);
    // A minimized or maximized state asked for earlier is applied only now, since SetWindowState
    // passes it on only to shown windows.
    if (FWindowState != wsNormal)
        SetWindowState(FWindowState);
    DoShow();
    Invalidate();
    // The first frame is painted at once instead of waiting for the event loop.
    PaintNow();
}

// Returns the nearest shown form up the owner chain; when the form is modal and has none, the
// shown main form owns it.
TCustomForm* TCustomForm::DialogOwner() const
{
    const auto shown = [](const TCustomForm* f) { return f && f->FWindow && f->FWindowShown; };
    for (TComponent* o = Owner(); o; o = o->Owner())
        if (auto* form = dynamic_cast<TCustomForm*>(o); form != this && shown(form))
            return form;
    TCustomForm* main = Application().MainForm();
    return FModal && main != this && shown(main) ? main : nullptr;
}

void TCustomForm::Hide()
{
    // A form that was never shown still has its Visible flag cleared.
    if (!FWindowShown) {
        SetVisibleSilently(false);
        return;
    }
    FWindowShown = false;
    SetVisibleSilently(false);
    if (FWindow)
        FWindow->Show(false);
    if (FPopupWindow)
        Application().PopupHidden(this);
    DoHide();
}

void TCustomForm::DoShow()
{
    if (OnShow)
        OnShow(this);
}

void TCustomForm::DoHide()
{
    if (OnHide)
        OnHide(this);
}

bool TCustomForm::CloseQuery()
{
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::DoClose(TCloseAction& action)
{
    if (OnClose)
        OnClose(this, action);
}

void TCustomForm::Close()
{
    // A modal form only records mrCancel here; ShowModal hides it once the nested loop ends.
    if (FModal) {
        if (CloseQuery())
            SetModalResult(mrCancel);
        return;
    }
    if (!CloseQuery())
        return;
    // Closing the main form frees it by default, while other forms are only hidden unless OnClose
    // says otherwise.
    TCloseAction action = this == Application().MainForm() ? caFree : caHide;
    DoClose(action);
    switch (action) {
    case caNone:
        return;
    case caMinimize:
        SetWindowState(wsMinimized);
        return;
    case caHide:
        Hide();
        return;
    case caFree:
        if (this == Application().MainForm()) {
            Hide();
            Application().Terminate();
        } else {
            Release();
        }
        return;
    }
}

void TCustomForm::Release()
{
    Hide();
    // Freeing is posted, not done at once, because Release is often called from the form's own
    // handler; the destructor removes this post if the form goes first.
    AppCore().Post([this] { Free(); }, this);
}

void TCustomForm::BringToFront()
{
    if (FWindow)
        FWindow->Raise();
}

} // namespace platform
