#pragma once
// The time attack's last screen: continue or not, the continue's credits unless the play is
// free, then retry or a new course. Within 20 minutes of closing it only says so; with continues
// switched off it ends at its first tick.
//
// Exit codes: 1 retry, 2 new course, 0 no continue (declined, timed out, continues off), -1 after
// the closing-time message.
#include <cstdint>

#include "app/cSequence.h"

class cVeloBackEffect;
class cVeloBackGround;
class cVeloContinueDialog;
class cVeloTimeLeft;
class ContinueModeSelecter;
class ContinueYNSelecter;

class seqTAContinue : public cSequence
{
public:
    enum : int32_t {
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
    static constexpr uint32_t kLAMP_MASK = 0xC080; // LEFT, RIGHT and START
    // The yes/no step's VIEW CHANGE shortens the limit only after this many seconds.
    static constexpr long kSHORTEN_AFTER = 3;

    int32_t creditTime = 0;
    int32_t timer = 0;
    int32_t coinsSeen = 0;
    bool continueBought = false;
    cVeloContinueDialog* dialog = nullptr;
    cVeloBackGround* background = nullptr;
    cVeloBackEffect* backEffect = nullptr;
    cVeloTimeLeft* timeLeft = nullptr;
    ContinueYNSelecter* yesNo = nullptr;
    ContinueModeSelecter* modeChoice = nullptr;
    int32_t choice = 0;

    seqTAContinue() = default;
    ~seqTAContinue() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onExit(void* arg) override;
    void onDraw(void* arg) override;
    void makeName() override;

private:
    void tickState();
    void tickClosing();
    void tickYesNo();
    void tickCredit();
    void tickChoice();
    void openChoice();
    void restartLimit();
    void leave(int32_t code);
    bool limitExpired() const;
    bool limitRinging();
};
