#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "media/cutscene/cDemoVelotra.h"
#include "tools/demogen/DemoBytes.h"

namespace {

using demogen::DemoBytes;

struct VeloObject
{
    int32_t kind;
    std::set<int32_t> on; // frames whose record fires or shows
};

// A track of `frames` frames; glare records at (1, 2, 3), identity rotation, scale (10, 20, 30).
DemoBytes velotraTrack(int32_t frames, const std::vector<VeloObject>& objects)
{
    DemoBytes d;
    d.i32(frames).i32(int32_t(objects.size()));
    const size_t table = d.here();
    for (size_t o = 0; o < objects.size(); ++o)
        d.u32(0);
    for (size_t o = 0; o < objects.size(); ++o) {
        d.patch(table + 4 * o, d.here());
        d.i32(objects[o].kind);
        for (int32_t f = 0; f < frames; ++f) {
            const uint32_t on = objects[o].on.count(f) != 0 ? 1 : 0;
            if (objects[o].kind == 2)
                d.u32(on);
            else if (objects[o].kind <= 1)
                d.floats({1, 2, 3, 0, 0, 0, 1, 10, 20, 30}).u32(on);
        }
    }
    return d;
}

std::vector<_sSerial::_sMatrix34> g_flashes;
void recordFlash(const _sSerial::_sMatrix34& m)
{
    g_flashes.push_back(m);
}

class DemoVelotraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_flashes.clear();
        cDemoVelotraGlare::flash = recordFlash;
    }
    void TearDown() override { cDemoVelotraGlare::flash = nullptr; }

    // The white alpha of each frame from..to, drawing `draws` times a frame.
    static std::vector<int32_t> whites(cDemoVelotra& v, int32_t from, int32_t to, int draws = 1)
    {
        std::vector<int32_t> out;
        for (int32_t f = from; f <= to; ++f) {
            v.update(f);
            int32_t alpha = 0;
            bool lines = false;
            for (int i = 0; i < draws; ++i)
                v.draw(&alpha, &lines);
            out.push_back(alpha);
        }
        return out;
    }
};

TEST_F(DemoVelotraTest, GlareWashesWhiteTwoFramesAfterFiring)
{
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
        EXPECT_FLOAT_EQ(m.m[0][0], kind == 0 ? -0.66f : 0.66f) << kind;
        EXPECT_FLOAT_EQ(m.m[1][1], 0.066f * 20.0f);
        EXPECT_FLOAT_EQ(m.m[2][2], 0.066f * 30.0f);
        EXPECT_FLOAT_EQ(m.m[0][3], 1.0f);
        EXPECT_FLOAT_EQ(m.m[2][3], 3.0f);
    }
}

TEST_F(DemoVelotraTest, WithoutTheRivalSceneNothingFires)
{
    cDemoVelotraGlare::flash = nullptr;
    const DemoBytes d = velotraTrack(10, {{1, {2}}});
    cDemoVelotra v;
    ASSERT_TRUE(v.load(d.b.data(), d.b.size()));
    EXPECT_EQ(whites(v, 0, 9), std::vector<int32_t>(10, 0));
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
        int32_t alpha = 0;
        bool lines = false;
        v.draw(&alpha, &lines);
        if (lines)
            shown.push_back(f);
    }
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
    EXPECT_EQ(lines->current, lines->first + 3 * cDemoVelotraShuchu::kRECORD_BYTES);
    v.update(1000);
    EXPECT_EQ(lines->frame, 4) << "clamped to the frame count";
    v.update(-5);
    EXPECT_EQ(lines->current, lines->first);
    v.unload();
    int32_t alpha = 1;
    bool on = true;
    v.draw(&alpha, &on);
    EXPECT_EQ(alpha, 0);
    EXPECT_FALSE(on);
}

} // namespace
