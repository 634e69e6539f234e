// Constant runs of a material's shader state, the primitive blend table and the configuration
// list, without GL.
#include <gtest/gtest.h>

#include <vector>

#include "render/shaders/cShaderConfig.h"
#include "render/shaders/cShaderState.h"

namespace {

// A copy of one run that owns its values, so it can be compared as a whole and stays as it was
// when the state is changed afterwards.
struct ConstRun
{
    uint32_t first;
    std::vector<float> xs; // the x of each vector, which the cases set to the register
};

// Copies out of the arrays that the state hands over by pointer. The result is a snapshot: it has
// to be taken again after each further regist call, as the tests do.
std::vector<ConstRun> runsOf(const cShaderState::ShaderConstArray& array)
{
    std::vector<ConstRun> runs;
    for (uint32_t i = 0; i < array.ulRunNumber; ++i) {
        ConstRun run{array.pRuns[i].ulFirst, {}};
        for (uint32_t k = 0; k < array.pRuns[i].ulCount; ++k)
            run.xs.push_back(array.pRuns[i].pValues[k].x);
        runs.push_back(run);
    }
    return runs;
}

// Only x tells one constant from another; the other components are the same for every register.
_sSerial::_sVector4d at(float x)
{
    return {x, 0.0f, 0.0f, 1.0f};
}

TEST(ShaderState, ExtendingRegistersGrowRunsAtEitherEnd)
{
    cShaderState state;
    // The order exercises each path: 5 opens a run, 6 is appended to it, 4 is put in front and
    // moves the run's first register down to 4, and 10 touches nothing and opens a second run.
    for (uint32_t reg : {5u, 6u, 4u, 10u})
        state.registVertexShaderConst(reg, at(float(reg)), true);
    std::vector<ConstRun> runs = runsOf(state.getVertexConsts());
    // ASSERT and not EXPECT, because the lines below index both runs.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].first, 4u);
    EXPECT_EQ(runs[0].xs, (std::vector<float>{4, 5, 6}));
    EXPECT_EQ(runs[1].first, 10u);
    EXPECT_EQ(runs[1].xs, (std::vector<float>{10}));

    // Register 5 lies inside the run from 4 to 6, so its value at index 5 - 4 = 1 is replaced and
    // no run is added.
    state.registVertexShaderConst(5, at(50.0f), true);
    runs = runsOf(state.getVertexConsts());
    ASSERT_EQ(runs.size(), 2u) << "a covered register is overwritten in place";
    EXPECT_EQ(runs[0].xs, (std::vector<float>{4, 50, 6}));
    EXPECT_EQ(state.getPixelConsts().ulRunNumber, 0u) << "the pixel array is apart";
}

TEST(ShaderState, WithoutExtendANeighbourStartsARunAndRunsNeverMerge)
{
    cShaderState state;
    // With the last argument false, 4 opens its own run although it follows 3 directly. The second
    // call for 3 still finds the run that covers it and replaces 3 by 33, so the flag affects only
    // registers not yet covered.
    state.registPixelShaderConst(3, at(3), false);
    state.registPixelShaderConst(4, at(4), false);
    state.registPixelShaderConst(3, at(33), false);
    std::vector<ConstRun> runs = runsOf(state.getPixelConsts());
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].first, 3u);
    EXPECT_EQ(runs[0].xs, (std::vector<float>{33}));
    EXPECT_EQ(runs[1].first, 4u);

    // 0 and 2 around 1: extending 1 joins the first run only, the runs stay two.
    cShaderState joined;
    joined.registVertexShaderConst(0, at(0), true);
    joined.registVertexShaderConst(2, at(2), true);
    // Register 1 fits behind the run at 0 and also in front of the run at 2. The earlier run takes
    // it, which leaves {0, 1} and {2} side by side.
    joined.registVertexShaderConst(1, at(1), true);
    runs = runsOf(joined.getVertexConsts());
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].xs, (std::vector<float>{0, 1}));
    EXPECT_EQ(runs[1].xs, (std::vector<float>{2}));

    joined.initialize();
    EXPECT_EQ(joined.getVertexConsts().ulRunNumber, 0u) << "initialize drops the constants";
}

