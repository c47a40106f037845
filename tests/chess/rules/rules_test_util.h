#pragma once

#include <gtest/gtest.h>

#include <string>

#include "chess/rules/fen.h"

namespace chess_test {

// A board from a FEN record; fails the test on a malformed one.
inline chess::TFenPosition Position(const std::string& fen)
{
    chess::TFenPosition position;
    std::string error;
    EXPECT_TRUE(chess::ParseFen(fen, position, error)) << fen << ": " << error;
    return position;
}

inline chess::TBoard Board(const std::string& fen) { return Position(fen).Board; }

// Cell names as points: "e4" -> (4, 3).
inline chess::TPoint Sq(const char* name) { return {name[0] - 'a', name[1] - '1'}; }

} // namespace chess_test
