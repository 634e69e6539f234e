#pragma once
// The credit handler of the machine services (cCreditAM on the cabinet). The pending credit mode
// is set by the caller (the attract loop sets CREDIT_MODE_GAME on create); isEnough() is the one
// call that takes credit: it is true when the credit covers the pending mode, and then consumes
// that mode's credits. Call it once per frame per caller; a failure after payment keeps the coins
// taken (refunds are the game's decision).
#include <cstdint>

class cCredit
{
public:
    enum CREDIT_MODE : int32_t {
        CREDIT_MODE_NONE = -1,
        CREDIT_MODE_GAME = 0, // game start
        CREDIT_MODE_CONTINUE = 1,
        CREDIT_MODE_CARD = 2, // card creation, renewal, interim card
        CREDIT_MODE_CAR = 3,  // car purchase
    };

    // The pending mode; CREDIT_MODE_NONE while nothing is to be paid. The credit text is rebuilt
    // only while it is CREDIT_MODE_NONE.
    int32_t _nCreditMode = CREDIT_MODE_NONE;

    virtual ~cCredit() = default;

    // True when the credit covers the pending mode, and then takes its credits. In free play:
    // true for a START press (trigger) of the input device.
    virtual bool isEnough() = 0;
    virtual bool isFreePlay() = 0;
    // stillMissing false: the coins a play of the mode costs (0: no cost). true: the coins still
    // missing after those inserted (negative when more were inserted). -1 for CREDIT_MODE_NONE.
    virtual int32_t getCoinCost(bool stillMissing, CREDIT_MODE mode) = 0;
    // Coins inserted and not consumed yet; -1 in free play.
    virtual int32_t getCoins() = 0;
    // Queues the credit line on the debug text overlay while show is true.
    virtual void displayCreditInfo(unsigned long time, bool show) = 0;
    // Applies the credit settings; once, after the input devices are initialised.
    virtual void setCreditParam() = 0;
    // Once per frame (the machine services): coins and SERVICE presses from the I/O board into
    // the credit library, and the eight counters into the arcade context when they changed.
    virtual void execute() = 0;
};
