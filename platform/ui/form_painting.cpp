/*
 * Paints a form into a back buffer at device resolution and presents the dirty part to the window.
 * Invalidations collect one dirty rectangle, and PaintDirty later paints the controls, the overlay
 * and the colour key cut-out inside it. Each control draws through a view surface: either a window
 * into the back buffer's memory, or a scratch surface copied back afterwards when the control lies
 * partly outside the client area. FViews keeps these views, and they die when the back buffer is
 * resized or their control goes away.
 */
#include "platform/gfx/pixel_memory.h"
#include "platform/gfx/surface_scale.h"
#include "platform/ui/display_scale.h"
#include "platform/ui/forms.h"

#include <algorithm>
#include <cairo.h>

namespace platform {

namespace {

// Pixels of the form's transparent colour become fully see-through in the frame (alpha 0),
// which the window shows as holes where the window system can (rounded popup corners).
void ClearColorKey(cairo_surface_t* surface, const TRect& logicalClip, TColor key)
{
    // The clip comes in logical pixels, while the loop below walks device pixels.
    const SurfaceScale g = GetSurfaceScale(surface);
    const TRect clip{g.DeviceX(logicalClip.Left), g.DeviceY(logicalClip.Top),
                     g.DeviceX(logicalClip.Right), g.DeviceY(logicalClip.Bottom)};
    const TColor rgb = ColorToRGB(key);
    // Matches the opaque ARGB32 value of the key; for an RGB of (255, 0, 0) that is 0xFFFF0000. A
    // pixel with any transparency never matches.
    const std::uint32_t opaqueKey = 0xFF000000u | (std::uint32_t(GetRValue(rgb)) << 16) |
                                    (std::uint32_t(GetGValue(rgb)) << 8) | GetBValue(rgb);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Limiting to the surface size keeps a clip larger than the buffer from reading past its
    // memory.
    const int right = std::min(clip.Right, cairo_image_surface_get_width(surface));
    const int bottom = std::min(clip.Bottom, cairo_image_surface_get_height(surface));
    for (int y = std::max(0, clip.Top); y < bottom; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride);
        for (int x = std::max(0, clip.Left); x < right; ++x)
            if (row[x] == opaqueKey)
                row[x] = 0;
    }
    // Cairo is told the memory changed behind its back, so later drawing does not use stale cached
    // data.
    cairo_surface_mark_dirty(surface);
}

} // namespace

// ---- Painting ---------------------------------------------------------------------------------

void TCustomForm::Invalidate()
{
    if (HasState(csLoading) || HasState(csDestroying))
        return;
    InvalidateRect(ClientRect());
}

void TCustomForm::InvalidateRect(const TRect& r)
{
    // Invalidations only grow one bounding rectangle, so two distant small rects repaint
    // everything between them.
    const TRect clipped = Intersect(r, ClientRect());
    if (clipped.IsEmpty())
        return;
    const bool wasClean = !FDirty;
    FDirty = FDirty ? Union(*FDirty, clipped) : clipped;
    // Only the first invalidation after a paint wakes the event loop; later ones just widen the
    // rect.
    if (wasClean && FWindowShown)
        TApplicationCore::WakeUp();
}

