#pragma once
// The development keyboard's keys as the tools read them: port 1 of the input service.
#include <cstdint>

#include "cabinet/sInterface.h"

namespace DevInput {

// The key of the mask went down this frame.
inline bool keyWentDown(uint32_t mask)
{
    return _sInterface::checkTrgOn(_sInterface::PORT_KEYBOARD_MOUSE, mask);
}

} // namespace DevInput
