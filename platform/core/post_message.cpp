#include "platform/core/post_message.h"

#include "platform/core/application_core.h"
#include "platform/core/component.h"
#include "platform/core/loop_internal.h"

namespace platform {
namespace {

// Hears when a target with pending messages is freed and drops its messages.
class TPostGuard final : public TComponent {
public:
    TPostGuard() : TComponent(nullptr) {}

    void Notification(TComponent* component, TOperation operation) override
    {
        if (operation == opRemove)
            TApplicationCore::RemovePosted(component);
        TComponent::Notification(component, operation);
    }
};

TPostGuard& Guard()
{
    static auto* guard = new TPostGuard;
    return *guard;
}

void PostOnUiThread(TComponent* target, std::uint32_t msg, std::intptr_t wparam,
                    std::intptr_t lparam)
{
    Guard().FreeNotification(target);
    TApplicationCore::Post([=] { target->Perform(msg, wparam, lparam); }, target);
}

} // namespace

void PostMessage(TComponent* target, std::uint32_t msg, std::intptr_t wparam, std::intptr_t lparam)
{
    if (!target)
        return;
    if (detail::IsMainThread()) {
        PostOnUiThread(target, msg, wparam, lparam);
        return;
    }
    // Components are not thread-safe: the free notification is set up on the UI thread.
    detail::PostHandover([=] { PostOnUiThread(target, msg, wparam, lparam); }, nullptr, true);
}

} // namespace platform
