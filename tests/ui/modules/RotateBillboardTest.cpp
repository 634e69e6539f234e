// The rotate billboard headless: its three turn modes against the rig's camera at (0, 0, 10)
// looking at the origin, the distance towards the camera, and the cases that leave the leaf as
// it is.
#include <gtest/gtest.h>

#include <cmath>

#include "layout/adaptor/OvEnv.h"
#include "tests/ui/modules/GameModuleRig.h"
#include "ui/modules/GameMomentums.h"

namespace gamemodtest {
namespace {

class BillboardCases : public GameModuleRig
{
protected:
    _vlmRotateBillboard* makeBillboard(int32_t mode, float distance, int32_t axis = 0)
    {
        load(layoutgen::paramMom(_vlmRotateBillboard::GetId(),
                                 layoutgen::ParamBlock().s(mode).f(distance).s(axis)));
        return make<_vlmRotateBillboard>();
    }
    static ZrMatrix at(float x, float y, float z, float scale = 1.0f)
    {
        ZrMatrix m;
        ZrMatrixInit(&m);
        for (int i = 0; i < 3; ++i)
            m.m[i][i] = scale;
        m.m[0][3] = x;
        m.m[1][3] = y;
        m.m[2][3] = z;
        return m;
    }
    static void expectMatrix(const ZrMatrix& got, const ZrMatrix& want, const char* what)
    {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(got.m[r][c], want.m[r][c], 1e-5f) << what << " [" << r << "][" << c << "]";
    }
};

TEST_F(BillboardCases, RotateOnlyFacesTheCameraKeepingTheScale)
{
    ASSERT_NE(g_pEnv->GetCurrentCamera(), nullptr);
    _vlmRotateBillboard* b = makeBillboard(0, 0);
    // Turned a quarter about y first: the turn is replaced, the scale 2 kept.
    ZrMatrix m = at(0, 0, 0, 2);
    ZrMatrixRotateY(&m, 16384);
    b->ExecCallingNow(&m, 1.0f);
    expectMatrix(m, at(0, 0, 0, 2), "facing +z");
}

TEST_F(BillboardCases, RotateOnlyLeavesALeafFarBehindTheCamera)
{
    _vlmRotateBillboard* b = makeBillboard(0, 0);
    ZrMatrix m = at(0, 0, 20);
    ZrMatrixRotateY(&m, 1000);
    const ZrMatrix before = m;
    b->ExecCallingNow(&m, 1.0f);
    expectMatrix(m, before, "behind");
}

TEST_F(BillboardCases, SameUpVectorDropsTheScaleAndTheDistanceMovesTowardsTheCamera)
{
    _vlmRotateBillboard* b = makeBillboard(1, 5);
    ZrMatrix m = at(0, 0, 0, 3);
    b->ExecCallingNow(&m, 1.0f);
    expectMatrix(m, at(0, 0, 5), "unit columns, 5 towards the camera");
}

TEST_F(BillboardCases, FixedAxisTurnsByTheAngleToTheCamera)
{
    _vlmRotateBillboard* b = makeBillboard(2, 0, 1);
    // The camera at (0, 0, 10) lies along the leaf's (+1, 0, +1).
    ZrMatrix m = at(-10, 0, 0);
    b->ExecCallingNow(&m, 1.0f);
    ZrMatrix want = at(-10, 0, 0);
    ZrMatrixRotateY(&want, 8192);
    expectMatrix(m, want, "45 degrees about y");
}

TEST_F(BillboardCases, OtherModesAxesAndNoCameraLeaveTheTurn)
{
    {
        _vlmRotateBillboard* b = makeBillboard(5, 3);
        ZrMatrix m = at(1, 2, 3);
        b->ExecCallingNow(&m, 1.0f);
        expectMatrix(m, at(1, 2, 3), "mode 5");
        modules.clear();
    }
    {
        // An axis outside 0 to 2 turns nothing but the distance still applies.
        _vlmRotateBillboard* b = makeBillboard(2, 5, 9);
        ZrMatrix m = at(0, 0, 0);
        b->ExecCallingNow(&m, 1.0f);
        expectMatrix(m, at(0, 0, 5), "axis 9");
        modules.clear();
    }
    {
        _vlmRotateBillboard* b = makeBillboard(0, 5);
        OvCamera* current = g_pEnv->GetCurrentCamera();
        g_pEnv->removeCamera(current);
        ASSERT_EQ(g_pEnv->GetCurrentCamera(), nullptr);
        ZrMatrix m = at(0, 0, 0, 2);
        ZrMatrixRotateY(&m, 1000);
        const ZrMatrix before = m;
        b->ExecCallingNow(&m, 1.0f);
        g_pEnv->SetCamera(current);
        expectMatrix(m, before, "no camera");
    }
}

} // namespace
} // namespace gamemodtest
