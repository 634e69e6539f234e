/*
 * Computes the waiting banner from the race clock alone, so the same clock gives the same picture.
 * pieces fills a caller's array and draw passes the entries on in that order.
 */
#include "seq/online/WaitSyncBanner.h"

#include <algorithm>

#include "seq/common/GuideSprite.h"

namespace online_race {

int32_t WaitSyncBanner::pieces(int32_t raceClock, sBannerPiece out[kMAX_PIECES])
{
    // The mask works as a modulo because kSTEPS is a power of two, and it keeps negative clocks in
    // range. A clock of 1290 gives 129, so step 1.
    const int32_t s = (raceClock / 10) & (kSTEPS - 1);
    const float lo = std::max(0.0f, float(s - kBAND) / float(kSTEPS));
    const float hi = std::min(1.0f, float(s + kBAND) / float(kSTEPS));
    // The banner is 4 pixels a step wide, so the splits fall on whole pixels.
    const int32_t xLo = int32_t(lo * float(kWIDTH));
    const int32_t xHi = int32_t(hi * float(kWIDTH));
    int32_t n = 0;
    const auto piece = [&](int32_t x0, int32_t x1, float u0, float u1, uint8_t grey) {
        // At step 0 the left grey has no width and is dropped.
        if (x1 > x0)
            out[n++] = {kX + x0, kY, x1 - x0, kHEIGHT, u0, u1, grey, _sAttribute::kBLEND_ALPHA, 255};
    };
    piece(0, xLo, 0.0f, lo, kGREY);
    piece(xLo, xHi, lo, hi, kWHITE);
    piece(xHi, kWIDTH, hi, 1.0f, kGREY);
    // At step 24, f is 0.75 and g is 8, so the copy is 640 x 80 with alpha 191.
    if (s <= kPULSE_STEPS) {
        const float r = float(s) / float(kPULSE_STEPS);
        const float f = 1.0f - r * r;
        const int32_t g = int32_t((1.0f - f) * float(kPULSE_GROW));
        out[n++] = {kX - 8 * g,     kY - g, kWIDTH + 16 * g, kHEIGHT + 2 * g, 0.0f, 1.0f, kWHITE,
                    _sAttribute::kBLEND_ADD, uint8_t(f * 255.0f)};
    }
    return n;
}

void WaitSyncBanner::draw(cGuideSprite& sprite, int32_t raceClock)
{
    sBannerPiece p[kMAX_PIECES];
    const int32_t n = pieces(raceClock, p);
    for (int32_t i = 0; i < n; ++i)
        sprite.draw(p[i].x, p[i].y, p[i].width, p[i].height, p[i].u0, 0.0f, p[i].u1, 1.0f,
                    p[i].grey, p[i].mode, p[i].alpha);
}

} // namespace online_race
