#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

#include "tests/support/test_env.h"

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
