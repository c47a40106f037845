#include "platform/ui/forms.h"

#include "platform/sys/desktop_settings.h"

#include <algorithm>
#include <cairo.h>
#include <cstdio>

#include "platform/core/exceptions.h"
#include "platform/ui/backends/headless/headless_backend.h"
#include "platform/ui/keys.h"
#include "platform/ui/std_controls.h"

namespace platform {

namespace {

TRect Intersect(const TRect& a, const TRect& b)
{
    TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
    if (r.IsEmpty())
        return {};
    return r;
}

TRect Union(const TRect& a, const TRect& b)
{
    if (a.IsEmpty())
        return b;
    if (b.IsEmpty())
        return a;
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
            std::max(a.Bottom, b.Bottom)};
}

TMessageBoxHook& MessageBoxHook()
{
    static TMessageBoxHook hook;
    return hook;
}

// Routes the backend's input to the forms; the loop waits in the backend.
class UiEventSource final : public IEventSource {
public:
    bool WaitAndDispatch(std::optional<std::chrono::milliseconds> timeout) override
    {
        std::vector<backend::Event> events;
        const int ms =
            timeout
                ? static_cast<int>(std::min<std::int64_t>(timeout->count(), std::int64_t(1) << 30))
                : -1;
        backend::Current().WaitEvents(ms, events);
        return Dispatch(events);
    }
    bool DispatchPending() override
    {
        std::vector<backend::Event> events;
        backend::Current().WaitEvents(0, events);
        return Dispatch(events);
    }
    void Wake() override { backend::Current().Wake(); }

private:
    static bool Dispatch(const std::vector<backend::Event>& events)
    {
        bool any = false;
        for (const auto& e : events) {
            if (e.kind == backend::Event::Kind::Wake)
                continue;
            any = true;
            if (e.kind == backend::Event::Kind::Quit) {
                // Ending the session closes the main form, so its closing steps still run.
                if (TCustomForm* main = Application().MainForm(); main && main->WindowVisible())
                    AppCore().RunHandler([&] { main->Close(); });
                else
                    Application().Terminate();
                continue;
            }
            if (TCustomForm* form = Application().FindForm(e.window))
                AppCore().RunHandler([&] { form->HandleEvent(e); });
        }
        return any;
    }
};

} // namespace

backend::CursorKind CursorKindOf(TCursor cursor)
{
    using K = backend::CursorKind;
    switch (cursor) {
    case crHandPoint:
        return K::Hand;
    case crDrag:
        return K::Drag;
    case crSizeAll:
        return K::SizeAll;
    case crIBeam:
        return K::IBeam;
    case crHourGlass:
        return K::Wait;
    case crSizeWE:
        return K::SizeWE;
    case crSizeNS:
        return K::SizeNS;
    case crSizeNWSE:
        return K::SizeNWSE;
    case crSizeNESW:
        return K::SizeNESW;
    case crNo:
        return K::No;
    case crCross:
        return K::Cross;
    case crArrow:
        return K::Arrow;
    default:
        return K::Default;
    }
}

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
}

void TTitleBar::SetEnabled(bool v)
{
    if (v == FEnabled)
        return;
    FEnabled = v;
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
    SetVisibleSilently(false);
    SetBounds(0, 0, 320, 240);
    FControlStyle.Include(csOpaque);
    Application().AddForm(this);
}

TCustomForm::~TCustomForm()
{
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
    params.borderless = FBorderStyle == bsNone || FTitleBar->Enabled();
    params.resizable = FBorderStyle == bsSizeable || FBorderStyle == bsSizeToolWin;
    FWindow = backend::Current().CreateWindow(params);
    Application().FSource =
        Application().FSource ? Application().FSource : std::make_shared<UiEventSource>();
    TApplicationCore::SetEventSource(Application().FSource);
    UpdateWindowStyle();
}

