#pragma once

// Fonts and pictures as streamed sub-objects of controls. The drawing layer's TFont and
// TPicture know nothing of property reflection; these classes add it, so that form files and
// property paths ("Font.Size", "Picture.Data") reach them, and so that a change reaches the
// control that owns them.

#include "platform/core/reflection.h"
#include "platform/gfx/gdi_objects.h"
#include "platform/gfx/graphics.h"
#include "platform/gfx/picture.h"

namespace platform {

// The drawing layer's TFont streams its own properties; a control's font only adds the owner,
// so that a change can be traced to the control.
class TStreamedFont : public TFont {
    PLATFORM_CLASS(TStreamedFont, TFont)
public:
    explicit TStreamedFont(TPersistent* owner = nullptr) : FOwner(owner) {}
    using TFont::Assign;
    TPersistent* GetOwner() const override { return FOwner; }

private:
    TPersistent* FOwner;
};

class TStreamedPicture : public TPersistent, public TPicture {
    PLATFORM_CLASS(TStreamedPicture, TPersistent)
public:
    explicit TStreamedPicture(TPersistent* owner = nullptr) : FOwner(owner) {}
    static void DefineProperties(TClassBuilder<TStreamedPicture>& c);

    void Assign(const TPersistent* source) override;
    using TPicture::Assign;
    TPersistent* GetOwner() const override { return FOwner; }

    // The stored form: a length byte, the graphic's class name, then its file data.
    std::vector<std::uint8_t> Data() const;
    void SetData(const std::vector<std::uint8_t>& data) { LoadFromStoredData(data); }

private:
    TPersistent* FOwner;
};

// A bitmap as a streamed sub-object: its pixels are stored as PNG data ("Bitmap.Data").
class TStreamedBitmap : public TPersistent, public TBitmap {
    PLATFORM_CLASS(TStreamedBitmap, TPersistent)
public:
    explicit TStreamedBitmap(TPersistent* owner = nullptr) : FOwner(owner) {}
    static void DefineProperties(TClassBuilder<TStreamedBitmap>& c);

    TStreamedBitmap& operator=(const TBitmap& other)
    {
        TBitmap::operator=(other);
        return *this;
    }
    TPersistent* GetOwner() const override { return FOwner; }

    // Empty for an empty bitmap.
    std::vector<std::uint8_t> Data() const;
    void SetData(const std::vector<std::uint8_t>& data);

private:
    TPersistent* FOwner;
};

// Registers the colour and cursor identifiers form files may use for integer properties.
void RegisterControlIdents();

} // namespace platform
