// Cases of the game's drawing modules played headless: layered-image motions, colours, chains,
// cells and the hand-over of the second form, the counters' digits and blanks, the aligned row
// and the alpha mask's records. What a module queues is read from the rig's packets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "tests/ui/modules/GameModuleRig.h"
#include "tools/layoutgen/LayoutGenGameModules.h"
#include "ui/modules/GameMomentums.h"
#include "ui/modules/cMomPrimitive.h"

namespace gamemodtest {
namespace {

using layoutgen::countedList;
using layoutgen::ParamBlock;

// Reinterprets the bits of a vertex word as a float without converting the number: 0x3F800000
// gives 1.0. Copying the bytes avoids the undefined behaviour of reading through a cast pointer.
float wordFloat(uint32_t w)
{
    float f;
    std::memcpy(&f, &w, sizeof f);
    return f;
}

// A transform motion: duration, curve, loop, direction, x and y pairs, no turn (scale 1 when
// withScale).
ParamBlock motion(float duration, int32_t curve, int32_t loop, int32_t direction, int32_t x0 = 0,
                  int32_t x1 = 0, bool withScale = false)
{
    // The words go in the order the module reads them, with the direction as word 3, which a
    // ping-pong motion rewrites while running. In the tests below, loop 0 runs back and forth, 1
    // repeats and 2 stops at the end. The record has 14 words, or 20 with the six scale values
    // used for the second form.
    ParamBlock b;
    b.f(duration).s(curve).s(loop).s(direction).s(x0).s(x1).s(0).s(0);
    for (int i = 0; i < 6; ++i)
        b.f(0);
    if (withScale)
        for (int i = 0; i < 6; ++i)
            b.f(1);
    return b;
}

// A pattern of the module's texture: a w by h rectangle at (u, v).
ParamBlock pattern(float u, float v, float w, float h, int32_t flipU = 0)
{
    // The rectangle is in texels. The texture is 4 wide, so u = 2 becomes the coordinate 0.5.
    return ParamBlock().s(0).s(0).f(u).f(v).f(w).f(h).s(flipU).s(0);
}

// The arguments are not in record order: the sort offset is stored before the two position
// offsets. A motion index must lie in its list, and -1 as colour motion means none. The record has
// 13 words; the second form adds one for the mask.
ParamBlock layer(int32_t patternIndex, int32_t motionIndex, int32_t colorMotion, int32_t chained,
                 int32_t offsetX, int32_t offsetY, int32_t sortOffset,
                 const float (&colour)[4] = {1, 1, 1, 1}, bool second = false, int32_t masked = 0)
{
    ParamBlock b;
    b.s(patternIndex)
        .s(motionIndex)
        .s(colorMotion)
        .s(0)
        .s(4)
        .s(chained)
        .s(sortOffset)
        .s(offsetX)
        .s(offsetY)
        .f(colour[0])
        .f(colour[1])
        .f(colour[2])
        .f(colour[3]);
    // The mask word belongs to the second form's record alone, so it must be left out for
    // _vlmLayerDraw.
    if (second)
        b.s(masked);
    return b;
}

ParamBlock layerRecord(const std::vector<ParamBlock>& patterns,
                       const std::vector<ParamBlock>& motions,
                       const std::vector<ParamBlock>& layers, int32_t grid = 0, float cell = 0,
                       int32_t flipU = 0, const std::vector<ParamBlock>& colours = {})
{
    // Word 0 is the hide switch, which one test sets directly. The single cell argument serves as
    // both width and height of a grid cell. The colour motions come before the transform motions
    // in the record, although they are the last argument here.
    return ParamBlock()
        .s(0)
        .s(grid)
        .s(0)
        .s(0)
        .s(0)
        .f(cell)
        .f(cell)
        .s(flipU)
        .s(0)
        .ptr(countedList(patterns))
        .ptr(countedList(colours))
        .ptr(countedList(motions))
        .ptr(countedList(layers));
}

// Builds the first form's module from a record. The rig keeps the modules, so the tests use the
// returned pointers without deleting them.
class LayerDrawCases : public GameModuleRig
{
protected:
    _vlmLayerDraw* makeLayers(const ParamBlock& record)
    {
        // The resources are loaded as well, because this module disables itself on a leaf that has
        // none.
        loadWithResources(layoutgen::paramMom(_vlmLayerDraw::GetId(), record));
        return make<_vlmLayerDraw>();
    }
};

TEST_F(LayerDrawCases, PingPongRunsToTheEndAndBackRewritingTheDirection)
{
    _vlmLayerDraw* m = makeLayers(
        layerRecord({pattern(0, 0, 4, 4)}, {motion(2, 1, 0, 0)}, {layer(0, 0, -1, 0, 0, 0, 0)}));
    ASSERT_NE(m, nullptr);
    ASSERT_FALSE(m->isDisabled());
    ASSERT_EQ(m->motions.size(), 1u);
    const float expected[] = {0.5f, 1.0f, 1.5f, 2.0f, 1.5f, 1.0f, 0.5f, 0.0f, 0.5f};
    const uint32_t directions[] = {0, 0, 0, 1, 1, 1, 1, 0, 0};
    for (uint32_t i = 0; i < 9; ++i) {
        // Calling the step directly moves the motions without drawing. With a duration of 2 and
        // steps of 0.5, the fourth step reaches 2.0 and turns the direction to 1 at once; the
        // eighth reaches 0 and turns it back.
        m->ExecCallingNow(nullptr, 0.5f);
        EXPECT_FLOAT_EQ(m->motions[0].time, expected[i]) << "step " << i;
        // The direction is read from the motion's record and not from a member, since the module
        // writes the turn back into the layout data.
        EXPECT_EQ(m->motions[0].param.as<uint32_t>(4)[3], directions[i]) << "step " << i;
    }
}

TEST_F(LayerDrawCases, RepeatDropsTheOvershootAndCurvesGiveTheirFactors)
{
    // Three motions share a duration of 2 but differ in curve and loop. The layer uses just the
    // first, yet all three exist and can be stepped by hand.
    _vlmLayerDraw* m = makeLayers(layerRecord(
        {pattern(0, 0, 4, 4)}, {motion(2, 1, 1, 0), motion(2, 0, 2, 0), motion(2, 3, 2, 0)},
        {layer(0, 0, -1, 0, 0, 0, 0)}));
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->motions.size(), 3u);
    // The third step would reach 2.1, past the end at 2. The time restarts at 0 instead of
    // carrying the extra 0.1 over, so the fourth step gives 0.7 again.
    const float repeat[] = {0.7f, 1.4f, 0.0f, 0.7f};
    for (float t : repeat) {
        m->motions[0].update(0.7f);
        EXPECT_NEAR(m->motions[0].time, t, 1e-6f);
    }
    m->motions[1].time = 0.0f;
    EXPECT_NEAR(m->motions[1].getFactor(), 0.0f, 1e-6f);
    m->motions[1].time = 1.0f;
    EXPECT_NEAR(m->motions[1].getFactor(), 0.5f, 1e-6f);
    m->motions[1].time = 2.0f;
    EXPECT_NEAR(m->motions[1].getFactor(), 1.0f, 1e-6f);
    m->motions[2].time = 1.0f;
    // Halfway through, curve 3 is already at 0.75, as 1 - (1 - 0.5) squared would give, while
    // curve 0 stands at 0.5.
    EXPECT_NEAR(m->motions[2].getFactor(), 0.75f, 1e-6f);
    // Once: stops at the end.
    for (int i = 0; i < 5; ++i)
        m->motions[1].update(0.7f);
    // The time was already at its end of 2 before these five steps, so they must hold it there
    // rather than wrap or run on.
    EXPECT_FLOAT_EQ(m->motions[1].time, 2.0f);
}

TEST_F(LayerDrawCases, ChainedLayersStandFromThePreviousWithTheLeafColourApplied)
{
    const float colour[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    _vlmLayerDraw* m = makeLayers(
        layerRecord({pattern(0, 0, 4, 4)}, {motion(2, 1, 2, 0)},
                    {layer(0, 0, -1, 1, 10, 0, -3, colour), layer(0, 0, -1, 1, 10, 0, 2, colour),
                     layer(0, 0, -1, 1, 10, 0, 1, colour)}));
    ASSERT_NE(m, nullptr);
    // The leaf's alpha of 0.5 multiplies the layer's alpha of 1 and gives the byte 127; the leaf's
    // white leaves the layer's other channels as they are.
    leaf.color = {1.0f, 1.0f, 1.0f, 0.5f};
    newFrame();
    frame(m, 0.0f);
    ASSERT_EQ(packetCount(), 3u);
    // The offsets are -3, 2 and 1. The first sum is raised from -3 to 0, so the next ones are 2
    // and 3; without that step in between they would be -1 and 0.
    const uint16_t groups[] = {0, 2, 3};
    for (uint32_t n = 0; n < 3; ++n) {
        const moduletest::EngineVertex* v = vertices(n);
        ASSERT_NE(v, nullptr);
        // The mean of the four corners is the layer's centre whatever the order of the vertices.
        // Each layer adds its own 10 to the one before, giving 10, 20 and 30.
        const float cx = (v[0].x + v[1].x + v[2].x + v[3].x) / 4.0f;
        EXPECT_NEAR(cx, 10.0f * float(n + 1), 1e-4f) << "layer " << n;
        EXPECT_EQ(v[0].colour, 0x7FFF7F00u) << "bytes 255, 127, 0 with alpha 127";
        EXPECT_EQ(packet(n)->pAttribute->usSortGroup, groups[n])
            << "a negative group is raised to 0 before the next adds to it";
        // Top-left, bottom-left, top-right, bottom-right.
        EXPECT_LT(v[0].x, v[2].x);
        EXPECT_GT(v[0].y, v[1].y);
    }
}

TEST_F(LayerDrawCases, APatternPastTheListShowsTheLastAndGridCellsFollowTheirNumber)
{
    // The layer asks for pattern 7 of a list of three, so the last one, index 2, is used in its
    // place.
    _vlmLayerDraw* m =
        makeLayers(layerRecord({pattern(0, 0, 1, 4), pattern(1, 0, 1, 4), pattern(2, 0, 1, 4)},
                               {motion(2, 1, 2, 0)}, {layer(7, 0, -1, 0, 0, 0, 0)}));
    ASSERT_NE(m, nullptr);
    newFrame();
    frame(m, 0.0f);
    ASSERT_EQ(packetCount(), 1u);
    EXPECT_FLOAT_EQ(vertices(0)[0].u, 0.5f) << "pattern 2 starts at u 2 of 4";
    // Vertex 2 is a right corner: the pattern begins at texel 2 and is 1 wide, so its edge is 3 of
    // 4.
    EXPECT_FLOAT_EQ(vertices(0)[2].u, 0.75f);

    _vlmLayerDraw* g = makeLayers(layerRecord({pattern(0, 0, 4, 4)}, {motion(2, 1, 2, 0)},
                                              {layer(3, 0, -1, 0, 0, 0, 0)}, 1, 2.0f));
    ASSERT_NE(g, nullptr);
    // calcUV leaves its result in the module's edge members. Cells of 2 x 2 on a 4 x 4 texture
    // make two columns and two rows, so cell 3 is the lower right one, from 0.5 to 1 both ways.
    ASSERT_TRUE(g->calcUV(3));
    EXPECT_FLOAT_EQ(g->left, 0.5f);
    EXPECT_FLOAT_EQ(g->right, 1.0f);
    EXPECT_FLOAT_EQ(g->top, 0.5f);
    EXPECT_FLOAT_EQ(g->bottom, 1.0f);
    _vlmLayerDraw* f = makeLayers(layerRecord({pattern(0, 0, 4, 4)}, {motion(2, 1, 2, 0)},
                                              {layer(3, 0, -1, 0, 0, 0, 0)}, 1, 2.0f, 1));
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->calcUV(3));
    EXPECT_FLOAT_EQ(f->left, 1.0f) << "flipU swaps the edges";
    EXPECT_FLOAT_EQ(f->right, 0.5f);
    EXPECT_FALSE(f->calcUV(-1)) << "a negative cell is skipped";
}

TEST_F(LayerDrawCases, HiddenImagesKeepTheirMotionsRunningAndLeavesWithoutResourcesDisable)
{
    ParamBlock record =
        layerRecord({pattern(0, 0, 4, 4)}, {motion(2, 1, 1, 0)}, {layer(0, 0, -1, 0, 0, 0, 0)});
    // Word 0 hides the images while leaving the module enabled.
    record.words[0] = 1;
    _vlmLayerDraw* m = makeLayers(record);
    ASSERT_NE(m, nullptr);
    newFrame();
    frame(m, 0.5f);
    EXPECT_EQ(packetCount(), 0u);
    // Time has passed although nothing was queued, so images shown later continue from where the
    // motion would have been.
    EXPECT_FLOAT_EQ(m->motions[0].time, 0.5f);

    // This load brings no resources. The module is still made, so callers must look at
    // isDisabled() and not just at the pointer.
    load(layoutgen::paramMom(_vlmLayerDraw::GetId(), record));
    _vlmLayerDraw* d = make<_vlmLayerDraw>();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isDisabled());
    EXPECT_TRUE(d->helpers.empty());
}