void TCustomForm::UpdateWindowStyle()
{
    if (!FWindow)
        return;
    const bool custom = FTitleBar->Enabled();
    FWindow->SetBorderless(FBorderStyle == bsNone || custom);
    FWindow->SetResizable(FBorderStyle == bsSizeable || FBorderStyle == bsSizeToolWin);
    FWindow->SetOpacity(FAlphaBlend ? FAlphaBlendValue : 255);
    FWindow->SetMinimumSize(Constraints()->MinWidth(), Constraints()->MinHeight());
    if (custom && FBorderStyle == bsSizeable) {
        // Borderless but still sizeable: the window system resizes from a thin border.
        FWindow->SetHitTest([this](TPoint p) {
            constexpr int kBorder = 5;
            const bool left = p.X < kBorder, right = p.X >= Width() - kBorder;
            const bool top = p.Y < kBorder, bottom = p.Y >= Height() - kBorder;
            if (top && left)
                return backend::HitArea::TopLeft;
            if (top && right)
                return backend::HitArea::TopRight;
            if (bottom && left)
                return backend::HitArea::BottomLeft;
            if (bottom && right)
                return backend::HitArea::BottomRight;
            if (left)
                return backend::HitArea::Left;
            if (right)
                return backend::HitArea::Right;
            if (top)
                return backend::HitArea::Top;
            if (bottom)
                return backend::HitArea::Bottom;
            return backend::HitArea::Client;
        });
    } else {
        FWindow->SetHitTest(nullptr);
    }
}

void TCustomForm::SetBorderStyle(TFormBorderStyle v)
{
    FBorderStyle = v;
    UpdateWindowStyle();
}

TWindowState TCustomForm::WindowState() const
{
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

void TCustomForm::WindowResized(int width, int height)
{
    const int left = Left(), top = Top();
    TWinControl::SetBounds(left, top, width, height);
    NoteNormalBounds();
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
        SetBounds(s.Left + (s.Width() - Width()) / 2, s.Top + (s.Height() - Height()) / 2, Width(),
                  Height());
        return;
    }
    case poOwnerFormCenter:
        center = dynamic_cast<TCustomForm*>(Owner());
        if (!center)
            center = Application().MainForm();
        break;
    case poMainFormCenter:
        center = Application().MainForm();
        break;
    default:
        return;
    }
    if (center && center != this) {
        const TRect o = center->BoundsRect();
        SetBounds(o.Left + (o.Width() - Width()) / 2, o.Top + (o.Height() - Height()) / 2, Width(),
                  Height());
    }
}

void TCustomForm::Show()
{
    DoCreate();
    HandleNeeded();
    if (FWindowShown) {
        FWindow->Raise();
        return;
    }
    PlaceOnShow();
    SetVisibleSilently(true);
    FWindow->SetBounds(BoundsRect());
    FWindow->SetTitle(Caption());
    FWindow->Show(true);
    FWindowShown = true;
    if (FWindowState != wsNormal)
        SetWindowState(FWindowState);
    DoShow();
    Invalidate();
    PaintNow();
}

void TCustomForm::Hide()
{
    if (!FWindowShown) {
        SetVisibleSilently(false);
        return;
    }
    FWindowShown = false;
    SetVisibleSilently(false);
    if (FWindow)
        FWindow->Show(false);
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
    if (FModal) {
        if (CloseQuery())
            SetModalResult(mrCancel);
        return;
    }
    if (!CloseQuery())
        return;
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
    AppCore().Post([this] { Free(); }, this);
}

void TCustomForm::BringToFront()
{
    if (FWindow)
        FWindow->Raise();
}

TModalResult TCustomForm::ShowModal()
{
    if (FModal || FWindowShown)
        throw EInvalidOperation("Cannot make a visible window modal");
    HandleNeeded();
    std::vector<TCustomForm*> disabled;
    for (TCustomForm* f : Application().Forms())
        if (f != this && f->FWindow && f->FWindowShown) {
            f->FWindow->SetEnabled(false);
            disabled.push_back(f);
        }
    if (TCustomForm* capturer = Application().MainForm())
        capturer->SetCaptureControl(nullptr);
    FModal = true;
    FModalResult = mrNone;
    try {
        Show();
        AppCore().RunNested([this] { return FModalResult != mrNone || !FWindowShown; });
    } catch (...) {
        FModal = false;
        for (TCustomForm* f : disabled)
            f->FWindow->SetEnabled(true);
        throw;
    }
    if (FModalResult == mrNone)
        FModalResult = mrCancel;
    FModal = false;
    Hide();
    for (TCustomForm* f : disabled)
        if (f->FWindow)
            f->FWindow->SetEnabled(true);
    return FModalResult;
}

