#pragma once
// One player's session, from card entry to the end of the session. It owns the game session
// for its whole life and the card job that all its card-handling children share, runs one child
// at a time and picks the next from the ending child's result (childTerminationHandler).
//
// The children are made from a table by state. A child that is not in the program yet is logged
// by name and ends the session (result 1). A result the table does not list is logged and leads
// to the session end, so that a card in the unit is written and given back.
#include <cstdint>

#include "app/cJobDesc.h"
#include "app/cSequence.h"

class seqGame : public cSequence
{
public:
    // The state names the child running in it.
    enum STATE : int32_t {
        StateNone = 0,
        UserEntry = 1,
        CreateCard = 2,
        CarSelect = 3,
        UserCheck = 4,
        UserUpdate = 5,
        Garage = 6,
        GameModeSelect = 7,
        StoryMode = 8,
        TimeAttackMode = 9,
        NetBattleMode = 10,
        VSBattleMode = 11,
        CustomShop = 12,
        UserExit = 13,
        StateEnd = 14,
        RatingLogo = 15,
    };
    // Entry kinds of the car selection.
    enum CAR_SELECT_KIND : int32_t {
        CAR_SELECT_NORMAL = 0,
        CAR_SELECT_NEW_CARD = 1,
        CAR_SELECT_NEW_CAR = 2,
    };
    // Signals sent down to the rating logo.
    static constexpr long kSIGNAL_START = 1;
    static constexpr long kSIGNAL_COIN = 4;
    // The card job's cancel wait on exit: checks 100 ms apart.
    static constexpr int kCANCEL_CHECKS = 99;
    static constexpr int kCANCEL_SLEEP_MS = 100;
    static constexpr const char* kRATING_STEM = "A012_rating_l";

    // A child maker by state; null: not in the program yet.
    struct Child
    {
        int32_t state;
        const char* name;
        cSequence* (*make)(seqGame& game);
    };
    static const Child kChildren[];
    static const int32_t kChildCount;
    // The table the session makes its children from: kChildren unless a test scripts them.
    static const Child* children;
    static int32_t childCount;

    int32_t sessionTimer = -1;
    int32_t coinCount = 0;
    cJobDesc cardJob;
    // What the next car selection is made with.
    int32_t carSelectKind = CAR_SELECT_NORMAL;
    // The name of the last child that could not be made, for the log and tests.
    const char* missingChild = nullptr;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onExit(void* arg) override;
    void onDraw(void* arg) override;
    void childTerminationHandler(long childSlot, long childResult) override;
    void makeName() override;

    // The shop when the player has a card, else the session end.
    void shopEntryCheck();
    // Sets the state and makes its child; false (the session ended) when it is not in the program.
    bool startChild(int32_t childState);

    // The card job is idle, cancelled or done.
    static bool isJobSettled(const cJobDesc& job);
    // Cancels a card job still in flight and waits for it, at most kCANCEL_CHECKS checks.
    static void settleCardJob(cJobDesc& job);
    // A job of the job queue (a server request) still in flight is taken back or asked to stop,
    // then waited for likewise.
    static void settleQueueJob(cJobDesc& job);

private:
    void endSession();
    // The session player's record as a new player's, then the player data manager initialised.
    static void resetNewPlayer();
    static bool usRegion();
    static int32_t coinsNow();
};
