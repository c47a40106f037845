/*
 * Runs a game against engines and keeps its clock, driven through posted calls on the event loop.
 * Begin starts engines and a new game; GameStarted resets the clock and tags; every change calls
 * PositionChanged, which posts one Update to charge the clock and ask the engine to move.
 * FAskedPly ties an answer to the ply it was asked for, so EngineMoved drops answers to a stale
 * position. An accepted answer waits in FHeldMove and is played by a posted call once no dialog
 * has paused the clock. The FTick timer watches for a fallen flag.
 */
#include "chess/ui/computer_match.h"

#include <algorithm>

#include "chess/rules/move_rules.h"
#include "chess/ui/game_form.h"
#include "chess/ui/move_suggester.h"
#include "platform/core/application_core.h"
#include "platform/gfx/graphics.h"

namespace chess {

namespace {

constexpr platform::TColor ClockText = platform::clWhite;
// Colours of the clock text: a side whose clock is not running, the running side, and the running
// side below LowTimeMs.
constexpr platform::TColor ClockRunning = platform::RGB(245, 222, 179);
constexpr platform::TColor ClockLow = platform::RGB(255, 90, 90);
// Under this much time left the running clock turns red (ms).
constexpr std::int64_t LowTimeMs = 10000;

// Anything but Black, None included, gives 0; Client() filters None before indexing FClients.
int SideIndex(TPieceColor Side) { return Side == TPieceColor::Black ? 1 : 0; }
const char* SideName(TPieceColor Side) { return Side == TPieceColor::Black ? "Black" : "White"; }

const EngineInfo* FindEngine(const std::vector<EngineInfo>& Engines, const std::string& Id)
{
    for (const EngineInfo& e : Engines)
        if (e.Id == Id)
            return &e;
    // An unknown Id falls back to the first engine, so the result is null only when the list is
    // empty.
    return Engines.empty() ? nullptr : &Engines.front();
}

// Reads the fifth letter of a UCI move; any letter but r, b and n, 'q' included, gives a queen.
TPiece PromotionPiece(char Letter)
{
    switch (Letter) {
    case 'r':
        return TPiece::Rook;
    case 'b':
        return TPiece::Bishop;
    case 'n':
        return TPiece::Knight;
    default:
        return TPiece::Queen;
    }
}

} // namespace

std::string PlayerName(const TPlayerChoice& Player, const std::vector<EngineInfo>& Engines)
{
    if (!Player.Computer)
        return HumanPlayerName;
    const EngineInfo* engine = FindEngine(Engines, Player.EngineId);
    const std::string name =
        !engine || engine->BuiltIn ? std::string(BuiltInPlayerName) : engine->DisplayName;
    return name + ", level " + std::to_string(Player.Level);
}

std::int64_t ThinkMsForLevel(int Level)
{
    // The level is clamped first; level 5, if in range, gives 100 + 950 = 1050 ms.
    return 100 + 190 * std::clamp(Level, MinEngineLevel, MaxEngineLevel);
}

std::vector<std::pair<std::string, std::string>> LevelOptions(const EngineInfo& Engine, int Level)
{
    Level = std::clamp(Level, MinEngineLevel, MaxEngineLevel);
    if (Engine.BuiltIn)
        return {{"Skill", std::to_string(Level)}};
    if (Engine.Id == "stockfish") // its "Skill Level" runs from 0 to 20
        return {{"Skill Level", std::to_string(((Level - 1) * 20 + 4) / 9)}};
    return {};
}

bool CannotMate(const TBoard& Board, TPieceColor Side)
{
    // Only Side's pieces other than the king count; any pawn, rook or queen returns false at once,
    // and two minor pieces, even two knights, also count as able to mate.
    int minors = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const TCell& c = Board.At({x, y});
            if (c.Piece == TPiece::Empty || c.Piece == TPiece::King || c.Color != Side)
                continue;
            if (c.Piece != TPiece::Bishop && c.Piece != TPiece::Knight)
                return false;
            ++minors;
        }
    return minors <= 1;
}

TComputerMatch::TComputerMatch(TGameForm& Form, std::vector<EngineInfo> Engines)
    : FForm(Form), FEngines(std::move(Engines))
{
    // The timer stays off until ArmTick finds a flag to watch.
    FTick.SetEnabled(false);
    FTick.SetInterval(ClockTickMs);
    FTick.SetHandler([this] { Tick(); });
}

