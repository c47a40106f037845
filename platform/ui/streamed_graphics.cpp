/*
 * Gives the streamed picture and bitmap a binary "Data" property for form files, and lets a
 * streamed picture take another picture's graphic or be cleared by a null source. A picture's data
 * is its graphic's class name behind a one-byte length, followed by the graphic's own saved bytes;
 * a bitmap's data is only its saved memory image. In both cases an empty graphic writes no bytes
 * at all.
 */
#include "platform/ui/streamed_graphics.h"

#include <cstring>

#include "platform/core/exceptions.h"

namespace platform {

PLATFORM_DEFINE_CLASS(TStreamedFont)
PLATFORM_DEFINE_CLASS(TStreamedPicture)
PLATFORM_DEFINE_CLASS(TStreamedBitmap)

void TStreamedPicture::DefineProperties(TClassBuilder<TStreamedPicture>& c)
{
    c.Binary("Data", &TStreamedPicture::Data, &TStreamedPicture::SetData);
}

void TStreamedPicture::Assign(const TPersistent* source)
{
    // A null source clears the picture instead of going to the base class.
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
    // No graphic and an empty graphic both give empty data.
    if (!g || g->Empty())
        return data;
    const std::string name = g->ClassName();
    data.push_back(static_cast<std::uint8_t>(name.size()));
    data.insert(data.end(), name.begin(), name.end());
    const std::vector<std::uint8_t> bytes = g->SaveToMemory();
    data.insert(data.end(), bytes.begin(), bytes.end());
    return data;
}

void TStreamedBitmap::DefineProperties(TClassBuilder<TStreamedBitmap>& c)
{
    c.Binary("Data", &TStreamedBitmap::Data, &TStreamedBitmap::SetData);
}

std::vector<std::uint8_t> TStreamedBitmap::Data() const
{
    if (Empty())
        return {};
    return SaveToMemory();
}

void TStreamedBitmap::SetData(const std::vector<std::uint8_t>& data)
{
    // Empty data is what Data writes for an empty bitmap, so it reads back as a cleared one.
    if (data.empty())
        Clear();
    else
        LoadFromMemory(data.data(), data.size(), "Bitmap.Data");
}

} // namespace platform
