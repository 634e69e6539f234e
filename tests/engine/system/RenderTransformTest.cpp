/*
 * Checks the matrices and colours the renderer writes into the shader constants. Each test sets up
 * a scene view or window size, calls one of the static render functions and reads the result from
 * the fixture's constants, which the renderer reaches through a static pointer. Where the final
 * position matters, a point is carried through world, view and projection and compared in clip
 * space, so the check does not depend on which matrix holds which part. The other checks look at
 * single matrices, because there the split itself is part of the behaviour.
 */
#include <gtest/gtest.h>

#include "engine/render/sScene.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sSceneView.h"
#include "engine/render/gl/sShaderConstant.h"
#include "engine/system/sSystem.h"

namespace {

using _sSerial::_sMatrix34;
using _sSerial::_sMatrix44;
using _sSerial::_sVector4d;

// Transforms go into the automatic constants; the test owns them and the scene view.
class RenderTransform : public ::testing::Test
{
protected:
    // The current scene view starts out null, so a test that needs one has to set it before its
    // render call.
    void SetUp() override
    {
        _sRender::pShaderConstant = &constants;
        _sScene::pCurrentSceneView = nullptr;
    }
    // Both pointers may refer to members of the fixture, which is destroyed after each test, so
    // they must not outlive it.
    void TearDown() override
    {
        _sRender::pShaderConstant = nullptr;
        _sScene::pCurrentSceneView = nullptr;
    }
    // The clip-space point of p through projection * view * world.
    _sVector4d clip(const _sVector4d& p) const
    {
        _sMatrix44 m;
        // The world is applied to the point first, then the view, then the projection. The result
        // is not divided by w, so a perspective result still shows its w.
        m.setMul(constants.mtxProjection, constants.mtxView);
        _sMatrix44 world;
        world.set(constants.mtxWorld);
        return m.transform(world.transform(p));
    }

