/*
 * Opens the panel with a picture chosen by the writes left, and closes it on a timer that the
 * caller polls through isClosed with the same clock it gave to close.
 */
#include "ui/screens/cVeloCardEject.h"

#include "ui/layout/cVeloData.h"

cVeloCardEject::cVeloCardEject() : cVeloEffect(VELO_GAMEPATH(kSTEM)) {}

void cVeloCardEject::open(int leftCount)
{
    if (!registered)
        initialize(kTRUNK);
    active = 1;
    visible = 1;
    closingTime = kNO_TIME;
    swapMomlist(0, 0, 0, 1);
    // Cleared before the early return, so close leaves branch 1 alone when no count was shown.
    showCount = false;
    if (leftCount < 0) {
        setPatternList(kPICTURE_LIST, 0, kPATTERN_UNKNOWN, true);
        return;
    }
    setPatternList(kPICTURE_LIST, 0, kPATTERN_CARD, true);
    // 9 shows the count, 10 shows the picture alone.
    if (leftCount <= kCOUNT_SHOWN_AT_MOST) {
        swapMomlist(1, 0, 1, 1);
        shownCount = leftCount;
        setCounterDraw(kCOUNT_COUNTER, shownCount);
        showCount = true;
    }
}

void cVeloCardEject::close(int32_t now)
{
    if (showCount) {
        swapMomlist(1, 0, 3, 1);
        setCounterDraw(kCOUNT_COUNTER, shownCount);
    }
    swapMomlist(0, 0, 1, 1);
    closingTime = int32_t(uint32_t(now) + uint32_t(kCLOSE_MS));
}

bool cVeloCardEject::isClosed(int32_t now) const
{
    // The signed difference keeps the comparison right across a clock wrap: closed at 5000, it is
    // false at 5999 and true at 6000.
    return closingTime != kNO_TIME && int32_t(uint32_t(now) - uint32_t(closingTime)) >= 0;
}
