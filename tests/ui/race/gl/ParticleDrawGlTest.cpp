// The particles drawn from scripted car states, read back against the run without the manager.
//
// The day frame is bright: green is at 255 on half the pixels and blue on a half, about
// (171, 249, 224) on average. The course programs light nothing (vertex colour times texture,
// about (90, 203, 168) on average in the frame buffer); the final stretch to the window, whose
// flags the dry course sets to add the course specular map and apply the gamma curve c (2 - c),
// adds that map whole, and the generated course's mirrored sky fills it at about (24, 36, 48).
// Light added there barely shows, so the day cases count every changed pixel where they look
// for faint additions, and the smoke is read back by night.
#include "tests/ui/race/gl/ParticleRaceRig.h"

using particle_gl::ParticleRaceGl;
TEST_F(ParticleRaceGl, AStraightRunDrawsNothing)
{
    // From the first frame on: with packets of equal keys drawn in queueing order, the
    // manager's first frames change no pixel either.
    const std::vector<int> frames = {0, 1, 2, 9, 12, 30};
    const std::vector<Frame> on = runFrames(true, -1, -1, frames);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<Frame> off = runFrames(false, -1, -1, frames);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(on.size(), frames.size());
    ASSERT_EQ(off.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(frames[i]);
        EXPECT_EQ(compare(on[i], off[i]).pixels, 0u);
    }
}

TEST_F(ParticleRaceGl, AWallScrapeThrowsSparksAtTheScrapePoint)
{
    // The scrape begins in frame 10: its seeds are simulated beside the frame and their streaks
    // drawn in the next one, from the contact point on the car's front corner. There the frame
    // is near white (red about 250, green and blue 255), so the first streaks add a few levels
    // of red only; from the frame after, they have flown over darker pixels.
    const std::vector<int> frames = {9, 11, 12, 14};
    const std::vector<Frame> on = runFrames(true, 10, -1, frames);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<uint32_t> vertices = sparkVertices;
    const std::vector<float> carColumn = carX;
    const std::vector<Frame> off = runFrames(false, 10, -1, frames);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(on.size(), frames.size());
    ASSERT_EQ(off.size(), frames.size());
    EXPECT_EQ(vertices[0], 0u) << "no sparks before the scrape";
    EXPECT_GT(vertices[1], 0u) << "the scrape's streaks drawn the frame after it begins";
    EXPECT_EQ(on[0], off[0]) << "nothing before the scrape";
    {
        SCOPED_TRACE(frames[1]);
        size_t changed = 0, darker = 0;
        long red = 0, sumX = 0;
        for (size_t i = 0; i < on[1].size(); ++i) {
            if (on[1][i] == off[1][i])
                continue;
            ++changed;
            int lowest = 255;
            for (int shift : {0, 8, 16})
                lowest = std::min(lowest, int((on[1][i] >> shift) & 0xFF) - int((off[1][i] >> shift) & 0xFF));
            darker += lowest < 0 ? 1 : 0;
            red += long((on[1][i] >> 16) & 0xFF) - long((off[1][i] >> 16) & 0xFF);
            sumX += long(i % gltest::kWindowWidth);
        }
        ASSERT_GT(changed, 100u) << "the first streaks";
        EXPECT_EQ(darker, 0u) << "sparks only add light";
        EXPECT_GT(red, long(changed)) << "red, more than a level a pixel";
        EXPECT_GT(float(sumX) / float(changed), carColumn[1]) << "at the scrape point";
    }
    for (size_t i = 2; i < frames.size(); ++i) {
        SCOPED_TRACE(frames[i]);
        const Difference d = compare(on[i], off[i]);
        ASSERT_GT(d.pixels, 10u) << "sparks";
        // Yellow-white heads fading to red tails, added to the frame: red rises most.
        EXPECT_GT(d.r, d.offR) << "sparks add light";
        EXPECT_GE(d.r + d.g + d.b, d.offR + d.offG + d.offB) << "sparks add light";
        EXPECT_GT(d.r - d.offR, std::max(d.b, d.offB) - std::min(d.b, d.offB)) << "red leads";
        // The front right corner: right of the car on the window.
        EXPECT_GT(float(d.sumX) / float(d.pixels), carColumn[i]) << "at the scrape point";
    }
}

