// Idle is free: the event loop with one 1-second timer runs for 10 seconds of real time and
// must spend under 10 ms of CPU (user + system) doing it. A polling loop fails by orders of
// magnitude. Exits non-zero when over budget.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/core/application_core.h"
#include "platform/core/timer.h"

namespace {

constexpr int kTicks = 10;
constexpr double kBudgetMs = 10.0;

double CpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

} // namespace

int main(int argc, char** argv)
{
    // "--ticks N" shortens the run for a quick check.
    int ticks = kTicks;
    if (argc == 3 && std::string_view(argv[1]) == "--ticks")
        ticks = std::atoi(argv[2]);

    platform::TApplicationCore app;
    int fired = 0;
    platform::TTimer timer(nullptr);
    timer.SetInterval(1000);
    timer.OnTimer = [&](platform::TObject*) {
        if (++fired >= ticks)
            app.Terminate();
    };

    const double cpuBefore = CpuMs();
    const auto wallBefore = std::chrono::steady_clock::now();
    app.Run();
    const double cpu = CpuMs() - cpuBefore;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();

    std::printf("idle_loop: %d ticks of a 1 s timer in %.2f s, CPU time %.3f ms (budget %.1f ms)\n",
                fired, wall, cpu, kBudgetMs);
    if (cpu > kBudgetMs) {
        std::printf("idle_loop: OVER BUDGET\n");
        return 1;
    }
    return 0;
}
