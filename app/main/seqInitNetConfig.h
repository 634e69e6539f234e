#pragma once
// The last boot step: when the database server can be used, its network configuration record
// is asked for and applied (cNetConfig); otherwise, or when no valid answer comes within 30 s,
// the configuration goes back to its defaults. It never shows an error.
#include <cstdint>

#include "app/cJobDesc.h"
#include "app/cSequence.h"

class seqInitNetConfig : public cSequence
{
public:
    enum STATE : int32_t { Initialize = 0, Polling = 1 };
    static constexpr int32_t kVALUES = 16;
    static constexpr int32_t kREPLY_MS = 30000;
    // The reply carries -1 in this value when it is a configuration record.
    static constexpr int32_t kMARK_INDEX = 4;

    cJobDesc job;
    long values[kVALUES] = {};
    long secondBlock[kVALUES] = {};
    int32_t deadline = 0;
    // How the step ended, for the log and tests: 1 applied, 0 defaults, -1 still running.
    int32_t applied = -1;
    bool timedOut = false;

    // Link up, shop confirmed, server box linked, the network service available and the
    // database server alive.
    static bool isDatabaseUsable();

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onDraw(void* arg) override;
    void makeName() override;

private:
    void tickInitialize();
    void tickPolling();
    void useDefaults();
};
