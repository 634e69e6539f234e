/*
 * Checks the readers for the tracks of a cut: node animation, face shapes, light, camera, cars,
 * materials, captions and layout effects. Each resource checks a block of bytes in initialize and
 * stays empty if a size, count, flag or name does not fit. Iterators then point into those bytes
 * and move by frame or by step, holding the first or last frame when asked to go beyond. An
 * iterator needs a resource that has been initialized, and the bytes have to stay alive while
 * either is in use.
 */
#include "media/cutscene/cDemoResource.h"

#include <cstdint>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/scene/math/sMatrix34.h"
#include "tests/media/cutscene/DemoFixtures.h"

namespace {

using demofixtures::animTrack;
using demofixtures::shapeTrack;

float xOf(const uint8_t* record)
{
    float x;
    // Copying the bytes avoids reading a float through a byte pointer, which need not be aligned
    // for one.
    std::memcpy(&x, record, 4);
    return x;
}

// With two nodes in three frames and x = 10 * frame + node, a single x value tells exactly which
// record the iterator stands on.
TEST(DemoResourceTest, AnimSeeksClampAndStepsHoldTheLastFrame)
{
    const DemoBytes d = animTrack(0);
    cDemoAnimResource anim;
    ASSERT_TRUE(anim.initialize(d.b.data(), d.b.size()));
    EXPECT_STREQ(anim.getNodeName(1), "head");
    cDemoAnimIterator it;
    const struct
    {
        int32_t ask, frame;
    } seeks[] = {{-5, 0}, {0, 0}, {1, 1}, {2, 2}, {99, 2}};
    for (const auto& s : seeks) {
        it.initialize(&anim, s.ask);
        EXPECT_EQ(it.getFrame(), s.frame) << s.ask;
        EXPECT_EQ(it.getNode(), 0);
    }
    it.setFrame(2);
    // A step goes to the next node before the next frame: from frame 2, node 0 to node 1, where x
    // is 21. The following step would leave the track, so it returns to node 0 of the same frame,
    // where x is 20.
    it.step();
    EXPECT_EQ(xOf(it.current), 21.0f);
    it.step();
    EXPECT_EQ(it.getFrame(), 2) << "past the end the track holds its last frame";
    EXPECT_EQ(it.getNode(), 0);
    EXPECT_EQ(xOf(it.current), 20.0f);
    // A record without scale is seven floats, 28 bytes. One record before the start would be node
    // 1 of frame -1, so the answer is node 1 of frame 0, one record in.
    EXPECT_EQ(it.testUnderrun(anim.transforms - 28), anim.transforms + 28)
        << "before the start: frame 0, same node";

    float scale[3] = {0, 0, 0};
    // A track without scale values answers 1 for them instead of leaving the caller's zeros.
    it.getScale(scale);
    EXPECT_EQ(scale[0], 1.0f);
    EXPECT_EQ(it.getScaleZ(), 1.0f);
    float lip[3] = {7, 7, 7};
    it.getLipnTeethPoint(1, lip);
    EXPECT_EQ(lip[0], 7.0f) << "without the lip block the point is not touched";
}

TEST(DemoResourceTest, AnimMatrixScaleAndLip)
{
    const DemoBytes d = animTrack(cDemoAnimResource::kSCALE | cDemoAnimResource::kLIP);
    cDemoAnimResource anim;
    ASSERT_TRUE(anim.initialize(d.b.data(), d.b.size()));
    cDemoAnimIterator it;
    // With scale values a record grows to ten floats, so frame 1 is found only if the iterator
    // uses the longer stride.
    it.initialize(&anim, 1);
    _sSerial::_sMatrix34 m;
    it.createMatrix(m);
    // The fixture's rotation is the identity, so the scale shows directly on the diagonal and the
    // position in the last column.
    EXPECT_FLOAT_EQ(m.m[0][0], 2.0f);
    EXPECT_FLOAT_EQ(m.m[1][1], 3.0f);
    EXPECT_FLOAT_EQ(m.m[2][2], 4.0f);
    EXPECT_FLOAT_EQ(m.m[0][3], 10.0f);
    EXPECT_FLOAT_EQ(m.m[1][3], 2.0f);
    float lip[3];
    // Frame 9 is held at the last frame, 2, whose point has x = 2. The block opens with one vector
    // that belongs to no frame and has to be skipped.
    it.getLipnTeethPoint(9, lip);
    EXPECT_FLOAT_EQ(lip[0], 2.0f);
}

TEST(DemoResourceTest, QuaternionMatrixRows)
{
    // 90 degrees about z: x goes to y.
    const float h = std::sqrt(0.5f);
    // Position comes first, then the rotation as x, y, z, w. Half of 90 degrees gives the same
    // sine and cosine, so z and w are both h.
    const float tq[7] = {1, 2, 3, 0, 0, h, h};
    _sSerial::_sMatrix34 m;
    // A null scale leaves the rotation unscaled.
    demoTransformMatrix(tq, nullptr, m);
    EXPECT_NEAR(m.m[0][0], 0.0f, 1e-6f);
    EXPECT_NEAR(m.m[0][1], -1.0f, 1e-6f);
    EXPECT_NEAR(m.m[1][0], 1.0f, 1e-6f);
    EXPECT_NEAR(m.m[2][2], 1.0f, 1e-6f);
    EXPECT_EQ(m.m[2][3], 3.0f);
}

TEST(DemoResourceTest, DamagedTracksLeaveTheResourceEmpty)
{
    const DemoBytes good = animTrack(cDemoAnimResource::kLIP);
    DemoBytes unnamed = animTrack(0);
    // The first node name starts after the 12-byte header. Filling its 64 bytes leaves no ending
    // zero, so reading it as a string would run on into the next name.
    std::memset(unnamed.b.data() + 12, 'x', 64);
    DemoBytes unknownFlag = animTrack(0);
    unknownFlag.patch(8, 0x80);
    DemoBytes hugeNodes = animTrack(0);
    // 0x40000000 names of 64 bytes come to 0 when multiplied in 32 bits, so the size has to be
    // worked out in a wider type for the count to be refused.
    hugeNodes.patch(4, 0x40000000);
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"lip block cut short", std::vector<uint8_t>(good.b.begin(), good.b.end() - 4)},
        {"node name fills its field", unnamed.b},
        {"unknown flag bit", unknownFlag.b},
        {"node count past the blob", hugeNodes.b},
        {"no header", std::vector<uint8_t>(good.b.begin(), good.b.begin() + 8)},
    };
    for (const auto& c : cases) {
        cDemoAnimResource anim;
        EXPECT_FALSE(anim.initialize(c.bytes.data(), c.bytes.size())) << c.name;
        EXPECT_EQ(anim.data, nullptr) << c.name;
        cDemoAnimIterator it;
        // An iterator on an empty resource gets a null position instead of one computed from
        // missing data.
        it.initialize(&anim, 1);
        EXPECT_EQ(it.current, nullptr) << c.name;
    }
}

