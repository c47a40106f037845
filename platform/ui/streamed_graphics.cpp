#include "platform/ui/streamed_graphics.h"

#include <cstring>

#include "platform/core/exceptions.h"

namespace platform {

PLATFORM_DEFINE_CLASS(TStreamedFont)
PLATFORM_DEFINE_CLASS(TStreamedPicture)

void TStreamedPicture::DefineProperties(TClassBuilder<TStreamedPicture>& c)
{
    c.Binary("Data", &TStreamedPicture::Data, &TStreamedPicture::SetData);
}

void TStreamedPicture::Assign(const TPersistent* source)
{
    if (!source) {
        SetGraphic(static_cast<const TGraphic*>(nullptr));
        return;
    }
    if (auto* picture = dynamic_cast<const TPicture*>(source)) {
        TPicture::Assign(*picture);
        return;
    }
    TPersistent::Assign(source);
}

std::vector<std::uint8_t> TStreamedPicture::Data() const
{
    std::vector<std::uint8_t> data;
    const TGraphic* g = Graphic();
    if (!g || g->Empty())
        return data;
    const std::string name = g->ClassName();
    data.push_back(static_cast<std::uint8_t>(name.size()));
    data.insert(data.end(), name.begin(), name.end());
    const std::vector<std::uint8_t> bytes = g->SaveToMemory();
    data.insert(data.end(), bytes.begin(), bytes.end());
    return data;
}

void RegisterControlIdents()
{
    static const bool done = [] {
        static const char* const names[] = {"clBlack",
                                            "clMaroon",
                                            "clGreen",
                                            "clOlive",
                                            "clNavy",
                                            "clPurple",
                                            "clTeal",
                                            "clGray",
                                            "clSilver",
                                            "clRed",
                                            "clLime",
                                            "clYellow",
                                            "clBlue",
                                            "clFuchsia",
                                            "clAqua",
                                            "clLtGray",
                                            "clDkGray",
                                            "clWhite",
                                            "clMoneyGreen",
                                            "clSkyBlue",
                                            "clCream",
                                            "clMedGray",
                                            "clNone",
                                            "clDefault",
                                            "clScrollBar",
                                            "clBackground",
                                            "clActiveCaption",
                                            "clInactiveCaption",
                                            "clMenu",
                                            "clWindow",
                                            "clWindowFrame",
                                            "clMenuText",
                                            "clWindowText",
                                            "clCaptionText",
                                            "clActiveBorder",
                                            "clInactiveBorder",
                                            "clAppWorkSpace",
                                            "clHighlight",
                                            "clHighlightText",
                                            "clBtnFace",
                                            "clBtnShadow",
                                            "clGrayText",
                                            "clBtnText",
                                            "clInactiveCaptionText",
                                            "clBtnHighlight",
                                            "cl3DDkShadow",
                                            "cl3DLight",
                                            "clInfoText",
                                            "clInfoBk",
                                            "clHotLight",
                                            "clGradientActiveCaption",
                                            "clGradientInactiveCaption",
                                            "clMenuHighlight",
                                            "clMenuBar"};
        std::vector<std::pair<std::string, std::int64_t>> idents;
        for (const char* name : names)
            if (auto value = IdentToColor(name))
                idents.emplace_back(name, *value);
        RegisterIntegerIdents("TColor", idents);
        return true;
    }();
    (void)done;
}

namespace {
const bool kRegistered = (RegisterControlIdents(), true);
}

} // namespace platform
