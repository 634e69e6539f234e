// The renderer's settings as constructed, the layout scaling of its viewports and the bounded
// setters, without GL (nothing here needs initialize).
#include <gtest/gtest.h>

#include <string>

#include "render/cRenderer.h"

namespace {

// Each test works on a newly constructed renderer that is never initialised, reading settings
// through their getters, directly or after a setter. The scaling test instead passes a layout
// rectangle and target sizes in and reads the viewport that comes back. Only the starting
// directory is static and outlives its renderer.
TEST(RendererSettings, DefaultsAreThoseOfTheTable)
{
    cRenderer r;
    EXPECT_TRUE(r.isEnableDrawSpecularMap(0));
    EXPECT_TRUE(r.isEnableDrawSpecularMap(1));
    // There are two specular map switches, so index 2 is out of range and reads as false.
    EXPECT_FALSE(r.isEnableDrawSpecularMap(2));
    EXPECT_FALSE(r.isEnableDrawBackMirror());
    EXPECT_FALSE(r.isEnableGammaControl());
    EXPECT_FALSE(r.isEnableSunGammaControl());
    EXPECT_TRUE(r.isEnableScreenPostEffect());
    EXPECT_FALSE(r.isEnableDrawNavimap());
    EXPECT_FALSE(r.isEnableDrawPartsWindow());
    EXPECT_FALSE(r.isEnableDOF());
    EXPECT_FLOAT_EQ(r.getDOFDepthScale(), -33.54f);
    EXPECT_FLOAT_EQ(r.getDOFDepthBias(), -1.027f);
    EXPECT_FLOAT_EQ(r.getDOFBlurOffset(), 0.0015f);
    EXPECT_EQ(r.getCombinerFlag(), 10u);
    EXPECT_EQ(r.getStretchCombinerFlag(), 20u);
    EXPECT_STREQ(r.getSnapshotFileName(), "");
    EXPECT_FALSE(r.isEnableUseReducedPass());
    EXPECT_FALSE(r.isEnableCSG());
    EXPECT_FALSE(r.isEnableBlendFrame());
    EXPECT_EQ(r.getBlendFrameRatio(), 255);
    EXPECT_EQ(r.getScreenBrightness(), 255);
    // A unit vector at 45 degrees between down and -z, compared exactly and not within a
    // tolerance.
    EXPECT_EQ(r.getShadowMapLightVector(1), _sSerial::_sVector3d(0.0f, -0.70710677f, -0.70710677f));
    EXPECT_EQ(r.getLightScatteringLightVector(), _sSerial::_sVector3d(0, -1, 0));
    EXPECT_EQ(r.getCharacterLightVector(), _sSerial::_sVector3d(0, -1, 0));
    EXPECT_EQ(r.getCharacterShadowDepthBias(), 0.0f);
    EXPECT_EQ(r.getStretchViewport().width, 1360u);
    EXPECT_EQ(r.getBackMirrorDefaultViewport().height, 768u);
    EXPECT_EQ(r.getPreviousFrameBuffer(), nullptr);
    EXPECT_EQ(r.getFrameIndex(), 0u);
    // Not initialised: the frame cycle does nothing and owns nothing.
    r.beginUpdate();
    r.endDraw();
    EXPECT_EQ(r.getFrameIndex(), 0u);
    EXPECT_EQ(r.getPass(12), nullptr);
}

TEST(RendererSettings, LayoutRectanglesScaleOntoTheirTargets)
{
    cRenderer r;
    // The rectangle 424..936 is 512 wide. On a 1360x768 screen it scales by 962/1360: x 299.9
    // becomes 300, width 362.2 becomes 362. An 800x600 screen shows 1024 layout units at a height
    // of 768, centred, so 168 come off the left: 256 * 962/1024 = 240.5 becomes 241, and the width
    // becomes 481.
    struct Case
    {
        uint32_t screenWidth, screenHeight;
        _sViewport expected;
    } cases[] = {
        {1360, 768, {300, 32, 362, 102, 962, 768}},
        {800, 600, {241, 32, 481, 102, 962, 768}},
    };
    for (const Case& c : cases) {
        _sViewport v;
        r.getScaledViewport(424, 32, 936, 134, 1360, 768, 962, 768, c.screenWidth,
                            c.screenHeight, v);
        EXPECT_EQ(v.x, c.expected.x);
        EXPECT_EQ(v.y, c.expected.y);
        EXPECT_EQ(v.width, c.expected.width);
        EXPECT_EQ(v.height, c.expected.height);
        EXPECT_EQ(v.targetWidth, 962);
        EXPECT_EQ(v.targetHeight, 768);
    }
    // The navigation map on a window of the layout's own size keeps its rectangle.
    _sViewport v;
    // The corners are left, top, right and bottom, so the size is 263 - 73 = 190 by 703 - 513 =
    // 190.
    r.getScaledViewport(73, 513, 263, 703, 1360, 768, 1360, 768, 1360, 768, v);
    EXPECT_EQ(v.x, 73u);
    EXPECT_EQ(v.y, 513u);
    EXPECT_EQ(v.width, 190u);
    EXPECT_EQ(v.height, 190u);
}

TEST(RendererSettings, BoundedSettersRefuseWhatIsOutOfRange)
{
    cRenderer r;
    EXPECT_FALSE(r.setEnableDrawSpecularMap(2, false));
    EXPECT_TRUE(r.setEnableDrawSpecularMap(1, false));
    // Shows that the accepted call took effect; the refused one above reports false and changes
    // neither valid switch.
    EXPECT_FALSE(r.isEnableDrawSpecularMap(1));
    EXPECT_FALSE(r.setShadowMapLightVector(2, {1, 0, 0}));
    EXPECT_TRUE(r.setShadowMapLightVector(1, {1, 0, 0}));
    EXPECT_EQ(r.getShadowMapLightVector(1), _sSerial::_sVector3d(1, 0, 0));
    EXPECT_FALSE(r.setSpecularCameraPosition(7, {1, 0, 0}));
    EXPECT_FALSE(r.appendShadowClipper(3, nullptr));
    EXPECT_FALSE(r.removeShadowClipper(3));
    EXPECT_FALSE(r.setLightmapCamera(2, nullptr));

    // Snapshot names are cut at 259 characters.
    const std::string longName(400, 'n');
    r.snapshotToFile(longName.c_str());
    EXPECT_EQ(std::string(r.getSnapshotFileName()), longName.substr(0, 259));
    EXPECT_TRUE(r.isSnapshotToFileRequested());
    cRenderer::setStartingDirectory(longName.c_str());
    EXPECT_EQ(std::string(cRenderer::getStartingDirectory()).size(), 259u);
    // The directory is shared by every renderer in the process, so the long name is cleared for
    // later tests.
    cRenderer::setStartingDirectory("");

    // The diagnostic queue holds 128 vectors.
    for (int i = 0; i < 128; ++i)
        EXPECT_TRUE(r.drawVector({0, 0, 0}, {1, 1, 1}, nullptr, false));
    EXPECT_FALSE(r.drawVector({0, 0, 0}, {1, 1, 1}, nullptr, true));

    // Margins and offsets are kept as fractions of the layout's width.
    r.setScreenMargin({136.0f, 68.0f});
    // Both parts are divided by 1360: 136 / 1360 = 0.1 and 68 / 1360 = 0.05. Dividing the second
    // by the height 768 would give about 0.089.
    EXPECT_FLOAT_EQ(r.getScreenMargin().x, 0.1f);
    EXPECT_FLOAT_EQ(r.getScreenMargin().y, 0.05f);

    // The up vector is replaced only when it nearly lies along the direction.
    _sCamera camera;
    camera.vUp = {0, 1, 0};
    camera.vDirection = {0, -1, 0};
    // Up and direction are exactly opposite, which leaves the sideways axis undefined, so the
    // offered vector is taken.
    r.setProperUpVector(&camera, {0, 0, 1});
    EXPECT_EQ(_sSerial::_sVector3d(camera.vUp), _sSerial::_sVector3d(0, 0, 1));
    camera.vDirection = {1, 0, 0};
    r.setProperUpVector(&camera, {0, 1, 0});
    // The direction is now at right angles to the up vector, so the offered (0, 1, 0) is ignored
    // and the earlier replacement stays.
    EXPECT_EQ(_sSerial::_sVector3d(camera.vUp), _sSerial::_sVector3d(0, 0, 1));
}

} // namespace