namespace {

// Road pixels below the middle of the window that the run with the manager darkens by more than
// 24 in green and blue.
size_t darkerRoad(const std::vector<uint32_t>& on, const std::vector<uint32_t>& off)
{
    size_t darker = 0;
    for (size_t i = 0; i < on.size(); ++i) {
        const size_t y = i / gltest::kWindowWidth;
        if (y < gltest::kWindowHeight / 2 && (on[i] & 0xFF) + 24 < (off[i] & 0xFF)
            && ((on[i] >> 8) & 0xFF) + 24 < ((off[i] >> 8) & 0xFF))
            ++darker;
    }
    return darker;
}

} // namespace

TEST_F(ParticleRaceGl, ASlidingCarLeavesDarkTyreMarksAndAStraightRunNone)
{
    // The rear tyres slide from frame 4: their marks lie on the road behind the car, below it
    // in the window (which follows the car).
    const std::vector<int> frames = {10, 24};
    const std::vector<Frame> on = runFrames(true, -1, 4, frames);
    ASSERT_FALSE(HasFatalFailure());
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(frames[i]);
        EXPECT_GT(liveSmoke[i], 0u) << "the sliding wheels' smoke";
        EXPECT_TRUE(reducedPass[i]) << "the reduced pass on while smoke lives";
    }
    const std::vector<Frame> off = runFrames(false, -1, 4, frames);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(on.size(), frames.size());
    ASSERT_EQ(off.size(), frames.size());
    const size_t early = darkerRoad(on[0], off[0]), late = darkerRoad(on[1], off[1]);
    EXPECT_GT(early, 100u) << "dark tyre marks";
    EXPECT_GT(late, 100u) << "the marks stay";
    // Without a slide the marks have no strength: no road darkens.
    const std::vector<Frame> straight = runFrames(true, -1, -1, frames);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(straight.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(frames[i]);
        EXPECT_EQ(darkerRoad(straight[i], off[i]), 0u);
    }
}

namespace {

// The dry night: a darker frame, on which the sliding wheels' smoke shows.
class NightParticleRaceGl : public ParticleRaceGl
{
protected:
    NightParticleRaceGl() { night = true; }
};

} // namespace

TEST_F(NightParticleRaceGl, ASlidingCarsSmokeRisesBehindIt)
{
    // Seen from low ahead of the car, looking back: the rear tyres slide from frame 4 and their
    // smoke rises behind the car over the horizon (the upper half of the window), where the
    // tyre marks on the road cannot be.
    front = true;
    const std::vector<int> frames = {40};
    const std::vector<Frame> on = runFrames(true, -1, 4, frames);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<uint32_t> smoke = liveSmoke;
    const std::vector<Frame> off = runFrames(false, -1, 4, frames);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(on.size(), frames.size());
    ASSERT_EQ(off.size(), frames.size());
    EXPECT_GT(smoke[0], 50u) << "the sliding wheels' smoke";
    size_t upper = 0, brighter = 0;
    long rise[3] = {0, 0, 0};
    for (size_t i = 0; i < on[0].size(); ++i) {
        if (i / gltest::kWindowWidth < gltest::kWindowHeight / 2)
            continue;
        int d[3], lo = 255, hi = 0;
        for (int k = 0; k < 3; ++k) {
            d[k] = int((on[0][i] >> (16 - 8 * k)) & 0xFF) - int((off[0][i] >> (16 - 8 * k)) & 0xFF);
            lo = std::min(lo, d[k]);
            hi = std::max(hi, std::abs(d[k]));
        }
        if (hi <= 8)
            continue;
        ++upper;
        brighter += lo > 0 ? 1 : 0;
        for (int k = 0; k < 3; ++k)
            rise[k] += d[k];
    }
    ASSERT_GT(upper, 40u) << "smoke over the horizon";
    EXPECT_GT(brighter * 4, upper * 3) << "pale smoke over the night sky";
    // Grey: no channel rises far ahead of the others.
    const long most = std::max({rise[0], rise[1], rise[2]}), least = std::min({rise[0], rise[1], rise[2]});
    EXPECT_GT(least, 0);
    EXPECT_LT(most - least, long(upper) * 6) << "grey smoke";
}

