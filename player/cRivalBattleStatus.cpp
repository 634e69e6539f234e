/*
 * Keeps a 4-bit result per rival, packed eight to a word per course slot, and derives from them
 * which courses are conquered and which rivals may be chosen. Id strings are resolved through the
 * rival database instance, and the packed index found there selects the word and the bits.
 * setResult() records a battle in one nibble and, on a first win, may set the course's bit in the
 * conquered mask. isOpened() reads the same nibbles, so its answer follows the stored results.
 */
#include "player/cRivalBattleStatus.h"

#include "player/database/cCourseDB.h"
#include "player/database/cRivalDB.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

const char* const cRivalBattleStatus::kSPECIAL_RIVALS[3] = {"KARVELO_EX1", "KARVELO_EX2",
                                                            "BORUN_LAST"};
const char* const cRivalBattleStatus::kFINAL_COURSE = "BORUN";

namespace {

uint32_t slotOf(uint32_t rivalId)
{
    return cRivalData::courseOf(rivalId);
}

uint32_t positionOf(uint32_t rivalId)
{
    return cRivalData::positionOf(rivalId);
}

const cRivalData* findRival(const char* rivalId)
{
    const cRivalDB* db = cRivalDB::_pInstance;
    return db != nullptr && rivalId != nullptr ? db->get(rivalId) : nullptr;
}

int specialIndex(const char* rivalId)
{
    for (int i = 0; i < 3; ++i) {
        if (rivalId != nullptr
            && std::strcmp(rivalId, cRivalBattleStatus::kSPECIAL_RIVALS[i]) == 0) {
            return i;
        }
    }
    return -1;
}

// The final course is the course of the final rival's own record; only without that record is
// it known by its section name or the name its record shows.
bool isFinalCourse(uint32_t slot)
{
    if (const cRivalData* last = findRival(cRivalBattleStatus::kSPECIAL_RIVALS[2]))
        return slotOf(last->rivalId) == slot;
    const cCourseDB* courses = cCourseDB::_pInstance;
    const cCourseData* course = courses != nullptr ? courses->get(int32_t(slot)) : nullptr;
    if (course == nullptr) {
        return false;
    }
    return strcasecmp(course->sectionName, cRivalBattleStatus::kFINAL_COURSE) == 0
           || std::strcmp(course->name, "Borun") == 0;
}

} // namespace

void cRivalBattleStatus::clear()
{
    init();
    lastConquered = -1;
}

void cRivalBattleStatus::init()
{
    std::memset(results, 0, sizeof(results));
    conquered = 0;
}

long cRivalBattleStatus::resultAt(uint32_t rivalIndex) const
{
    const uint32_t slot = slotOf(rivalIndex);
    if (slot >= uint32_t(kNUM_SLOTS)) {
        return -1; // course slots beyond the card's table keep no status
    }
    // Position 2 shifts by 8, so a word of 0x00000300 yields 3, BEATEN_AGAIN.
    return long((results[slot] >> (4 * positionOf(rivalIndex))) & 0xF);
}

long cRivalBattleStatus::getResult(const char* rivalId) const
{
    const cRivalData* rival = findRival(rivalId);
    return rival != nullptr ? resultAt(rival->rivalId) : -1;
}

long cRivalBattleStatus::setResult(const char* rivalId, bool won)
{
    // Reset before the early returns, so a call that conquers nothing leaves -1 rather than an
    // older slot.
    lastConquered = -1;
    const cRivalData* rival = findRival(rivalId);
    if (rival == nullptr) {
        return -1;
    }
    const long old = resultAt(rival->rivalId);
    if (old < 0) {
        return -1;
    }
    long now;
    // A win moves 0 or 1 to 2, and 2 or 3 to 3; a loss turns 0 into 1 and otherwise keeps the
    // value, so a beaten rival stays beaten.
    if (won) {
        now = old > NOT_BEATEN ? long(BEATEN_AGAIN) : long(BEATEN);
    } else {
        now = old != NEVER_RACED ? old : long(NOT_BEATEN);
    }
    const uint32_t slot = slotOf(rival->rivalId);
    const uint32_t shift = 4 * positionOf(rival->rivalId);
    // Clears the rival's own nibble before inserting the new value: BEATEN at position 3 clears
    // 0xF000 and sets 0x2000, leaving the neighbours alone.
    results[slot] = (results[slot] & ~(0xFu << shift)) | (uint32_t(now) << shift);

    // Later wins cannot complete a course, and the last special rival does not count towards
    // conquering its own.
    if (now != BEATEN || specialIndex(rivalId) == 2) {
        return now;
    }
    // Not null here, since findRival() found the rival through the same instance.
    const cRivalDB* db = cRivalDB::_pInstance;
    long n = slot < db->rivalsPerCourse.size() ? db->rivalsPerCourse[slot] : 0;
    if (isFinalCourse(slot)) {
        // Leaves out the final rival, relying on it holding the highest position: with 5 rivals,
        // positions 0 to 3 are checked.
        --n;
    }
    // Eight 4-bit results fit the slot's word.
    n = std::min<long>(n, kRIVALS_PER_SLOT);
    bool all = true;
    for (long p = 0; p < n; ++p) {
        if (((results[slot] >> (4 * p)) & 0xF) <= NOT_BEATEN) {
            all = false;
            break;
        }
    }
    if (all) {
        conquered |= 1u << slot;
        lastConquered = int32_t(slot);
    }
    return now;
}

bool cRivalBattleStatus::isOpened(const char* rivalId, int32_t& storyRounds) const
{
    storyRounds = std::clamp<int32_t>(storyRounds, 0, 99);
    if (storyRounds >= 1) {
        return true;
    }
    const int special = specialIndex(rivalId);
    if (special == 0) {
        const cRivalDB* db = cRivalDB::_pInstance;
        if (db == nullptr) {
            return false;
        }
        // Rivals of course slots without a status word can never be beaten; they do not hold
        // the final chain closed.
        for (const cRivalData& r : db->records) {
            const long result = resultAt(r.rivalId);
            if (specialIndex(r.sectionName) < 0 && result >= 0 && result <= NOT_BEATEN) {
                return false;
            }
        }
        return true;
    }
    if (special > 0) {
        const cRivalData* before = findRival(kSPECIAL_RIVALS[special - 1]);
        // A predecessor absent from the database does not block its successor.
        return before == nullptr || resultAt(before->rivalId) > NOT_BEATEN;
    }
    const cRivalData* rival = findRival(rivalId);
    // Before the first completed round an ordinary rival is open when bits 24 to 30 of its flags
    // are clear; bit 31 is ignored.
    return rival != nullptr && (uint32_t(rival->flags) & 0x7F000000u) == 0;
}
