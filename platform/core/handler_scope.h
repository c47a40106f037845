#pragma once

// Deferred release. While one of a component's event handlers runs, the component and its
// owners are busy: a Free from inside the handler (a menu rebuilt by its own item's click, a
// window closed and freed by its own key) takes the component from its owner at once and frees
// it when the last handler holding it has returned, instead of pulling it from under that
// handler. UI thread only; scopes nest.

#include <vector>

namespace platform {

class TComponent;

class THandlerScope {
public:
    // Holds `component` (nullptr: nothing) and every owner above it.
    explicit THandlerScope(TComponent* component);
    ~THandlerScope();
    THandlerScope(const THandlerScope&) = delete;
    THandlerScope& operator=(const THandlerScope&) = delete;

    static bool Busy(const TComponent* component);

    // For TComponent: Free of a busy component (true: it was put off), and a component that
    // is being destroyed outright, which no scope may free again.
    static bool DeferFree(TComponent* component);
    static void Forget(const TComponent* component);

private:
    std::vector<TComponent*> FChain;
    bool FEnded = false;
};

} // namespace platform
