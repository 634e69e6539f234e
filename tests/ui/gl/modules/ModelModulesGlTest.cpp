// The model-drawing modules drawn for real under Xvfb: layouts of tools/layoutgen played frame by
// frame through the layout system with the game's module table registered, on the renderer's
// scene manager 12 that the model draw queues on by default. Read back: an emitter's model
// particle where it was born in its key colour, and the model draw's three shape headers moved
// together by their leaf. After detaching no GL object stays and no wrapper is left.
#include <gtest/gtest.h>

#include "layout/adaptor/OvModel.h"
#include "tests/layout/gl/ModuleViewFixture.h"
#include "tests/ui/gl/modules/GameModuleView.h"
#include "tools/layoutgen/LayoutGenEmitters.h"
#include "tools/layoutgen/LayoutGenModelModules.h"
#include "tools/layoutgen/LayoutGenModuleFixtures.h"
#include "tools/layoutgen/LayoutGenMotionSet.h"
#include "tools/scenegen/SceneGenModels.h"
#include "ui/layout/cVeloGlobalSpace.h"
#include "ui/modules/GameMomentums.h"

namespace modelgltest {
namespace {

class ModelsGl : public gamemodgl::GameModuleView
{
protected:
    ModelsGl() { sceneIndex = 12; }
    // The motion set's resources with the car-like model of three headers in the model slot,
    // which the module layouts' model leaf lists.
    static std::vector<layoutgen::ResourceDesc> carResources()
    {
        std::vector<layoutgen::ResourceDesc> out = layoutgen::motionSetResources();
        out[layoutgen::kMOTION_SET_SLOT_MODEL] = {
            "car3",
            scenegen::writeScene(scenegen::threeHeaderCarModel(
                "car3", "s_L", layoutgen::kCAR_MODEL_COLOUR, 0xFFFFFFFFu)),
            600 + layoutgen::kMOTION_SET_SLOT_MODEL};
        return out;
    }
};

TEST_F(ModelsGl, AModelParticleStandsWhereItWasBornInItsKeyColour)
{
    layoutgen::EmitterParams p = layoutgen::plainEmitter(1000);
    p.shape = 2;
    p.centre[0] = 6;
    p.centre[1] = 3;
    p.scaleKeys = {layoutgen::scaleKey(0, 0, 0, 0, 1, {1, 1, 1, 1, 1, 1})};
    p.colourKeys = {layoutgen::colourKey(0, 0, 0, 0, 1, {1, 1, 0, 0, 0, 0})};
    p.interval = 1000;
    p.facing = 7;
    start(layoutgen::moduleVld(layoutgen::paramMom(2001, layoutgen::customParticleBlock(p)), 0),
          layoutgen::motionSetResources());
    playTo(2);
    EXPECT_EQ(at(6.0f, 3.0f), kBlack) << "not born before the third frame";
    playTo(4);
    // The white quad of "mover", two units wide, under a red filter colour.
    const uint32_t particle = at(6.5f, 3.5f);
    EXPECT_GT(channel(particle, 16), 200) << std::hex << particle;
    EXPECT_LT(channel(particle, 8), 40) << std::hex << particle;
    EXPECT_LT(channel(particle, 0), 40) << std::hex << particle;
    EXPECT_EQ(at(7.5f, 3.0f), kBlack) << "the quad ends one unit from its centre";
    // The leaf's own model instance stays white at the origin.
    EXPECT_GT(channel(at(0.0f, 0.0f), 8), 200);
    const OvModel* mover = layoutgltest::slotAs<OvModel>(*data, layoutgen::kMOTION_SET_SLOT_MODEL);
    expectReleased({layoutgltest::slotAs<OvTexture>(*data, layoutgen::kMODULE_SLOT_TEXTURE)->GetSceneDatabase(),
                    mover->GetSceneDatabase()});
    EXPECT_EQ(cVeloGlobalSpace::getOv(), 0) << "a model wrapper is left";
}

TEST_F(ModelsGl, TheModelDrawsThreeHeadersMoveTogetherWithTheirLeaf)
{
    layoutgen::MomDesc place =
        layoutgen::paramMom(2034, layoutgen::ParamBlock().f(6).f(3).f(0));
    place.controlId = 3;
    start(layoutgen::moduleVld(
              {place, layoutgen::paramMom(2015, layoutgen::torvDrawBlock(1, 2, 0, 0))}, 0),
          carResources());
    playTo(2);
    // Headers 0, 1 and 2 over x -3 to -1, -1 to 1 and 1 to 3 around the leaf at (6, 3).
    for (float x : {4.0f, 6.0f, 8.0f})
        EXPECT_NE(at(x, 3.5f), kBlack) << "x " << x;
    EXPECT_EQ(at(9.5f, 3.0f), kBlack);
    EXPECT_EQ(at(6.0f, 4.5f), kBlack);
    // The program moves the leaf: all three go along.
    _vlkMomBase* position = cVeloGlobalSpace::Find(trunk->GetStatus(), 3);
    ASSERT_NE(position, nullptr);
    ASSERT_TRUE(position->param().setF32(0, -6.0f));
    ASSERT_TRUE(position->param().setF32(1, -3.0f));
    playTo(4);
    for (float x : {-8.0f, -6.0f, -4.0f})
        EXPECT_NE(at(x, -2.5f), kBlack) << "x " << x;
    EXPECT_EQ(at(6.0f, 3.5f), kBlack) << "nothing left behind";
    const OvModel* car = layoutgltest::slotAs<OvModel>(*data, layoutgen::kMOTION_SET_SLOT_MODEL);
    expectReleased({layoutgltest::slotAs<OvTexture>(*data, layoutgen::kMODULE_SLOT_TEXTURE)->GetSceneDatabase(),
                    car->GetSceneDatabase()});
    EXPECT_EQ(cVeloGlobalSpace::getOv(), 0);
}

} // namespace
} // namespace modelgltest