namespace {

// The wet night: rain falls and the lamps are lit.
class WetNightParticleRaceGl : public ParticleRaceGl
{
protected:
    WetNightParticleRaceGl()
    {
        night = true;
        wet = true;
    }
};

struct Halves
{
    size_t upper = 0, lower = 0, strong = 0;
};

// Differing pixels by window half, and those the run with the manager brightens by more than 60
// in every channel.
Halves brighter(const std::vector<uint32_t>& on, const std::vector<uint32_t>& off)
{
    Halves h;
    for (size_t i = 0; i < on.size(); ++i) {
        int up = 255;
        bool differs = false;
        for (int shift : {0, 8, 16}) {
            const int d = int((on[i] >> shift) & 0xFF) - int((off[i] >> shift) & 0xFF);
            up = std::min(up, d);
            differs = differs || std::abs(d) > 8;
        }
        if (!differs)
            continue;
        (i / gltest::kWindowWidth < gltest::kWindowHeight / 2 ? h.lower : h.upper) += 1;
        h.strong += up > 60 ? 1 : 0;
    }
    return h;
}

} // namespace

TEST_F(WetNightParticleRaceGl, RainStreaksFallOverTheWholeWindow)
{
    const std::vector<int> frames = {2, 12};
    const std::vector<Frame> on = runFrames(true, -1, -1, frames);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<Frame> off = runFrames(false, -1, -1, frames);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(on.size(), frames.size());
    ASSERT_EQ(off.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(frames[i]);
        const Difference d = compare(on[i], off[i]);
        const Halves h = brighter(on[i], off[i]);
        // Sixteen drops a frame between the near plane and a hundredth of the way to the far
        // one, over the whole view: streaks in both halves of the window.
        EXPECT_GT(h.upper, 20u) << "rain above";
        EXPECT_GT(h.lower, 20u) << "rain below";
        // Faint white (alpha 0x33): every channel rises, none by much.
        EXPECT_GT(d.r, d.offR);
        EXPECT_GT(d.g, d.offG);
        EXPECT_GT(d.b, d.offB);
        EXPECT_LT(h.strong, d.pixels / 4) << "faint streaks";
    }
}

TEST_F(WetNightParticleRaceGl, BrakingLeavesRedLightTrailsBehindTheTailLamps)
{
    // A camera left behind as the car drives away: while it brakes, its tail lamp draws a red
    // trail (a chase camera keeps the lamp still on the window, and a trail grows only by steps
    // of 10 pixels there). Against the same run without the brake, the manager on in both: the
    // rain falls alike (the same seed), the lamps' own glow differs as well, so the trail is
    // counted by the pixels where red rises ahead of green and blue.
    fixedView = true;
    brakeFrom = 4;
    const std::vector<int> frames = {16, 20};
    const std::vector<Frame> on = runFrames(true, -1, -1, frames);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<float> carColumn = carX;
    brakeFrom = -1;
    const std::vector<Frame> unbraked = runFrames(true, -1, -1, frames);
    ASSERT_FALSE(HasFatalFailure());
    fixedView = false;
    ASSERT_EQ(on.size(), frames.size());
    ASSERT_EQ(unbraked.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(frames[i]);
        size_t red = 0;
        long sumX = 0;
        for (size_t k = 0; k < on[i].size(); ++k) {
            int d[3];
            for (int c = 0; c < 3; ++c)
                d[c] = int((on[i][k] >> (16 - 8 * c)) & 0xFF) - int((unbraked[i][k] >> (16 - 8 * c)) & 0xFF);
            if (d[0] > 8 && d[0] > d[1] + 8 && d[0] > d[2] + 8) {
                ++red;
                sumX += long(k % gltest::kWindowWidth);
            }
        }
        ASSERT_GT(red, 50u) << "a red trail";
        EXPECT_NEAR(float(sumX) / float(red), carColumn[i], 60.0f) << "behind the car";
    }
}
