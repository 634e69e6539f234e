#pragma once
// The online battle's controller: owns the online match interface for its whole life (attached
// to the game session), and runs one child at a time: matching select (1), condition select (2),
// a background time attack (3) or story (4) or the mode select (5) while no opponent is found,
// the race (6), the result (7), the avatar-parts slot machine (8), the driver-class result (9)
// and the continue (10). Each child's exit code picks the next child (childTerminationHandler);
// a code its state does not list is ignored and the controller stays where it is. The
// controller shows nothing itself and always ends with code 0.
//
// A screen missing from the program (a null maker) ends the mode there, logged.
#include <cstdint>

#include "app/cSequence.h"

class cMatchInterface;

class seqNetBattleMode : public cSequence
{
public:
    enum : int32_t {
        STATE_MATCHING = 1,
        STATE_COND_SELECT = 2,
        STATE_TIME_ATTACK = 3,
        STATE_STORY = 4,
        STATE_MODE_SELECT = 5,
        STATE_RACE = 6,
        STATE_RESULT = 7,
        STATE_AVATAR_SLOT = 8,
        STATE_CLASS_RESULT = 9,
        STATE_CONTINUE = 10,
    };
    static constexpr int32_t kSTATES = 11;
    static constexpr int32_t kPLAY_STATE = 0x20004; // in a game, online battle
    static constexpr int32_t kBACKGROUND_OPTION = 2; // the game option of the waiting modes
    // The result screen's code: bit 0 the consecutive-win limit was reached, bit 1 the avatar
    // gauge wrapped (the slot machine runs).
    static constexpr long kRESULT_WIN_LIMIT = 1;
    static constexpr long kRESULT_AVATAR_SLOT = 2;

    // The screens by state, made with the two values a state's child takes (the condition
    // select's entry code; the continue's kind and win-limit flag). A null entry is a screen the
    // program does not have. Tests put scripted screens and a scripted match interface here.
    typedef cSequence* (*Maker)(seqNetBattleMode& mode, int32_t code, bool flag);
    typedef cMatchInterface* (*InterfaceMaker)();
    struct Screens
    {
        Maker screen[kSTATES];
        InterfaceMaker matchInterface;
    };
    static Screens screens;
    static const Screens kBUILT;

    bool bStrWinLimit = false;

    seqNetBattleMode();
    ~seqNetBattleMode() override = default;

    void onCreate(void* arg) override;
    void onExit(void* arg) override;
    void childTerminationHandler(long childSlot, long childResult) override;
    void makeName() override;

    // The session's player actor index from the match interface's seat: 1 when its own seat is
    // 1, else 0; returned.
    static int32_t checkPlayerActorID();

private:
    void finish();
    bool startScreen(int32_t screenState, int32_t code = 0, bool continueFlag = false);
    // The player actor index, then the session's online race (mode 5, option 0) on this slot.
    void createOnlineRace();
    // Race destroyed, the match left and its clients released, for a new search.
    void leaveMatch();
    // The entry pack made current when no pack is (back effect, "SONG:SELECT02").
    static void ensureEntryPack();
    static void setLastStageNone();
};
