/*
 * Tests the kfx colour sets and colour helpers. TColorHost is a graphic control that is also an
 * FXControl. It owns one set of each kind and registers them as CustomColors, CustomButtonColors
 * and CustomOtherColors, so form text can set them by dotted name. It counts UpdateTheme calls,
 * which is how the tests see a set notify its owner. The tests cover defaults, loading HostForm,
 * which writes notify, Assign and LoadFrom between sets, theme-specific state sets, and a table of
 * colour helper results.
 */
#include <gtest/gtest.h>

#include <memory>

#include "kfx/colors.h"
#include "kfx/utilities.h"
#include "platform/core/exceptions.h"
#include "platform/core/form_reader.h"
#include "platform/ui/forms.h"

using namespace kfx;
using platform::TColor;

namespace {

// A fluent control with the three streamed custom colour sets; it counts its updates.
class TColorHost : public platform::TGraphicControl, public FXControl {
    PLATFORM_CLASS(TColorHost, platform::TGraphicControl)
public:
    // Each entry returns the host's own set object, whose properties the form reader then sets by
    // name.
    static void DefineProperties(platform::TClassBuilder<TColorHost>& c)
    {
        c.Class("CustomColors", [](TColorHost* h) { return h->colors.get(); });
        c.Class("CustomButtonColors", [](TColorHost* h) { return h->buttonColors.get(); });
        c.Class("CustomOtherColors", [](TColorHost* h) { return h->otherColors.get(); });
    }
    // Each set gets this host as owner, which is how a write reaches UpdateTheme in
    // WritesNotifyTheOwnerByTheirRules.
    explicit TColorHost(platform::TComponent* owner)
        : platform::TGraphicControl(owner), colors(std::make_unique<FXCompleteColorSets>(this)),
          buttonColors(std::make_unique<FXColorStateSets>(this)),
          otherColors(std::make_unique<FXSingleColorStateSets>(this))
    {}
    bool IsContainer() override { return false; }
    // Counts calls and ignores the theme flag.
    void UpdateTheme(bool) override { ++updates; }
    TColor Background() override { return 0; }

    std::unique_ptr<FXCompleteColorSets> colors;
    std::unique_ptr<FXColorStateSets> buttonColors;
    std::unique_ptr<FXSingleColorStateSets> otherColors;
    int updates = 0;
};
PLATFORM_DEFINE_CLASS(TColorHost)

const char* const HostForm = R"(object ColorForm: TForm
  object Host: TColorHost
    CustomColors.Enabled = True
    CustomColors.Accent = 13924352
    CustomColors.LightBackGround = clWhite
    CustomColors.LightForeGround = 1776410
    CustomColors.DarkBackGround = 2105376
    CustomColors.DarkForeGround = clWhite
    CustomColors.LightBackGroundInterior = 16514043
    CustomColors.DarkBackGroundInterior = 2829099
    CustomButtonColors.Enabled = True
    CustomButtonColors.Accent = clBlack
    CustomButtonColors.LightBackgroundNone = 1
    CustomButtonColors.LightBackgroundHover = 2
    CustomButtonColors.LightBackgroundPress = 3
    CustomButtonColors.LightForeGroundNone = 4
    CustomButtonColors.LightForeGroundHover = 5
    CustomButtonColors.LightForeGroundPress = 6
    CustomButtonColors.DarkBackGroundNone = 7
    CustomButtonColors.DarkBackGroundHover = 8
    CustomButtonColors.DarkBackGroundPress = 9
    CustomButtonColors.DarkForeGroundNone = 10
    CustomButtonColors.DarkForeGroundHover = 11
    CustomButtonColors.DarkForeGroundPress = 12
    CustomOtherColors.LightNone = clBlack
    CustomOtherColors.LightHover = clBlack
    CustomOtherColors.LightPress = clBlack
    CustomOtherColors.DarkNone = 21
    CustomOtherColors.DarkHover = 22
    CustomOtherColors.DarkPress = 23
  end
end
)";

} // namespace