TComputerMatch::~TComputerMatch()
{
    FTick.SetEnabled(false);
    // Drops posted Update and move calls, so none runs after the match is gone.
    platform::TApplicationCore::RemovePosted(this);
    for (auto& client : FClients)
        client.reset(); // "quit" to each engine
}

bool TComputerMatch::IsComputer(TPieceColor Side) const
{
    if (Side == TPieceColor::None)
        return false;
    return (Side == TPieceColor::White ? FOptions.White : FOptions.Black).Computer;
}

UciClient* TComputerMatch::Client(TPieceColor Side)
{
    // Null for None, and for a side played by a person or whose engine failed to start.
    return Side == TPieceColor::None ? nullptr : FClients[SideIndex(Side)].get();
}

void TComputerMatch::Begin(const TNewGameOptions& Options)
{
    // Stops the old engines' thinking before the options change, so a late answer cannot land in
    // the new game.
    CancelThinking();
    FOptions = Options;
    StartEngines();
    TGame& game = FForm.Game();
    game.NewGame(); // reaches GameStarted through the window
    FForm.RedrawAll();
}

void TComputerMatch::StartEngines()
{
    for (const TPieceColor side : {TPieceColor::White, TPieceColor::Black}) {
        // Each side's old client goes first, so a side that is now a person has no engine left
        // over.
        auto& client = FClients[SideIndex(side)];
        client.reset();
        TPlayerChoice& player = side == TPieceColor::White ? FOptions.White : FOptions.Black;
        if (!player.Computer)
            continue;
        const EngineInfo* engine = FindEngine(FEngines, player.EngineId);
        std::string error;
        client = std::make_unique<UciClient>();
        client->OnBestMove = [this, side](const std::string& move) { EngineMoved(side, move); };
        client->OnFailure = [this, side](const std::string&) { EngineFailed(side); };
        if (!engine || !client->Start(*engine, LevelOptions(*engine, player.Level), error)) {
            client.reset();
            // An engine that cannot start hands its side to a person for this game.
            player.Computer = false;
            FForm.ShowNotification(NoEngineText);
            continue;
        }
        // Records the engine actually used, which differs from the chosen id when FindEngine fell
        // back to the first engine.
        player.EngineId = engine->Id;
    }
}

void TComputerMatch::SetTags()
{
    TGameHistory& history = FForm.History();
    history.SetTag("White", PlayerName(FOptions.White, FEngines));
    history.SetTag("Black", PlayerName(FOptions.Black, FEngines));
    history.SetTag("TimeControl", TimeControlText(FOptions));
}

void TComputerMatch::GameStarted()
{
    CancelThinking();
    for (auto& client : FClients)
        if (client)
            client->NewGame();
    SetTags();
    // Minutes and seconds become ms: 5 minutes with 3 seconds gives 300000 and 3000.
    FClock.Reset(std::int64_t(FOptions.BaseMinutes) * 60000,
                 std::int64_t(FOptions.IncrementSeconds) * 1000);
    // Ply 0 is the start, so the first Update charges no move to the clock.
    FLastPly = 0;
    PositionChanged();
}

void TComputerMatch::PositionChanged()
{
    if (FStopped)
        return;
    // A pending Update is removed first, so several changes within one event run Update once.
    platform::TApplicationCore::RemovePosted(this);
    platform::TApplicationCore::Post([this] { Update(); }, this);
}

void TComputerMatch::Update()
{
    TGame& game = FForm.Game();
    const TGameRecord& record = FForm.History().Record();
    const int ply = record.Ply();
    if (!game.GameActive) {
        FClock.Stop();
        CancelThinking();
        FLastPly = ply;
        ArmTick();
        return;
    }
    // Only one ply forward counts as a move, charged to the side that made it (the opposite of the
    // side now to move); jumps through the history leave the clock alone.
    if (ply == FLastPly + 1)
        FClock.MoveMade(OppositeColor(game.Turn));
    const bool back = ply < FLastPly;
    FLastPly = ply;
    // The engine is thinking about a position that is no longer shown.
    if (FAskedPly >= 0 && FAskedPly != ply)
        CancelThinking();
    // Undo in a game against the computer goes back to the person's turn.
    if (back && IsComputer(game.Turn) && !IsComputer(OppositeColor(game.Turn)) &&
        record.CanUndo()) {
        FForm.StepHistory([this] { FForm.History().Undo(); });
        return;
    }
    FClock.Start(game.Turn);
    ArmTick();
    // Asking only when FAskedPly differs keeps a repeated Update from sending the same position
    // twice.
    if (IsComputer(game.Turn) && FAskedPly != ply)
        AskEngine();
}