TEST_F(LayerDrawCases, OutOfListMotionsAreSkipped)
{
    // The first layer names motion 5 of a list of one, and the second names colour motion 9 of an
    // empty list. Each is dropped by itself, so the third is still drawn.
    _vlmLayerDraw* m = makeLayers(layerRecord(
        {pattern(0, 0, 4, 4)}, {motion(2, 1, 1, 0)},
        {layer(0, 5, -1, 0, 0, 0, 0), layer(0, 0, 9, 0, 0, 0, 0), layer(0, 0, -1, 0, 0, 0, 0)}));
    ASSERT_NE(m, nullptr);
    newFrame();
    frame(m, 0.0f);
    EXPECT_EQ(packetCount(), 1u);
}

TEST_F(LayerDrawCases, TheSecondFormHandsItsLayersOverAsCallbacksUnmaskedWithoutTheMaskShader)
{
    const float white[4] = {1, 1, 1, 1};
    // The second form reads the longer records, so the motion carries its scale values and each
    // layer its mask word. The second layer asks to be masked.
    ParamBlock record = layerRecord(
        {pattern(0, 0, 4, 4)}, {motion(2, 1, 2, 0, 0, 0, true)},
        {layer(0, 0, -1, 0, 0, 0, 0, white, true, 0), layer(0, 0, -1, 0, 0, 0, 0, white, true, 1)});
    loadWithResources(layoutgen::paramMom(_vlmLayerDraw2::GetId(), record));
    _vlmLayerDraw2* m = make<_vlmLayerDraw2>();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->plainRecords.size(), 2u);
    // The mask is static and shared by all modules, so one set earlier could leak into this frame.
    // The test clears it again at its end for the same reason.
    _vlmPrimitiveDrawMask::clearMask();
    newFrame();
    frame(m, 0.0f);
    EXPECT_EQ(packetCount(), 2u) << "two callbacks";
    // The callbacks hand over these records, so the geometry is read from the module's member and
    // not from the rig's vertices.
    const PrimitiveDrawCallbackDataTex1& r = m->plainRecords[0];
    EXPECT_EQ(r.wrapU, 2u);
    EXPECT_EQ(r.wrapV, 2u);
    EXPECT_NE(r.texture, nullptr);
    // Top-left, top-right, bottom-left, bottom-right.
    EXPECT_FLOAT_EQ(wordFloat(r.vertex[0][0]), -2.0f);
    EXPECT_FLOAT_EQ(wordFloat(r.vertex[1][0]), 2.0f);
    EXPECT_FLOAT_EQ(wordFloat(r.vertex[0][1]), 2.0f);
    EXPECT_FLOAT_EQ(wordFloat(r.vertex[2][1]), -2.0f);
    // The masked records are indexed by layer, not by the number of masked layers, so index 1
    // belongs to the second layer.
    EXPECT_EQ(m->maskedRecords[1].texture0, nullptr) << "no mask yet: drawn plainly";

    // A mask over the right half of the layer: the masked layer takes the mask's corners and
    // the layer's coordinates there.
    VlmMaskInfo& mask = _vlmPrimitiveDrawMask::s_maskInfo;
    const float corners[4][2] = {{0, 2}, {2, 2}, {0, -2}, {2, -2}};
    for (uint32_t k = 0; k < 4; ++k) {
        // A corner takes eight floats, of which just x and y are filled here.
        float c[8] = {corners[k][0], corners[k][1], 0, 0, 0, 0, 0, 0};
        std::memcpy(mask.corner[k], c, sizeof c);
    }
    mask.maskSet = 1;
    // Without a shader manager there is no mask shader, so even a set mask falls back to the plain
    // record. That is why the masked quad is filled by a direct call further down.
    ASSERT_EQ(VlmMaskShader(), nullptr) << "no shader manager here";
    newFrame();
    frame(m, 0.0f);
    EXPECT_EQ(packetCount(), 2u);
    EXPECT_EQ(m->maskedRecords[1].texture0, nullptr) << "without the mask's shader: unmasked";
    // What the masked layer would take: the mask's corners and the layer's coordinates there
    // (the layer's 4 x 4 cell, drawn unmoved).
    PrimitiveDrawCallbackDataTex2 q;
    VlmFillMaskedQuad(q, mask, _sSerial::_sMatrix34::unit, &m->plainRecords[1].vertex[0][0], 4, 4,
                      0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(wordFloat(q.vertex[0][0]), 0.0f);
    // The layer runs from -2 to 2, so the mask's left edge at x = 0 gives (0 + 2) / 4 = 0.5 and
    // its right edge at 2 gives 1. In v, the top at y = 2 gives 0 and the bottom at -2 gives 1.
    EXPECT_NEAR(wordFloat(q.vertex[0][4]), 0.5f, 1e-6f) << "u in the middle of the layer";
    EXPECT_NEAR(wordFloat(q.vertex[1][4]), 1.0f, 1e-6f);
    EXPECT_NEAR(wordFloat(q.vertex[0][5]), 0.0f, 1e-6f);
    EXPECT_NEAR(wordFloat(q.vertex[2][5]), 1.0f, 1e-6f);
    _vlmPrimitiveDrawMask::clearMask();
}

