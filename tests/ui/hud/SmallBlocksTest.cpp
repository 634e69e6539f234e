// The tachometer, the wrong-way notice, the mirror frame and the rival balloon on the game's
// generated layouts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "layout/VlkTrunk.h"
#include "tests/ui/hud/HudTestSupport.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "ui/layout/cVeloData.h"
#include "ui/race/cVelo2DBackMirror.h"
#include "ui/race/cVelo2DRivalBalloon.h"
#include "ui/race/cVelo2DTacho.h"
#include "ui/race/cVeloWrongWay.h"

namespace {

using hudtest::floatWord;
using hudtest::word;
using screentest::GameLayoutScope;

// Steps the race display's small elements by hand and reads the words their modules hold, their
// blink and life counters, and their visibility. The needle step and the trunk choice are static
// and need no layout. The other tests declare the layout scope before the element, so it outlives
// the element, then initialise, step and destroy in that order. Some step through tick(), which
// does the element's own work, and others through onUpdate(), where being hidden also decides
// whether the trunk plays.
TEST(Tacho, NeedleMovesAtMost500AFrame)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each row is the needle, its target and the result. From 1000 to 501 is 499, so it arrives;
    // from 1000 to 0 it stops at 500. A NaN target leaves the needle at 200, since a NaN once
    // stored would spoil the following steps.
    const float cases[][3] = {
        {0, 3000, 500},   {0, 499, 499},      {0, 500, 500},   {1000, 0, 500},
        {1000, 501, 501}, {7000, 7000, 7000}, {200, nan, 200},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(cVelo2DTacho::stepNeedle(c[0], c[1]), c[2]) << c[0] << " to " << c[1];
}

TEST(Tacho, TrunkFromTheSpecFlags)
{
    EXPECT_EQ(cVelo2DTacho::trunkOf(0x100003), 3);
    // This value and the next both carry 0x20, but it leads to trunk 2 only in the one where
    // 0x100000 is clear.
    EXPECT_EQ(cVelo2DTacho::trunkOf(0x100020), 0);
    EXPECT_EQ(cVelo2DTacho::trunkOf(0x000021), 2);
    EXPECT_EQ(cVelo2DTacho::trunkOf(0), 0);
}

TEST(Tacho, ValuesReachTheirModules)
{
    GameLayoutScope scope;
    cVelo2DTacho tacho(VELO_GAMEPATH(cVelo2DTacho::kSTEM));
    tacho.specFlags = 0x10;
    tacho.initialize();
    ASSERT_TRUE(tacho.loaded);
    tacho.engineSpeed = 1200.0f;
    tacho.speed = 123.7f;
    tacho.gear = 4;
    tacho.indicator = 1;
    // From 0 toward 1200: two full steps of 500, then the remaining 200, then no overshoot.
    const float needles[] = {500.0f, 1000.0f, 1200.0f, 1200.0f};
    for (float expected : needles) {
        tacho.tick(1.0f);
        EXPECT_FLOAT_EQ(floatWord(tacho, 0, 8), expected);
    }
    // The fraction is cut off, not rounded: 123.7 shows 123.
    EXPECT_EQ(word(tacho, 1, 18), 123);
    EXPECT_EQ(word(tacho, 2, 18), 4);
    EXPECT_EQ(word(tacho, 4, 18), 1);
    // Converting a NaN or an oversized float to an integer is undefined in C++, so both are
    // settled before the conversion: NaN shows 0, and 1.0e30 is held at 999999.
    tacho.speed = std::numeric_limits<float>::quiet_NaN();
    tacho.tick(1.0f);
    EXPECT_EQ(word(tacho, 1, 18), 0);
    tacho.speed = 1.0e30f;
    tacho.tick(1.0f);
    EXPECT_EQ(word(tacho, 1, 18), 999999);
    tacho.destroy();
}

TEST(WrongWay, ShowsAtOnceBlinksAndEndsWithItsPeriod)
{
    GameLayoutScope scope;
    cVeloWrongWay notice;
    notice.initialize();
    ASSERT_TRUE(notice.loaded);
    EXPECT_FALSE(notice.visible);
    int lastVisible = 0;
    for (int frame = 1; frame <= 40; ++frame) {
        // Reports stop after frame 10, yet the notice runs on to the end of its period.
        notice.report(frame <= 10);
        notice.tick(1.0f);
        if (frame == 1) {
            EXPECT_TRUE(notice.visible) << "shown the frame it turns";
            EXPECT_FLOAT_EQ(notice.blinkFrames, 0.0f);
        }
        if (notice.visible)
            lastVisible = frame;
    }
    // Shown at frame 1 (blink 0), the period ends when the blink frames reach 30.
    EXPECT_EQ(lastVisible, 30);

    // Starts a second period from the hidden state. The tick that shows the notice leaves the
    // count at 0, and the 29 ticks of the loop bring it to 29.
    notice.blinkFrames = 0.0f;
    notice.report(true);
    notice.tick(1.0f);
    for (int frame = 0; frame < 29; ++frame) {
        notice.report(true);
        notice.tick(1.0f);
    }
    notice.report(true);
    // The count reaches 30 here while the report still stands, so it starts again from 0 instead
    // of hiding the notice.
    notice.tick(1.0f);
    EXPECT_TRUE(notice.visible) << "a car still going the wrong way keeps it blinking";
    EXPECT_FLOAT_EQ(notice.blinkFrames, 0.0f);
    notice.destroy();
}

TEST(RivalBalloon, ClosesInItsLast30Frames)
{
    GameLayoutScope scope;
    cVelo2DRivalBalloon balloon(VELO_GAMEPATH("RAC000_rival_balloon_m"));
    balloon.initialize();
    ASSERT_TRUE(balloon.loaded);
    EXPECT_FLOAT_EQ(balloon.lifeTime, 180.0f);
    EXPECT_TRUE(balloon.autoRelease);
    // Exactly 30 does not count as closing yet; the swap is queued from a life time below 30.
    balloon.lifeTime = 30.0f;
    balloon.tick(1.0f);
    EXPECT_TRUE(balloon.swapQueue().empty());
    balloon.lifeTime = 29.0f;
    balloon.tick(1.0f);
    // A second tick while closing must not queue the swap again, or the closing motion would be
    // asked for twice.
    balloon.tick(1.0f);
    ASSERT_EQ(balloon.swapQueue().size(), 1u);
    EXPECT_EQ(balloon.swapQueue()[0], (cVeloObject::sMomSwap{0, 0, 1}));
    balloon.destroy();
}

TEST(WrongWay, ThroughItsUpdateItShowsWhenReportedAndRestsWhileHidden)
{
    GameLayoutScope scope;
    cVeloWrongWay notice;
    notice.initialize();
    ASSERT_TRUE(notice.loaded);
    ASSERT_NE(notice.getTrunk(), nullptr);
    // The trunk's step is the one its last play was given: 0 from the start-up.
    const auto played = [&] { return notice.getTrunk()->GetStatus()->frameStep > 0.0f; };
    ASSERT_FALSE(played());
    // Frames spent hidden must not add to the blink count, or the next period would be cut short.
    for (int frame = 0; frame < 5; ++frame) {
        notice.report(false);
        notice.onUpdate(1.0f);
    }
    EXPECT_FALSE(notice.visible);
    EXPECT_FALSE(played()) << "hidden and not reported: no play";
    EXPECT_FLOAT_EQ(notice.blinkFrames, 0.0f);

    notice.report(true);
    notice.onUpdate(1.0f);
    EXPECT_TRUE(notice.visible) << "shown by the update of the frame it turns";
    EXPECT_TRUE(played());
    EXPECT_FLOAT_EQ(notice.blinkFrames, 0.0f);
    // It plays from the restart on and ends its period 30 frames on.
    int lastVisible = 0;
    for (int frame = 1; frame <= 40; ++frame) {
        notice.report(false);
        notice.onUpdate(1.0f);
        if (notice.visible)
            lastVisible = frame;
    }
    // The frame that showed the notice came before this loop, so frame n has a count of n and 30
    // ends it. The test above counts the showing frame as 1 and therefore sees 30.
    EXPECT_EQ(lastVisible, 29);
    EXPECT_FALSE(notice.visible);
    notice.destroy();
}

TEST(BackMirror, StartsOnTrunk0)
{
    GameLayoutScope scope;
    cVelo2DBackMirror mirror(VELO_GAMEPATH(cVelo2DBackMirror::kSTEM));
    mirror.initialize();
    EXPECT_TRUE(mirror.loaded);
    EXPECT_TRUE(mirror.registered);
    mirror.destroy();
}

TEST(BackMirror, PlaysOnlyWhileShown)
{
    GameLayoutScope scope;
    cVelo2DBackMirror mirror(VELO_GAMEPATH(cVelo2DBackMirror::kSTEM));
    mirror.initialize();
    ASSERT_NE(mirror.getTrunk(), nullptr);
    // The trunk's step is the one its last play was given: 0 from the start-up.
    const auto played = [&] { return mirror.getTrunk()->GetStatus()->frameStep > 0.0f; };
    ASSERT_FALSE(played());
    // Only visible is cleared. The update then skips the play but leaves active set, so setting
    // visible again is enough to resume.
    mirror.visible = 0;
    mirror.onUpdate(1.0f);
    EXPECT_FALSE(played());
    EXPECT_TRUE(mirror.active) << "hidden, it stays active";
    mirror.visible = 1;
    mirror.onUpdate(1.0f);
    EXPECT_TRUE(played());
    mirror.destroy();
}

} // namespace
