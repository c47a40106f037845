/*
 * Tests the reflection layer on the test classes. Covered are case-insensitive lookup of published
 * properties, dotted paths into sub-objects, and the error text for broken paths. Values are
 * checked and converted by property kind, class-typed properties accept only matching objects, and
 * defaults decide IsStored. Also covered are inherited property tables, class lookup and creation
 * by name, calling and binding methods by name, and the text forms of sets, identifiers and
 * Variants. The fixture gives each test a fresh ownerless gauge after registering the test colors.
 */
#include "platform/core/component.h"
#include "platform/core/exceptions.h"
#include "platform/core/reflection.h"

#include "test_classes.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;
using namespace core_test;

class Reflection : public ::testing::Test {
protected:
    void SetUp() override { RegisterTestColors(); }
    TTestGauge gauge{nullptr};
};

TEST_F(Reflection, LookupIgnoresCase)
{
    // Each spelling writes and reads 17 and then resets to 0, so a later spelling cannot pass on a
    // leftover value.
    for (const char* path : {"Position", "position", "POSITION", "pOsItIoN"}) {
        SCOPED_TRACE(path);
        SetPropValue(&gauge, path, 17);
        EXPECT_EQ(GetPropValue(&gauge, path).AsInteger(), 17);
        SetPropValue(&gauge, path, 0);
    }
    EXPECT_TRUE(IsPublishedProp(&gauge, "FONT"));
    // A prefix of a property name is not a match.
    EXPECT_FALSE(IsPublishedProp(&gauge, "Positio"));
    // Lookup ignores case but returns the declared spelling.
    EXPECT_EQ(FindPropInfo(&gauge, "onchange")->Name, "OnChange");
}

TEST_F(Reflection, DottedPathsReachSubObjects)
{
    SetPropValue(&gauge, "Font.Size", 14);
    EXPECT_EQ(gauge.GetFont()->Size, 14);
    SetPropValue(&gauge, "font.SIZE", 15);
    EXPECT_EQ(GetPropValue(&gauge, "Font.Size").AsInteger(), 15);
    SetPropValue(&gauge, "Margins.Left", 8);
    EXPECT_EQ(gauge.GetMargins()->Left, 8);
    // A set may be assigned as bracketed text.
    SetPropValue(&gauge, "Font.Style", "[fsBold, fsUnderline]");
    EXPECT_EQ(gauge.GetFont()->Style, (TFontStyles{fsBold, fsUnderline}));

    // Resolving a path yields the object that holds the last segment, here the font, together with
    // that segment's property info.
    TPropTarget target = ResolvePropPath(&gauge, "Font.Size");
    EXPECT_EQ(target.Instance, gauge.GetFont());
    EXPECT_EQ(target.Prop->Kind, TTypeKind::Integer);
}