void TCustomForm::SetModalResult(TModalResult v)
{
    FModalResult = v;
    if (FModal)
        TApplicationCore::WakeUp();
}

void TCustomForm::SetActiveControl(TWinControl* control)
{
    if (control == FActiveControl)
        return;
    TWinControl* old = FActiveControl;
    FActiveControl = control;
    if (old) {
        old->DoExit();
        old->Invalidate();
    }
    if (control) {
        control->DoEnter();
        control->Invalidate();
    }
}

void TCustomForm::SelectNext(bool forward)
{
    // Tab stops in Tab order, depth first.
    std::vector<TWinControl*> stops;
    std::function<void(TWinControl*)> collect = [&](TWinControl* parent) {
        for (TWinControl* w : parent->TabList()) {
            if (!w->Visible() || !w->EffectivelyEnabled())
                continue;
            if (w->TabStop())
                stops.push_back(w);
            collect(w);
        }
    };
    collect(this);
    if (stops.empty())
        return;
    auto it = std::find(stops.begin(), stops.end(), FActiveControl);
    std::size_t index = 0;
    if (it != stops.end()) {
        const std::size_t at = static_cast<std::size_t>(it - stops.begin());
        index = forward ? (at + 1) % stops.size() : (at + stops.size() - 1) % stops.size();
    } else if (!forward) {
        index = stops.size() - 1;
    }
    SetActiveControl(stops[index]);
}

// ---- Painting ---------------------------------------------------------------------------------

void TCustomForm::Invalidate()
{
    if (HasState(csLoading) || HasState(csDestroying))
        return;
    InvalidateRect(ClientRect());
}

void TCustomForm::InvalidateRect(const TRect& r)
{
    const TRect clipped = Intersect(r, ClientRect());
    if (clipped.IsEmpty())
        return;
    const bool wasClean = !FDirty;
    FDirty = FDirty ? Union(*FDirty, clipped) : clipped;
    if (wasClean && FWindowShown)
        TApplicationCore::WakeUp();
}

void TCustomForm::ResizeBackBuffer()
{
    if (FBackBuffer.Width() == Width() && FBackBuffer.Height() == Height())
        return;
    for (auto& v : FViews)
        cairo_surface_destroy(v.surface);
    FViews.clear();
    for (TControl* c = this; c;)
        break;
    FBackBuffer.SetPixelFormat(TPixelFormat::pf32bit);
    FBackBuffer.SetSize(std::max(1, Width()), std::max(1, Height()));
    FDirty = ClientRect();
}

void TCustomForm::FreeBackBufferView(TControl* control)
{
    for (auto it = FViews.begin(); it != FViews.end(); ++it)
        if (it->control == control) {
            if (control->FCanvas)
                control->FCanvas->SetTarget(nullptr);
            cairo_surface_destroy(it->surface);
            FViews.erase(it);
            return;
        }
}

void TCustomForm::TargetCanvas(TControl* control, TCanvas& canvas)
{
    ResizeBackBuffer();
    cairo_surface_t* back = FBackBuffer.Surface();
    if (!back)
        return;
    const TRect r = control == this ? ClientRect() : control->FormRect();
    // A view stays right while the control keeps its place (a new back buffer drops them all).
    if (ViewSurface* v = FindView(control)) {
        if (v->rect == r && canvas.Target() == v->surface)
            return;
        FreeBackBufferView(control);
    }
    const TRect inside = Intersect(r, ClientRect());
    cairo_surface_t* view = nullptr;
    if (inside == r && !r.IsEmpty()) {
        cairo_surface_flush(back);
        view = cairo_image_surface_create_for_data(
            cairo_image_surface_get_data(back) + r.Top * cairo_image_surface_get_stride(back) +
                r.Left * 4,
            CAIRO_FORMAT_ARGB32, r.Width(), r.Height(), cairo_image_surface_get_stride(back));
    } else {
        // Partly outside the window: it paints into a scratch surface whose visible part is
        // copied back after the paint.
        view = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, r.Width()),
                                          std::max(1, r.Height()));
    }
    FViews.push_back({control, view, r, inside != r || r.IsEmpty()});
    canvas.SetTarget(view);
    canvas.ResetClip();
    if (!FPainting && FWindowShown)
        InvalidateRect({}); // nothing to repaint, but the drawing must be shown
}

