#pragma once
// The attract loop: while nobody plays it shows, one child at a time, the first-boot warning,
// the logos, the title, the movie or a ghost replay, the information screens and the ranking
// boards, and watches credits, buttons and the paired cabinet. It ends with 1 to start a
// session, 2 to start the card issue, or 0 after a full round (its parent then starts a new
// loop).
//
// The state is the child shown; the numbers are read by the banners, so they are fixed. A child
// the program does not have yet is passed over as though it had ended at once with 0.
#include <cstdint>

#include "app/cSequence.h"

class cVeloAdvComment;
class cVeloAdvError1;
class cVeloAdvError2;
class cVeloAdvMessage;
class cVeloAdvPack;
class cVeloAdvVersion;

class seqAdvertise : public cSequence
{
public:
    enum : int32_t {
        STATE_WARNING = 0,
        STATE_NET_LOGO = 1,
        STATE_MAKER_LOGO = 2,
        STATE_MIDDLEWARE_LOGO = 3,
        STATE_FONT_LOGO = 4,
        STATE_TRAFFIC_RULE = 5,
        STATE_TITLE = 6,
        STATE_MOVIE_ALT = 7, // never entered; behaves like 8
        STATE_MOVIE = 8,
        STATE_LIVE_RACE = 9,
        STATE_RANKING = 10,
        STATE_LIVE_ALT = 11, // never entered; behaves like 9
        STATE_GHOST = 12,
        STATE_INFORMATION = 13,
        STATE_RATING = 14,
    };
    // Signals relayed to the child.
    enum : int32_t {
        SIGNAL_PLAY = 1,
        SIGNAL_CARD_ISSUE = 2,
        SIGNAL_COIN = 4,
        SIGNAL_LIVE = 5,
        SIGNAL_RANKING = 6,
    };
    static constexpr int32_t kPHASE_MODE = 0x1FFFF;
    static constexpr int32_t kCARD_ISSUE_TICKS = 300;
    static constexpr int32_t kCARD_ISSUE_MINUTES = 20; // more than this to closing
    static constexpr int32_t kCLOSE_REFRESH_MS = 30000;
    static constexpr uint32_t kFREE_PLAY_LAMP = 0x80;

    // The first-boot marker: the warning shows while it is missing.
    static const char* markerPath();
    // Tests move the marker.
    static void setMarkerPath(const char* path);

    // The information screen shown next, 0 to 2; kept from one loop to the next.
    static int32_t s_enExplanationID;
    // The ghost type of the last ghost replay (2 at start); the replay keeps it once it exists.
    static int32_t ghostType;

    // Makers of the children outside this folder (the ghost replay of a ghost type, the live
    // race); null while the program lacks them.
    typedef cSequence* (*GhostReplayMaker)(int32_t ghostType);
    typedef cSequence* (*LiveRaceMaker)();
    static GhostReplayMaker s_makeGhostReplay;
    static LiveRaceMaker s_makeLiveRace;

    // The state of the child shown now; `state` follows it at the next tick.
    int32_t shown = -1;
    int32_t timer = -1;
    int32_t elapsed = 0;
    int32_t coinsSeen = 0;
    int32_t childSlot = -1;
    int32_t minutesToClosing = 31;
    int32_t lastRefresh = 0;
    int32_t holdCounter = 0;
    bool liveSignalled = false;
    cVeloAdvPack* pack = nullptr;
    cVeloAdvMessage* news = nullptr;
    cVeloAdvError1* cardTicker = nullptr;
    cVeloAdvError2* networkTicker = nullptr;
    cVeloAdvVersion* version = nullptr;
    cVeloAdvComment* comment = nullptr;

    seqAdvertise() = default;
    ~seqAdvertise() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onExit(void* arg) override;
    void onUpdate(void* arg) override;
    void onDraw(void* arg) override;
    void childTerminationHandler(long childSlot, long childResult) override;
    void makeName() override;

    bool isOnFirstBoot() const;
    // Every condition of the card issue but the button and the state.
    static bool cardIssueReady(int32_t minutesToClosing);

private:
    // Shows the child of state; a missing child takes the state's next step at once.
    void enter(int32_t next);
    void nextStep();
    void finish(int32_t code);
    void relay(int32_t signal);
    void deleteBanners();
    // The child of state, or null when the program has none for it.
    cSequence* makeChild(int32_t next);
    cSequence* makeInformation();
    bool creditRules(bool& endTick);
    bool childCreated() const;
    bool created = false;
    bool ended = false;
};