TEST(ShaderState, DefaultsAndTheBlendTable)
{
    cShaderState state;
    EXPECT_TRUE(state.isEnableWriteColor());
    EXPECT_TRUE(state.isEnableWriteAlpha());
    EXPECT_FALSE(state.isEnableSeparateBlend());
    EXPECT_EQ(state.getAlphaBlendMode(), _sSceneState::kBLENDMODE_ADD);
    EXPECT_EQ(state.getAlphaBlendSrc(), _sSceneState::kBLENDFACTOR_SRCALPHA);
    EXPECT_EQ(state.getAlphaBlendDst(), _sSceneState::kBLENDFACTOR_INVSRCALPHA);

    struct Row
    {
        const char* name;
        _sSceneState::BLEND_FACTOR src, dst;
    };
    // The loop pairs these rows with the table by index, so their order is part of what is tested.
    // For a destination of 0.8, multiply with a source of 0.5 gives 0.8 * 0.5 = 0.4, and invert
    // with a white source gives 1 - 0.8 = 0.2. The last row also keeps the destination in
    // proportion to 1 - source alpha.
    const Row rows[5] = {
        {"alpha", _sSceneState::kBLENDFACTOR_SRCALPHA, _sSceneState::kBLENDFACTOR_INVSRCALPHA},
        {"add", _sSceneState::kBLENDFACTOR_SRCALPHA, _sSceneState::kBLENDFACTOR_ONE},
        {"multiply", _sSceneState::kBLENDFACTOR_ZERO, _sSceneState::kBLENDFACTOR_SRCCOLOR},
        {"invert", _sSceneState::kBLENDFACTOR_INVDSTCOLOR, _sSceneState::kBLENDFACTOR_ZERO},
        {"invert over coverage", _sSceneState::kBLENDFACTOR_INVDSTCOLOR,
         _sSceneState::kBLENDFACTOR_INVSRCALPHA},
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(cShaderState::aBlendSetting[i].mode, _sSceneState::kBLENDMODE_ADD);
        EXPECT_EQ(cShaderState::aBlendSetting[i].src, rows[i].src);
        EXPECT_EQ(cShaderState::aBlendSetting[i].dst, rows[i].dst);
    }
}

TEST(ShaderConfig, KeysDefaultsOverwritesAndClones)
{
    cShaderConfig config;
    // The lookup returns the caller's default without storing it, so the key still does not exist
    // afterwards.
    EXPECT_EQ(config.getS32("CAR_SHADOW_MAP_INDEX", 7), 7) << "a key never set gives the default";
    EXPECT_FALSE(config.isExist("CAR_SHADOW_MAP_INDEX"));
    config.setS32("CAR_SHADOW_MAP_INDEX", 1);
    config.setS32("COURSE_NIGHT", 0);
    // Replaces the 1 set before; the count of 2 below would be 3 if a second entry had been added
    // for the same key.
    config.setS32("CAR_SHADOW_MAP_INDEX", 2);
    EXPECT_EQ(config.getParameterNumber(), 2u) << "setting one key twice keeps one parameter";
    EXPECT_EQ(config.getS32("CAR_SHADOW_MAP_INDEX", 0), 2);
    EXPECT_TRUE(config.isExist("COURSE_NIGHT"));
    // A null name is answered with null and not looked up.
    EXPECT_EQ(config.getParameter(nullptr), nullptr);

    // The caller owns the clone and deletes it.
    cShaderConfig* clone = config.createClone();
    // Changed after cloning, so a clone that shared its parameters would show 5. The default of -1
    // below also tells a missing key from a stored 0.
    config.setS32("COURSE_NIGHT", 5);
    EXPECT_EQ(clone->getParameterNumber(), 2u);
    EXPECT_EQ(clone->getS32("COURSE_NIGHT", -1), 0) << "the clone has copies of its own";
    EXPECT_EQ(clone->getS32("CAR_SHADOW_MAP_INDEX", -1), 2);
    delete clone;

    config.destroy();
    EXPECT_EQ(config.getParameterNumber(), 0u);

    cS32Parameter parameter;
    // A null name is stored as an empty string, so getName can be compared without a null check.
    parameter.initialize(nullptr, 3);
    EXPECT_STREQ(parameter.getName(), "");
    EXPECT_EQ(parameter.getValue(), 3);
}

} // namespace
