/*
 * Registers the properties of the two test classes with the platform's class builder and checks
 * the path helpers from tav/animation/utils.h against them. A dotted path such as Font.Size is
 * walked through class-valued properties to the object that owns the last name. That object is
 * then read, written or asked for its type kind. Names match without regard to case, and a path
 * that cannot be followed raises EPropertyError.
 */
#include <gtest/gtest.h>

#include "platform/core/exceptions.h"
#include "tav/animation/utils.h"
#include "tests/tav/animation/animation_test_support.h"

using namespace tav;
using platform::TTypeKind;
using platform::Variant;

// The target classes of the animation tests are registered here, once for the test program.
namespace anim_test {

PLATFORM_DEFINE_CLASS(TTestFont)

void TTestFont::DefineProperties(platform::TClassBuilder<TTestFont>& c)
{
    // Size is read straight from the field and written through SetSize.
    c.Integer("Size", &TTestFont::Size, &TTestFont::SetSize);
}

PLATFORM_DEFINE_CLASS(TTestTarget)

void TTestTarget::DefineProperties(platform::TClassBuilder<TTestTarget>& c)
{
    c.Integer("Left", &TTestTarget::GetLeft, &TTestTarget::SetLeft);
    // Wide, Visible and Caption each use the same member as both reader and writer.
    c.Int64("Wide", &TTestTarget::Wide, &TTestTarget::Wide);
    c.Boolean("Visible", &TTestTarget::Visible, &TTestTarget::Visible);
    c.String("Caption", &TTestTarget::Caption, &TTestTarget::Caption);
    // Fixed is registered with a reader only, so the write attempted at the end of the file must
    // fail.
    c.Integer("Fixed", &TTestTarget::Fixed);
    // Font yields the address of the embedded object, which is what ResolvePropertyPath must
    // return for Font.Size.
    c.Class("Font", [](TTestTarget* t) { return &t->Font; });
    c.Class("NoFont", &TTestTarget::NoFont);
}

} // namespace anim_test

using anim_test::TTestTarget;

TEST(AnimationUtilsTest, ResolveWalksObjectPropertiesAndShortensThePath)
{
    TTestTarget target(nullptr);
    std::string path = "Font.Size";
    // The path is passed in and out: the walked prefix "Font." is removed, leaving only the last
    // name for the caller.
    EXPECT_EQ(ResolvePropertyPath(&target, path), &target.Font);
    EXPECT_EQ(path, "Size");

    std::string single = "Left";
    // A single name needs no walking: the target itself comes back and the path is left as it was.
    EXPECT_EQ(ResolvePropertyPath(&target, single), &target);
    EXPECT_EQ(single, "Left");
}

TEST(AnimationUtilsTest, ReadsWritesAndKindsThroughPaths)
{
    TTestTarget target(nullptr);
    SetPropertyValue(&target, "Left", Variant(42));
    SetPropertyValue(&target, "font.size", Variant(14)); // names are case-insensitive
    EXPECT_EQ(target.Left, 42);
    EXPECT_EQ(target.Font.Size, 14);
    EXPECT_EQ(GetPropertyValue(&target, "Font.Size").AsInteger(), 14);
    EXPECT_EQ(GetPropertyValue(&target, "Left").AsInteger(), 42);

    EXPECT_EQ(GetPropertyKind(&target, "Left"), TTypeKind::Integer);
    EXPECT_EQ(GetPropertyKind(&target, "Wide"), TTypeKind::Int64);
    EXPECT_EQ(GetPropertyKind(&target, "Visible"), TTypeKind::Boolean);
    EXPECT_EQ(GetPropertyKind(&target, "Font"), TTypeKind::Class);
    EXPECT_EQ(GetPropertyKind(&target, "Font.Size"), TTypeKind::Integer);
}

TEST(AnimationUtilsTest, BadPathsRaisePropertyErrors)
{
    TTestTarget target(nullptr);
    // Covers an unknown name, an unknown sub-property, a path through an Integer, a path through
    // NoFont, an empty path and a trailing dot; each must raise from both the kind lookup and the
    // write.
    for (const char* path : {"Top", "Font.Colour", "Left.Size", "NoFont.Size", "", "Font."}) {
        EXPECT_THROW(GetPropertyKind(&target, path), platform::EPropertyError) << path;
        EXPECT_THROW(SetPropertyValue(&target, path, Variant(1)), platform::EPropertyError) << path;
    }
    // A null instance raises EPropertyError as well.
    EXPECT_THROW(GetPropertyValue(nullptr, "Left"), platform::EPropertyError);
    EXPECT_THROW(SetPropertyValue(&target, "Fixed", Variant(1)), platform::EPropertyError);
}
