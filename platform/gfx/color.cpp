/*
 * Maps colour values to RGB, to identifier names and to text. Negative values are system colours
 * and resolve through a fixed 31-entry palette; other values pass through as RGB. One name table,
 * kIdents, serves name lookups in both directions and the shared list from ColorIdents.
 * ColorToString and StringToColor build on those lookups, so text written by one reads back
 * through the other.
 */
#include "platform/gfx/color.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>

#include "platform/core/exceptions.h"

namespace platform {
namespace {

// Windows 10 light-theme values, written as RGB().
constexpr std::array<TColor, 31> kSystemPalette = {
    RGB(200, 200, 200), // scroll bar
    RGB(0, 0, 0),       // background
    RGB(153, 180, 209), // active caption
    RGB(191, 205, 219), // inactive caption
    RGB(240, 240, 240), // menu
    RGB(255, 255, 255), // window
    RGB(100, 100, 100), // window frame
    RGB(0, 0, 0),       // menu text
    RGB(0, 0, 0),       // window text
    RGB(0, 0, 0),       // caption text
    RGB(180, 180, 180), // active border
    RGB(244, 247, 252), // inactive border
    RGB(171, 171, 171), // app workspace
    RGB(0, 120, 215),   // highlight
    RGB(255, 255, 255), // highlight text
    RGB(240, 240, 240), // button face
    RGB(160, 160, 160), // button shadow
    RGB(109, 109, 109), // grey text
    RGB(0, 0, 0),       // button text
    RGB(0, 0, 0),       // inactive caption text
    RGB(255, 255, 255), // button highlight
    RGB(105, 105, 105), // 3D dark shadow
    RGB(227, 227, 227), // 3D light
    RGB(0, 0, 0),       // info text
    RGB(255, 255, 225), // info background
    RGB(0, 0, 0),       // (unused index 25)
    RGB(0, 102, 204),   // hot light
    RGB(185, 209, 234), // gradient active caption
    RGB(215, 228, 242), // gradient inactive caption
    RGB(51, 153, 255),  // menu highlight
    RGB(240, 240, 240), // menu bar
};

// Pairs a colour value with its identifier; every name in kIdents points at a string literal.
struct Ident {
    TColor value;
    const char* name;
};

// Order matters for ColorToIdent: the first name of a value wins (clSilver before clLtGray).
constexpr Ident kIdents[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clLtGray, "clLtGray"},
    {clDkGray, "clDkGray"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
    {clScrollBar, "clScrollBar"},
    {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"},
    {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"},
    {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"},
    {clActiveBorder, "clActiveBorder"},
    {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"},
    {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"},
    {clHotLight, "clHotLight"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuBar, "clMenuBar"},
};

// Equal only for equal length and a lowercase match at each position, so "CLRED" equals "clRed";
// each char goes through unsigned char because a negative value passed to tolower is undefined.
bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

TColor ColorToRGB(TColor color)
{
    // Only the low byte of a negative value is the index, so a value whose low byte is 13 yields
    // kSystemPalette[13]; an index of 31 or more yields 0 instead of reading past the array.
    if (color < 0) {
        const auto index = static_cast<std::uint32_t>(color) & 0xFF;
        return index < kSystemPalette.size() ? kSystemPalette[index] : 0;
    }
    return color;
}

std::optional<TColor> IdentToColor(std::string_view ident)
{
    // Linear, case-insensitive search; the first match wins, and an unknown or empty name gives
    // nullopt.
    for (const auto& entry : kIdents)
        if (EqualsNoCase(entry.name, ident))
            return entry.value;
    return std::nullopt;
}

std::optional<std::string> ColorToIdent(TColor color)
{
    // Exact match in table order, so a value with two names always gets the earlier one.
    for (const auto& entry : kIdents)
        if (entry.value == color)
            return std::string(entry.name);
    return std::nullopt;
}

const std::vector<std::pair<std::string, TColor>>& ColorIdents()
{
    // Built on the first call and kept for the life of the program; static initialisation makes
    // that first call safe from several threads, and callers may keep the reference.
    static const std::vector<std::pair<std::string, TColor>> table = [] {
        std::vector<std::pair<std::string, TColor>> v;
        for (const auto& entry : kIdents)
            v.emplace_back(entry.name, entry.value);
        return v;
    }();
    return table;
}

std::string ColorToString(TColor color)
{
    if (auto ident = ColorToIdent(color))
        return *ident;
    char buffer[16];
    // Without a name, the value's bit pattern is written as "$" and eight upper-case hex digits,
    // e.g. 0x123456 becomes "$00123456"; that is 10 chars with the terminator, well inside the
    // buffer.
    std::snprintf(buffer, sizeof buffer, "$%08X", static_cast<unsigned>(color));
    return buffer;
}

TColor StringToColor(std::string_view text)
{
    if (auto value = IdentToColor(text))
        return *value;
    std::string_view digits = text;
    int base = 10;
    bool negative = false;
    // The sign must come before '$': "-$10" parses, but "$-10" fails because from_chars into an
    // unsigned type takes no sign.
    if (!digits.empty() && digits.front() == '-') {
        negative = true;
        digits.remove_prefix(1);
    }
    if (!digits.empty() && digits.front() == '$') {
        base = 16;
        digits.remove_prefix(1);
    }
    std::uint32_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    // Rejects empty digits, values beyond 32 bits and trailing text such as "12x", quoting the
    // whole input.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        throw EConvertError("'" + std::string(text) + "' is not a valid color value");
    // Negation wraps in unsigned arithmetic, so "-1" gives 0xFFFFFFFF before the cast.
    return static_cast<TColor>(negative ? 0u - value : value);
}

} // namespace platform
