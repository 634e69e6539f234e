#pragma once
// The initialisation chain: the boot steps in a fixed order (system, model preload, steering
// wheel, card unit, network check, network configuration), each run once whatever it returns;
// then it ends with result 1. A boot step that is not in the program yet is skipped. The boot
// runs behind the layout manager's message dialog, "Initializing ...", closed on the exit.
#include <cstdint>

#include "app/cSequence.h"

class cVeloMessageDialog;

class seqInitialize : public cSequence
{
public:
    struct BootStep
    {
        int32_t state;
        const char* name;
        cSequence* (*make)(); // null: the step is not in the program yet
        int32_t next;         // kEND after the last step
    };
    static constexpr int32_t kEND = -1;
    static constexpr int32_t kPLAY_MODE_BOOT = 0xFFFF;
    static constexpr long kINITIALIZING_KIND = 2; // a title alone, no grey-out
    static const BootStep kBootSteps[];
    static const int32_t kBootStepCount;

    // The names of the steps started and skipped so far, in order (for the boot's log and tests).
    const char* started[8] = {};
    int32_t startedCount = 0;
    const char* skipped[8] = {};
    int32_t skippedCount = 0;

    void onCreate(void* arg) override;
    // Ends and disposes of the message dialog.
    void onExit(void* arg) override;
    void childTerminationHandler(long childSlot, long childResult) override;
    void makeName() override;

private:
    static cVeloMessageDialog* messageDialog();
    // Starts the step of `stepState`, or the first step after it that is in the program; ends the
    // chain past the last one.
    void runFrom(int32_t stepState);
};