TCustomForm::ViewSurface* TCustomForm::FindView(TControl* control)
{
    for (auto& v : FViews)
        if (v.control == control)
            return &v;
    return nullptr;
}

void TCustomForm::PaintControl(TControl* control, const TRect& clip, int originX, int originY)
{
    const TRect r = Bounds(originX, originY, control->Width(), control->Height());
    const TRect visible = Intersect(r, clip);
    if (visible.IsEmpty())
        return;
    TCanvas& canvas = control->Canvas();
    cairo_surface_t* back = FBackBuffer.Surface();
    ViewSurface* view = FindView(control);
    const bool scratch = view && view->scratch;
    if (scratch) {
        // What lies under the control shows through its transparent parts.
        cairo_t* cr = cairo_create(view->surface);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, back, -r.Left, -r.Top);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_mark_dirty(view->surface);
    }
    canvas.SetClipRect(Rect(visible.Left - originX, visible.Top - originY, visible.Right - originX,
                            visible.Bottom - originY));
    AppCore().RunHandler([&] {
        control->PaintBackground();
        control->Paint();
    });
    canvas.ResetClip();
    cairo_surface_flush(canvas.Target());
    if (scratch && (view = FindView(control)) != nullptr) {
        cairo_t* cr = cairo_create(back);
        cairo_rectangle(cr, visible.Left, visible.Top, visible.Width(), visible.Height());
        cairo_clip(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, view->surface, r.Left, r.Top);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(back);
    }
    if (auto* win = dynamic_cast<TWinControl*>(control)) {
        for (TControl* child : std::vector<TControl*>(win->ControlList()))
            if (child->Visible())
                PaintControl(child, visible, originX + child->Left(), originY + child->Top());
    }
}

void TCustomForm::PaintBackground()
{
    TCanvas& c = Canvas();
    c.Brush().SetColor(Color());
    c.Brush().SetStyle(TBrushStyle::bsSolid);
    c.FillRect(ClientRect());
}

void TCustomForm::Paint()
{
    if (OnPaint)
        OnPaint(this);
}

void TCustomForm::PaintDirty()
{
    if (!FWindow || !FWindowShown || !FDirty || FPainting)
        return;
    ResizeBackBuffer();
    const TRect clip = Intersect(*FDirty, ClientRect());
    FDirty.reset();
    FPainting = true;
    if (!clip.IsEmpty())
        PaintControl(this, clip, 0, 0);
    FPainting = false;
    cairo_surface_t* back = FBackBuffer.Surface();
    cairo_surface_flush(back);
    FWindow->Present(cairo_image_surface_get_data(back), FBackBuffer.Width(), FBackBuffer.Height(),
                     cairo_image_surface_get_stride(back));
}

void TCustomForm::PaintNow() { PaintDirty(); }

// ---- Input ------------------------------------------------------------------------------------

void TCustomForm::SetCaptureControl(TControl* control)
{
    FCapture = control;
    if (FWindow)
        FWindow->CaptureMouse(control != nullptr);
}

void TCustomForm::CursorChanged(TControl* control)
{
    if (control == FHover)
        ApplyCursor(control);
}

void TCustomForm::ApplyCursor(TControl* control)
{
    if (!FWindow)
        return;
    TCursor cursor = Screen().Cursor();
    for (TControl* c = control; cursor == crDefault && c; c = c->Parent())
        cursor = c->Cursor();
    FWindow->SetCursor(CursorKindOf(cursor));
}

