/*
 * Defers frees for components that an event handler is still using, keeping per-thread state. Each
 * scope holds its component and that component's owners. DeferFree records a Free as pending while
 * any scope that has not ended holds the component. Each scope's destructor frees the pending
 * entries that no other scope still holds. Forget removes a component that is destroyed outright
 * from every scope and from the pending list.
 */
#include "platform/core/handler_scope.h"

#include <algorithm>

#include "platform/core/component.h"

namespace platform {

namespace {

struct ScopeState {
    std::vector<THandlerScope*> scopes;
    std::vector<TComponent*> pending; // freed while busy
};

ScopeState& State()
{
    // Each thread gets its own scopes and pending list.
    thread_local ScopeState state;
    return state;
}

} // namespace

THandlerScope::THandlerScope(TComponent* component)
{
    for (TComponent* c = component; c; c = c->Owner())
        FChain.push_back(c);
    State().scopes.push_back(this);
}

THandlerScope::~THandlerScope()
{
    ScopeState& state = State();
    // Set first so that Busy stops counting this scope, which leaves only the other scopes to hold
    // the chain.
    FEnded = true;
    // Still listed while freeing, so that a free which takes another member of the chain along
    // clears its entry here.
    for (TComponent*& c : FChain) {
        // Entries nulled by Forget stay untouched here. Entries another unended scope still holds
        // are left for that scope's destructor.
        if (!c || Busy(c))
            continue;
        auto it = std::find(state.pending.begin(), state.pending.end(), c);
        if (it == state.pending.end())
            continue;
        // The entry is unlisted and nulled before Free, so it cannot be freed twice.
        state.pending.erase(it);
        TComponent* doomed = c;
        c = nullptr;
        doomed->Free();
    }
    state.scopes.erase(std::find(state.scopes.begin(), state.scopes.end(), this));
}

bool THandlerScope::Busy(const TComponent* component)
{
    for (const THandlerScope* s : State().scopes)
        if (!s->FEnded &&
            std::find(s->FChain.begin(), s->FChain.end(), component) != s->FChain.end())
            return true;
    return false;
}

bool THandlerScope::DeferFree(TComponent* component)
{
    if (State().scopes.empty() || !Busy(component))
        return false;
    auto& pending = State().pending;
    // A repeated Free of a busy component adds no duplicate entry, so the component is freed only
    // once.
    if (std::find(pending.begin(), pending.end(), component) == pending.end())
        pending.push_back(component);
    // Out of the owner's hands, so an owner freed meanwhile cannot take it along.
    if (TComponent* owner = component->Owner())
        owner->RemoveComponent(component);
    return true;
}

void THandlerScope::Forget(const TComponent* component)
{
    ScopeState& state = State();
    if (state.scopes.empty() && state.pending.empty())
        return;
    for (THandlerScope* s : state.scopes)
        std::replace(s->FChain.begin(), s->FChain.end(), const_cast<TComponent*>(component),
                     static_cast<TComponent*>(nullptr));
    std::erase(state.pending, component);
}

} // namespace platform