TEST(ColorSetsTest, ConstructorDefaults)
{
    // The flag picks the focus variant, whose backgrounds are 0xFBFBFB and 0x2B2B2B instead of
    // 0xF3F3F3 and 0x202020.
    const FXColorSets plain(false), focus(true);
    EXPECT_EQ(plain.Accent(), 0xD47800);
    EXPECT_EQ(plain.LightBackGround(), 0xF3F3F3);
    EXPECT_EQ(plain.DarkBackGround(), 0x202020);
    EXPECT_EQ(plain.LightForeGround(), 0x1B1B1A);
    EXPECT_EQ(plain.DarkForeGround(), 0xFFFFFF);
    EXPECT_EQ(focus.LightBackGround(), 0xFBFBFB);
    EXPECT_EQ(focus.DarkBackGround(), 0x2B2B2B);
    EXPECT_FALSE(plain.Enabled());

    // A complete set has the plain backgrounds, and interiors equal to the focus backgrounds.
    const FXCompleteColorSets complete;
    EXPECT_EQ(complete.LightBackGround(), 0xF3F3F3);
    EXPECT_EQ(complete.LightBackGroundInterior(), 0xFBFBFB);
    EXPECT_EQ(complete.DarkBackGroundInterior(), 0x2B2B2B);

    const FXColorStateSets states;
    // The first flag picks the dark theme and the second the foreground. The dark FXColorStateSet
    // in StateSetsLoadTheirTheme returns these same values.
    EXPECT_EQ(states.GetColor(true, true, FXControlState::Press), 0xCECECE);
    EXPECT_EQ(states.GetColor(false, false, FXControlState::None), 0x8B8B8B);
    EXPECT_EQ(states.GetColor(true, false, FXControlState::Hover), 0xB7B5B3);
    EXPECT_EQ(states.GetColor(false, true, FXControlState::Press), 0x878787);
    // With an explicit nullptr owner, the set starts at 0 where the default constructor has its
    // table.
    const FXColorStateSets owned(nullptr);
    EXPECT_EQ(owned.GetColor(true, true, FXControlState::Press), 0);
    EXPECT_EQ(owned.Accent(), 0);

    const FXSingleColorStateSets single;
    EXPECT_EQ(single.GetColor(false, FXControlState::Hover), 0x9F9F9F);
    EXPECT_EQ(single.GetColor(true, FXControlState::Press), 0x8D8987);
    EXPECT_EQ(FXSingleColorStateSets(nullptr).GetColor(true, FXControlState::None), 0);
}

TEST(ColorSetsTest, FormFileLoadsTheOddSpellingsWithoutNotifying)
{
    auto* form = new platform::TForm(platform::Application().Root());
    // LoadForm creates Host as a TColorHost from the class name in the text, then sets each dotted
    // property on the registered sets.
    platform::LoadForm(form, HostForm, "colors.dfm");
    auto* host = dynamic_cast<TColorHost*>(form->FindComponent("Host"));
    ASSERT_NE(host, nullptr);
    // None of the 28 property writes in the text reaches UpdateTheme, although the names mix
    // BackGround and Background spellings.
    EXPECT_EQ(host->updates, 0);
    EXPECT_TRUE(host->colors->Enabled());
    EXPECT_EQ(host->colors->LightBackGround(), 0xFFFFFF);
    EXPECT_EQ(host->colors->DarkBackGround(), 2105376);
    EXPECT_EQ(host->colors->LightBackGroundInterior(), 16514043);
    // Button colours fill indices 0 to 11 in the listed order and hold 1 to 12.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(host->buttonColors->GetColorIndex(i), i + 1);
    // Dark foreground Press reads index 11, loaded from DarkForeGroundPress as 12.
    EXPECT_EQ(host->buttonColors->GetColor(true, true, FXControlState::Press), 12);
    // Dark Hover gives DarkHover, 22.
    EXPECT_EQ(host->otherColors->GetColor(true, FXControlState::Hover), 22);
    delete form;
}

TEST(ColorSetsTest, WritesNotifyTheOwnerByTheirRules)
{
    TColorHost host(nullptr);
    auto& sets = *host.colors;
    auto& states = *host.buttonColors;
    auto& single = *host.otherColors;
    struct Step {
        const char* what;
        std::function<void()> write;
        int updates; // the host's count after the write
    };
    // The counts show the rules in these steps. Indexed writes on the complete set notify even
    // when the value is equal or the index out of range. Enabled notifies only on a change. State
    // index writes notify even when equal. Accent writes on the state sets do not notify.
    const Step steps[] = {
        {"indexed colour", [&] { sets.SetColor(1, 0x123456); }, 1},
        {"same indexed colour again", [&] { sets.SetColor(1, 0x123456); }, 2},
        {"index out of range", [&] { sets.SetColor(9, 1); }, 3},
        {"interior", [&] { sets.SetDarkBackGroundInterior(7); }, 4},
        {"Enabled on", [&] { sets.SetEnabled(true); }, 5},
        {"Enabled unchanged", [&] { sets.SetEnabled(true); }, 5},
        {"state colour", [&] { states.SetColorIndex(11, 5); }, 6},
        {"same state colour", [&] { states.SetColorIndex(11, 5); }, 7},
        {"state accent", [&] { states.SetAccent(3); }, 7},
        {"single colour", [&] { single.SetColorIndex(5, 9); }, 8},
        {"single accent", [&] { single.SetAccent(3); }, 8},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.write();
        EXPECT_EQ(host.updates, s.updates);
    }
    EXPECT_EQ(sets.LightBackGround(), 0x123456);
    EXPECT_EQ(states.GetColorIndex(11), 5);
    // Index 12, past the twelve state colours, reads 0.
    EXPECT_EQ(states.GetColorIndex(12), 0);

    // An owner that is no fluent control, and no owner, hear nothing and break nothing.
    platform::TComponent plain(nullptr);
    // An owner that is not an FXControl, and no owner at all, both take writes; the test only
    // needs these calls to return.
    FXColorSets other(&plain);
    other.SetColor(0, 1);
    FXColorSets orphan;
    orphan.SetColor(0, 1);
}

