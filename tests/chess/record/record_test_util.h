#pragma once

#include <random>

#include "chess/record/game_record.h"
#include "chess/rules/move_rules.h"

namespace chess_test {

// A random legal game of Plies half-moves from the initial position; seeds whose game ends
// earlier are skipped, so the same Seed always gives the same game.
inline chess::TGameRecord RandomGame(int Plies, unsigned Seed = 1)
{
    for (;; ++Seed) {
        std::mt19937 random(Seed);
        chess::TGameRecord record;
        while (record.Length() < Plies) {
            const auto& here = record.Current();
            const auto moves = chess::LegalMovesOf(here.Board, here.Turn);
            if (moves.empty())
                break;
            record.Append(moves[random() % moves.size()]);
        }
        if (record.Length() == Plies)
            return record;
    }
}

} // namespace chess_test
