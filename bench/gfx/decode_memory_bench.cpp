// Memory and time of decoding hostile pictures. Budget: every input under 1 KB is decoded (up to
// its first drawing) or refused within 16 MB and 10 ms; a larger one within 16 MB plus 64 bytes
// for each of its bytes (an input pays for what it holds, at most in proportion) and 10 ms plus
// 10 ms per MB. Each input is decoded in a fresh child
// process, which reports how far its peak resident and virtual sizes rose above where they
// started (virtual also counts what was allocated but never touched) and the CPU time it took.
// Exits 1 when a short input breaks the memory budget; time is reported against its budget,
// being at the mercy of the machine's load.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "platform/core/exceptions.h"
#include "platform/gfx/picture.h"
#include "tests/support/picture_files.h"

using namespace platform;
using test_support::GifFrameSpec;

namespace {

struct Input {
    std::string name;
    std::string kind; // gif, png or jpg
    std::vector<std::uint8_t> bytes;
};

struct Result {
    long rssKb = 0;
    long vmKb = 0;
    double ms = 0;
    char outcome[160] = {};
};

long StatusKb(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::strlen(field)));
    return 0;
}

// Milliseconds of this process's CPU time: on a loaded machine far steadier than wall time.
double CpuTime()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

std::unique_ptr<TGraphic> Make(const std::string& kind)
{
    if (kind == "gif")
        return std::make_unique<TGIFImage>();
    if (kind == "png")
        return std::make_unique<TPngImage>();
    return std::make_unique<TJPEGImage>();
}

// Decodes and draws once; fills `result` in the child.
void Decode(const Input& input, Result& result)
{
    auto graphic = Make(input.kind);
    const long rss = StatusKb("VmRSS:"), vm = StatusKb("VmSize:");
    const auto start = CpuTime();
    try {
        graphic->LoadFromMemory(input.bytes.data(), input.bytes.size(), input.name);
        SurfacePtr drawn = graphic->Render();
        std::snprintf(result.outcome, sizeof result.outcome, "loaded %d x %d", graphic->Width(),
                      graphic->Height());
    } catch (const EInvalidGraphic& e) {
        std::snprintf(result.outcome, sizeof result.outcome, "refused: %s", e.what());
    }
    result.ms = CpuTime() - start;
    result.rssKb = StatusKb("VmHWM:") - rss;
    result.vmKb = StatusKb("VmPeak:") - vm;
}

Result Measure(const Input& input)
{
    Result result;
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return result;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        Decode(input, result);
        const ssize_t written = write(pipeFds[1], &result, sizeof result);
        _exit(written == ssize_t(sizeof result) ? 0 : 1);
    }
    close(pipeFds[1]);
    if (read(pipeFds[0], &result, sizeof result) != ssize_t(sizeof result))
        std::snprintf(result.outcome, sizeof result.outcome, "the child process failed");
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return result;
}

std::vector<std::uint8_t> Patch(std::vector<std::uint8_t> bytes, std::size_t at,
                                std::initializer_list<std::uint8_t> values)
{
    std::copy(values.begin(), values.end(), bytes.begin() + std::ptrdiff_t(at));
    return bytes;
}