// ---- counters ----

ParamBlock counterDigit(int32_t fixedCell = -1, int32_t alwaysShow = 0)
{
    // A fixed cell of -1 marks a position that takes a digit; another number shows that cell
    // whatever the value is. alwaysShow keeps a position visible even where a leading zero would
    // be blank.
    return ParamBlock().f(0).f(0).f(1).f(1).f(1).f(1).f(1).f(1).s(0).s(fixedCell).s(alwaysShow);
}

ParamBlock counterRecord(int32_t value, int32_t zeroMode, const std::vector<ParamBlock>& digits,
                         int32_t sign = 0)
{
    ParamBlock b;
    // The cells 11 and 12 are the plus and the minus sign, used when `sign` is 1. The value is the
    // last word before the list of positions.
    b.f(1).f(1).s(0).s(0).s(zeroMode).s(sign).s(11).s(12).s(0).s(0).s(0);
    b.f(0).f(0).f(1).f(1).f(1).f(1).s(0).s(value).ptr(countedList(digits));
    return b;
}

// _vlmCounterDrawEx's record: the value's high and low parts in place of the single value.
ParamBlock counterRecordEx(int32_t high, int32_t low, int32_t zeroMode,
                           const std::vector<ParamBlock>& digits, int32_t sign = 0)
{
    ParamBlock b;
    b.f(1).f(1).s(0).s(0).s(zeroMode).s(sign).s(11).s(12).s(0).s(0).s(0);
    b.f(0).f(0).f(1).f(1).f(1).f(1).s(0).s(high).s(low).ptr(countedList(digits));
    return b;
}

