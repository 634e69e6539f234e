#pragma once
// The in-shop versus condition select: fetches the opponent's information, shows both profiles,
// lets the chooser (player actor index 1) pick course, direction, weather and time while the
// waiter watches its course selection packets, has both vote on boost (off only when both hold
// the brake), learns the agreed course from the in-shop match server and builds the race's two
// cars: the own sending physics car and the opponent's network car.
//
// Exit codes: 0 the race is ready; 2 the opponent left, fell silent (30 s while the waiter waits
// for the choice, 3 s during the boost vote) or its information did not come within 30 s.
//
// The chooser keeps sending its selection after it has sent the course number (phase 3) until
// it starts loading: the waiter's 3 s silence rule would otherwise end a battle whose server
// takes over a second to answer. Both send through their 2 s course-fixed notices too: the
// waiter's notice starts when the chooser's decision reaches it, a frame or more after the
// chooser's, and each side's boost vote counts its silence from its own first frame, so a loaded
// cabinet's lag, or the one lost packet of the decision, ended the battle. The button
// guide sprite of the selection is not drawn.
#include <cstdint>

#include "app/cSequence.h"
#include "app/base/tSelecter.h"
#include "seq/battle/BattlePackets.h"
#include "seq/common/GuideSprite.h"
#include "seq/common/ModeScreen.h"

class cMatchInterface;
class cPlayer;
class cVeloBGMSelect;
class cVeloCourseSelectTA;
class cVeloTimeLeft;
namespace battle {
class cCourseSelectWatcher;
}

class VSCourseSelecter : public tSelecter<char*>
{
public:
    ~VSCourseSelecter() override = default;
};
class VSCourseDirSelecter : public tSelecter<char*>
{
public:
    ~VSCourseDirSelecter() override = default;
};
class VSWeatherSelecter : public tSelecter<char*>
{
public:
    ~VSWeatherSelecter() override = default;
};
class VSTimeSelecter : public tSelecter<char*>
{
public:
    ~VSTimeSelecter() override = default;
};

class seqVSCondSelect : public cSequence
{
public:
    enum : int32_t {
        STATE_LOAD = 2,
        STATE_WAIT_INFO = 3,
        STATE_PROFILE = 5,
        STATE_WAITER_BOOST = 6,
        STATE_WAIT_COURSE = 7,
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
        STATE_RIVAL_LEFT = 19,
        STATE_END = 20,
    };
    enum : int32_t { EXIT_READY = 0, EXIT_OPPONENT_LOST = 2 };
    // Match steps.
    enum : int32_t {
        MATCH_NONE = 0,
        MATCH_READY_SENT = 1,
        MATCH_PEER_READY = 2,
        MATCH_SELECTING = 3,
        MATCH_COURSE_AGREED = 4,
    };
    // The driver profile's caption in the language's text, Shift-JIS as the layouts show it.
    static const char* profileCaption();
    static constexpr int32_t kPROGRESS_INFO = 16;
    static constexpr int32_t kPROGRESS_PEER_READY = 17;
    static constexpr int32_t kPROGRESS_COURSE_AGREED = 18;
    static constexpr int32_t kRESULT_ENDED = 4; // the in-shop match server ended the match
    static constexpr int32_t kINFO_DIALOG_MS = 2000;
    static constexpr int32_t kINFO_WAIT_MS = 30000;
    static constexpr int32_t kPROFILE_MS = 15000;
    static constexpr int32_t kCOURSE_MS = 20000;
    static constexpr int32_t kDECIDE_LOCK_MS = 1000;
    static constexpr int32_t kSTEP_MS = 10000;
    static constexpr int32_t kFIXED_MS = 2000;
    static constexpr int32_t kBOOST_MS = 5000;
    static constexpr int32_t kDECIDED_MS = 3000;
    static constexpr int32_t kLOST_MS = 3000;
    static constexpr int32_t kMODEL_WAIT_MS = 60000;
    static constexpr uint8_t kBRAKE_VOTE = 128; // at or above: the player votes boost off
    static constexpr uint32_t kLAMP_PROFILE = 0x40;
    static constexpr uint32_t kLAMP_CHOICE = 0xC3;
    static constexpr int32_t kPROFILE_PAGES = 4;
    static constexpr long kHEADLINE_WAIT = 26;
    static constexpr long kHEADLINE_MATCHED = 27;
    static constexpr long kHEADLINE_COURSE = 19;
    static constexpr float kFADE_FRAMES = 30.0f;