void TCustomForm::ControlRemoved(TControl* control)
{
    auto inside = [control](TControl* c) {
        for (; c; c = c->Parent())
            if (c == control)
                return true;
        return false;
    };
    if (inside(FHover))
        FHover = nullptr;
    if (inside(FCapture))
        SetCaptureControl(nullptr);
    if (inside(FPressed))
        FPressed = nullptr;
    if (inside(FActiveControl))
        FActiveControl = nullptr;
    FreeBackBufferView(control);
}

void TCustomForm::BeginWindowMove()
{
    if (FWindow)
        FWindow->BeginMove();
}

TControl* TCustomForm::TargetAt(TPoint p)
{
    TControl* target = FindControlAt(p);
    // A disabled control's clicks belong to nobody (they do not fall through to the parent).
    return target;
}

void TCustomForm::UpdateHover(TControl* target)
{
    if (target == FHover)
        return;
    // Leave every control that no longer contains the pointer, enter the new chain.
    std::vector<TControl*> oldChain, newChain;
    for (TControl* c = FHover; c; c = c->Parent())
        oldChain.push_back(c);
    for (TControl* c = target; c; c = c->Parent())
        newChain.push_back(c);
    FHover = target;
    for (TControl* c : oldChain)
        if (std::find(newChain.begin(), newChain.end(), c) == newChain.end())
            AppCore().RunHandler([&] { c->MouseLeave(); });
    for (auto it = newChain.rbegin(); it != newChain.rend(); ++it)
        if (std::find(oldChain.begin(), oldChain.end(), *it) == oldChain.end())
            AppCore().RunHandler([&] { (*it)->MouseEnter(); });
    ApplyCursor(target);
}

void TCustomForm::HandleEvent(const backend::Event& e)
{
    using K = backend::Event::Kind;
    const TShiftState shift = ShiftFromBits(e.shift);
    const TMouseButton button = e.button == backend::MouseButton::Right    ? mbRight
                                : e.button == backend::MouseButton::Middle ? mbMiddle
                                                                           : mbLeft;
    auto local = [&](TControl* c) {
        const TRect r = c == this ? ClientRect() : c->FormRect();
        return TPoint{e.x - r.Left, e.y - r.Top};
    };
    switch (e.kind) {
    case K::MouseMove: {
        TControl* under = TargetAt({e.x, e.y});
        UpdateHover(under);
        TControl* target = FCapture ? FCapture : under;
        if (target && target->EffectivelyEnabled()) {
            const TPoint p = local(target);
            target->MouseMove(shift, p.X, p.Y);
        }
        break;
    }
    case K::MouseDown: {
        TControl* target = TargetAt({e.x, e.y});
        UpdateHover(target);
        if (!target || !target->EffectivelyEnabled())
            break;
        if (auto* win = dynamic_cast<TWinControl*>(target);
            win && win->TabStop() && win->CanFocus())
            SetActiveControl(win);
        if (target->ControlStyle().Contains(csCaptureMouse))
            SetCaptureControl(target);
        FPressed = shift.Contains(ssDouble) ? nullptr : target;
        FPressedButton = button;
        const TPoint p = local(target);
        target->MouseDown(button, shift, p.X, p.Y);
        if (shift.Contains(ssDouble) && button == mbLeft &&
            target->ControlStyle().Contains(csDoubleClicks))
            target->DblClick();
        break;
    }
    case K::MouseUp: {
        TControl* under = TargetAt({e.x, e.y});
        TControl* target = FCapture ? FCapture : under;
        TControl* pressed = FPressed;
        FPressed = nullptr;
        if (FCapture)
            SetCaptureControl(nullptr);
        if (target && target->EffectivelyEnabled()) {
            const TPoint p = local(target);
            if (pressed == target && button == mbLeft && FPressedButton == mbLeft &&
                target->ControlStyle().Contains(csClickEvents) && target->ClientRect().Contains(p))
                target->Click();
            target->MouseUp(button, shift, p.X, p.Y);
        }
        UpdateHover(TargetAt({e.x, e.y}));
        break;
    }
    case K::MouseWheel: {
        for (TControl* c = TargetAt({e.x, e.y}); c; c = c->Parent())
            if (c->DoMouseWheel(shift, e.wheel, {e.x, e.y}))
                break;
        break;
    }
    case K::MouseLeave:
        if (!FCapture)
            UpdateHover(nullptr);
        break;
    case K::KeyDown:
        DispatchKeyDown(e.key, shift);
        break;
    case K::KeyUp:
        DispatchKeyUp(e.key, shift);
        break;
    case K::Char: {
        // One KeyPress per character of the text.
        const std::string& t = e.text;
        for (std::size_t i = 0; i < t.size();) {
            char32_t ch = static_cast<unsigned char>(t[i]);
            int extra = ch >= 0xF0 ? 3 : ch >= 0xE0 ? 2 : ch >= 0xC0 ? 1 : 0;
            if (extra)
                ch &= 0x3F >> extra;
            ++i;
            for (; extra > 0 && i < t.size(); --extra, ++i)
                ch = (ch << 6) | (static_cast<unsigned char>(t[i]) & 0x3F);
            if (FKeyPreview)
                KeyPress(ch);
            if (ch && FActiveControl && FActiveControl != this)
                FActiveControl->KeyPress(ch);
            else if (ch && !FKeyPreview)
                KeyPress(ch);
        }
        break;
    }
    case K::CloseRequest:
        Close();
        break;
    case K::Resized:
        WindowResized(e.x, e.y);
        break;
    case K::Moved:
        TWinControl::SetBounds(e.x, e.y, Width(), Height());
        NoteNormalBounds();
        break;
    case K::StateChanged:
        FWindowState = WindowState();
        Invalidate();
        break;
    case K::FocusIn:
        if (OnActivate)
            OnActivate(this);
        break;
    case K::FocusOut:
        if (OnDeactivate)
            OnDeactivate(this);
        break;
    case K::Expose:
        Invalidate();
        break;
    case K::Wake:
    case K::Quit:
        break;
    }
}

