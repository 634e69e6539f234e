#pragma once
// The in-shop versus continue: a winner below the consecutive-win limit stays free; one who
// reached it gets the streak bonus and leaves; everyone else is asked and pays the continue
// credit. Within 20 minutes of closing it only says so; with continues switched off it ends at
// once.
//
// Exit codes: 1 continue (paid or free play), 2 the winner stays, 0 no continue (declined, time
// out, or the limit reached), -1 closing soon, -2 continues switched off.
#include <cstdint>

#include "app/cSequence.h"

class cVeloBackEffect;
class cVeloBackGround;
class cVeloContinueDialog;
class cVeloEffect;
class cVeloTimeLeft;
class ContinueYNSelecter;

class seqVSContinue : public cSequence
{
public:
    enum : int32_t {
        STATE_CLOSING = 1,
        STATE_BONUS = 2,
        STATE_QUESTION = 4,
        STATE_COINS = 5,
        STATE_END = 6,
        STATE_END_PAUSE = 7,
    };
    enum : int32_t { CODE_NO = 0, CODE_CONTINUE = 1, CODE_WINNER_STAYS = 2, CODE_CLOSING = -1, CODE_OFF = -2 };
    static constexpr int32_t kCLOSING_MINUTES = 20;
    static constexpr int32_t kCLOSING_MS = 3000;
    static constexpr long kLIMIT_SECONDS = 10;
    static constexpr long kWARNING_SECONDS = 6;
    static constexpr long kSHORTEN_AFTER = 3;
    static constexpr int32_t kNO_PAUSE_MS = 500;
    static constexpr int32_t kBONUS_OPEN_MS = 500;
    static constexpr int32_t kBONUS_COUNT_MS = 10000;
    static constexpr int32_t kBONUS_CLOSE_MS = 500;
    static constexpr uint32_t kLAMP_BONUS = 0x80;   // START
    static constexpr uint32_t kLAMP_ASK = 0xC080;   // LEFT, RIGHT and START
    static constexpr long kCOIN_MODE = 1;           // the credit service's continue
    static constexpr int32_t kTEXT_BYTES = 64;

    long kind = 0;
    bool limitReached = false;
    bool closingSoon = false;
    int32_t deadline = 0;
    int32_t now = 0; // the frame clock of the last coin-wait tick
    int32_t coinsSeen = 0;
    cVeloContinueDialog* dialog = nullptr;
    ContinueYNSelecter* yesNo = nullptr;
    cVeloTimeLeft* timeLeft = nullptr;
    cVeloBackGround* background = nullptr;
    cVeloBackEffect* backEffect = nullptr;
    cVeloEffect* bonusScreen = nullptr;
    int32_t bonusPhase = 0;
    int32_t phaseStart = -1;
    int32_t phaseEnd = -1;
    int64_t bonus = 0, bonusShown = 0;
    int64_t oldTotal = 0, totalShown = 0, newTotal = 0;
    int32_t answer = 0;
    // The bonus screen's texts as last refreshed: bonus, title, total.
    char bonusText[kTEXT_BYTES] = {};
    char titleText[kTEXT_BYTES] = {};
    char totalText[kTEXT_BYTES] = {};

    seqVSContinue(long continueKind, bool streakLimitReached);
    ~seqVSContinue() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onExit(void* arg) override;
    void onDraw(void* arg) override;
    void makeName() override;

private:
    void tickClosing();
    void initStrWinLimit();
    void tickBonus();
    void refreshBonusTexts();
    void tickQuestion();
    void openQuestion();
    void tickCoins();
    void finish(int32_t code);
    bool closeAsked = false;
};