    cVeloCourseSelectTA* courseSelect = nullptr; // owned
    VSCourseSelecter* courseList = nullptr;
    VSCourseDirSelecter* dirList = nullptr;
    VSWeatherSelecter* weatherList = nullptr;
    VSTimeSelecter* timeList = nullptr;
    int32_t courseRecord[256] = {}; // the course list's record indices
    battle::cCourseSelectWatcher* watcher = nullptr; // owned while registered
    battle::sSelectionOffer offer;
    cVeloTimeLeft* timeLeft = nullptr;
    cVeloBGMSelect* bgmSelect = nullptr;
    int32_t receivedBgm = -1;
    // The button guide while the player chooses: the template's top row whole for the course;
    // for the direction, weather and time its left part, then the bottom row's right part.
    cGuideSprite guide;
    static constexpr int32_t kGUIDE_X = 848, kGUIDE_Y = 123, kGUIDE_W = 512, kGUIDE_H = 64;
    static constexpr int32_t kGUIDE_LEFT_W = 300; // the right part: the rest of the 512
    static constexpr float kGUIDE_SPLIT_U = 300.0f / 512.0f;
    cPlayer* player = nullptr;
    cPlayer* opponent = nullptr;
    int32_t deadline = 0;
    int32_t inputLock = 0;
    seq_common::WarningRule warning;
    int32_t matchStep = MATCH_NONE;
    uint8_t phase = battle::PHASE_NONE;
    uint8_t reportedPhase = battle::PHASE_NONE;
    uint32_t courseCode = battle::kNO_CHOICE;
    int32_t profilePage = 0;
    int32_t lastPacket = 0;
    int32_t opponentDeadline = 0;
    int32_t modelDeadline = 0;
    bool loadingStarted = false;
    bool dialogOpen = false;
    bool closeAsked = false;
    bool ownBoost = true;
    bool opponentBoost = true;
    bool opponentLost = false;
    int32_t sentPackets = 0;
    // The frame clock of the last tick and the longest frame since the state began: logged at
    // each change of state and when the opponent is lost, to tell which cabinet stalled.
    int32_t lastFrame = 0;
    int32_t longestFrame = 0;
    int32_t loggedState = -1;

    // Where received selections come from and sent ones go; null: the watcher and the UDP client
    // to the pair's host. Tests script both.
    typedef bool (*Intake)(battle::sCourseSelection* out);
    typedef void (*Outlet)(const battle::sCourseSelection& sent);
    static Intake intake;
    static Outlet outlet;

    seqVSCondSelect() = default;
    ~seqVSCondSelect() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onExit(void* arg) override;
    void onDraw(void* arg) override;
    void makeName() override;

    bool isChooser() const;
    // The choice as the chooser's lists stand: fields of lists not made yet unchosen.
    uint32_t rebuildChoice() const;
    void sendSelection();

private:
    bool preamble();
    void tickState();
    void tickLoad();
    void tickWaitInfo();
    void tickProfile();
    void tickChoice();
    void decideChoice();
    void tickChooserFixed();
    void tickChooserBoost();
    void tickWaitCourse();
    void tickWaiterFixed();
    void tickWaiterBoost();
    void tickBoostDecided();
    void tickFade();
    void tickBuild();
    void tickWaitModels();
    void tickRivalLeft();
    void finish(int32_t code);
    // Sets the opponent-lost flag once, logging why and how long (ms) it was awaited.
    void lose(const char* why, int32_t ms);
    bool takeSelection(battle::sCourseSelection* out);
    void createWatcher();
    void dropWatcher();
    void show(int which);
    void askClose();
    bool dialogClosed() const;
    void showLimit(bool shown);
    void limitSeconds();
    void updateDriverProfile();
    tSelecter<char*>* currentList() const;
    cMatchInterface* match() const;
};
