// input_latency: how fast a window answers real input, measured from outside the program.
//
//   input_latency --display :N --window ID --label NAME [--samples N] [--within MS]
//                 [--pointer X1,Y1,X2,Y2] [--cpu-of PID]
//       injects N pointer moves (alternating between the two points of the window, which must
//       change what it shows) and N arrow keys, one at a time once the window is quiet, for at
//       most MS; prints one line per sample, "NAME pointer|key MS" (-1: no repaint within
//       0.5 s), and "NAME cpu MS WALL" with the CPU time PID used meanwhile.
//   input_latency --summary FILE [--budget MS]
//       the median, 95th percentile and maximum of every NAME and kind in FILE, against the
//       budget (default 16 ms).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/input_latency.h"

using namespace test_support;

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: input_latency --display :N --window ID --label NAME [--samples N] "
                         "[--within MS] [--pointer X1,Y1,X2,Y2] [--cpu-of PID]\n"
                         "       input_latency --summary FILE [--budget MS]\n");
    return 2;
}

int Summary(const std::string& file, double budget)
{
    std::ifstream in(file);
    std::map<std::string, std::vector<double>> samples;
    std::map<std::string, std::pair<double, double>> cpu;
    std::string label, kind;
    double value = 0;
    while (in >> label >> kind >> value) {
        if (kind == "cpu") {
            double wall = 0;
            in >> wall;
            cpu[label].first += value;
            cpu[label].second += wall;
        } else {
            samples[label + " " + kind].push_back(value);
        }
    }
    if (samples.empty()) {
        std::fprintf(stderr, "no samples in %s\n", file.c_str());
        return 1;
    }
    bool met = true;
    for (const auto& [name, values] : samples) {
        const LatencySummary s = Summarize(values);
        std::printf("%s\n", FormatLatency(name, s).c_str());
        met = met && s.Missed == 0 && s.P95Ms <= budget;
    }
    for (const auto& [name, use] : cpu)
        if (use.second > 0)
            std::printf("%-26s engine CPU %.0f ms in %.0f ms of sampling (%.0f %%)\n", name.c_str(),
                        use.first, use.second, 100 * use.first / use.second);
    std::printf("budget: 95th percentile of every row <= %.0f ms: %s\n", budget,
                met ? "met" : "NOT met");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string display, label, summary;
    unsigned long window = 0;
    std::size_t count = 20;
    long withinMs = 10'000;
    double budget = 16;
    pid_t cpuOf = 0;
    std::pair<int, int> a{0, 0}, b{0, 0};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return Usage();
        const std::string value = argv[++i];
        if (arg == "--display")
            display = value;
        else if (arg == "--window")
            window = std::strtoul(value.c_str(), nullptr, 0);
        else if (arg == "--label")
            label = value;
        else if (arg == "--samples")
            count = std::strtoul(value.c_str(), nullptr, 10);
        else if (arg == "--within")
            withinMs = std::atol(value.c_str());
        else if (arg == "--cpu-of")
            cpuOf = static_cast<pid_t>(std::atol(value.c_str()));
        else if (arg == "--budget")
            budget = std::atof(value.c_str());
        else if (arg == "--summary")
            summary = value;
        else if (arg == "--pointer") {
            if (std::sscanf(value.c_str(), "%d,%d,%d,%d", &a.first, &a.second, &b.first,
                            &b.second) != 4)
                return Usage();
        } else
            return Usage();
    }
    if (!summary.empty())
        return Summary(summary, budget);
    if (display.empty() || !window || label.empty())
        return Usage();

    InputLatencyProbe probe(display, window);
    if (!probe.Ready()) {
        std::fprintf(stderr, "input_latency: no XTest or DAMAGE on %s\n", display.c_str());
        return 1;
    }
    const auto start = InputLatencyProbe::Clock::now();
    const double cpu0 = cpuOf ? ProcessCpuMs(cpuOf) : -1;
    InputSamples samples;
    SampleInput(probe, a, b, XK_Left, XK_Right, count, start + std::chrono::milliseconds(withinMs),
                samples);
    const double wall =
        std::chrono::duration<double, std::milli>(InputLatencyProbe::Clock::now() - start).count();
    for (double v : samples.Pointer)
        std::printf("%s pointer %.2f\n", label.c_str(), v);
    for (double v : samples.Key)
        std::printf("%s key %.2f\n", label.c_str(), v);
    if (cpu0 >= 0)
        std::printf("%s cpu %.0f %.0f\n", label.c_str(), ProcessCpuMs(cpuOf) - cpu0, wall);
    return 0;
}
