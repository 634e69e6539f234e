#pragma once
// The library of the object system itself: "morvane", version 1005, reads streams of versions
// 1000 to 1005.

#include "core/morvane/LibraryBase.h"

namespace morvane {

class Libmorvane : public LibraryBase
{
    MORVANE_LIBRARY(Libmorvane)

public:
    // The object-system version this library was built for.
    static constexpr int _sysVersion = 0x10000;
};

} // namespace morvane
