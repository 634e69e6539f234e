#pragma once
// The time attack's first screen: while the ranking tables are brought up to date it loads the
// course-selection layouts, then lets the player choose course, direction, weather and time of
// day under time limits, shows the records of the chosen variant, lets the player pick the race
// music, and builds the race (course, physics car, actor) on the mode's race.
//
// Exit codes: 0 the race is built and its models are loaded; -1 an incoming match interrupted
// the selection, or the race's models did not load within kMODEL_WAIT_MS (logged).
#include <cstdint>
#include <vector>

#include "app/base/tSelecter.h"
#include "app/cSequence.h"
#include "seq/common/ModeScreen.h"

class cVeloBGMSelect;
class cVeloCourseSelectTA;
class cVeloEntryPack;
class cVeloTimeLeft;
class cCourseData;

class TACourseSelecter : public tSelecter<char*>
{
public:
    ~TACourseSelecter() override = default;
};
class TACourseDirSelecter : public tSelecter<char*>
{
public:
    ~TACourseDirSelecter() override = default;
};
class TAWeatherSelecter : public tSelecter<char*>
{
public:
    ~TAWeatherSelecter() override = default;
};
class TATimeSelecter : public tSelecter<char*>
{
public:
    ~TATimeSelecter() override = default;
};

class seqTACondSelect : public cSequence
{
public:
    enum : int32_t {
        STATE_WAIT_RANKINGS = 0,
        STATE_LOADING = 1,
        STATE_COURSE = 2,
        STATE_DIRECTION = 3,
        STATE_TIME = 4,
        STATE_WEATHER = 5,
        STATE_DECIDED = 6,
        STATE_BUILD = 7,
        STATE_WAIT_MODELS = 8,
        STATE_INCOMING = 9,
        STATE_END = 10,
    };
    static constexpr int32_t kRANKING_MESSAGE_MS = 2000;
    static constexpr int32_t kCOURSE_MS = 20000;
    static constexpr int32_t kSTEP_MS = 10000;
    static constexpr int32_t kDECIDE_LOCK_MS = 1000;
    static constexpr int32_t kINCOMING_MS = 3000;
    static constexpr int32_t kMODEL_WAIT_MS = 60000;
    static constexpr float kFADE_FRAMES = 30.0f;
    static constexpr uint32_t kLAMP_MASK = 0xC3; // UP, DOWN, VIEW CHANGE, START

    cVeloEntryPack* entryPack = nullptr; // not owned
    cVeloCourseSelectTA* select = nullptr;
    TACourseSelecter* courseList = nullptr;
    TACourseDirSelecter* directionList = nullptr;
    TAWeatherSelecter* weatherList = nullptr;
    TATimeSelecter* timeList = nullptr;
    cVeloTimeLeft* timeLeft = nullptr;
    cVeloBGMSelect* music = nullptr;
    bool interrupted = false;
    bool loadingStarted = false;
    bool waitingForRankings = false;
    int32_t deadline = 0;
    int32_t decideLock = 0;
    seq_common::WarningRule warning;
    // The course-database record index of each course item (bits 0-7 of the course code).
    std::vector<int32_t> courseRecord;
    int32_t modelDeadline = 0;
    uint32_t builtCode = 0;

    seqTACondSelect() = default;
    ~seqTACondSelect() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onExit(void* arg) override;
    void childTerminationHandler(long childSlot, long childResult) override;
    void makeName() override;

    // The choice as the layouts show it, from the steps entered so far.
    uint32_t packedChoice() const;
    // The record of the course under the cursor, or null.
    const cCourseData* currentCourse() const;

    // The ranking-update child; tests put a scripted one here. Null: none is run.
    typedef cSequence* (*RankingMaker)();
    static RankingMaker makeRankingUpdate;

private:
    void tickState();
    void tickCourse();
    // Direction, weather and time: true when decided this frame.
    bool tickStep(tSelecter<char*>* list);
    void onStepDecided();
    void tickDecided();
    void buildRace();
    void tickModels();
    void tickIncoming();
    void passRecords();
    void finish(int32_t code);
    int32_t msLeft() const;
};
