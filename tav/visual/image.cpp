#include "tav/visual/image.h"

#include <algorithm>

namespace tav {

PLATFORM_DEFINE_CLASS(CImage)

CImage::CImage(platform::TComponent* AOwner)
    : TGraphicControl(AOwner), FPicture(std::make_unique<platform::TStreamedPicture>(this))
{
    FPicture->OnChange = [this](void*) {
        UpdateCache();
        Invalidate();
    };
    SetBounds(0, 0, 150, 100);
}

CImage::~CImage() { FPicture->OnChange = nullptr; }

void CImage::DefineProperties(platform::TClassBuilder<CImage>& c)
{
    c.Class("Picture", &CImage::Picture, &CImage::SetPicture);
    c.Enum("DrawMode", &CImage::DrawMode, &CImage::SetDrawMode).Default(TDrawMode::CenterFit);
    c.Integer("Opacity", &CImage::Opacity, &CImage::SetOpacity).Default(255);
    c.Boolean("Transparent", &CImage::Transparent, &CImage::SetTransparent).Default(true);
    c.Boolean("DrawCache", &CImage::DrawCache, &CImage::SetDrawCache).Default(false);
}

void CImage::SetPicture(platform::TStreamedPicture* Value)
{
    if (Value && Value != FPicture.get())
        FPicture->Assign(Value);
}

void CImage::SetDrawMode(TDrawMode Value)
{
    FDrawMode = Value;
    UpdateCache();
    Invalidate();
}

void CImage::SetOpacity(std::uint8_t Value)
{
    FOpacity = Value;
    UpdateCache();
    Invalidate();
}

void CImage::SetDrawCache(bool Value)
{
    FDrawCache = Value;
    UpdateCache();
}

void CImage::Resize()
{
    TGraphicControl::Resize();
    UpdateCache();
}

// The cache holds the picture as placed in the control, so others can copy parts of it.
void CImage::UpdateCache()
{
    if (!FDrawCache) {
        FCached.reset();
        return;
    }
    if (!FCached)
        FCached = std::make_unique<platform::TBitmap>();
    FCached->SetSize(std::max(1, Width()), std::max(1, Height()));
    platform::TCanvas& c = FCached->Canvas();
    c.Brush().SetColor(platform::clBlack);
    c.FillRect(platform::Rect(0, 0, FCached->Width(), FCached->Height()));
    const platform::TGraphic* g = FPicture->Graphic();
    if (!g || g->Empty())
        return;
    for (const platform::TRect& r : GetDrawModeRects(ClientRect(), g, FDrawMode))
        c.StretchDraw(r, *g, FOpacity);
}

void CImage::Paint()
{
    platform::TCanvas& canvas = TGraphicControl::Canvas();
    if (FCached) {
        canvas.Draw(0, 0, *FCached);
        return;
    }
    const platform::TGraphic* g = FPicture->Graphic();
    if (!g || g->Empty())
        return;
    for (const platform::TRect& r : GetDrawModeRects(ClientRect(), g, FDrawMode))
        canvas.StretchDraw(r, *g, FOpacity);
}

} // namespace tav
