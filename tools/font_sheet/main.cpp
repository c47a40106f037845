// Writes a PNG sample sheet of the text the programs draw: a line in each mapped Windows
// family, every mapped icon glyph, and the button symbol glyphs.
//
//   font_sheet [output.png]

#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/utf8.h"
#include "platform/gfx/graphics.h"
#include "platform/gfx/text_layout.h"

using namespace platform;

namespace {

// Pads to at least four upper-case hex digits: 0xE000 gives U+E000, and a five-digit code such as
// 0x1F6AB prints in full as U+1F6AB.
std::string Hex(char32_t c)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", unsigned(c));
    return buffer;
}

void Label(TCanvas& canvas, int x, int y, const std::string& text, int size = 8)
{
    canvas.Font().SetName("Segoe UI");
    canvas.Font().SetSize(size);
    // Resets the style so that a bold or italic left on the canvas font does not carry into the
    // caption.
    canvas.Font().SetStyle({});
    canvas.Font().SetColor(clGray);
    canvas.TextOut(x, y, text);
}

// Glyph cells: the glyph centred in a framed square, its code below.
void GlyphGrid(TCanvas& canvas, int top, const std::string& family,
               const std::vector<std::pair<char32_t, std::string>>& glyphs)
{
    // Eleven cells per row at a 74-pixel pitch. Each is a 68-pixel square (cell - 6) with 20
    // pixels below it for its code, so each row takes 94 pixels, and 20 + 11 * 74 = 834 fits the
    // 860-pixel sheet.
    const int cell = 74;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const int x = 20 + int(i % 11) * cell, y = top + int(i / 11) * (cell + 20);
        canvas.Brush().SetStyle(TBrushStyle::bsClear);
        canvas.Pen().SetColor(0xDDDDDD);
        canvas.Rectangle(x, y, x + cell - 6, y + cell - 6);
        canvas.Font().SetName(family);
        canvas.Font().SetSize(26);
        canvas.Font().SetColor(clBlack);
        TRect r{x, y, x + cell - 6, y + cell - 6};
        DrawText(canvas, glyphs[i].second, r, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
        Label(canvas, x + 2, y + cell - 6, Hex(glyphs[i].first), 7);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The output path defaults to font_sheet.png in the working directory.
    const std::string output = argc > 1 ? argv[1] : "font_sheet.png";
    TBitmap sheet(860, 800);
    TCanvas& canvas = sheet.Canvas();
    canvas.Brush().SetColor(clWhite);
    canvas.FillRect({0, 0, sheet.Width(), sheet.Height()});

    int y = 14;
    Label(canvas, 20, y, "Mapped families", 11);
    y += 26;
    for (const char* family : {"Segoe UI", "Segoe UI Semibold", "Segoe UI Bold", "Tahoma"}) {
        canvas.Brush().SetStyle(TBrushStyle::bsClear);
        canvas.Font().SetName(family);
        canvas.Font().SetSize(14);
        canvas.Font().SetStyle({});
        canvas.Font().SetColor(clBlack);
        canvas.TextOut(20, y, "The quick brown fox jumps - CHECK! Saved game!");
        // Lays out a short text in the font just set and reports the first family it actually
        // used, or ? when none is listed; this shows where the mapped name resolves.
        text::Layout layout(canvas.Font(), "Aa", text::Prefix::None);
        const auto used = layout.UsedFamilies();
        Label(canvas, 560, y + 6,
              std::string(family) + "  ->  " + (used.empty() ? "?" : used.front()));
        y += 34;
    }
    canvas.Font().SetName("Segoe UI");
    canvas.Font().SetSize(12);
    canvas.Font().SetColor(clBlack);
    canvas.TextOut(20, y, "Prefix: ");
    TRect prefix{90, y, 400, y + 30};
    // Without DT_NOPREFIX, & underlines the letter after it and && draws one &, so this line shows
    // how prefixes are handled.
    DrawText(canvas, "&Load textures, Save && quit", prefix, DT_SINGLELINE);
    y += 40;

    Label(canvas, 20, y, "Icon glyphs (Segoe Fluent Icons -> Material Icons)", 11);
    y += 26;
    std::vector<std::pair<char32_t, std::string>> icons;
    for (char32_t c : text::MappedIconGlyphs())
        icons.emplace_back(c, Utf8(c));
    icons.emplace_back(0xE000, Utf8(0xE000)); // unmapped: must be an empty box
    GlyphGrid(canvas, y, "Segoe Fluent Icons", icons);
    // Reserves two rows of 94 pixels plus a 10-pixel gap, which is room for up to 22 icon cells.
    y += 2 * 94 + 10;

    Label(canvas, 20, y, "The same glyphs in Segoe UI (font linking)", 11);
    y += 26;
    std::vector<std::pair<char32_t, std::string>> few;
    for (char32_t c : {0xE10A, 0xE70D, 0xE1D9, 0xE1D8})
        few.emplace_back(c, Utf8(c));
    GlyphGrid(canvas, y, "Segoe UI", few);
    y += 94 + 10;

    Label(canvas, 20, y, "Button symbol glyphs (Segoe UI with fallback)", 11);
    y += 26;
    std::vector<std::pair<char32_t, std::string>> symbols;
    for (char32_t c : {0x140A, 0x2714, 0x1403, 0x274C, 0x1401, 0x2705, 0x279C, 0x1F6AB, 0x27A5,
                       0x1F501, 0x2754, 0x25BC, 0x26A0, 0x25B2, 0x27A4, 0x1F50E, 0x1405, 0x1F50D})
        symbols.emplace_back(c, Utf8(c));
    GlyphGrid(canvas, y, "Segoe UI", symbols);

    // A failed save reports the error and exits with 1; on success the written path is printed.
    try {
        sheet.SaveToFile(output);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "font_sheet: %s\n", e.what());
        return 1;
    }
    std::printf("%s\n", output.c_str());
    return 0;
}
