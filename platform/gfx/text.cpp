/*
 * Turns the program's font names and text into Pango layouts and draws them with cairo. Known
 * family names are swapped for installed families, optionally with a weight; private-use icon
 * glyphs are swapped for icon-font glyphs and marked with byte-range attributes; '&' prefixes are
 * removed or turned into an underline. Every layout uses the calling thread's own Pango context.
 * DrawText builds one layout per call from format flags, measures it, places it in the rectangle
 * and paints an optional background under it.
 */
#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/core/utf8.h"
#include "platform/gfx/graphics.h"
#include "platform/gfx/text_layout.h"

namespace platform::text {
namespace {

// Lookups are case-insensitive and return the first match; a weight of 0 leaves the layout at 400
// unless bold raises it.
constexpr FamilyMapping kFamilies[] = {
    {"Segoe UI", "Noto Sans", 0},
    {"Segoe UI Semibold", "Noto Sans", 600},
    {"Segoe UI Semilight", "Noto Sans", 350},
    {"Segoe UI Light", "Noto Sans", 300},
    {"Segoe UI Bold", "Noto Sans", 700},
    {"Segoe UI Black", "Noto Sans", 900},
    {"Segoe UI Symbol", "Noto Sans", 0},
    {"Segoe UI Emoji", "Noto Color Emoji", 0},
    {"Tahoma", "DejaVu Sans", 0},
    {"Verdana", "DejaVu Sans", 0},
    {"MS Sans Serif", "DejaVu Sans", 0},
    {"Arial", "Noto Sans", 0},
    {"Calibri", "Noto Sans", 0},
    {"Consolas", "DejaVu Sans Mono", 0},
    {"Courier New", "DejaVu Sans Mono", 0},
    {"Times New Roman", "Noto Serif", 0},
    // The icon fonts: ordinary characters in them come from here, private-use glyphs from the
    // icon table below.
    {"Segoe Fluent Icons", "DejaVu Sans", 0},
    {"Segoe MDL2 Assets", "DejaVu Sans", 0},
};

// One entry per icon: the private-use code point the text uses and the code point drawn in the
// icon family.
struct IconGlyph {
    char32_t segoe;
    char32_t material;
};

// Windows icon-font glyphs -> the Material Icons glyph closest in meaning.
constexpr IconGlyph kIcons[] = {
    {0xE003, 0xE835}, // empty check box            -> check_box_outline_blank
    {0xE005, 0xE834}, // checked check box           -> check_box
    {0xE101, 0xE5C8}, // Next                        -> arrow_forward
    {0xE105, 0xE161}, // Save                        -> save
    {0xE107, 0xE872}, // Delete                      -> delete
    {0xE10A, 0xE5CD}, // Cancel (close cross)        -> close
    {0xE149, 0xE5D5}, // Refresh                     -> refresh
    {0xE197, 0xE2C8}, // OpenLocal                   -> folder_open
    {0xE1D8, 0xE5D1}, // BackToWindow                -> fullscreen_exit
    {0xE1D9, 0xE5D0}, // FullScreen                  -> fullscreen
    {0xE70D, 0xE5CF}, // ChevronDown                 -> expand_more
    {0xE710, 0xE145}, // Add                         -> add
    {0xE713, 0xE8B8}, // Setting (gear)              -> settings
    {0xE734, 0xE83A}, // FavoriteStar (outline)      -> star_border
    {0xE73B, 0xEB36}, // CheckboxFill (filled box)   -> square
    {0xE73C, 0xE047}, // CheckboxIndeterminate       -> stop (small filled square)
    {0xE73E, 0xE5CA}, // CheckMark                   -> check
    {0xE76C, 0xE5CC}, // ChevronRight                -> chevron_right
    {0xE7A6, 0xE15A}, // Redo                        -> redo
    {0xE7C1, 0xE153}, // Flag                        -> flag
    {0xE7A7, 0xE166}, // Undo                        -> undo
    {0xE7FC, 0xE338}, // Game                        -> videogame_asset
    {0xE814, 0xE002}, // IncidentTriangle (warning)  -> warning
    {0xE8FD, 0xE896}, // BulletedList                -> list
    {0xE915, 0xE061}, // RadioBullet                 -> fiber_manual_record
    {0xEA39, 0xE5C9}, // StatusErrorFull             -> cancel (filled circle with a cross)
    {0xEA3A, 0xEF4A}, // StatusCircleInner           -> circle
    {0xEC61, 0xE86C}, // CompletedSolid              -> check_circle
    {0xF259, 0xE322}, // running processes           -> memory
};

// A base glyph and a mark laid over it, and the single glyph shown for the pair.
struct IconLayers {
    char32_t base, mark, combined;
};

// Layered glyphs of the Windows icon fonts whose substitutes cannot lie one over the other
// (a filled shape would hide the mark drawn on it in the same colour) -> the one glyph they
// make together.
constexpr IconLayers kIconLayers[] = {
    {0xEA3A, 0xE73E, 0xEC61}, // StatusCircleInner + CheckMark -> CompletedSolid
};

// ASCII-only case folding; each byte goes through unsigned char, since tolower is undefined for
// negative values other than EOF.
bool EqualsNoCase(const std::string& a, const char* b)
{
    const std::size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The Basic Multilingual Plane private-use area.
bool IsPrivateUse(char32_t c) { return c >= 0xE000 && c <= 0xF8FF; }

// Owns a font map and a context made from it, set to the screen resolution with grey antialiasing,
// unhinted metrics and slight hinting; both references are released in reverse order.
struct FontMapHolder {
    PangoFontMap* map = nullptr;
    PangoContext* context = nullptr;
    FontMapHolder()
    {
        map = pango_cairo_font_map_new();
        context = pango_font_map_create_context(map);
        pango_cairo_context_set_resolution(context, kScreenDpi);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
    }
    ~FontMapHolder()
    {
        g_object_unref(context);
        g_object_unref(map);
    }
};

// Pango font maps are not thread-safe: one per thread that draws text.
PangoContext* Context()
{
    // Made on the first call in each thread and destroyed when that thread exits.
    thread_local FontMapHolder holder;
    return holder.context;
}

} // namespace

// Creating the calling thread's context up front keeps that cost away from the first text measured
// or drawn.
void PrepareFonts() { Context(); }

namespace {

// Symbols that fonts may draw as colour emoji.
bool HasEmojiForm(char32_t c)
{
    // Arrows, technical symbols, miscellaneous symbols and dingbats, further symbols and arrows,
    // and the supplementary-plane pictograph blocks.
    return (c >= 0x2190 && c <= 0x21FF) || (c >= 0x2300 && c <= 0x23FF) ||
           (c >= 0x2600 && c <= 0x27BF) || (c >= 0x2B00 && c <= 0x2BFF) ||
           (c >= 0x1F000 && c <= 0x1FAFF);
}

} // namespace

const FamilyMapping* FindFamily(const std::string& windowsName)
{
    for (const auto& entry : kFamilies)
        if (EqualsNoCase(windowsName, entry.windowsName))
            return &entry;
    return nullptr;
}

bool FamilyInstalled(const std::string& name)
{
    if (name.empty())
        return false;
    const FamilyMapping* mapping = FindFamily(name);
    // "Tahoma" checks its mapped family, an icon family name checks kIconFamily, and an unknown
    // name is looked up as given.
    const std::string wanted = mapping ? mapping->family : IsIconFamily(name) ? kIconFamily : name;
    PangoFontFamily** families = nullptr;
    int count = 0;
    pango_font_map_list_families(pango_context_get_font_map(Context()), &families, &count);
    bool found = false;
    for (int i = 0; i < count && !found; ++i)
        found = EqualsNoCase(wanted, pango_font_family_get_name(families[i]));
    // Only the array is freed; the family objects belong to the font map.
    g_free(families);
    return found;
}

bool IsIconFamily(const std::string& windowsName)
{
    return EqualsNoCase(windowsName, "Segoe Fluent Icons") ||
           EqualsNoCase(windowsName, "Segoe MDL2 Assets");
}

// Linear search; a private-use glyph not in the table gives nullopt and is drawn as kMissingGlyph
// by Layout.
std::optional<char32_t> MapIconGlyph(char32_t glyph)
{
    for (const auto& entry : kIcons)
        if (entry.segoe == glyph)
            return entry.material;
    return std::nullopt;
}

// Order matters: only a base followed by its listed mark combines.
std::optional<char32_t> CombineIconLayers(char32_t base, char32_t mark)
{
    for (const auto& entry : kIconLayers)
        if (entry.base == base && entry.mark == mark)
            return entry.combined;
    return std::nullopt;
}

const std::vector<char32_t>& MappedIconGlyphs()
{
    // Built once, on first use, in table order.
    static const std::vector<char32_t> glyphs = [] {
        std::vector<char32_t> v;
        for (const auto& entry : kIcons)
            v.push_back(entry.segoe);
        return v;
    }();
    return glyphs;
}

Layout::Layout(const TFont& font, const std::string& text, Prefix prefix)
{
    FLayout = pango_layout_new(Context());
    const FamilyMapping* mapping = FindFamily(font.Name());
    // Unknown names go to Pango unchanged.
    std::string families = mapping ? mapping->family : font.Name();
    // Symbols and emoji in ordinary text are drawn in the text colour, as the classic text
    // functions do: monochrome symbol fonts come before any colour emoji font.
    const bool monochrome = !EqualsNoCase(families, "Noto Color Emoji");
    if (monochrome)
        families += ",Noto Sans Symbols2,Symbola";

    // Rewrite the text: prefixes, private-use glyphs; remember which bytes are icons and which
    // character is underlined.
    std::string out;
    out.reserve(text.size());
    std::vector<std::pair<unsigned, unsigned>> iconRuns;
    int underlineStart = -1, underlineEnd = -1;
    // DecodeUtf8 advances i past each character it reads.
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = DecodeUtf8(text, i);
        bool underline = false;
        // "&File" becomes "File" with F underlined under Process and with no underline under Hide;
        // "a&&b" becomes "a&b". Only the first prefixed character gets the underline.
        if (prefix != Prefix::None && c == '&') {
            if (i >= text.size())
                break; // a trailing '&' shows nothing
            c = DecodeUtf8(text, i);
            underline = c != '&' && prefix == Prefix::Process && underlineStart < 0;
        }
        // Byte offsets into the rewritten text, since Pango attributes index its bytes, not the
        // source's.
        const unsigned start = static_cast<unsigned>(out.size());
        if (IsPrivateUse(c)) {
            if (auto mapped = MapIconGlyph(c)) {
                AppendUtf8(out, *mapped);
                iconRuns.emplace_back(start, static_cast<unsigned>(out.size()));
            } else {
                AppendUtf8(out, kMissingGlyph);
            }
        } else {
            AppendUtf8(out, c);
            // Asks for the plain (text) form of a symbol that would otherwise come as emoji.
            if (monochrome && HasEmojiForm(c))
                AppendUtf8(out, 0xFE0E);
        }
        // The underline spans the whole encoded character, including any selector appended after
        // it.
        if (underline) {
            underlineStart = static_cast<int>(start);
            underlineEnd = static_cast<int>(out.size());
        }
    }
    pango_layout_set_text(FLayout, out.data(), static_cast<int>(out.size()));

    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, families.c_str());
    // Bold raises the weight to at least 700: a 600 mapping becomes 700, a 900 mapping stays 900.
    int weight = mapping && mapping->weight ? mapping->weight : 400;
    if (font.Style().Contains(fsBold))
        weight = std::max(weight, 700);
    pango_font_description_set_weight(desc, static_cast<PangoWeight>(weight));
    if (font.Style().Contains(fsItalic))
        pango_font_description_set_style(desc, PANGO_STYLE_ITALIC);
    // Absolute size in Pango units, at least one pixel.
    const double px = std::max(1.0, font.PixelSize());
    pango_font_description_set_absolute_size(desc, px * PANGO_SCALE);
    pango_layout_set_font_description(FLayout, desc);

