/*
 * Lays out and draws text, copies rounded regions, fills gradients and places pictures on a
 * canvas. DrawTextRect and MeasureTextRect share one layout: Shrink applies the inset,
 * ApplyAutoWrap may switch word wrap on, WrapTextLines breaks the text and WrappedOffset places
 * the block vertically. A measured rectangle therefore matches what is drawn with the same font
 * and flags. GetMaxFontSize leaves the canvas font at the size it finds.
 */
#include "tav/graphics.h"

#include <algorithm>
#include <cmath>

namespace tav {

using namespace platform;

namespace {

// Font sizes beyond this are not tried: a box that large fits any sane text anyway.
constexpr int kLargestFontSize = 2000;

std::int32_t RoundHalfEven(double v) { return static_cast<std::int32_t>(std::nearbyint(v)); }

// Moves every edge inward by inset; a negative inset grows the rectangle.
TRect Shrink(TRect r, int inset)
{
    if (inset != 0)
        r.Inflate(-inset, -inset);
    return r;
}

TTextFlags ApplyAutoWrap(TCanvas& Canvas, const TRect& R, const std::string& Text, TTextFlags Flags)
{
    // Word wrap is switched on only when the text on one line is wider than R.
    if (Flags.Contains(TTextFlag::AutoWordWrap) && Canvas.TextWidth(Text) > R.Width())
        Flags.Include(TTextFlag::WordWrap);
    return Flags;
}

// The vertical offset of wrapped lines inside R (not yet moved by R.Top).
int WrappedOffset(TCanvas& Canvas, const TRect& R, const std::vector<std::string>& Lines,
                  TTextFlags Flags)
{
    int sum = 0;
    for (const auto& line : Lines)
        sum += Canvas.TextHeight(line);
    int y = 0;
    if (Flags.Contains(TTextFlag::VerticalCenter))
        y = RoundHalfEven(R.Height() / 2.0 - sum / 2.0);
    if (Flags.Contains(TTextFlag::Bottom))
        y = R.Height() - (y + sum);
    return y;
}

} // namespace

int GetMaxFontSize(TCanvas& Canvas, const std::string& Text, int Width, int Height)
{
    if (Text.empty())
        return 0;
    TFont& font = Canvas.Font();
    // Sizes grow from 11 one step at a time until the text reaches Width or Height, or the size
    // cap is hit. They then shrink until the text fits both or the size is 1. So text first
    // reaching the box at 15 yields 14.
    font.SetSize(10);
    TSize size;
    do {
        font.SetSize(font.Size() + 1);
        size = Canvas.TextExtent(Text);
    } while (!(size.cx >= Width || size.cy >= Height) && font.Size() < kLargestFontSize);
    do {
        font.SetSize(font.Size() - 1);
        size = Canvas.TextExtent(Text);
    } while (!((size.cx <= Width && size.cy <= Height) || font.Size() <= 1));
    return std::max(1, font.Size());
}

int GetLineHeight(TCanvas& Canvas, const std::string& Line)
{
    const int h = Canvas.TextHeight(Line);
    // An empty line measures 0 high, so it takes the height of "|" and a blank line still moves
    // the next one down.
    return h != 0 ? h : Canvas.TextHeight("|");
}

std::vector<std::string> WrapTextLines(TCanvas& Canvas, const std::string& Text, const TRect& Rect)
{
    // Words split at every space; all but the last keep one trailing space.
    std::vector<std::string> words;
    if (!Text.empty()) {
        std::size_t start = 0;
        while (true) {
            const std::size_t space = Text.find(' ', start);
            if (space == std::string::npos) {
                words.push_back(Text.substr(start));
                break;
            }
            words.push_back(Text.substr(start, space - start) + " ");
            start = space + 1;
        }
    }
    // Every carriage return becomes a word of its own.
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::size_t p = words[i].find('\r');
        if (p == std::string::npos)
            continue;
        // "x\ry " splits into "x" and "\ry ", and the next pass splits that into "\r" and "y ", so
        // each "\r" ends up alone.
        const std::size_t cut = p == 0 ? 1 : p;
        if (cut < words[i].size()) {
            std::string rest = words[i].substr(cut);
            words[i].resize(cut);
            words.insert(words.begin() + std::ptrdiff_t(i) + 1, std::move(rest));
        }
    }

    // A "\r" word always opens a new line; any other word opens one when it would pass Rect's
    // width. At width 50, two 30-pixel words land on separate lines. Words are never split, so a
    // word wider than Rect stands alone.
    std::vector<std::string> lines(1);
    int running = 0;
    for (const auto& word : words) {
        if (word == "\r") {
            lines.emplace_back();
            running = 0;
            continue;
        }
        const int w = Canvas.TextWidth(word);
        if (Rect.Width() < running + w) {
            lines.emplace_back();
            running = 0;
        }
        lines.back() += word;
        running += w;
    }
    return lines;
}

