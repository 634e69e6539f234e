#pragma once
// The in-shop versus controller: owns the in-shop match interface for its whole life and runs
// one child at a time: matching (1), condition select (2), a background time attack (3) or story
// (4) while it waits for the paired cabinet, the mode select offering those (5 after a matching
// without opponent or a failed one, 6 after a lost opponent), the race (7), the result (8) and
// the continue (9). It always ends with 0.
//
// Without an in-shop link at entry there is no match interface for the children to drive: the
// controller then ends at once with 0, logged.
#include <cstdint>

#include "app/cSequence.h"

class cMatchInterface;

class seqVSBattleMode : public cSequence
{
public:
    enum : int32_t {
        STATE_MATCHING = 1,
        STATE_COND_SELECT = 2,
        STATE_TIME_ATTACK = 3,
        STATE_STORY = 4,
        STATE_MODE_SELECT = 5,
        STATE_MODE_SELECT_LOST = 6,
        STATE_RACE = 7,
        STATE_RESULT = 8,
        STATE_CONTINUE = 9,
    };
    // The matching select's answers.
    enum : int32_t {
        MATCHING_FAILED = -1,
        MATCHING_FOUND = 0,
        MATCHING_STORY = 2,
        MATCHING_CHOOSE_MODE = 3,
    };
    // The mode select's answers (its results) and the background games' incoming match.
    enum : int32_t { MODE_STORY = 2, MODE_TIME_ATTACK = 3, MODE_INCOMING = 8 };
    static constexpr int32_t kINCOMING_MATCH = -1;
    // The condition select's lost opponent; the race's broken-off codes.
    static constexpr int32_t kCOND_OPPONENT_LOST = 2;
    // The result's streak-limit bit; the continue's paid and free answers.
    static constexpr int32_t kRESULT_LIMIT_BIT = 1;
    enum : int32_t { CONTINUE_PAID = 1, CONTINUE_WINNER_STAYS = 2 };
    // Background games that must end at their first race, the second ones after a lost opponent.
    static constexpr int32_t kOPTION_WAITING = 1;
    static constexpr int32_t kOPTION_LOST = 3;
    static constexpr int32_t kPLAY_STATE = 0x20005; // in a game, in-shop versus
    static constexpr int32_t kBILLING_CONTINUE_QUANTITY = 1;

    // Each child by kind; arg and flag carry what the child is created with (a game option; the
    // continue's kind and streak flag). A null entry is a child the program does not have: the
    // controller logs it and ends. Tests put scripted children here.
    typedef cSequence* (*Maker)(int32_t arg, bool withFlag);
    struct Screens
    {
        Maker matching;
        Maker condSelect;
        Maker timeAttack;
        Maker story;
        Maker modeSelect;
        Maker race;
        Maker result;
        Maker continueScreen;
    };
    static Screens screens;
    static const Screens kBUILT;
    // Makes the in-shop match interface once the link is there; tests script one.
    typedef cMatchInterface* (*MatchMaker)();
    static MatchMaker makeMatch;
    static cMatchInterface* makeStoreMatch();

    bool bStrWinLimit = false;

    seqVSBattleMode() = default;
    ~seqVSBattleMode() override = default;

    void onCreate(void* arg) override;
    void onExit(void* arg) override;
    void onDraw(void* arg) override;
    void childTerminationHandler(long childSlot, long childResult) override;
    void makeName() override;

    // The session's player actor index from the match interface's seat: 1 for seat 1, else 0.
    static int32_t checkPlayerActorID();
    // The cardless player's name (UTF-8): "2" at a linked even seat, "1" otherwise.
    static const char* cardlessName(bool linked, uint32_t seat, bool japanese);

private:
    void finish();
    bool start(int32_t childState, int32_t arg = 0, bool withFlag = false);
    void createVersusRace();
    void leaveMatch();
    // Makes the entry pack current when no pack is; true when it did.
    static bool restoreEntryScreen();
    static bool storeLinked();
};
