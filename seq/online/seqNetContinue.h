#pragma once
// How an online battle ends. After a race the player's record goes to the database server first
// (three attempts at least 2 s apart), after a battle at the consecutive-win limit its bonus is
// counted up; then a winner searches again at once, or the player is asked whether to continue
// and, for a paid continue, given 10 s per coin. After a background single-player game it asks
// at once when the servers are up. Within 20 minutes of closing it only says so.
//
// Exit codes: 1 play again (billed once unless the last battle was cut off), 2 search again at
// once, 0 declined, timed out or ended at the win limit, 3 after the update error, -1 after the
// closing notice, -2 continues switched off. An exit before the record reached the server leaves
// the session's FLAG_NO_SERVERS set, so the update is made later.
#include <cstdint>

#include "app/cJobDesc.h"
#include "app/cSequence.h"
#include "player/sErrorMsg.h"

class cVeloBackEffect;
class cVeloBackGround;
class cVeloContinueDialog;
class cVeloEffect;
class cVeloErrorDialog;
class cVeloTimeLeft;
class ContinueYNSelecter;

class seqNetContinue : public cSequence
{
public:
    enum : int32_t {
        STATE_CLOSING = 1,
        STATE_BONUS = 2,
        STATE_UPDATE = 3,
        STATE_QUESTION = 4,
        STATE_COINS = 5,
        STATE_UPDATE_ERROR = 6,
        STATE_END = 7,
        STATE_END_AFTER_WAIT = 8,
    };
    static constexpr int32_t kCLOSING_MINUTES = 20;
    static constexpr int32_t kCLOSING_MS = 3000;
    static constexpr int32_t kUPDATE_WAIT_MS = 2000;
    static constexpr int32_t kUPDATE_RETRIES = 2; // after the first attempt
    static constexpr long kUPDATE_NET_ERROR = 5;
    static constexpr int32_t kERROR_CODE = 6017;
    static constexpr int32_t kERROR_MS = 3000;
    static constexpr long kLIMIT_SECONDS = 10;
    static constexpr long kWARNING_SECONDS = 6;
    static constexpr long kSHORTEN_AFTER = 3;
    static constexpr int32_t kLEAVE_MS = 500;
    static constexpr int32_t kBONUS_IN_MS = 500;
    static constexpr int32_t kBONUS_COUNT_MS = 10000;
    static constexpr int32_t kBONUS_OUT_MS = 500;
    static constexpr uint32_t kBONUS_LAMP_MASK = 128;
    static constexpr uint32_t kLAMP_MASK = 0xC080;

    int32_t afterRace = 0;
    bool strWinLimit = false;
    bool closeSoon = false;
    bool serverUpdated = false;
    int32_t deadline = 0;
    int32_t lastTick = 0;
    int32_t lastCoins = 0;
    int32_t retries = 0;
    cJobDesc job;
    bool jobQueued = false;  // the record service took the last request
    bool closeAsked = false; // the message dialog was told to close
    bool jobFailed = false;
    cVeloContinueDialog* dialog = nullptr;
    ContinueYNSelecter* ynSelecter = nullptr;
    cVeloTimeLeft* timeLeft = nullptr;
    cVeloErrorDialog* errorDialog = nullptr;
    sErrorMsg errorMessage{};
    cVeloBackGround* background = nullptr;
    cVeloBackEffect* backEffect = nullptr;
    cVeloEffect* bonusEffect = nullptr;
    int32_t bonusStart = 0;
    int32_t t0 = -1, t1 = -1;
    int32_t bonusPhase = 0;
    int32_t bonus = 0, shownBonus = 0, oldTotal = 0, shownTotal = 0, newTotal = 0;
    int32_t exitAfterWait = 0;

    // The count-up of the bonus elapsed ms into a span of span ms: the bonus still shown and the
    // total, moved = trunc(elapsed / span x bonus), in 64 bits.
    struct sCount
    {
        int32_t bonus = 0;
        int32_t total = 0;
    };
    static sCount countBonus(int32_t elapsed, int32_t span, int32_t bonus, int32_t oldTotal,
                             int32_t newTotal);

    seqNetContinue(long afterRaceFlag, bool winLimit);
    ~seqNetContinue() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onExit(void* arg) override;
    void onDraw(void* arg) override;
    void makeName() override;

private:
    void tickClosing();
    void startBonus();
    void tickBonus();
    void writeBonusTexts();
    void startUpdate();
    void queueUpdate();
    void tickUpdate();
    void startQuestion();
    void tickQuestion();
    void tickCoins();
    void tickUpdateError();
    void restartLimit();
    void release();
};
