// The facts of the rival's line conditions and their evaluation.
#include "race/rival/cMonologueCondition.h"

#include "player/database/cCarDB.h"
#include "player/database/cRivalDB.h"
#include "race/rival/cMonologueResource.h"
#include "race/rival/cRivalSceneHelper.h"
#include "race/sDemoScenarioHooks.h"

namespace {

// The car word of a car the scenario does not know: no car value equals it.
constexpr int32_t kUNKNOWN_CAR = -1;

// Ages one special-move flag by a frame and clears it when its counter reaches 0.
void countDown(int32_t& flag, int32_t& counter)
{
    // A clear flag leaves its counter alone, so the counter does not run on below zero between
    // moves.
    if (flag == 0)
        return;
    if (--counter <= 0)
        flag = 0;
}

} // namespace

// A missing car database, car record, rival database or hook is no error: the facts concerned keep
// their unknown or zero values and the conditions are still evaluated.
void cMonologueCondition::initialize(const cRivalSceneHelper& helper, unsigned long courseCode)
{
    // Every race starts from the scenario's numbers again, so that the offsets are added once.
    long car = -1;
    long found[kATTRIBUTES] = {-1, -1, -1, -1};
    const cCarDB* cars = cCarDB::_pInstance;
    const cCarData* record = cars != nullptr ? cars->getCar(helper.getCurrentCarSpec().carId)
                                             : nullptr;
    if (record != nullptr)
        demoScenarioCarInfo(record->prefix.c_str(), car, found);
    // Scenario car 28 becomes 28 + 238 = 266, the first car value. The unknown car's -1 still goes
    // through the comparisons, so "not equal", "less" and "less or equal" hold for it.
    playerCar = car >= 0 ? int32_t(car + kCAR_VALUE_OFFSET) : kUNKNOWN_CAR;
    int present = 0;
    // Closes the gaps, because the readers stop at the first -1: found {-1, 60, -1, 57} becomes
    // {298, 295, -1, -1}.
    for (long attribute : found) {
        if (attribute >= 0)
            attributes[present++] = int32_t(attribute + kCAR_VALUE_OFFSET);
    }
    // The tail is overwritten so that no attribute of the previous race's car stays behind.
    for (int i = present; i < kATTRIBUTES; ++i)
        attributes[i] = -1;

    facts = sFacts();
    // Without the rival database or the stage hook the stage words stay 0, as if no story battle
    // had taken place.
    if (const cRivalDB* rivals = cRivalDB::_pInstance;
        rivals != nullptr && g_demoScenarioHooks.pGetStageInfo != nullptr) {
        for (const cRivalData& rival : rivals->records) {
            const long stage = demoScenarioStageInfo(rival.sectionName);
            // The stage number indexes the array below, so anything outside 1 to 26 is dropped
            // here.
            if (stage < 1 || stage > kSTAGES)
                continue;
            int32_t& word = facts.stages[stage - 1];
            // The word is assigned afresh, so if two rival records give the same stage, the later
            // record decides it.
            word = 0;
            if (helper.haveWonStage(rival.sectionName))
                word |= STAGE_WON;
            if (helper.haveLostStage(rival.sectionName))
                word |= STAGE_LOST;
            if (helper.haveBattledStage(rival.sectionName))
                word |= STAGE_BATTLED;
        }
    }
    facts.tuneCount = int32_t(helper.getTuneCount());
    facts.wet = ((courseCode >> 24) & 0xF) == 1 ? 1 : 0;
    facts.female = helper.isPlayerFemale() ? 1 : 0;
}

// Each event is taken before its countdown, so the event's own frame counts as the first: with 120
// frames the flag is still set after 119 calls and clears in the 120th. A repeated event starts
// the count again.
void cMonologueCondition::execute(uint32_t rivalEvents, uint32_t playerStatus)
{
    if (rivalEvents & kRIVAL_EVENT_MOVE_2) {
        facts.rivalMove2 = 1;
        facts.rivalMove2Counter = kRIVAL_MOVE_2_FRAMES;
    }
    countDown(facts.rivalMove2, facts.rivalMove2Counter);
    if (rivalEvents & kRIVAL_EVENT_MOVE_1) {
        facts.rivalMove1 = 1;
        facts.rivalMove1Counter = kRIVAL_MOVE_1_FRAMES;
    }
    countDown(facts.rivalMove1, facts.rivalMove1Counter);
    // The player's counter starts at the largest int32_t, so in practice the flag stays set until
    // the next initialize.
    if (playerStatus & kPLAYER_STATUS_MOVE) {
        facts.playerMove = 1;
        facts.playerMoveCounter = kPLAYER_MOVE_FRAMES;
    }
    countDown(facts.playerMove, facts.playerMoveCounter);
}

// Serves both a term's comparison and the joining of terms in testCondition, where a and b are
// truths of 0 or 1.
bool cMonologueCondition::evalOperator(long a, long b, long op)
{
    switch (op) {
    case OP_EQUAL: return a == b;
    case OP_NOT_EQUAL: return a != b;
    case OP_GREATER_EQUAL: return a >= b;
    case OP_LESS_EQUAL: return a <= b;
    case OP_GREATER: return a > b;
    case OP_LESS: return a < b;
    case OP_AND: return a != 0 && b != 0;
    case OP_OR: return a != 0 || b != 0;
    default: return false;
    }
}