void DrawTextRect(TCanvas& Canvas, const TRect& Rect, const std::string& Text, TTextFlags Flags,
                  int Inset)
{
    const TRect R = Shrink(Rect, Inset);
    if (Text.empty())
        return;
    Flags = ApplyAutoWrap(Canvas, R, Text, Flags);
    // Without wrapping the canvas draws a single line and aligns it itself from the DT_ flags.
    if (!Flags.Contains(TTextFlag::WordWrap)) {
        unsigned format = DT_SINGLELINE;
        if (Flags.Contains(TTextFlag::Center))
            format |= DT_CENTER;
        if (Flags.Contains(TTextFlag::Right))
            format |= DT_RIGHT;
        if (Flags.Contains(TTextFlag::VerticalCenter))
            format |= DT_VCENTER;
        if (Flags.Contains(TTextFlag::Bottom))
            format |= DT_BOTTOM;
        if (Flags.Contains(TTextFlag::NoClip))
            format |= DT_NOCLIP;
        TRect r = R;
        Canvas.TextRect(r, Text, format);
        return;
    }
    const std::vector<std::string> lines = WrapTextLines(Canvas, Text, R);
    // With wrapping, flags align each line horizontally only. The vertical place comes from
    // WrappedOffset, and each line gets its own rectangle of its line height.
    int y = WrappedOffset(Canvas, R, lines, Flags) + R.Top;
    unsigned format = 0;
    if (Flags.Contains(TTextFlag::Left))
        format |= DT_LEFT;
    if (Flags.Contains(TTextFlag::Center))
        format |= DT_CENTER;
    if (Flags.Contains(TTextFlag::Right))
        format |= DT_RIGHT;
    if (Flags.Contains(TTextFlag::NoClip))
        format |= DT_NOCLIP;
    if (Flags.Contains(TTextFlag::EndEllipsis))
        format |= DT_END_ELLIPSIS;
    if (!Flags.Contains(TTextFlag::Prefix))
        format |= DT_NOPREFIX;
    for (const auto& line : lines) {
        const int h = GetLineHeight(Canvas, line);
        TRect r{R.Left, y, R.Right, y + h};
        Canvas.TextRect(r, line, format);
        y += h;
    }
}

TRect MeasureTextRect(TCanvas& Canvas, const TRect& Rect, const std::string& Text, TTextFlags Flags,
                      int Inset)
{
    const TRect R = Shrink(Rect, Inset);
    Flags = ApplyAutoWrap(Canvas, R, Text, Flags);
    // Unwrapped text is not measured; the inset rectangle itself is returned.
    if (!Flags.Contains(TTextFlag::WordWrap))
        return R;
    const std::vector<std::string> lines = WrapTextLines(Canvas, Text, R);
    const int top = R.Top + WrappedOffset(Canvas, R, lines, Flags);
    int height = 0;
    for (const auto& line : lines)
        height += GetLineHeight(Canvas, line);
    return {R.Left, top, R.Right, top + height};
}

void CopyRoundRect(TCanvas& SourceCanvas, TRoundRect Q, TCanvas& DestCanvas, TRect P, int Inset)
{
    if (Inset != 0) {
        Q.SetRect(Shrink(Q.Rect(), Inset));
        P = Shrink(P, Inset);
    }
    if (Q.RoundX() > Q.Height())
        Q.SetRoundness(Q.Height());
    const int g = std::max({std::max(Q.Height(), 0), Q.Width(), P.Width(), P.Height()});
    if (g == 0 || Q.Width() == 0 || Q.Height() == 0)
        return;
    // n is the number of strips per degree of arc: sides up to 90 give 1, and a 300-pixel side
    // gives round(3.33) + 1 = 4.
    const int n = g <= 90 ? 1 : RoundHalfEven(g / 90.0) + 1;
    const int rx = Q.RoundX(), ry = Q.RoundY();
    const int hx = rx / 2, hy = ry / 2;

    auto mapX = [&](int x) {
        return P.Left + RoundHalfEven(double(x - Q.Left) / Q.Width() * P.Width());
    };
    auto mapY = [&](int y) {
        return P.Top + RoundHalfEven(double(y - Q.Top) / Q.Height() * P.Height());
    };
    // Strip i is a band about 2 pixels high at angle i/n degrees on the corner ellipse. From 90 to
    // 180 degrees the upper band runs from the top edge down to the corner centres and widens to
    // full width. The lower band, for 180 to 270 degrees, mirrors this towards the bottom edge.
    auto strip = [&](int i, bool upper) {
        const double theta = (double(i) / n) * M_PI / 180.0;
        const int c = RoundHalfEven(rx / 2.0 * std::cos(theta));
        const int s = RoundHalfEven(ry / 2.0 * std::sin(theta));
        if (upper)
            return TRect{Q.Left + hx + c - 1, Q.Top + hy - s - 1, Q.Right - hx - c + 1,
                         Q.Top + hy - s + 1};
        return TRect{Q.Left + hx + c - 1, Q.Bottom - hy - s - 1, Q.Right - hx - c + 1,
                     std::min(Q.Bottom - hy - s + 1, Q.Bottom + 1)};
    };
    // Each source band is copied to the matching place in P, scaled by the ratio of P's size to
    // Q's.
    auto copy = [&](const TRect& src) {
        const TRect dest{mapX(src.Left), mapY(src.Top), mapX(src.Right), mapY(src.Bottom)};
        DestCanvas.CopyRect(dest, SourceCanvas, src);
    };
    for (int i = 90 * n; i <= 180 * n; ++i)
        copy(strip(i, true));
    for (int i = 180 * n; i <= 270 * n; ++i)
        copy(strip(i, false));
    // This middle block, between the widest upper and lower bands, covers the straight-sided part.
    const TRect top = strip(180 * n, true), bottom = strip(180 * n, false);
    copy({top.Left, top.Top, bottom.Right, bottom.Bottom});
}

