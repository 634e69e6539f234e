#pragma once
// The game settings database: the rules tuned outside the program (points and bonuses per mode,
// per-course time limits and difficulty adjustments, the driver-class point tables, avatar
// points, and the penalty and recovery rules of the card's fairness counters). Filled once at
// start-up from "./data/GAME/GAME_SETTING.ini" and read without locks afterwards.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/base/tSingletonSupport.h"

class cCourseDB;
class cSettingFile;

// The limits of one course in one condition, in seconds.
struct sCourseTimeSetting
{
    // Element 0 the starting limit, 1 to 3 the extensions at the first to third checkpoint.
    int32_t timeTable[4] = {90, 90, 90, 90};
    // For the difficulty settings 0, 1, 3 and 4; setting 2 takes no adjustment.
    int32_t diffAdjust[4] = {-5, -3, 3, 5};
    float slowCarBoost = 1.0f;

    // The adjustment of a difficulty setting (0 to 4); 0 for setting 2 and unknown settings.
    int32_t difficultyAdjustment(int32_t difficulty) const;
};

struct sCheatPenalty
{
    int32_t pridePenaltyThreshold = 0;
    int32_t pridePenaltyTargetPoint = 0;
    int32_t classDrainRange = 0;
    int32_t battleCountAddition = 0;
};

struct sGameSetting
{
    static constexpr int kCLASSES = 5; // rows D, C, B, A, S
    static constexpr int kCLASS_COLUMNS = 7;
    static constexpr int kPENALTY_LEVELS = 4; // level 0 has no section and stays 0
    // Conditions of a course, in table order.
    enum : int { DRY_FORWARD, DRY_BACKWARD, RAIN_FORWARD, RAIN_BACKWARD, kCONDITIONS };

    int32_t storyBattlePoint = 0;
    int32_t story2ndWinBonus = 0;
    float story3rdBonusRate = 0.0f;
    int32_t raceBonus = 0;
    int32_t taFinishBonus = 0;
    int32_t taRecordBonus = 0;
    int32_t vsWinnerBonus = 0;
    int32_t vsStrWinBonusBase = 0;
    int32_t vsStrWinBonusMax = 0;
    int32_t netWinnerBonus = 0;
    int32_t netStrWinBonusBase = 0;
    int32_t netStrWinBonusMax = 0;
    int32_t netStrWinLimitBonus = 0;
    float vsAdvantageBonusRate = 0.0f;
    float vsAdvantageBonusMax = 0.0f;
    float storyAdvantageBonusMax = 0.0f;
    // kCONDITIONS entries per selectable course, course by course.
    std::vector<sCourseTimeSetting> courseTimes;
    int32_t classWinnerAddition[kCLASSES][kCLASS_COLUMNS] = {};
    int32_t classLoserAddition[kCLASSES][kCLASS_COLUMNS] = {};
    int32_t classComWinAddition[kCLASSES][kCLASS_COLUMNS] = {};
    int32_t prideStartPoint = 0;
    int32_t prideWinnerAddition = 0;
    int32_t prideLoserAddition = 0;
    int32_t prideNoContestAddition = 0;
    int32_t winsToPromote = 0;
    int32_t losesToDroppedDown = 0;
    int32_t promotionSuccessPointBegin = 0;
    int32_t promotionFailedPointBegin = 0;
    int32_t droppedDownPointBegin = 0;
    int32_t avatarPointWin = 0;
    int32_t avatarPointLose = 0;
    int32_t avatarPointRetire = 0;
    int32_t avatarPointStrWin = 0;
    sCheatPenalty cheatPenalty[kPENALTY_LEVELS];
    int32_t recoverPerPlayCount = -1;
    int32_t powerOffCounterRecover = 0;
    int32_t wanDisconnectCounterRecover = 0;
};

class cGameDB : public tSingletonSupport<cGameDB>
{
public:
    std::unique_ptr<sGameSetting> setting; // none until prepare has read the file

    cGameDB() = default;
    cGameDB(const cGameDB&) = delete;
    cGameDB& operator=(const cGameDB&) = delete;
    virtual ~cGameDB() = default;
    virtual void prepare() = 0;

    // The entry of a course code (bits 0-7 course index, 24-27 weather, 28-31 direction): entry
    // 4c + 2w + d; null without a record or beyond the table. Weather and direction count as 1
    // whenever their field is not 0.
    const sCourseTimeSetting* getCourseTimeSetting(uint32_t courseCode) const;
};

class cGameDB_Dynamic : public cGameDB
{
public:
    static constexpr const char* kDATA_PATH = "./data/GAME/GAME_SETTING.ini";
    std::string dataPath = kDATA_PATH;

    // Loads dataPath; no record when it does not load.
    void prepare() override;
    // The same from a loaded file. The per-course table holds the first N records of courses, N
    // its selectable count (none without a course database).
    void prepare(const cSettingFile& file, const cCourseDB* courses);
};