// Offers two ways to a counter: fromWriter uses the generator's full record for shadows, spacing
// and anchors, while counter() builds a short record by hand. Each load replaces the layout, so a
// counter made earlier should not be drawn after a new one is loaded.
class CounterCases : public GameModuleRig
{
protected:
    // A counter of the writer's record, 2049 when it is extended.
    cVlmCounter* fromWriter(const layoutgen::CounterParams& c)
    {
        load(layoutgen::paramMom(c.extended ? _vlmCounterDrawEx::GetId() : _vlmCounterDraw::GetId(),
                                 layoutgen::counterBlock(c)));
        if (c.extended)
            return make<_vlmCounterDrawEx>();
        return make<_vlmCounterDraw>();
    }
    _vlmCounterDraw* counter(int32_t value, int32_t zeroMode, std::vector<ParamBlock> digits = {},
                             int32_t sign = 0)
    {
        // An empty list means three plain digit positions. The parameter is taken by value so that
        // it can be filled here.
        if (digits.empty())
            digits = {counterDigit(), counterDigit(), counterDigit()};
        load(layoutgen::paramMom(_vlmCounterDraw::GetId(),
                                 counterRecord(value, zeroMode, digits, sign)));
        return make<_vlmCounterDraw>();
    }
    // The cells of the positions drawn in one frame, by their quads' first u.
    uint32_t drawn(_vlkMomBase* m)
    {
        // Returns the number of quads queued, one packet for each. The packets stay readable
        // through vertices() and packet() until the next new frame.
        newFrame();
        frame(m, 0.0f);
        return packetCount();
    }
};

