#pragma once
// The facts that the conditions of the rival's lines test, gathered once per race (the player's
// car and its attributes, its tuning, earlier story battles, the weather, the player's sex),
// the special-move flags kept up to date every frame, and the evaluator of a line's condition.
//
// A condition is terms of three words (kind, operator, value) joined by connective words 6
// (AND) and 7 (OR), evaluated left to right without precedence. Values share one numbering
// with the kinds: 266-292 car ids, 293-303 car attributes, 304-329 stages, 330 the player's
// special move, 331 and 332 the rival's, 336 male.
#include <cstdint>

namespace MONOLOGUE {
struct CONDITION;
}
class cRivalSceneHelper;

class cMonologueCondition
{
public:
    enum KIND : int32_t {
        KIND_PLAYER_CAR = 256,
        KIND_TUNE_COUNT = 257,
        KIND_WIN = 258,
        KIND_LOSE = 259,
        KIND_VERSUS = 260,
        KIND_PLAYER_TECHNIQUE = 261,
        KIND_RIVAL_TECHNIQUE = 262,
        KIND_UNUSED = 263, // never evaluated: false
        KIND_WEATHER = 264,
        KIND_SEX = 265,
    };
    enum OPERATOR : int32_t {
        OP_EQUAL = 0, OP_NOT_EQUAL = 1, OP_GREATER_EQUAL = 2, OP_LESS_EQUAL = 3, OP_GREATER = 4,
        OP_LESS = 5, OP_AND = 6, OP_OR = 7,
    };
    enum VALUE : int32_t {
        VALUE_CAR_FIRST = 266, VALUE_CAR_LAST = 292,
        VALUE_ATTRIBUTE_FIRST = 293, VALUE_ATTRIBUTE_LAST = 303,
        VALUE_STAGE_FIRST = 304, VALUE_STAGE_LAST = 329,
        VALUE_PLAYER_TECHNIQUE = 330,
        VALUE_RIVAL_TECHNIQUE_1 = 331, VALUE_RIVAL_TECHNIQUE_2 = 332,
        VALUE_MALE = 336,
    };
    // Scenario numbers become value words by these offsets.
    static constexpr int32_t kCAR_VALUE_OFFSET = 238;
    static constexpr int32_t kSTAGE_VALUE_OFFSET = 303;
    static constexpr int kATTRIBUTES = 4;
    static constexpr int kSTAGES = 26;
    // Stage word bits.
    enum : int32_t { STAGE_WON = 1, STAGE_LOST = 2, STAGE_BATTLED = 4 };
    // Frames a special move stays seen.
    static constexpr int32_t kRIVAL_MOVE_2_FRAMES = 360;
    static constexpr int32_t kRIVAL_MOVE_1_FRAMES = 120;
    static constexpr int32_t kPLAYER_MOVE_FRAMES = 2147483647;
    // The car programs' bits that mark the moves.
    static constexpr uint32_t kRIVAL_EVENT_MOVE_2 = 0x1;
    static constexpr uint32_t kRIVAL_EVENT_MOVE_1 = 0x2;
    static constexpr uint32_t kPLAYER_STATUS_MOVE = 0x4;

    // The facts, in the order of their words.
    struct sFacts
    {
        int32_t tuneCount = 0;
        int32_t stages[kSTAGES] = {}; // STAGE_* bits, stage 1 first
        int32_t wet = 0;
        int32_t female = 0;
        int32_t rivalMove2 = 0, rivalMove2Counter = 0;
        int32_t rivalMove1 = 0, rivalMove1Counter = 0;
        int32_t playerMove = 0, playerMoveCounter = 0;
    };

    int32_t playerCar = VALUE_CAR_FIRST;
    int32_t attributes[kATTRIBUTES] = {-1, -1, -1, -1}; // present ones first
    sFacts facts;

    // Gathers the race's facts: the car and its attributes (through g_demoScenarioHooks and the
    // car database's short name of the helper's car), the stage words of every rival of the
    // rival database, tune count and sex from the helper, wet from the course code's weather
    // (bits 24-27 equal to 1). The special-move flags start clear.
    void initialize(const cRivalSceneHelper& helper, unsigned long courseCode);
    // One frame: rivalEvents is the rival car program's event word, playerStatus the player's
    // car status byte.
    void execute(uint32_t rivalEvents, uint32_t playerStatus);

    // True for a null condition, a word count of 0 or less or no term. A count beyond the 63
    // words a condition may hold is refused (false); the walk never reads past count words.
    bool testCondition(const MONOLOGUE::CONDITION* condition) const;
    // a op b for 0 to 5, logical AND for 6 and OR for 7, false for other operators.
    static bool evalOperator(long a, long b, long op);

    // The truth of one term.
    bool evalTerm(int32_t kind, int32_t op, int32_t value) const;

private:
    bool evalPlayerCar(int32_t op, int32_t value) const;
    bool evalFlag(int32_t fact, int32_t op) const;
};