TEST(DemoResourceTest, ShapeLookupKeysAndWeights)
{
    const DemoBytes d = shapeTrack();
    cDemoShapeResource shape;
    ASSERT_TRUE(shape.initialize(d.b.data(), d.b.size()));
    ASSERT_EQ(shape.searchTable.size(), 2u);
    EXPECT_EQ(shape.searchTable[0], 0);
    EXPECT_EQ(shape.searchTable[1], 1) << "block 1 starts in the second header";
    // Frames before the first header have none (-1). A frame in a gap, such as 75, goes to the
    // header that follows, and frames after the last header stay with it.
    const struct
    {
        int32_t frame, header;
    } lookups[] = {{0, -1}, {9, -1}, {10, 0}, {12, 0}, {13, 1}, {64, 1},
                   {75, 2}, {81, 2}, {99, 2}};
    for (const auto& l : lookups)
        EXPECT_EQ(shape.findWeightHeader(l.frame), l.header) << "frame " << l.frame;

    cDemoShapeIterator it;
    it.initialize(&shape, 10);
    EXPECT_EQ(it.previousKey, 0) << "the first header follows the default key";
    EXPECT_EQ(it.currentKey(), 1);
    // The file stores the complement of the weight: 0 is read as 1, 0.25 as 0.75, and the 0.75
    // stored for frame 40 as 0.25.
    EXPECT_FLOAT_EQ(it.getWeight(), 1.0f);
    ++it;
    EXPECT_FLOAT_EQ(it.getWeight(), 0.75f);
    ++it;
    ++it;
    // Three steps from frame 10 leave the first header, which ends at 12. The key it was showing
    // becomes the previous one, to blend from.
    EXPECT_EQ(it.frame, 13);
    EXPECT_EQ(it.header, 1);
    EXPECT_EQ(it.previousKey, 1);
    it.setFrame(40);
    // After a jump the previous key is looked up from the frame before the header's start: 12 lies
    // in the first header, which has key 1.
    EXPECT_EQ(it.previousKey, 1);
    EXPECT_FLOAT_EQ(it.getWeight(), 0.25f);
    it += 40;
    EXPECT_EQ(it.header, 2);
    EXPECT_EQ(it.previousKey, 0) << "the gap 71..79 belongs to the third header, so the frame "
                                    "before it looks up its own key";
    cDemoShapeResource::KEY key;
    ASSERT_TRUE(shape.getKey(1, &key));
    // The key is stored as 0x00030004, with the expression in the low half and the pronunciation
    // in the high half.
    EXPECT_EQ(key.expression, 4);
    EXPECT_EQ(key.pronunciation, 3);
    EXPECT_FALSE(shape.getKey(-1, &key));
    EXPECT_FALSE(shape.getKey(3, &key));
}

