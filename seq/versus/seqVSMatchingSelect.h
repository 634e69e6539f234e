#pragma once
// The versus controller's first child: enters the player into the in-shop matching through the
// session's match interface, shows the searching dialog with a 16-second limit while the
// player's car turns in its viewer, and tells the controller how it went:
//   0 an opponent was found; 2 none, wait in the story; 3 none, choose a waiting mode (time
//   attack is offered); -1 the entry failed (error 6018).
// The search runs on the match interface's job; this screen polls its progress and the
// session's incoming-match test.
#include <cstdint>

#include "app/cSequence.h"

class cPlayerCarViewer;
class cVeloTimeLeft;

class seqVSMatchingSelect : public cSequence
{
public:
    enum : int32_t {
        STATE_INIT = 0,
        STATE_SEARCH = 1,
        STATE_WAIT_MODE = 2,
        STATE_FOUND = 3,
        STATE_ERROR = 4,
        STATE_LEAVE = 5,
    };
    enum : int32_t { RESULT_FOUND = 0, RESULT_STORY = 2, RESULT_CHOOSE_MODE = 3, RESULT_FAILED = -1 };
    static constexpr int32_t kENTRY_MS = 5999;
    static constexpr int32_t kSEARCH_MS = 15999;
    static constexpr int32_t kWAIT_NOTICE_MS = 5000;
    static constexpr int32_t kFOUND_MS = 2000;
    static constexpr int32_t kFOUND_FROM_NOTICE_MS = 4000;
    static constexpr int32_t kERROR_MS = 5000;
    static constexpr int32_t kLEAVE_MS = 2000;
    static constexpr int32_t kENTERED_PROGRESS = 7; // above it the entry was accepted
    static constexpr long kHEADLINE_MATCHING = 26;
    static constexpr float kFADE_FRAMES = 30.0f;

    int32_t deadline = 0;
    cVeloTimeLeft* timeLeft = nullptr;  // owned
    cPlayerCarViewer* viewer = nullptr; // owned
    // This screen has asked the dialog of its step to close.
    bool closeAsked = false;
    // Whether the car viewer is made (tests without a scene leave it out).
    static bool s_bCreateViewer;

    seqVSMatchingSelect() = default;
    ~seqVSMatchingSelect() override = default;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onExit(void* arg) override;
    void onUpdate(void* arg) override;
    void onDraw(void* arg) override;
    void makeName() override;

    // The whole seconds the time limit shows: the time left truncated (0 once past).
    static int32_t shownSeconds(int32_t msLeft);

private:
    void tickInit();
    void tickSearch();
    void tickWaitMode();
    void tickFound();
    void tickError();
    void tickLeave();
    void to(int32_t next);
    void askClose();
    bool dialogClosed() const;
    void show(int which);
};
