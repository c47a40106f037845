/*
 * Backs the "New game" dialog, built from the "NewGameForm" resource. Load copies the saved
 * choices and the engine list, repairs choices the engine list no longer supports, and finds the
 * clock choice. Each click handler changes FOptions or FClockChoice and then calls ShowChoices,
 * which rewrites every button's text and visibility from that state. White's and Black's buttons
 * share the handlers, and PlayerOf decides which side a click changes. FClockChoice indexes
 * ClockPresets, with index 0 shown as "No clock" and indexes at or past ClockPresetCount shown as
 * "Own clock".
 */
#include "chess/ui/new_game_form.h"

#include <algorithm>
#include <iterator>

#include "chess/ui/move_suggester.h"
#include "platform/core/form_reader.h"

namespace chess {

PLATFORM_DEFINE_CLASS(TNewGameForm)

namespace {

// The next value of a list after Current (the first when Current is not in it).
template <std::size_t N> int NextOf(const int (&Values)[N], int Current)
{
    const auto* at = std::find(std::begin(Values), std::end(Values), Current);
    // With values 5, 10, 15: current 10 gives 15, current 15 wraps to 5, and current 7, which is
    // not in the list, gives 5.
    return at == std::end(Values) || at + 1 == std::end(Values) ? Values[0] : *(at + 1);
}

} // namespace

TNewGameForm::TNewGameForm(platform::TComponent* AOwner) : TForm(AOwner)
{
    platform::LoadFormResource(this, "NewGameForm");
}

void TNewGameForm::DefineProperties(platform::TClassBuilder<TNewGameForm>& c)
{
    c.Field("WhitePlayer", &TNewGameForm::WhitePlayer);
    c.Field("WhiteEngine", &TNewGameForm::WhiteEngine);
    c.Field("WhiteLevel", &TNewGameForm::WhiteLevel);
    c.Field("BlackPlayer", &TNewGameForm::BlackPlayer);
    c.Field("BlackEngine", &TNewGameForm::BlackEngine);
    c.Field("BlackLevel", &TNewGameForm::BlackLevel);
    c.Field("ClockButton", &TNewGameForm::ClockButton);
    c.Field("MinutesButton", &TNewGameForm::MinutesButton);
    c.Field("IncrementButton", &TNewGameForm::IncrementButton);
    c.Method("PlayerClick", &TNewGameForm::PlayerClick);
    c.Method("EngineClick", &TNewGameForm::EngineClick);
    c.Method("LevelClick", &TNewGameForm::LevelClick);
    c.Method("ClockClick", &TNewGameForm::ClockClick);
    c.Method("MinutesClick", &TNewGameForm::MinutesClick);
    c.Method("IncrementClick", &TNewGameForm::IncrementClick);
}

void TNewGameForm::Load(const TNewGameOptions& Options, std::vector<EngineInfo> Engines)
{
    FOptions = Options;
    FEngines = std::move(Engines);
    // An engine no longer installed gives way to the first one found.
    for (TPlayerChoice* p : {&FOptions.White, &FOptions.Black}) {
        const bool known = std::any_of(FEngines.begin(), FEngines.end(),
                                       [&](const EngineInfo& e) { return e.Id == p->EngineId; });
        if (!known && !FEngines.empty())
            p->EngineId = FEngines.front().Id;
        if (FEngines.empty())
            p->Computer = false;
    }
    // A preset matches when its minutes equal the saved minutes and its increment equals the saved
    // increment, except that saved 0 minutes matches on minutes alone. When several presets match,
    // the last one wins; when none does, the choice stays OwnClockChoice.
    FClockChoice = OwnClockChoice;
    for (int i = 0; i < ClockPresetCount; ++i)
        if (ClockPresets[i].Minutes == FOptions.BaseMinutes &&
            (FOptions.BaseMinutes == 0 || ClockPresets[i].Increment == FOptions.IncrementSeconds))
            FClockChoice = i;
    // Choice 0 is no clock, so any saved increment is dropped.
    if (FClockChoice == 0)
        FOptions.IncrementSeconds = 0;
    ShowChoices();
}

TPlayerChoice& TNewGameForm::PlayerOf(platform::TObject* Sender)
{
    // Any control that is not one of White's three counts as Black's.
    return Sender == WhitePlayer || Sender == WhiteEngine || Sender == WhiteLevel ? FOptions.White
                                                                                  : FOptions.Black;
}

std::string TNewGameForm::EngineName(const std::string& Id) const
{
    for (const EngineInfo& e : FEngines)
        if (e.Id == Id)
            return e.DisplayName;
    // An id with no installed engine shows the no-engine text.
    return NoEngineText;
}

void TNewGameForm::PlayerClick(platform::TObject* Sender)
{
    TPlayerChoice& p = PlayerOf(Sender);
    // Without an engine there is nobody else to choose.
    p.Computer = !p.Computer && !FEngines.empty();
    ShowChoices();
}

void TNewGameForm::EngineClick(platform::TObject* Sender)
{
    TPlayerChoice& p = PlayerOf(Sender);
    if (FEngines.empty())
        return;
    auto at = std::find_if(FEngines.begin(), FEngines.end(),
                           [&](const EngineInfo& e) { return e.Id == p.EngineId; });
    // Moves to the next engine, wrapping to the first after the last or when the current id is
    // unknown.
    at = at == FEngines.end() || at + 1 == FEngines.end() ? FEngines.begin() : at + 1;
    p.EngineId = at->Id;
    ShowChoices();
}

void TNewGameForm::LevelClick(platform::TObject* Sender)
{
    TPlayerChoice& p = PlayerOf(Sender);
    // Levels run up to MaxEngineLevel and then wrap back to MinEngineLevel.
    p.Level = p.Level >= MaxEngineLevel ? MinEngineLevel : p.Level + 1;
    ShowChoices();
}

void TNewGameForm::ClockClick(platform::TObject*)
{
    // The choices run 0, 1, and so on up to ClockPresetCount, then back to 0. The last index
    // copies no preset and keeps the current minutes and increment for the player to set by hand.
    FClockChoice = (FClockChoice + 1) % (ClockPresetCount + 1);
    if (FClockChoice < ClockPresetCount) {
        FOptions.BaseMinutes = ClockPresets[FClockChoice].Minutes;
        FOptions.IncrementSeconds = ClockPresets[FClockChoice].Increment;
    }
    ShowChoices();
}

void TNewGameForm::MinutesClick(platform::TObject*)
{
    FOptions.BaseMinutes = NextOf(OwnClockMinutes, FOptions.BaseMinutes);
    ShowChoices();
}

void TNewGameForm::IncrementClick(platform::TObject*)
{
    FOptions.IncrementSeconds = NextOf(OwnClockIncrements, FOptions.IncrementSeconds);
    ShowChoices();
}

void TNewGameForm::ShowChoices()
{
    struct Row {
        const TPlayerChoice& Player;
        tav::CButton* Kind;
        tav::CButton* Engine;
        tav::CButton* Level;
    };
    for (const Row& row : {Row{FOptions.White, WhitePlayer, WhiteEngine, WhiteLevel},
                           Row{FOptions.Black, BlackPlayer, BlackEngine, BlackLevel}}) {
        row.Kind->SetText(row.Player.Computer ? "Computer" : "Human");
        row.Engine->SetText(EngineName(row.Player.EngineId));
        row.Level->SetText("Level " + std::to_string(row.Player.Level));
        row.Engine->SetVisible(row.Player.Computer);
        row.Level->SetVisible(row.Player.Computer);
    }
    // Index 0 shows "No clock" whatever the first preset holds.
    if (FClockChoice == 0)
        ClockButton->SetText("No clock");
    else if (FClockChoice < ClockPresetCount)
        ClockButton->SetText(std::to_string(FOptions.BaseMinutes) + " + " +
                             std::to_string(FOptions.IncrementSeconds));
    else
        ClockButton->SetText("Own clock");
    const bool own = FClockChoice == OwnClockChoice;
    // Besides showing the choices, this can change them: entering the own clock with 0 minutes, as
    // when coming from no clock, sets the first own-clock minutes so the clock has time.
    if (own && FOptions.BaseMinutes == 0)
        FOptions.BaseMinutes = OwnClockMinutes[0];
    MinutesButton->SetText(std::to_string(FOptions.BaseMinutes) + " min");
    IncrementButton->SetText("+ " + std::to_string(FOptions.IncrementSeconds) + " s");
    // The minutes and increment buttons only appear for the own clock; presets set both values
    // themselves.
    MinutesButton->SetVisible(own);
    IncrementButton->SetVisible(own);
}

} // namespace chess
