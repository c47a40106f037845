/*
 * Implements streaming metadata, copying and setters for the font, pen and brush. Each setter
 * stores a value and raises OnChange through Changed only when the value differs, while the typed
 * Assign overloads copy every field and raise it once. The defaults given in DefineProperties
 * match the field initialisers in the header. Each DefineProperties first registers the colour
 * identifiers that its Color property refers to by the name "TColor".
 */
#include "platform/gfx/gdi_objects.h"

#include <cmath>
#include <cstdlib>

#include <mutex>

namespace platform {

PLATFORM_DEFINE_CLASS(TFont)
PLATFORM_DEFINE_CLASS(TPen)
PLATFORM_DEFINE_CLASS(TBrush)

void RegisterColorIdents()
{
    // call_once runs the registration a single time per process, however many of the three classes
    // define properties and from however many threads.
    static std::once_flag once;
    std::call_once(once, [] {
        // TColor values are widened to int64 because RegisterIntegerIdents takes those.
        std::vector<std::pair<std::string, std::int64_t>> idents;
        for (const auto& [name, value] : ColorIdents())
            idents.emplace_back(name, value);
        RegisterIntegerIdents("TColor", idents);
    });
}

void TFont::DefineProperties(TClassBuilder<TFont>& c)
{
    RegisterColorIdents();
    // Height and Name get no Default, unlike the other properties.
    c.Integer("Charset", &TFont::Charset, &TFont::SetCharset).Default(DEFAULT_CHARSET);
    c.Integer("Color", &TFont::Color, &TFont::SetColor).Idents("TColor").Default(clWindowText);
    c.Integer("Height", &TFont::Height, &TFont::SetHeight);
    c.String("Name", &TFont::Name, &TFont::SetName);
    c.Integer("Orientation", &TFont::Orientation, &TFont::SetOrientation).Default(0);
    c.Enum("Pitch", &TFont::Pitch, &TFont::SetPitch).Default(TFontPitch::fpDefault);
    c.Enum("Quality", &TFont::Quality, &TFont::SetQuality).Default(TFontQuality::fqDefault);
    // Size is derived from Height, so it is marked not stored and Height alone carries the value.
    c.Integer("Size", &TFont::Size, &TFont::SetSize).Stored(false);
    c.Set("Style", &TFont::Style, &TFont::SetStyle).Default(TFontStyles{});
}

void TFont::Assign(const TPersistent* source)
{
    // A TFont source, or one derived from it, takes the field-by-field copy; any other source goes
    // to the base class, and the pen and brush below dispatch the same way.
    if (auto* font = dynamic_cast<const TFont*>(source)) {
        Assign(*font);
        return;
    }
    TPersistent::Assign(source);
}

void TPen::DefineProperties(TClassBuilder<TPen>& c)
{
    RegisterColorIdents();
    c.Integer("Color", &TPen::Color, &TPen::SetColor).Idents("TColor").Default(clBlack);
    c.Enum("Mode", &TPen::Mode, &TPen::SetMode).Default(TPenMode::pmCopy);
    c.Enum("Style", &TPen::Style, &TPen::SetStyle).Default(TPenStyle::psSolid);
    c.Integer("Width", &TPen::Width, &TPen::SetWidth).Default(1);
}

void TPen::Assign(const TPersistent* source)
{
    if (auto* pen = dynamic_cast<const TPen*>(source)) {
        Assign(*pen);
        return;
    }
    TPersistent::Assign(source);
}

void TBrush::DefineProperties(TClassBuilder<TBrush>& c)
{
    RegisterColorIdents();
    c.Integer("Color", &TBrush::Color, &TBrush::SetColor).Idents("TColor").Default(clWhite);
    c.Enum("Style", &TBrush::Style, &TBrush::SetStyle).Default(TBrushStyle::bsSolid);
}

void TBrush::Assign(const TPersistent* source)
{
    if (auto* brush = dynamic_cast<const TBrush*>(source)) {
        Assign(*brush);
        return;
    }
    TPersistent::Assign(source);
}

void TFont::Assign(const TFont& other)
{
    // Self-assignment returns without notifying. Otherwise OnChange is not copied, so the target
    // keeps its own handler, and Changed fires once even if every field was already equal.
    if (this == &other)
        return;
    FName = other.FName;
    FHeight = other.FHeight;
    FColor = other.FColor;
    FStyle = other.FStyle;
    FCharset = other.FCharset;
    FPitch = other.FPitch;
    FQuality = other.FQuality;
    FOrientation = other.FOrientation;
    Changed();
}

void TFont::Changed()
{
    if (OnChange)
        OnChange();
}

void TFont::SetName(const std::string& value)
{
    // An empty name is ignored, so the font always keeps some face name.
    if (value.empty() || value == FName)
        return;
    FName = value;
    Changed();
}

int TFont::Size() const
{
    // Size = -Height * 72 / 96, rounded like MulDiv.
    const int h = -FHeight;
    const int num = h * 72;
    // Adding half the divisor before dividing rounds to nearest, with halves away from zero, for
    // either sign; the default Height -12 gives 864, then (864 + 48) / 96 = 9 points.
    return num >= 0 ? (num + kScreenDpi / 2) / kScreenDpi : -((-num + kScreenDpi / 2) / kScreenDpi);
}

void TFont::SetSize(int value)
{
    const int num = value * kScreenDpi;
    // The inverse uses the same rounding, 36 being half of 72: 9 points gives 864, then (864 + 36)
    // / 72 = 12, so Height -12; going through SetHeight raises nothing when the height is
    // unchanged.
    SetHeight(-(num >= 0 ? (num + 36) / 72 : -((-num + 36) / 72)));
}

void TFont::SetHeight(int value)
{
    if (value == FHeight)
        return;
    FHeight = value;
    Changed();
}

void TFont::SetColor(TColor value)
{
    if (value == FColor)
        return;
    FColor = value;
    Changed();
}

void TFont::SetStyle(TFontStyles value)
{
    if (value == FStyle)
        return;
    FStyle = value;
    Changed();
}

void TFont::SetCharset(TFontCharset value)
{
    if (value == FCharset)
        return;
    FCharset = value;
    Changed();
}

void TFont::SetPitch(TFontPitch value)
{
    if (value == FPitch)
        return;
    FPitch = value;
    Changed();
}

void TFont::SetQuality(TFontQuality value)
{
    if (value == FQuality)
        return;
    FQuality = value;
    Changed();
}

void TFont::SetOrientation(int value)
{
    if (value == FOrientation)
        return;
    FOrientation = value;
    Changed();
}

double TFont::PixelSize() const
{
    // A positive height is the cell height (em plus internal leading); the fonts we map to have
    // roughly 1.36 em per cell, the negative form is the em itself.
    if (FHeight < 0)
        return -FHeight;
    // Zero falls back to a 12-pixel em; a positive cell height of 16 gives about 11.76.
    if (FHeight == 0)
        return 12;
    return FHeight / 1.36;
}

void TPen::Assign(const TPen& other)
{
    if (this == &other)
        return;
    FColor = other.FColor;
    FWidth = other.FWidth;
    FStyle = other.FStyle;
    FMode = other.FMode;
    Changed();
}

void TPen::SetColor(TColor value)
{
    if (value == FColor)
        return;
    FColor = value;
    Changed();
}

void TPen::SetWidth(int value)
{
    // Clamping happens before the comparison, so SetWidth(-3) on a pen of width 0 raises no
    // change.
    if (value < 0)
        value = 0;
    if (value == FWidth)
        return;
    FWidth = value;
    Changed();
}

void TPen::SetStyle(TPenStyle value)
{
    if (value == FStyle)
        return;
    FStyle = value;
    Changed();
}

void TPen::SetMode(TPenMode value)
{
    if (value == FMode)
        return;
    FMode = value;
    Changed();
}

void TBrush::Assign(const TBrush& other)
{
    if (this == &other)
        return;
    FColor = other.FColor;
    FStyle = other.FStyle;
    Changed();
}

void TBrush::SetColor(TColor value)
{
    // On a clear brush the same colour still counts as a change: SetColor(clWhite) on a clear
    // white brush switches it to bsSolid and raises OnChange.
    if (value == FColor && FStyle != TBrushStyle::bsClear)
        return;
    FColor = value;
    // As in the VCL: giving a clear brush a colour makes it solid.
    if (FStyle == TBrushStyle::bsClear)
        FStyle = TBrushStyle::bsSolid;
    Changed();
}

void TBrush::SetStyle(TBrushStyle value)
{
    if (value == FStyle)
        return;
    FStyle = value;
    Changed();
}

} // namespace platform
