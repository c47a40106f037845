#pragma once

#include <gtest/gtest.h>

#include <string>

#include "chess/engine/position.h"

namespace engine_test {

// A position from a FEN record; fails the test on a malformed one.
inline chess::engine::Position FromFen(const std::string& fen)
{
    chess::engine::Position pos;
    std::string error;
    EXPECT_TRUE(pos.SetFen(fen, error)) << fen << ": " << error;
    return pos;
}

} // namespace engine_test
