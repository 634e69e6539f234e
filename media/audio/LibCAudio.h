#pragma once
// The class library "CAudio", version 1000: the cue-sheet descriptions (CACueSheet.h) belong to
// it. It reads streams of version 1000 only.
#include "core/morvane/LibraryBase.h"

namespace CAudio {

class LibCAudio : public morvane::LibraryBase
{
    MORVANE_LIBRARY(LibCAudio)

public:
    static constexpr int kVersion = 1000;
    static constexpr int kSystemVersion = 0x10000;
};

} // namespace CAudio
