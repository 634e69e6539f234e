#pragma once
// The in-shop versus race on the race the condition select built: waits for the opponent's car
// stream (30 s), agrees the start time through the in-shop match server (the race starts 10 s
// after it), runs the race with a back-view and an in-car camera, watches the opponent's stream
// (3 s of silence abort the race with reason 5), exchanges the goal measurements with the other
// cabinet (3 s), updates both drivers' in-shop versus records and shows the result (9 s).
//
// Exit codes: 0 the race has a result (a time-up too); -1 the start was not synchronised; -2 the
// race was broken off.
//
// The start screen shows both drivers' online records (seq/battle/StartScreen.h), on branch 1's
// module list 1 when they are of one team.
//
// The right block's driver texts, the start's aura cue and the player actor's view are the
// races' shared steps (seq/common/RaceStart.h). The merged goal totals are kept in `settled`
// (the race keeps only the difference).
#include <cstdint>

#include "app/cSequence.h"
#include "seq/battle/BattlePackets.h"
#include "seq/battle/FrameGaps.h"
#include "seq/battle/GoalMerge.h"
#include "seq/battle/StartScreen.h"
#include "seq/common/RaceStart.h"

class cMatchInterface;
struct sDialogMsg;
class cRace;
class cUDPTraceWatcher;
namespace battle {
class cGoalPacketNotifier;
}

class seqVSRace : public cSequence
{
public:
    enum : int32_t {
        STATE_INIT = 0,
        STATE_WAIT_STREAM = 1,
        STATE_WAIT_START = 2,
        STATE_SYNC_FAILED = 3,
        STATE_START_SCREEN = 4,
        STATE_COUNTDOWN = 5,
        STATE_RACING = 6,
        STATE_BROKEN_OFF = 7,
        STATE_GOAL_EXCHANGE = 8,
        STATE_RESULT = 9,
    };
    enum : int32_t { EXIT_RESULT = 0, EXIT_NOT_SYNCHRONISED = -1, EXIT_BROKEN_OFF = -2 };
    enum : int32_t { GOAL_NONE = 0, GOAL_SENDING = 1, GOAL_MERGED = 2 };
    static constexpr int32_t kSTREAM_WAIT_MS = 30000;
    static constexpr int32_t kFAIL_NOTICE_MS = 3000;
    static constexpr int32_t kSTART_DELAY_MS = 10000;
    static constexpr int32_t kSTANDING_MS = -3000;
    static constexpr int32_t kLAMP_FROM_MS = -2999;
    static constexpr int32_t kSILENCE_MS = 3000;
    static constexpr int32_t kGOAL_EXCHANGE_MS = 3000;
    static constexpr int32_t kRESULT_MS = 9000;
    static constexpr int32_t kABORT_SILENT = 5; // the opponent fell silent
    static constexpr int32_t kRESULT_ENDED = 4;
    static constexpr long kVIEW_BLEND_MS = 200;
    static constexpr uint32_t kLAMP_COUNTDOWN = 0x40;
    // The in-shop versus record in the player record's battle counters.
    static constexpr int kSTORE_BATTLES = 5, kSTORE_WINS = 6, kSTORE_BEST_STREAK = 8,
                         kSTORE_STREAK = 9;

    cRace* race = nullptr; // the session's
    int32_t backViewSlot = -1;
    int32_t onboardSlot = -1;
    int32_t view = 0;
    int32_t lag = 0;
    battle::FrameGaps gaps; // the racing frames, for the log
    battle::cGoalPacketNotifier* goalWatcher = nullptr; // owned
    cUDPTraceWatcher* traceWatcher = nullptr;           // owned
    battle::sGoalRecord ownGoal;
    battle::sGoalRecord settled; // the result both cabinets hold once merged (else ours)
    int32_t goalState = GOAL_NONE;
    int32_t startTime = -1;
    int32_t deadline = 0;
    bool lampSet = false;
    race_start::sStartAura startAura; // the start's aura cue, faded over the countdown
    bool won = false;
    int32_t goalsSent = 0;
    battle::EarlyGoal early; // the peer's goal packet that came while we raced
    const sDialogMsg* dialogShown = nullptr; // the network error dialog last opened
    battle::sStartWrites startScreen;       // the start layout's last writes
    int32_t startMomlist = -1;              // its module list, from the start screen on

    // Goal packets out and in, and the opponent's last stream time; null: the UDP client, the
    // watcher and the opponent's network car. Tests script them.
    typedef void (*GoalOutlet)(const battle::sGoalRecord& goal);
    typedef bool (*GoalIntake)(battle::sGoalRecord* out);
    typedef bool (*StreamTime)(const cRace& race, int32_t* lastRaceTime);
    static GoalOutlet goalOutlet;
    static GoalIntake goalIntake;
    static StreamTime streamTime;

    seqVSRace() = default;
    ~seqVSRace() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onUpdate(void* arg) override;
    void onDraw(void* arg) override;
    void onExit(void* arg) override;
    void makeName() override;

    // The race clock: the frame clock minus the race's time offset.
    int32_t raceClock() const;
    void onChangeView(int32_t newView, long blendMs);
    void checkViewChange();
    void goalArbitration();
    // The newest goal packet of the peer, from the intake or the watcher.
    bool takePeerGoal(battle::sGoalRecord* out);
    // While racing: a peer's goal packet is held for the exchange, and one of a timed-up race
    // times ours up too.
    void watchPeerGoal();
    // One driver's in-shop versus record after a race: won or not.
    static void updateStoreRecord(uint32_t counters[], bool wonRace);

private:
    void tickInit();
    void tickWaitStream();
    void tickWaitStart();
    void tickSyncFailed();
    void tickStartScreen();
    void tickCountdown();
    void tickRacing();
    void tickBrokenOff();
    void logBrokenOff(int32_t now) const;
    // The opponent's lag, and the race's end when it passes kSILENCE_MS; after the race's tick.
    void watchSilence();
    void tickGoal();
    void startFailed();
    void prepareGoal();
    void settle();
    bool opponentStream(int32_t* lastRaceTime) const;
    int32_t playerIndex() const;
    cMatchInterface* match() const;
};
