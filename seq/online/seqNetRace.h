#pragma once
// The online battle's race on the race the condition select built: waits for the opponent's
// car stream (30 s) and the match server's start time (30 s; the race starts 10 s after it),
// runs the race with a back-view and an in-car camera, watches the opponent's stream for silence
// (a match-server check after 2 s, this cabinet's fault judged after 4 s, the opponent lost
// after 10 s), exchanges the goal measurements with the other cabinet (3 s), counts the battle
// in both drivers' online records and shows the result (9 s).
//
// An opponent lost while the leader has covered less than a quarter of the course, on the
// session's first background loss, breaks the race off (abort reason 6); later the race goes on
// alone to a no contest, the play is not reported (session flag bit 30) and the session keeps
// whose fault the cut was.
//
// The card's WAN-disconnect count is raised on entry and taken back on every orderly end (states
// 3, 7 and 9 wait for the card job), so a power cut or a broken link mid-race leaves it raised.
//
// Exit codes: 0 a result (a time-up too); -1 the start was not synchronised; -2 broken off.
//
// The start screen shows both drivers' online records (seq/battle/StartScreen.h).
//
// The right block's driver texts, the start's aura cue and the player actor's view are the
// races' shared steps (seq/common/RaceStart.h); the rival's shop line stays empty.
//
// While it waits for the stream and the start time the waiting banner sweeps over the network
// set-up background; the background goes when the start screen comes or the start fails. The
// network error notice shows for the 5 s after the opponent is lost, blinking in its last 2 s.
#include <cstdint>

#include "app/cJobDesc.h"
#include "app/cSequence.h"
#include "seq/battle/BattlePackets.h"
#include "seq/battle/FrameGaps.h"
#include "seq/battle/GoalMerge.h"
#include "seq/battle/StartScreen.h"
#include "seq/common/GuideSprite.h"
#include "seq/common/RaceStart.h"
#include "seq/online/OnlineRaceRules.h"

class cMatchInterface;
struct sDialogMsg;
class cRace;
class cUDPTraceWatcher;
class cVeloEffect;
namespace battle {
class cGoalPacketNotifier;
}

class seqNetRace : public cSequence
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
    static constexpr int32_t kSTREAM_WAIT_MS = 30000;
    static constexpr int32_t kSTART_WAIT_MS = 30000;
    static constexpr int32_t kFAIL_NOTICE_MS = 3000;
    static constexpr int32_t kSTART_DELAY_MS = 10000;
    static constexpr int32_t kSTANDING_MS = -3000;
    static constexpr int32_t kLAMP_FROM_MS = -2999;
    static constexpr int32_t kGOAL_EXCHANGE_MS = 3000;
    static constexpr int32_t kRESULT_MS = 9000;
    static constexpr int32_t kNOTICE_MS = 5000;
    static constexpr int32_t kNOTICE_BLINK_MS = 2000;
    static constexpr int32_t kABORT_OPPONENT_LOST = 6;
    static constexpr int32_t kRESULT_LOST = 4; // the match interface's result: the match is lost
    static constexpr long kVIEW_BLEND_MS = 200;
    static constexpr uint32_t kLAMP_COUNTDOWN = 0x40;
    // Network events counted in the bookkeeping on exit.
    static constexpr long kEVENT_FINISHED = 1, kEVENT_BROKEN_OFF = 2, kEVENT_NO_CONTEST = 3;
    static constexpr const char* kSETUP_BACK = "Z075_networksetup_BG_m_l";
    static constexpr const char* kERROR_NOTICE = "RAC000_networkError_l";

    cRace* race = nullptr; // the session's
    int32_t backCamera = -1;
    int32_t onboardCamera = -1;
    int32_t view = 0;
    int32_t lag = 0;
    battle::FrameGaps gaps; // the racing frames, for the log
    online_race::SilenceWatch silence;
    online_race::GoalExchange goal;
    battle::cGoalPacketNotifier* goalNotifier = nullptr; // owned
    cUDPTraceWatcher* traceWatcher = nullptr;            // owned
    int32_t startTime = -1;
    int32_t deadline = 0;
    int32_t noticeEnd = 0;
    bool noticeShown = false;
    cGuideSprite syncBanner;                 // the waiting banner's sprite and scene
    int32_t bannerFrames = 0;                // frames the banner was drawn (the tests read it)
    cVeloEffect* setupBack = nullptr;        // owned; the network set-up background
    cVeloEffect* netErrorNotice = nullptr;   // owned; follows noticeShown
    const sDialogMsg* dialogShown = nullptr; // the network error dialog last opened
    battle::sStartWrites startScreen;       // the start layout's last writes
    bool lampSet = false;
    race_start::sStartAura startAura; // the start's aura cue, faded over the countdown
    bool won = false;
    int32_t goalsSent = 0;
    battle::EarlyGoal early; // the peer's goal packet that came while we raced
    cJobDesc job; // the card-counter writes
    bool takeBackPending = false;

    // Goal packets out and in, and the opponent's last received race time; null: the UDP
    // client, the goal notifier and the opponent's network car. Tests script them.
    typedef void (*GoalOutlet)(const battle::sGoalRecord& goal);
    typedef bool (*GoalIntake)(battle::sGoalRecord* out);
    typedef bool (*StreamTime)(const cRace& race, int32_t* lastRaceTime);
    static GoalOutlet goalOutlet;
    static GoalIntake goalIntake;
    static StreamTime streamTime;

    seqNetRace() = default;
    ~seqNetRace() override;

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
    // The course share the car in first place has covered.
    float leaderShare() const;
    bool jobDone() const;

private:
    void tickInit();
    void tickWaitStream();
    void tickWaitStart();
    void tickSyncFailed();
    void tickStartScreen();
    void tickCountdown();
    void tickRacing();
    void tickBrokenOff();
    void tickGoal();
    void tickResult();
    void startFailed();
    void prepareGoal();
    void settle();
    void watchSilence(int32_t now);
    void logSilence(int32_t now, bool abort) const;
    void logOpponentPackets() const;
    void goOnAlone(int32_t now);
    void takeBackCounter();
    void pollTakeBack();
    bool opponentStream(int32_t* lastRaceTime) const;
    int32_t playerIndex() const;
    void removeWatchers();
    void releaseScreens();
};
