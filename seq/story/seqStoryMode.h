#pragma once
// The story's controller: owns the session's story race and runs the story's screens one at a
// time as children, deciding the next from the exit code of the one that ended: rival select,
// loading, the talks before and after, the race, the result, the area-conquered celebration, the
// continue in its four query modes and, after the final rival, the ending. A non-zero option (a
// versus mode waits behind) ends the story after one race.
//
// Exit codes: 0 normal end, 1 after the ending, -1 when the rival select, the loading, the talk
// before the race or the race broke off for an incoming match. A screen missing from the
// program, a refused registration or a rematch whose car models did not load within
// kMODEL_WAIT_MS ends the mode with 0, logged.
#include <cstdint>

#include "app/cSequence.h"

class cRace;
class cRivalSceneHelper;
struct cPlayerData;

// What the controller asks of a running talk: its cut-scene step (4: the scene plays).
class iStoryTalk
{
public:
    static constexpr int32_t kSTEP_PLAYING = 4;
    virtual int32_t talkStep() const = 0;

protected:
    ~iStoryTalk() = default;
};

class seqStoryMode : public cSequence
{
public:
    enum : int32_t {
        STATE_RIVAL_SELECT = 1,
        STATE_LOAD = 2,
        STATE_TALK_BEFORE = 3,      // rival chosen by the player
        STATE_TALK_BEFORE_AUTO = 4, // rival chosen by prepareNextRival
        STATE_RACE = 5,
        STATE_RESULT = 6,
        STATE_AREA_CONQUERED = 7,
        STATE_TALK_AFTER = 8,
        STATE_CONTINUE = 9,
        STATE_TALK_DECLINED = 10,
        STATE_TALK_REMATCH = 11,
        STATE_TALK_GIVE_UP = 12,
        STATE_ENDING = 13,
    };
    enum RIVAL_SOURCE : int32_t { SOURCE_START = 0, SOURCE_SELECT = 1, SOURCE_AUTO = 2 };
    static constexpr int32_t kPLAY_STATE = 0x20002; // in a game, story
    static constexpr int32_t kMODEL_WAIT_MS = 60000;
    static constexpr uint32_t kCLEAR_COLOUR = 0xE6000000u;

    // The screens; a null entry is a screen the program does not have. Tests put scripted
    // screens here. The two arguments: the rival id (load, talk), the situation (talk), the
    // course index and option (area conquered), the query mode (continue).
    typedef cSequence* (*Maker)(seqStoryMode& mode, int32_t a, int32_t b);
    struct Screens
    {
        Maker rivalSelect;
        Maker load;
        Maker talk;
        Maker race;
        Maker result;
        Maker areaConquered;
        Maker continueScreen;
        Maker ending;
    };
    static Screens screens;
    static const Screens kBUILT;

    int32_t option = 0;
    int32_t rivalSource = SOURCE_START;
    int32_t lastContinue = 0;
    int32_t rival = -1;
    int32_t talkSlot = -1;
    bool rematchWaiting = false;
    int32_t rematchDeadline = 0;
    // The helper is the story's own when the session had none at creation.
    cRivalSceneHelper* ownHelper = nullptr;

    seqStoryMode(int32_t gameOption, int32_t source = SOURCE_START);
    ~seqStoryMode() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onExit(void* arg) override;
    void childTerminationHandler(long childSlot, long childResult) override;
    void makeName() override;

    void setRival(long id) { rival = int32_t(id); }
    // Re-creates the race for the next rival: the rival of the key, or without one the next
    // open rival after the current one (one pass over the table). False when none was found:
    // the race is still re-created.
    bool prepareNextRival(const char* rivalKey);
    static void startNowLoading();
    static void endNowLoading();

    // The session's player record, or null.
    static cPlayerData* playerRecord();

private:
    void finish(int32_t code);
    bool startScreen(int32_t screenState, Maker make, int32_t a, int32_t b, const char* name);
    void startTalk(int32_t talkState, int32_t situation);
    void startLoad();
    void startRace() { startScreen(STATE_RACE, screens.race, 0, 0, "seqStoryRace"); }
    void startContinue(int32_t queryMode);
    void createRace();
    void recreateRace();
    void afterRace();
    void onContinue(int32_t code);
    void startRematch();
    void clearViewport();
};