TEST_F(CounterCases, LeadingZerosAreDrawnBlankOrClosedUp)
{
    _vlmCounterDraw* m = counter(7, 0);
    ASSERT_NE(m, nullptr);
    // calcCounter fills the cells without drawing. Zero mode 0 keeps the leading zeros as cells to
    // draw, while modes 1 and 2 leave a single quad for 7.
    m->calcCounter();
    EXPECT_EQ(m->cells[0], 0);
    EXPECT_EQ(m->cells[1], 0);
    EXPECT_EQ(m->cells[2], 7);
    EXPECT_EQ(drawn(m), 3u);
    EXPECT_EQ(drawn(counter(7, 1)), 1u);
    _vlmCounterDraw* closed = counter(7, 2);
    EXPECT_EQ(drawn(closed), 1u);
    // A value of 0 consists of leading zeros alone, so no quad is left. Marking the last position
    // as shown at all times brings back one.
    EXPECT_EQ(drawn(counter(0, 1)), 0u) << "0 with blanks and no position shown always";
    EXPECT_EQ(drawn(counter(0, 1, {counterDigit(), counterDigit(), counterDigit(-1, 1)})), 1u);
}

TEST_F(CounterCases, SignsFixedCellsAndDroppedDigits)
{
    // The sign takes the first position, which leaves two for digits, so -7 reads as minus, 0, 7.
    _vlmCounterDraw* m = counter(-7, 0, {}, 1);
    ASSERT_NE(m, nullptr);
    m->calcCounter();
    EXPECT_EQ(m->cells[0], 12) << "the minus cell";
    EXPECT_EQ(m->cells[1], 0);
    EXPECT_EQ(m->cells[2], 7);
    _vlmCounterDraw* f = counter(42, 0, {counterDigit(), counterDigit(10), counterDigit()});
    // The two digits of 42 go around the fixed middle position. For 1234 below, three positions
    // keep the lowest digits and the leading 1 is lost.
    f->calcCounter();
    EXPECT_EQ(f->cells[0], 4);
    EXPECT_EQ(f->cells[1], 10) << "a fixed cell takes no digit";
    EXPECT_EQ(f->cells[2], 2);
    _vlmCounterDraw* d = counter(1234, 0);
    d->calcCounter();
    EXPECT_EQ(d->cells[0], 2);
    EXPECT_EQ(d->cells[1], 3);
    EXPECT_EQ(d->cells[2], 4);
}

