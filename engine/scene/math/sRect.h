#pragma once

#include <cstdint>

namespace _sSerial {

// An integer rectangle; callers fill right and bottom as inclusive edges.
struct _sRect
{
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

} // namespace _sSerial
