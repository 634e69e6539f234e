/*
 * Moves a driver's class record through battles: one result goes in, and points, state, class and
 * streak change together with a code that says what happened. updateClass first brings the record
 * into range, then picks the point-table entry through groupOf and columnOf. Crossing a point
 * limit only starts a promotion or demotion battle; a later result decides whether the class
 * changes. The top class follows separate rules with its own point values and no promotion.
 */
#include "player/cDriverClass.h"

#include "player/database/cGameDB.h"

#include <algorithm>
#include <cstdint>

namespace {

const char* const kCLASS_NAMES[cDriverClass::kNUM_CLASSES] = {
    "--", "D3", "D2", "D1", "C3", "C2", "C1", "B3", "B2",
    "B1", "A3", "A2", "A1", "S3", "S2", "S1", "SS",
};

// Point sums are formed in 64 bits and cut here, so a large rule value stops at the 32-bit limit
// instead of overflowing.
int32_t saturated(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

const char* cDriverClass::static_getClassLetter(long index)
{
    return index >= 0 && index < kNUM_CLASSES ? kCLASS_NAMES[index] : kCLASS_NAMES[0];
}

const char* cDriverClass::getClassLetter(long index) const
{
    return static_getClassLetter(index == -1 ? long(classNo) : index);
}

int cDriverClass::groupOf(long cls)
{
    if (cls <= 0) {
        return 0;
    }
    // Three classes share a row: class 4 gives (4 - 1) / 3 = 1, class 15 gives 4. The top class
    // would give 5 and is held at row 4.
    return int(std::clamp<long>((std::min<long>(cls, kTOP_CLASS) - 1) / 3, 0, 4));
}

int cDriverClass::columnOf(long opponentClass, long ownClass)
{
    // Column 3 means equal classes. Opponent 7 against own 5 gives 5; differences beyond 3 either
    // way share the end columns.
    return int(std::clamp<long>(opponentClass - ownClass + 3, 0, 6));
}

long cDriverClass::updateClass(long opponentClass, long result)
{
    static const sGameSetting kNONE;
    const cGameDB* db = cGameDB::_pInstance;
    return updateClass(opponentClass, result, db != nullptr && db->setting ? *db->setting : kNONE);
}

long cDriverClass::updateClass(long opponentClass, long result, const sGameSetting& r)
{
    // The record comes from cards and the server: a class or state outside its range is taken
    // as the nearest class and as the normal state, so no table is indexed outside.
    classNo = std::clamp<int32_t>(classNo, 0, kTOP_CLASS);
    if (state != STATE_PROMOTION && state != STATE_DEMOTION) {
        state = STATE_NORMAL;
    }
    // Row and column are taken before any class change, so they belong to the class in which the
    // battle was fought.
    const int group = groupOf(classNo);
    const int column = columnOf(opponentClass, classNo);
    const auto add = [this](int64_t delta) { points = saturated(int64_t(points) + delta); };
    // In the top class, points at 0 or below start the demotion battle.
    const auto topFloor = [this](long code) -> long {
        if (points <= 0) {
            points = 0;
            state = STATE_DEMOTION;
            return DEMOTION_BATTLE;
        }
        return code;
    };
    // Below it, more than 99 points start the promotion battle.
    const auto promotionCeiling = [this](long code) -> long {
        if (points > 99) {
            state = STATE_PROMOTION;
            points = 100;
            return PROMOTION_BATTLE;
        }
        return code;
    };

    if (classNo == kTOP_CLASS) {
        long code = NO_CHANGE;
        if (result == LOST) {
            if (state == STATE_DEMOTION) {
                classNo = kTOP_CLASS - 1;
                streak = 0;
                points = r.droppedDownPointBegin;
                state = STATE_NORMAL;
                return DEMOTED;
            }
            add(r.prideLoserAddition);
            code = topFloor(TOP_POINTS_LOST);
        } else if (result == WON) {
            if (state == STATE_DEMOTION) {
                state = STATE_NORMAL;
                // The points restart from the winner value instead of adding to the 0 that began
                // the battle; the clamp below keeps them from going negative.
                points = r.prideWinnerAddition;
                code = DEMOTION_AVOIDED;
            } else {
                add(r.prideWinnerAddition);
                code = topFloor(TOP_POINTS_GAINED);
            }
        } else if (result == WON_NO_CONTEST) {
            if (state == STATE_DEMOTION) {
                return NO_CONTEST_DEMOTION;
            }
            add(r.prideNoContestAddition);
            code = topFloor(TOP_POINTS_GAINED);
        } else {
            return NO_CHANGE;
        }
        points = std::clamp(points, 0, kTOP_POINTS_MAX);
        return code;
    }

    if (result == LOST) {
        streak = 0;
        if (state == STATE_DEMOTION) {
            streak = 1;
            if (r.losesToDroppedDown > 1) {
                return NO_CHANGE;
            }
            state = STATE_NORMAL;
            --classNo;
            streak = 0;
            points = r.droppedDownPointBegin;
            // A class 0 record marked for demotion goes to -1 here and is put back to 0, reported
            // as no change.
            if (classNo < 0) {
                classNo = 0;
                return NO_CHANGE;
            }
            return DEMOTED;
        }
        if (state == STATE_PROMOTION) {
            state = STATE_NORMAL;
            points = r.promotionFailedPointBegin;
            streak = 0;
            return PROMOTION_FAILED;
        }
        add(r.classLoserAddition[group][column]);
        if (points <= 0) {
            points = 0;
            // Classes 0 and 1 have no demotion battle: their points just rest at 0.
            if (classNo > 1) {
                state = STATE_DEMOTION;
                return DEMOTION_BATTLE;
            }
            return NO_CHANGE;
        }
        return promotionCeiling(POINTS_LOST);
    }
    if (result == WON) {
        if (state == STATE_PROMOTION) {
            streak = saturated(int64_t(streak) + 1);
            // With winsToPromote 2 the first win leaves streak 1 and returns no change, the second
            // promotes. With no settings the value is 0 and the first win promotes.
            if (streak < r.winsToPromote) {
                return NO_CHANGE;
            }
            state = STATE_NORMAL;
            streak = 0;
            ++classNo;
            points = classNo == kTOP_CLASS ? r.prideStartPoint : r.promotionSuccessPointBegin;
            return PROMOTED;
        }
        if (state == STATE_DEMOTION) {
            state = STATE_NORMAL;
            streak = 0;
            points = r.classWinnerAddition[group][column];
            return DEMOTION_AVOIDED;
        }
        add(r.classWinnerAddition[group][column]);
        state = STATE_NORMAL;
        return promotionCeiling(POINTS_GAINED);
    }
    if (result == WON_NO_CONTEST) {
        // An uncontested win settles no battle: state, streak and points stay for the next result.
        if (state == STATE_PROMOTION) {
            return NO_CONTEST_PROMOTION;
        }
        if (state == STATE_DEMOTION) {
            return NO_CONTEST_DEMOTION;
        }
        add(r.classComWinAddition[group][column]);
        return promotionCeiling(POINTS_GAINED);
    }
    return NO_CHANGE;
}
