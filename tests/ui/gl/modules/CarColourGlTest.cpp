// The model draw's car colour drawn for real under Xvfb: the game's car shader group (with the
// effect group for the state the scene left without a shader) made behind the renderer instance
// by the renderer tests' rig, and a frame scene manager in the frame's slot 12, where the model
// draw queues by default. The layout system draws its own leaves on the view's manager 40, which
// executes first and clears the window; the frame manager draws over it through the same view.
#include <gtest/gtest.h>

#include <vector>

#include "layout/adaptor/OvModel.h"
#include "tests/render/gl/RenderGlSupport.h"
#include "tests/ui/gl/modules/GameModuleView.h"
#include "tools/layoutgen/LayoutGenModelModules.h"
#include "tools/layoutgen/LayoutGenModuleFixtures.h"
#include "tools/layoutgen/LayoutGenMotionSet.h"
#include "tools/scenegen/SceneGenModels.h"
#include "ui/layout/cVeloGlobalSpace.h"

namespace carcolourgl {
namespace {

class CarColourGl : public gamemodgl::GameModuleView
{
protected:
    void SetUp() override
    {
        gamemodgl::GameModuleView::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(rig.startGroups(RC_RENDER_DATA,
                                    rendergl::RendererRig::kCAR | rendergl::RendererRig::kEFFECT,
                                    true))
            << "the programs under " << RC_RENDER_DATA;
        ASSERT_NE(rig.car, nullptr);
        // The car programs sample a shadow map: a white one, through the identity, and no fog.
        rig.car->setFogScale(0.0f);
        for (uint8_t i = 0; i < 2; ++i) {
            rig.car->setShadowMap(i, shadow.texture(0));
            rig.car->setWorld2ShadowMapMatrix(i, &toMap);
        }
        rig.camera.vEye = {0, 0, 10};
        rig.camera.vTarget = {0, 0, 0};
        rig.camera.vUp = {0, 1, 0};
        rig.camera.setLookAt();
        const float hx = float(gltest::kWindowWidth) / 2 / kPixelsPerUnit;
        const float hy = float(gltest::kWindowHeight) / 2 / kPixelsPerUnit;
        rig.camera.setOrtho(-hy, hy, -hx, hx, 1.0f, 100.0f);
        ASSERT_TRUE(rig.startFrame());
        rig.frame.setViewport(0, 0, gltest::kWindowWidth, gltest::kWindowHeight);
        rig.frame.setViewportClearMode(false, true, _sSerial::_sColor8(kBlack));
    }
    void TearDown() override
    {
        // The layout lets its models go while the groups they were attached to still stand.
        trunk.reset();
        if (data && data->GetResourcePtr(0) != nullptr)
            data->DetachResource(0, 1);
        OvContainer::DeleteCheck();
        OvContainer::DeleteCheck();
        rig.terminate();
        gamemodgl::GameModuleView::TearDown();
    }
    void frame() override
    {
        rig.frame.beginPacketList();
        gamemodgl::GameModuleView::frame();
    }

    // The motion set's resources with the car-like model of three headers, header 0 under
    // "carSF", in the model slot the module layouts' model leaf lists.
    static std::vector<layoutgen::ResourceDesc> carResources()
    {
        std::vector<layoutgen::ResourceDesc> out = layoutgen::motionSetResources();
        out[layoutgen::kMOTION_SET_SLOT_MODEL] = {
            "car3",
            scenegen::writeScene(scenegen::threeHeaderCarModel(
                "car3", "carSF", layoutgen::kCAR_MODEL_COLOUR, 0xFFFFFFFFu)),
            600 + layoutgen::kMOTION_SET_SLOT_MODEL};
        return out;
    }
    // The model draw of the given colour source on the frame manager, its leaf placed at (6, 3).
    void startCar(int32_t colourSource)
    {
        layoutgen::MomDesc place =
            layoutgen::paramMom(2034, layoutgen::ParamBlock().f(6).f(3).f(0));
        start(layoutgen::moduleVld(
                  {place, layoutgen::paramMom(2015, layoutgen::torvDrawBlock(1, colourSource, 0, 0))},
                  0),
              carResources());
    }

    rendergl::RendererRig rig;
    rendergl::Scene shadow{rendergl::quadScene({{"carSF", {}, {}}}, {0xFFFFFFFFu})};
    _sSerial::_sMatrix44 toMap = _sSerial::_sMatrix44::unit;
};

TEST_F(CarColourGl, TheCarHeaderDrawsInTheLayoutsCarColour)
{
    const struct
    {
        float r, g, b;
    } colours[] = {{1.0f, 0.2f, 0.0f}, {0.0f, 0.4f, 1.0f}};
    // Header 1, which the scene left without a shader, draws through the effect group with the
    // model's texture whatever the car colour; header 2 is the engine's lit white.
    std::vector<uint32_t> plain;
    for (const auto& c : colours) {
        SCOPED_TRACE(rendergl::argb(c.r, c.g, c.b));
        startCar(0);
        trunk->GetStatus()->color = {c.r, c.g, c.b, 1.0f};
        playTo(2);
        // Headers 0, 1 and 2 over x 3 to 5, 5 to 7 and 7 to 9 around the leaf at (6, 3).
        const uint32_t car = at(4.0f, 3.5f);
        EXPECT_TRUE(gltest::colourNear(car, rendergl::argb(c.r, c.g, c.b), 3)) << std::hex << car;
        plain.push_back(at(6.0f, 3.5f));
        EXPECT_NE(plain.back(), kBlack);
        EXPECT_FALSE(gltest::colourNear(plain.back(), car, 8)) << std::hex << plain.back();
        EXPECT_TRUE(gltest::colourNear(at(8.0f, 3.5f), 0xFFFFFFFFu, 3)) << std::hex << at(8.0f, 3.5f);
        EXPECT_EQ(at(9.5f, 3.0f), kBlack);
        trunk.reset();
        ASSERT_EQ(data->DetachResource(0, 1), 1);
        OvContainer::DeleteCheck();
        OvContainer::DeleteCheck();
        data.reset();
    }
    EXPECT_EQ(plain[0], plain[1]) << "the car colour reached a state without it";
    EXPECT_EQ(cVeloGlobalSpace::getOv(), 0) << "a model wrapper is left";
}

TEST_F(CarColourGl, WithoutAColourSourceTheModelKeepsItsOwnCarColour)
{
    startCar(2);
    trunk->GetStatus()->color = {1.0f, 0.0f, 0.0f, 1.0f};
    playTo(2);
    const float* own = layoutgen::kCAR_MODEL_COLOUR;
    const uint32_t car = at(4.0f, 3.5f);
    EXPECT_TRUE(gltest::colourNear(car, rendergl::argb(own[0], own[1], own[2]), 3))
        << std::hex << car;
    const OvModel* model = layoutgltest::slotAs<OvModel>(*data, layoutgen::kMOTION_SET_SLOT_MODEL);
    expectReleased({layoutgltest::slotAs<OvTexture>(*data, layoutgen::kMODULE_SLOT_TEXTURE)->GetSceneDatabase(),
                    model->GetSceneDatabase()});
    EXPECT_EQ(cVeloGlobalSpace::getOv(), 0);
}

} // namespace
} // namespace carcolourgl
