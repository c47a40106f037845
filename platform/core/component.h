#pragma once

// Owned components. An owner frees what it owns when it is freed, in reverse creation order, and
// marks the whole tree as destroying before the first child goes, so children can tell a teardown
// from a normal change. References between components are cleared through free notifications.

#include "platform/core/object.h"
#include "platform/core/reflection.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum TComponentStateFlag : std::uint8_t {
    csLoading,
    csReading,
    csWriting,
    csDestroying,
    csDesigning,
    csAncestor,
    csUpdating,
    csFixups,
    csFreeNotification,
    csInline,
    csDesignInstance
};
PLATFORM_ENUM(TComponentStateFlag, "csLoading", "csReading", "csWriting", "csDestroying",
              "csDesigning", "csAncestor", "csUpdating", "csFixups", "csFreeNotification",
              "csInline", "csDesignInstance")
using TComponentState = TSet<TComponentStateFlag>;

enum TOperation : std::uint8_t { opInsert, opRemove };

class TComponent : public TPersistent {
    PLATFORM_CLASS(TComponent, TPersistent)
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    static void DefineProperties(TClassBuilder<TComponent>& c);

    // Freeing. Free marks the tree as destroying before any destructor runs; plain delete works
    // too, but then derived destructors run before the flag is set.
    void Free();
    void Destroying();
    void DestroyComponents();

    // Ownership
    TComponent* Owner() const { return FOwner; }
    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* Components(int index) const;
    const std::vector<TComponent*>& ComponentList() const { return FComponents; }
    int ComponentIndex() const;
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);
    // Case-insensitive, direct children only; nullptr when none.
    TComponent* FindComponent(const std::string& name) const;
    template <class T> T* FindComponent(const std::string& name) const
    {
        return dynamic_cast<T*>(FindComponent(name));
    }

    // Identity. Name must be a valid identifier, unique among the owner's components
    // (case-insensitive), or empty; anything else raises EComponentError.
    const std::string& Name() const { return FName; }
    void SetName(const std::string& name);
    std::int64_t Tag() const { return FTag; }
    void SetTag(std::int64_t tag) { FTag = tag; }

    // State
    TComponentState ComponentState() const { return FComponentState; }
    bool HasState(TComponentStateFlag flag) const { return FComponentState.Contains(flag); }
    void SetDesigning(bool value, bool children = true);

    // Streaming hooks. Loaded runs once the reader has set every property; ReadState and
    // ReadChild let the UI layer attach a child to its parent while a form is read.
    virtual void Loaded();
    void BeginLoading(); // csLoading + csReading
    void EndReading();   // clears csReading; Loaded clears csLoading
    void AbortLoading(); // clears both, for a read that failed
    virtual void SetParentComponent(TComponent* parent);
    virtual TComponent* GetParentComponent() const { return nullptr; }
    virtual bool HasParent() const { return false; }
    // Whether this component may take Child as a streamed child (the reader checks it).
    virtual bool CanHaveChild(const TComponent* child) const;

    // Free notifications: Notification(this, opRemove) reaches every component that asked.
    // Ask for every reference held, same owner or not: while an owner frees its components it
    // does not pass their removal on to the others, so the free notification is the only news.
    // The link works both ways, so whichever of the two goes first unhooks the other.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);
    virtual void Notification(TComponent* component, TOperation operation);

    // Messages
    std::intptr_t Perform(std::uint32_t msg, std::intptr_t wparam = 0, std::intptr_t lparam = 0);
    virtual void WndProc(TMessage& message);

    TPersistent* GetOwner() const override { return FOwner; }
    std::string GetNamePath() const override { return FName; }

protected:
    virtual void ValidateRename(TComponent* component, const std::string& current,
                                const std::string& next) const;
    virtual void SetChildOrder(TComponent*, int) {}
    TComponentState FComponentState;

private:
    void Insert(TComponent* component);
    void Remove(TComponent* component);
    void RemoveNotification(TComponent* component);
    void IndexRename(TComponent* component, const std::string& current, const std::string& next);

    // Owned components by upper-case name, built once an owner holds many, so that reading a
    // form of thousands of controls stays linear.
    struct TNameIndex;
    TComponent* FOwner = nullptr;
    std::vector<TComponent*> FComponents;
    std::unique_ptr<TNameIndex> FNameIndex;
    std::vector<TComponent*> FFreeNotifies;
    std::string FName;
    std::int64_t FTag = 0;
};

// Frees through Free (so the destroying flag is set first) and clears the pointer.
template <class T> void FreeAndNil(T*& component)
{
    T* doomed = component;
    component = nullptr;
    if (doomed)
        doomed->Free();
}

struct TComponentDeleter {
    void operator()(TComponent* component) const
    {
        if (component)
            component->Free();
    }
};
template <class T> using TComponentPtr = std::unique_ptr<T, TComponentDeleter>;

bool IsValidIdent(const std::string& name);

} // namespace platform
