#pragma once
// The left/right choice after a race or a game: continue or stop, retry or choose another
// course, keep waiting for an online or in-store opponent or end the game, and, while the game
// waits for a credit, a coin counter. It borrows the operation guide of the layout manager's
// message dialog. Main thread only.
#include <cstdint>

class cVeloEffect;

class cVeloContinueDialog
{
public:
    enum DIALOG_TYPE : int32_t {
        TYPE_CONTINUE = 0,
        TYPE_CREDIT = 1, // waiting for a credit, with the coin counter
        TYPE_2 = 2,
        TYPE_3 = 3,
        TYPE_4 = 4,
        TYPE_NET_INQUIRY = 5,
        TYPE_STORE_INQUIRY = 6,
        TYPE_COUNT = 7,
    };
    enum { LEFT = 0, RIGHT = 1 };

    cVeloEffect* effect = nullptr;
    uint8_t choice = LEFT;
    int32_t type = TYPE_CONTINUE;
    int32_t shown = 0;

    cVeloContinueDialog() = default;
    ~cVeloContinueDialog() {}
    cVeloContinueDialog(const cVeloContinueDialog&) = delete;
    cVeloContinueDialog& operator=(const cVeloContinueDialog&) = delete;

    // "T080_continue_m" for the time attack, else "Mode_continue_m", started hidden.
    void initialize(bool timeAttack);
    void startDialog(int32_t dialogType);
    void setLeftItem();
    void setRightItem();
    void decideDialog();
    void endDialog();
    void inCredit(bool credited);
    void setCoinLeft(long coins);
    void destroy();
    void execCamera() {}

private:
    void show(uint32_t momlist, const char* text);
    void showItem();
};
