/*
 * Gives each component an owner that holds it in a creation-ordered list and frees it, and
 * announces inserts and removals through Notification, which an owner passes down to its other
 * children. Names are checked for identifier syntax and for case-insensitive uniqueness among
 * siblings. From 64 children on, an upper-case name map replaces the linear search, and Insert,
 * Remove and IndexRename keep that map in step with the list. Free notifications form two-way
 * links, so whichever component goes first tells the other through Notification(opRemove), and
 * both lists drop the link.
 */
#include "platform/core/component.h"

#include "platform/core/ascii.h"
#include "platform/core/exceptions.h"
#include "platform/core/handler_scope.h"

#include <algorithm>
#include <unordered_map>

namespace platform {

// Below this many owned components a scan is as fast as a lookup and costs no memory.
constexpr std::size_t NameIndexThreshold = 64;

struct TComponent::TNameIndex {
    // Maps the upper-cased name to the child. emplace never replaces an existing key, so the
    // removal code checks the mapped pointer before it erases anything.
    std::unordered_map<std::string, TComponent*> byName;
};

PLATFORM_DEFINE_CLASS(TComponent)

void TComponent::DefineProperties(TClassBuilder<TComponent>& c)
{
    // Name is written through SetName, so a name assigned through the property system is validated
    // like one set in code; Tag reads and writes the field directly.
    c.String("Name", &TComponent::FName, &TComponent::SetName).Stored(false);
    c.Int64("Tag", &TComponent::FTag, &TComponent::FTag).Default(0);
}

// Accepts only ASCII: a letter or underscore first, then letters, digits or underscores. "Button1"
// and "_x" pass; "1Button", "a-b" and the empty string fail.
bool IsValidIdent(const std::string& name)
{
    if (name.empty())
        return false;
    auto alpha = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    };
    if (!alpha(name[0]))
        return false;
    return std::all_of(name.begin(), name.end(),
                       [&](char c) { return alpha(c) || (c >= '0' && c <= '9'); });
}

TComponent::TComponent(TComponent* owner)
{
    // The new component's name is still empty here, so no uniqueness check applies, and its
    // siblings get opInsert before any derived constructor of the new component has run.
    if (owner)
        owner->InsertComponent(this);
}

TComponent::~TComponent()
{
    THandlerScope::Forget(this);
    // Marks the whole subtree with csDestroying before any child or link is touched.
    Destroying();
    // Everyone holding a reference to this component hears about it before it goes.
    while (!FFreeNotifies.empty()) {
        TComponent* other = FFreeNotifies.back();
        // Popping before calling out keeps the loop finite: the other side's
        // Notification(opRemove) calls RemoveFreeNotification back into this list, which by then
        // no longer holds that entry.
        FFreeNotifies.pop_back();
        other->RemoveNotification(this);
        other->Notification(this, opRemove);
    }
    DestroyComponents();
    // A component freed on its own still leaves its owner through RemoveComponent, which sends
    // opRemove to the remaining siblings.
    if (FOwner)
        FOwner->RemoveComponent(this);
}

void TComponent::Free()
{
    if (THandlerScope::DeferFree(this))
        return; // busy in one of its handlers: freed when that returns
    // Setting csDestroying before delete lets derived destructors see it; the destructor's own
    // Destroying call then returns at once.
    Destroying();
    delete this;
}

void TComponent::Destroying()
{
    // The flag check makes repeated calls cheap and stops the recursion at subtrees that are
    // already marked.
    if (FComponentState.Contains(csDestroying))
        return;
    FComponentState.Include(csDestroying);
    for (TComponent* child : FComponents)
        child->Destroying();
}

void TComponent::DestroyComponents()
{
    // Last created goes first.
    while (!FComponents.empty()) {
        // Children created A, B, C are deleted C, B, A.
        TComponent* child = FComponents.back();
        // Detaching first sets the child's FOwner to null, so its destructor skips RemoveComponent
        // and no opRemove reaches the siblings; they learn of it only through free notifications.
        Remove(child);
        child->Destroying();
        delete child;
    }
}

TComponent* TComponent::Components(int index) const
{
    if (index < 0 || index >= ComponentCount())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return FComponents[static_cast<std::size_t>(index)];
}

