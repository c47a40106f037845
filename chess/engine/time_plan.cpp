#include "chess/engine/time_plan.h"

#include <algorithm>

namespace chess::engine {

TimePlan PlanClockTime(std::int64_t leftMs, std::int64_t incMs, int movesToGo,
                       std::int64_t overheadMs)
{
    const std::int64_t usable =
        std::max<std::int64_t>(0, leftMs - std::max<std::int64_t>(0, overheadMs));
    const std::int64_t inc = std::max<std::int64_t>(0, incMs);
    const std::int64_t moves = movesToGo > 0 ? std::min(movesToGo, 50) : 30;
    // Besides the overhead, half of what is left or 50 ms stays unspent: the search needs a
    // moment to unwind and answer after the hard limit.
    const std::int64_t cap =
        std::max<std::int64_t>(1, usable - std::min<std::int64_t>(usable / 2, 50));
    TimePlan plan;
    plan.SoftMs = std::clamp<std::int64_t>(usable / moves + inc * 3 / 4, 1, cap);
    // A search that runs long may take four shares, never the reserve.
    plan.HardMs = std::clamp<std::int64_t>(plan.SoftMs * 4, 1, cap);
    return plan;
}

TimePlan PlanMoveTime(std::int64_t moveTimeMs, std::int64_t overheadMs)
{
    TimePlan plan;
    plan.HardMs = std::max<std::int64_t>(1, moveTimeMs - std::max<std::int64_t>(0, overheadMs));
    return plan;
}

} // namespace chess::engine
