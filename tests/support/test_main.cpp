#include <csignal>
#include <cstdlib>
#include <execinfo.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/test_env.h"

// Fontconfig keeps its configuration and caches for the life of the process by design; the leak
// checker of the sanitizer build is told so, for every test program that draws text.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

// Pango sets fontconfig up on a thread of its own; fontconfig's internal locking is beyond what
// the thread checker can see, so its reports there are not ours to act on.
extern "C" const char* __tsan_default_suppressions() { return "race:libfontconfig.so\n"; }

namespace {

// A crash, above all one that comes and goes, says where it happened in the test's output.
void PrintBacktraceAndDie(int signal)
{
    void* frames[64];
    const int count = backtrace(frames, 64);
    const char header[] = "\n*** fatal signal; backtrace:\n";
    (void)!write(STDERR_FILENO, header, sizeof header - 1);
    backtrace_symbols_fd(frames, count, STDERR_FILENO);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

int main(int argc, char** argv)
{
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // The sanitizers print their own, better reports.
    std::signal(SIGSEGV, PrintBacktraceAndDie);
    std::signal(SIGBUS, PrintBacktraceAndDie);
    std::signal(SIGABRT, PrintBacktraceAndDie);
#endif
    testing::InitGoogleTest(&argc, argv);
    test_support::IsolateEnvironment();
    const int result = RUN_ALL_TESTS();
    if (!std::getenv("KEEP_TEST_ROOT")) {
        std::error_code ignored;
        std::filesystem::remove_all(test_support::TestRoot(), ignored);
    }
    return result;
}
