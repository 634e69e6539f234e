#pragma once
// The driver class of a player: the class (0 none, 1 to 15 the groups D, C, B, A and S of three
// classes each, 16 the top class "SS"), points within it and the promotion and demotion battles
// between classes. Stored in the player record and on the card.
#include <cstdint>

struct sGameSetting;

struct cDriverClass
{
    enum STATE : int32_t { STATE_NORMAL = 0, STATE_PROMOTION = 1, STATE_DEMOTION = 2 };
    static constexpr int32_t kTOP_CLASS = 16;
    static constexpr int32_t kNUM_CLASSES = 17;
    static constexpr int32_t kTOP_POINTS_MAX = 99999;

    // Result codes of updateClass.
    enum RESULT : int32_t {
        NO_CHANGE = 0,
        PROMOTION_BATTLE = 1,
        PROMOTION_FAILED = 2,
        DEMOTION_BATTLE = 3,
        DEMOTION_AVOIDED = 4,
        PROMOTED = 5,
        DEMOTED = 6,
        POINTS_GAINED = 7,
        POINTS_LOST = 8,
        TOP_POINTS_GAINED = 9,
        TOP_POINTS_LOST = 10,
        NO_CONTEST_PROMOTION = 11,
        NO_CONTEST_DEMOTION = 12,
    };
    // Battle results handed to updateClass.
    enum BATTLE : int32_t { LOST = -1, WON_NO_CONTEST = 0, WON = 1 };

    int32_t state;   // STATE
    int32_t classNo; // 0 to 16
    int32_t points;
    int32_t streak; // wins in a promotion battle, the loss mark in a demotion battle

    void init() { state = classNo = points = streak = 0; }

    // The name of the class `index`, or of the own class for -1; "--" outside 0 to 16.
    const char* getClassLetter(long index = -1) const;
    static const char* static_getClassLetter(long index);

    // Applies one battle result with the rules of the game settings database; with no settings
    // loaded every rule value is 0. Returns a RESULT.
    long updateClass(long opponentClass, long result);
    long updateClass(long opponentClass, long result, const sGameSetting& rules);

    // The point-table row (letter group 0 to 4) and column (class difference 0 to 6) used.
    static int groupOf(long classNo);
    static int columnOf(long opponentClass, long ownClass);
};
static_assert(sizeof(cDriverClass) == 16, "four 32-bit values");
