#pragma once
// The card unit's boot step: the card interface's start-up (initPolling on the game clock; the
// interface's own deadlines bound it), then, when the bookkeeping asks for it, the operator's
// cleaning of the print roller or of the card stocker on the message dialog that the chain has
// opened. The roller goes first; the other cleaning waits for the next boot. The dialog is left
// saying "Initializing ..." and the result is always 1.
#include <cstdint>

#include "app/cSequence.h"

class seqInitCard : public cSequence
{
public:
    enum STATE : int32_t {
        Initialize = 0,
        CleanStocker = 1,
        CleanPrinter = 2,
        CleanError = 3,
        Exit = 4,
    };
    // Waits of the cleaning screens, game-clock milliseconds from the time mark.
    static constexpr int32_t kSTOCKER_ARM_MS = 500;     // View Change and Start+TEST ignored before
    static constexpr int32_t kSTOCKER_DONE_MS = 5000;   // the stocker's "finished" notice
    static constexpr int32_t kPRINTER_DONE_MS = 1000;   // the roller's "finished" notice
    static constexpr int32_t kERROR_MS = 1000;          // the error code on screen
    static constexpr uint32_t kVIEW_CHANGE_LAMP = 0x40; // blinks while the stocker cleaning waits

    // The error line for a card unit error number, "エラーが発生しました(%03ld)".
    static void formatError(char* out, unsigned long size, long number);

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void makeName() override;

private:
    void tickInitialize();
    void tickCleanStocker();
    void tickCleanPrinter();
    void tickCleanError();
    void tickExit();
    // Leaves the step at Exit with result 1.
    void finish();
    static bool english();

    char errorLine[64] = {};
};
