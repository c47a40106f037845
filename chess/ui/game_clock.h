#pragma once

// A chess clock for two sides on the process clock (a fake one in tests). The clock runs for one
// side at a time; a move adds the increment to the side that moved and starts the other. Pauses
// nest (a dialog over a dialog) and the time spent paused counts for nobody.

#include <cstdint>
#include <string>

#include "chess/rules/types.h"
#include "platform/core/clock.h"

namespace chess {

class TGameClock {
public:
    // Both sides get BaseMs; the clock stands still until Start.
    void Reset(std::int64_t BaseMs, std::int64_t IncrementMs);
    // Switches the clock off (a game without one).
    void Clear() { Reset(0, 0); }
    bool Enabled() const { return FEnabled; }

    // Runs the clock for Side from now on (None stops it).
    void Start(TPieceColor Side);
    void Stop() { Start(TPieceColor::None); }
    // Mover has just moved: it gets the increment and the other side's time runs.
    void MoveMade(TPieceColor Mover);
    void Pause();
    void Resume();
    bool Paused() const { return FPauses > 0; }
    TPieceColor Running() const { return FRunning; }

    // Time left now; never below zero.
    std::int64_t RemainingMs(TPieceColor Side) const;
    // The running side when its time is up, else None.
    TPieceColor Flagged() const;
    // How long until the running side's time is up, or -1 when nothing runs.
    std::int64_t MsUntilFlag() const;

    // "5:00", "0:42"; under ten seconds with tenths ("9.4").
    static std::string Format(std::int64_t Ms);

private:
    // Charges the running side for the time since the last charge.
    void Charge();
    static std::int64_t NowMs();

    bool FEnabled = false;
    std::int64_t FLeft[2] = {0, 0}; // White, Black
    std::int64_t FIncrementMs = 0;
    TPieceColor FRunning = TPieceColor::None;
    int FPauses = 0;
    std::int64_t FSince = 0; // when the running side was last charged
};

} // namespace chess
