/*
 * Registers for free notification on `watched` and sets `gone` when any opRemove notification
 * arrives.
 */
#pragma once

#include "platform/core/component.h"

namespace test_support {

// Hears when a component is destroyed.
class TGoneWatch : public platform::TComponent {
public:
    explicit TGoneWatch(platform::TComponent* watched) : platform::TComponent(nullptr)
    {
        FreeNotification(watched);
    }
    void Notification(platform::TComponent*, platform::TOperation op) override
    {
        // The |= keeps gone true once set; later operations never clear it.
        gone |= op == platform::opRemove;
    }
    bool gone = false;
};

} // namespace test_support