int TComponent::ComponentIndex() const
{
    if (!FOwner)
        return -1;
    const auto& list = FOwner->FComponents;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TComponent::InsertComponent(TComponent* component)
{
    // Inserting a component into its current owner does nothing; a component held by another owner
    // is first taken from that owner.
    if (!component || component->FOwner == this)
        return;
    if (component->FOwner)
        component->FOwner->RemoveComponent(component);
    // With an empty current name, this checks only that no other child already uses the
    // component's name; an empty name always passes.
    ValidateRename(component, "", component->FName);
    Insert(component);
    if (FComponentState.Contains(csDesigning))
        component->SetDesigning(true);
    // Sent after Insert, so handlers already find the component in the list.
    Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component)
{
    if (!component || component->FOwner != this)
        return;
    // Siblings hear of the removal while the component is still in the list and still has this
    // owner.
    Notification(component, opRemove);
    Remove(component);
}

void TComponent::Insert(TComponent* component)
{
    FComponents.push_back(component);
    component->FOwner = this;
    // The map is built once, when the 64th child arrives, from every named child; after that, each
    // insert adds only its own entry. Remove does not drop the map when the count falls back.
    if (!FNameIndex && FComponents.size() >= NameIndexThreshold) {
        FNameIndex = std::make_unique<TNameIndex>();
        for (TComponent* c : FComponents)
            if (!c->FName.empty())
                FNameIndex->byName.emplace(UpperCase(c->FName), c);
    } else if (FNameIndex && !component->FName.empty()) {
        FNameIndex->byName.emplace(UpperCase(component->FName), component);
    }
}

void TComponent::Remove(TComponent* component)
{
    // From the back: owners free their components last created first.
    auto it = std::find(FComponents.rbegin(), FComponents.rend(), component);
    if (it != FComponents.rend())
        FComponents.erase(std::next(it).base());
    if (FNameIndex && !component->FName.empty()) {
        auto named = FNameIndex->byName.find(UpperCase(component->FName));
        // Only this component's own entry is erased, so an entry that another component holds
        // under the same upper-case key stays.
        if (named != FNameIndex->byName.end() && named->second == component)
            FNameIndex->byName.erase(named);
    }
    component->FOwner = nullptr;
}

void TComponent::IndexRename(TComponent* component, const std::string& current,
                             const std::string& next)
{
    if (!FNameIndex)
        return;
    if (!current.empty()) {
        auto named = FNameIndex->byName.find(UpperCase(current));
        if (named != FNameIndex->byName.end() && named->second == component)
            FNameIndex->byName.erase(named);
    }
    if (!next.empty())
        FNameIndex->byName.emplace(UpperCase(next), component);
}

TComponent* TComponent::FindComponent(const std::string& name) const
{
    // Unnamed children are never indexed, so an empty name finds nothing.
    if (name.empty())
        return nullptr;
    if (FNameIndex) {
        auto named = FNameIndex->byName.find(UpperCase(name));
        return named == FNameIndex->byName.end() ? nullptr : named->second;
    }
    for (TComponent* c : FComponents)
        if (SameText(c->FName, name))
            return c;
    return nullptr;
}

void TComponent::SetName(const std::string& name)
{
    if (name == FName)
        return;
    if (!name.empty() && !IsValidIdent(name))
        throw EComponentError("'" + name + "' is not a valid component name");
    // Validation runs before any change, so a rejected name leaves FName and the index as they
    // were.
    if (FOwner)
        FOwner->ValidateRename(this, FName, name);
    else
        ValidateRename(nullptr, FName, name);
    if (FOwner)
        FOwner->IndexRename(this, FName, name);
    FName = name;
}

void TComponent::ValidateRename(TComponent* component, const std::string& current,
                                const std::string& next) const
{
    // A change of case alone, such as "button1" to "Button1", always passes, since that name
    // already belongs to this component.
    if (!component || next.empty() || SameText(current, next))
        return;
    TComponent* existing = FindComponent(next);
    if (existing && existing != component)
        throw EComponentError("A component named " + next + " already exists");
}

void TComponent::SetDesigning(bool value, bool children)
{
    if (value)
        FComponentState.Include(csDesigning);
    else
        FComponentState.Exclude(csDesigning);
    // Passing true downwards makes the whole subtree follow.
    if (children)
        for (TComponent* c : FComponents)
            c->SetDesigning(value, true);
}

void TComponent::Loaded() { FComponentState.Exclude(csLoading); }

// The expected order is BeginLoading, then EndReading once the properties are read, then Loaded;
// AbortLoading takes the place of the last two after a failed read.
void TComponent::BeginLoading()
{
    FComponentState.Include(csLoading);
    FComponentState.Include(csReading);
}

void TComponent::EndReading() { FComponentState.Exclude(csReading); }

void TComponent::AbortLoading()
{
    FComponentState.Exclude(csReading);
    FComponentState.Exclude(csLoading);
}

void TComponent::SetParentComponent(TComponent*) {}

bool TComponent::CanHaveChild(const TComponent*) const { return false; }

void TComponent::FreeNotification(TComponent* component)
{
    // Each side is added to the other's list at most once; null and self are ignored. Only this
    // side gets csFreeNotification.
    if (!component || component == this)
        return;
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component) == FFreeNotifies.end())
        FFreeNotifies.push_back(component);
    if (std::find(component->FFreeNotifies.begin(), component->FFreeNotifies.end(), this) ==
        component->FFreeNotifies.end())
        component->FFreeNotifies.push_back(this);
    FComponentState.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* component)
{
    if (!component)
        return;
    RemoveNotification(component);
    component->RemoveNotification(this);
}

void TComponent::RemoveNotification(TComponent* component)
{
    auto it = std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component);
    if (it != FFreeNotifies.end())
        FFreeNotifies.erase(it);
    // The flag is cleared as soon as the list becomes empty.
    if (FFreeNotifies.empty())
        FComponentState.Exclude(csFreeNotification);
}

void TComponent::Notification(TComponent* component, TOperation operation)
{
    // Any opRemove, including an owner's news about its own child, drops the two-way link to the
    // removed component, so no later notification reaches it.
    if (operation == opRemove && component)
        RemoveFreeNotification(component);
    // An insert is not passed down while a form file is read: nothing can refer to a component
    // that is only now created, and telling every control of a big form about each later one
    // made reading quadratic.
    if (operation == opInsert && FComponentState.Contains(csReading))
        return;
    // Siblings may hold references to the component too: pass the news down. Index loop, as a
    // handler may change the list.
    for (std::size_t i = 0; i < FComponents.size(); ++i)
        if (FComponents[i] != component)
            FComponents[i]->Notification(component, operation);
}

std::intptr_t TComponent::Perform(std::uint32_t msg, std::intptr_t wparam, std::intptr_t lparam)
{
    // Result starts at 0, so Perform returns 0 when no handler sets it.
    TMessage message{msg, wparam, lparam, 0};
    WndProc(message);
    return message.Result;
}

void TComponent::WndProc(TMessage& message) { Dispatch(message); }

} // namespace platform