    PangoAttrList* attrs = pango_attr_list_new();
    if (font.Style().Contains(fsUnderline))
        pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font.Style().Contains(fsStrikeOut))
        pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    // Each icon run is drawn in the icon family at normal weight, whatever family and weight the
    // text around it has.
    for (auto [start, end] : iconRuns) {
        PangoAttribute* family = pango_attr_family_new(kIconFamily);
        family->start_index = start;
        family->end_index = end;
        pango_attr_list_insert(attrs, family);
        PangoAttribute* w = pango_attr_weight_new(PANGO_WEIGHT_NORMAL);
        w->start_index = start;
        w->end_index = end;
        pango_attr_list_insert(attrs, w);
    }
    if (underlineStart >= 0) {
        PangoAttribute* u = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
        u->start_index = static_cast<unsigned>(underlineStart);
        u->end_index = static_cast<unsigned>(underlineEnd);
        pango_attr_list_insert(attrs, u);
    }
    pango_layout_set_attributes(FLayout, attrs);
    // The layout holds its own reference to the list, and it keeps its own copy of the
    // description, so both are released here.
    pango_attr_list_unref(attrs);
    pango_font_description_free(desc);
}

Layout::~Layout() { g_object_unref(FLayout); }

void Layout::SetWrapWidth(int width)
{
    // Negative widths count as zero; WORD_CHAR also breaks inside a word too long for a line.
    pango_layout_set_width(FLayout, std::max(0, width) * PANGO_SCALE);
    pango_layout_set_wrap(FLayout, PANGO_WRAP_WORD_CHAR);
}

