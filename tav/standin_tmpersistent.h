#pragma once

// STAND-IN: the option-object base and the accent-mode names for form files, until
// tav/components.h carries TMPersistent itself. Delete this file (and point its includes at
// tav/components.h) when that lands.

#include <string>

#include "platform/core/reflection.h"
#include "tav/components.h"

namespace tav {

PLATFORM_ENUM(CAccentColor, "None", "Accent", "AccentAdjust", "AccentCustom")

// Base of the controls' option objects: remembers the persistent that created it and copies
// same-named streamed properties from another option object.
class TMPersistent : public platform::TPersistent {
    PLATFORM_CLASS(TMPersistent, platform::TPersistent)
public:
    explicit TMPersistent(platform::TPersistent* AOwner) : FOwner(AOwner) {}

    platform::TPersistent* Owner() const { return FOwner; }
    platform::TPersistent* GetOwner() const override { return FOwner; }
    bool HasProperty(const std::string& Name) const;
    void Assign(const platform::TPersistent* Source) override;

private:
    platform::TPersistent* FOwner;
};

} // namespace tav