TEST(ColorSetsTest, AssignCopiesPropertiesByName)
{
    FXColorSets from;
    from.SetEnabled(true);
    from.SetColor(0, 0x010203);
    FXColorSets to;
    // Assign copies Enabled and the indexed colours, and index 0 reads back as the accent.
    to.Assign(&from);
    EXPECT_TRUE(to.Enabled());
    EXPECT_EQ(to.Accent(), 0x010203);

    FXCompleteColorSets completeSets;
    completeSets.SetDarkBackGroundInterior(0x0A0B0C);
    // true selects the dark theme, so the set takes the dark background and dark interior.
    FXCompleteColorSet complete(&completeSets, true);
    EXPECT_EQ(complete.BackGroundInterior(), 0x0A0B0C);
    EXPECT_EQ(complete.BackGround(), 0x202020);
    FXColorSet plain;
    // A plain set keeps accent, background and foreground from the complete set, here the dark
    // defaults.
    plain.Assign(&complete);
    EXPECT_EQ(plain.Accent(), 0xD47800);
    EXPECT_EQ(plain.BackGround(), 0x202020);
    EXPECT_EQ(plain.ForeGround(), 0xFFFFFF);

    // A plain set never touches the interior of a complete one.
    FXCompleteColorSet kept;
    kept.SetBackGroundInterior(0x555555);
    // false loads from's light theme: the background resets to 0xF3F3F3 while the interior keeps
    // 0x555555.
    kept.LoadFrom(&from, false);
    EXPECT_EQ(kept.BackGroundInterior(), 0x555555);
    EXPECT_EQ(kept.BackGround(), 0xF3F3F3);

    platform::TComponent notASet(nullptr);
    // A component that is not a colour set throws EConvertError.
    EXPECT_THROW(to.Assign(&notASet), platform::EConvertError);
}

TEST(ColorSetsTest, StateSetsLoadTheirTheme)
{
    FXColorStateSets sets;
    const FXColorStateSet dark(&sets, true);
    EXPECT_EQ(dark.GetColor(false, FXControlState::Hover), 0xB7B5B3);
    EXPECT_EQ(dark.GetColor(true, FXControlState::Press), 0xCECECE);
    EXPECT_EQ(dark.Accent(), 0xD47800);

    FXSingleColorStateSets singles;
    FXSingleColorStateSet light(&singles, false);
    EXPECT_EQ(light.GetColor(FXControlState::Press), 0x757575);
    FXSingleColorStateSet copy(1, 2, 3);
    copy.SetAccent(4);
    // CopyFrom takes colours and accent from copy: None reads 1 and the accent 4.
    light.CopyFrom(&copy);
    EXPECT_EQ(light.GetColor(FXControlState::None), 1);
    EXPECT_EQ(light.Accent(), 4);
}

TEST(ColorHelpersTest, Table)
{
    // Lightening clamps each channel at 0xFF, and darkening clamps at 0.
    EXPECT_EQ(ChangeColorLight(0xF3F3F3, 50), 0xFFFFFF);
    EXPECT_EQ(ChangeColorLight(0x000000, -25), 0x000000);
    // The alpha weights the second colour out of 255: 255 * 128 / 255 = 128, which is 0x80.
    EXPECT_EQ(ColorBlend(0x000000, 0xFFFFFF, 128), 0x808080);
    // The two directions differ: 0 toward 0x0A by 100 gives 3, and 0x0A toward 0 gives 7, so the
    // result depends on argument order.
    EXPECT_EQ(ColorBlend(0x000000, 0x0A0A0A, 100), 0x030303);
    EXPECT_EQ(ColorBlend(0x0A0A0A, 0x000000, 100), 0x070707);
    // Alpha 0 returns the first colour exactly and 255 the second.
    EXPECT_EQ(ColorBlend(0x123456, 0xABCDEF, 0), 0x123456);
    EXPECT_EQ(ColorBlend(0x123456, 0xABCDEF, 255), 0xABCDEF);
    EXPECT_EQ(GetColorLuminance(0xD47800), 110);
    // The accent's contrast background is the light background, and the light background's is the
    // dark one.
    EXPECT_EQ(GetContrastBackground(0xD47800), 0xF3F3F3);
    EXPECT_EQ(GetContrastBackground(0xF3F3F3), 0x202020);
    // Grayscale gives one value to all three channels: 0x14 for 0x0A1420.
    EXPECT_EQ(GetColorGrayscale(0x0A1420), 0x141414);
}
