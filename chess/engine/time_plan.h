#pragma once

// How long one move may take on a clock. Pure arithmetic, so every case can be checked without
// a clock.

#include <cstdint>

namespace chess::engine {

// The margin a GUI gets by default for its own side of a move: reading "bestmove" from the
// pipe, stopping its clock and a missed scheduler slice on a busy desktop. Slow or loaded
// machines, and match runners, ask for more with the option.
inline constexpr std::int64_t DefaultMoveOverheadMs = 30;
inline constexpr std::int64_t MaxMoveOverheadMs = 5000;

struct TimePlan {
    std::int64_t SoftMs = 0; // no new iteration starts past half of this
    std::int64_t HardMs = 0; // the search stops here, whatever it is doing; at least 1
};

// The plan for a side with `leftMs` on its clock, `incMs` added per move and `movesToGo` moves
// to the next time control (0: sudden death). The overhead comes off the clock first, so the
// hard limit never passes the time left minus the overhead (1 ms when nothing is left).
TimePlan PlanClockTime(std::int64_t leftMs, std::int64_t incMs, int movesToGo,
                       std::int64_t overheadMs);

// The plan for "go movetime": the whole time less the overhead, no early stop.
TimePlan PlanMoveTime(std::int64_t moveTimeMs, std::int64_t overheadMs);

} // namespace chess::engine
