#pragma once
// The online battle's condition select, after a match: fetches the opponent's profile, lets the
// chooser (player actor index 1) pick course, direction, weather and time of day while the
// waiter (index 0) mirrors the choice from the course selection packets, lets both vote on the
// boost (holding the brake at half travel or more votes it off), has the match server fix course
// and boost, and builds the race: course, the player's sending car and the opponent's receiving
// car, then waits for their models.
//
// Exit codes: 0 the race is built and loaded; 1 the opponent's profile could not be fetched;
// 2 the opponent was lost (also when the models do not load within kMODEL_WAIT_MS, logged).
#include <cstdint>

#include "app/base/tSelecter.h"
#include "app/cSequence.h"
#include "seq/battle/BattlePackets.h"
#include "seq/common/ModeScreen.h"

class cCourseData;
class cPlayer;
class cVeloBGMSelect;
class cVeloCourseSelectTA;
class cVeloTimeLeft;
namespace battle {
class cCourseSelectWatcher;
}

class NetCourseSelecter : public tSelecter<char*>
{
public:
    ~NetCourseSelecter() override = default;
};
class NetCourseDirSelecter : public tSelecter<char*>
{
public:
    ~NetCourseDirSelecter() override = default;
};
class NetWeatherSelecter : public tSelecter<char*>
{
public:
    ~NetWeatherSelecter() override = default;
};
class NetTimeSelecter : public tSelecter<char*>
{
public:
    ~NetTimeSelecter() override = default;
};

class seqNetCondSelect : public cSequence
{
public:
    enum : int32_t {
        STATE_LOADING = 2,
        STATE_PROFILE_FETCH = 3,
        STATE_PROFILE_MISSING = 4,
        STATE_CHOOSER_PROFILE = 5,
        STATE_WAITER_BOOST = 6,
        STATE_WAITER_PROFILE = 7,
        STATE_COURSE = 8,
        STATE_DIRECTION = 9,
        STATE_WEATHER = 10,
        STATE_TIME = 11,
        STATE_CHOOSER_BOOST = 12,
        STATE_BOOST_DECIDED = 13,
        STATE_WAITER_FIXED = 14,
        STATE_CHOOSER_FIXED = 15,
        STATE_FADE = 16,
        STATE_BUILD = 17,
        STATE_WAIT_MODELS = 18,
        STATE_OPPONENT_LOST = 19,
        STATE_END = 20,
    };
    enum : int32_t { EXIT_READY = 0, EXIT_PROFILE_MISSING = 1, EXIT_OPPONENT_LOST = 2 };
    enum : int32_t {
        MATCH_NONE = 0,
        MATCH_READY_SENT = 1,
        MATCH_PEER_READY = 2,
        MATCH_BOTH_READY = 3,
        MATCH_FIXED = 4,
    };
    // The driver profile's caption in the language's text, Shift-JIS as the layouts show it.
    static const char* profileCaption();
    // The match interface's progress and result values relied on.
    static constexpr int32_t kPROGRESS_RECORD = 16;
    static constexpr int32_t kPROGRESS_PEER_READY = 17;
    static constexpr int32_t kPROGRESS_FIXED = 18;
    static constexpr int32_t kRESULT_LOST = 4;
    static constexpr int32_t kRESULT_NO_RECORD = 5;
    static constexpr long kNET_ERROR_NO_RECORD = 4;

    static constexpr int32_t kFETCH_MS = 2000;
    static constexpr int32_t kPROFILE_MS = 15000;
    static constexpr int32_t kCOURSE_MS = 20000;
    static constexpr int32_t kSTEP_MS = 10000;
    static constexpr int32_t kMOVE_GUARD_MS = 1000;
    static constexpr int32_t kFIXED_MS = 2000;
    static constexpr int32_t kBOOST_MS = 5000;
    static constexpr int32_t kDECIDED_MS = 4000;
    static constexpr int32_t kMESSAGE_MS = 3000;
    static constexpr int32_t kMODEL_WAIT_MS = 60000;
    // Holding the brake below this votes the boost on.
    static constexpr uint8_t kBRAKE_VOTE = 128;
    static constexpr uint32_t kLAMP_PROFILE = 64;
    static constexpr uint32_t kLAMP_COURSE = 195;

    cVeloCourseSelectTA* courseSelect = nullptr;
    NetCourseSelecter* courseSel = nullptr;
    NetCourseDirSelecter* dirSel = nullptr;
    NetWeatherSelecter* weatherSel = nullptr;
    NetTimeSelecter* timeSel = nullptr;
    battle::cCourseSelectWatcher* watcher = nullptr;
    cVeloTimeLeft* countdown = nullptr;
    cVeloBGMSelect* bgmSelect = nullptr;
    cPlayer* player = nullptr;
    cPlayer* opponent = nullptr;
    int32_t deadline = 0;
    int32_t moveGuard = 0;
    seq_common::WarningRule warning;
    int32_t matchStep = MATCH_NONE;
    uint8_t phase = battle::PHASE_NONE;
    uint32_t choice = battle::kNO_CHOICE;
    int32_t peerBgm = -1;
    int32_t profilePage = 0;
    bool ownBoost = true;
    bool peerBoost = true;
    bool dialogOpen = false;
    bool dialogClosing = false;
    bool loadingStarted = false;
    int32_t entryCode = 0;
    int32_t modelDeadline = 0;
    // The course-database index of each course item.
    int32_t courseRecord[battle::sSelectionOffer::kCOURSES] = {};
    battle::sSelectionOffer offer;
    // Packets sent (tests and the log).
    uint32_t sentCount = 0;

    explicit seqNetCondSelect(long entry);
    ~seqNetCondSelect() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onExit(void* arg) override;
    void makeName() override;

    bool isChooser() const;
    // The choice from the four cursors; a list not made yet contributes its not-chosen value.
    uint32_t rebuildChoice() const;
    const cCourseData* currentCourse() const;

private:
    void tickState();
    bool checksAtTop();
    void tickLoading();
    void tickFetch();
    void tickProfileMissing();
    void tickChooserProfile();
    void tickWaiterProfile();
    void tickCourse();
    bool tickListStep(tSelecter<char*>* list, bool musicFollows);
    void tickFixed();
    void tickWaiterBoost();
    void tickChooserBoost();
    void tickDecided();
    void tickFade();
    void tickBuild();
    void tickModels();
    void tickOpponentLost();
    void sendSelection();
    void createWatcher();
    void dropWatcher();
    void countdownRules();
    bool deadlinePassed() const;
    void openDialog(const struct sDialogMsg& message);
    void finish(int32_t code);
};