// A frame keeps a position's cell coordinates from the last one only while everything they
// come from is the same: a value or a cell size written between frames shows at once.
TEST_F(CounterCases, AValueOrCellSizeWrittenBetweenFramesShowsInTheNextFrame)
{
    _vlmCounterDraw* m = counter(123, 0);
    ASSERT_NE(m, nullptr);
    // Reads the packets of the latest frame, so it has to be called after drawn() and before the
    // next one.
    auto firstUs = [&] {
        std::vector<float> us;
        for (uint32_t n = 0; n < packetCount(); ++n)
            us.push_back(vertices(n)[0].u);
        return us;
    };
    ASSERT_EQ(drawn(m), 3u);
    const std::vector<float> before = firstUs();
    ASSERT_EQ(drawn(m), 3u);
    EXPECT_EQ(firstUs(), before) << "the same digits again";
    // The value is written straight into the parameters, with no call to tell the module. The draw
    // itself has to notice that the digits have changed.
    ASSERT_TRUE(m->param().setS32(cVlmCounter::kVALUE, 456));
    ASSERT_EQ(drawn(m), 3u);
    const std::vector<float> after = firstUs();
    EXPECT_NE(after, before);
    // The value stays 456, so nothing but the cell width can make the kept coordinates out of
    // date.
    ASSERT_TRUE(m->param().setF32(cVlmCounter::kCELL_WIDTH, 0.5f));
    ASSERT_EQ(drawn(m), 3u);
    const std::vector<float> halved = firstUs();
    for (uint32_t n = 0; n < 3; ++n) {
        // calcUV is run again with the new width and the same cell to get the expected left edge
        // in u0, which lets the comparison be exact.
        m->calcUV(m->cells[n], 0.5f, 1.0f);
        EXPECT_EQ(halved[n], m->u0) << "position " << n << ": the cell width taken anew";
    }
    // Last: a new layout replaces the one m reads.
    ASSERT_EQ(drawn(counter(456, 0)), 3u);
    EXPECT_EQ(after, firstUs()) << "as a counter made with 456";
}

TEST_F(CounterCases, ALeafAlphaOfZeroDrawsTheDigitsClear)
{
    _vlmCounterDraw* m = counter(123, 0);
    ASSERT_NE(m, nullptr);
    leaf.color = {1, 1, 1, 0};
    // All three quads are still queued: a clear digit differs from a blank one, which queues
    // nothing. The alpha is the top byte of the packed colour.
    ASSERT_EQ(drawn(m), 3u);
    for (uint32_t n = 0; n < 3; ++n)
        EXPECT_EQ(vertices(n)[0].colour >> 24, 0u) << "position " << n;
}

// The whole value is high x 10,000,000 + low, so 123 and 4567890 show 1234567890. The last seven
// digit positions belong to the low part and the ones before them to the high part, hence eight
// positions show just the 3 of 123.
TEST_F(CounterCases, TheExtendedCounterShowsTheHighPartThenTheLowPartsSevenDigits)
{
    const int32_t F = -1;
    const struct
    {
        const char* name;
        int32_t high, low, sign, zeroMode;
        std::vector<int32_t> fixed; // per position; F: a digit position
        std::vector<int32_t> cells;
    } cases[] = {
        {"ten digits of 1,234,567,890",
         123,
         4567890,
         0,
         0,
         std::vector<int32_t>(10, F),
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 0}},
        {"-5 with its sign",
         0,
         -5,
         1,
         0,
         std::vector<int32_t>(10, F),
         {12, 0, 0, 0, 0, 0, 0, 0, 0, 5}},
        {"-5 with its sign before the first digit shown",
         0,
         -5,
         1,
         1,
         std::vector<int32_t>(10, F),
         {0, 0, 0, 0, 0, 0, 0, 0, 12, 5}},
        {"a positive value takes the plus cell",
         0,
         5,
         1,
         0,
         std::vector<int32_t>(8, F),
         {11, 0, 0, 0, 0, 0, 0, 5}},
        {"the high part's digits past its one position are dropped",
         123,
         4567890,
         0,
         0,
         std::vector<int32_t>(8, F),
         {3, 4, 5, 6, 7, 8, 9, 0}},
        {"seven positions: the low part with its leading zeros",
         5,
         42,
         0,
         0,
         std::vector<int32_t>(7, F),
         {0, 0, 0, 0, 0, 4, 2}},
        {"five positions: the first five of the low part's seven",
         0,
         4567890,
         0,
         0,
         std::vector<int32_t>(5, F),
         {4, 5, 6, 7, 8}},
        {"a fixed cell takes no digit",
         0,
         1234567,
         0,
         0,
         {F, F, 10, F, F, F, F, F},
         {1, 2, 10, 3, 4, 5, 6, 7}},
        {"a low part past seven digits keeps its last seven",
         0,
         912345678,
         0,
         0,
         std::vector<int32_t>(7, F),
         {2, 3, 4, 5, 6, 7, 8}},
    };
    // Two cases part from the plain counter. With fewer than seven positions the low part keeps
    // its first digits, so five show 4, 5, 6, 7, 8. A fixed cell does not count in the split:
    // eight positions with one fixed leave seven, all for the low part.
    for (const auto& c : cases) {
        std::vector<ParamBlock> digits;
        for (int32_t fixed : c.fixed)
            digits.push_back(counterDigit(fixed));
        load(layoutgen::paramMom(_vlmCounterDrawEx::GetId(),
                                 counterRecordEx(c.high, c.low, c.zeroMode, digits, c.sign)));
        _vlmCounterDrawEx* m = make<_vlmCounterDrawEx>();
        ASSERT_NE(m, nullptr) << c.name;
        ASSERT_FALSE(m->isDisabled()) << c.name;
        m->calcCounter();
        // These are the cells before blanks are left out of the drawing, so in zero mode 1 the
        // positions ahead of the sign still hold 0.
        for (uint32_t k = 0; k < c.cells.size(); ++k)
            EXPECT_EQ(m->cells[k], c.cells[k]) << c.name << ", position " << k;
    }
}