void TCustomForm::KeyDown(std::uint16_t& key, TShiftState shift)
{
    TWinControl::KeyDown(key, shift);
}

void TCustomForm::DispatchKeyDown(std::uint16_t key, TShiftState shift)
{
    if (FKeyPreview || !FActiveControl || FActiveControl == this)
        KeyDown(key, shift);
    if (key && FActiveControl && FActiveControl != this)
        FActiveControl->KeyDown(key, shift);
    if (key)
        DialogKey(key, shift);
}

void TCustomForm::DispatchKeyUp(std::uint16_t key, TShiftState shift)
{
    if (FKeyPreview || !FActiveControl || FActiveControl == this)
        KeyUp(key, shift);
    if (key && FActiveControl && FActiveControl != this)
        FActiveControl->KeyUp(key, shift);
}

bool TCustomForm::DialogKey(std::uint16_t key, TShiftState shift)
{
    if (key == VK_TAB && !shift.Contains(ssCtrl) && !shift.Contains(ssAlt)) {
        SelectNext(!shift.Contains(ssShift));
        return true;
    }
    if (key != VK_RETURN && key != VK_ESCAPE)
        return false;
    // The focused control may take the key itself (a focused button clicks on Enter). The
    // shift state travels in LParam so that buttons can refuse modified keys.
    TMessage m{CM_DIALOGKEY, key, static_cast<std::intptr_t>(shift.Bits()), 0};
    if (FActiveControl && FActiveControl != this) {
        FActiveControl->WndProc(m);
        if (m.Result)
            return true;
    }
    Broadcast(m);
    return m.Result != 0;
}

void TCustomForm::WndProc(TMessage& message)
{
    if (message.Msg == WM_NCLBUTTONDOWN && message.WParam == HTCAPTION) {
        BeginWindowMove();
        return;
    }
    if (message.Msg == WM_CLOSE) {
        Close();
        return;
    }
    TWinControl::WndProc(message);
}

// ---------------------------------------------------------------------------------------------
// TApplication

