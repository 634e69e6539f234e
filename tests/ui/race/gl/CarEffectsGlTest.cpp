// The per-car effect boxes on the GL race rig, driven as the race pack drives them, read back
// against the same run without the boxes (the particle manager and the layout manager run in
// both): the splash at the wheels on the wet night, the glare of the lamps seen from ahead, and
// the muffler flame played once when the car state asks for it.
#include <cmath>

#include "tests/ui/race/gl/ParticleRaceRig.h"

namespace particle_gl {
namespace {

class EffectBoxRaceGl : public ParticleRaceGl
{
protected:
    EffectBoxRaceGl() { boxes = true; }
};

class WetNightEffectBoxRaceGl : public EffectBoxRaceGl
{
protected:
    WetNightEffectBoxRaceGl()
    {
        night = true;
        wet = true;
    }
};

class NightEffectBoxRaceGl : public EffectBoxRaceGl
{
protected:
    NightEffectBoxRaceGl() { night = true; }
};

// Every pixel that differs at all, those darker in some channel, the summed rise per channel.
struct Gain
{
    size_t changed = 0, darker = 0;
    long r = 0, g = 0, b = 0;
    long sumX = 0;
};
Gain gainOf(const std::vector<uint32_t>& on, const std::vector<uint32_t>& off)
{
    Gain g;
    for (size_t i = 0; i < on.size(); ++i) {
        if (on[i] == off[i])
            continue;
        int d[3];
        for (int k = 0; k < 3; ++k)
            d[k] = int((on[i] >> (16 - 8 * k)) & 0xFF) - int((off[i] >> (16 - 8 * k)) & 0xFF);
        ++g.changed;
        g.darker += std::min({d[0], d[1], d[2]}) < 0 ? 1 : 0;
        g.r += d[0];
        g.g += d[1];
        g.b += d[2];
        g.sumX += long(i % gltest::kWindowWidth);
    }
    return g;
}

TEST_F(WetNightEffectBoxRaceGl, WaterRisesAtTheWheels)
{
    const std::vector<int> frames = {10, 20};
    const std::vector<Frame> on = runFrames(true, -1, -1, frames);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<float> carColumn = carX;
    const std::vector<Frame> off = runFrames(false, -1, -1, frames);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(on.size(), frames.size());
    ASSERT_EQ(off.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(frames[i]);
        const Difference d = compare(on[i], off[i]);
        ASSERT_GT(d.pixels, 30u) << "the splash";
        // Pale water over the dark road: every channel rises.
        EXPECT_GT(d.r, d.offR);
        EXPECT_GT(d.g, d.offG);
        EXPECT_GT(d.b, d.offB);
        EXPECT_NEAR(float(d.sumX) / float(d.pixels), carColumn[i], 120.0f) << "at the car";
    }
}

TEST_F(NightEffectBoxRaceGl, TheLitHeadLampsGlareTowardsACameraAhead)
{
    // Without the particle manager, whose lamp trails light the same lamps. The glare's soft
    // dots lie over the lamps' own bright glow, which they cannot brighten further: what they
    // add shows as a faint rise around it, so every changed pixel counts here.
    front = true;
    boxParticles = false;
    const std::vector<int> frames = {8, 16};
    const std::vector<Frame> on = runFrames(true, -1, -1, frames);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<float> carColumn = carX;
    const std::vector<Frame> off = runFrames(false, -1, -1, frames);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(on.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(frames[i]);
        const Gain g = gainOf(on[i], off[i]);
        ASSERT_GT(g.changed, 100u) << "the glare";
        EXPECT_EQ(g.darker, 0u) << "the glare only adds light";
        EXPECT_GT(g.r, 0);
        EXPECT_GT(g.g, 0);
        EXPECT_GT(g.b, 0);
        EXPECT_NEAR(float(g.sumX) / float(g.changed), carColumn[i], 60.0f) << "at the lamps";
    }
}

// The pixels that differ by more than compare's margin within `radius` of a window point given
// from the top, as windowPoint gives it (the frames are read from the bottom row up).
size_t changedNear(const std::vector<uint32_t>& on, const std::vector<uint32_t>& off,
                   const _sSerial::_sVector3d& at, int radius)
{
    const int cx = int(std::lround(at.x)),
              cy = int(gltest::kWindowHeight) - 1 - int(std::lround(at.y));
    size_t n = 0;
    for (int y = std::max(cy - radius, 0);
         y <= std::min(cy + radius, int(gltest::kWindowHeight) - 1); ++y)
        for (int x = std::max(cx - radius, 0);
             x <= std::min(cx + radius, int(gltest::kWindowWidth) - 1); ++x) {
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > radius * radius)
                continue;
            const size_t i = size_t(y) * gltest::kWindowWidth + size_t(x);
            int most = 0;
            for (int k = 0; k < 3; ++k)
                most = std::max(most, std::abs(int((on[i] >> (8 * k)) & 0xFF)
                                               - int((off[i] >> (8 * k)) & 0xFF)));
            n += most > 8 ? 1 : 0;
        }
    return n;
}

// The pixels whose red rises by more than `rise`.
size_t brightenedRed(const std::vector<uint32_t>& on, const std::vector<uint32_t>& off, int rise)
{
    size_t n = 0;
    for (size_t i = 0; i < on.size(); ++i)
        n += int((on[i] >> 16) & 0xFF) - int((off[i] >> 16) & 0xFF) > rise ? 1 : 0;
    return n;
}

TEST_F(EffectBoxRaceGl, TheMufflerFlamesOnceWhenTheCarAsks)
{
    // By night, without the particle manager, seen from behind and low so that the muffler is
    // in view. The puffs are added light going from white to orange: nothing darkens, red rises
    // most and blue least. A second flag after the first run ends starts the flame again, at the
    // muffler once more.
    night = true;
    boxParticles = false;
    rear = true;
    afterFireAt = {10, 37};
    // Before it, while the layout plays (24 frames at 0.96 a frame), the frame after it, and
    // two frames into the second run.
    const std::vector<int> frames = {9, 12, 20, 36, 39};
    const std::vector<Frame> on = runFrames(true, -1, -1, frames);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<_sSerial::_sVector3d> muffler = mufflerAt;
    const std::vector<int32_t> live = flameLive;
    const std::vector<float> metre = mufflerMetre;
    const std::vector<Frame> off = runFrames(false, -1, -1, frames);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(on.size(), frames.size());
    ASSERT_EQ(live.size(), frames.size());
    ASSERT_EQ(muffler.size(), frames.size());
    ASSERT_EQ(metre.size(), frames.size());
    EXPECT_EQ(live[0], 0) << "idle before the flag";
    EXPECT_GT(live[1], 0) << "emitting";
    EXPECT_GT(live[2], 0) << "still playing";
    EXPECT_GT(live[4], 0) << "emitting again";
    EXPECT_EQ(compare(on[0], off[0]).pixels, 0u) << "nothing before the flag";
    for (size_t i : {size_t(1), size_t(2), size_t(4)}) {
        SCOPED_TRACE(frames[i]);
        const Difference d = compare(on[i], off[i]);
        ASSERT_GT(d.pixels, 100u) << "the flame";
        // The newest puffs are born at the muffler; the older ones are thrown back from it.
        EXPECT_GT(changedNear(on[i], off[i], muffler[i], 4), 20u) << "at the muffler";
        // Each puff is at most a quarter of a metre across (2.5 layout units at the effect's
        // tenth): the pixels the flame lights strongly fit in that many such squares.
        const float side = 0.25f * metre[i];
        EXPECT_LE(float(brightenedRed(on[i], off[i], 32)), float(live[i]) * side * side)
            << "puffs of the flame's own size";
        const Gain g = gainOf(on[i], off[i]);
        EXPECT_EQ(g.darker, 0u) << "the flame only adds light";
        EXPECT_GT(g.b, 0);
        EXPECT_GT(g.g, g.b) << "orange, not white";
        EXPECT_GT(g.r, g.g) << "orange, not white";
    }
    // The first puffs of each run, two frames after its flag, have not gone far.
    for (size_t i : {size_t(1), size_t(4)}) {
        SCOPED_TRACE(frames[i]);
        const Difference first = compare(on[i], off[i]);
        ASSERT_GT(first.pixels, 0u);
        EXPECT_NEAR(float(first.sumX) / float(first.pixels), muffler[i].x, 10.0f);
        EXPECT_NEAR(float(gltest::kWindowHeight - 1) - float(first.sumY) / float(first.pixels),
                    muffler[i].y, 10.0f);
    }
    EXPECT_EQ(compare(on[3], off[3]).pixels, 0u) << "hidden after its run";
}

} // namespace
} // namespace particle_gl
