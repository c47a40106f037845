#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

#include "tests/support/test_env.h"

// Fontconfig keeps its configuration and caches for the life of the process by design; the leak
// checker of the sanitizer build is told so, for every test program that draws text.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    test_support::IsolateEnvironment();
    const int result = RUN_ALL_TESTS();
    if (!std::getenv("KEEP_TEST_ROOT")) {
        std::error_code ignored;
        std::filesystem::remove_all(test_support::TestRoot(), ignored);
    }
    return result;
}
