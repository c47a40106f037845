#pragma once

// TPNGObject: the PNG picture class under the name older stored pictures carry. It is
// registered with the picture class registry at start-up (no file extension), so pictures
// stored as "TPNGObject" load as PNG images, and unregistered at shutdown.

#include <memory>

#include "platform/gfx/png_image.h"

namespace tav {

class TPNGObject : public platform::TPngImage {
public:
    const char* ClassName() const override { return "TPNGObject"; }
    std::unique_ptr<platform::TGraphic> Clone() const override
    {
        return std::make_unique<TPNGObject>(*this);
    }
};

// Makes sure the registration is linked in and has run (idempotent).
void RegisterPngObject();

} // namespace tav
