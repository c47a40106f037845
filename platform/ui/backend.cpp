#include "platform/ui/backend.h"

#include <cstdlib>
#include <future>
#include <mutex>
#include <string>

#include "platform/core/exceptions.h"
#include "platform/ui/backends/headless/headless_backend.h"
#include "platform/ui/backends/sdl/sdl_backend.h"

namespace platform::backend {
namespace {

std::unique_ptr<Backend>& Instance()
{
    // Lives until the process is gone: a worker that frees itself may still wake the loop
    // while the program ends, and the window system closes what is left with the process.
    static auto* instance = new std::unique_ptr<Backend>;
    return *instance;
}

std::string& ClassName()
{
    static auto* name = new std::string;
    return *name;
}

// Backends in priority order; headless only when asked for by name.
std::unique_ptr<Backend> Choose()
{
    const char* wanted = std::getenv("PLATFORM_UI_BACKEND");
    const std::string name = wanted && *wanted ? wanted : "sdl";
    if (name == "headless")
        return std::make_unique<HeadlessBackend>();
    if (name == "sdl") {
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if ((!display || !*display) && (!wayland || !*wayland))
            throw Exception("No display: DISPLAY is not set (run under X11, or set "
                            "PLATFORM_UI_BACKEND=headless)");
        return std::make_unique<SdlBackend>();
    }
    throw Exception("Unknown PLATFORM_UI_BACKEND \"" + name + "\" (use sdl or headless)");
}

// The backend StartEarly is opening; like the instance, never destroyed.
std::future<std::unique_ptr<Backend>>& Opening()
{
    static auto* opening = new std::future<std::unique_ptr<Backend>>;
    return *opening;
}

} // namespace

void StartEarly()
{
    const char* wanted = std::getenv("PLATFORM_UI_BACKEND");
    if ((wanted && *wanted && std::string(wanted) != "sdl") || Instance() || Opening().valid())
        return;
    Opening() = std::async(std::launch::async, Choose);
}

Backend& Current()
{
    auto& instance = Instance();
    if (!instance) {
        auto& opening = Opening();
        // A failed early start raises its error here once; later calls try again, as ever.
        instance = opening.valid() ? opening.get() : Choose();
    }
    return *instance;
}

bool Started() { return Instance() != nullptr; }

void SetWindowClass(const std::string& name) { ClassName() = name; }

const std::string& WindowClass() { return ClassName(); }

HeadlessBackend* Headless()
{
    return Started() ? dynamic_cast<HeadlessBackend*>(&Current()) : nullptr;
}

} // namespace platform::backend
