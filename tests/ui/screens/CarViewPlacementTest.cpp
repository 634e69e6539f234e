// The car model view on the generated "CAR020_type_model_cam_m": the matrix it reads back every
// frame is where the layout stands the selection screens' car before the menus' camera, turned
// 20 degrees about the vertical and placed at (0.6, -0.5, -3.0).
#include <gtest/gtest.h>

#include <cmath>

#include "tests/ui/screens/ScreenTestSupport.h"
#include "ui/layout/cVeloDB.h"

namespace {

TEST(CarViewPlacement, TheLayoutStandsTheCarTurnedAtItsPlace)
{
    screentest::GameLayoutScope scope;
    cVeloDB view;
    view.initialize(0);
    view.display = 1;
    ASSERT_TRUE(view.registered) << "the car view's layout is generated and starts";
    screentest::GameLayoutScope::frames(64);
    const _sSerial::_sMatrix34& m = view.modelMatrix;
    const float turn = 20.0f * 3.14159265f / 180.0f;
    const float c = std::cos(turn), s = std::sin(turn);
    // Rows: x' = c x + s z, y' = y, z' = -s x + c z (the nose, +z, turned towards -x).
    const float expected[3][4] = {{c, 0.0f, s, 0.6f}, {0.0f, 1.0f, 0.0f, -0.5f}, {-s, 0.0f, c, -3.0f}};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            EXPECT_NEAR(m.m[row][col], expected[row][col], 2e-3f) << "row " << row << ", column " << col;
    view.destroy();
}

} // namespace