TEST_F(CounterCases, AForcedCellReplacesEveryDigitButNotTheFixedCells)
{
    for (bool extended : {false, true}) {
        std::vector<ParamBlock> digits = {counterDigit(), counterDigit(10), counterDigit()};
        if (extended)
            load(
                layoutgen::paramMom(_vlmCounterDrawEx::GetId(), counterRecordEx(0, 42, 0, digits)));
        else
            load(layoutgen::paramMom(_vlmCounterDraw::GetId(), counterRecord(42, 0, digits)));
        // Both arms of the conditional need a common type. Casting one to the base class lets the
        // other convert to it.
        cVlmCounter* m = extended ? static_cast<cVlmCounter*>(make<_vlmCounterDrawEx>())
                                  : make<_vlmCounterDraw>();
        ASSERT_NE(m, nullptr);
        // Forcing takes two parameters, a switch and the cell. Both have to be written before
        // calcCounter, which puts 13 in place of the 4 and the 2 but leaves the fixed 10.
        ASSERT_TRUE(m->param().setS32(cVlmCounter::kFORCE_ENABLED, 1));
        ASSERT_TRUE(m->param().setS32(cVlmCounter::kFORCED_CELL, 13));
        m->calcCounter();
        EXPECT_EQ(m->cells[0], 13) << (extended ? "extended" : "plain");
        EXPECT_EQ(m->cells[1], 10) << (extended ? "extended" : "plain");
        EXPECT_EQ(m->cells[2], 13) << (extended ? "extended" : "plain");
    }
}

// The plain counter gives its digits groups falling from b + 4 to b + 2, or rising from b + 1 to b
// + 3 in mode 2, where it queues no shadows. The extended one puts all digits at b + 1. Wherever a
// shadow is queued it has group b, one or more below its digit.
TEST_F(CounterCases, SortGroupsOfDigitsAndShadowsByModeAndModule)
{
    // b = 5, three positions, queued digit by digit, each digit's shadow right after it.
    const struct
    {
        bool extended;
        int32_t shadowMode;
        std::vector<uint16_t> groups;
    } cases[] = {
        {false, 0, {9, 8, 7}},         {false, 1, {9, 5, 8, 5, 7, 5}},
        {false, 2, {6, 7, 8}},         {false, 3, {9, 8, 7}},
        {true, 0, {6, 6, 6}},          {true, 1, {6, 5, 6, 5, 6, 5}},
        {true, 2, {6, 5, 6, 5, 6, 5}},
    };
    for (const auto& c : cases) {
        layoutgen::CounterParams p;
        p.extended = c.extended;
        p.positions = 3;
        p.value = 123;
        p.shadowMode = c.shadowMode;
        cVlmCounter* m = fromWriter(p);
        ASSERT_NE(m, nullptr);
        g_pEnv->SetSortGroup(5);
        ASSERT_EQ(drawn(m), c.groups.size())
            << (c.extended ? "extended" : "plain") << ", mode " << c.shadowMode;
        for (uint32_t n = 0; n < c.groups.size(); ++n)
            EXPECT_EQ(packet(n)->pAttribute->usSortGroup, c.groups[n])
                << (c.extended ? "extended" : "plain") << ", mode " << c.shadowMode << ", quad "
                << n;
        // The environment keeps the group between frames, so it is set back to 0 after each case.
        g_pEnv->SetSortGroup(0);
    }
}

TEST_F(CounterCases, AShadowIsTheDigitMovedByItsOffsetInItsScaledColour)
{
    for (bool extended : {false, true}) {
        layoutgen::CounterParams p;
        p.extended = extended;
        p.positions = 2;
        p.value = 12;
        p.shadowMode = 1;
        p.shadowX = 2;
        p.shadowY = -3;
        const float factors[4] = {0.5f, 0.25f, 0.0f, 0.5f};
        std::memcpy(p.shadowColour, factors, sizeof factors);
        cVlmCounter* m = fromWriter(p);
        ASSERT_NE(m, nullptr);
        // A white leaf leaves the digit white, so the shadow's colour comes from its factors
        // alone.
        leaf.color = {1.0f, 1.0f, 1.0f, 1.0f};
        ASSERT_EQ(drawn(m), 4u);
        // Two positions give four quads, digit and shadow in turn, so digits have the even numbers
        // and each shadow the next odd one.
        for (uint32_t d = 0; d < 4; d += 2) {
            const moduletest::EngineVertex* digit = vertices(d);
            const moduletest::EngineVertex* shadow = vertices(d + 1);
            EXPECT_EQ(digit[0].colour, 0xFFFFFFFFu);
            // Bytes 255 x 0.5, 255 x 0.25, 0, 255 x 0.5 in the packed order of the vertex.
            EXPECT_EQ(shadow[0].colour, _sSerial::_sColor8(127, 63, 0, 127).color);
            for (uint32_t k = 0; k < 4; ++k) {
                EXPECT_FLOAT_EQ(shadow[k].x, digit[k].x + 2.0f) << "corner " << k;
                EXPECT_FLOAT_EQ(shadow[k].y, digit[k].y - 3.0f) << "corner " << k;
                // The shadow shows the same cell as its digit; just the position and the colour
                // differ.
                EXPECT_EQ(shadow[k].u, digit[k].u);
                EXPECT_EQ(shadow[k].v, digit[k].v);
            }
        }
    }
}

