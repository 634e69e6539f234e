#pragma once
// The time attack's controller: owns the session's race for the whole mode and runs its screens
// one at a time as children: condition select (1), race (2), result (3), continue (4). A
// non-zero option (a versus mode waits behind) ends the mode after the result.
//
// Exit codes: -1 when the condition select or the race was interrupted by an incoming match;
// 0 otherwise (also when a screen is missing from the program, logged, or a retry's car models
// did not finish loading within kMODEL_WAIT_MS).
#include <cstdint>

#include "app/cSequence.h"
#include "carmodel/spec/cRecordData.h"

class cRace;

// The run the race screen leaves for the result: the variant, how the race ended, the record it
// made and whether that was a new personal best. newRecord is this run's alone (the result's
// record bonus); newRecordOnRace outlives a retry, since the downloaded rankings predate that
// record (it sets the reference times of the next run). A new race clears everything.
struct sTimeAttackRun
{
    uint32_t courseCode = 0;
    int32_t endReason = -1; // 0 at the goal
    cRecordData record{};
    bool newRecord = false;
    bool newRecordOnRace = false;
};

class seqTimeAttackMode : public cSequence
{
public:
    enum : int32_t {
        STATE_COND_SELECT = 1,
        STATE_RACE = 2,
        STATE_RESULT = 3,
        STATE_CONTINUE = 4,
    };
    // The continue screen's answers.
    enum : int32_t { CONTINUE_NONE = 0, CONTINUE_RETRY = 1, CONTINUE_NEW_COURSE = 2 };
    static constexpr int32_t kPLAY_STATE = 0x20003; // in a game, time attack
    static constexpr int32_t kMODEL_WAIT_MS = 60000;

    // The screens by state; a null entry is a screen the program does not have. Tests put
    // scripted screens here.
    typedef cSequence* (*Maker)(seqTimeAttackMode& mode);
    struct Screens
    {
        Maker condSelect;
        Maker race;
        Maker result;
        Maker continueScreen;
    };
    static Screens screens;
    static const Screens kBUILT;
    static sTimeAttackRun run;

    int32_t option = 0;
    // A retry waits, frame by frame, for the race's car models before the race screen starts.
    bool retryWaiting = false;
    int32_t retryDeadline = 0;

    explicit seqTimeAttackMode(int32_t gameOption);
    ~seqTimeAttackMode() override = default;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onExit(void* arg) override;
    void childTerminationHandler(long childSlot, long childResult) override;
    void makeName() override;

    // True when every actor's car model has loaded and has no queued build command; gives each
    // model that is not ready one update.
    static bool stepCarModels(cRace& race);

private:
    void finish(int32_t code);
    // Registers the screen of a state; false (mode ended, logged) when the program lacks it.
    bool startScreen(int32_t screenState);
    void createRace(int32_t gameOption);
    void restartRace();
};
