#pragma once
// The steering wheel's force feedback. The instance is tInterfaceSupport<cFeedback>::pInstance
// (on the cabinet a cFeedbackSCI); whoever constructs a new one installs it. initPolling(elapsed)
// runs the board's start-up against the milliseconds since the caller began it and returns 1
// once the start-up is complete.
#include <cstdint>

#include "app/base/tInterfaceSupport.h"

class cFeedback : public tInterfaceSupport<cFeedback>
{
public:
    // -1 pushes the wheel to the right, +1 to the left.
    enum TQ_DIR : int32_t { TQ_RIGHT = -1, TQ_LEFT = 1 };

    ~cFeedback() override = default;

    virtual void servoOn() = 0;
    virtual void servoOff() = 0;
    // Drives the wheel to its centre.
    virtual void centering() = 0;
    virtual void setViscosity(int first, int second) = 0;
    virtual void SetRequest_(unsigned long value) = 0;
    // One torque command; amount 0 up (the board takes up to 127).
    virtual void addTorque(TQ_DIR dir, int amount) = 0;
    virtual void addVibration(int level, int period) = 0;
    // Non-zero once the board has reported a fault (or cannot be reached): the caller's torque
    // then stays off.
    virtual int32_t GetRecv_() = 0;
};
