#pragma once
// The online race's waiting banner while it waits for the opponent's stream and the start time:
// the banner texture (512 x 64 at 424, 352) in three pieces, a white band sweeping left to right
// over grey every 1.28 s of the race clock, and for the first 0.48 s of each sweep a copy that
// grows out of it and fades, added on top.
#include <cstdint>

#include "engine/scene/scene/sAttribute.h"

class cGuideSprite;

namespace online_race {

struct sBannerPiece
{
    int32_t x, y, width, height;
    float u0, u1; // the texture's whole height
    uint8_t grey; // 160 outside the band, 255 in it and for the copy
    _sAttribute::BlendModeType mode;
    uint8_t alpha;
};

struct WaitSyncBanner
{
    static constexpr const char* kSCENE = "./data/SPRITEBG/RAC000_wait_sync_m.efo";
    static constexpr int32_t kX = 424, kY = 352, kWIDTH = 512, kHEIGHT = 64;
    static constexpr uint8_t kGREY = 160, kWHITE = 255;
    // The sweep's phase: race clock / 10 over 128 steps; the band is 8 steps either side.
    static constexpr int32_t kSTEPS = 128, kBAND = 8;
    // The copy pulses over the sweep's first 48 steps, fading out as it grows by up to 32
    // pixels above and below and 256 to either side.
    static constexpr int32_t kPULSE_STEPS = 48, kPULSE_GROW = 32;
    static constexpr int32_t kMAX_PIECES = 4;

    // The pieces at that race clock, in drawing order: the grey left, the white band, the grey
    // right (each only when wider than nothing), then the pulse copy. Returns their count.
    static int32_t pieces(int32_t raceClock, sBannerPiece out[kMAX_PIECES]);
    // Queues the pieces with the banner's sprite.
    static void draw(cGuideSprite& sprite, int32_t raceClock);
};

} // namespace online_race