    _sShaderConstant constants;
    _sSceneView view;
};

void expectNear(const _sVector4d& got, const _sVector4d& want)
{
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
    EXPECT_NEAR(got.z, want.z, 1e-5f);
    EXPECT_NEAR(got.w, want.w, 1e-5f);
}

TEST_F(RenderTransform, ScreenMatrixMapsPixelsWithATopLeftOrigin)
{
    view.viewportWidth = 800;
    view.viewportHeight = 600;
    _sScene::pCurrentSceneView = &view;
    _sRender::set2DScreenMatrix();
    // Depth goes from 0..1 to -1..1, so 0 becomes -1 and 0.75 becomes 2 * 0.75 - 1 = 0.5. The y
    // axis is flipped, which puts pixel (0, 0) at (-1, 1) and pixel (800, 600) at (1, -1).
    expectNear(clip({0, 0, 0, 1}), {-1, 1, -1, 1});
    expectNear(clip({800, 600, 0.75f, 1}), {1, -1, 0.5f, 1});
    EXPECT_EQ(constants.mtxWorld, _sMatrix34::unit);
    EXPECT_EQ(constants.mtxView, _sMatrix34::unit);
}

TEST_F(RenderTransform, ScreenMatrixWithoutAManagerUsesTheWindowAndOrthoScaleItsOwn)
{
    _sSystem::ulWindowSizeX = 640;
    _sSystem::ulWindowSizeY = 480;
    // With no current scene view the window's size is used, so x = 640 lands on the right edge.
    _sRender::set2DScreenMatrix();
    expectNear(clip({640, 0, 0, 1}), {1, 1, -1, 1});

    view.viewportWidth = 100;
    view.viewportHeight = 100;
    view.orthoScale = true;
    view.mtxOrthoScale2D = {{{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 1, 0}}};
    _sScene::pCurrentSceneView = &view;
    _sRender::set2DScreenMatrix();
    EXPECT_EQ(constants.mtxWorld, view.mtxOrthoScale2D);
    // The 2D scale sits in the world matrix, so it acts on pixels before the projection: (50, 50)
    // becomes (100, 100), the bottom right corner of the 100 by 100 viewport.
    expectNear(clip({50, 50, 0, 1}), {1, -1, -1, 1});
}

TEST_F(RenderTransform, InverseWorldOfASingularMatrixIsTheNegatedTranslation)
{
    // The zero row leaves the matrix without an inverse. The fallback keeps a unit rotation part
    // and just negates the translation, 5, 6, 7 giving -5, -6, -7.
    const _sMatrix34 world = {{{1, 0, 0, 5}, {0, 0, 0, 6}, {0, 0, 1, 7}}}; // y axis scaled to 0
    _sRender::setMatrix(world, _sMatrix34::unit, _sMatrix44::unit);
    const _sMatrix34 expected = {{{1, 0, 0, -5}, {0, 1, 0, -6}, {0, 0, 1, -7}}};
    EXPECT_EQ(constants.mtxInvWorld, expected);
    EXPECT_EQ(constants.mtxWorld, world);
}

TEST_F(RenderTransform, InverseWorldUndoesTheWorld)
{
    // A quarter turn about z, scaled by 2 and moved by (1, 2, 3). The scale matters: a mere
    // transpose of the rotation part would leave 4 on the diagonal of the product instead of 1.
    const _sMatrix34 world = {{{0, -2, 0, 1}, {2, 0, 0, 2}, {0, 0, 2, 3}}};
    _sRender::setMatrix(world, _sMatrix34::unit, _sMatrix44::unit);
    _sMatrix34 product;
    product.setMul(constants.mtxInvWorld, world);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(product.m[i][j], _sMatrix34::unit.m[i][j], 1e-6f);
}

TEST_F(RenderTransform, ViewProjectionForms)
{
    const _sMatrix34 viewMatrix = {{{1, 0, 0, 3}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
    const _sMatrix44 projection = {{{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    // The form that takes a view folds it into the projection and leaves the view constant at
    // unit. For the point (1, 1, 1), x becomes (1 + 3) * 2 = 8 and y becomes 1 * 2 = 2.
    _sRender::setViewProjMatrix(viewMatrix, projection, 0);
    EXPECT_EQ(constants.mtxView, _sMatrix34::unit);
    expectNear(clip({1, 1, 1, 1}), {8, 2, 1, 1});
    _sRender::setViewProjMatrix(projection, 0);
    EXPECT_EQ(constants.mtxProjection, projection);
    EXPECT_EQ(constants.mtxWorld, _sMatrix34::unit);
}

TEST_F(RenderTransform, CameraMatrixOfThePerspectiveAndTheOrthographicKind)
{
    view.mtxView = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, -10}}};
    view.mtxProjection = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {0, 0, -1, 0}}};
    // The ortho scale is switched on before the perspective case on purpose: the unit world matrix
    // there shows that perspective ignores it.
    view.orthoScale = true;
    view.mtxOrthoScale3D = {{{3, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 3, 0}}};
    _sScene::pCurrentSceneView = &view;
    // Perspective ([3][3] = 0): projection times view, no ortho scale.
    _sRender::setProjectCameraMatrix();
    EXPECT_EQ(constants.mtxWorld, _sMatrix34::unit);
    EXPECT_EQ(constants.mtxView, _sMatrix34::unit);
    // The view moves the origin to z = -10, and the projection's last two rows both negate z,
    // which gives z = 10 and w = 10.
    expectNear(clip({0, 0, 0, 1}), {0, 0, 10, 10});
    // Orthographic with ortho scale on: world is the 3D scaling, view and projection as they are.
    view.mtxProjection = _sMatrix44::unit;
    // The unit projection has 1 at [3][3], and that element is what selects the orthographic
    // branch.
    _sRender::setProjectCameraMatrix();
    EXPECT_EQ(constants.mtxWorld, view.mtxOrthoScale3D);
    EXPECT_EQ(constants.mtxView, view.mtxView);
}

TEST_F(RenderTransform, UnprojectMatrices)
{
    _sSystem::ulWindowSizeX = 200;
    _sSystem::ulWindowSizeY = 100;
    view.cameraNear = 1;
    view.cameraFar = 9;
    view.mtxView = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 4}}};
    _sScene::pCurrentSceneView = &view;
    // Depth is scaled from the camera's range: with near 1 and far 9 the factor is 2 / (9 - 1) and
    // the offset (9 + 1) / (9 - 1) = 10 / 8.
    _sRender::setUnprojectZViewMatrix();
    EXPECT_FLOAT_EQ(constants.mtxProjection.m[0][0], 2.0f / 200);
    EXPECT_FLOAT_EQ(constants.mtxProjection.m[1][1], -2.0f / 100);
    EXPECT_FLOAT_EQ(constants.mtxProjection.m[2][2], 2.0f / 8);
    EXPECT_FLOAT_EQ(constants.mtxProjection.m[2][3], 10.0f / 8);
    // Here depth is the negated view-space z over the far distance. The view adds 4 to z, so -(z +
    // 4) / 9 splits into the factor -1 / 9 and the offset -4 / 9.
    _sRender::setUnprojectZWorldMatrix();
    EXPECT_FLOAT_EQ(constants.mtxProjection.m[2][2], -1.0f / 9);
    EXPECT_FLOAT_EQ(constants.mtxProjection.m[2][3], -4.0f / 9);
    EXPECT_FLOAT_EQ(constants.mtxProjection.m[1][3], 1.0f);
}

TEST_F(RenderTransform, MaterialColourAndScreenOffset)
{
    // The fourth component is stored twice, as part of the colour and as the separate opacity, and
    // the two have to agree.
    _sRender::setMaterialColor({0.25f, 0.5f, 0.75f, 0.5f});
    EXPECT_EQ(constants.vConstantColor, _sVector4d(0.25f, 0.5f, 0.75f, 0.5f));
    EXPECT_EQ(constants.fOpacity, 0.5f);
    _sRender::setScreenOffset({0.1f, -0.2f});
    EXPECT_EQ(constants.fScreenOffset[0], 0.1f);
    EXPECT_EQ(constants.fScreenOffset[1], -0.2f);
}

} // namespace
