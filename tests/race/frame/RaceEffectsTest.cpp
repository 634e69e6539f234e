// The start countdown's and the time-extended notice's quads, frame by frame, recorded by a sink:
// cells, alpha and scale sequences, sort groups, blend modes and lifetimes.
#include <gtest/gtest.h>

#include <vector>

#include "app/cPetitTask.h"
#include "engine/system/sSystem.h"
#include "race/effect/cEffStartCount.h"
#include "race/effect/cEffTimeExtended.h"
#include "race/effect/sEffectQuad.h"

namespace {

// The sink registers itself for its own lifetime and clears the global at the end instead of
// restoring an earlier sink, so only one may exist at a time. Quads are kept in drawing order,
// which the tests index by.
class Sink : public iEffectQuadSink
{
public:
    Sink() { g_pEffectQuadSink = this; }
    ~Sink() override { g_pEffectQuadSink = nullptr; }
    void quad(const sEffectQuad& q) override { quads.push_back(q); }
    std::vector<sEffectQuad> quads;
};

// One frame as the race's task list runs it: draw, then tick.
std::vector<sEffectQuad> drawFrame(cPetitTask& task, Sink& sink)
{
    // Clearing first makes the result hold this frame's quads alone. Drawing comes before the
    // tick, so a task that asks for deletion in its tick has still been drawn in that frame.
    sink.quads.clear();
    task.onDraw();
    task.onTick();
    return sink.quads;
}

} // namespace

TEST(StartCountEffect, CellsByIndex)
{
    struct Row
    {
        long index;
        float u, v;
    };
    // The four marks share a texture of two by two cells, each half the width and height. Index 9
    // has no cell of its own and falls back to that of index 0.
    const Row rows[] = {{0, 0.5f, 0.5f}, {1, 0.0f, 0.5f}, {2, 0.5f, 0.0f}, {3, 0.0f, 0.0f}, {9, 0.5f, 0.5f}};
    for (const Row& row : rows) {
        cEffStartCount e(row.index);
        EXPECT_FLOAT_EQ(e.u, row.u) << row.index;
        EXPECT_FLOAT_EQ(e.v, row.v) << row.index;
    }
}

TEST(StartCountEffect, TheDigitsAlphaAndScaleSequences)
{
    // The window size is fixed here because the mark is centred on it, at (320, 240).
    _sSystem::ulWindowSizeX = 640;
    _sSystem::ulWindowSizeY = 480;
    Sink sink;
    cEffStartCount digit(3);
    // Main mark alpha: n x 254 / 8 up to n = 7, then a + (int)((-16 - a) x 0.15).
    const int32_t mainAlpha[] = {0, 31, 63, 95, 127, 158, 190, 222, 187, 157, 132, 110};
    // Ring alpha: v x 10 up to 15, then a + (int)(-a x 0.1).
    const int32_t ringAlpha[] = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 135, 122, 110};
    float scale = 0.8f, ring = 0.8f;
    for (int n = 0; n < 19; ++n) {
        const std::vector<sEffectQuad> quads = drawFrame(digit, sink);
        // This has to stop the test on failure, because the two quads are indexed right after it.
        // The ring is drawn before the mark.
        ASSERT_EQ(quads.size(), 2u) << "a digit has one ring";
        const sEffectQuad& r = quads[0];
        const sEffectQuad& m = quads[1];
        EXPECT_EQ(r.sortGroup, 129);
        EXPECT_EQ(r.blendMode, 1u);
        EXPECT_EQ(r.alpha, ringAlpha[n]) << "ring at " << n;
        EXPECT_EQ(m.sortGroup, 128);
        EXPECT_EQ(m.blendMode, 0u);
        // The mark's table covers 12 frames and the ring's covers 19, so the later frames check
        // the ring's alpha only.
        if (n < 12) {
            EXPECT_EQ(m.alpha, mainAlpha[n]) << "mark at " << n;
        }
        // The expected scales are advanced before the comparison, since the first quad is already
        // one step on: 0.8 + 0.7 x 0.075 = 0.8525 for the mark and 0.8 + 1.7 x 0.1 = 0.97 for the
        // ring.
        scale += (1.5f - scale) * 0.075f;
        ring += (2.5f - ring) * 0.1f;
        EXPECT_NEAR(m.x1 - m.x0, 2.0f * 128.0f * scale, 1e-3f);
        EXPECT_NEAR(r.y1 - r.y0, 2.0f * 128.0f * ring, 1e-3f);
        EXPECT_FLOAT_EQ((m.x0 + m.x1) * 0.5f, 320.0f);
        EXPECT_FLOAT_EQ((m.y0 + m.y1) * 0.5f, 240.0f);
        EXPECT_FLOAT_EQ(m.u0, 0.0f);
        EXPECT_FLOAT_EQ(m.u1, 0.5f);
    }
}

