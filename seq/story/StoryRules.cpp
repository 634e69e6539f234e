/*
 * Answers the story's rule questions from fixed tables and range-checked arithmetic. Rivals are
 * matched by the text of their key, and a null key matches none. A talk takes two steps: sceneId()
 * turns the situation into an id, and sceneName() and talkCue() then read that id. Apart from
 * sStoryCountUp, which needs begin() before its ticks, the functions keep nothing between calls.
 */
#include "seq/story/StoryRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "player/cRivalBattleStatus.h"
#include "player/database/cCourseDB.h"
#include "player/database/cGameDB.h"
#include "player/database/cRivalDB.h"

namespace story_rules {

// ---- Rivals ----

const char* finalRivalKey()
{
    return cRivalBattleStatus::kSPECIAL_RIVALS[2];
}

bool isFinalRival(const char* key)
{
    return key != nullptr && std::strcmp(key, finalRivalKey()) == 0;
}

// A bare nullptr fits both overloads and does not compile, so a caller needs a typed pointer.
bool isFinalRival(const cRivalData* rival)
{
    return rival != nullptr && isFinalRival(rival->sectionName);
}

// The generated rival set's courses stand for the story's areas: the aura course is YUKISAWA
// (rivals 40 to 43) with its two hidden rivals.
const char* const kAURA_RIVAL_KEYS[kAURA_RIVALS] = {"RIVAL_40", "RIVAL_41", "RIVAL_42",
                                                    "RIVAL_43", "KARVELO_EX1", "KARVELO_EX2"};

bool isAuraRival(const char* key)
{
    if (key == nullptr)
        return false;
    for (const char* aura : kAURA_RIVAL_KEYS)
        if (std::strcmp(aura, key) == 0)
            return true;
    return false;
}

const cRivalData* rivalById(const cRivalDB* db, uint32_t rivalId)
{
    if (db == nullptr)
        return nullptr;
    // The bits above the low byte are ignored: ids 0x0103 and 0x0003 both give record 3.
    const size_t index = rivalId & 0xFFu;
    return index < db->records.size() ? &db->records[index] : nullptr;
}

// ---- Talk ----

namespace {

// The position is the id that sceneId() computes, so entries cannot be reordered alone. Ids 18 and
// 19 are empty because a time-up changes only the talks after a race; 20 and 21 share one name
// because a won and a lost time-up lead to the same scene.
const char* const kSCENE_NAMES[kSCENES] = {
    "1st_before",         "1st_beforeno",          "1st_afterWIN",         "1st_afterLOSE",
    "1st_afterLOSEyes",   "1st_afterLOSEno",       "2nd_before",           "2nd_beforeno",
    "2nd_afterWIN",       "2nd_afterLOSE",         "2nd_afterLOSEyes",     "2nd_afterLOSEno",
    "3rd_before",         "3rd_beforeno",          "3rd_afterWIN",         "3rd_afterLOSE",
    "3rd_afterLOSEyes",   "3rd_afterLOSEno",       "",                     "",
    "TIMEUP_afterTIMEUP", "TIMEUP_afterTIMEUP",    "TIMEUP_afterTIMEUPyes", "TIMEUP_afterTIMEUPno",
};

} // namespace

const char* sceneName(int32_t sceneId)
{
    return sceneId >= 0 && sceneId < kSCENES ? kSCENE_NAMES[sceneId] : "";
}

int32_t sceneId(int32_t situation, int32_t versusCount, bool won, bool timeUp)
{
    // A rematch talk with versusCount 1 gives 6 + 4 = 10, "2nd_afterLOSEyes"; with timeUp set it
    // gives 18 + 4 = 22, whatever the count.
    const int32_t base = situation > TALK_DECLINED && timeUp
                             ? kTIMEUP_BASE
                             : std::clamp<int32_t>(versusCount, 0, 2) * 6;
    switch (situation) {
    case TALK_BEFORE: return base;
    case TALK_DECLINED: return base + 1;
    case TALK_AFTER_RACE: return base + (won ? 2 : 3);
    case TALK_REMATCH: return base + 4;
    case TALK_GIVE_UP: return base + 5;
    default: return base;
    }
}

// Rows in the order of the story's areas: VESKALA (KIRIMI, rivals 0-2), TERVO (SORAGATA, 8-11),
// ONDRA (TSUKIHARA, 16-19), BORUN (HOSHIKAWA, 24-28 and the final rival), WENRO (MINEOKA,
// 32-34), KARVELO (YUKISAWA, 40-43 and the two hidden rivals).
const sBgmRow kBGM_TABLE[kBGM_ROWS] = {
    {"RIVAL_00", 1, 1, 1, 1},    {"RIVAL_01", 2, 2, 1, 1},    {"RIVAL_02", 3, 3, 2, 2},
    {"RIVAL_08", 1, 2, 1, 1},    {"RIVAL_09", 3, 3, 3, 2},    {"RIVAL_10", 2, 3, 2, 2},
    {"RIVAL_11", 4, 4, 3, 2},    {"RIVAL_16", 3, 3, 2, 2},    {"RIVAL_17", 5, 3, 2, 2},
    {"RIVAL_18", 4, 3, 4, 2},    {"RIVAL_19", 6, 4, 4, 2},    {"RIVAL_24", 2, 3, 1, 1},
    {"RIVAL_25", 1, 2, 1, 1},    {"RIVAL_26", 3, 3, 2, 2},    {"RIVAL_27", 6, 3, 4, 2},
    {"RIVAL_28", 4, 4, 5, 2},    {"BORUN_LAST", 7, 5, 5, 5},  {"RIVAL_32", 3, 3, 3, 2},
    {"RIVAL_33", 5, 3, 3, 2},    {"RIVAL_34", 6, 4, 4, 2},    {"RIVAL_40", 3, 3, 3, 2},
    {"RIVAL_41", 4, 3, 3, 2},    {"RIVAL_42", 7, 4, 4, 2},    {"RIVAL_43", 7, 4, 4, 2},
    {"KARVELO_EX1", 6, 5, 5, 2}, {"KARVELO_EX2", 6, 5, 5, 2},
};

const sBgmRow* bgmRow(const char* key)
{
    if (key == nullptr)
        return nullptr;
    for (const sBgmRow& row : kBGM_TABLE)
        if (std::strcmp(row.key, key) == 0)
            return &row;
    return nullptr;
}

const char* talkCue(const char* key, int32_t sceneId, char* text, size_t size)
{
    const sBgmRow* row = bgmRow(key);
    if (row == nullptr || text == nullptr || size == 0)
        return nullptr;
    const char* stem = nullptr;
    int number = 0;
    // The ids are offsets 0, 2 and 3 of each meeting block. The two time-up ids borrow the LOSE
    // stem but take their own number. RIVAL_08 in scene 8 gives "SONG:RIVAL_WIN_02".
    switch (sceneId) {
    case 0: case 6: case 12: stem = "SONG:RIVAL_IN_"; number = row->in; break;
    case 2: case 8: case 14: stem = "SONG:RIVAL_WIN_"; number = row->win; break;
    case 3: case 9: case 15: stem = "SONG:RIVAL_LOSE_"; number = row->lose; break;
    case 20: case 21: stem = "SONG:RIVAL_LOSE_"; number = row->timeUp; break;
    default: return nullptr;
    }
    // A buffer that is too small gets a shortened, still terminated cue, and text is returned all
    // the same.
    std::snprintf(text, size, "%s%02d", stem, number);
    return text;
}

int32_t fadeMusicLevel(int32_t m, int32_t lowered, int32_t cutScene)
{
    if (lowered >= m)
        return std::clamp<int32_t>(m, 0, 255);
    // The step is a thirtieth of the whole drop, and max() stops it at the target. With cutScene
    // 190 and lowered 100 the step is 3: 150 becomes 147, and 101 becomes 100, not 98.
    return std::clamp<int32_t>(std::max(lowered, m - (cutScene - lowered) / 30), 0, 255);
}

// ---- Points ----

int32_t truncClamp(double value)
{
    // NaN passes through std::clamp unchanged, and converting it to an integer is undefined, so it
    // must be caught first.
    if (std::isnan(value))
        return 0;
    const double lo = double(std::numeric_limits<int32_t>::min());
    const double hi = double(std::numeric_limits<int32_t>::max());
    return int32_t(std::clamp(value, lo, hi));
}

int32_t clampTotal(int64_t total)
{
    return int32_t(std::clamp<int64_t>(total, 0, 999999999));
}

sStoryPoints racePoints(const sGameSetting& rules, const cRivalData* rival, bool won,
                        float advantage, int32_t previousResult)
{
    sStoryPoints p;
    p.battle = rules.storyBattlePoint;
    const int64_t winBonus = rival != nullptr ? rival->winBonus : 0;
    if (won) {
        // With a rival bonus of 1000, a story2ndWinBonus of 500 and a rate of 1.5, a win pays 1500
        // after BEATEN, 2250 after BEATEN_AGAIN and 1000 after any other result.
        if (previousResult == cRivalBattleStatus::BEATEN) {
            p.winBonus = truncClamp(double(winBonus + rules.story2ndWinBonus));
        } else if (previousResult == cRivalBattleStatus::BEATEN_AGAIN) {
            const double v = double(winBonus + rules.story2ndWinBonus)
                             * double(rules.story3rdBonusRate);
            // truncClamp() alone would turn an infinite product into the largest integer, so that
            // case is set to 0 here.
            p.winBonus = std::isfinite(v) ? truncClamp(v) : 0;
        } else {
            p.winBonus = truncClamp(double(winBonus));
        }
    }
    // The advantage bonus does not depend on won. Without a rival the rate is 0, so the product
    // fails the test below and nothing is paid.
    const double rate = rival != nullptr ? double(rival->advBonusRate) : 0.0;
    const double product = double(advantage) * rate;
    if (std::isfinite(product) && product > 0.0) {
        const double cap = double(rules.storyAdvantageBonusMax);
        const int32_t bonus = truncClamp(product);
        const int32_t limit = std::isnan(cap) ? 0 : truncClamp(cap);
        // A product of 125 under a cap of 100 pays 100; a negative cap pays 0.
        p.advantageBonus = std::max<int32_t>(0, std::min(bonus, limit));
    }
    // Added as doubles, because three large int32_t parts could overflow before the clamp.
    p.race = truncClamp(double(p.battle) + double(p.winBonus) + double(p.advantageBonus));
    return p;
}

void sStoryCountUp::begin(int64_t current, int64_t earned)
{
    left = earned;
    shown = current;
    total = current + earned;
    ticks = 0;
    done = false;
}

bool sStoryCountUp::tick(int32_t elapsedMs, bool startHeld)
{
    if (done)
        return false;
    // Read before the increment, so the very first tick rings, then the ninth.
    const bool ring = ticks % kSOUND_EVERY == 0;
    ++ticks;
    // A frame clock that ran backwards moves nothing.
    const int64_t elapsed = elapsedMs > 0 ? elapsedMs : 0;
    // A 16 ms tick moves 800 points, or 8000 with START held.
    const int64_t step = elapsed * kRATE * (startHeld ? kFAST_FACTOR : 1);
    left -= step;
    shown += step;
    // The last step usually overshoots, so shown is set to the total worked out in begin(). With
    // 1000 earned and 16 ms ticks, left goes 200, then -600, and the count ends. When left lands
    // exactly on 0, one more tick with time in it is needed.
    if (left < 0) {
        shown = total;
        left = 0;
        done = true;
    }
    return ring;
}

// ---- Area conquered ----

const int32_t kAREA_SOUNDS[kAREAS][kSOUND_ENTRIES] = {
    {134, 20, 45, 70, -1, 0},
    {134, 20, 60, -1, 0, 0},
    {134, 20, 60, -1, 0, 0},
    {134, 20, 60, -1, 0, 0},
    {134, 20, 40, 60, 80, -1},
    {134, 20, 60, -1, 0, 0},
};

const int32_t* areaSoundRow(int32_t area)
{
    return area >= 0 && area < kAREAS ? kAREA_SOUNDS[area] : nullptr;
}

bool allConquered(const cCourseDB* courses, uint32_t conqueredBits)
{
    if (courses == nullptr)
        return false;
    int32_t withCourse = 0;
    int32_t conquered = 0;
    for (size_t i = 0; i < courses->records.size(); ++i) {
        if (courses->records[i].courseType == cCourseData::kCOURSE_TYPE_HIDDEN)
            continue;
        ++withCourse;
        // The bit number is the record's index, and a hidden record still uses up its bit. Of
        // seven records with number 3 hidden, the bits needed are 0x77. The i < 32 test comes
        // first because shifting a 32-bit value by 32 or more is undefined.
        if (i < 32 && (conqueredBits >> i) & 1u)
            ++conquered;
    }
    // With no record that counts, 0 equals 0 and the answer is true.
    return withCourse == conquered;
}

int32_t clampStoryCount(int32_t count)
{
    return std::clamp<int32_t>(count, 0, 99);
}

// The ceiling of 10 fits in four bits, and clamping before the cast keeps a negative count from
// becoming a huge unsigned one.
uint32_t storyNibble(int32_t count)
{
    return uint32_t(std::clamp<int32_t>(count, 0, 10));
}

// ---- Continue ----

int32_t continueNegativeCode(int32_t queryMode)
{
    // Modes 3 and 4 give 7 here and in the two functions below. Mode 2 has a code of its own only
    // here; there it gets the default.
    switch (queryMode) {
    case 2: return 3;
    case 3:
    case 4: return 7;
    default: return 0;
    }
}

int32_t continueOffCode(int32_t queryMode)
{
    return queryMode == 3 || queryMode == 4 ? 7 : -2;
}

int32_t continueClosingCode(int32_t queryMode)
{
    return queryMode == 3 || queryMode == 4 ? 7 : -1;
}

// ---- The next rival ----

int32_t nextOpenRival(const cRivalDB* db, const cRivalBattleStatus& status, uint32_t currentId,
                      int32_t& storyRounds)
{
    if (db == nullptr || db->records.empty())
        return -1;
    const int32_t n = int32_t(db->records.size());
    // An id whose low byte is the last index or beyond starts the search at record 0.
    int32_t index = int32_t(currentId & 0xFFu) + 1;
    if (index >= n)
        index = 0;
    // n tries starting one past a valid current rival reach that rival last, so it is returned
    // when no other is open.
    for (int32_t tried = 0; tried < n; ++tried, index = (index + 1) % n) {
        const cRivalData& rival = db->records[size_t(index)];
        if (isFinalRival(&rival))
            continue;
        if (status.isOpened(rival.sectionName, storyRounds))
            return index;
    }
    return -1;
}

} // namespace story_rules
