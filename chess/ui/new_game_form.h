#pragma once

// The "New game…" dialog: who plays White and who plays Black (a person, or an engine at a level
// from 1 to 10), and the clock (none, a preset, or minutes and increment of the player's own).
// Each choice is a button that goes round its values on a click, as the orientation button of
// the game options does. "Start" ends it with NewGameStart; the window then starts the game.

#include <string>
#include <vector>

#include "chess/engine_client/engine_finder.h"
#include "chess/storage/new_game_options.h"
#include "platform/ui/forms.h"
#include "tav/visual/button.h"

namespace chess {

inline constexpr int NewGameStart = 30;

struct TClockPreset {
    int Minutes;
    int Increment;
};
// "No clock" first, then the presets; the choice after them is the player's own.
inline constexpr TClockPreset ClockPresets[] = {{0, 0},  {1, 0},   {3, 2}, {5, 0},
                                                {10, 0}, {15, 10}, {30, 0}};
inline constexpr int ClockPresetCount = sizeof(ClockPresets) / sizeof(ClockPresets[0]);
inline constexpr int OwnClockChoice = ClockPresetCount;
// The values the player's own clock goes round.
inline constexpr int OwnClockMinutes[] = {1, 2, 3, 5, 10, 15, 20, 30, 45, 60, 90};
inline constexpr int OwnClockIncrements[] = {0, 1, 2, 3, 5, 10, 15, 20, 30};

class TNewGameForm : public platform::TForm {
    PLATFORM_CLASS(TNewGameForm, platform::TForm)
public:
    explicit TNewGameForm(platform::TComponent* AOwner);
    static void DefineProperties(platform::TClassBuilder<TNewGameForm>& c);

    // Shows these choices; Engines are the ones a computer side can use.
    void Load(const TNewGameOptions& Options, std::vector<EngineInfo> Engines);
    // What the buttons show now.
    TNewGameOptions Options() const { return FOptions; }
    int ClockChoice() const { return FClockChoice; }

    void PlayerClick(platform::TObject* Sender);
    void EngineClick(platform::TObject* Sender);
    void LevelClick(platform::TObject* Sender);
    void ClockClick(platform::TObject* Sender);
    void MinutesClick(platform::TObject* Sender);
    void IncrementClick(platform::TObject* Sender);

    tav::CButton* WhitePlayer = nullptr;
    tav::CButton* WhiteEngine = nullptr;
    tav::CButton* WhiteLevel = nullptr;
    tav::CButton* BlackPlayer = nullptr;
    tav::CButton* BlackEngine = nullptr;
    tav::CButton* BlackLevel = nullptr;
    tav::CButton* ClockButton = nullptr;
    tav::CButton* MinutesButton = nullptr;
    tav::CButton* IncrementButton = nullptr;

private:
    TPlayerChoice& PlayerOf(platform::TObject* Sender);
    std::string EngineName(const std::string& Id) const;
    void ShowChoices();

    TNewGameOptions FOptions;
    std::vector<EngineInfo> FEngines;
    int FClockChoice = 0;
};

} // namespace chess
