// The rival scenes' view of the player and of the last race.
#include "race/rival/cRivalSceneHelper.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#include "car/cActor.h"
#include "car/cTolvaCar.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/database/cCourseDB.h"
#include "player/database/cRivalDB.h"
#include "race/base/cRace.h"

namespace {

struct sActionName
{
    const char* name;
    uint32_t bit;
};
// A new action needs an entry here and a bit inside ACTION_MASK, since update and setRaceFigures
// drop bits outside the mask.
const sActionName kACTIONS[] = {
    {"JUMP_WENRO", cRivalSceneHelper::ACTION_JUMP_WENRO},
    {"ATTACK_GUTTER", cRivalSceneHelper::ACTION_ATTACK_GUTTER},
    {"ATTACK_PLAYER", cRivalSceneHelper::ACTION_ATTACK_PLAYER},
    {"ATTACK_RIVAL", cRivalSceneHelper::ACTION_ATTACK_RIVAL},
};

// Levels 0 to 4 are read, so a car that passes isTuningCourseComplete has a getTuneCount of 5 * 7
// = 35.
constexpr int kTUNING_LEVELS = 5;
constexpr int kLEVEL_MAX = 7;
// A conquered mask has 32 bits; a course that is not found tests the last.
constexpr uint32_t kUNKNOWN_COURSE_BIT = 31;

} // namespace

cRivalSceneHelper::cRivalSceneHelper()
{
    clearCopies();
}

cRivalSceneHelper::~cRivalSceneHelper()
{
    clearCopies();
}

void cRivalSceneHelper::clearCopies()
{
    // The player record holds the battle status, which has a virtual table, so it is reset
    // field by field rather than overwritten with zero bytes.
    _playerData = cPlayerData();
    _playerData.flags = 0;
    _playerData.rivalBattle.clear();
    static_assert(std::is_trivially_copyable_v<cCarSpec>);
    std::memset(&_carSpec, 0, sizeof _carSpec);
    // Zero ids are ordinary parts; an empty set-up must hold none, so the list is ended.
    _carSpec.parts[0] = cCarSpec::kLIST_END;
}

// The copies and the race figures are refreshed independently: without a session or player the
// copies stay, yet the figures are still reset or read. A player without a current car gets a new
// record but keeps the previous set-up.
void cRivalSceneHelper::update(bool afterRace, bool flag)
{
    cGameSession* session = cGameSession::_pInstance;
    cPlayer* player = session != nullptr ? session->getPlayer() : nullptr;
    if (player != nullptr) {
        _playerData = player->data;
        if (const cCarSpec* car = player->getCurrentCar())
            _carSpec = *car;
    }
    _bUpdateFlag = flag;
    // After a race the action bits are ORed into the old ones, so without this reset an earlier
    // race's actions could still count for the next.
    if (!afterRace) {
        _nWallHits = _nRivalHits = 0;
        _fRivalDistance = 0.0f;
        _ulActions = 0;
        return;
    }
    cRace* race = session != nullptr ? session->getRace() : nullptr;
    const cActor* actor = race != nullptr ? race->getActor(race->getPlayerIndex()) : nullptr;
    const cCarProgram* program = actor != nullptr ? actor->carProgram : nullptr;
    // The kind test is what makes the downcast valid. For another kind, or with no race, actor or
    // program, hits and actions become 0.
    if (program != nullptr && program->kind == cCarProgram::KIND_TOLVA) {
        const auto* car = static_cast<const cTolvaCar*>(program);
        _nWallHits = car->getWallContacts();
        _nRivalHits = car->getCarContacts();
        _ulActions |= car->getDrivingFlags() & ACTION_MASK;
    } else {
        _nWallHits = _nRivalHits = 0;
        _ulActions = 0;
    }
    _fRivalDistance = race != nullptr ? race->getDifference() : 0.0f;
}

bool cRivalSceneHelper::isTuningCourseComplete() const
{
    for (int level = 0; level < kTUNING_LEVELS; ++level) {
        if (_carSpec.getLevel(cCarSpec::LEVEL(level)) != kLEVEL_MAX)
            return false;
    }
    return true;
}

long cRivalSceneHelper::getTuneCount() const
{
    long sum = 0;
    for (int level = 0; level < kTUNING_LEVELS; ++level)
        sum += _carSpec.getLevel(cCarSpec::LEVEL(level));
    return sum;
}

long cRivalSceneHelper::getAeroPartCount() const
{
    long count = 0;
    // A list that fills the whole array needs no end mark; the loop then stops at the array's
    // bound.
    for (uint16_t id : _carSpec.parts) {
        if (cCarSpec::categoryOf(id) == 0xFF)
            break;
        if (cCarSpec::categoryOf(id) != cCarSpec::kSTICKER_CATEGORY)
            ++count;
    }
    return count;
}

bool cRivalSceneHelper::isPartsEquipped(unsigned short id) const
{
    for (uint16_t part : _carSpec.parts) {
        // The end is tested before the match, so ids left behind it do not count, and asking for
        // kLIST_END itself gives false.
        if (part == cCarSpec::kLIST_END)
            return false;
        if (part == id)
            return true;
    }
    return false;
}