// A header that starts at the lowest frame a file can name: the frames past it take its last
// weight, and nothing lies before it (both in 64 bits; under the sanitizer a 32-bit difference
// overflows).
TEST(DemoResourceTest, ShapeHeaderAtTheLowestFrame)
{
    DemoBytes d;
    d.i32(100).i32(2).i32(0x00010002).i32(0x00030004);
    // One header, and 1 as the default key. It differs from the header's own key 0, so the two
    // cannot be confused in the checks.
    d.i32(1).i32(1);
    d.i32(0).i32(INT32_MIN).i32(INT32_MIN + 1).floats({0.25f, 0.75f});
    cDemoShapeResource shape;
    ASSERT_TRUE(shape.initialize(d.b.data(), d.b.size()));
    for (int32_t frame : {0, 99}) {
        cDemoShapeIterator it;
        it.initialize(&shape, frame);
        EXPECT_EQ(it.header, 0) << frame;
        EXPECT_EQ(it.previousKey, 1) << "no header before it: the default key, frame " << frame;
        EXPECT_FLOAT_EQ(it.getWeight(), 0.25f) << frame;
    }
}

TEST(DemoResourceTest, ConstantLightAndCameraClamp)
{
    DemoBytes light;
    light.i32(50).u32(1).floats({0.0f, -1.0f, 0.0f});
    cDemoLightResource l;
    ASSERT_TRUE(l.initialize(light.b.data(), light.b.size()));
    // The position starts as null and setFrame has to fill it before a value is read.
    cDemoLightIterator li{&l, nullptr};
    for (int32_t f : {0, 17, 49, 400}) {
        li.setFrame(f);
        float v[3];
        li.get(v);
        EXPECT_EQ(v[1], -1.0f) << f;
        li.step();
        // The single vector follows the 8-byte header, and neither a seek nor a step may move away
        // from it.
        EXPECT_EQ(li.current, l.data + 8);
    }
    DemoBytes camera;
    camera.i32(2).floats({1, 0, 0, 0, 0, 0, 0.5f}).floats({2, 0, 0, 0, 0, 0, 0.6f});
    cDemoCameraResource c;
    ASSERT_TRUE(c.initialize(camera.b.data(), camera.b.size()));
    cDemoCameraIterator ci{&c, nullptr};
    ci.setFrame(-3);
    float v[7];
    ci.get(v);
    EXPECT_EQ(v[0], 1.0f);
    ci.step();
    // The second step would pass the end of the two-frame track and stays on its last frame.
    ci.step();
    ci.get(v);
    EXPECT_EQ(v[0], 2.0f);
    EXPECT_FLOAT_EQ(v[6], 0.6f);
}

TEST(DemoResourceTest, CarTrackStepsCarsThenFramesAndHolds)
{
    DemoBytes d;
    d.i32(2).i32(2).name("PLAYER", 64).u32(1).name("RIVAL", 64).u32(0);
    for (int f = 0; f < 2; ++f)
        for (int c = 0; c < 2; ++c)
            d.floats({float(10 * f + c), 0, 0, 0, 0, 0, 1}).u32(uint32_t(f + 2 * c));
    cDemoCarResource cars;
    ASSERT_TRUE(cars.initialize(d.b.data(), d.b.size()));
    EXPECT_EQ(cars.getCarFlags(0), 1u);
    cDemoCarIterator it{&cars, nullptr};
    it.setFrame(0);
    const struct
    {
        int32_t frame, car;
    } steps[] = {{0, 1}, {1, 0}, {1, 1}, {1, 0}, {1, 1}};
    // A step goes through the cars of a frame before the next frame. At the end it starts over
    // with car 0 of the last frame.
    for (const auto& s : steps) {
        it.step();
        EXPECT_EQ(it.getFrame(), s.frame);
        EXPECT_EQ(it.getCar(), s.car);
    }
    // The iterator ends on frame 1, car 1, whose stored value is 1 + 2 * 1.
    EXPECT_EQ(it.getLampFlags(), 3u);

    DemoBytes three;
    // The data for all three cars is complete, so the refusal comes from the count and not from
    // missing bytes.
    three.i32(1).i32(3);
    for (int c = 0; c < 3; ++c)
        three.name("CAR", 64).u32(0);
    for (int c = 0; c < 3; ++c)
        three.floats({0, 0, 0, 0, 0, 0, 1}).u32(0);
    cDemoCarResource tooMany;
    EXPECT_FALSE(tooMany.initialize(three.b.data(), three.b.size())) << "at most 2 cars";
}

