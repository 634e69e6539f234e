#pragma once
// What the story's rival scenes ask before and after a race: the player's sex, car and tuning,
// the earlier battles and conquered courses, and a few figures of the last race (wall hits,
// collisions with the rival, four special actions, the distance to the rival). It answers from
// its own copies of the player record and the current car's set-up, taken at update, so that a
// scene sees one stable picture while it plays. Main thread only.
#include <cstdint>

#include "carmodel/spec/cCarSpec.h"
#include "player/cPlayerData.h"

class cRivalSceneHelper
{
public:
    // Action bits, named as the scene scripts name them.
    enum : uint32_t {
        ACTION_JUMP_WENRO = 1u << 0,
        ACTION_ATTACK_GUTTER = 1u << 1,
        ACTION_ATTACK_PLAYER = 1u << 2,
        ACTION_ATTACK_RIVAL = 1u << 3,
        ACTION_MASK = 0xFu,
    };
    // The player record's flag bit of the avatar's body type, set for a female player.
    static constexpr uint32_t kFEMALE_FLAG = 0x1;

    cRivalSceneHelper();
    virtual ~cRivalSceneHelper();
    cRivalSceneHelper(const cRivalSceneHelper&) = delete;
    cRivalSceneHelper& operator=(const cRivalSceneHelper&) = delete;

    // Copies the game session's player record and the player's current car; after a race also
    // the physics car's wall hits, rival collisions and action bits (set bits stay set) and the
    // race's car distance; before one the figures are 0. Without a session (or player) the
    // copies are kept.
    void update(bool afterRace, bool flag);

    // ---- The copies ----
    const cPlayerData& getPlayerData() const { return _playerData; }
    cPlayerData& getPlayerData() { return _playerData; }
    const cCarSpec& getCurrentCarSpec() const { return _carSpec; }
    cCarSpec& getCurrentCarSpec() { return _carSpec; }
    bool getUpdateFlag() const { return _bUpdateFlag; }

    // ---- Player and car ----
    bool isPlayerFemale() const { return (_playerData.flags & kFEMALE_FLAG) != 0; }
    bool isTuningCourseComplete() const;
    long getTuneCount() const;
    // Parts before the list's end that are not stickers.
    long getAeroPartCount() const;
    bool isPartsEquipped(unsigned short id) const;
    bool isPlayerCarTurbo() const { return (_carSpec.carFlag & 0x10000u) != 0; }
    bool isPlayerCarSuperCharged() const { return (_carSpec.carFlag & 0x20000u) != 0; }

    // ---- The last race ----
    float getRivalDistance() const { return _fRivalDistance; }
    // low <= distance <= high; false for a distance that is not a number.
    bool isInDistanceRange(float low, float high) const;
    long getWallHitCount() const { return _nWallHits; }
    long getCollidedRivalCount() const { return _nRivalHits; }
    // The action bit of "JUMP_WENRO", "ATTACK_GUTTER", "ATTACK_PLAYER" or "ATTACK_RIVAL" (exact
    // case); false for any other name.
    bool isSucceeded(const char* name) const;
    uint32_t getActionBits() const { return _ulActions; }
    // Race figures for the scenes that are played without a race.
    void setRaceFigures(long wallHits, long rivalHits, float distance, uint32_t actions);

    // ---- Earlier battles (the battle status of the copy; an unknown rival answers false) ----
    bool haveBattledStage(const char* key) const;
    bool haveNotBattledStage(const char* key) const;
    bool haveLostStage(const char* key) const;
    bool haveWonStage(const char* key) const;
    bool haveNotWonStage(const char* key) const;
    // Rivals of the rival database with a result of won or more.
    long getWonRivalCount() const;

    // ---- Courses ----
    // The conquered bit of the course whose section name matches exactly; a name no course has
    // tests bit 31.
    bool isConqueredCourse(const char* name) const;
    // Course records with a course type other than hidden whose bit is set.
    long getConqueredCourseCount() const;
    // Every course record (hidden ones too) less the conquered count.
    long getUnconqueredCourseCount() const;

    // ---- The stage just raced ----
    // Remembers the rival index and takes its result from the battle status: course slot in
    // bits 8-15, position in bits 16-18. -1, or a slot beyond the status words, gives 0.
    void setLastStage(long key);
    long getLastStage() const { return _nLastStage; }
    long getLastStageResult() const { return _nLastResult; }

private:
    // Empty copies: every predicate answers from zeros.
    void clearCopies();
    long resultOf(const char* key) const;

    cPlayerData _playerData;
    cCarSpec _carSpec;
    int32_t _nWallHits = 0;
    int32_t _nRivalHits = 0;
    int32_t _nLastStage = -1;
    float _fRivalDistance = 0.0f;
    uint32_t _ulActions = 0;
    bool _bUpdateFlag = false;
    int32_t _nLastResult = 0;
};