void TCustomForm::ResizeBackBuffer()
{
    // The frame is drawn at device resolution; everything drawn on it works in logical pixels.
    const double scale = DisplayScale();
    // Example at scale 1.5: a 320 by 240 form needs a 480 by 360 buffer, and a buffer already that
    // size is kept.
    if (FBackBuffer.Width() == DeviceLength(Width(), scale) &&
        FBackBuffer.Height() == DeviceLength(Height(), scale))
        return;
    // Views point into the old buffer's memory, so each is destroyed before the buffer is resized.
    for (auto& v : FViews)
        cairo_surface_destroy(v.surface);
    FViews.clear();
    FBackBuffer.SetPixelFormat(TPixelFormat::pf32bit);
    FBackBuffer.SetSize(std::max(1, DeviceLength(Width(), scale)),
                        std::max(1, DeviceLength(Height(), scale)));
    if (scale != 1.0)
        SetSurfaceScale(FBackBuffer.Surface(),
                        {scale, 0.0, 0.0, std::max(1, Width()), std::max(1, Height())});
    // A new buffer has no picture in it, so the whole client area must be painted again.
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

// Points the control's canvas at a surface covering the control's rect in the back buffer, and
// reuses the previous view when the rect and target are unchanged.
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
    const SurfaceScale g = GetSurfaceScale(back);
    cairo_surface_t* view = nullptr;
    if (inside == r && !r.IsEmpty()) {
        cairo_surface_flush(back);
        const int left = g.DeviceX(r.Left), top = g.DeviceY(r.Top);
        // The view shares the back buffer's memory and stride; the offset is top rows times stride
        // plus left pixels times 4 bytes per ARGB32 pixel.
        view = cairo_image_surface_create_for_data(
            cairo_image_surface_get_data(back) + top * cairo_image_surface_get_stride(back) +
                left * 4,
            CAIRO_FORMAT_ARGB32, g.DeviceX(r.Right) - left, g.DeviceY(r.Bottom) - top,
            cairo_image_surface_get_stride(back));
        // The offsets pass on the fraction that device rounding dropped, so logical drawing in the
        // view lines up with the back buffer.
        if (g.scale != 1.0)
            SetSurfaceScale(view, {g.scale, r.Left * g.scale - left, r.Top * g.scale - top,
                                   r.Width(), r.Height()});
    } else {
        // Partly outside the window: it paints into a scratch surface whose visible part is
        // copied back after the paint.
        view =
            CreateImageSurface(CAIRO_FORMAT_ARGB32, std::max(1, DeviceLength(r.Width(), g.scale)),
                               std::max(1, DeviceLength(r.Height(), g.scale)));
        if (g.scale != 1.0)
            SetSurfaceScale(view,
                            {g.scale, 0.0, 0.0, std::max(1, r.Width()), std::max(1, r.Height())});
    }
    // The scratch flag tells PaintControl to fill the view first and to copy it back after the
    // paint.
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
    // originX and originY are the control's position in form coordinates, summed from each
    // ancestor's Left and Top.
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
        // Copies what the back buffer holds under the control into the scratch view, placing the
        // control's rect at the view's origin.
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
    // The view is looked up again since a paint handler may have freed it, and the old pointer
    // could also have been invalidated by FViews changing.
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
        // The child list is copied so that a paint handler that adds or removes children does not
        // disturb this loop.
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
    // Nothing is painted while another paint runs or an update lock is held; the dirty rect stays
    // for a later call.
    if (!FWindow || !FWindowShown || !FDirty || FPainting || FUpdateLock > 0)
        return;
    ResizeBackBuffer();
    const TRect clip = Intersect(*FDirty, ClientRect());
    // The dirty rect is cleared before the controls paint, so invalidations made during the paint
    // are kept for the next pass.
    FDirty.reset();
    FPainting = true;
    if (!clip.IsEmpty()) {
        PaintControl(this, clip, 0, 0);
        PaintOverlay(clip);
    }
    FPainting = false;
    cairo_surface_t* back = FBackBuffer.Surface();
    cairo_surface_flush(back);
    // The key is cut out after all drawing and after the flush, so the overlay and every control
    // can produce see-through pixels.
    if (FTransparentColor && !clip.IsEmpty())
        ClearColorKey(back, clip, FTransparentColorValue);
    const SurfaceScale g = GetSurfaceScale(back);
    // Only the dirty region, in device pixels, is passed as the part of the frame to update.
    FWindow->Present(
        cairo_image_surface_get_data(back), FBackBuffer.Width(), FBackBuffer.Height(),
        cairo_image_surface_get_stride(back),
        {g.DeviceX(clip.Left), g.DeviceY(clip.Top), g.DeviceX(clip.Right), g.DeviceY(clip.Bottom)});
}

void TCustomForm::PaintOverlay(const TRect& clip)
{
    // An overlay at alpha 0 still blocks input; it just draws nothing.
    if (!FOverlayVisible || FOverlayAlpha == 0)
        return;
    cairo_surface_t* back = FBackBuffer.Surface();
    cairo_t* cr = cairo_create(back);
    cairo_rectangle(cr, clip.Left, clip.Top, clip.Width(), clip.Height());
    cairo_clip(cr);
    const TColor rgb = ColorToRGB(FOverlayColor);
    cairo_set_source_rgba(cr, GetRValue(rgb) / 255.0, GetGValue(rgb) / 255.0,
                          GetBValue(rgb) / 255.0, FOverlayAlpha / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
}

void TCustomForm::PaintNow() { PaintDirty(); }

} // namespace platform
