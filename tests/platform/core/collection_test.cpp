/*
 * Checks TCollectionOf with TTestItem items. Add, Insert, SetIndex and Delete keep the order, and
 * each item's Index matches its position. OnChange fires once per change outside a batch and once
 * when the outermost EndUpdate closes nested batches. Out-of-range indexes throw EListError.
 * Assign from items that cannot copy throws EConvertError and leaves the target unchanged.
 */
#include "platform/core/collection.h"
#include "platform/core/exceptions.h"

#include "test_classes.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;
using core_test::TTestItem;

TEST(Collection, KeepsOrderAndReportsChangesOncePerBatch)
{
    TCollectionOf<TTestItem> items(nullptr);
    int changes = 0;
    items.OnChange = [&](TCollectionItem*) { ++changes; };

    items.Add()->Caption = "a";
    items.Add()->Caption = "c";
    static_cast<TTestItem*>(items.Insert(1))->Caption = "b";
    EXPECT_EQ(changes, 3);
    ASSERT_EQ(items.Count(), 3);
    EXPECT_EQ(items[1]->Caption, "b");
    EXPECT_EQ(items[2]->Index(), 2);

    items.BeginUpdate();
    // The order goes from a, b, c to b, c, a after this move, then c, a after the delete, and then
    // gains a third, uncaptioned item.
    items[0]->SetIndex(2); // a moves to the end
    items.Delete(0);       // b goes
    items.BeginUpdate();
    items.Add();
    items.EndUpdate();
    EXPECT_EQ(changes, 3); // nothing reported inside the batch
    items.EndUpdate();
    // Only the outer EndUpdate reports, once for the whole nested batch.
    EXPECT_EQ(changes, 4);
    ASSERT_EQ(items.Count(), 3);
    EXPECT_EQ(items[0]->Caption, "c");
    EXPECT_EQ(items[1]->Caption, "a");
    EXPECT_EQ(items[1]->Collection(), &items);

    EXPECT_THROW(items.Items(3), EListError);
    EXPECT_THROW(items.Delete(-1), EListError);
    // With three items, Items(3) is one past the end and Insert(5) is two past the end.
    EXPECT_THROW(items.Insert(5), EListError);
    items.Clear();
    EXPECT_EQ(items.Count(), 0);
    EXPECT_EQ(changes, 5);
}

TEST(Collection, AssignNeedsItemsThatCanCopy)
{
    TCollectionOf<TTestItem> from(nullptr), to(nullptr);
    from.Add();
    to.Add()->Caption = "kept";
    // TTestItem has no Assign of its own: the copy is refused and the old items stay.
    EXPECT_THROW(to.Assign(&from), EConvertError);
    // The failed Assign leaves no batch open.
    EXPECT_FALSE(to.Updating());
    ASSERT_EQ(to.Count(), 1);
    EXPECT_EQ(to[0]->Caption, "kept");
}

} // namespace
