// The resource switch headless on a texture leaf: the weights' normalisation, their move
// between keys, the key orders, the frame choice's frequencies and the leaf's texture.
#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/math/sRandom.h"
#include "tests/ui/modules/GameModuleRig.h"
#include "ui/modules/GameMomentums.h"

namespace gamemodtest {
namespace {

using layoutgen::ParamBlock;

// The fields go in as two durations, the curve, the exponent and then the weights. No weight count
// is written, so the tests keep the number of weights equal to the entries given to makeSwitch.
ParamBlock switchKey(float minDuration, float maxDuration, int32_t curve, float exponent,
                     const std::vector<int32_t>& weights)
{
    ParamBlock b;
    b.f(minDuration).f(maxDuration).s(curve).f(exponent);
    for (int32_t w : weights)
        b.s(w);
    return b;
}

class SwitchCases : public GameModuleRig
{
protected:
    // The switch on a texture leaf listing `entries` entries of the texture slot.
    _vlmResourceSwitch* makeSwitch(int32_t order, const std::vector<ParamBlock>& keys,
                                   uint32_t entries)
    {
        const ParamBlock record = ParamBlock().s(order).ptr(layoutgen::countedList(keys));
        loadWithResourceList(layoutgen::paramMom(_vlmResourceSwitch::GetId(), record),
                             std::vector<int32_t>(entries,
                                                  int32_t(layoutgen::kMODULE_SLOT_TEXTURE)));
        // Clearing the leaf first means a texture found on it later was set after this point.
        leaf.texture = nullptr;
        return make<_vlmResourceSwitch>();
    }
};

TEST_F(SwitchCases, TheRemainderIsSharedByTheWeightsThatAreNotNegative)
{
    // The remainder is 100 minus the sum of the non-negative weights, split evenly among them.
    // {30, 30} leaves 40, so each gains 20; {70, 50} leaves -20, so each loses 10; {-1, 60, 10}
    // leaves 30, so the last two gain 15 and the negative one becomes 0. {33, 33, 33} leaves 1,
    // which integer division by three drops, so the sum stays 99.
    const struct
    {
        std::vector<int32_t> weights;
        std::vector<int32_t> shared;
    } rows[] = {
        {{50, 50}, {50, 50}},
        {{30, 30}, {50, 50}},
        {{70, 50}, {60, 40}},
        {{-1, 60, 10}, {0, 75, 25}},
        {{33, 33, 33}, {33, 33, 33}},
    };
    for (const auto& row : rows) {
        _vlmResourceSwitch* s =
            makeSwitch(1, {switchKey(10, 10, 3, 1, row.weights)}, uint32_t(row.weights.size()));
        newFrame();
        frame(s, 1.0f);
        ASSERT_FALSE(s->isDisabled());
        // The length comes from resourceCount, so a wrong count fails the comparison as well as a
        // wrong weight.
        std::vector<int32_t> got(s->currentWeights, s->currentWeights + s->resourceCount);
        EXPECT_EQ(got, row.shared);
        modules.clear();
    }
}

TEST_F(SwitchCases, WeightsMoveLinearlyToTheNextKey)
{
    _vlmResourceSwitch* s = makeSwitch(
        1, {switchKey(10, 10, 0, 1, {100, 0}), switchKey(10, 10, 0, 1, {0, 100})}, 2);
    // The start interpolates with its step, then each frame adds its step.
    for (int i = 0; i < 5; ++i) {
        // The first frame adds 0 and the next four add 1 each, which reaches 4. The direct
        // Interpolate call below brings it to 5 of the key's 10, halfway, so 100 falls to 50 and 0
        // rises to 50.
        newFrame();
        frame(s, i == 0 ? 0.0f : 1.0f);
    }
    s->Interpolate(1.0f);
    EXPECT_EQ(s->currentWeights[0], 50);
    EXPECT_EQ(s->currentWeights[1], 50);
}

TEST_F(SwitchCases, OnceThroughStaysInTheLastKey)
{
    _vlmResourceSwitch* s = makeSwitch(0,
                                       {switchKey(1, 1, 0, 1, {100, 0}), switchKey(1, 1, 0, 1, {50, 50}),
                                        switchKey(1, 1, 0, 1, {0, 100})},
                                       2);
    std::vector<uint16_t> keys;
    // Eight steps of 0.75 make 6, well past three keys of length 1, so a switch that wrapped round
    // would have had time to leave key 2.
    for (int i = 0; i < 8; ++i) {
        newFrame();
        frame(s, 0.75f);
        keys.push_back(s->currentKey);
    }
    EXPECT_EQ(keys.back(), 2);
    EXPECT_EQ(s->nextKey, 2);
    EXPECT_EQ(s->currentWeights[1], 100) << "held";
}

TEST_F(SwitchCases, FiftyFiftyChoosesBothTexturesAboutEquallyOver600Frames)
{
    _vlmResourceSwitch* s = makeSwitch(1, {switchKey(10, 10, 3, 1, {50, 50})}, 2);
    newFrame();
    frame(s, 1.0f);
    // Seeding after the first frame keeps any draws made there out of the sequence, so the counts
    // repeat from run to run.
    _sRandom::initRandMT(99);
    int counts[3] = {0, 0, 0};
    for (int i = 0; i < 600; ++i) {
        const uint16_t c = s->Probability();
        // The third counter gathers any index outside the two resources, which must stay at zero.
        // About 300 is expected for each of the others, so the bound of 250 leaves room for
        // chance.
        ++counts[c < 2 ? c : 2];
    }
    EXPECT_EQ(counts[2], 0);
    EXPECT_GT(counts[0], 250);
    EXPECT_GT(counts[1], 250);
    // The choice is the first resource whose running weight sum exceeds MT % 100.
    _sRandom::initRandMT(99);
    // Reseeding before both calls lets the test see the same draw that Probability uses. A draw of
    // 49 is below the first sum of 50 and picks 0; a draw of 50 is not, so the sum of 100 picks 1.
    const uint32_t r = _sRandom::getRandMT_U32() % 100u;
    _sRandom::initRandMT(99);
    EXPECT_EQ(s->Probability(), r < 50 ? 0 : 1);
}

TEST_F(SwitchCases, TheChoiceSetsTheLeafsTextureAndNoKeysDisable)
{
    // A first weight of 100 exceeds every draw from 0 to 99, so the choice is index 0 whatever the
    // random state, and no seed is needed.
    _vlmResourceSwitch* s = makeSwitch(1, {switchKey(10, 10, 3, 1, {100, 0})}, 2);
    newFrame();
    frame(s, 1.0f);
    newFrame();
    frame(s, 1.0f);
    EXPECT_EQ(leaf.texture, texture());
    modules.clear();
    // The two texture entries remain, so the empty key list is what disables this switch.
    _vlmResourceSwitch* none = makeSwitch(1, {}, 2);
    newFrame();
    frame(none, 1.0f);
    EXPECT_TRUE(none->isDisabled());
}

} // namespace
} // namespace gamemodtest
