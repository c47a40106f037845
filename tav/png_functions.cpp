/*
 * Registers TPNGObject by class name once, through a function-local static built during static
 * initialisation; its destructor unregisters it at exit.
 */
#include "tav/png_functions.h"

#include "platform/gfx/picture.h"

namespace tav {
namespace {

struct Registration {
    Registration()
    {
        platform::RegisterClassName("TPNGObject", [] { return std::make_unique<TPNGObject>(); });
    }
    ~Registration() { platform::UnregisterGraphicClass("TPNGObject"); }
};

const Registration& TheRegistration()
{
    static const Registration registration;
    return registration;
}

const bool kRegistered = (TheRegistration(), true);

} // namespace

void RegisterPngObject() { (void)TheRegistration(); }
} // namespace tav
