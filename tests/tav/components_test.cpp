/*
 * Tests property copying between option objects and the accent-coloured panel. Two registered
 * option classes share some property names that differ in case, type or enumeration order. Assign
 * in each direction shows copying by name with conversion, while events and unmatched names are
 * skipped. The tests also check the errors for a foreign source and for an unknown enumeration
 * name. The panel tests replace the accent source with a fixture member, paint on a green form and
 * read the pixel at the panel's centre.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/exceptions.h"
#include "platform/core/form_reader.h"
#include "platform/ui/forms.h"
#include "tav/components.h"
#include "tav/visual/panels.h"

using namespace platform;
using tav::CAccentColor;
using tav::CPanel;
using tav::TMPersistent;

namespace {

enum TFirstKind : std::uint8_t { fkOne, fkTwo, fkShared };
PLATFORM_ENUM(TFirstKind, "fkOne", "fkTwo", "fkShared")
// The same names in another order: copying goes by name, not by ordinal.
enum TSecondKind : std::uint8_t { skOther, fkShared2, fkTwo2 };
// Registers the second enumeration under names whose order differs from TFirstKind: "fkShared" is
// ordinal 1 here but 2 there.
const TEnumInfo& SecondKindNames()
{
    static const TEnumInfo info("TSecondKind", {"skOther", "fkShared", "fkTwo"});
    return info;
}

// Two option classes with some properties in common.
class TFirstOptions : public TMPersistent {
    PLATFORM_CLASS(TFirstOptions, TMPersistent)
public:
    using TMPersistent::TMPersistent;
    // Registers each property's name, getter and setter. These names are what Assign matches on.
    static void DefineProperties(TClassBuilder<TFirstOptions>& c)
    {
        c.Integer("Size", &TFirstOptions::Size, &TFirstOptions::Size);
        c.String("Text", &TFirstOptions::Text, &TFirstOptions::Text);
        c.Boolean("OnlyFirst", &TFirstOptions::OnlyFirst, &TFirstOptions::OnlyFirst);
        c.Enum("Kind", &TFirstOptions::Kind, &TFirstOptions::Kind);
        c.Integer("Number", &TFirstOptions::Number, &TFirstOptions::Number);
        c.Event("OnChange", &TFirstOptions::OnChange);
    }
    int Size = 0;
    std::string Text;
    bool OnlyFirst = false;
    TFirstKind Kind = fkOne;
    int Number = 0;
    TNotifyEvent OnChange;
};

class TSecondOptions : public TMPersistent {
    PLATFORM_CLASS(TSecondOptions, TMPersistent)
public:
    using TMPersistent::TMPersistent;
    static void DefineProperties(TClassBuilder<TSecondOptions>& c)
    {
        // Upper-case name, so the copy of Size must match names without regard to case.
        c.Integer("SIZE", &TSecondOptions::Size, &TSecondOptions::Size);
        c.String("Text", &TSecondOptions::Text, &TSecondOptions::Text);
        c.Boolean("OnlySecond", &TSecondOptions::OnlySecond, &TSecondOptions::OnlySecond);
        c.Enum("Kind", &TSecondOptions::Kind, &TSecondOptions::Kind, SecondKindNames());
        // Same name, text instead of a number.
        c.String("Number", &TSecondOptions::Number, &TSecondOptions::Number);
        c.Event("OnChange", &TSecondOptions::OnChange);
    }
    int Size = 0;
    std::string Text;
    bool OnlySecond = false;
    TSecondKind Kind = skOther;
    std::string Number;
    TNotifyEvent OnChange;
};

PLATFORM_DEFINE_CLASS(TFirstOptions)
PLATFORM_DEFINE_CLASS(TSecondOptions)

} // namespace

TEST(MPersistent, AssignCopiesOnlyPropertiesWithEqualNames)
{
    TFirstOptions first(nullptr);
    first.Size = 12;
    first.Text = "Hello";
    first.OnlyFirst = true;
    first.Kind = fkShared;
    first.Number = 42;
    TSecondOptions second(nullptr);
    second.OnlySecond = true;
    bool handlerKept = false;
    second.OnChange = [&](TObject*) { handlerKept = true; };

    // The source is a different class, so only properties found by name in both are copied.
    second.Assign(&first);
    EXPECT_EQ(second.Size, 12); // names compare without regard to case
    EXPECT_EQ(second.Text, "Hello");
    EXPECT_TRUE(second.OnlySecond); // no counterpart: untouched
    // The value 2 (fkShared) travels as its name and lands on ordinal 1, fkShared2.
    EXPECT_EQ(second.Kind, fkShared2);
    // The integer becomes its decimal text because the target property is a string.
    EXPECT_EQ(second.Number, "42");
    // Events are not option values: the handler stays.
    ASSERT_TRUE(second.OnChange);
    second.OnChange(nullptr);
    EXPECT_TRUE(handlerKept);

    // And back.
    second.Kind = fkTwo2;
    second.Text = "Back";
    first.Assign(&second);
    // fkTwo2, ordinal 2 named "fkTwo", maps back to fkTwo, ordinal 1.
    EXPECT_EQ(first.Kind, fkTwo);
    EXPECT_EQ(first.Text, "Back");
    EXPECT_TRUE(first.OnlyFirst);
}

TEST(MPersistent, OwnerHasPropertyAndForeignSources)
{
    TFirstOptions owner(nullptr);
    TSecondOptions options(&owner);
    EXPECT_EQ(options.Owner(), &owner);
    // Owner and GetOwner both return the object passed to the constructor.
    EXPECT_EQ(options.GetOwner(), &owner);
    EXPECT_TRUE(options.HasProperty("OnlySecond"));
    EXPECT_TRUE(options.HasProperty("onlysecond"));
    EXPECT_FALSE(options.HasProperty("OnlyFirst"));

    // A source that is not an option object goes to the base, which refuses it.
    TStreamedFont font;
    EXPECT_THROW(options.Assign(&font), EConvertError);

    // An enumeration name the target does not know is a clear error.
    TFirstOptions first(nullptr);
    first.Kind = fkOne;
    // "fkOne" is not among the second class's names, so the whole Assign fails instead of picking
    // an ordinal.
    EXPECT_THROW(options.Assign(&first), EPropertyError);
}

namespace {

class PanelFixture : public testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts with an empty accent cache, forced refreshes and a source that returns
        // the current member value, so tests can change the accent between calls. TearDown undoes
        // all three.
        tav::ResetAccentCache();
        tav::ForceAccentRefresh = true;
        tav::SetAccentColorSource([this] { return accent; });
        form = new TForm(Application().Root());
        form->SetBounds(0, 0, 200, 100);
        form->SetColor(0x00FF00);
        panel = new CPanel(form);
        panel->SetParent(form);
        panel->SetBounds(10, 10, 50, 30);
    }
    void TearDown() override
    {
        delete form;
        Application().ProcessMessages();
        tav::ForceAccentRefresh = false;
        tav::SetAccentColorSource(nullptr);
        tav::ResetAccentCache();
    }
    TColor PanelPixel()
    {
        Application().ProcessMessages();
        form->PaintNow();
        // The point (35, 25) is the middle of the panel's bounds, which run from 10..60 across and
        // 10..40 down.
        return form->BackBuffer().Canvas().Pixel(35, 25);
    }

    // An ARGB value: the panel takes only the low 24 bits, as the 0x2040E0 checks show.
    std::optional<std::uint32_t> accent = 0xFF2040E0u;
    TForm* form = nullptr;
    CPanel* panel = nullptr;
};

} // namespace

TEST_F(PanelFixture, NoBevelsAndNoAccentByDefault)
{
    EXPECT_EQ(panel->BevelOuter(), bvNone);
    EXPECT_EQ(panel->BevelKind(), bkNone);
    EXPECT_EQ(panel->UseAccentColor(), CAccentColor::None);
    panel->SetParentColor(true);
    form->Show();
    // With ParentColor the panel paints the form's green.
    EXPECT_EQ(PanelPixel(), 0x00FF00);
    // No bevel line at the edge either.
    EXPECT_EQ(form->BackBuffer().Canvas().Pixel(10, 10), 0x00FF00);
}

TEST_F(PanelFixture, UseAccentColorFollowsTheSystemAccent)
{
    panel->SetParentColor(true);
    // With the parent's background the panel would show the form, whatever its colour.
    panel->SetParentBackground(false);
    form->Show();
    panel->SetUseAccentColor(CAccentColor::Accent);
    // Choosing an accent mode turns ParentColor off, so the accent is not replaced by the parent's
    // colour.
    EXPECT_FALSE(panel->ParentColor());
    EXPECT_EQ(panel->Color(), 0x2040E0);
    EXPECT_EQ(PanelPixel(), 0x2040E0);

    // The accent changes: the next invalidation takes it.
    accent = 0xFF10A050u;
    // Invalidate alone makes the panel read the source again. No other setter is called.
    panel->Invalidate();
    EXPECT_EQ(panel->Color(), 0x10A050);
    EXPECT_EQ(PanelPixel(), 0x10A050);

    panel->SetUseAccentColor(CAccentColor::AccentCustom);
    EXPECT_EQ(panel->Color(), tav::CustomAccentColor);

    // None leaves the colour alone from then on.
    panel->SetUseAccentColor(CAccentColor::None);
    accent = 0xFF000000u;
    panel->Invalidate();
    EXPECT_EQ(panel->Color(), tav::CustomAccentColor);
}

TEST(CPanelStreaming, FormFileSetsUseAccentColor)
{
    TForm form(nullptr);
    LoadForm(&form,
             "object F: TForm\n"
             "  object TitleBar: CPanel\n"
             "    Align = alTop\n"
             "    Height = 30\n"
             "    UseAccentColor = AccentAdjust\n"
             "  end\n"
             "end\n",
             "panel.dfm");
    auto* panel = dynamic_cast<CPanel*>(form.FindComponent("TitleBar"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->UseAccentColor(), CAccentColor::AccentAdjust);
    // Reading UseAccentColor from the stream also turns ParentColor off, as the setter does.
    EXPECT_FALSE(panel->ParentColor());
}