TApplication::TApplication() : FRoot(std::make_unique<TComponent>(nullptr))
{
    // A desktop that changed its colours tells every form, the way the system broadcasts the
    // colourisation change. Delivered from the loop, to the forms that exist by then.
    SetDesktopChangeListener([] {
        TApplicationCore::Post([] {
            TApplication& app = Application();
            const std::vector<TCustomForm*> forms = app.Forms();
            for (TCustomForm* form : forms) {
                const auto& live = app.Forms();
                if (std::find(live.begin(), live.end(), form) != live.end())
                    form->Perform(WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
            }
        });
    });
}

TApplication::~TApplication()
{
    SetDesktopChangeListener(nullptr);
    // Forms go while the backend still exists.
    FRoot.reset();
    while (!FForms.empty())
        delete FForms.back();
}

TApplication& Application()
{
    // Never destroyed: forms may outlive static destruction order otherwise.
    static TApplication* app = new TApplication();
    return *app;
}

void TApplication::Initialize() {}

void TApplication::AfterCreateForm(TCustomForm* form) { form->DoCreate(); }

void TApplication::AddForm(TCustomForm* form) { FForms.push_back(form); }

void TApplication::RemoveForm(TCustomForm* form)
{
    FForms.erase(std::remove(FForms.begin(), FForms.end(), form), FForms.end());
    if (FMainForm == form)
        FMainForm = nullptr;
}

TCustomForm* TApplication::FindForm(std::uint32_t windowId) const
{
    for (TCustomForm* f : FForms)
        if (f->FWindow && f->FWindow->Id() == windowId)
            return f;
    return nullptr;
}

void TApplication::Run()
{
    if (FMainForm && !FMainForm->WindowVisible())
        FMainForm->Show();
    TApplicationCore::Run();
}

void TApplication::Minimize()
{
    if (FMainForm)
        FMainForm->SetWindowState(wsMinimized);
}

void TApplication::Restore()
{
    if (FMainForm)
        FMainForm->SetWindowState(wsNormal);
}

void TApplication::Idle()
{
    for (TCustomForm* f : std::vector<TCustomForm*>(FForms))
        f->PaintDirty();
}

void SetMessageBoxHook(TMessageBoxHook hook) { MessageBoxHook() = std::move(hook); }

int TApplication::MessageBox(const std::string& text, const std::string& caption, unsigned flags)
{
    if (MessageBoxHook())
        return MessageBoxHook()(text, caption);
    // Without a screen to show it on, a message box answers OK (the text stays readable).
    if (backend::Headless() || !backend::Started()) {
        if (!backend::Started() && !std::getenv("PLATFORM_UI_BACKEND"))
            std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return IDOK;
    }
    return ShowMessageForm(text, caption, flags);
}

void TApplication::ShowException(const std::exception& E)
{
    const auto* ex = dynamic_cast<const Exception*>(&E);
    FLastError = E.what();
    ++FErrorBoxes;
    std::string caption = Title.empty() ? "Error" : Title;
    MessageBox(ex ? ex->Message() : std::string(E.what()), caption, MB_OK | MB_ICONERROR);
}

// ---------------------------------------------------------------------------------------------
// Screen

TScreen& Screen()
{
    static TScreen screen;
    return screen;
}

int TScreen::Width() const { return backend::Current().ScreenRect().Width(); }
int TScreen::Height() const { return backend::Current().ScreenRect().Height(); }
TRect TScreen::DesktopRect() const
{
    TRect all{};
    for (const TRect& m : backend::Current().Monitors())
        all = Union(all, m);
    return all;
}
TRect TScreen::WorkAreaRect() const { return backend::Current().ScreenRect(); }
int TScreen::MonitorCount() const { return static_cast<int>(backend::Current().Monitors().size()); }
TRect TScreen::MonitorRect(int index) const
{
    const auto all = backend::Current().Monitors();
    return index >= 0 && index < static_cast<int>(all.size()) ? all[index] : TRect{};
}
TPoint TScreen::CursorPos() const { return backend::Current().CursorPos(); }

} // namespace platform