TEST_F(CounterCases, TheAnchorMovesTheWholeRowBySumsOfCellsAndSpacings)
{
    // Three cells of 1 with spacings 0, 0.5, 0.5: W = 4. The corner (0, 0) of position j stands
    // at (xj + dx, -1 + dy).
    const float xj[3] = {0.0f, 1.5f, 3.0f};
    const struct
    {
        int32_t align;
        float dx, dy;
    } cases[] = {{0, 0, 0},  {1, 0, 0.5f}, {2, 0, 1},  {3, -2, 0}, {4, -2, 0.5f},
                 {5, -2, 1}, {6, -4, 0},   {8, -4, 1}, {9, 0, 0},  {-1, 0, 0}};
    for (bool extended : {false, true})
        for (const auto& c : cases) {
            layoutgen::CounterParams p;
            p.extended = extended;
            p.positions = 3;
            p.spacing = 0.5f;
            p.value = 123;
            p.align = c.align;
            cVlmCounter* m = fromWriter(p);
            ASSERT_NE(m, nullptr);
            ASSERT_EQ(drawn(m), 3u);
            for (uint32_t j = 0; j < 3; ++j) {
                // Corner 1 is the bottom left one. With code 5, position 2 stands at x = 3 - 2 = 1
                // and y = -1 + 1 = 0.
                EXPECT_FLOAT_EQ(vertices(j)[1].x, xj[j] + c.dx)
                    << (extended ? "extended" : "plain") << ", align " << c.align << ", position "
                    << j;
                EXPECT_FLOAT_EQ(vertices(j)[1].y, -1.0f + c.dy)
                    << (extended ? "extended" : "plain") << ", align " << c.align;
                EXPECT_FLOAT_EQ(vertices(j)[2].x - vertices(j)[1].x, 1.0f) << "the cell's width";
            }
        }
}

TEST_F(CounterCases, AtMostTwentyPositionsAndNoneOnAGridWithoutCells)
{
    for (bool extended : {false, true}) {
        layoutgen::CounterParams p;
        p.extended = extended;
        p.positions = 25;
        cVlmCounter* m = fromWriter(p);
        ASSERT_NE(m, nullptr);
        // The 25 positions asked for are cut to 20, and the draw follows the same limit.
        EXPECT_EQ(m->positions(), 20u);
        EXPECT_EQ(drawn(m), 20u) << (extended ? "extended" : "plain");

        // Cells of 0, or wider than the 4-texel texture, leave no column to divide by.
        for (float cell : {0.0f, 5.0f, -1.0f}) {
            layoutgen::CounterParams q;
            q.extended = extended;
            q.positions = 3;
            q.cellWidth = cell;
            cVlmCounter* d = fromWriter(q);
            ASSERT_NE(d, nullptr);
            // The module is made all the same and disables itself, which keeps the later division
            // by the number of columns from being reached.
            EXPECT_TRUE(d->isDisabled()) << "cell " << cell;
            EXPECT_EQ(d->columns, 0);
            EXPECT_EQ(drawn(d), 0u) << "cell " << cell;
        }
    }
}

// ---- the aligned row ----

TEST_F(CounterCases, AlignmentOneCentresAHorizontalRow)
{
    // Three elements of 10 with gaps of 2 are 3 x 10 + 2 x 2 = 34 wide in total, and one element
    // starts 12 after the other.
    load(layoutgen::paramMom(_vlmAlignDraw::GetId(),
                             layoutgen::ints({10, 10, 1, 2, 3, 0, 0, 1, 0, 4, 0})));
    _vlmAlignDraw* m = make<_vlmAlignDraw>();
    ASSERT_NE(m, nullptr);
    newFrame();
    frame(m, 0.0f);
    // The whole row is a single packet, not one for each element as with the counters.
    ASSERT_EQ(packetCount(), 1u);
    const moduletest::EngineVertex* v = vertices(0);
    ASSERT_NE(v, nullptr);
    // The first element stands at -17 (total width 34, half 17), its quad centred there.
    EXPECT_NEAR((v[0].x + v[1].x) / 2.0f, -17.0f, 1e-4f);
    // Vertex 12 begins the third element, as each one moves on by six vertices in the strip. Its
    // place is -17 + 24 = 7.
    EXPECT_NEAR((v[12].x + v[13].x) / 2.0f, 7.0f, 1e-4f) << "the third element, 2 x 12 on";
    EXPECT_EQ(packet(0)->ulVertexCount, cMomPrimitive::stripVertices(3));
}

} // namespace
} // namespace gamemodtest