std::vector<Input> HostileInputs()
{
    const std::vector<std::array<std::uint8_t, 3>> colours = {{0, 0, 0}, {255, 255, 255}};
    std::vector<Input> inputs;

    // The logical screen alone declares 16384 x 4096.
    inputs.push_back({"gif 16384x4096 screen, one 1x1 frame", "gif",
                      test_support::GifFile(16384, 4096, colours,
                                            {GifFrameSpec{0, 0, 1, 1, 0, -1, 0, false, {1}}})});

    // The largest screen a short file may declare.
    inputs.push_back({"gif 1773x1773 screen, one 1x1 frame", "gif",
                      test_support::GifFile(1773, 1773, colours,
                                            {GifFrameSpec{0, 0, 1, 1, 0, -1, 0, false, {1}}})});

    // A 2 MP screen with as many 1x1 "restore previous" frames as fit in 1 KB.
    std::vector<GifFrameSpec> dots;
    for (int i = 0; i < 36; ++i)
        dots.push_back({i * 40, i * 40, 1, 1, 3, -1, 2, false, {1}});
    inputs.push_back({"gif 1448x1448 screen, 36 restore-previous dots", "gif",
                      test_support::GifFile(1448, 1448, colours, dots)});

    // Two of the largest frames LZW can fill from under 1 KB, restoring "previous".
    const int rows = 60;
    std::vector<GifFrameSpec> bands;
    for (int i = 0; i < 2; ++i)
        bands.push_back({0, i * 600, 1448, rows, 3, -1, 2, false,
                         std::vector<std::uint8_t>(std::size_t(1448) * rows, 1)});
    inputs.push_back({"gif 1448x1448 screen, 2 restore-previous 1448x60 frames", "gif",
                      test_support::GifFile(1448, 1448, colours, bands)});

    // A frame declaring 2 MP whose data stops after a few bytes.
    auto cut = test_support::GifFile(
        1448, 1448, colours,
        {GifFrameSpec{0, 0, 1448, 1448, 0, -1, 0, false, std::vector<std::uint8_t>(16, 1)}});
    cut = Patch(cut, 6 + 7 + 6 + 8 + 1 + 4, {0xA8, 0x05, 0xA8, 0x05}); // frame 1448 x 1448
    inputs.push_back({"gif 1448x1448 frame, data for 16 pixels", "gif", cut});

    const auto filtered = [](int width, int height, int bitsPerPixel) {
        return std::vector<std::uint8_t>(
            std::size_t(height) * std::size_t(1 + (width * bitsPerPixel + 7) / 8), 0);
    };
    const std::vector<std::uint8_t> plte = {0, 0, 0, 255, 255, 255}, trns = {0, 0};
    inputs.push_back({"png 16384x4096 RGBA, one row of data", "png",
                      test_support::PngFile(16384, 4096, 8, 6, filtered(16384, 1, 32))});
    inputs.push_back({"png 1448x1448 RGBA, two rows of data", "png",
                      test_support::PngFile(1448, 1448, 8, 6, filtered(1448, 2, 32))});
    inputs.push_back(
        {"png 1448x1448 1-bit palette", "png",
         test_support::PngFile(1448, 1448, 1, 3, filtered(1448, 1448, 1), {{"PLTE", plte}})});
    inputs.push_back(
        {"png 1448x1448 1-bit grey + tRNS", "png",
         test_support::PngFile(1448, 1448, 1, 0, filtered(1448, 1448, 1), {{"tRNS", trns}})});
    inputs.push_back({"png 1448x1448 1-bit grey", "png",
                      test_support::PngFile(1448, 1448, 1, 0, filtered(1448, 1448, 1))});
    inputs.push_back({"png 1732x1732 1-bit grey", "png",
                      test_support::PngFile(1732, 1732, 1, 0, filtered(1732, 1732, 1))});
    inputs.push_back(
        {"png 1024x1024 1-bit grey + tRNS", "png",
         test_support::PngFile(1024, 1024, 1, 0, filtered(1024, 1024, 1), {{"tRNS", trns}})});

    // The test photographs with their frame header rewritten to a bigger size.
    for (const char* name : {"photo.jpg", "progressive.jpg"}) {
        std::ifstream in(std::string(PROJECT_SOURCE_ROOT) + "/tests/data/gfx/" + name,
                         std::ios::binary);
        std::vector<std::uint8_t> jpeg{std::istreambuf_iterator<char>(in), {}};
        for (std::size_t i = 0; i + 9 < jpeg.size(); ++i)
            if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
                for (const auto& [side, label] :
                     {std::pair{1448, "1448x1448"}, std::pair{1773, "1773x1773"},
                      std::pair{16384, "16384x16384"}})
                    inputs.push_back({std::string("jpg ") + name + " as " + label, "jpg",
                                      Patch(jpeg, i + 5,
                                            {std::uint8_t(side >> 8), std::uint8_t(side),
                                             std::uint8_t(side >> 8), std::uint8_t(side)})});
                break;
            }
    }

    // Long files with little image data, short ones with much work: the padding and tails of
    // files a user may hand us, and frames or scans that each look cheap.
    std::ifstream in(std::string(PROJECT_SOURCE_ROOT) + "/tests/data/gfx/progressive.jpg",
                     std::ios::binary);
    const std::vector<std::uint8_t> progressive{std::istreambuf_iterator<char>(in), {}};
    std::ifstream photoIn(std::string(PROJECT_SOURCE_ROOT) + "/tests/data/gfx/photo.jpg",
                          std::ios::binary);
    const std::vector<std::uint8_t> photo{std::istreambuf_iterator<char>(photoIn), {}};
    inputs.push_back(
        {"png 16384x4096 padded to 78 KB", "png", test_support::PaddedPng(16384, 4096, 78000)});
    inputs.push_back({"png 64x64, 1 GB of zeros after its rows", "png",
                      test_support::PngWithDataTail(64, 64, 1024)});
    inputs.push_back({"gif 1x1 screen, 455,902 off-screen 1x1 frames", "gif",
                      test_support::OffscreenFramesGif(455902)});
    inputs.push_back({"gif 1x1 screen, 350,000 off-screen frames, own colours", "gif",
                      test_support::OffscreenFramesGifWithOwnColours(350000)});
    inputs.push_back({"jpg progressive.jpg, 3,000 more scans", "jpg",
                      test_support::JpegWithRepeatedScans(progressive, 3000)});
    inputs.push_back({"jpg photo.jpg as 16384x4096, padded to 78 KB", "jpg",
                      test_support::PaddedJpeg(photo, 16384, 4096, 78000)});
    return inputs;
}

} // namespace

// An argument keeps only the inputs whose names contain it (for profiling one case).
int main(int argc, char** argv)
{
    const std::string only = argc > 1 ? argv[1] : "";
    // Libraries set themselves up once, before the children are forked.
    for (const char* kind : {"gif", "png", "jpg"}) {
        Result warm;
        Decode({"warm-up", kind, {}}, warm);
    }
    bool withinBudget = true;
    std::printf("%-58s %8s %9s %9s %8s  %s\n", "input", "bytes", "RSS MB", "VM MB", "ms",
                "outcome");
    for (const Input& input : HostileInputs()) {
        if (input.name.find(only) == std::string::npos)
            continue;
        // The least time of a few runs: the machine's load only ever adds.
        Result r = Measure(input);
        for (int run = 0; run < 4; ++run)
            r.ms = std::min(r.ms, Measure(input).ms);
        const double rssMb = r.rssKb / 1024.0, vmMb = r.vmKb / 1024.0;
        const bool small = input.bytes.size() < 1024;
        const double inputMb = input.bytes.size() / 1048576.0;
        const double memoryBudget = small ? 16.0 : 16.0 + 64 * inputMb;
        const double timeBudget = small ? 10.0 : 10.0 + 10 * inputMb;
        const bool over = std::max(rssMb, vmMb) > memoryBudget;
        withinBudget = withinBudget && !over;
        std::printf("%-58s %8zu %9.1f %9.1f %8.2f  %s%s%s\n", input.name.c_str(),
                    input.bytes.size(), rssMb, vmMb, r.ms, r.outcome, over ? "  OVER MEMORY" : "",
                    r.ms > timeBudget ? "  over time" : "");
    }
    return withinBudget ? 0 : 1;
}
