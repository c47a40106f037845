#pragma once

// Property objects the fluent controls share: side values (padding and margins), points that
// read and write a control's size or place, and the image choice of a button, check box, icon
// view or menu item.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/events.h"
#include "platform/core/reflection.h"
#include "platform/core/types.h"
#include "platform/gfx/graphics.h"
#include "platform/ui/streamed_graphics.h"

namespace kfx {

// Which image an FXIconSelect draws.
enum class FXIconType : std::uint8_t { Image, BitMap, ImageList, SegoeIcon };
PLATFORM_ENUM(FXIconType, "Image", "BitMap", "ImageList", "SegoeIcon")

// A persistent object that knows its owner (not owned by it).
class FXPersistent : public platform::TPersistent {
    PLATFORM_CLASS(FXPersistent, platform::TPersistent)
public:
    explicit FXPersistent(platform::TPersistent* owner = nullptr) : Owner(owner) {}
    platform::TPersistent* GetOwner() const override { return Owner; }

    platform::TPersistent* Owner;
};

// Copies every streamed property (events excepted) from another FXAssignPersistent whose class
// has a writable property of the same name.
class FXAssignPersistent : public FXPersistent {
    PLATFORM_CLASS(FXAssignPersistent, FXPersistent)
public:
    using FXPersistent::FXPersistent;
    void Assign(const platform::TPersistent* source) override;
};

// Seven distances: one per side, one for all sides, one for each axis.
class FXSideValues : public FXPersistent {
    PLATFORM_CLASS(FXSideValues, FXPersistent)
public:
    using FXPersistent::FXPersistent;
    static void DefineProperties(platform::TClassBuilder<FXSideValues>& c);

    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Right() const { return FRight; }
    int Bottom() const { return FBottom; }
    int Around() const { return FAround; }
    int Horizontal() const { return FHorizontal; }
    int Vertical() const { return FVertical; }
    void SetLeft(int v) { Set(FLeft, v); }
    void SetTop(int v) { Set(FTop, v); }
    void SetRight(int v) { Set(FRight, v); }
    void SetBottom(int v) { Set(FBottom, v); }
    void SetAround(int v) { Set(FAround, v); }
    void SetHorizontal(int v) { Set(FHorizontal, v); }
    void SetVertical(int v) { Set(FVertical, v); }

    int AbsoluteLeft() const { return FLeft + FHorizontal + FAround; }
    int AbsoluteRight() const { return FRight + FHorizontal + FAround; }
    int AbsoluteTop() const { return FTop + FVertical + FAround; }
    int AbsoluteBottom() const { return FBottom + FVertical + FAround; }
    int AbsoluteHorizontal() const { return FLeft + FRight + FHorizontal + FAround; }
    int AbsoluteVertical() const { return FTop + FBottom + FVertical + FAround; }

    // The rectangle with every side moved inwards (Inflate) or outwards (Expand) by its
    // absolute value.
    platform::TRect RectangleInflate(const platform::TRect& r) const;
    platform::TRect RectangleExpand(const platform::TRect& r) const;
    // Every value multiplied by the factor and truncated; no change notification.
    void ScaleChanged(double scaling);

    platform::TNotifyEvent OnChange;

protected:
    virtual void Changed();
    void AssignTo(platform::TPersistent* dest) const override;

private:
    void Set(int& field, int value);
    int FLeft = 0, FTop = 0, FRight = 0, FBottom = 0;
    int FAround = 0, FHorizontal = 0, FVertical = 0;
};

// A point whose coordinates live elsewhere (a control's size or place).
class FXPointGeneric : public FXAssignPersistent {
    PLATFORM_CLASS(FXPointGeneric, FXAssignPersistent)
public:
    using FXAssignPersistent::FXAssignPersistent;
    static void DefineProperties(platform::TClassBuilder<FXPointGeneric>& c);

    virtual platform::TPoint GetPoint() const { return {GetX(), GetY()}; }
    virtual void SetPoint(platform::TPoint p)
    {
        SetX(p.X);
        SetY(p.Y);
    }
    virtual int GetX() const = 0;
    virtual int GetY() const = 0;
    virtual void SetX(int value) = 0;
    virtual void SetY(int value) = 0;
};

// The image of a button, check box, icon view or menu item: a picture, a bitmap, an image-list
// entry or glyphs of the icon font.
class FXIconSelect : public FXPersistent {
    PLATFORM_CLASS(FXIconSelect, FXPersistent)
public:
    explicit FXIconSelect(platform::TPersistent* owner = nullptr);
    ~FXIconSelect() override;
    static void DefineProperties(platform::TClassBuilder<FXIconSelect>& c);

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v) { FEnabled = v; }
    FXIconType IconType() const { return FType; }
    void SetIconType(FXIconType v) { FType = v; }
    platform::TStreamedPicture* SelectPicture() const { return FPicture.get(); }
    void SetSelectPicture(const platform::TStreamedPicture* v);
    const platform::TBitmap& SelectBitmap() const { return *FBitMap; }
    void SetSelectBitmap(const platform::TBitmap& v);
    platform::TStreamedBitmap* StreamedBitmap() const { return FBitMap.get(); }
    const std::string& SelectSegoe() const { return FSegoeText; }
    void SetSelectSegoe(const std::string& v);
    int SelectImageIndex() const { return FImageIndex; }
    void SetSelectImageIndex(int v);

    void Assign(const platform::TPersistent* source) override;

    // Draws the chosen image into the rectangle: a picture or bitmap centred and scaled to fit,
    // or the glyphs of SegoeText in the theme's icon font at the largest size whose first glyph
    // fits, each centred on the same spot, so several glyphs build one layered icon. An
    // image-list entry draws nothing. The canvas's font and brush are left as they were.
    void DrawIcon(platform::TCanvas& Canvas, const platform::TRect& ARectangle) const;

    // The glyph the icon font draws by default.
    static constexpr const char* kDefaultSegoe = "\xEE\x9C\xB4"; // U+E734

private:
    // The owner repaints when the changed value is the one it shows.
    void ChangedFor(FXIconType type);

    bool FEnabled = false;
    FXIconType FType = FXIconType::SegoeIcon;
    std::unique_ptr<platform::TStreamedPicture> FPicture;
    std::unique_ptr<platform::TStreamedBitmap> FBitMap;
    std::string FSegoeText = kDefaultSegoe;
    int FImageIndex = 0;
};

} // namespace kfx
