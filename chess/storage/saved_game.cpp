/*
 * Stores a game as 68 text lines: the side to move, White's castling flags, Black's castling
 * flags, the last move, then the 64 cells starting from row 0. Each field has a writer and a Read*
 * parser that reports any fault through an error string. The String* functions turn that fault
 * into EConvertError, and ParseSavedGame adds the line number to it. LoadGame reads a bounded head
 * of the file, parses it into a scratch TSavedGame, resets the game, and only then copies the
 * stored fields in. The request functions add notifications and a redraw.
 */
#include "chess/storage/saved_game.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "platform/core/exceptions.h"
#include "platform/sys/files.h"
#include "platform/sys/user_files.h"

namespace chess {
namespace {

// A real saved game is about 500 bytes. Reading stops here, so a huge or endless file cannot
// exhaust memory; a file whose first 68 lines do not fit is refused.
constexpr std::size_t MaxSavedGameBytes = 1 << 20;

// The parts of Text between colons; an empty text is one empty part.
std::vector<std::string_view> SplitColons(std::string_view Text)
{
    // Example: "4:1:" gives "4", "1" and an empty last part. Callers check only a minimum count,
    // so extra parts are ignored.
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = Text.find(':', start);
        if (colon == std::string_view::npos) {
            parts.push_back(Text.substr(start));
            return parts;
        }
        parts.push_back(Text.substr(start, colon - start));
        start = colon + 1;
    }
}

// A decimal 32-bit integer with an optional sign; nothing else (no blanks, no hex).
std::optional<int> ParseInt(std::string_view Text)
{
    // A lone sign, empty text or any blank is refused, so " 5" does not parse.
    std::size_t i = 0;
    bool negative = false;
    if (i < Text.size() && (Text[i] == '-' || Text[i] == '+'))
        negative = Text[i++] == '-';
    if (i == Text.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; i < Text.size(); ++i) {
        const char c = Text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        // Stopping at INT_MAX + 1 keeps long digit runs from overflowing the 64-bit sum while
        // still letting "-2147483648" through. "2147483648" passes this test and is refused below.
        if (value > std::int64_t(std::numeric_limits<int>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

// "True" or "False" in any letter case.
std::optional<bool> ParseBool(std::string_view Text)
{
    // Only ASCII capitals are folded, so "TRUE" and "tRuE" match but " true" does not.
    const auto equalsIgnoringCase = [&](std::string_view word) {
        if (Text.size() != word.size())
            return false;
        for (std::size_t i = 0; i < word.size(); ++i) {
            char c = Text[i];
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            if (c != word[i])
                return false;
        }
        return true;
    };
    if (equalsIgnoringCase("true"))
        return true;
    if (equalsIgnoringCase("false"))
        return false;
    return std::nullopt;
}

const char* BoolText(bool Value) { return Value ? "True" : "False"; }

// The converters report what is wrong through Error and leave the result alone on failure.
bool ReadCell(std::string_view Text, TCell& Cell, std::string& Error)
{
    // Both numbers are checked against the enum ranges. Empty with any colour is accepted, since
    // vacated cells keep their colour, and "6:2:9" reads as 6 and 2.
    const auto parts = SplitColons(Text);
    if (parts.size() < 2) {
        Error = "a cell needs a piece and a colour";
        return false;
    }
    const auto piece = ParseInt(parts[0]);
    const auto color = ParseInt(parts[1]);
    if (!piece || !color) {
        Error = "a cell holds two integers";
        return false;
    }
    if (*piece < 0 || *piece > 6) {
        Error = "piece " + std::to_string(*piece) + " is not 0 to 6";
        return false;
    }
    if (*color < 0 || *color > 2) {
        Error = "colour " + std::to_string(*color) + " is not 0 to 2";
        return false;
    }
    Cell = {static_cast<TPiece>(*piece), static_cast<TPieceColor>(*color)};
    return true;
}

bool ReadPlayerData(std::string_view Text, TPlayerData& Data, std::string& Error)
{
    // The parts are king, left rook and right rook, in the order PlayerDataToString writes them.
    const auto parts = SplitColons(Text);
    if (parts.size() < 3) {
        Error = "castling flags need three parts";
        return false;
    }
    const auto king = ParseBool(parts[0]);
    const auto left = ParseBool(parts[1]);
    const auto right = ParseBool(parts[2]);
    if (!king || !left || !right) {
        Error = "castling flags are True or False";
        return false;
    }
    Data = {*king, *left, *right};
    return true;
}

bool ReadMovement(std::string_view Text, TMovement& Movement, std::string& Error)
{
    const auto parts = SplitColons(Text);
    if (parts.size() < 5) {
        Error = "the last move needs five parts";
        return false;
    }
    // The first four parts are FromCell X and Y, then ToCell X and Y.
    int coordinates[4];
    for (int i = 0; i < 4; ++i) {
        const auto value = ParseInt(parts[static_cast<std::size_t>(i)]);
        if (!value) {
            Error = "the last move's coordinates are integers";
            return false;
        }
        coordinates[i] = *value;
    }
    // The fifth part is a cell written with '#' in place of ':' so that it does not split into
    // more fields; "6#2" becomes "6:2" here.
    std::string cellText(parts[4]);
    for (char& c : cellText)
        if (c == '#')
            c = ':';
    TCell cell;
    if (!ReadCell(cellText, cell, Error))
        return false;
    Movement.FromCell = {coordinates[0], coordinates[1]};
    Movement.ToCell = {coordinates[2], coordinates[3]};
    Movement.Cell = cell;
    return true;
}

// Up to MaxLines lines; a line ends at CR LF, LF or CR, and the last one may lack its end.
// Terminated tells whether the last line returned had its end inside Text.
struct TLines {
    std::vector<std::string_view> Lines;
    bool Terminated = false;
};

// Example: "a\r\nb\rc" gives a, b and c with Terminated false. "a\n" gives only a, with Terminated
// true, because a final line end starts no empty line. Empty text gives no lines.
TLines SplitLines(std::string_view Text, std::size_t MaxLines)
{
    TLines result;
    std::size_t start = 0;
    while (start < Text.size() && result.Lines.size() < MaxLines) {
        const std::size_t end = Text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            result.Lines.push_back(Text.substr(start));
            result.Terminated = false;
            return result;
        }
        result.Lines.push_back(Text.substr(start, end - start));
        result.Terminated = true;
        start = end + 1;
        // CR directly followed by LF is one line end, while two CRs in a row leave an empty line
        // between them.
        if (Text[end] == '\r' && start < Text.size() && Text[start] == '\n')
            ++start;
    }
    return result;
}

[[noreturn]] void RaiseConvertError(std::string_view Text, const std::string& Error)
{
    // The message quotes the text, for example "'7:1' is not valid: piece 7 is not 0 to 6".
    throw platform::EConvertError("'" + std::string(Text) + "' is not valid: " + Error);
}

} // namespace

// --- Value conversions -------------------------------------------------------------------------

std::string CellToString(const TCell& Cell)
{
    // A white pawn gives "6:2", and an emptied cell keeps its colour, as in "0:1".
    return std::to_string(static_cast<int>(Cell.Piece)) + ":" +
           std::to_string(static_cast<int>(Cell.Color));
}

std::string PlayerDataToString(const TPlayerData& Data)
{
    return std::string(BoolText(Data.KingMoved)) + ":" + BoolText(Data.LeftRookMoved) + ":" +
           BoolText(Data.RightRookMoved);
}

std::string MovementToString(const TMovement& Movement)
{
    // Colons inside the cell become '#'. A white pawn moved from (4,1) to (4,3) gives
    // "4:1:4:3:6#2", exactly five parts.
    std::string cell = CellToString(Movement.Cell);
    for (char& c : cell)
        if (c == ':')
            c = '#';
    return std::to_string(Movement.FromCell.X) + ":" + std::to_string(Movement.FromCell.Y) + ":" +
           std::to_string(Movement.ToCell.X) + ":" + std::to_string(Movement.ToCell.Y) + ":" + cell;
}

// The String* readers throw EConvertError on any fault the matching Read* function finds.
TCell StringToCell(std::string_view Text)
{
    TCell cell;
    std::string error;
    if (!ReadCell(Text, cell, error))
        RaiseConvertError(Text, error);
    return cell;
}

TPlayerData StringToPlayerData(std::string_view Text)
{
    TPlayerData data;
    std::string error;
    if (!ReadPlayerData(Text, data, error))
        RaiseConvertError(Text, error);
    return data;
}

TMovement StringToMovement(std::string_view Text)
{
    TMovement movement;
    std::string error;
    if (!ReadMovement(Text, movement, error))
        RaiseConvertError(Text, error);
    return movement;
}

// --- The file format ---------------------------------------------------------------------------

std::string FormatSavedGame(TPieceColor Turn, const TBoard& Board)
{
    // Every line ends in CR LF, whatever the platform.
    std::string text;
    text.reserve(600);
    const auto line = [&](const std::string& value) {
        text += value;
        text += "\r\n";
    };
    // The enum value is written as it is: 1 for Black, 2 for White.
    line(std::to_string(static_cast<int>(Turn)));
    line(PlayerDataToString(Board.Player(TPieceColor::White)));
    line(PlayerDataToString(Board.Player(TPieceColor::Black)));
    line(MovementToString(Board.LastMove));
    for (const auto& row : Board.Cells)
        for (const TCell& cell : row)
            line(CellToString(cell));
    return text;
}

bool ParseSavedGame(std::string_view Text, TSavedGame& Game, std::string& Error)
{
    // Three fixed marker bytes at the very start are skipped, so the first line still parses as an
    // integer.
    if (Text.substr(0, 3) == "\xEF\xBB\xBF")
        Text.remove_prefix(3);
    // Only the first SavedGameLineCount lines are taken; anything after them is ignored.
    const TLines split = SplitLines(Text, SavedGameLineCount);
    const auto& lines = split.Lines;
    if (lines.size() < std::size_t(SavedGameLineCount)) {
        Error = "the file has " + std::to_string(lines.size()) + " lines, not " +
                std::to_string(SavedGameLineCount);
        return false;
    }
    const auto fail = [&](int lineNumber, const std::string& what) {
        Error = "line " + std::to_string(lineNumber) + ": " + what;
        return false;
    };

    // Parsing fills a local copy, so Game is assigned only once every line is valid.
    TSavedGame game;
    std::string what;
    const auto turn = ParseInt(lines[0]);
    if (!turn)
        return fail(1, "the side to move is an integer");
    // Only the two sides can move; anything else would leave the game without a player.
    if (*turn != static_cast<int>(TPieceColor::Black) &&
        *turn != static_cast<int>(TPieceColor::White))
        return fail(1, "the side to move is 1 or 2");
    game.Turn = static_cast<TPieceColor>(*turn);
    if (!ReadPlayerData(lines[1], game.Board.Player(TPieceColor::White), what))
        return fail(2, what);
    if (!ReadPlayerData(lines[2], game.Board.Player(TPieceColor::Black), what))
        return fail(3, what);
    if (!ReadMovement(lines[3], game.Board.LastMove, what))
        return fail(4, what);
    int lineNumber = 5;
    for (auto& row : game.Board.Cells)
        for (TCell& cell : row) {
            if (!ReadCell(lines[static_cast<std::size_t>(lineNumber - 1)], cell, what))
                return fail(lineNumber, what);
            ++lineNumber;
        }
    Game = game;
    return true;
}

// --- The game's file ---------------------------------------------------------------------------

std::string SavedGamePath(const std::string& DataFolder) { return DataFolder + SavedGameFileName; }

bool SavedGameExists(const std::string& DataFolder)
{
    return platform::FileExists(SavedGamePath(DataFolder));
}

void SaveGame(const TGame& Game, const std::string& DataFolder)
{
    // Nothing here catches, so any exception from the write reaches the caller: SaveGameRequest
    // lets it through and AutosaveOnClose swallows it.
    platform::WriteFileAtomic(SavedGamePath(DataFolder), FormatSavedGame(Game.Turn, Game.Board));
}

bool LoadGame(TGame& Game, const std::string& DataFolder, IGameHost& Host)
{
    TSavedGame saved;
    bool ok = false;
    try {
        // TooLarge is let through because the head may still hold all 68 lines. Any other error is
        // thrown and ends in the catch below as a failed load.
        const platform::TUserFileRead read =
            platform::ReadUserFileHead(SavedGamePath(DataFolder), MaxSavedGameBytes);
        if (read.Error != platform::TUserFileError::None &&
            read.Error != platform::TUserFileError::TooLarge)
            throw platform::EInOutError(read.Message);
        const std::string& bytes = read.Bytes;
        const bool complete = read.Complete;
        std::string error;
        // A file cut off by the size limit counts only when its 68 lines ended inside it.
        const TLines head = SplitLines(bytes, SavedGameLineCount);
        // Example: a 2 MB file whose 68th line ends within the first MiB is accepted. If that line
        // runs past the cut, the head is short or unterminated, and the file is refused.
        const bool whole =
            complete || (head.Lines.size() == std::size_t(SavedGameLineCount) && head.Terminated);
        // The error text from ParseSavedGame is not shown to the player.
        ok = whole && ParseSavedGame(bytes, saved, error);
    } catch (...) {
        ok = false;
    }

    // Everything the file does not hold (selection, highlights, game over) starts fresh.
    Game.NewGame();
    // The game was already reset above, so a failed load leaves a new game rather than the one
    // that was on screen.
    if (!ok) {
        Host.ShowNotification(LoadErrorText);
        return false;
    }
    // Only the fields the file holds are copied; the None entry of PlayerData keeps what NewGame
    // set.
    Game.Turn = saved.Turn;
    Game.Board.Player(TPieceColor::White) = saved.Board.Player(TPieceColor::White);
    Game.Board.Player(TPieceColor::Black) = saved.Board.Player(TPieceColor::Black);
    Game.Board.LastMove = saved.Board.LastMove;
    Game.Board.Cells = saved.Board.Cells;
    return true;
}

void SavedGameStep(const std::string& DataFolder)
{
    // Nothing here encrypts files, so there is nothing to remove; what stays is the check that
    // the saved game can still be read at the next start.
    const std::string path = SavedGamePath(DataFolder);
    // A missing file is not an error here.
    if (!platform::FileExists(path))
        return;
    // The file is opened read-only and closed at once. O_NONBLOCK keeps the open from waiting on a
    // FIFO, and a failure throws with the system's error text.
    const int fd = ::open(platform::NativePath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw platform::EInOutError(std::strerror(errno));
    ::close(fd);
}

// --- Requests from the window ------------------------------------------------------------------

void SaveGameRequest(const TGame& Game, const std::string& DataFolder, IGameHost& Host)
{
    // If saving throws, the notification is skipped.
    SaveGame(Game, DataFolder);
    Host.ShowNotification(SavedGameText);
}

bool LoadGameRequest(TGame& Game, const std::string& DataFolder, IGameHost& Host)
{
    // LoadGame has already shown the error note on failure. The redraw runs in both cases because
    // the game was reset either way.
    const bool loaded = LoadGame(Game, DataFolder, Host);
    if (loaded)
        Host.ShowNotification(LoadedGameText);
    Host.RedrawAll();
    return loaded;
}

void LoadSavedGameAtStart(TGame& Game, const std::string& DataFolder, IGameHost& Host)
{
    // Checking first keeps a missing file silent at start. A file that exists but is bad still
    // shows the error note, and the result is dropped.
    if (SavedGameExists(DataFolder))
        LoadGame(Game, DataFolder, Host);
}

void AutosaveOnClose(const TGame& Game, const TSettings& Settings, const std::string& DataFolder)
{
    // Any std::exception from saving is swallowed, so a failed autosave shows nothing.
    if (!Settings.AutosaveGame)
        return;
    try {
        SaveGame(Game, DataFolder);
    } catch (const std::exception&) {
    }
}

} // namespace chess