TEST(StartCountEffect, ASmallRingAlphaStaysAndTheGoHasThreeStaggeredRings)
{
    Sink sink;
    cEffStartCount go(0);
    std::vector<size_t> counts;
    for (int n = 0; n < 61; ++n) {
        counts.push_back(drawFrame(go, sink).size());
        EXPECT_EQ(go.isDeleteRequested(), n == 60) << "61 ticks";
    }
    // One mark and one ring at first, then another ring at frames 7 and 14.
    EXPECT_EQ(counts[0], 2u);
    EXPECT_EQ(counts[7], 3u);
    EXPECT_EQ(counts[14], 4u);
    // Decay by (int)(-a x 0.1) stops below 10.
    EXPECT_GT(go.ringAlpha[0], 0);
    // At 9 the step is (int)(-0.9), which is 0, so the ring keeps a faint alpha instead of
    // reaching 0.
    EXPECT_LT(go.ringAlpha[0], 10);
    EXPECT_EQ(go.alpha, 0) << "an alpha of 3 or less is 0";
}

TEST(TimeExtendedEffect, SequencesBlinkAndLifetime)
{
    _sSystem::ulWindowSizeX = 640;
    Sink sink;
    cEffTimeExtended e;
    float gx = 1.0f, gy = 1.0f, fx = 1.0f, fy = 1.0f;
    int32_t ga = 254, fa = 254;
    for (int n = 0; n < 121; ++n) {
        const std::vector<sEffectQuad> quads = drawFrame(e, sink);
        // The notice is steady for 30 frames and then follows bit 2 of the frame number: shown in
        // 30 and 31, hidden from 32 to 35, shown from 36 to 39, and so on.
        const bool steady = n < 30 || (n & 4) != 0;
        ASSERT_EQ(quads.size(), steady ? 3u : 2u) << "frame " << n;
        // The glow and the flash come last, so their indices move up by one whenever the steady
        // quad is drawn before them.
        size_t k = 0;
        if (steady) {
            EXPECT_EQ(quads[0].sortGroup, 128);
            EXPECT_EQ(quads[0].alpha, 254);
            EXPECT_FLOAT_EQ(quads[0].x1 - quads[0].x0, 448.0f);
            EXPECT_FLOAT_EQ(quads[0].y1 - quads[0].y0, 28.0f);
            k = 1;
        }
        const sEffectQuad& glow = quads[k];
        const sEffectQuad& flash = quads[k + 1];
        EXPECT_EQ(glow.sortGroup, 129);
        EXPECT_EQ(glow.blendMode, 1u);
        EXPECT_EQ(flash.sortGroup, 130);
        // The running alpha heads for -16 while the drawn one is held at 0. The test therefore
        // keeps the unclamped value, or later steps would drift from the effect's own.
        EXPECT_EQ(glow.alpha, ga < 0 ? 0 : ga) << "glow at " << n;
        EXPECT_EQ(flash.alpha, fa < 0 ? 0 : fa) << "flash at " << n;
        EXPECT_NEAR(glow.x1 - glow.x0, 448.0f * gx, 1e-2f);
        EXPECT_NEAR(flash.y1 - flash.y0, 32.0f * fy, 1e-2f);
        EXPECT_FLOAT_EQ(flash.v0, 0.5f);
        EXPECT_FLOAT_EQ(glow.v1, 0.4375f);
        EXPECT_FLOAT_EQ((glow.y0 + glow.y1) * 0.5f, 256.0f);
        EXPECT_FLOAT_EQ((glow.x0 + glow.x1) * 0.5f, 320.0f);
        gx += (3.5f - gx) * 0.2f;
        gy += (2.0f - gy) * 0.2f;
        // The cast truncates towards zero: from 254 the glow's step is (int)(-27.0), giving 227,
        // and the flash's is (int)(-16.2), giving 238.
        ga += int32_t(float(-16 - ga) * 0.1f);
        fx += (2.0f - fx) * 0.1f;
        fy += (2.0f - fx) * 0.1f;
        fa += int32_t(float(-16 - fa) * 0.06f);
        EXPECT_EQ(e.isDeleteRequested(), n == 120) << "121 ticks";
    }
}

TEST(TimeExtendedEffect, TwoNoticesKeepTheirOwnTiming)
{
    Sink sink;
    cPetitTaskManager tasks;
    tasks.initialize();
    auto* first = new cEffTimeExtended();
    tasks.addTail(first);
    // The first notice gets ten ticks alone and then one together with the second, so the counters
    // must read 11 and 1. A counter shared between them would make the two equal.
    for (int i = 0; i < 10; ++i)
        tasks.tick();
    auto* second = new cEffTimeExtended();
    tasks.addTail(second);
    tasks.tick();
    EXPECT_EQ(first->frame, 11);
    EXPECT_EQ(second->frame, 1);
    EXPECT_FLOAT_EQ(first->x, second->x);
    EXPECT_FLOAT_EQ(first->y, second->y);
    tasks.terminate();
}

TEST(EffectResources, MissingFilesLeaveTheEffectsWithoutATexture)
{
    // Loading must come through the absent files without a crash. Drawing afterwards still hands
    // over the mark and one ring.
    cEffStartCount::loadResource();
    cEffTimeExtended::loadResource();
    EXPECT_FALSE(cEffStartCount::isLoaded()) << "no ./data/EFFECT here";
    EXPECT_EQ(cEffTimeExtended::pTex, nullptr);
    Sink sink;
    cEffStartCount go(0);
    go.onDraw();
    EXPECT_EQ(sink.quads.size(), 2u) << "drawn without a texture all the same";
}
