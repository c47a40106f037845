/*
 * Exercises the static helpers of tav::TArrayUtils over std::vector with int, std::string and
 * TPoint elements. Search and removal use whole-value equality and act on the first match,
 * index-taking helpers shift the remaining elements, and a negative delete index is ignored. Sort
 * takes a callback that answers true when its first argument belongs after the second, so a > b
 * yields ascending order. It is checked against std::is_sorted and std::sort with duplicates,
 * already sorted input and a callback that is also true for equal items, and the order it gives
 * equal keys is pinned.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/types.h"
#include "tav/array_helpers.h"

using platform::TPoint;
using Ints = tav::TArrayUtils<int>;
using Strings = tav::TArrayUtils<std::string>;
using Points = tav::TArrayUtils<TPoint>;

TEST(ArrayUtilsTest, SearchUsesWholeValueEqualityAndFindsTheFirstMatch)
{
    const std::vector<TPoint> empty;
    EXPECT_FALSE(Points::Contains({1, 2}, empty));
    // Searching an empty array gives -1 and false.
    EXPECT_EQ(Points::GetIndex({1, 2}, empty), -1);

    const std::vector<TPoint> points{{1, 2}, {2, 1}, {1, 2}};
    // With {1, 2} at indices 0 and 2, the first match, 0, is returned.
    EXPECT_EQ(Points::GetIndex({1, 2}, points), 0);
    EXPECT_EQ(Points::GetIndex({2, 1}, points), 1);
    EXPECT_FALSE(Points::Contains({1, 1}, points)); // X alone or Y alone is not enough

    EXPECT_FALSE(Strings::Contains("Abc", {"abc"})); // case-sensitive

    std::vector<TPoint> copy = points;
    // Only the first {1, 2} is removed and the later duplicate stays; removing an absent value
    // leaves the array as it was.
    Points::DeleteElement({1, 2}, copy);
    EXPECT_EQ(copy, (std::vector<TPoint>{{2, 1}, {1, 2}}));
    Points::DeleteElement({9, 9}, copy);
    EXPECT_EQ(copy.size(), 2u);
}

TEST(ArrayUtilsTest, CheckEqualityComparesLengthAndElements)
{
    EXPECT_TRUE(Ints::CheckEquality({}, {}));
    EXPECT_TRUE(Ints::CheckEquality({1, 2}, {1, 2}));
    // A length mismatch is unequal even when the shorter array is a prefix of the longer, and
    // element order counts.
    EXPECT_FALSE(Ints::CheckEquality({1}, {1, 1}));
    EXPECT_FALSE(Ints::CheckEquality({1, 2}, {2, 1}));
}

TEST(ArrayUtilsTest, MoveShiftsTheElementsBetween)
{
    struct Case {
        int source, destination;
        std::vector<std::string> expected;
    };
    // Move takes the element out and reinserts it at the destination: from 0 to 2, taking a out of
    // a, b, c leaves b, c, and a goes back in at index 2, giving b, c, a; from 2 to 0 gives c, a,
    // b; the same index changes nothing.
    const Case cases[] = {{0, 2, {"b", "c", "a"}},
                          {2, 0, {"c", "a", "b"}},
                          {1, 1, {"a", "b", "c"}},
                          {0, 1, {"b", "a", "c"}}};
    for (const Case& c : cases) {
        std::vector<std::string> values{"a", "b", "c"};
        Strings::Move(values, c.source, c.destination);
        EXPECT_EQ(values, c.expected) << c.source << " -> " << c.destination;
    }
    std::vector<std::string> values{"a", "b", "c"};
    // Switch swaps just the two positions and leaves the middle element in place.
    Strings::Switch(values, 0, 2);
    EXPECT_EQ(values, (std::vector<std::string>{"c", "b", "a"}));
}

TEST(ArrayUtilsTest, InsertAndDeleteKeepTheRestInOrder)
{
    std::vector<std::string> values{"a", "b"};
    Strings::Insert(1, "x", values);
    EXPECT_EQ(values, (std::vector<std::string>{"a", "x", "b"}));
    // An index equal to the length appends.
    Strings::Insert(3, "y", values);
    EXPECT_EQ(values, (std::vector<std::string>{"a", "x", "b", "y"}));

    // Without a value the opened slot keeps its old value; at the end it is default.
    std::vector<int> ints{1, 2};
    // At index 0 the elements shift right while slot 0 still holds 1, giving 1, 1, 2.
    Ints::Insert(0, ints);
    EXPECT_EQ(ints, (std::vector<int>{1, 1, 2}));
    Ints::Insert(3, ints);
    EXPECT_EQ(ints, (std::vector<int>{1, 1, 2, 0}));

    std::vector<int> abc{1, 2, 3};
    // A negative index is ignored; the later deletes close the gap from the left.
    Ints::Delete(-1, abc);
    EXPECT_EQ(abc, (std::vector<int>{1, 2, 3}));
    Ints::Delete(0, abc);
    EXPECT_EQ(abc, (std::vector<int>{2, 3}));
    Ints::Delete(1, abc);
    EXPECT_EQ(abc, (std::vector<int>{2}));
}

TEST(ArrayUtilsTest, BuildingAndAppending)
{
    // Build calls the function for each index from 0 to count - 1 in order; a count of 0 gives an
    // empty array.
    EXPECT_EQ(Ints::Build(4, [](int i) { return i * i; }), (std::vector<int>{0, 1, 4, 9}));
    EXPECT_TRUE(Ints::Build(0, [](int) { return 1; }).empty());

    std::vector<TPoint> points;
    // AddValue returns the index of the new element; the form without a value appends a default
    // TPoint, {0, 0}.
    EXPECT_EQ(Points::AddValue({3, 4}, points), 0);
    EXPECT_EQ(Points::AddValue(points), 1);
    EXPECT_EQ(points, (std::vector<TPoint>{{3, 4}, {0, 0}}));

    const std::vector<int> a{1};
    const std::vector<int> bc{2, 3};
    EXPECT_EQ(Ints::Concat(a, bc), (std::vector<int>{1, 2, 3}));
    // Concat returns a new array and leaves its inputs unchanged.
    EXPECT_EQ(a, (std::vector<int>{1}));

    std::vector<int> dest{0};
    Ints::AddValues(bc, dest);
    EXPECT_EQ(dest, (std::vector<int>{0, 2, 3}));
    Ints::AddValues(dest, dest); // appending an array to itself doubles it
    EXPECT_EQ(dest, (std::vector<int>{0, 2, 3, 0, 2, 3}));

    // SetLength drops elements from the end, and growing fills the new slots with 0.
    Ints::SetLength(2, dest);
    EXPECT_EQ(dest, (std::vector<int>{0, 2}));
    Ints::SetLength(3, dest);
    EXPECT_EQ(dest, (std::vector<int>{0, 2, 0}));
    EXPECT_EQ(Ints::Count(dest), 3);
}

TEST(ArrayUtilsTest, ForEachVisitsInOrderAndTheMutableFormChangesInPlace)
{
    const std::vector<int> values{1, 2, 3};
    std::vector<int> seen;
    // The read-only form visits 1, 2, 3 in order.
    Ints::ForEach(values, [&](int v) { seen.push_back(v); });
    EXPECT_EQ(seen, values);

    std::vector<int> mutableValues{1, 2, 3};
    // The form taking int& writes through to the stored elements.
    Ints::ForEach(mutableValues, [](int& v) { v *= 10; });
    EXPECT_EQ(mutableValues, (std::vector<int>{10, 20, 30}));
}

TEST(ArrayUtilsTest, SortOrdersByTheCallback)
{
    std::vector<TPoint> points{{5, 0}, {1, 9}, {3, 3}, {0, 1}, {4, 4}, {2, 2}, {3, 7}};
    // The callback says a belongs after b when its X is larger, so the result ascends by X.
    Points::Sort(points, [](const TPoint& a, const TPoint& b) { return a.X > b.X; });
    for (std::size_t i = 1; i < points.size(); ++i)
        EXPECT_LE(points[i - 1].X, points[i].X);
    EXPECT_EQ(points.size(), 7u);

    int calls = 0;
    std::vector<TPoint> one{{1, 1}};
    // With a single element the callback must not be called at all; the comma expression counts
    // any call and still answers false.
    Points::Sort(one, [&](const TPoint&, const TPoint&) { return ++calls, false; });
    EXPECT_EQ(calls, 0);

    // Many duplicates and an already sorted run exercise the partition bounds.
    std::vector<int> ints;
    // (i * 37) % 11 yields each value from 0 to 10 many times; the second sort then runs on input
    // that is already sorted.
    for (int i = 0; i < 200; ++i)
        ints.push_back((i * 37) % 11);
    Ints::Sort(ints, [](const int& a, const int& b) { return a > b; });
    EXPECT_TRUE(std::is_sorted(ints.begin(), ints.end()));
    Ints::Sort(ints, [](const int& a, const int& b) { return a > b; });
    EXPECT_TRUE(std::is_sorted(ints.begin(), ints.end()));
}

// A callback that answers true for equal items ("A >= B") once scanned past the array's ends;
// both scans are bounded now, and the result is still in order.
TEST(ArrayUtilsTest, SortWithANonStrictCallbackStaysInsideTheArray)
{
    // atLeast answers true for equal items as well as larger ones.
    const auto atLeast = [](const int& a, const int& b) { return a >= b; };
    const std::vector<std::vector<int>> cases = {
        {2, 1}, {1, 2}, {7, 7, 7, 7}, {3, 1, 2}, {5, 5, 1, 5}, {9, 8, 7, 6, 5, 4, 3, 2, 1},
    };
    // Each case is sorted in a copy, since the loop variable is taken by value.
    for (std::vector<int> values : cases) {
        Ints::Sort(values, atLeast);
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end()))
            << ::testing::PrintToString(values);
    }
    std::vector<int> many;
    // Five hundred values from 0 to 12 must come out exactly as std::sort orders them, which also
    // shows that nothing is lost or duplicated.
    for (int i = 0; i < 500; ++i)
        many.push_back((i * 7919) % 13);
    std::vector<int> expected = many;
    std::sort(expected.begin(), expected.end());
    Ints::Sort(many, atLeast);
    EXPECT_EQ(many, expected);
}

// Strict callbacks take the same path as before: the order of equal keys is unchanged.
TEST(ArrayUtilsTest, SortWithAStrictCallbackKeepsItsOrderOfEqualKeys)
{
    std::vector<TPoint> points{{2, 0}, {1, 1}, {2, 2}, {1, 3}, {2, 4}, {0, 5}, {1, 6}};
    Points::Sort(points, [](const TPoint& a, const TPoint& b) { return a.X > b.X; });
    std::vector<int> ys;
    for (const TPoint& p : points)
        ys.push_back(p.Y);
    // The sort is not stable: the X = 1 points start with Y 1, 3, 6 and come out as 3, 6, 1, while
    // the X = 2 points keep 0, 2, 4; the test pins this exact order.
    EXPECT_EQ(ys, (std::vector<int>{5, 3, 6, 1, 0, 2, 4}));
}
