// The online race's waiting banner at chosen race clocks: the grey, white and grey pieces split
// where the sweep stands, and the pulsing copy over the sweep's first 48 steps.
#include <gtest/gtest.h>

#include <string>

#include "seq/online/WaitSyncBanner.h"

namespace wait_sync_banner_test {

using online_race::sBannerPiece;
using online_race::WaitSyncBanner;

// In the table kNORMAL marks the pieces of the banner itself, and kADD the pulsing copy, which
// comes last where it is present.
constexpr auto kNORMAL = _sAttribute::kBLEND_ALPHA;
constexpr auto kADD = _sAttribute::kBLEND_ADD;

struct Case
{
    const char* name;
    // In ms. A step lasts 10 ms and the low seven bits of the step are used: 129 is step 12, 1280
    // is step 128 and so 0 again, and -10 is step -1, which becomes 127.
    int32_t raceClock;
    int32_t count;
    // Only the first count entries are compared; the rest stay zero.
    sBannerPiece pieces[WaitSyncBanner::kMAX_PIECES];
};

// The white band starts at 424 + 4 x step - 32 and is 64 wide, cut to the banner's 424..936. Step
// 12 puts it at 440; step 0 leaves its right half, and step 127 leaves 36 pixels from 900. The u
// values are the offset over 512, as 16 / 512 = 0.03125. The copy grows by 32 x (step / 48)^2
// pixels above and below, and eight times that at each side: step 24 gives 8 and 64, hence 640 x
// 80. Its alpha falls by the same square, 0.75 x 255 cut to 191.
const Case kCASES[] = {
    {"the sweep's start: the band from the left edge, the copy whole and opaque", 0, 3,
     {{424, 352, 32, 64, 0.0f, 0.0625f, 255, kNORMAL, 255},
      {456, 352, 480, 64, 0.0625f, 1.0f, 160, kNORMAL, 255},
      {424, 352, 512, 64, 0.0f, 1.0f, 255, kADD, 255}}},
    {"step 12: the copy 2 pixels out, alpha 0.9375", 129, 4,
     {{424, 352, 16, 64, 0.0f, 0.03125f, 160, kNORMAL, 255},
      {440, 352, 64, 64, 0.03125f, 0.15625f, 255, kNORMAL, 255},
      {504, 352, 432, 64, 0.15625f, 1.0f, 160, kNORMAL, 255},
      {408, 350, 544, 68, 0.0f, 1.0f, 255, kADD, 239}}},
    {"step 24: the copy 8 pixels out, alpha 0.75", 240, 4,
     {{424, 352, 64, 64, 0.0f, 0.125f, 160, kNORMAL, 255},
      {488, 352, 64, 64, 0.125f, 0.25f, 255, kNORMAL, 255},
      {552, 352, 384, 64, 0.25f, 1.0f, 160, kNORMAL, 255},
      {360, 344, 640, 80, 0.0f, 1.0f, 255, kADD, 191}}},
    {"step 48: the copy's last, 32 pixels out and clear", 480, 4,
     {{424, 352, 160, 64, 0.0f, 0.3125f, 160, kNORMAL, 255},
      {584, 352, 64, 64, 0.3125f, 0.4375f, 255, kNORMAL, 255},
      {648, 352, 288, 64, 0.4375f, 1.0f, 160, kNORMAL, 255},
      {168, 320, 1024, 128, 0.0f, 1.0f, 255, kADD, 0}}},
    {"step 49: no copy", 499, 3,
     {{424, 352, 164, 64, 0.0f, 0.3203125f, 160, kNORMAL, 255},
      {588, 352, 64, 64, 0.3203125f, 0.4453125f, 255, kNORMAL, 255},
      {652, 352, 284, 64, 0.4453125f, 1.0f, 160, kNORMAL, 255}}},
    {"step 127: the band runs out at the right edge", 1279, 2,
     {{424, 352, 476, 64, 0.0f, 0.9296875f, 160, kNORMAL, 255},
      {900, 352, 36, 64, 0.9296875f, 1.0f, 255, kNORMAL, 255}}},
    {"1.28 s on: the sweep starts again", 1280, 3,
     {{424, 352, 32, 64, 0.0f, 0.0625f, 255, kNORMAL, 255},
      {456, 352, 480, 64, 0.0625f, 1.0f, 160, kNORMAL, 255},
      {424, 352, 512, 64, 0.0f, 1.0f, 255, kADD, 255}}},
    {"a clock before its origin wraps as the step's low bits", -10, 2,
     {{424, 352, 476, 64, 0.0f, 0.9296875f, 160, kNORMAL, 255},
      {900, 352, 36, 64, 0.9296875f, 1.0f, 255, kNORMAL, 255}}},
};

TEST(WaitSyncBanner, ThePiecesFollowTheSweepAndThePulse)
{
    for (const Case& c : kCASES) {
        SCOPED_TRACE(c.name);
        sBannerPiece got[WaitSyncBanner::kMAX_PIECES] = {};
        // Asserted before the loop, so a wrong count ends the test instead of comparing pieces
        // that were not filled in.
        ASSERT_EQ(WaitSyncBanner::pieces(c.raceClock, got), c.count);
        for (int32_t i = 0; i < c.count; ++i) {
            SCOPED_TRACE("piece " + std::to_string(i));
            const sBannerPiece& want = c.pieces[i];
            EXPECT_EQ(got[i].x, want.x);
            EXPECT_EQ(got[i].y, want.y);
            EXPECT_EQ(got[i].width, want.width);
            EXPECT_EQ(got[i].height, want.height);
            // The texture edges are floats and get a small tolerance; positions, sizes, greys and
            // alphas must match exactly.
            EXPECT_FLOAT_EQ(got[i].u0, want.u0);
            EXPECT_FLOAT_EQ(got[i].u1, want.u1);
            EXPECT_EQ(got[i].grey, want.grey);
            EXPECT_EQ(got[i].mode, want.mode);
            EXPECT_EQ(got[i].alpha, want.alpha);
        }
    }
}

} // namespace wait_sync_banner_test
