#pragma once
// One time-attack run on the race the condition select built: the race pack's HUD with the
// reference times to beat (own best, national best, national car best, in-shop best), a chase
// and an in-car camera, the standing start, the view toggle and the time display, the forced end,
// the ends by goal, time-up or incoming match, and for a run at the goal with a card the record
// in the player's best times, with the ranking checks of a new personal best.
//
// The run it leaves for the result is seqTimeAttackMode::run.
//
// Exit codes: 0 after every normal end; -1 after an incoming match.
#include <cstdint>

#include "app/cJobDesc.h"
#include "app/cSequence.h"
#include "carmodel/spec/cRecordData.h"
#include "seq/common/RaceStart.h"

class cRace;
class cVeloGamePack;
struct caPlayADX;
struct cPlayerData;

class seqTARace : public cSequence
{
public:
    enum : int32_t {
        STATE_INITIALIZE = 0,
        STATE_BEFORE_START = 1,
        STATE_STANDING = 2,
        STATE_RACE = 3,
        STATE_END = 4,
        STATE_INCOMING = 5,
        STATE_REPORT = 6,
        STATE_FINISH = 7,
    };
    static constexpr int32_t kSTART_CAMERA_OFFSET = 200000;
    static constexpr int32_t kSTANDING_MS = 3000;
    static constexpr int32_t kSTANDING_LAMPS_MS = 2999;
    static constexpr uint32_t kSTANDING_LAMP_MASK = 0xC040;
    static constexpr int32_t kEND_WAIT_MS = 8000;
    static constexpr int32_t kINCOMING_END_MS = 5000;
    static constexpr int32_t kREPORT_WAIT_MS = 3000;
    static constexpr int32_t kVIEW_BLEND_MS = 200;
    // A personal best that does not exist counts as this long in the reference rule.
    static constexpr int32_t kNO_BEST_MS = 6000000;
    // The bookkeeping kind of a failed network ranking check.
    static constexpr int32_t kNET_ERROR_KIND = 5;

    // A reference of the HUD's right block: total and section times in ms; a missing time is
    // the HUD's "no time".
    struct Reference
    {
        int32_t total;
        int32_t section[4];
    };
    enum : int32_t { REF_NATIONAL = 0, REF_NATIONAL_CAR = 1, REF_SHOP = 2, REF_OWN_BEST = 3 };

    int32_t onboardSlot = -1;
    int32_t chaseSlot = -1;
    int32_t viewCount = 0;
    cRace* race = nullptr;
    int32_t endTime = 0;
    int32_t exitCode = 0;
    race_start::sStartAura startAura;
    bool standingLamps = false;
    bool atGoal = false; // the race reached its goal state (not a time-up or an abort)
    uint32_t courseCode = 0;
    int32_t sections = 0;
    Reference references[4]{};
    // The network and in-shop ranking checks; the network one only when the service is usable.
    cJobDesc netJob;
    cJobDesc shopJob;
    bool netJobStarted = false;

    seqTARace() = default;
    ~seqTARace() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onUpdate(void* arg) override;
    void onDraw(void* arg) override;
    void onExit(void* arg) override;
    void makeName() override;

    void onChangeView(int32_t view, int32_t blendMs);
    // The race clock: the frame clock less the race's base time.
    int32_t raceClock() const;

    // The reference times of a run: the own best (valid with a car and a positive total), and
    // the national, national car and in-shop bests from the rankings held in the backup. After a
    // new record on this race the own best stands in for a downloaded first place it beats.
    static void buildReferences(Reference (&out)[4], const cRecordData* ownBest,
                                uint32_t courseCode, uint16_t carId, int32_t sections,
                                bool newRecordOnRace);
    // Stores a run at the goal in the current garage car's table and in the player's best
    // times; true when it is a new personal best (an equal time is not).
    static bool storeRun(cPlayerData& player, uint32_t courseCode, const cRecordData& run);

private:
    void tickInitialize();
    void tickBeforeStart();
    void tickStanding();
    void tickRace();
    void tickEnd();
    void tickIncoming();
    void tickReport();
    void viewAndTimeKeys();
    void startChecks(cPlayerData& player);
    void settleJobs();
    cVeloGamePack* pack() const;
};
