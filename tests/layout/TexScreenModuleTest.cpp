// The textured screen module without GL: the corner tracks and their one-frame lag, the scroll
// window and the wrap of the texture coordinates, a paused frame, the corner colours and the
// leaf's colour, the attribute and sort group of the draw, the texel scaling, and the failures
// (no texture, a missing corner list, a state code outside the table).
#include <gtest/gtest.h>

#include "layout/adaptor/OvAttribute.h"
#include "layout/momentum/vlmTexScreen.h"
#include "tests/layout/ModuleTestSupport.h"

namespace texscreentest {
namespace {

using layoutgen::TexScreenParams;
using moduletest::EngineVertex;

class TexScreenModule : public moduletest::ModuleRig
{
protected:
    _vlmTexScreen* start(const TexScreenParams& p)
    {
        load(layoutgen::paramMom(611, layoutgen::texScreenBlock(p)));
        return make<_vlmTexScreen>();
    }
};

TexScreenParams square()
{
    TexScreenParams p;
    p.anchorMode = 2; // screen space, no offset
    const float xs[4] = {-10, -10, 10, 10}, ys[4] = {10, -10, 10, -10};
    for (int k = 0; k < 4; ++k) {
        p.corners[k].x0 = p.corners[k].x1 = xs[k];
        p.corners[k].y0 = p.corners[k].y1 = ys[k];
    }
    return p;
}

TEST(TexScreenTrack, MovesLinearlyOneFrameLateAndHoldsItsTargetAfterTheEnd)
{
    // Move times 10 and 20, a step of 1 a frame: x0 up to t = 11, then (x1 - x0) / 10 a frame,
    // 9/10 of the way at t = 20, x1 from t = 21.
    _vlmTexScreen::Track track{};
    const float from[4] = {0, 0, 0, 0}, to[4] = {100, 50, 0, 0};
    track.active = 1;
    for (int i = 0; i < 4; ++i) {
        track.start[i] = track.current[i] = from[i];
        track.target[i] = to[i];
    }
    track.startTime = 10;
    track.endTime = 20;
    track.duration = 10;
    track.remaining = 10.0f;
    const struct
    {
        int32_t t;
        float x;
    } cases[] = {{0, 0}, {10, 0}, {11, 0}, {12, 10}, {15, 40}, {20, 90}, {21, 100}, {30, 100}};
    const auto* c = std::begin(cases);
    for (int32_t t = 0; t <= 30; ++t) {
        _vlmTexScreen::UpdateTrack(track, t, 1.0f);
        if (c != std::end(cases) && c->t == t) {
            EXPECT_FLOAT_EQ(track.current[0], c->x) << "t " << t;
            EXPECT_FLOAT_EQ(track.current[1], c->x / 2.0f) << "t " << t;
            ++c;
        }
    }
    EXPECT_EQ(track.active, 0u);

    // A window whose end is not after its start never moves.
    _vlmTexScreen::Track still{};
    still.startTime = 5;
    still.endTime = 5;
    still.start[0] = still.current[0] = 3.0f;
    still.target[0] = 9.0f;
    still.active = 0;
    _vlmTexScreen::UpdateTrack(still, 100, 1.0f);
    EXPECT_FLOAT_EQ(still.current[0], 3.0f);
}

TEST(TexScreenScroll, ScrollsOutsideItsWindowAndAllTheTimeWithEndMinusOne)
{
    const struct
    {
        int32_t t, start, end;
        bool scrolls;
    } cases[] = {
        {4, 5, 10, true},  {5, 5, 10, false}, {10, 5, 10, false}, {11, 5, 10, true},
        {3, 3, 3, false},  {0, 0, -1, true},  {7, 0, -1, true},   {-1, 0, -1, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(_vlmTexScreen::IsScrolling(c.t, c.start, c.end), c.scrolls)
            << c.t << " in [" << c.start << ", " << c.end << "]";
}

TEST_F(TexScreenModule, TheQuadMovesItsCornersAndFadesTheirColoursThroughTheFrames)
{
    TexScreenParams p = square();
    p.depth = 2.5f;
    p.corners[0].x0 = -10;
    p.corners[0].x1 = -30;
    p.corners[0].moveStart = 0;
    p.corners[0].moveEnd = 4;
    const float from[4] = {255, 255, 0, 0}, to[4] = {55, 0, 0, 255};
    std::copy(from, from + 4, p.corners[3].colourFrom);
    std::copy(to, to + 4, p.corners[3].colourTo);
    p.corners[3].fadeStart = 0;
    p.corners[3].fadeEnd = 2;
    _vlmTexScreen* m = start(p);
    ASSERT_NE(m, nullptr);
    // Frame n runs at module time n; a track moves from its start + 1 on, one frame late: the
    // move over [0, 4] a quarter a frame from frame 2, the fade over [0, 2] half-way at frame 2
    // (255 - 100 = 155 alpha, 127.5 red and blue truncated) and at its end colour from frame 3.
    const float x0[] = {-10, -10, -15, -20, -25, -30};
    const uint32_t c3[] = {0xFFFF0000u, 0xFFFF0000u, 0x9B7F007Fu, 0x370000FFu, 0x370000FFu,
                           0x370000FFu};
    for (int n = 0; n < 6; ++n) {
        newFrame();
        frame(m, 1.0f);
        SCOPED_TRACE(testing::Message() << "frame " << n);
        ASSERT_EQ(packetCount(), 1u);
        const EngineVertex* v = vertices(0);
        ASSERT_NE(v, nullptr);
        EXPECT_FLOAT_EQ(v[0].x, x0[n]);
        EXPECT_FLOAT_EQ(v[0].y, 10.0f);
        EXPECT_FLOAT_EQ(v[3].x, 10.0f);
        EXPECT_FLOAT_EQ(v[3].y, -10.0f);
        EXPECT_FLOAT_EQ(v[1].z, 2.5f) << "the depth";
        EXPECT_EQ(v[3].colour, c3[n]);
        EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);
    }
    EXPECT_EQ(g_pEnv->GetAttributeDepth(), 0);
}

TEST_F(TexScreenModule, TheTextureScrollsWrapsAndStandsStillInAPausedFrame)
{
    TexScreenParams p = square();
    p.uScroll = 0.25f;
    p.vScroll = -0.5f;
    p.scrollStart = 0;
    p.scrollEnd = -1;
    _vlmTexScreen* m = start(p);
    ASSERT_NE(m, nullptr);
    // Every frame u moves by -0.25 and v by +0.5; a vertex past 1 or -1 moves all four back.
    newFrame();
    frame(m, 1.0f);
    ASSERT_NE(m->_pVertices, nullptr);
    EXPECT_FLOAT_EQ(m->_pVertices[0].u, -0.25f);
    EXPECT_FLOAT_EQ(m->_pVertices[2].u, 0.75f);
    // Vertex 1's v reached 1.5: every v went back by 1, so vertex 0 is at 0.5 - 1.
    EXPECT_FLOAT_EQ(m->_pVertices[0].v, -0.5f);
    EXPECT_FLOAT_EQ(m->_pVertices[1].v, 0.5f);
    EXPECT_FLOAT_EQ(m->_pVertices[0].v - m->_pVertices[1].v, -1.0f) << "the rectangle keeps its shape";
    for (int n = 0; n < 4; ++n)
        frame(m, 1.0f);
    // u of vertex 0: -1.25 after five frames, wrapped to -0.25.
    EXPECT_FLOAT_EQ(m->_pVertices[0].u, -0.25f);
    EXPECT_FLOAT_EQ(m->_pVertices[2].u - m->_pVertices[0].u, 1.0f);
    const float u = m->_pVertices[0].u, v = m->_pVertices[0].v;
    newFrame();
    frame(m, 0.0f);
    EXPECT_FLOAT_EQ(m->_pVertices[0].u, u) << "a step of 0 changes nothing";
    EXPECT_FLOAT_EQ(m->_pVertices[0].v, v);
    ASSERT_EQ(packetCount(), 1u) << "but the quad is still drawn";
    EXPECT_FLOAT_EQ(vertices(0)[0].u, u);
}

TEST_F(TexScreenModule, TheLeafColourServesEveryCornerAndTheAttributeIsSetForTheDraw)
{
    TexScreenParams p = square();
    p.useLeafColour = 1;
    p.stateCode = 2;
    p.blendMode = 4;
    p.sortGroupOffset = -5;
    p.half = 1;
    _vlmTexScreen* m = start(p);
    ASSERT_NE(m, nullptr);
    leaf.subColor = {1.0f, 0.5f, 0.0f, 1.0f};
    g_pEnv->SetSortGroup(3);
    newFrame();
    frame(m, 1.0f);
    ASSERT_EQ(packetCount(), 1u);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(vertices(0)[k].colour, 0xFFFF7F00u) << "corner " << k;
    EXPECT_EQ(m->_stateValue, 3u) << "state code 2";
    EXPECT_EQ(g_pEnv->GetSortGroup(), 0u) << "3 - 5 is negative: group 0, kept after the draw";
    EXPECT_EQ(g_pEnv->GetAttributeDepth(), 0) << "the push is popped";
    EXPECT_EQ(packet(0)->pAttribute->BlendMode, _sAttribute::kBLEND_ADD);

    TexScreenParams q = square();
    q.stateCode = 7;
    q.sortGroupOffset = 4;
    _vlmTexScreen* other = start(q);
    ASSERT_NE(other, nullptr);
    newFrame();
    frame(other, 1.0f);
    EXPECT_EQ(other->_stateValue, 0u) << "an unknown state code counts as 0";
    EXPECT_EQ(g_pEnv->GetSortGroup(), 4u);
}

TEST_F(TexScreenModule, TheRectangleIsScaledToTexelsWhenTheLeafAsksForIt)
{
    TexScreenParams p = square();
    p.left = 0.25f;
    p.right = 0.5f;
    p.top = 0.0f;
    p.bottom = 0.125f;
    _vlmTexScreen* m = start(p);
    ASSERT_NE(m, nullptr);
    leaf.flags |= _vlkLeafStatus::kFLAG_RESERVED;
    newFrame();
    frame(m, 1.0f);
    // 640 x 480 pixels over a 4 x 4 texture.
    EXPECT_FLOAT_EQ(m->_pVertices[0].u, 0.25f * 160.0f);
    EXPECT_FLOAT_EQ(m->_pVertices[2].u, 0.5f * 160.0f);
    EXPECT_FLOAT_EQ(m->_pVertices[1].v, 0.125f * 120.0f);
}

TEST_F(TexScreenModule, ALeafWithoutTextureOrACornerWithoutKeysLeavesTheModuleInert)
{
    TexScreenParams p = square();
    _vlmTexScreen* m = start(p);
    ASSERT_NE(m, nullptr);
    leaf.texture = nullptr;
    newFrame();
    frame(m, 1.0f);
    EXPECT_NE(m->_state & _vlkBase::kSTATE_FAILED, 0u);
    EXPECT_EQ(m->_pVertices, nullptr);
    EXPECT_EQ(packetCount(), 0u);

    for (int k = 0; k < 4; ++k) {
        TexScreenParams q = square();
        q.cornerMissing[k] = true;
        _vlmTexScreen* missing = start(q);
        ASSERT_NE(missing, nullptr);
        newFrame();
        frame(missing, 1.0f);
        EXPECT_NE(missing->_state & _vlkBase::kSTATE_FAILED, 0u) << "corner " << k;
        EXPECT_EQ(packetCount(), 0u) << "corner " << k;
    }

    // A block shorter than the module reads is refused by its set-up.
    layoutgen::ParamBlock shortBlock = layoutgen::texScreenBlock(square());
    shortBlock.words.resize(18);
    load(layoutgen::paramMom(611, shortBlock));
    EXPECT_EQ(make<_vlmTexScreen>(), nullptr);
}

TEST_F(TexScreenModule, ARestartSetsUpAgainWithoutKeepingTheEarlierBuffers)
{
    _vlmTexScreen* m = start(square());
    ASSERT_NE(m, nullptr);
    frame(m, 1.0f);
    frame(m, 1.0f);
    m->initializeState(0.0f);
    frame(m, 1.0f); // the first hook again; the leak checker sees the earlier buffers freed
    ASSERT_NE(m->_pVertices, nullptr);
    EXPECT_FLOAT_EQ(m->_pVertices[0].x, -10.0f);
}

} // namespace
} // namespace texscreentest