void TComputerMatch::AskEngine()
{
    const TGame& game = FForm.Game();
    UciClient* client = Client(game.Turn);
    if (!client)
        return;
    const TGameRecord& record = FForm.History().Record();
    // The position goes as the start FEN plus the moves played, e.g. "fen <start> moves e2e4
    // e7e5".
    std::string position = "fen " + record.StartFen();
    const std::vector<std::string> moves = record.UciMoves();
    if (!moves.empty()) {
        position += " moves";
        for (const std::string& m : moves)
            position += " " + m;
    }
    const int level = (game.Turn == TPieceColor::White ? FOptions.White : FOptions.Black).Level;
    std::string limits;
    std::int64_t expected = 0;
    // With a clock the engine gets both sides' times in ms, e.g. "wtime 120000 btime 118500 winc
    // 1000 binc 1000", and the time left to the side to move; without one it gets a fixed movetime
    // from its level.
    if (FClock.Enabled()) {
        const std::string inc = std::to_string(std::int64_t(FOptions.IncrementSeconds) * 1000);
        limits = "wtime " + std::to_string(FClock.RemainingMs(TPieceColor::White)) + " btime " +
                 std::to_string(FClock.RemainingMs(TPieceColor::Black)) + " winc " + inc +
                 " binc " + inc;
        expected = FClock.RemainingMs(game.Turn);
    } else {
        expected = ThinkMsForLevel(level);
        limits = "movetime " + std::to_string(expected);
    }
    // Remembers the ply asked about, to match the answer against it.
    FAskedPly = record.Ply();
    client->Go(position, limits, expected);
}

void TComputerMatch::EngineMoved(TPieceColor Side, const std::string& Move)
{
    const TGame& game = FForm.Game();
    // An answer is dropped when nothing was asked, the game is over, it is not that side's turn or
    // the record moved on.
    if (FAskedPly < 0 || !game.GameActive || Side != game.Turn ||
        FAskedPly != FForm.History().Record().Ply()) {
        FAskedPly = -1;
        return;
    }
    // Played out of the engine client's own call (the move may end the game and show a
    // dialog), and only once no dialog is open.
    FHeldMove = Move;
    // While a dialog has paused the clock the move waits for ResumeAfterDialog.
    if (!FClock.Paused())
        PlayHeldMove();
}

void TComputerMatch::PlayHeldMove()
{
    platform::TApplicationCore::Post(
        [this] {
            // Checked again inside the posted call, since a dialog may have opened or
            // CancelThinking cleared the move before it ran.
            if (FHeldMove.empty() || FClock.Paused())
                return;
            const std::string move = std::move(FHeldMove);
            // A moved-from string has no set value, so it is cleared to mark that no move waits.
            FHeldMove.clear();
            const bool current = FAskedPly == FForm.History().Record().Ply();
            FAskedPly = -1;
            if (current && FForm.Game().GameActive)
                PlayEngineMove(move);
        },
        this);
}

void TComputerMatch::PlayEngineMove(const std::string& Move)
{
    TGame& game = FForm.Game();
    // Letters and digits become 0-based cells: "e2e4" gives from (4, 1) and to (4, 3); a move
    // shorter than four characters gives (-1, -1), which fails IsOnBoard.
    const TPoint from{Move.size() >= 4 ? Move[0] - 'a' : -1, Move.size() >= 4 ? Move[1] - '1' : -1};
    const TPoint to{Move.size() >= 4 ? Move[2] - 'a' : -1, Move.size() >= 4 ? Move[3] - '1' : -1};
    // The move must start on a piece of the side to move and end on one of its legal targets;
    // anything else counts as an engine failure.
    const bool legal = IsOnBoard(from) && IsOnBoard(to) &&
                       game.Board.At(from).Piece != TPiece::Empty &&
                       game.Board.At(from).Color == game.Turn && [&] {
                           const TPointList targets = GetLegalMoves(game.Board, from);
                           return std::find(targets.begin(), targets.end(), to) != targets.end();
                       }();
    if (!legal) {
        EngineFailed(game.Turn);
        return;
    }
    // A move without a fifth letter passes a queen.
    const TPiece promotion = Move.size() >= 5 ? PromotionPiece(Move[4]) : TPiece::Queen;
    // FPlaying lifts BoardLocked while the board view plays the move; the catch resets it before
    // rethrowing, so an exception cannot leave it set.
    FPlaying = true;
    try {
        FForm.BoardView().PlayMove(from, to, promotion);
    } catch (...) {
        FPlaying = false;
        throw;
    }
    FPlaying = false;
}

