#include "platform/core/component.h"
#include "platform/core/exceptions.h"
#include "platform/core/reflection.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;

enum TFontStyle : std::uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
PLATFORM_ENUM(TFontStyle, "fsBold", "fsItalic", "fsUnderline", "fsStrikeOut")
using TFontStyles = TSet<TFontStyle>;

enum class TGaugeKind : std::uint8_t { Bar, Pie, Needle };
PLATFORM_ENUM(TGaugeKind, "Bar", "Pie", "Needle")

// A Font-like sub-object and a Margins-like one, owned by the gauge.
class TTestFont : public TPersistent {
    PLATFORM_CLASS(TTestFont, TPersistent)
public:
    static void DefineProperties(TClassBuilder<TTestFont>& c)
    {
        c.Integer("Size", &TTestFont::Size, &TTestFont::SetSize).Default(9);
        c.String("Name", &TTestFont::Name, &TTestFont::Name);
        c.Set("Style", &TTestFont::Style, &TTestFont::Style).Default(TFontStyles{});
        c.Integer("Color", &TTestFont::Color, &TTestFont::Color).Idents("TTestColor");
    }
    void Assign(const TPersistent* source) override
    {
        if (auto* f = dynamic_cast<const TTestFont*>(source)) {
            Size = f->Size;
            Name = f->Name;
            Style = f->Style;
            Color = f->Color;
            return;
        }
        inherited::Assign(source);
    }
    void SetSize(int size) { Size = size; }

    int Size = 9;
    std::string Name = "Segoe UI";
    TFontStyles Style;
    std::int32_t Color = 0;
};
PLATFORM_DEFINE_CLASS(TTestFont)

class TTestGauge : public TComponent {
    PLATFORM_CLASS(TTestGauge, TComponent)
public:
    explicit TTestGauge(TComponent* owner) : TComponent(owner) {}
    static void DefineProperties(TClassBuilder<TTestGauge>& c)
    {
        c.Integer("Position", &TTestGauge::GetPosition, &TTestGauge::SetPosition).Default(0);
        c.Float("Ratio", &TTestGauge::Ratio, &TTestGauge::Ratio);
        c.Boolean("Smooth", &TTestGauge::Smooth, &TTestGauge::Smooth).Default(true);
        c.Enum("Kind", &TTestGauge::Kind, &TTestGauge::Kind).Default(TGaugeKind::Bar);
        c.Class("Font", &TTestGauge::GetFont, &TTestGauge::SetFont);
        c.Event("OnChange", &TTestGauge::OnChange);
        c.Method("Start", &TTestGauge::Start);
    }
    int GetPosition() const { return FPosition; }
    void SetPosition(int value) { FPosition = value; }
    TTestFont* GetFont() const { return FFont.get(); }
    void SetFont(TTestFont* font) { FFont->Assign(font); }
    void Start() { ++Starts; }

    double Ratio = 0.5;
    bool Smooth = true;
    TGaugeKind Kind = TGaugeKind::Bar;
    std::function<void(TObject*)> OnChange;
    int Starts = 0;

private:
    int FPosition = 0;
    std::unique_ptr<TTestFont> FFont = std::make_unique<TTestFont>();
};
PLATFORM_DEFINE_CLASS(TTestGauge)

TEST(Reflection, SmokeReadWrite)
{
    TTestGauge g(nullptr);
    SetPropValue(&g, "Position", 5);
    EXPECT_EQ(g.GetPosition(), 5);
    SetPropValue(&g, "font.size", 14);
    EXPECT_EQ(g.GetFont()->Size, 14);
    CallMethod(&g, "start");
    EXPECT_EQ(g.Starts, 1);
}

} // namespace
