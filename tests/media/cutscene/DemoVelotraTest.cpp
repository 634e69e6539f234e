/*
 * Plays generated layout-effect tracks through cDemoVelotra and checks what draw hands back: a
 * list of white wash alphas and a flag for the concentration lines. A frame is played by update
 * and then read by draw, so update has to come first. Glare flashes leave through the static hook
 * cDemoVelotraGlare::flash, which the fixture points at a recorder; tests compare the recorded
 * flashes with the washes that follow.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "media/cutscene/cDemoVelotra.h"
#include "tests/media/cutscene/VelotraTrack.h"
#include "tools/demogen/DemoBytes.h"

namespace {

using demogen::DemoBytes;
using velotratest::VeloObject;
using velotratest::velotraTrack;

// Matrices of the accepted flashes, in call order; the hook takes only a matrix, so its results
// have to live at file scope.
std::vector<_sSerial::_sMatrix34> g_flashes;
bool g_packUp = true; // whether the rival pack is there to flash
bool recordFlash(const _sSerial::_sMatrix34& m)
{
    // A refusal leaves no record, so g_flashes counts accepted flashes alone, and false keeps the
    // glare from starting its wash.
    if (!g_packUp)
        return false;
    g_flashes.push_back(m);
    return true;
}

class DemoVelotraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_flashes.clear();
        g_packUp = true;
        cDemoVelotraGlare::flash = recordFlash;
    }
    void TearDown() override { cDemoVelotraGlare::flash = nullptr; }

    // The white alpha of each frame from..to (the washes of one frame added), drawing `draws`
    // times a frame.
    static std::vector<int32_t> whites(cDemoVelotra& v, int32_t from, int32_t to, int draws = 1)
    {
        std::vector<int32_t> out;
        for (int32_t f = from; f <= to; ++f) {
            v.update(f);
            // Further draws of one frame must neither fire again nor add up: two draws still have
            // to give 128, not 256.
            std::vector<int32_t> washes;
            bool lines = false;
            for (int i = 0; i < draws; ++i)
                v.draw(&washes, &lines);
            int32_t sum = 0;
            for (int32_t a : washes)
                sum += a;
            out.push_back(sum);
        }
        return out;
    }
};

TEST_F(DemoVelotraTest, GlareWashesWhiteTwoFramesAfterFiring)
{
    // One glare fires on frame 50: frames 50 and 51 stay dark, 52 shows 128, then it halves to 64
    // and 32 and is gone on 55.
    const DemoBytes d = velotraTrack(60, {{1, {50}}});
    cDemoVelotra v;
    ASSERT_TRUE(v.load(d.b.data(), d.b.size()));
    EXPECT_EQ(whites(v, 48, 56), (std::vector<int32_t>{0, 0, 0, 0, 128, 64, 32, 0, 0}));
    EXPECT_EQ(g_flashes.size(), 1u);
}

TEST_F(DemoVelotraTest, GlareRefiredRestartsTheWash)
{
    const DemoBytes d = velotraTrack(60, {{1, {50, 51}}});
    cDemoVelotra v;
    ASSERT_TRUE(v.load(d.b.data(), d.b.size()));
    // The firing on 51 replaces the wash that 50 would have shown on 52, so 128 arrives on 53, two
    // frames after the later firing.
    EXPECT_EQ(whites(v, 50, 56, 2), (std::vector<int32_t>{0, 0, 0, 128, 64, 32, 0}));
    EXPECT_EQ(g_flashes.size(), 2u) << "drawing twice a frame fires once";
    g_flashes.clear();
    whites(v, 51, 51);
    EXPECT_TRUE(g_flashes.empty()) << "a frame played again fires nothing";
}

TEST_F(DemoVelotraTest, GlareMatrixMirroredForKindZero)
{
    for (int32_t kind : {0, 1}) {
        g_flashes.clear();
        const DemoBytes d = velotraTrack(4, {{kind, {1}}});
        cDemoVelotra v;
        ASSERT_TRUE(v.load(d.b.data(), d.b.size()));
        whites(v, 0, 2);
        ASSERT_EQ(g_flashes.size(), 1u);
        const _sSerial::_sMatrix34& m = g_flashes[0];
        // The factor 0.066 times the record's scale (10, 20, 30) gives 0.66, 1.32 and 1.98; kind 0
        // turns the sign of x while y and z keep theirs.
        EXPECT_FLOAT_EQ(m.m[0][0], kind == 0 ? -0.66f : 0.66f) << kind;
        EXPECT_FLOAT_EQ(m.m[1][1], 0.066f * 20.0f);
        EXPECT_FLOAT_EQ(m.m[2][2], 0.066f * 30.0f);
        EXPECT_FLOAT_EQ(m.m[0][3], 1.0f);
        EXPECT_FLOAT_EQ(m.m[2][3], 3.0f);
    }
}

TEST_F(DemoVelotraTest, WithoutTheRivalPackNothingFires)
{
    const DemoBytes d = velotraTrack(12, {{1, {2, 6}}});
    {
        cDemoVelotraGlare::flash = nullptr;
        cDemoVelotra v;
        ASSERT_TRUE(v.load(d.b.data(), d.b.size()));
        EXPECT_EQ(whites(v, 0, 9), std::vector<int32_t>(10, 0)) << "no flash hook";
    }
    // The hook is there but the pack is not: no flash and no white wash either.
    cDemoVelotraGlare::flash = recordFlash;
    g_packUp = false;
    cDemoVelotra v;
    ASSERT_TRUE(v.load(d.b.data(), d.b.size()));
    EXPECT_EQ(whites(v, 0, 5), std::vector<int32_t>(6, 0));
    EXPECT_TRUE(g_flashes.empty());
    // A wash already started finishes when the pack goes; none starts while it is gone.
    g_packUp = true;
    const std::vector<int32_t> started = whites(v, 6, 7);
    g_packUp = false;
    // Frame 6 fired while the pack was up, and its 128 is due on 8, after the pack has gone.
    const std::vector<int32_t> finished = whites(v, 8, 11);
    EXPECT_EQ(started, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(finished, (std::vector<int32_t>{128, 64, 32, 0}));
    EXPECT_EQ(g_flashes.size(), 1u);
}

TEST_F(DemoVelotraTest, SeveralGlaresWashTogether)
{
    // Two glares fired on frame 3, one on frame 4: each wash is drawn for itself, so they add.
    const DemoBytes d = velotraTrack(10, {{1, {3}}, {0, {3}}, {1, {4}}});
    cDemoVelotra v;
    ASSERT_TRUE(v.load(d.b.data(), d.b.size()));
    std::vector<std::vector<int32_t>> frames;
    for (int32_t f = 0; f <= 8; ++f) {
        v.update(f);
        std::vector<int32_t> washes;
        bool lines = false;
        v.draw(&washes, &lines);
        frames.push_back(washes);
    }
    // The lists follow object order: on frame 6 the two glares of frame 3 are at 64 while that of
    // frame 4 begins at 128.
    const std::vector<std::vector<int32_t>> want = {
        {}, {}, {}, {}, {}, {128, 128}, {64, 64, 128}, {32, 32, 64}, {32}};
    EXPECT_EQ(frames, want);
}

TEST_F(DemoVelotraTest, ConcentrationLinesOnAlternateFrames)
{
    std::set<int32_t> on;
    for (int32_t f = 0; f <= 15; ++f)
        on.insert(f);
    const DemoBytes d = velotraTrack(20, {{2, on}, {7, {}}});
    cDemoVelotra v;
    ASSERT_TRUE(v.load(d.b.data(), d.b.size()));
    EXPECT_EQ(v.objects[1], nullptr) << "kind 7 makes no object";
    std::vector<int32_t> shown;
    for (int32_t f = 0; f < 20; ++f) {
        v.update(f);
        std::vector<int32_t> washes;
        bool lines = false;
        v.draw(&washes, &lines);
        if (lines)
            shown.push_back(f);
    }
    // Being even is not enough: 6 and 14 are on in the track yet blank, so the pattern repeats
    // every eight frames (0, 2, 4, then 8, 10, 12). From 16 the records are off.
    EXPECT_EQ(shown, (std::vector<int32_t>{0, 2, 4, 8, 10, 12}));
}

TEST_F(DemoVelotraTest, FramesPastTheTrackHoldTheLastRecord)
{
    const DemoBytes d = velotraTrack(4, {{2, {3}}});
    cDemoVelotra v;
    ASSERT_TRUE(v.load(d.b.data(), d.b.size()));
    const auto* lines = static_cast<const cDemoVelotraShuchu*>(v.objects[0].get());
    v.update(4);
    EXPECT_EQ(lines->frame, 4);
    // The frame may reach the count, 4, but the record index stops at 3, so current stays on the
    // last record.
    EXPECT_EQ(lines->current, lines->first + 3 * cDemoVelotraShuchu::kRECORD_BYTES);
    v.update(1000);
    EXPECT_EQ(lines->frame, 4) << "clamped to the frame count";
    v.update(-5);
    EXPECT_EQ(lines->current, lines->first);
    v.unload();
    // Both outputs start with stale values to show that draw resets them even with nothing loaded.
    std::vector<int32_t> washes = {1};
    bool on = true;
    v.draw(&washes, &on);
    EXPECT_TRUE(washes.empty());
    EXPECT_FALSE(on);
}

} // namespace
