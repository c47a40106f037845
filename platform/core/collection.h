#pragma once

// Collections: an owned, ordered list of items of one class, streamed in form files as
// <item ... end>. Items know their collection, so a change to one item can be reported upwards.

#include "platform/core/reflection.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform {

class TCollection;

class TCollectionItem : public TPersistent {
    PLATFORM_CLASS(TCollectionItem, TPersistent)
public:
    explicit TCollectionItem(TCollection* collection) : FCollection(collection) {}

    TCollection* Collection() const { return FCollection; }
    int Index() const;
    void SetIndex(int index);
    virtual std::string DisplayName() const { return ClassName(); }

    TPersistent* GetOwner() const override;
    std::string GetNamePath() const override;

protected:
    // Tells the collection this item changed (calls TCollection::Update).
    void Changed(bool allItems = false);

private:
    friend class TCollection;
    TCollection* FCollection;
};

class TCollection : public TPersistent {
    PLATFORM_CLASS(TCollection, TPersistent)
public:
    using ItemFactory = std::function<std::unique_ptr<TCollectionItem>(TCollection*)>;

    TCollection(TPersistent* owner, ItemFactory factory);
    ~TCollection() override;

    // Items
    TCollectionItem* Add();
    TCollectionItem* Insert(int index);
    void Delete(int index);
    void Clear();
    int Count() const { return static_cast<int>(FItems.size()); }
    TCollectionItem* Items(int index) const;
    int IndexOf(const TCollectionItem* item) const;
    void Move(int from, int to);

    // Batching: Update runs once at the outermost EndUpdate.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    bool Updating() const { return FUpdateCount > 0; }
    std::function<void(TCollectionItem*)> OnChange; // null item: the whole collection

    // Copies the item count and each item through the item's Assign.
    void Assign(const TPersistent* source) override;
    TPersistent* GetOwner() const override { return FOwner; }
    std::string GetNamePath() const override;

protected:
    virtual void Update(TCollectionItem* item);
    void Changed();

private:
    friend class TCollectionItem;
    TPersistent* FOwner;
    ItemFactory FFactory;
    std::vector<std::unique_ptr<TCollectionItem>> FItems;
    int FUpdateCount = 0;
};

// A collection of one item class with typed access.
template <class Item> class TCollectionOf : public TCollection {
public:
    explicit TCollectionOf(TPersistent* owner)
        : TCollection(owner, [](TCollection* c) { return std::make_unique<Item>(c); })
    {}
    Item* Add() { return static_cast<Item*>(TCollection::Add()); }
    Item* Items(int index) const { return static_cast<Item*>(TCollection::Items(index)); }
    Item* operator[](int index) const { return Items(index); }
};

} // namespace platform
