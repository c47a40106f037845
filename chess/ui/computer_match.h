#pragma once

// A game started from the "New game…" dialog: engines for the sides the computer plays, and the
// clock. The computer's move comes from its engine through the event loop and is played on the
// board as a typed move is (sound, animation, end-of-turn test, record), its promotion taken
// from the engine's move without the dialog. Undo takes a computer game back to a person's
// turn; a dialog pauses the clock and holds back a move that arrives while it is open. An
// engine that fails leaves its side to a person. Without a match the window plays two people
// at one mouse, as it always has.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chess/engine_client/uci_client.h"
#include "chess/storage/new_game_options.h"
#include "chess/ui/game_clock.h"
#include "platform/core/timer_engine.h"
#include "platform/gfx/graphics.h"

namespace chess {

class TGameForm;

inline constexpr const char* HumanPlayerName = "Human";
inline constexpr const char* BuiltInPlayerName = "Chess engine";
inline constexpr const char* EngineLostText =
    "The chess engine stopped. The game goes on between people.";
// How often the shown clock is brought up to date while it runs (ms).
inline constexpr std::uint32_t ClockTickMs = 100;

// The PGN name of a side: "Human", "Chess engine, level 5", "Stockfish, level 3".
std::string PlayerName(const TPlayerChoice& Player, const std::vector<EngineInfo>& Engines);
// How long the engine thinks per move at a level when there is no clock (ms).
std::int64_t ThinkMsForLevel(int Level);
// The UCI options that set an engine's level.
std::vector<std::pair<std::string, std::string>> LevelOptions(const EngineInfo& Engine, int Level);
// Whether Side has no mating material left (a lone king, or king and one minor piece).
bool CannotMate(const TBoard& Board, TPieceColor Side);

class TComputerMatch {
public:
    TComputerMatch(TGameForm& Form, std::vector<EngineInfo> Engines);
    ~TComputerMatch();
    TComputerMatch(const TComputerMatch&) = delete;
    TComputerMatch& operator=(const TComputerMatch&) = delete;

    // Starts a new game with these players and clock.
    void Begin(const TNewGameOptions& Options);
    const TNewGameOptions& Options() const { return FOptions; }

    // ---- Hooks of the window -------------------------------------------------------------
    // A new game was set up (after the history has started its record), e.g. "Play again".
    void GameStarted();
    // The record or the shown position changed; handled once the current event is over.
    void PositionChanged();
    // A dialog opens or closes over the board.
    void PauseForDialog();
    void ResumeAfterDialog();
    // The window closes: no more moves or clock (the engines quit when the match goes).
    void Stop();
    // While the computer is to move, the board takes no moves from a person.
    bool BoardLocked() const;
    // The clocks in the strip under the board.
    void PaintClocks(platform::TCanvas& Canvas, const platform::TRect& Area) const;

    // ---- State (tests) ---------------------------------------------------------------------
    bool IsComputer(TPieceColor Side) const;
    bool Thinking() const { return FAskedPly >= 0; }
    TGameClock& Clock() { return FClock; }
    UciClient* Client(TPieceColor Side);

private:
    void Update();
    void StartEngines();
    void SetTags();
    void AskEngine();
    void EngineMoved(TPieceColor Side, const std::string& Move);
    void PlayHeldMove();
    void PlayEngineMove(const std::string& Move);
    void EngineFailed(TPieceColor Side);
    void CancelThinking();
    void ArmTick();
    void Tick();
    void FlagFell(TPieceColor Side);

    TGameForm& FForm;
    std::vector<EngineInfo> FEngines;
    TNewGameOptions FOptions;
    std::array<std::unique_ptr<UciClient>, 2> FClients; // White, Black
    TGameClock FClock;
    platform::TimerEngine FTick;
    int FLastPly = 0;
    int FAskedPly = -1;    // the ply the engine thinks about, -1 when none
    std::string FHeldMove; // an answer that came while a dialog was open
    bool FPlaying = false; // the engine's move is going onto the board
    bool FStopped = false; // the window is closing
};

} // namespace chess