TEST_F(Reflection, BrokenPathsNameThePart)
{
    struct Case {
        const char* path;
        const char* message;
    } cases[] = {
        {"Font.Sise", "Property Sise does not exist in TTestFont"},
        {"Fnt.Size", "Property Fnt does not exist in TTestGauge"},
        {"Position.Size", "Property Position is not an object, so Position.Size cannot be reached"},
        {"Buddy.Position", "Property Buddy is not assigned, so Buddy.Position cannot be reached"},
        {"Font.", "Property  does not exist in TTestFont"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            // The value never matters here: the path is rejected before any conversion.
            SetPropValue(&gauge, c.path, 1);
            ADD_FAILURE() << "no error";
        } catch (const EPropertyError& e) {
            // The message names the failing segment and the class searched. For "Font." the empty
            // segment leaves two spaces after "Property".
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST_F(Reflection, ValuesAreCheckedAgainstThePropertyKind)
{
    // Worked cases: Kind takes "pie" to ordinal 1 and "NEEDLE" to 2, accepts ordinal 1 but refuses
    // 3. Styles "[fsItalic,fsBold]" gives bits 3, and 1u << 4 has no member, so it is refused.
    // Position takes 0xFFFFFFFF as -1, but 1 << 32 does not fit and is refused.
    struct Case {
        const char* path;
        Variant value;
        bool ok;
        Variant stored; // what reading back gives
    } cases[] = {
        {"Kind", Variant::Ident("pie"), true, Variant(1)},
        {"Kind", "NEEDLE", true, Variant(2)},
        {"Kind", 1, true, Variant(1)},
        {"Kind", 3, false, {}},
        {"Kind", "Donut", false, {}},
        {"State", Variant::Ident("cicgrayed"), true, Variant(2)},
        {"Smooth", Variant::Ident("FALSE"), true, Variant(false)},
        {"Smooth", Variant::Ident("Yes"), false, {}},
        {"Smooth", 2, false, {}},
        {"Styles", "[fsItalic,fsBold]", true, Variant::SetBits(3)},
        {"Styles", "[]", true, Variant::SetBits(0)},
        {"Styles", Variant(Variant::List{Variant::Ident("FSSTRIKEOUT")}), true,
         Variant::SetBits(8)},
        {"Styles", "[fsBold, fsWide]", false, {}},
        {"Styles", "fsBold", false, {}},
        {"Styles", Variant::SetBits(1u << 4), false, {}},
        {"Ratio", 2, true, Variant(2.0)},
        {"Ratio", 0.25, true, Variant(0.25)},
        {"Ratio", Variant::Ident("half"), false, {}},
        {"Caption", "text", true, Variant("text")},
        {"Caption", 5, false, {}},
        {"Caption", Variant::Ident("text"), false, {}},
        {"Position", std::int64_t(0xFFFFFFFF), true, Variant(-1)},
        {"Position", std::int64_t(1) << 32, false, {}},
        {"Position", 1.5, false, {}},
        {"Position", Variant::Ident("clRed"), false, {}}, // no identifier table for Position
        {"Color", Variant::Ident("clbtnface"), true, Variant(std::int32_t(0xFF00000F))},
        {"Color", Variant::Ident("clPurple"), false, {}},
        {"Big", std::int64_t(1) << 40, true, Variant(std::int64_t(1) << 40)},
        {"Data", Variant(Variant::Bytes{1, 2}), true, Variant(Variant::Bytes{1, 2})},
        {"Data", "0102", false, {}},
        {"Lines", Variant::Strings({"a", "b"}), true, Variant::Strings({"a", "b"})},
        {"Lines", Variant(Variant::List{Variant(1)}), false, {}},
        {"Margins", Variant(nullptr), false, {}}, // read-only
    };
    // Accepted cases must read back as the stored Variant; refused ones must throw EPropertyError.
    for (const Case& c : cases) {
        // The trace shows the path and the value's text form, so a failing row can be identified.
        SCOPED_TRACE(std::string(c.path) + " = " + c.value.ToString());
        if (c.ok) {
            SetPropValue(&gauge, c.path, c.value);
            EXPECT_EQ(GetPropValue(&gauge, c.path), c.stored);
        } else {
            EXPECT_THROW(SetPropValue(&gauge, c.path, c.value), EPropertyError);
        }
    }
}

TEST_F(Reflection, ClassPropertiesTakeOnlyMatchingObjects)
{
    TTestGauge other(nullptr);
    // Buddy accepts a TTestGauge object and the identifier nil; a plain TComponent is refused
    // because its class does not match.
    SetPropValue(&gauge, "Buddy", Variant(&other));
    EXPECT_EQ(gauge.GetBuddy(), &other);
    SetPropValue(&gauge, "Buddy", Variant::Ident("nil"));
    EXPECT_EQ(gauge.GetBuddy(), nullptr);
    TComponent plain(nullptr);
    EXPECT_THROW(SetPropValue(&gauge, "Buddy", Variant(&plain)), EPropertyError);

    TTestFont big;
    big.Size = 30;
    SetPropValue(&gauge, "Font", Variant(&big)); // the setter assigns, the object stays
    EXPECT_EQ(gauge.GetFont()->Size, 30);
    // The gauge keeps its own font object; only the size was copied from big.
    EXPECT_NE(gauge.GetFont(), &big);
}

TEST_F(Reflection, DefaultsDecideWhatIsStored)
{
    const TPropInfo* position = FindPropInfo(&gauge, "Position");
    const TPropInfo* kind = FindPropInfo(&gauge, "Kind");
    const TPropInfo* caption = FindPropInfo(&gauge, "Caption");
    const TPropInfo* name = FindPropInfo(&gauge, "Name");
    // Both still equal their defaults, so neither is stored; changing them below makes both
    // stored.
    EXPECT_FALSE(position->IsStored(&gauge));
    EXPECT_FALSE(kind->IsStored(&gauge));
    EXPECT_TRUE(caption->IsStored(&gauge)); // no default: always stored
    EXPECT_FALSE(name->IsStored(&gauge));   // written in the object header instead
    gauge.SetPosition(3);
    gauge.Kind = TGaugeKind::Pie;
    EXPECT_TRUE(position->IsStored(&gauge));
    EXPECT_TRUE(kind->IsStored(&gauge));
}

TEST_F(Reflection, TablesAreInheritedInOrder)
{
    // Panel inherits TTestControl, while the gauge is not a control, though both are components.
    const TClassInfo& panel = TTestPanel::StaticClass();
    EXPECT_TRUE(panel.InheritsFrom(TTestControl::StaticClass()));
    EXPECT_TRUE(panel.InheritsFrom<TComponent>());
    EXPECT_FALSE(TTestGauge::StaticClass().InheritsFrom<TTestControl>());
    EXPECT_NE(panel.FindProperty("Tag"), nullptr);
    EXPECT_NE(panel.FindProperty("Position"), nullptr);
    // Properties lists the root class's entries first, so Name and Tag come before the panel's
    // Position.
    auto all = panel.Properties();
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(all[0]->Name, "Name"); // root class first
    EXPECT_EQ(all[1]->Name, "Tag");
    EXPECT_EQ(all[2]->Name, "Position");
}

TEST_F(Reflection, ClassesAreFoundAndCreatedByName)
{
    // Class lookup ignores case. GetClass returns null for an unknown name, while FindClass
    // throws.
    EXPECT_EQ(&FindClass("ttestpanel"), &TTestPanel::StaticClass());
    EXPECT_EQ(GetClass("TNoSuchThing"), nullptr);
    EXPECT_THROW(FindClass("TNoSuchThing"), EClassNotFound);
    EXPECT_THROW(CreateComponent("TTestFont", nullptr), EClassNotFound); // not a component

    TComponentPtr<TComponent> owner(new TComponent(nullptr));
    // The new component is registered with its owner, which is why ComponentCount becomes 1.
    TComponent* created = CreateComponent("TTestPanel", owner.get());
    EXPECT_EQ(created->Owner(), owner.get());
    EXPECT_EQ(created->ClassName(), "TTestPanel");
    EXPECT_TRUE(created->Is<TTestControl>());
    EXPECT_EQ(owner->ComponentCount(), 1);
}

TEST_F(Reflection, MethodsAreCalledAndBoundByName)
{
    // CallMethod ignores case. It throws EPropertyError for an unknown method and for one that
    // needs arguments.
    CallMethod(&gauge, "START");
    EXPECT_EQ(gauge.Starts, 1);
    EXPECT_THROW(CallMethod(&gauge, "Stop"), EPropertyError);
    EXPECT_THROW(CallMethod(&gauge, "Reset"), EPropertyError); // takes an argument

    // A handler fits an event only with the same parameters.
    TTestGauge handlerOwner(nullptr);
    // The handler runs on handlerOwner, not on the gauge, so handlerOwner's Starts is the count
    // that moves.
    SetPropValue(&gauge, "OnChange", Variant(MethodByName(&handlerOwner, "handlechange")));
    ASSERT_TRUE(gauge.OnChange);
    gauge.OnChange(&gauge);
    EXPECT_EQ(handlerOwner.Starts, 1);
    SetPropValue(&gauge, "OnStep", Variant(MethodByName(&handlerOwner, "HandleStep")));
    ASSERT_TRUE(gauge.OnStep);
    gauge.OnStep(&gauge, 5);
    // Starts goes from 1 to 6 after a step of 5, matching a HandleStep that adds its argument.
    EXPECT_EQ(handlerOwner.Starts, 6);
    // Each of these has a parameter list other than OnChange's, so binding must be refused.
    for (const char* misfit : {"Start", "Reset", "HandleStep"}) {
        SCOPED_TRACE(misfit);
        EXPECT_THROW(SetPropValue(&gauge, "OnChange", Variant(MethodByName(&handlerOwner, misfit))),
                     EPropertyError);
    }
    // An empty Variant clears the event.
    SetPropValue(&gauge, "OnChange", Variant());
    EXPECT_FALSE(gauge.OnChange);
}

TEST(ReflectionText, SetsAndIdentifiersRoundTrip)
{
    RegisterTestColors();
    const TEnumInfo& styles = EnumInfoOf<TFontStyle>();
    // Bit 0 is fsBold and bit 2 is fsUnderline, so 0b101 prints as both. Parsing ignores spaces
    // and order.
    EXPECT_EQ(SetToString(styles, 0b101), "[fsBold, fsUnderline]");
    EXPECT_EQ(SetToString(styles, 0), "[]");
    EXPECT_EQ(StringToSet(styles, " [ fsUnderline , fsBold ] "), 0b101u);
    // An empty element between commas is refused, not skipped.
    EXPECT_THROW(StringToSet(styles, "[fsBold,,fsItalic]"), EPropertyError);
    EXPECT_EQ(EnumName(TGaugeKind::Needle), "Needle");
    std::int64_t v = 0;
    // The type name is matched without case, and CLRED finds clRed's value 0x0000FF.
    EXPECT_TRUE(IdentToInt("ttestcolor", "CLRED", v));
    EXPECT_EQ(v, 0x0000FF);
    std::string ident;
    EXPECT_TRUE(IntToIdent("TTestColor", 0xFFFFFF, ident));
    EXPECT_EQ(ident, "clWhite");
}

TEST(VariantConversion, NumbersBooleansAndTextConvertOtherKindsRefuse)
{
    // A leading $ marks hexadecimal, so "$1F" is 31.
    EXPECT_EQ(Variant("$1F").AsInteger(), 31);
    EXPECT_EQ(Variant("-12").AsInteger(), -12);
    EXPECT_DOUBLE_EQ(Variant("2.5").AsFloat(), 2.5);
    EXPECT_TRUE(Variant("TRUE").AsBoolean());
    EXPECT_EQ(Variant(3.0).AsInteger(), 3);
    // A float converts to an integer only without a fraction. Trailing text and a 20-digit value
    // that overflows 64 bits are refused.
    EXPECT_THROW(Variant(3.5).AsInteger(), EConvertError);
    EXPECT_THROW(Variant("12abc").AsInteger(), EConvertError);
    EXPECT_THROW(Variant("99999999999999999999").AsInteger(), EConvertError);
    EXPECT_THROW(Variant(Variant::Bytes{1}).AsString(), EConvertError);
    // Strings print quoted with inner quotes doubled, floats in their shortest form, and bytes as
    // hex inside braces.
    EXPECT_EQ(Variant("it's").ToString(), "'it''s'");
    EXPECT_EQ(Variant(0.1).ToString(), "0.1");
    EXPECT_EQ(Variant(Variant::Bytes{0xAB, 0x01}).ToString(), "{AB01}");
}

} // namespace