void GradientFillHorizontal(TCanvas& Canvas, const TRect& Rect, TColor FromColor, TColor ToColor)
{
    const TColor f = ColorToRGB(FromColor), t = ColorToRGB(ToColor);
    const int W = Rect.Right - Rect.Left;
    if (W <= 0)
        return;
    // Colors step per column, rounded up: red rising from 0 to 255 over 5 columns gives 0, 51,
    // 102, 153, 204.
    const double dr = (GetRValue(t) - GetRValue(f)) / double(W);
    const double dg = (GetGValue(t) - GetGValue(f)) / double(W);
    const double db = (GetBValue(t) - GetBValue(f)) / double(W);
    auto channel = [](int from, double d, int k) {
        return static_cast<std::uint8_t>(std::clamp(from + int(std::ceil(d * k)), 0, 255));
    };
    for (int k = 0; k < W; ++k) {
        Canvas.Pen().SetColor(RGB(channel(GetRValue(f), dr, k), channel(GetGValue(f), dg, k),
                                  channel(GetBValue(f), db, k)));
        Canvas.MoveTo(Rect.Left + k, Rect.Top);
        Canvas.LineTo(Rect.Left + k, Rect.Bottom);
    }
}

std::vector<TRect> GetDrawModeRects(const TRect& Rect, const TGraphic* Graphic, TDrawMode DrawMode,
                                    int Inset)
{
    if (!Graphic || Graphic->Empty())
        return {};
    const TRect R = Shrink(Rect, Inset);
    const int gw = Graphic->Width(), gh = Graphic->Height();
    const int Rw = R.Width(), Rh = R.Height();
    // hNew is the picture's height when scaled to R's width, and wNew its width when scaled to R's
    // height. For R 200×100 and a 400×100 picture, hNew is 50 and wNew is 400.
    const int hNew = static_cast<int>(double(Rw) / gw * gh);
    const int wNew = static_cast<int>(double(Rh) / gh * gw);

    // fill covers R and may overhang it (400×100 in that example); fit stays inside R (200×50).
    auto fill = [&] {
        TRect r = R;
        if (hNew < Rh)
            r.Right = r.Left + wNew;
        else
            r.Bottom = r.Top + hNew;
        return r;
    };
    auto fit = [&] {
        TRect r = R;
        if (hNew > Rh)
            r.Right = r.Left + wNew;
        else
            r.Bottom = r.Top + hNew;
        return r;
    };

    switch (DrawMode) {
    case TDrawMode::Fill:
        return {fill()};
    case TDrawMode::Fit:
        return {fit()};
    case TDrawMode::Stretch:
        return {R};
    case TDrawMode::Center: {
        const TPoint c = R.CenterPoint();
        return {{c.X - gw / 2, c.Y - gh / 2, c.X + gw / 2, c.Y + gh / 2}};
    }
    case TDrawMode::CenterFill:
    case TDrawMode::Center3Fill: {
        TRect r = fill();
        const int d = DrawMode == TDrawMode::CenterFill ? 2 : 3;
        // The overhang is shifted off by a half or a third: a 200-pixel overhang moves the left
        // edge 100 or 66 pixels left.
        r.Offset(-((r.Width() - Rw) / d), -((r.Height() - Rh) / d));
        return {r};
    }
    case TDrawMode::CenterFit: {
        TRect r = fit();
        r.Offset((Rw - r.Width()) / 2, (Rh - r.Height()) / 2);
        return {r};
    }
    case TDrawMode::Normal:
        return {{R.Left, R.Top, R.Left + gw, R.Top + gh}};
    case TDrawMode::Tile: {
        std::vector<TRect> rects;
        for (int y = R.Top; y < R.Bottom; y += gh)
            for (int x = R.Left; x < R.Right; x += gw)
                rects.push_back({x, y, x + gw, y + gh});
        // A rectangle with no area still gets one tile at its top-left.
        if (rects.empty())
            rects.push_back({R.Left, R.Top, R.Left + gw, R.Top + gh});
        return rects;
    }
    }
    return {R};
}

} // namespace tav