TEST(DemoResourceTest, MaterialTracksAndFloatToByte)
{
    DemoBytes d;
    d.i32(2).i32(1).u32(0).name("body", 64);
    // The track's offset is written as 0 and filled in once its position is known.
    d.patch(8, d.here());
    d.u32(3).floats({0.5f, 1, 0, 0}).floats({1.0f, 0, 1, 0});
    cDemoMaterialResource m;
    ASSERT_TRUE(m.initialize(d.b.data(), d.b.size()));
    EXPECT_STREQ(m.getMaterialName(0), "body");
    cDemoMaterialIterator it;
    // Frame 7 is held at the last frame, 1, so the values checked below are those of the second
    // row: opacity first, then three colour values.
    it.initialize(&m, 0, 7);
    EXPECT_EQ(it.stride, 4);
    EXPECT_EQ(it.opacityIndex, 0);
    EXPECT_EQ(it.colorIndex, 1);
    EXPECT_EQ(it.getOpacity(), 1.0f);
    float rgb[3];
    it.getColor(rgb);
    EXPECT_EQ(rgb[1], 1.0f);
    const struct
    {
        float v;
        uint8_t out;
    } bytes[] = {{1.2f, 255}, {-0.1f, 0}, {0.5f, 127}, {1.0f, 255}, {0.0f, 0}};
    // Values are limited to the range 0 to 1, multiplied by 255 and cut down to a whole number:
    // 0.5 gives 127.5 and so 127.
    for (const auto& b : bytes)
        EXPECT_EQ(cDemoMaterialIterator::float2u8(b.v), b.out) << b.v;
    // Not-a-number needs its own answer, because converting it to an integer is undefined.
    EXPECT_EQ(cDemoMaterialIterator::float2u8(std::nanf("")), 0);
}

TEST(DemoResourceTest, CaptionsByIndex)
{
    DemoBytes d;
    d.u32(0).u32(0).u32(3);
    // Three entries of offset and line count follow the 12-byte header, so the text starts at 12 +
    // 3 * 8 = 36. Two lines of 64 bytes put the third caption at 36 + 128.
    d.u32(36).i32(2).u32(0).i32(0).u32(36 + 128).i32(1);
    d.name("first line", 64).name("second line", 64).name("solo", 64);
    cDemoCaptionResource captions;
    ASSERT_TRUE(captions.initialize(d.b.data(), d.b.size(), "TERVO01"));
    EXPECT_EQ(captions.name, "TERVO01");
    // The caller owns the caption that is returned, hence the smart pointer.
    std::unique_ptr<cDemoCaption> first(captions.createCaption(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->lineCount, 2);
    EXPECT_STREQ(first->text + 64, "second line");
    EXPECT_EQ(captions.createCaption(1), nullptr) << "offset 0 is no caption";
    EXPECT_EQ(captions.createCaption(3), nullptr);
    EXPECT_EQ(captions.createCaption(-1), nullptr);
    captions.terminate();
    EXPECT_EQ(captions.name, "");
    EXPECT_EQ(captions.createCaption(0), nullptr);

    DemoBytes bad = d;
    // Byte 16 is the line count of the first entry. Nine lines from 36 would end at 612, while the
    // data ends at 228, and one such caption makes the whole resource fail.
    bad.patch(16, 9); // nine lines of the first caption run past the blob
    cDemoCaptionResource damaged;
    EXPECT_FALSE(damaged.initialize(bad.b.data(), bad.b.size(), "X"));
}

TEST(DemoResourceTest, LayoutEffectObjectsByKind)
{
    DemoBytes d;
    d.i32(2).i32(3).u32(0).u32(0).u32(0);
    d.patch(8, d.here());
    d.i32(0);
    // Eleven floats for each of the two frames, 88 bytes in all.
    for (int i = 0; i < 2 * 11; ++i)
        d.f32(0);
    d.patch(12, d.here());
    d.i32(2).u32(1).u32(2);
    d.patch(16, d.here());
    d.i32(7);
    cDemoVelotraResource v;
    ASSERT_TRUE(v.initialize(d.b.data(), d.b.size()));
    const uint8_t* records = nullptr;
    EXPECT_EQ(v.getObject(0, &records), 0);
    EXPECT_EQ(v.getObject(1, &records), 2);
    // An unknown kind does not make initialize fail; that object alone is reported as -1, the same
    // answer as for an index past the count.
    EXPECT_EQ(v.getObject(2, &records), -1) << "kind 7 is no object";
    EXPECT_EQ(v.getObject(3, &records), -1);
    DemoBytes shortGlare = d;
    // The length leaves the header, three offsets, the kind and 44 bytes, which is one frame of
    // the two needed.
    shortGlare.b.resize(8 + 12 + 4 + 44);
    cDemoVelotraResource s;
    EXPECT_FALSE(s.initialize(shortGlare.b.data(), shortGlare.b.size()));
}

} // namespace
