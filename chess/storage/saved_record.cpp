/*
 * Keeps the move history as PGN beside the saved board. SaveRecord writes the PGN text in one
 * atomic write; LoadRecordFor returns the saved history only when the file is a regular file
 * within SavedRecordMaxBytes, parses, and ends in the same FEN as the given board and turn.
 */
#include "chess/storage/saved_record.h"

#include <filesystem>

#include "chess/record/pgn.h"
#include "chess/rules/fen.h"
#include "platform/sys/files.h"

namespace chess {

std::string SavedRecordPath(const std::string& DataFolder)
{
    return DataFolder + SavedRecordFileName;
}

void SaveRecord(const TGameRecord& Record, const std::string& DataFolder)
{
    platform::WriteFileAtomic(SavedRecordPath(DataFolder), WritePgn(Record));
}

TGameRecord LoadRecordFor(const TBoard& Board, TPieceColor Turn, const std::string& DataFolder)
{
    // Made before the try so every early return and any exception hand back a record that starts
    // at the given position.
    TGameRecord fresh;
    fresh.Reset(Board, Turn);
    try {
        const std::string path = SavedRecordPath(DataFolder);
        std::error_code ec;
        const std::filesystem::path native = platform::NativePath(path);
        if (!std::filesystem::is_regular_file(native, ec) ||
            std::filesystem::file_size(native, ec) > SavedRecordMaxBytes || ec)
            return fresh;
        TGameRecord saved;
        TPgnError error;
        if (!ReadPgn(platform::ReadFileBytes(path), saved, error))
            return fresh;
        // The board as the .dat holds it is the truth; the history must lead exactly there.
        const TRecordPosition& end = saved.Current();
        if (WriteFen(end.Board, end.Turn) != WriteFen(Board, Turn))
            return fresh;
        return saved;
    } catch (...) {
        return fresh;
    }
}

} // namespace chess
