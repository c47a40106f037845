#pragma once

// Fonts and text through Pango. The Windows families the programs name are mapped to installed
// families in one table; the icon fonts and private-use glyphs go through a code-point table
// into the Material Icons font; symbols and emoji fall back through fontconfig.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/types.h"
#include "platform/gfx/gdi_objects.h"

typedef struct _cairo cairo_t;
typedef struct _PangoLayout PangoLayout;

namespace platform::text {

struct FamilyMapping {
    const char* windowsName;
    const char* family; // installed family
    int weight;         // CSS weight; 0 keeps the font's own
};

// Makes this thread's fonts ready without waiting for them: Pango reads the font
// configuration on a thread of its own, so a program that calls this first does its other
// start-up work meanwhile, and its first text waits only for what is left.
void PrepareFonts();

// The mapping for a Windows family name (case-insensitive); nullptr for unknown names, which
// are handed to fontconfig as they are.
const FamilyMapping* FindFamily(const std::string& windowsName);
bool IsIconFamily(const std::string& windowsName);

// Whether text in the family would be drawn in it rather than in a fallback: an installed family,
// or a Windows name whose mapped family is installed. Exact names only, case-insensitive.
bool FamilyInstalled(const std::string& name);

// The Material Icons code point for a private-use glyph of the Windows icon fonts.
std::optional<char32_t> MapIconGlyph(char32_t glyph);
// The glyph that Mark drawn over Base stands for, when the substitutes of the two cannot be
// drawn one over the other (a filled base would hide the mark); nullopt for other pairs.
std::optional<char32_t> CombineIconLayers(char32_t base, char32_t mark);
// Every mapped private-use glyph, in table order (for sample sheets).
const std::vector<char32_t>& MappedIconGlyphs();
// Drawn for private-use glyphs without a mapping: an empty box.
constexpr char32_t kMissingGlyph = 0x25A1;
constexpr const char* kIconFamily = "Material Icons";

enum class Prefix {
    None,    // '&' is an ordinary character
    Process, // '&x' underlines x, '&&' is '&'
    Hide     // like Process without the underline
};

class Layout {
public:
    Layout(const TFont& font, const std::string& text, Prefix prefix);
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;
    ~Layout();

    // Wraps at words into lines of at most `width` pixels.
    void SetWrapWidth(int width);
    enum class Ellipsis { None, End, Middle };
    // Shortens lines wider than `width` (and, with height > 0, the last line that fits).
    void SetEllipsis(Ellipsis mode, int width, int height = -1);
    enum class Align { Left, Center, Right };
    void SetAlign(Align align);

    // Logical size in whole pixels.
    TSize Extent() const;
    int LineCount() const;
    // The installed families Pango chose, run by run (for checks and sample sheets).
    std::vector<std::string> UsedFamilies() const;
    // The text as laid out (prefixes removed, icon glyphs mapped).
    std::string Text() const;
    void Draw(cairo_t* cr, double x, double y, TColor color) const;
    PangoLayout* Get() const { return FLayout; }

private:
    PangoLayout* FLayout = nullptr;
};

} // namespace platform::text
