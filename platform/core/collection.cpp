/*
 * Keeps an ordered list of owned items made by a factory, and reports each insert, delete, move
 * and item change through Update, which calls OnChange. BeginUpdate and EndUpdate nest through a
 * counter, so a batch of changes ends in a single whole-collection report at the outermost
 * EndUpdate. Each item holds a pointer back to its collection, which it uses to find its index and
 * name path and to report its own changes.
 */
#include "platform/core/collection.h"

#include "platform/core/exceptions.h"

#include <algorithm>

namespace platform {

PLATFORM_DEFINE_CLASS(TCollectionItem)
PLATFORM_DEFINE_CLASS(TCollection)

int TCollectionItem::Index() const { return FCollection ? FCollection->IndexOf(this) : -1; }

void TCollectionItem::SetIndex(int index)
{
    if (FCollection)
        FCollection->Move(Index(), index);
}

TPersistent* TCollectionItem::GetOwner() const { return FCollection; }

// An item at position 2 gets its collection's name path followed by "[2]".
std::string TCollectionItem::GetNamePath() const
{
    if (!FCollection)
        return ClassName();
    return FCollection->GetNamePath() + "[" + std::to_string(Index()) + "]";
}

void TCollectionItem::Changed(bool allItems)
{
    // Goes to Update directly rather than through TCollection::Changed. While the collection is
    // updating, the item's change is dropped here and is covered only by the whole-collection
    // report of the outermost EndUpdate. With allItems set, the report carries nullptr, meaning
    // the whole collection.
    if (FCollection && !FCollection->Updating())
        FCollection->Update(allItems ? nullptr : this);
}

TCollection::TCollection(TPersistent* owner, ItemFactory factory)
    : FOwner(owner), FFactory(std::move(factory))
{}

TCollection::~TCollection()
{
    FUpdateCount = 1; // no change reports while going away
    FItems.clear();
}

TCollectionItem* TCollection::Add() { return Insert(Count()); }

TCollectionItem* TCollection::Insert(int index)
{
    // The index may equal Count, which appends; Add relies on this.
    if (index < 0 || index > Count())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    // The factory runs before the list is touched, so if it throws, the collection is unchanged.
    std::unique_ptr<TCollectionItem> item = FFactory(this);
    item->FCollection = this;
    TCollectionItem* raw = item.get();
    FItems.insert(FItems.begin() + index, std::move(item));
    Changed();
    return raw;
}

void TCollection::Delete(int index)
{
    if (index < 0 || index >= Count())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    // Erasing the owning pointer destroys the item.
    FItems.erase(FItems.begin() + index);
    Changed();
}

void TCollection::Clear()
{
    if (FItems.empty())
        return;
    BeginUpdate();
    FItems.clear();
    EndUpdate();
}

TCollectionItem* TCollection::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return FItems[static_cast<std::size_t>(index)].get();
}

int TCollection::IndexOf(const TCollectionItem* item) const
{
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == item)
            return static_cast<int>(i);
    return -1;
}

void TCollection::Move(int from, int to)
{
    if (from < 0 || from >= Count() || to < 0 || to >= Count())
        throw EListError("List index out of bounds");
    if (from == to)
        return;
    // For example, Move(0, 2) on [A, B, C]: the erase gives [B, C] and the insert at 2 gives [B,
    // C, A], so A ends at index 2.
    auto item = std::move(FItems[static_cast<std::size_t>(from)]);
    FItems.erase(FItems.begin() + from);
    FItems.insert(FItems.begin() + to, std::move(item));
    Changed();
}

void TCollection::EndUpdate()
{
    // An EndUpdate with no matching BeginUpdate leaves the counter at zero and reports nothing.
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        Changed();
}

void TCollection::Assign(const TPersistent* source)
{
    auto* other = dynamic_cast<const TCollection*>(source);
    if (!other) {
        inherited::Assign(source);
        return;
    }
    if (other == this)
        return;
    // A copy that fails part-way leaves the previous items in place.
    BeginUpdate();
    // The old items stay alive in previous until the copy finishes. On failure, the move back
    // destroys the partial copies; on success, the old items are destroyed when previous goes out
    // of scope.
    std::vector<std::unique_ptr<TCollectionItem>> previous = std::move(FItems);
    FItems.clear();
    try {
        // BeginUpdate holds back each Add's own report, so the EndUpdate at the end sends one
        // whole-collection report.
        for (const auto& item : other->FItems)
            Add()->Assign(item.get());
    } catch (...) {
        FItems = std::move(previous);
        EndUpdate();
        throw;
    }
    EndUpdate();
}

std::string TCollection::GetNamePath() const
{
    // With no owner, or an owner whose path is empty, the path falls back to the class name alone.
    if (!FOwner)
        return ClassName();
    std::string ownerPath = FOwner->GetNamePath();
    if (ownerPath.empty())
        return ClassName();
    // The property the collection sits in is not known here; the owner's path plus the class
    // name still tells the user where to look.
    return ownerPath + "." + ClassName();
}

void TCollection::Changed()
{
    if (FUpdateCount == 0)
        Update(nullptr);
}

void TCollection::Update(TCollectionItem* item)
{
    if (OnChange)
        OnChange(item);
}

} // namespace platform
