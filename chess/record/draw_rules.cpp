/*
 * Decides draws from the current position of a game record. ForcedDraw checks the rules that end
 * the game at once: dead material, fivefold repetition and the 75-move rule. ClaimableDraw checks
 * the ones a player may claim: threefold repetition and the fifty-move rule. DrawRuleText gives
 * the message for either result. HalfmoveClock counts half-moves, so 150 and 100 stand for 75 and
 * 50 moves.
 */
#include "chess/record/draw_rules.h"

namespace chess {

bool IsInsufficientMaterial(const TBoard& Board)
{
    int minors = 0, knights = 0;
    bool lightBishop = false, darkBishop = false;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            switch (Board.Cells[y][x].Piece) {
            case TPiece::Empty:
            case TPiece::King:
                break;
            case TPiece::Bishop:
                ++minors;
                ((x + y) % 2 ? lightBishop : darkBishop) = true;
                break;
            case TPiece::Knight:
                ++minors;
                ++knights;
                break;
            default:
                return false; // a pawn, rook or queen can still mate
            }
        }
    // Bare kings, or kings with a single bishop or knight, cannot mate.
    if (minors <= 1)
        return true;
    // Two or more minors count as dead only when all are bishops on one square colour, whichever
    // side owns them.
    return knights == 0 && !(lightBishop && darkBishop);
}

TDrawRule ForcedDraw(const TGameRecord& Record)
{
    const TRecordPosition& here = Record.Current();
    // Material is checked first, so a position that is both dead and repeated reports insufficient
    // material.
    if (IsInsufficientMaterial(here.Board))
        return TDrawRule::InsufficientMaterial;
    if (Record.RepetitionCount() >= 5)
        return TDrawRule::FivefoldRepetition;
    if (here.HalfmoveClock >= 150)
        return TDrawRule::SeventyFiveMoves;
    return TDrawRule::None;
}

TDrawRule ClaimableDraw(const TGameRecord& Record)
{
    // When both rules hold, the repetition is reported.
    if (Record.RepetitionCount() >= 3)
        return TDrawRule::ThreefoldRepetition;
    if (Record.Current().HalfmoveClock >= 100)
        return TDrawRule::FiftyMoves;
    return TDrawRule::None;
}

const char* DrawRuleText(TDrawRule Rule)
{
    switch (Rule) {
    case TDrawRule::InsufficientMaterial:
        return "Draw by insufficient material";
    case TDrawRule::FivefoldRepetition:
        return "Draw by fivefold repetition";
    case TDrawRule::SeventyFiveMoves:
        return "Draw by the 75-move rule";
    case TDrawRule::ThreefoldRepetition:
        return "Draw by threefold repetition";
    case TDrawRule::FiftyMoves:
        return "Draw by the fifty-move rule";
    default:
        // None, and any other value, give an empty text.
        return "";
    }
}

} // namespace chess
