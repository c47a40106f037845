/*
 * Runs a two-side chess clock from each side's remaining milliseconds and the time of the last
 * charge. Charge takes the time elapsed since FSince from the running side, then moves FSince to
 * now. Start, MoveMade, Pause and Resume each charge first, so time up to that call goes to the
 * state it was spent in. RemainingMs, Flagged and MsUntilFlag add the uncharged running time
 * without changing any state.
 */
#include "chess/ui/game_clock.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "chess/rules/move_rules.h"

namespace chess {

namespace {

int SideIndex(TPieceColor Side) { return Side == TPieceColor::Black ? 1 : 0; }

} // namespace

std::int64_t TGameClock::NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               platform::CurrentClock().Now().time_since_epoch())
        .count();
}

void TGameClock::Reset(std::int64_t BaseMs, std::int64_t IncrementMs)
{
    FEnabled = BaseMs > 0;
    FLeft[0] = FLeft[1] = std::max<std::int64_t>(0, BaseMs);
    FIncrementMs = std::max<std::int64_t>(0, IncrementMs);
    FRunning = TPieceColor::None;
    FPauses = 0;
}

void TGameClock::Charge()
{
    const std::int64_t now = NowMs();
    if (FEnabled && FRunning != TPieceColor::None && FPauses == 0) {
        std::int64_t& left = FLeft[SideIndex(FRunning)];
        // Clamped at zero: with 3000 ms left and 5000 ms elapsed, the side keeps 0, not -2000.
        left = std::max<std::int64_t>(0, left - (now - FSince));
    }
    // FSince moves on even when nothing was charged, so time spent paused or stopped is never
    // charged later.
    FSince = now;
}

void TGameClock::Start(TPieceColor Side)
{
    Charge();
    // A disabled clock never gets a running side, so Flagged and MsUntilFlag stay idle.
    FRunning = FEnabled ? Side : TPieceColor::None;
}

void TGameClock::MoveMade(TPieceColor Mover)
{
    Charge();
    if (!FEnabled || Mover == TPieceColor::None)
        return;
    // The increment comes after the charge: 1000 ms left plus a 2000 ms increment leaves the mover
    // 3000 ms.
    FLeft[SideIndex(Mover)] += FIncrementMs;
    FRunning = OppositeColor(Mover);
}

void TGameClock::Pause()
{
    Charge();
    ++FPauses;
}

void TGameClock::Resume()
{
    Charge();
    if (FPauses > 0)
        --FPauses;
}

std::int64_t TGameClock::RemainingMs(TPieceColor Side) const
{
    std::int64_t left = FLeft[SideIndex(Side)];
    if (FEnabled && Side == FRunning && FPauses == 0)
        left -= NowMs() - FSince;
    return std::max<std::int64_t>(0, left);
}

TPieceColor TGameClock::Flagged() const
{
    return FRunning != TPieceColor::None && RemainingMs(FRunning) == 0 ? FRunning
                                                                       : TPieceColor::None;
}

std::int64_t TGameClock::MsUntilFlag() const
{
    if (!FEnabled || FRunning == TPieceColor::None || FPauses > 0)
        return -1;
    return RemainingMs(FRunning);
}

std::string TGameClock::Format(std::int64_t Ms)
{
    Ms = std::max<std::int64_t>(0, Ms);
    char text[32];
    if (Ms < 10000) {
        // Tenths are truncated, not rounded: 9460 ms gives "9.4".
        std::snprintf(text, sizeof text, "%d.%d", static_cast<int>(Ms / 1000),
                      static_cast<int>(Ms % 1000 / 100));
    } else {
        // Whole seconds shown round up, so "0:10" is not shown for 9.5 s.
        const std::int64_t s = (Ms + 999) / 1000;
        if (s >= 3600)
            std::snprintf(text, sizeof text, "%d:%02d:%02d", static_cast<int>(s / 3600),
                          static_cast<int>(s / 60 % 60), static_cast<int>(s % 60));
        else
            std::snprintf(text, sizeof text, "%d:%02d", static_cast<int>(s / 60),
                          static_cast<int>(s % 60));
    }
    return text;
}

} // namespace chess
