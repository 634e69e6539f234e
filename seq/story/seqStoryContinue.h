#pragma once
// The story's question between races, in four query modes: after a lost race a paid continue
// and then rematch or expedition (1); after the talk with a rival the story chose, free, accept
// or expedition (2); after a won race (3) and after the area-conquered screen (4) a paid
// continue with the next rival. Every step has 10 s. Within 20 minutes of closing (modes 1, 3,
// 4) it only says so; with continues switched off it ends at its first tick.
//
// Exit codes: -2 continues off (modes 1, 2); -1 closing notice (mode 1); 0 mode 1 no, time-out,
// credit wait ran out; 1 rematch; 2 expedition (mode 1); 3 mode 2's no (not reached: mode 2 has
// no question); 4 challenge accepted; 5 expedition (mode 2); 6 continue granted (modes 3, 4);
// 7 no further play (modes 3, 4).
//
// One billing report per granted continue: the choice (mode 1, every mode 2) reports at exit. A
// continue of mode 3 or 4, paid or free, reports nothing here, since the mode 2 question that
// follows it with the next rival reports it.
#include <cstdint>

#include "app/cSequence.h"

class cVeloContinueDialog;
class cVeloTimeLeft;
class ContinueModeSelecter;
class ContinueYNSelecter;

class seqStoryContinue : public cSequence
{
public:
    enum QUERY_MODE : int32_t {
        QUERY_LOST = 1,
        QUERY_CHALLENGE = 2,
        QUERY_WON = 3,
        QUERY_CONQUERED = 4,
    };
    enum : int32_t {
        STATE_END = 0,
        STATE_CLOSING = 1,
        STATE_YES_NO = 2,
        STATE_CREDIT = 3,
        STATE_CHOICE = 4,
        STATE_LEAVING = 5,
    };
    static constexpr int32_t kCLOSING_MINUTES = 20;
    static constexpr int32_t kCLOSING_MESSAGE_MS = 3000;
    static constexpr long kLIMIT_SECONDS = 10;
    static constexpr long kWARNING_SECONDS = 6;
    static constexpr int32_t kLEAVE_MS = 500;
    static constexpr uint32_t kLAMP_MASK = 0xC080;
    static constexpr long kSHORTEN_AFTER = 3;

    // The selecters live in the class, as the screen's diagnostic list reads them.
    static ContinueYNSelecter* s_pYNSelecter;
    static ContinueModeSelecter* s_pModeSelecter;

    int32_t now = 0;
    int32_t timer = 0;
    int32_t coinsSeen = 0;
    bool continueBought = false;
    cVeloContinueDialog* dialog = nullptr;
    cVeloTimeLeft* timeLeft = nullptr;
    int32_t pendingCode = 0;
    int32_t queryMode = QUERY_LOST;
    bool entryPackOwned = false;

    explicit seqStoryContinue(int32_t mode);
    ~seqStoryContinue() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onDraw(void* arg) override;
    void onExit(void* arg) override;
    void makeName() override;

private:
    void tickClosing();
    void tickYesNo();
    void tickCredit();
    void tickChoice();
    void restartLimit();
    void hideLimit();
    void end(int32_t code);
    bool limitExpired() const;
    bool limitRinging();
    void drawBackdrop();
    static void deleteSelecters();
};
