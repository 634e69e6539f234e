#pragma once
// The story's fixed tables and its arithmetic, kept apart from the screens so that each rule is
// checked on its own: the talk scenes and their cues, the aura rivals, the points of a race, the
// area-conquered sounds and conquest, the completion count, the continue codes and the search
// for the next rival.
#include <cstddef>
#include <cstdint>

class cCourseDB;
class cRivalBattleStatus;
class cRivalDB;
class cRivalData;
struct sGameSetting;

namespace story_rules {

// ---- Rivals ----
// The rival that closes the story, and the two hidden ones; cRivalBattleStatus names the same.
const char* finalRivalKey();
bool isFinalRival(const char* key);
bool isFinalRival(const cRivalData* rival);
// The six rivals whose car shows the aura (rank 1) in their race.
constexpr int kAURA_RIVALS = 6;
extern const char* const kAURA_RIVAL_KEYS[kAURA_RIVALS];
bool isAuraRival(const char* key);
// The record an id's low byte indexes, or null (an index past the table names none).
const cRivalData* rivalById(const cRivalDB* db, uint32_t rivalId);

// ---- Talk ----
enum TALK_SITUATION : int32_t {
    TALK_BEFORE = 0,
    TALK_DECLINED = 1,
    TALK_AFTER_RACE = 2,
    TALK_REMATCH = 3,
    TALK_GIVE_UP = 4,
};
constexpr int kSCENES = 24;
constexpr int kTIMEUP_BASE = 18;
// The scene name of an id (0..23), "" for the two empty ids and any id out of the table.
const char* sceneName(int32_t sceneId);
// The scene of a talk: the meeting count (0 new, 1 fought, 2 won) picks the block of six; a
// time-up after the race picks the block of the time-up scenes. Counts out of 0..2 are held in.
int32_t sceneId(int32_t situation, int32_t versusCount, bool won, bool timeUp);

// The music of the talks: per rival the two-digit numbers of its IN, WIN, LOSE and time-up cues.
struct sBgmRow
{
    const char* key;
    uint8_t in, win, lose, timeUp;
};
constexpr int kBGM_ROWS = 26;
extern const sBgmRow kBGM_TABLE[kBGM_ROWS];
// The row of a rival key, or null.
const sBgmRow* bgmRow(const char* key);
// The cue of a scene for the rival into text ("SONG:RIVAL_IN_07"); null when the row or the
// scene names none.
const char* talkCue(const char* key, int32_t sceneId, char* text, size_t size);
// The music level fade of a talk: one step from m towards the lowered level l, from the cut-scene
// level c in about 30 ticks; within 0..255.
int32_t fadeMusicLevel(int32_t m, int32_t lowered, int32_t cutScene);

// A race ended by time-up, an incoming match or a lost opponent (the race's reason is -1 while
// none is set and 0 at the goal).
constexpr bool raceAborted(int32_t abortReason) { return abortReason > 0; }

// ---- Points ----
struct sStoryPoints
{
    int32_t battle = 0;
    int32_t winBonus = 0;
    int32_t advantageBonus = 0;
    int32_t race = 0;
};
// The figures a race pays. previousResult is the result against the rival before this race
// (2 won once, 3 won more than once). A product that is not a finite number counts 0; every
// float is clamped into the integer range before it is truncated.
sStoryPoints racePoints(const sGameSetting& rules, const cRivalData* rival, bool won,
                        float advantage, int32_t previousResult);
// A float truncated to an integer, held within the 32-bit range; 0 for NaN.
int32_t truncClamp(double value);
// The new point total as written: within 0..999,999,999.
int32_t clampTotal(int64_t total);

// The race points counted onto the shown total: each tick moves elapsed x 50 points (x 500 with
// START held); every eighth tick (counted from 0) rings the counter cue. Once the points are used
// up the shown total is the new total.
struct sStoryCountUp
{
    static constexpr int64_t kRATE = 50;
    static constexpr int64_t kFAST_FACTOR = 10;
    static constexpr int32_t kSOUND_EVERY = 8;

    int64_t left = 0;
    int64_t shown = 0;
    int64_t total = 0;
    int32_t ticks = 0;
    bool done = false;

    void begin(int64_t current, int64_t earned);
    // One tick of counting; true when the counter cue rings.
    bool tick(int32_t elapsedMs, bool startHeld);
};

// ---- Area conquered ----
constexpr int kAREAS = 6;
constexpr int kSOUND_ENTRIES = 6;
extern const int32_t kAREA_SOUNDS[kAREAS][kSOUND_ENTRIES];
// Frames at 60 a second to milliseconds (integer division).
constexpr int32_t frameMs(int32_t frame) { return frame * 1000 / 60; }
// The sound row of an area, or null for an area out of 0..5.
const int32_t* areaSoundRow(int32_t area);
// True when every course record that holds a course has its conquered bit set. Records past bit
// 31 count as not conquered.
bool allConquered(const cCourseDB* courses, uint32_t conqueredBits);
// Story completion count within 0..99.
int32_t clampStoryCount(int32_t count);
// The game configuration's nibble of a completion count: within 0..10.
uint32_t storyNibble(int32_t count);

// ---- Continue ----
// The code of a no answer, a time-out or an abandoned credit wait in a query mode.
int32_t continueNegativeCode(int32_t queryMode);
// The code when continues are switched off.
int32_t continueOffCode(int32_t queryMode);
// The code after the closing-time notice.
int32_t continueClosingCode(int32_t queryMode);

// ---- The next rival ----
// Index of the next open rival after the current one in table order (wrapping, the final rival
// skipped), one pass; -1 when none is open. storyRounds is the player's count (written back
// limited, as isOpened does).
int32_t nextOpenRival(const cRivalDB* db, const cRivalBattleStatus& status, uint32_t currentId,
                      int32_t& storyRounds);

} // namespace story_rules