void Layout::SetEllipsis(Ellipsis mode, int width, int height)
{
    if (mode == Ellipsis::None)
        return;
    // A negative width means none has been set, which is the case when SetWrapWidth has not run;
    // an existing wrap width is kept.
    if (pango_layout_get_width(FLayout) < 0)
        pango_layout_set_width(FLayout, std::max(0, width) * PANGO_SCALE);
    pango_layout_set_ellipsize(FLayout, mode == Ellipsis::End ? PANGO_ELLIPSIZE_END
                                                              : PANGO_ELLIPSIZE_MIDDLE);
    // A positive height limits how many lines are shown before the ellipsis; DrawText passes −1
    // when it does not wrap.
    if (height > 0)
        pango_layout_set_height(FLayout, height * PANGO_SCALE);
}

void Layout::SetAlign(Align align)
{
    pango_layout_set_alignment(FLayout, align == Align::Center  ? PANGO_ALIGN_CENTER
                                        : align == Align::Right ? PANGO_ALIGN_RIGHT
                                                                : PANGO_ALIGN_LEFT);
}

TSize Layout::Extent() const
{
    PangoRectangle logical;
    // The logical rectangle, in whole pixels, sizes the text as laid out, including line spacing.
    pango_layout_get_pixel_extents(FLayout, nullptr, &logical);
    return {logical.width, logical.height};
}