void TComputerMatch::EngineFailed(TPieceColor Side)
{
    CancelThinking();
    (Side == TPieceColor::White ? FOptions.White : FOptions.Black).Computer = false;
    FForm.ShowNotification(EngineLostText);
}

void TComputerMatch::CancelThinking()
{
    for (auto& client : FClients)
        if (client && client->CurrentState() != UciClient::State::Idle)
            client->Cancel();
    FAskedPly = -1;
    // Also drops a held answer, so a dialog closing later cannot play it.
    FHeldMove.clear();
}

void TComputerMatch::PauseForDialog()
{
    FClock.Pause();
    ArmTick();
}

void TComputerMatch::ResumeAfterDialog()
{
    FClock.Resume();
    ArmTick();
    // The held move is played only if this resume left the clock unpaused.
    if (!FHeldMove.empty() && !FClock.Paused())
        PlayHeldMove();
}

void TComputerMatch::Stop()
{
    // Blocks later PositionChanged calls, so nothing posts a new Update while the window closes.
    FStopped = true;
    FTick.SetEnabled(false);
    platform::TApplicationCore::RemovePosted(this);
    FClock.Stop();
    CancelThinking();
}

bool TComputerMatch::BoardLocked() const
{
    // A person may move on a computer's turn only while the engine's own move is being played.
    return !FPlaying && FForm.Game().GameActive && IsComputer(FForm.Game().Turn);
}

void TComputerMatch::ArmTick()
{
    // The timer runs only while the game is active and MsUntilFlag is not negative.
    FTick.SetEnabled(FClock.MsUntilFlag() >= 0 && FForm.Game().GameActive);
}

void TComputerMatch::Tick()
{
    const TPieceColor flagged = FClock.Flagged();
    if (flagged != TPieceColor::None && FForm.Game().GameActive) {
        // Turned off first, so the flag is posted once.
        FTick.SetEnabled(false);
        // Out of the timer's own call: the game-over dialog runs its own loop.
        platform::TApplicationCore::Post([this, flagged] { FlagFell(flagged); }, this);
    }
    // Each tick repaints the strip, so the shown clocks keep up.
    if (FForm.DrawBox)
        FForm.DrawBox->Invalidate();
}

void TComputerMatch::FlagFell(TPieceColor Side)
{
    // The game may have ended between the post and this call.
    if (!FForm.Game().GameActive)
        return;
    FClock.Stop();
    CancelThinking();
    const TPieceColor other = OppositeColor(Side);
    std::string reason = std::string(SideName(Side)) + " ran out of time";
    TPieceColor winner = other;
    // If the other side cannot mate, the game is drawn: White flagging against king and knight
    // gives "White ran out of time; Black cannot mate" and no winner.
    if (CannotMate(FForm.Game().Board, other)) {
        winner = TPieceColor::None;
        reason += "; " + std::string(SideName(other)) + " cannot mate";
    }
    FForm.History().EndOnTime(winner, reason);
}

void TComputerMatch::PaintClocks(platform::TCanvas& Canvas, const platform::TRect& Area) const
{
    if (!FClock.Enabled() || Area.Width() <= 0 || Area.Height() <= 0)
        return;
    Canvas.Font().SetName("Segoe UI Semibold");
    // The font takes 2/5 of the strip's height, at least 8: a 30-pixel strip gives size 12.
    Canvas.Font().SetSize(std::max(8, Area.Height() * 2 / 5));
    Canvas.Brush().SetStyle(platform::TBrushStyle::bsClear);
    for (const TPieceColor side : {TPieceColor::White, TPieceColor::Black}) {
        const std::int64_t left = FClock.RemainingMs(side);
        const bool running = FClock.Running() == side;
        Canvas.Font().SetColor(!running ? ClockText : left < LowTimeMs ? ClockLow : ClockRunning);
        const std::string text = std::string(SideName(side)) + "  " + TGameClock::Format(left);
        const int width = Canvas.TextWidth(text);
        // White sits at the left edge and Black at the right, each centred in the strip's height.
        const int x = side == TPieceColor::White ? Area.Left : Area.Right - width;
        Canvas.TextOut(x, Area.Top + (Area.Height() - Canvas.TextHeight(text)) / 2, text);
    }
    // Puts the brush back to solid for later painting on the same canvas.
    Canvas.Brush().SetStyle(platform::TBrushStyle::bsSolid);
}

} // namespace chess