bool cRivalSceneHelper::isInDistanceRange(float low, float high) const
{
    // Comparisons with a NaN are false, so such a distance is in no range.
    return low <= _fRivalDistance && _fRivalDistance <= high;
}

bool cRivalSceneHelper::isSucceeded(const char* name) const
{
    if (name == nullptr)
        return false;
    for (const sActionName& action : kACTIONS) {
        if (std::strcmp(name, action.name) == 0)
            return (_ulActions & action.bit) != 0;
    }
    return false;
}

// Replaces the action bits, where update adds to them. A later update after a race overwrites the
// hits and the distance but can keep these bits.
void cRivalSceneHelper::setRaceFigures(long wallHits, long rivalHits, float distance,
                                       uint32_t actions)
{
    _nWallHits = int32_t(wallHits);
    _nRivalHits = int32_t(rivalHits);
    _fRivalDistance = distance;
    _ulActions = actions & ACTION_MASK;
}

// The stage predicates read the copied battle status through this, so a battle recorded in the
// session since the last update does not show.
long cRivalSceneHelper::resultOf(const char* key) const
{
    return _playerData.rivalBattle.getResult(key);
}

// A result of -1 (unknown rival) is excluded as well as NEVER_RACED, so for such a rival this and
// haveNotBattledStage are both false; neither can stand in for the negation of the other.
bool cRivalSceneHelper::haveBattledStage(const char* key) const
{
    const long result = resultOf(key);
    return result != -1 && result != cRivalBattleStatus::NEVER_RACED;
}

bool cRivalSceneHelper::haveNotBattledStage(const char* key) const
{
    return resultOf(key) == cRivalBattleStatus::NEVER_RACED;
}

bool cRivalSceneHelper::haveLostStage(const char* key) const
{
    return resultOf(key) == cRivalBattleStatus::NOT_BEATEN;
}

bool cRivalSceneHelper::haveWonStage(const char* key) const
{
    return resultOf(key) >= cRivalBattleStatus::BEATEN;
}

bool cRivalSceneHelper::haveNotWonStage(const char* key) const
{
    const long result = resultOf(key);
    return result == cRivalBattleStatus::NEVER_RACED || result == cRivalBattleStatus::NOT_BEATEN;
}

long cRivalSceneHelper::getWonRivalCount() const
{
    const cRivalDB* rivals = cRivalDB::_pInstance;
    if (rivals == nullptr)
        return 0;
    long count = 0;
    for (const cRivalData& rival : rivals->records) {
        if (haveWonStage(rival.sectionName))
            ++count;
    }
    return count;
}

bool cRivalSceneHelper::isConqueredCourse(const char* name) const
{
    const cCourseDB* courses = cCourseDB::_pInstance;
    uint32_t bit = kUNKNOWN_COURSE_BIT;
    if (courses != nullptr && name != nullptr) {
        // A course's index in the database is its bit number in the mask. The limit of 32 keeps
        // the shift inside the mask's width.
        for (size_t i = 0; i < courses->records.size() && i < 32; ++i) {
            if (std::strcmp(courses->records[i].sectionName, name) == 0) {
                bit = uint32_t(i);
                break;
            }
        }
    }
    return (_playerData.rivalBattle.conquered >> bit) & 1u;
}

long cRivalSceneHelper::getConqueredCourseCount() const
{
    const cCourseDB* courses = cCourseDB::_pInstance;
    if (courses == nullptr)
        return 0;
    long count = 0;
    for (size_t i = 0; i < courses->records.size() && i < 32; ++i) {
        if (courses->records[i].courseType != cCourseData::kCOURSE_TYPE_HIDDEN
            && ((_playerData.rivalBattle.conquered >> i) & 1u) != 0)
            ++count;
    }
    return count;
}

// Hidden courses and records from index 32 on never enter the conquered count, so they stay in
// this one: 10 records, 2 of them hidden, with 3 visible ones conquered give 7.
long cRivalSceneHelper::getUnconqueredCourseCount() const
{
    const cCourseDB* courses = cCourseDB::_pInstance;
    const long records = courses != nullptr ? long(courses->records.size()) : 0;
    return records - getConqueredCourseCount();
}

// Reads the copy, so update must run first for the race just finished to show, and later updates
// do not refresh the stored result. For key 0x00030200 the word is 2 and the nibble 3, which gives
// (results[2] >> 12) & 0xF.
void cRivalSceneHelper::setLastStage(long key)
{
    _nLastStage = int32_t(key);
    _nLastResult = 0;
    if (key == -1)
        return;
    const uint32_t word = (uint32_t(key) >> 8) & 0xFF;
    // The word index comes from a rival index, which can name a course slot the status does
    // not keep.
    if (word >= uint32_t(cRivalBattleStatus::kNUM_SLOTS))
        return;
    // Each result takes 4 bits; the modulo keeps the shift at 28 or less.
    const uint32_t nibble = ((uint32_t(key) >> 16) & 0xFF) % 8;
    _nLastResult = int32_t((_playerData.rivalBattle.results[word] >> (4 * nibble)) & 0xF);
}
