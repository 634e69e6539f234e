// The named-field writers of the leaf colour, UV, billboard and switch records: every field of
// a record of distinct values lands at the word the module reads it from, keys and lists
// included.
#include <gtest/gtest.h>

#include <string>

#include "tools/layoutgen/LayoutGenLeafModules.h"

namespace gamemodtest {
namespace {

using layoutgen::ParamBlock;

// The words of a block and, depth first, of every block it points to.
void expectSameBlock(const ParamBlock& got, const ParamBlock& want, const std::string& where)
{
    EXPECT_EQ(got.words, want.words) << where;
    ASSERT_EQ(got.pointers.size(), want.pointers.size()) << where;
    for (size_t i = 0; i < got.pointers.size(); ++i) {
        EXPECT_EQ(got.pointers[i].first, want.pointers[i].first) << where << " pointer " << i;
        expectSameBlock(*got.pointers[i].second, *want.pointers[i].second,
                        where + " -> word " + std::to_string(want.pointers[i].first));
    }
}

TEST(LeafModuleRecords, MaterialRecordsPlaceEveryFieldAtItsOffset)
{
    layoutgen::MaterialValueParams value;
    value.value = 0.25f;
    value.fold = {3, 2};
    // 0 value, 4 target, 8 blend mode
    expectSameBlock(layoutgen::materialValueBlock(value), ParamBlock().f(0.25f).s(3).s(2), "2007");

    layoutgen::MaterialRandomValueParams random;
    random.min = 0.1f;
    random.max = 0.9f;
    random.randomType = 2;
    random.fold = {1, 1};
    // 0 min, 4 max, 8 random type, 12 target, 16 blend mode
    expectSameBlock(layoutgen::materialRandomValueBlock(random),
                    ParamBlock().f(0.1f).f(0.9f).s(2).s(1).s(1), "2008");

    layoutgen::MaterialSinParams sine;
    sine.period = 4;
    sine.high = 0.75f;
    sine.low = 0.125f;
    sine.phase = 90;
    sine.clock = 3;
    sine.fold = {1, 2};
    // 0 period, 4 high, 8 low, 12 phase, 16 clock, 20 target, 24 blend mode
    expectSameBlock(layoutgen::materialSinBlock(sine),
                    ParamBlock().f(4).f(0.75f).f(0.125f).f(90).s(3).s(1).s(2), "2009");

    layoutgen::MaterialRandomSinParams randomSine;
    randomSine.period[0] = 1;
    randomSine.period[1] = 2;
    randomSine.high[0] = 3;
    randomSine.high[1] = 4;
    randomSine.low[0] = 5;
    randomSine.low[1] = 6;
    randomSine.phase[0] = 7;
    randomSine.phase[1] = 8;
    randomSine.randomType = 9;
    randomSine.clock = 10;
    randomSine.fold = {11, 12};
    // 0, 4 period; 8, 12 high; 16, 20 low; 24, 28 phase; 32 random type; 36 clock; 40 target;
    // 44 blend mode
    expectSameBlock(layoutgen::materialRandomSinBlock(randomSine),
                    ParamBlock().f(1).f(2).f(3).f(4).f(5).f(6).f(7).f(8).s(9).s(10).s(11).s(12),
                    "2010");

    layoutgen::MaterialGoalParams goal;
    goal.keys = {{0.5f, 2, 10, 3, 1, 0, 4}, {1, 1, 5, 2, 0, 1, -1}};
    goal.clock = 2;
    goal.fold = {0, 1};
    // Key: 0 goal, 4 curve, 8 duration, 12 exponent, 16 easeIn, 20 next, 24 jump.
    // Record: 0 key list, 4 clock, 8 target, 12 blend mode.
    expectSameBlock(
        layoutgen::materialGoalBlock(goal),
        ParamBlock()
            .ptr(layoutgen::countedList({ParamBlock().f(0.5f).s(2).f(10).f(3).s(1).s(0).s(4),
                                         ParamBlock().f(1).s(1).f(5).f(2).s(0).s(1).s(-1)}))
            .s(2)
            .s(0)
            .s(1),
        "2005/2011");

    layoutgen::MaterialRandomGoalParams randomGoal;
    randomGoal.keys.resize(1);
    randomGoal.keys[0] = {{0.1f, 0.2f}, 2, {3, 4}, {5, 6}, 1, 0};
    randomGoal.randomType = 3;
    randomGoal.clock = 1;
    randomGoal.fold = {1, 2};
    // Key: 0, 4 goal; 8 curve; 12, 16 duration; 20, 24 exponent; 28 easeIn; 32 next.
    // Record: 0 key list, 4 random type, 8 clock, 12 target, 16 blend mode.
    expectSameBlock(layoutgen::materialRandomGoalBlock(randomGoal),
                    ParamBlock()
                        .ptr(layoutgen::countedList(
                            {ParamBlock().f(0.1f).f(0.2f).s(2).f(3).f(4).f(5).f(6).s(1).s(0)}))
                        .s(3)
                        .s(1)
                        .s(1)
                        .s(2),
                    "2006/2012");

    layoutgen::MaterialDirParams dir;
    dir.direction[0] = 0.5f;
    dir.direction[1] = -1;
    dir.direction[2] = 2;
    dir.fold = {1, 0};
    dir.keys = {{1, 2, 1, 30, {0.1f, 0.2f, 0.3f, 0.4f}}};
    // Key: 0 curve, 4 exponent, 8 easeIn, 12 angle, 16 to 28 red, green, blue, alpha.
    // Record: 0, 4, 8 direction; 12 target; 16 blend mode; 20 key list.
    expectSameBlock(layoutgen::materialDirBlock(dir),
                    ParamBlock().f(0.5f).f(-1).f(2).s(1).s(0).ptr(layoutgen::countedList(
                        {ParamBlock().s(1).f(2).s(1).f(30).f(0.1f).f(0.2f).f(0.3f).f(0.4f)})),
                    "2014");
}

TEST(LeafModuleRecords, UvBillboardAndSwitchRecordsPlaceEveryFieldAtItsOffset)
{
    layoutgen::UVSetParams uv;
    uv.resourceIndex = 1;
    uv.textureIndex = 2;
    uv.interpolate = 0;
    uv.scaleU = 0.5f;
    uv.scaleV = 2;
    uv.pivot = 7;
    uv.rects = {{1, 2, 3, 4, 1, 0}};
    uv.keys = {{0, 2, 6, 3, 1, 0}};
    // Rect: 0 x, 4 y, 8 w, 12 h, 16 flipU, 20 flipV. Key: 0 rect, 4 interpolation, 8 duration,
    // 12 exponent, 16 easeIn, 20 next. Record: 0 resource index, 4 texture index, 8 interpolate,
    // 12 scaleU, 16 scaleV, 20 pivot, 24 rects, 28 keys.
    expectSameBlock(layoutgen::uvSetBlock(uv),
                    ParamBlock()
                        .s(1)
                        .s(2)
                        .s(0)
                        .f(0.5f)
                        .f(2)
                        .s(7)
                        .ptr(layoutgen::countedList({ParamBlock().f(1).f(2).f(3).f(4).s(1).s(0)}))
                        .ptr(layoutgen::countedList({ParamBlock().s(0).s(2).f(6).f(3).s(1).s(0)})),
                    "2027");

    // 0 turn mode, 4 distance towards the camera, 8 fixed axis
    expectSameBlock(layoutgen::billboardBlock({2, 1.5f, 1}), ParamBlock().s(2).f(1.5f).s(1),
                    "2048");

    layoutgen::SwitchParams flicker;
    flicker.keyOrder = 2;
    flicker.keys = {{1, 3, 1, 2, {50, 25, 25}}, {4, 4, 3, 1, {100}}};
    // Key: 0 min duration, 4 max duration, 8 curve, 12 exponent, 16 on the weights of each
    // resource. Record: 0 key order, 4 key list.
    expectSameBlock(layoutgen::switchBlock(flicker),
                    ParamBlock().s(2).ptr(
                        layoutgen::countedList({ParamBlock().f(1).f(3).s(1).f(2).s(50).s(25).s(25),
                                                ParamBlock().f(4).f(4).s(3).f(1).s(100)})),
                    "2003");
}

} // namespace
} // namespace gamemodtest
