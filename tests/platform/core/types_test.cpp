/*
 * Checks that rectangles exclude their right and bottom edges, and that exceptions keep their
 * class name and message.
 */
#include <gtest/gtest.h>

#include "platform/core/exceptions.h"
#include "platform/core/types.h"

using namespace platform;

TEST(RectTest, RightAndBottomEdgesAreOutside)
{
    // Bounds takes left, top, width and height, so (10, 20, 5, 4) ends at 15 and 24.
    const TRect r = Bounds(10, 20, 5, 4);
    EXPECT_EQ(r, Rect(10, 20, 15, 24));
    EXPECT_TRUE(r.Contains(Point(14, 23)));
    EXPECT_FALSE(r.Contains(Point(15, 23)));
    EXPECT_FALSE(r.Contains(Point(14, 24)));
    // Equal left and right leave zero width, so the rectangle is empty.
    EXPECT_TRUE(Rect(3, 3, 3, 9).IsEmpty());
}

TEST(ExceptionTest, SubclassesKeepTheirNameAndMessage)
{
    try {
        throw EInOutError("disk gone");
    } catch (const Exception& e) {
        EXPECT_STREQ(e.ClassName(), "EInOutError");
        EXPECT_EQ(e.Message(), "disk gone");
    }
    EXPECT_THROW(Abort(), EAbort);
}
