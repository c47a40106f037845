/*
 * Registers the published properties of the two test classes used by the animation tests, then
 * checks that the animation utilities write and read a property through a dotted path and report a
 * property's kind. Each builder call ties a published name to getter and setter members. The
 * utilities reach the members only through these registrations.
 */
#include <gtest/gtest.h>

#include "kfx/animation/utils.h"
#include "tests/tav/animation/animation_test_support.h"

// The animation tests' target classes, registered once for this test program.
namespace anim_test {

PLATFORM_DEFINE_CLASS(TTestFont)

void TTestFont::DefineProperties(platform::TClassBuilder<TTestFont>& c)
{
    c.Integer("Size", &TTestFont::Size, &TTestFont::SetSize);
}

PLATFORM_DEFINE_CLASS(TTestTarget)

void TTestTarget::DefineProperties(platform::TClassBuilder<TTestTarget>& c)
{
    c.Integer("Left", &TTestTarget::GetLeft, &TTestTarget::SetLeft);
    c.Int64("Wide", &TTestTarget::Wide, &TTestTarget::Wide);
    c.Boolean("Visible", &TTestTarget::Visible, &TTestTarget::Visible);
    c.String("Caption", &TTestTarget::Caption, &TTestTarget::Caption);
    c.Integer("Fixed", &TTestTarget::Fixed);
    // A nested object is published through a lambda that returns the member's address, so
    // "Font.Size" resolves through Font to TTestFont's own Size registration.
    c.Class("Font", [](TTestTarget* t) { return &t->Font; });
    c.Class("NoFont", &TTestTarget::NoFont);
}

} // namespace anim_test

TEST(FXAnimationUtilsTest, DottedPathsReachNestedProperties)
{
    anim_test::TTestTarget target(nullptr);
    kfx::SetPropertyValue(&target, "Font.Size", platform::Variant(14));
    EXPECT_EQ(target.Font.Size, 14);
    EXPECT_EQ(kfx::GetPropertyValue(&target, "Font.Size").AsInteger(), 14);
    EXPECT_EQ(kfx::GetPropertyKind(&target, "Left"), platform::TTypeKind::Integer);
}
