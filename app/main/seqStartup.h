#pragma once
// The root of the sequence tree. It starts the operator test menu (test flag) or the
// initialisation chain, then alternates between the attract loop and the player's session or
// the card purchase, one child at a time, and replaces the game flow by the error display when
// an error code is raised (520 by itself when the network link goes down during a session). The
// test switch held (restart into test mode, result 0) or the network service's shutdown request
// (result 2) ends the run. Each frame it lets the platform reclaim memory and shows the frame
// time on the two switch-board LEDs.
//
// With -d (and not -t) the developer menu runs first, where the program has it (its hook), and
// the initialisation chain and the game flow follow when it ends; the game writes one line to
// standard error instead and runs as without it.
//
// A child sequence that is not in the program yet is not started: the root logs its name and
// ends the run as after the test menu, with exit status 0, or (outside test mode) 2 and
// "error <code>" on standard error when an error code was raised.
#include <cstdint>

#include "app/cSequence.h"

// Frame-rate statistics.
extern uint32_t g_minFPS;
extern uint32_t g_maxFPS;
extern uint32_t g_aveFPS;
extern uint32_t g_frameCnt;
void ResetFPSCounter();

class seqStartup : public cSequence
{
public:
    // States: the child running.
    enum : int32_t {
        STATE_INITIALIZE = 0, // seqInitialize
        STATE_ATTRACT = 1,    // seqAdvertise or seqIssueInterimCard
        STATE_SESSION_END = 2,
        STATE_SESSION = 3,   // seqGame
        STATE_TESTMODE = 4,  // seqTestmode
        STATE_ERROR = 5,     // seqErrorDisp
        STATE_AFTER_END = 6, // like the end of a session, the servo left as it is
        STATE_DEVELOPER = 7, // seqTest, before the initialisation chain (-d)
    };
    static constexpr int32_t kCOLLECT_DELAY_MS = 1000;
    static constexpr int32_t kCOLLECT_INTERVAL_MS = 10;
    static constexpr long kCOLLECT_AMOUNT = 1024;
    static constexpr int32_t kEXIT_STATUS_ERROR = 2;
    // The test switch must stay on longer than this (game clock) to restart into test mode.
    static constexpr int32_t kTEST_HOLD_MS = 60;

    int32_t childSlot = 0;
    int32_t testPressTime = 0;
    bool testPressed = false;
    int32_t nextCollectTime = 0;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onExit(void* arg) override;
    void onUpdate(void* arg) override;
    void onDraw(void* arg) override;
    void childTerminationHandler(long childSlot, long childResult) override;
    void makeName() override;

    // The two-LED value for a frame's processor time in microseconds: 3 fast, 0 slow.
    static int ledValueFor(uint32_t cpuMicroseconds);
    // Raises error 520 (when no error is set yet) when the network status monitor shows the
    // link down on a cabinet that is not offline. onTick checks this while a session runs.
    void checkEth0();

private:
    // Starts the child of a kind in the given state; a kind not in the program ends the run.
    void startChild(int32_t kind, int32_t nextStateValue);
    void endRun(const char* missing);
    // Watches the test switch; true when it ended the run (the cabinet restarts into test mode).
    // The pattern lamps go off and the sound stops with it.
    bool watchTestSwitch();
    // The network service's shutdown request; true when it ended the run (result 2).
    bool watchShutdownRequest();
    // What both ends of the game flow do before the run ends: the wheel's servo off, the
    // bookkeeping's time total and the backup saved, the test-mode marker written for the next
    // boot.
    void saveForRestart();
    static void servo(bool on);
};