int Layout::LineCount() const { return pango_layout_get_line_count(FLayout); }

std::string Layout::Text() const { return pango_layout_get_text(FLayout); }

std::vector<std::string> Layout::UsedFamilies() const
{
    std::vector<std::string> families;
    PangoLayoutIter* iter = pango_layout_get_iter(FLayout);
    // One name per run across all lines, in order, so a family can appear many times; a null run
    // at a line's end is skipped, and continue still goes on to the next run.
    do {
        PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter);
        if (!run)
            continue;
        // Describes the font Pango actually chose for the run, which may be a fallback rather than
        // the family asked for.
        PangoFontDescription* desc = pango_font_describe(run->item->analysis.font);
        const char* family = pango_font_description_get_family(desc);
        families.emplace_back(family ? family : "");
        pango_font_description_free(desc);
    } while (pango_layout_iter_next_run(iter));
    pango_layout_iter_free(iter);
    return families;
}

void Layout::Draw(cairo_t* cr, double x, double y, TColor color) const
{
    const TColor c = ColorToRGB(color);
    // Saving and restoring keeps the colour and current point from leaking into the caller's
    // context.
    cairo_save(cr);
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, FLayout);
    cairo_restore(cr);
}

} // namespace platform::text

namespace platform {

// Draws text in the style of the classic DT_ flags and returns the height of the text, or 0 for
// empty text that is not being measured.
int DrawText(TCanvas& canvas, const std::string& source, TRect& r, unsigned format)
{
    const bool singleLine = format & DT_SINGLELINE;
    std::string s;
    s.reserve(source.size());
    // Converts "a\r\nb" to "a\nb", and a lone '\r' becomes '\n' as well; single-line mode drops
    // every break.
    for (std::size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        if (c == '\r' || c == '\n') {
            if (singleLine)
                continue; // line breaks are not lines here
            if (c == '\r' && i + 1 < source.size() && source[i + 1] == '\n')
                ++i;
            s += '\n';
        } else {
            s += c;
        }
    }
    const text::Prefix prefix = (format & DT_NOPREFIX)     ? text::Prefix::None
                                : (format & DT_HIDEPREFIX) ? text::Prefix::Hide
                                                           : text::Prefix::Process;
    text::Layout layout(canvas.Font(), s, prefix);
    const int width = r.Width(), height = r.Height();
    // Wrapping needs both multiple lines and DT_WORDBREAK.
    const bool wrap = !singleLine && (format & DT_WORDBREAK);
    if (wrap)
        layout.SetWrapWidth(width);
    if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS))
        layout.SetEllipsis(text::Layout::Ellipsis::End, width, wrap ? height : -1);
    else if (format & DT_PATH_ELLIPSIS)
        layout.SetEllipsis(text::Layout::Ellipsis::Middle, width, wrap ? height : -1);
    // A bounded layout has a width of its own, so Pango aligns its lines; an unbounded one is
    // placed by hand below.
    const bool bounded = wrap || (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS));
    if (format & DT_CENTER)
        layout.SetAlign(text::Layout::Align::Center);
    else if (format & DT_RIGHT)
        layout.SetAlign(text::Layout::Align::Right);
    // Empty text is not measured; its size is zero.
    TSize size = s.empty() ? TSize{0, 0} : layout.Extent();

    // Measuring only: the rectangle takes the text's size from its top-left corner, and nothing is
    // drawn.
    if (format & DT_CALCRECT) {
        r.Right = r.Left + size.cx;
        r.Bottom = r.Top + size.cy;
        return size.cy;
    }
    if (s.empty())
        return 0;
    cairo_t* cr = canvas.Handle();
    // Without a cairo context the height is still returned, and nothing is drawn.
    if (!cr)
        return size.cy;

    int x = r.Left;
    // Text 60 wide centred in a rectangle 100 wide starts at Left + 20; aligned right, it starts
    // at Right − 60.
    if (!bounded) {
        if (format & DT_CENTER)
            x = r.Left + (width - size.cx) / 2;
        else if (format & DT_RIGHT)
            x = r.Right - size.cx;
    } else {
        // The layout is `width` wide and aligns its lines itself.
        size.cx = std::min(size.cx, width);
    }
    int y = r.Top;
    // Vertical placement applies to single-line text only; multi-line text always starts at the
    // top.
    if (singleLine) {
        if (format & DT_VCENTER)
            y = r.Top + (height - size.cy) / 2;
        else if (format & DT_BOTTOM)
            y = r.Bottom - size.cy;
    }
    // Changing and Changed bracket the drawing, and no early return lies between them.
    canvas.Changing();
    cairo_save(cr);
    if (!(format & DT_NOCLIP)) {
        cairo_rectangle(cr, r.Left, r.Top, width, height);
        cairo_clip(cr);
    }
    // An opaque brush paints a rectangle just the size of the text; in a bounded layout it is
    // moved to where Pango's alignment puts the lines.
    if (canvas.Brush().Style() != TBrushStyle::bsClear) {
        const TColor b = ColorToRGB(canvas.Brush().Color());
        cairo_set_source_rgb(cr, GetRValue(b) / 255.0, GetGValue(b) / 255.0, GetBValue(b) / 255.0);
        const int bx = bounded ? (format & DT_CENTER  ? r.Left + (width - size.cx) / 2
                                  : format & DT_RIGHT ? r.Right - size.cx
                                                      : r.Left)
                               : x;
        cairo_rectangle(cr, bx, y, size.cx, size.cy);
        cairo_fill(cr);
    }
    layout.Draw(cr, x, y, canvas.Font().Color());
    cairo_restore(cr);
    canvas.Changed();
    // The text's height, even when clipping hides part of it.
    return size.cy;
}

} // namespace platform
