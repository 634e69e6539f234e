#pragma once
// The system error screen the root starts when the cabinet cannot run: coins stop counting as
// credit, the sound stops (not in test mode), the wheel's servo goes off and a dialog names the
// error. It never ends, but in test mode the TEST button leaves for the platform's test mode at
// the next boot, with exit code -1.
#include <cstdint>

#include "app/cSequence.h"

struct sDialogMsg;

class seqErrorDisp : public cSequence
{
public:
    static constexpr int32_t kPHASE_MODE = 0x4FFFF;

    seqErrorDisp() = default;
    ~seqErrorDisp() override = default;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onExit(void* arg) override;
    void onUpdate(void*) override {}
    void onDraw(void*) override {}
    void makeName() override;

    // The dialog message of an application error code.
    static const sDialogMsg& messageOf(int32_t errorCode);
};
