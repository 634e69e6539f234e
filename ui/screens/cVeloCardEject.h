#pragma once
// The panel on screen while the card unit gives the card back at the end of a session:
// "S000_Dcard_m" on trunk 9. It opens on module list 0 with the card's picture (pattern 11 of
// its pattern list 1 when the writes left are unknown, else 9) and, with 9 or fewer writes left,
// the count in counter 2 on branch 1; closing switches branch 0 (and the count's branch) to
// their closing lists, and the panel is gone 1000 ms later. A bell rings every 1130 ms while
// the eject runs, the first at once.
#include <cstdint>

#include "ui/layout/cVeloEffect.h"

class cVeloCardEject : public cVeloEffect
{
public:
    static constexpr const char* kSTEM = "S000_Dcard_m";
    static constexpr long kTRUNK = 9;
    static constexpr long kPICTURE_LIST = 1;
    static constexpr long kPATTERN_UNKNOWN = 11;
    static constexpr long kPATTERN_CARD = 9;
    static constexpr long kCOUNT_COUNTER = 2;
    static constexpr int kCOUNT_SHOWN_AT_MOST = 9;
    static constexpr int32_t kCLOSE_MS = 1000;
    static constexpr int32_t kBELL_INTERVAL_MS = 1130;
    static constexpr int32_t kNO_TIME = -1;

    int32_t closingTime = kNO_TIME;
    bool showCount = false;
    int32_t shownCount = 0;

    cVeloCardEject();

    // Shows the panel for a card with leftCount writes left (negative: not known).
    void open(int leftCount);
    // Starts the close at game-clock time now.
    void close(int32_t now);
    // The close has had its time; false while open or never closed.
    bool isClosed(int32_t now) const;

    // Whether the next bell (the bellCount-th, from 0) is due elapsedMs after the eject began.
    static bool isBellDue(int32_t elapsedMs, int32_t bellCount)
    {
        return int64_t(elapsedMs) >= int64_t(kBELL_INTERVAL_MS) * bellCount;
    }
};
