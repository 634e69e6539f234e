#pragma once
// The time attack's result: the section and total times, the run's rank against the course's
// two thresholds, the points of the run counted onto the player's total and, for a run whose
// record the ranking checks placed, the rank-in screen with the national and in-shop ranks.
// The rival's comment is not in the program yet: the screen goes on as after a finished
// comment (logged once).
//
// Exit code: always 0.
#include <cstdint>

#include "app/cSequence.h"
#include "seq/common/ModeScreen.h"

class cVeloBackGround;
class cVeloEffect;
class cCourseData;

class seqTAResult : public cSequence
{
public:
    enum : int32_t { STATE_RESULT = 1, STATE_AFTER = 2, STATE_RANK_IN = 3, STATE_RANK_IN_CLOSING = 4 };
    static constexpr int32_t kTICK_MS = 33;
    static constexpr int32_t kCOUNT_START_MS = 3000;
    static constexpr int32_t kLEAVE_MS = 500;
    static constexpr int32_t kRANK_IN_MS = 10000;
    static constexpr int32_t kMUSIC_FLOOR = 100;
    static constexpr int32_t kMUSIC_STEP = (176 - 100) / 30; // the two fixed levels, over 30 ticks
    static constexpr uint32_t kLAMP_MASK = 0x80; // START
    static constexpr int32_t kTEXT_BYTES = 32;

    // The texts the layouts show, as last refreshed.
    struct Texts
    {
        char sections[4][kTEXT_BYTES];
        char total[kTEXT_BYTES];
        char points[5][kTEXT_BYTES]; // race, finish, record bonus, earned, shown total
        char rankRun[kTEXT_BYTES];
        char rankNet[kTEXT_BYTES];
        char rankShop[kTEXT_BYTES];
    };

    int32_t raceBonus = 0;
    int32_t finishBonus = 0;
    int32_t recordBonus = 0;
    int64_t earned = 0;
    seq_common::PointCountUp countUp;
    int32_t rank = 2;
    int32_t runTime = 0;
    int32_t sectionCount = 0;
    int32_t netRank = -1;
    int32_t shopRank = -1;
    int32_t leaveTime = 0;
    int32_t rankInDeadline = -1;
    bool offline = false;
    int32_t musicLevel = 0;
    uint32_t lastTick = 0; // engine clock
    int32_t tickElapsed = 0; // ms between the last two limited ticks
    int32_t demoPhase = 2; // the comment's phase; 2: may leave
    bool english = true;
    cVeloEffect* layout = nullptr;
    cVeloEffect* rankUp = nullptr;
    cVeloBackGround* background = nullptr;
    Texts texts{};

    // The engine's millisecond clock (the limiter's); tests step it. Null: _sSystem::getTime.
    typedef uint32_t (*EngineClock)();
    static EngineClock engineClock;
    static uint32_t engineNow();

    seqTAResult() = default;
    ~seqTAResult() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onExit(void* arg) override;
    void makeName() override;

    // The sections of a course: (checkpoints - 1), times the laps on a lap course, at most the
    // race's eight.
    static int32_t sectionsOf(const cCourseData& course);

private:
    void tickState();
    // True when 33 ms of engine time have passed since the last limited tick (which it marks).
    bool limitedTick();
    void tickResult();
    void tickAfter();
    void tickRankIn();
    void refresh();
    void refreshRankIn();
    void closeRankIn();
};