bool cMonologueCondition::evalPlayerCar(int32_t op, int32_t value) const
{
    // AND and OR are no comparisons and make a car term false; a negative operator ends in
    // evalOperator's default, also false.
    if (value >= VALUE_CAR_FIRST && value <= VALUE_CAR_LAST)
        return op <= OP_LESS && evalOperator(playerCar, value, op);
    if (value < VALUE_ATTRIBUTE_FIRST || value > VALUE_ATTRIBUTE_LAST)
        return false;
    // "Equal" asks whether any attribute matches, while the other comparisons below must hold for
    // every attribute. With {298, 295}, "equal 295" is true and "greater or equal 296" is false,
    // because 295 fails it.
    if (op == OP_EQUAL) {
        for (int32_t attribute : attributes) {
            if (attribute == -1)
                break;
            if (attribute == value)
                return true;
        }
        return false;
    }
    if (op < OP_NOT_EQUAL || op > OP_LESS)
        return false;
    for (int32_t attribute : attributes) {
        if (attribute == -1)
            break;
        if (!evalOperator(attribute, value, op))
            return false;
    }
    // A car without attributes gets here with nothing compared, so "not equal" and the order
    // comparisons hold for it.
    return true;
}

// A yes/no fact compared with 1.
bool cMonologueCondition::evalFlag(int32_t fact, int32_t op) const
{
    // Stage facts arrive as a masked bit, 1, 2 or 4, so the fact is reduced to yes or no before it
    // is compared.
    const bool f = fact != 0;
    switch (op) {
    case OP_EQUAL:
    case OP_GREATER_EQUAL: return f;
    case OP_NOT_EQUAL:
    case OP_LESS: return !f;
    // Neither 0 nor 1 exceeds 1, so "less or equal" holds for both, and "greater" falls to the
    // default.
    case OP_LESS_EQUAL: return true;
    default: return false;
    }
}

bool cMonologueCondition::evalTerm(int32_t kind, int32_t op, int32_t value) const
{
    if (op > OP_OR) {
        // An attribute test on a car without attributes holds whatever its operator.
        return kind == KIND_PLAYER_CAR && value >= VALUE_ATTRIBUTE_FIRST
               && value <= VALUE_ATTRIBUTE_LAST && attributes[0] == -1;
    }
    switch (kind) {
    case KIND_PLAYER_CAR: return evalPlayerCar(op, value);
    case KIND_TUNE_COUNT: return op <= OP_LESS && evalOperator(facts.tuneCount, value, op);
    case KIND_WIN:
    case KIND_LOSE:
    case KIND_VERSUS: {
        if (value < VALUE_STAGE_FIRST || value > VALUE_STAGE_LAST)
            return false;
        // Indexed by kind - KIND_WIN, so the order must follow WIN, LOSE, VERSUS. Kind 259 with
        // value 306 tests STAGE_LOST in stages[2], the word of stage 3.
        static const int32_t kBITS[] = {STAGE_WON, STAGE_LOST, STAGE_BATTLED};
        const int32_t word = facts.stages[value - VALUE_STAGE_FIRST];
        return evalFlag(word & kBITS[kind - KIND_WIN], op);
    }
    case KIND_PLAYER_TECHNIQUE:
        return value == VALUE_PLAYER_TECHNIQUE && evalFlag(facts.playerMove, op);
    case KIND_RIVAL_TECHNIQUE:
        if (value == VALUE_RIVAL_TECHNIQUE_1)
            return evalFlag(facts.rivalMove1, op);
        if (value == VALUE_RIVAL_TECHNIQUE_2)
            return evalFlag(facts.rivalMove2, op);
        return false;
    // The value word is not looked at: the term asks only whether it is wet.
    case KIND_WEATHER: return evalFlag(facts.wet, op);
    // Any value other than VALUE_MALE asks for a female player.
    case KIND_SEX: return evalFlag(value == VALUE_MALE ? !facts.female : facts.female, op);
    default: return false; // 263 and the kinds outside 256 to 265 have no truth
    }
}

// Works in two passes: the words become a list of truths and connectives, then the list is folded
// from the left into one result.
bool cMonologueCondition::testCondition(const MONOLOGUE::CONDITION* condition) const
{
    if (condition == nullptr || condition->count <= 0)
        return true;
    const int32_t c = condition->count;
    if (c > MONOLOGUE::CONDITION::kMAX_WORDS)
        return false;
    const int32_t* words = condition->words();
    // Position p (1 to c) is words[p - 1]; the count word is position 0.
    auto at = [words](int32_t p) { return words[p - 1]; };

    // Items: a term's truth, or a connective (kept as its word).
    struct sItem
    {
        bool connective;
        int32_t value;
    };
    sItem items[MONOLOGUE::CONDITION::kMAX_WORDS];
    int n = 0;
    // A term and its connective take four words, two steps of this loop. With 7 words, i = 1 reads
    // the term in words 1 to 3, i = 3 finds the connective in word 4 and i = 5 reads words 5 to 7.
    for (int32_t i = 1; i < c; i += 2) {
        if (i + 1 <= c && (at(i + 1) == OP_AND || at(i + 1) == OP_OR)) {
            items[n++] = {true, at(i + 1)};
            continue;
        }
        if (i + 2 > c)
            break; // a term cut short by the count
        items[n++] = {false, evalTerm(at(i), at(i + 1), at(i + 2)) ? 1 : 0};
    }
    // A count of 1 or 2 can end here, too short for a term.
    if (n == 0)
        return true;
    bool result = items[0].value != 0;
    // No precedence: true OR false AND false gives (true OR false) AND false, which is false. A
    // connective at the end has no right-hand item and is ignored.
    for (int j = 1; j + 1 < n; ++j) {
        if (!items[j].connective)
            continue;
        result = evalOperator(result ? 1 : 0, items[j + 1].value, items[j].value);
        // Steps over the right-hand item just used, so that the next round looks at the following
        // connective.
        ++j;
    }
    return result;
}
