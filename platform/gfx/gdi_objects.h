/*
 * Declares the font, pen and brush used for drawing, the enums their properties use, and the names
 * those enums stream under. Each class keeps its state in private fields behind getter and setter
 * pairs and reports changes through one OnChange callback. Its copy constructor, copy assignment
 * and both Assign overloads all end in the typed Assign. Streaming metadata comes from each
 * class's static DefineProperties.
 */
#pragma once

// The drawing tools of a canvas: font, pen and brush. Each raises OnChange when a property
// changes so that an owner (a control, a canvas) can react.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/reflection.h"
#include "platform/gfx/color.h"

namespace platform {

using TNotifyChange = std::function<void()>;

enum TFontStyle : std::uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
// Names follow the enumerators in order, so a new enumerator needs its name at the same position;
// the same holds for every PLATFORM_ENUM below.
PLATFORM_ENUM(TFontStyle, "fsBold", "fsItalic", "fsUnderline", "fsStrikeOut")
using TFontStyles = TSet<TFontStyle>;

enum class TFontPitch : std::uint8_t { fpDefault, fpVariable, fpFixed };
PLATFORM_ENUM(TFontPitch, "fpDefault", "fpVariable", "fpFixed")
using TFontCharset = std::uint8_t;
constexpr TFontCharset DEFAULT_CHARSET = 1;

enum class TFontQuality : std::uint8_t {
    fqDefault,
    fqDraft,
    fqProof,
    fqNonAntialiased,
    fqAntialiased,
    fqClearType,
    fqClearTypeNatural
};
PLATFORM_ENUM(TFontQuality, "fqDefault", "fqDraft", "fqProof", "fqNonAntialiased", "fqAntialiased",
              "fqClearType", "fqClearTypeNatural")

// Lets form files write colours by name (clBtnFace) in every TColor property.
void RegisterColorIdents();

// Screen resolution that font sizes in points refer to.
constexpr int kScreenDpi = 96;

class TFont : public TPersistent {
    PLATFORM_CLASS(TFont, TPersistent)
public:
    static void DefineProperties(TClassBuilder<TFont>& c);

    TFont() = default;
    // The base is built fresh and Assign fills the fields; OnChange is still empty then, so
    // nothing fires and the copy starts without a handler.
    TFont(const TFont& other) : TPersistent() { Assign(other); }
    TFont& operator=(const TFont& other)
    {
        // Keeps this object's own OnChange and calls it once, even when the values were already
        // equal.
        Assign(other);
        return *this;
    }

    void Assign(const TFont& other);
    void Assign(const TPersistent* source) override;

    const std::string& Name() const { return FName; }
    void SetName(const std::string& value);
    // Points at 96 DPI; setting Size sets Height = -round(Size * 96 / 72).
    int Size() const;
    void SetSize(int value);
    // Pixels; negative = character height without internal leading (the usual form).
    int Height() const { return FHeight; }
    void SetHeight(int value);
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles value);
    TFontCharset Charset() const { return FCharset; }
    void SetCharset(TFontCharset value);
    TFontPitch Pitch() const { return FPitch; }
    void SetPitch(TFontPitch value);
    TFontQuality Quality() const { return FQuality; }
    void SetQuality(TFontQuality value);
    int Orientation() const { return FOrientation; }
    void SetOrientation(int value);

    // Em size in pixels used for layout.
    double PixelSize() const;

    // Called directly by the setters and by Assign after the state has changed; Changed skips an
    // empty function, so clearing it silences notifications.
    TNotifyChange OnChange;

private:
    void Changed();

    // Matched by no Default in DefineProperties, so the value is written out whenever it is
    // streamed.
    std::string FName = "Segoe UI";
    int FHeight = -12; // 9 points
    TColor FColor = clWindowText;
    TFontStyles FStyle;
    TFontCharset FCharset = DEFAULT_CHARSET;
    TFontPitch FPitch = TFontPitch::fpDefault;
    TFontQuality FQuality = TFontQuality::fqDefault;
    int FOrientation = 0;
};

enum class TPenStyle : std::uint8_t {
    psSolid,
    psDash,
    psDot,
    psDashDot,
    psDashDotDot,
    psClear,
    psInsideFrame,
    psUserStyle,
    psAlternate
};
PLATFORM_ENUM(TPenStyle, "psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear",
              "psInsideFrame", "psUserStyle", "psAlternate")

enum class TPenMode : std::uint8_t {
    pmBlack,
    pmWhite,
    pmNop,
    pmNot,
    pmCopy,
    pmNotCopy,
    pmMergePenNot,
    pmMaskPenNot,
    pmMergeNotPen,
    pmMaskNotPen,
    pmMerge,
    pmNotMerge,
    pmMask,
    pmNotMask,
    pmXor,
    pmNotXor
};
PLATFORM_ENUM(TPenMode, "pmBlack", "pmWhite", "pmNop", "pmNot", "pmCopy", "pmNotCopy",
              "pmMergePenNot", "pmMaskPenNot", "pmMergeNotPen", "pmMaskNotPen", "pmMerge",
              "pmNotMerge", "pmMask", "pmNotMask", "pmXor", "pmNotXor")

class TPen : public TPersistent {
    PLATFORM_CLASS(TPen, TPersistent)
public:
    static void DefineProperties(TClassBuilder<TPen>& c);

    TPen() = default;
    // As with TFont, a copied pen starts with no OnChange handler.
    TPen(const TPen& other) : TPersistent() { Assign(other); }
    TPen& operator=(const TPen& other)
    {
        Assign(other);
        return *this;
    }
    void Assign(const TPen& other);
    void Assign(const TPersistent* source) override;

    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    int Width() const { return FWidth; }
    void SetWidth(int value);
    TPenStyle Style() const { return FStyle; }
    void SetStyle(TPenStyle value);
    TPenMode Mode() const { return FMode; }
    void SetMode(TPenMode value);

    // Raised only when SetColor, SetWidth, SetStyle or SetMode sees a different value, or on
    // Assign.
    TNotifyChange OnChange;

private:
    void Changed()
    {
        if (OnChange)
            OnChange();
    }

    TColor FColor = clBlack;
    // SetWidth keeps this at 0 or above; Assign copies the source width as it stands.
    int FWidth = 1;
    TPenStyle FStyle = TPenStyle::psSolid;
    TPenMode FMode = TPenMode::pmCopy;
};

enum class TBrushStyle : std::uint8_t {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};
PLATFORM_ENUM(TBrushStyle, "bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal",
              "bsBDiagonal", "bsCross", "bsDiagCross")

class TBrush : public TPersistent {
    PLATFORM_CLASS(TBrush, TPersistent)
public:
    static void DefineProperties(TClassBuilder<TBrush>& c);

    TBrush() = default;
    // Same copy rules as TFont and TPen: the new brush gets the fields but not OnChange.
    TBrush(const TBrush& other) : TPersistent() { Assign(other); }
    TBrush& operator=(const TBrush& other)
    {
        Assign(other);
        return *this;
    }
    void Assign(const TBrush& other);
    void Assign(const TPersistent* source) override;

    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle value);

    TNotifyChange OnChange;

private:
    void Changed()
    {
        if (OnChange)
            OnChange();
    }

    TColor FColor = clWhite;
    // bsClear is the one style SetColor changes, turning it into bsSolid whenever a colour is set.
    TBrushStyle FStyle = TBrushStyle::bsSolid;
};

} // namespace platform
