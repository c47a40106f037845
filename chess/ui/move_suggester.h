#pragma once

// "Suggest a move" (Shift+H): asks a UCI engine for its best move in the game's position within
// a second and marks its from and to cells with the hint marker. The engine (the built-in one
// when present) is started on first use and kept for later suggestions; its answer arrives
// through the event loop, so the window never waits. An answer for a position that has changed
// meanwhile is dropped.

#include <memory>
#include <string>

#include "chess/engine_client/uci_client.h"

namespace chess {

class TGameForm;

inline constexpr const char* NoEngineText = "No chess engine found.";
inline constexpr const char* EngineFailedText = "The chess engine stopped.";
inline constexpr int SuggestThinkMs = 1000;

class TMoveSuggester {
public:
    explicit TMoveSuggester(TGameForm& Form);

    void Suggest();
    bool Thinking() const { return !FAskedFen.empty(); }

private:
    void ShowAnswer(const std::string& Move);

    TGameForm& FForm;
    UciClient FClient;
    std::string FAskedFen; // the position asked about; empty when no question is out
};

} // namespace chess
