// The material value family headless: goal keys with their curves, stops and control calls,
// the sines, the random sources, the folding into the leaf's colours and the colour by viewing
// angle.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/ui/modules/GameModuleRig.h"
#include "ui/modules/GameMomentums.h"

namespace gamemodtest {
namespace {

using layoutgen::ParamBlock;

// Words of one goal key in the order the module reads them. With next at 1 the module goes on to
// the following key, and from the last key back to the first; with next at 0 it holds this key's
// goal. The jump index matters only when control command 0 arrives. The defaults therefore give a
// linear key that keeps the list cycling.
ParamBlock goalKey(float goal, int32_t curve, float duration, float exponent = 1,
                   int32_t easeIn = 0, int32_t next = 1, int32_t jump = -1)
{
    return ParamBlock().f(goal).s(curve).f(duration).f(exponent).s(easeIn).s(next).s(jump);
}

// The defaults of 0 for target and blend multiply the value into the leaf's current colour, and
// clock 0 makes the keys advance by the step passed to frame().
ParamBlock goalRecord(const std::vector<ParamBlock>& keys, int32_t clock = 0, int32_t target = 0,
                      int32_t blend = 0)
{
    return ParamBlock().ptr(layoutgen::countedList(keys)).s(clock).s(target).s(blend);
}

class MaterialCases : public GameModuleRig
{
protected:
    // The record must be laid out as T reads it, since the block carries bare words; a record
    // written for another module type would load with its fields misplaced.
    template <class T>
    T* makeMaterial(const ParamBlock& record)
    {
        load(layoutgen::paramMom(T::GetId(), record));
        return make<T>();
    }
    // The value after each of n frames of step 1.
    template <class T>
    std::vector<float> values(T* m, int n, int channel)
    {
        // The channel is read after each frame, so element i is what frame i showed. The module
        // keeps its progress between calls: a second call goes on from where the first ended.
        std::vector<float> out;
        for (int i = 0; i < n; ++i) {
            newFrame();
            frame(m, 1.0f);
            out.push_back(m->colour[channel]);
        }
        return out;
    }
};

// The size check comes first because the loop indexes want by got's length. A failed ASSERT leaves
// only this helper, and the calling test carries on.
void expectNear(const std::vector<float>& got, const std::vector<float>& want, const char* what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-5f) << what << " frame " << i;
}

TEST_F(MaterialCases, GoalKeysFallAndRiseLinearlyAndStartOver)
{
    auto* m = makeMaterial<_vlmMaterialValueGoal>(
        goalRecord({goalKey(0.0f, 0, 10), goalKey(1.0f, 0, 10)}));
    // Twenty-two frames cover one full cycle and the wrap. Frame 10 has consumed 10 units, so key
    // 0 has reached 0 and key 1 starts; frame 20 is back at 1, and frame 21 shows 0.9 on key 0
    // again.
    const std::vector<float> v = values(m, 22, 0);
    // The first update consumes the clock's 0, the next ones the previous frame's step.
    std::vector<float> want;
    for (int i = 0; i < 10; ++i)
        want.push_back(1.0f - float(i) / 10.0f);
    for (int i = 0; i < 10; ++i)
        want.push_back(float(i) / 10.0f);
    want.push_back(1.0f);
    want.push_back(0.9f);
    expectNear(v, want, "value");
    EXPECT_FLOAT_EQ(v[5], 0.5f) << "0.5 after 5 consumed units";
    // The value modules drive red, green and blue; their alpha stays at 1.
    EXPECT_EQ(m->colour[3], 1.0f);
}

TEST_F(MaterialCases, AGoalKeyWithoutNextHoldsItsGoal)
{
    // Key 1 would raise the alpha again, so it shows up if the hold fails. Frame 9 has consumed 9
    // of 10 units, giving 0.1, and from frame 10 on the goal 0 must stay.
    auto* m = makeMaterial<_vlmMaterialAlphaGoal>(
        goalRecord({goalKey(0.0f, 0, 10, 1, 0, 0), goalKey(1.0f, 0, 10)}));
    const std::vector<float> v = values(m, 15, 3);
    EXPECT_FLOAT_EQ(v[9], 0.1f);
    for (int i = 10; i < 15; ++i)
        EXPECT_FLOAT_EQ(v[size_t(i)], 0.0f) << i;
    EXPECT_EQ(m->colour[0], 1.0f) << "the alpha module keeps its red";
}

TEST_F(MaterialCases, ZeroDurationKeysWalkTheListOnceAndStop)
{
    auto* m = makeMaterial<_vlmMaterialValueGoal>(
        goalRecord({goalKey(0.2f, 0, 0), goalKey(0.4f, 0, 0), goalKey(0.6f, 0, 0)}));
    // Keys without duration use up no time, so a cycling list of them would never end within an
    // update. The walk has to stop once it is back at the key it began with, here key 0.
    newFrame();
    frame(m, 1.0f);
    EXPECT_FALSE(m->hasKey) << "stopped";
    EXPECT_EQ(m->keyIndex, 0u);
    EXPECT_FLOAT_EQ(m->colour[0], 0.2f) << "the goal of the key where it began";
    newFrame();
    frame(m, 1.0f);
    EXPECT_FLOAT_EQ(m->colour[0], 0.2f);
}

TEST_F(MaterialCases, GoalCurvesShapeTheSegment)
{
    // Worked at half the duration: the sine with slow end has shape sin(45 degrees) = 0.7071, the
    // one with slow start 1 - cos(45 degrees) = 0.2929. Power 2 gives 0.5 squared = 0.25 with slow
    // start and 1 - 0.25 = 0.75 with slow end. An unlisted curve code is at its goal at once.
    const struct
    {
        const char* name;
        int32_t curve, easeIn;
        float exponent;
        float atHalf; // start 1, goal 0: 1 - shape(0.5)
    } rows[] = {
        {"linear", 0, 0, 1, 0.5f},
        {"sine, slow end", 1, 0, 1, 1.0f - 0.70710677f},
        {"sine, slow start", 1, 1, 1, 0.70710677f},
        {"power 2, slow start", 2, 1, 2, 0.75f},
        {"power 2, slow end", 2, 0, 2, 0.25f},
        {"other curve jumps", 7, 0, 1, 0.0f},
    };
    for (const auto& row : rows) {
        auto* m = makeMaterial<_vlmMaterialValueGoal>(
            goalRecord({goalKey(0.0f, row.curve, 10, row.exponent, row.easeIn)}));
        // The sixth frame is the first to have consumed 5 of the 10 units, because the first frame
        // consumes 0.
        const std::vector<float> v = values(m, 6, 0);
        EXPECT_NEAR(v[5], row.atHalf, 2e-4f) << row.name;
        modules.clear();
    }
}

TEST_F(MaterialCases, ControlCommandOneGoesToTheKeyInTheHighBits)
{
    auto* m = makeMaterial<_vlmMaterialValueGoal>(goalRecord(
        {goalKey(0.0f, 0, 10), goalKey(1.0f, 0, 10), goalKey(0.5f, 0, 4, 1, 0, 1, 0)}));
    // Three frames consume two units of key 0, so the value stands at 0.8 when the command
    // arrives, in the middle of a segment.
    values(m, 3, 0);
    const float now = m->value;
    // The parameter holds the key index above bit 16 and an enable bit at bit 0: 131072 is 2 *
    // 65536, key 2 without the bit, and 131073 is the same key with it.
    m->ControlCallback(1, 131072);
    EXPECT_EQ(m->keyIndex, 0u) << "bit 0 clear: nothing";
    m->ControlCallback(1, 131073);
    EXPECT_EQ(m->keyIndex, 2u);
    EXPECT_FLOAT_EQ(m->start, now) << "from the current value";
    EXPECT_FLOAT_EQ(m->goal, 0.5f);
    EXPECT_FLOAT_EQ(m->remaining, 4.0f);
    // Command 0 follows the current key's jump index (key 2 jumps to 0).
    m->ControlCallback(0, 1);
    EXPECT_EQ(m->keyIndex, 0u);
}

TEST_F(MaterialCases, AnEmptyKeyListDisablesTheGoalModulesAndFoldsNothing)
{
    // The module is still created from a list of no keys; it only reports itself disabled.
    auto* m = makeMaterial<_vlmMaterialValueGoal>(goalRecord({}));
    EXPECT_TRUE(m->isDisabled());
    leaf.color = {0.5f, 0.5f, 0.5f, 0.5f};
    newFrame();
    frame(m, 1.0f);
    EXPECT_FLOAT_EQ(leaf.color.r, 0.5f);
}

TEST_F(MaterialCases, TheValueSineFollowsTheClock)
{
    auto* m = makeMaterial<_vlmMaterialValueSin>(
        ParamBlock().f(4).f(1).f(0).f(0).s(0).s(0).s(0));
    // The sine swings around the middle of low and high: 0.5 + 0.5 * sin(360 degrees * t / 4) for
    // t = 0, 1, 2, 3.
    expectNear(values(m, 4, 0), {0.5f, 1.0f, 0.5f, 0.0f}, "sine");
}

TEST_F(MaterialCases, ASinePeriodOfZeroHoldsAtThePhase)
{
    auto* m = makeMaterial<_vlmMaterialValueSin>(
        ParamBlock().f(0).f(1).f(0).f(90).s(0).s(0).s(0));
    // Without a period there is no division by it and no movement: 0.5 + 0.5 * sin(90 degrees) = 1
    // in each frame.
    expectNear(values(m, 3, 0), {1.0f, 1.0f, 1.0f}, "sine at 90 degrees");
}

TEST_F(MaterialCases, RandomValuesDrawByTheirSource)
{
    {
        auto* m = makeMaterial<_vlmMaterialValueRandomNormal>(
            ParamBlock().f(0.2f).f(0.6f).s(0).s(0).s(0));
        newFrame();
        frame(m, 1.0f);
        // Table key: the module's time 0 plus the leaf's batch index 0.
        EXPECT_FLOAT_EQ(m->colour[0], 0.2f + 0.4f * _vlkGetEasyRndFloat(0));
        modules.clear();
    }
    {
        auto* m = makeMaterial<_vlmMaterialValueRandomNormal>(
            ParamBlock().f(0.2f).f(0.6f).s(5).s(0).s(0));
        newFrame();
        frame(m, 1.0f);
        // The whole value is 0, not the minimum 0.2, so the range is not applied to an unknown
        // source.
        EXPECT_EQ(m->colour[0], 0.0f) << "random type 5 draws 0";
        EXPECT_EQ(m->colour[3], 1.0f);
        modules.clear();
    }
    {
        _sRandom::initRandMT(77);
        const float first = _sRandom::getRandMT_F32();
        const float second = _sRandom::getRandMT_F32();
        _sRandom::initRandMT(77);
        auto* m = makeMaterial<_vlmMaterialValueRandomNormal>(
            ParamBlock().f(0).f(1).s(3).s(0).s(0));
        // Seeded again after the module is made, so that numbers drawn while making it cannot
        // shift the sequence. The range 0 to 1 leaves each draw unchanged as the value.
        _sRandom::initRandMT(77);
        std::vector<float> v = values(m, 2, 0);
        EXPECT_FLOAT_EQ(v[0], first) << "type 3 draws every frame";
        EXPECT_FLOAT_EQ(v[1], second);
    }
}

TEST_F(MaterialCases, TheRandomSineDrawsPeriodLowHighAndPhaseByTheirKeys)
{
    auto* m = makeMaterial<_vlmMaterialValueRandomSin>(
        ParamBlock().f(2).f(6).f(0.8f).f(1).f(0).f(0.2f).f(0).f(90).s(0).s(0).s(0).s(0));
    newFrame();
    frame(m, 1.0f);
    // Each quantity adds its own offset to the table key, which is 0 on this first frame: 0 for
    // the period, 1 for low, 5 for high, 9 for the phase. The record stores high before low, but
    // the offsets run the other way.
    EXPECT_FLOAT_EQ(m->period, 2 + 4 * _vlkGetEasyRndFloat(0));
    EXPECT_FLOAT_EQ(m->low, 0.2f * _vlkGetEasyRndFloat(1));
    EXPECT_FLOAT_EQ(m->high, 0.8f + 0.2f * _vlkGetEasyRndFloat(5));
    EXPECT_FLOAT_EQ(m->phase, 90 * _vlkGetEasyRndFloat(9));
}

TEST_F(MaterialCases, MultiplyIntoTheCurrentColourHalvesRgbAndMarksTheLeaf)
{
    auto* m = makeMaterial<_vlmMaterialValueNormal>(ParamBlock().f(0.5f).s(0).s(0));
    leaf.color = {0.8f, 0.6f, 0.4f, 0.9f};
    // Cleared so that the flag checked below can only come from this frame.
    leaf.flags = 0;
    newFrame();
    frame(m, 1.0f);
    EXPECT_FLOAT_EQ(leaf.color.r, 0.4f);
    EXPECT_FLOAT_EQ(leaf.color.g, 0.3f);
    EXPECT_FLOAT_EQ(leaf.color.b, 0.2f);
    // The module's alpha of 1 multiplies the leaf's 0.9 and leaves it as it was.
    EXPECT_FLOAT_EQ(leaf.color.a, 0.9f);
    EXPECT_NE(leaf.flags & _vlkLeafStatus::kFLAG_COLOR_CHANGED, 0);
}

TEST_F(MaterialCases, AddIntoTheSecondColourSetsNoFlag)
{
    auto* m = makeMaterial<_vlmMaterialValueNormal>(ParamBlock().f(0.25f).s(1).s(1));
    leaf.subColor = {0.5f, 0.5f, 0.5f, 0.5f};
    leaf.flags = 0;
    newFrame();
    frame(m, 1.0f);
    EXPECT_FLOAT_EQ(leaf.subColor.r, 0.75f);
    // Alpha takes the module's 1 on top of 0.5; the sum is not clamped to 1.
    EXPECT_FLOAT_EQ(leaf.subColor.a, 1.5f);
    EXPECT_EQ(leaf.flags & _vlkLeafStatus::kFLAG_COLOR_CHANGED, 0);
}

ParamBlock dirKey(int32_t curve, float exponent, int32_t easeIn, float angle, float r, float g,
                  float b, float a)
{
    return ParamBlock().s(curve).f(exponent).s(easeIn).f(angle).f(r).f(g).f(b).f(a);
}

TEST_F(MaterialCases, TheDirectionColourInterpolatesBetweenAngleKeys)
{
    auto* m = makeMaterial<_vlmMaterialColorDir>(
        ParamBlock().f(0).f(0).f(1).s(1).s(0).ptr(layoutgen::countedList(
            {dirKey(0, 1, 0, 30, 1, 0, 0, 1), dirKey(0, 1, 0, 60, 0, 0, 1, 1)})));
    newFrame();
    frame(m, 1.0f);
    const float deg = 3.14159265f / 180.0f;
    const struct
    {
        float angle;
        float rgba[4];
    } rows[] = {
        {45, {0.5f, 0, 0.5f, 1}}, {70, {0, 0, 1, 1}}, {30, {1, 0, 0, 1}}, {15, {0.5f, 0, 0, 0.5f}}};
    // The base colour is the leaf's second colour as the module started: (0, 0, 0, 0).
    for (const auto& row : rows) {
        float c[4];
        // Keys hold degrees but calcColor takes radians. 45 lies halfway between the keys at 30
        // and 60, so red and blue mix evenly; 70 is past the last key and keeps its colour; 15 is
        // halfway from the base colour at 0 degrees to the first key, which halves alpha too.
        m->calcColor(row.angle * deg, c);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(c[i], row.rgba[i], 1e-4f) << row.angle << " channel " << i;
    }
}

TEST_F(MaterialCases, TheDirectionAngleIsMeasuredFromTheLineOfSight)
{
    auto* m = makeMaterial<_vlmMaterialColorDir>(ParamBlock().f(0).f(0).f(-1).s(1).s(0).ptr(
        layoutgen::countedList({dirKey(0, 1, 0, 30, 1, 0, 0, 1)})));
    newFrame();
    frame(m, 1.0f);
    // The rig's camera looks down -z: the direction (0, 0, -1) is along the line of sight.
    EXPECT_NEAR(m->calcRad(_sSerial::_sMatrix34::unit), 0.0f, 1e-3f);
    // This turn takes (0, 0, -1) to (0, 1, 0), at right angles to the line of sight, hence half of
    // pi.
    const _sSerial::_sMatrix34 turned = {{{1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}}};
    EXPECT_NEAR(m->calcRad(turned), 3.14159265f / 2, 1e-4f);
}

} // namespace
} // namespace gamemodtest
