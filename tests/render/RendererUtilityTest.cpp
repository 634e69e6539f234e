// The renderer's static helpers and the cost counter, without GL.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/scene/sAttribute.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/scene/scene/sScenePacket.h"
#include "render/cRendererUtility.h"
#include "tests/render/RenderTestSupport.h"

namespace {

using _sSerial::_sVector3d;

// Compares component by component with an absolute tolerance of 1e-5, because the corners come out
// of a tangent and float products. gtest reports a failure at these lines, not at the caller's.
void expectNear(const _sVector3d& a, const _sVector3d& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST(RendererUtility, FrustumCornersRunNearThenFarInTheirOrder)
{
    _sVector3d c[8];
    // With a field of view of 90 degrees the tangent of the half angle is 1, so the half height
    // equals the distance: 1 at the near plane, 10 at the far one. The aspect of 2 doubles that to
    // half widths of 2 and 20.
    cRendererUtility::getViewFrustum(_sSerial::_sMatrix34::unit, _sVector3d::zero,
                                     float(M_PI) / 2.0f, 1.0f, 10.0f, 2.0f, c);
    // Four near corners come before the four far ones. Within each plane +x precedes -x, and for
    // each x the +y corner precedes the -y one, so a caller that joins corners by index depends on
    // this order.
    const _sVector3d expected[8] = {{2, 1, -1},    {2, -1, -1},   {-2, 1, -1},   {-2, -1, -1},
                                    {20, 10, -10}, {20, -10, -10}, {-20, 10, -10}, {-20, -10, -10}};
    for (int i = 0; i < 8; ++i)
        expectNear(c[i], expected[i]);

    // A camera at (5, 0, 0) looking along +x; the view rows are its axes.
    _sSerial::_sMatrix34 view = _sSerial::_sMatrix34::unit;
    // Only the right and back rows change; the middle row stays (0, 1, 0), which keeps the three
    // axes orthonormal.
    view.m[0][0] = 0.0f, view.m[0][2] = -1.0f; // right = (0, 0, -1)
    view.m[2][0] = -1.0f, view.m[2][2] = 0.0f; // back = (-1, 0, 0): looks along +x
    // Corner 0 is eye + 1 * forward + 1 * right + 1 * up = (5, 0, 0) + (1, 0, 0) + (0, 0, -1) +
    // (0, 1, 0) = (6, 1, -1). Corner 7 goes 10 forward, 10 left and 10 down, which gives (15, -10,
    // 10).
    cRendererUtility::getViewFrustum(view, {5, 0, 0}, float(M_PI) / 2.0f, 1.0f, 10.0f, 1.0f, c);
    expectNear(c[0], {6, 1, -1});
    expectNear(c[7], {15, -10, 10});
}

TEST(RendererUtility, LinesMeetTrianglesAndQuadsUnlessParallel)
{
    // A square of side 2 in the plane z = 0, cut by the diagonal from a to c. Triangle (a, b, c)
    // is the half where x >= y, so a point with y > x can only be met through the quad's other
    // half.
    const _sVector3d a{0, 0, 0}, b{2, 0, 0}, c{2, 2, 0}, d{0, 2, 0};
    // The line runs both ways from its point: the first case starts at z = 5 and points away from
    // the plane, yet counts as a hit. The slanted one reaches z = 0 five steps back, at (1, 0, 0),
    // which is on the edge from a to b. A line lying in the plane gives false even though its
    // point is inside the square.
    struct Case
    {
        _sVector3d point, direction;
        bool triangle, quad;
    } cases[] = {
        {{1.5f, 0.5f, 5}, {0, 0, 1}, true, true},      // inside (a, b, c)
        {{0.5f, 1.5f, 5}, {0, 0, -1}, false, true},    // inside (a, c, d) only
        {{3, 4, 5}, {0, 0, 1}, false, false},          // beside both
        {{1.5f, 0.5f, 5}, {0.1f, 0.1f, 1}, true, true}, // slanted, still within
        {{1, 1, 0}, {1, 0, 0}, false, false},          // in the plane: parallel
        {{1, 1, 3}, {0, 1, 0}, false, false},          // above it, parallel
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.point.x << " " << k.direction.x);
        EXPECT_EQ(cRendererUtility::isIntersectLine2Triangle(k.point, k.direction, a, b, c),
                  k.triangle);
        EXPECT_EQ(cRendererUtility::isIntersectLine2Quad(k.point, k.direction, a, b, c, d), k.quad);
    }
}

TEST(RendererUtility, ScreenDepthTakesHalfTheProjectionsDepthTranslation)
{
    _sSerial::_sMatrix44 projection = _sSerial::_sMatrix44::unit;
    // Both results fit (first + 3 / 2) / second: (4 + 1.5) / 2 = 2.75 here, and (0 + 1.5) / 1 =
    // 1.5 below.
    projection.m[2][3] = -3.0f;
    EXPECT_FLOAT_EQ(cRendererUtility::getScreenDepth(4.0f, 2.0f, projection), 2.75f);
    projection.m[3][2] = 9.0f; // other elements play no part
    EXPECT_FLOAT_EQ(cRendererUtility::getScreenDepth(0.0f, 1.0f, projection), 1.5f);
}

TEST(RendererUtility, BitmapsHavePaddedRowsAndTheirHeader)
{
    const uint8_t pixels[18] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    // A row of 3 pixels takes 9 bytes and is padded to 12, so two rows take 24; with 54 bytes of
    // headers that makes 78. Fields that are not put below are expected to stay zero.
    std::vector<uint8_t> expected(78, 0);
    // Writes the low byte first whatever the byte order of the machine, so 0x4D42 lands as the
    // letters B and M.
    auto put = [&](size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            expected[at + i] = uint8_t(v >> (8 * i));
    };
    put(0, 0x4D42, 2);
    put(2, 78, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, 3, 4);
    put(22, 2, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, 24, 4);
    // Source row 0 goes to offset 54 and row 1 to 66, 12 bytes on. Rows are neither flipped nor
    // are their colour bytes swapped, and bytes 63 to 65 and 75 to 77 remain zero as padding.
    for (int i = 0; i < 9; ++i) {
        expected[54 + i] = uint8_t(1 + i);
        expected[66 + i] = uint8_t(10 + i);
    }
    EXPECT_EQ(cRendererUtility::getBMPImageSize(3, 2), 24u);
    // The fill of 0xEE makes any padding or header byte that makeBMPFile leaves unwritten differ
    // from the expected zero.
    std::vector<uint8_t> made(78, 0xEE);
    ASSERT_TRUE(cRendererUtility::makeBMPFile(pixels, 3, 2, made.data(), 78));
    EXPECT_EQ(made, expected);
    // One byte less than the whole file is refused.
    EXPECT_FALSE(cRendererUtility::makeBMPFile(pixels, 3, 2, made.data(), 77));

    rendertest::TempFolder folder;
    ASSERT_TRUE(cRendererUtility::writeBMPFile(folder.at("a.bmp").c_str(), pixels, 3, 2));
    const std::string file = folder.read("a.bmp");
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.end()), expected);
    // The folder "none" was not made, so the file cannot be opened.
    EXPECT_FALSE(cRendererUtility::writeBMPFile(folder.at("none/a.bmp").c_str(), pixels, 3, 2));
    // Rows already a multiple of 4 get no padding.
    EXPECT_EQ(cRendererUtility::getBMPImageSize(4, 3), 36u);
}

TEST(CostCounter, AveragesTheNewestSamplesOfItsRing)
{
    cCostCounter counter;
    counter.initialize(4);
    EXPECT_EQ(counter.getAverageTime(), 0.0f);
    EXPECT_EQ(counter.getTotalTime(), 0.0f);
    // Six samples go into a ring of four, so 1 and 2 are overwritten and 3, 4, 5, 6 remain: a
    // total of 18 and an average of 4.5. The newest two give (5 + 6) / 2 = 5.5.
    for (uint32_t t = 1; t <= 6; ++t)
        counter.setCostTime(t);
    EXPECT_FLOAT_EQ(counter.getAverageTime(), 4.5f);
    EXPECT_FLOAT_EQ(counter.getAverageTime(2), 5.5f);
    EXPECT_FLOAT_EQ(counter.getAverageTime(4), 4.5f);
    // Asking for more samples than the ring holds gives 0 instead of an average over fewer; asking
    // for none gives 0 too, without dividing by zero.
    EXPECT_EQ(counter.getAverageTime(5), 0.0f);
    EXPECT_EQ(counter.getAverageTime(0), 0.0f);
    EXPECT_FLOAT_EQ(counter.getTotalTime(), 18.0f);
    counter.reset();
    EXPECT_EQ(counter.getTotalTime(), 0.0f);
    counter.setCostTime(7);
    // The average divides by the samples stored since the reset, here one, and not by the ring's
    // size of 4.
    EXPECT_FLOAT_EQ(counter.getAverageTime(), 7.0f);
    counter.begin();
    counter.end(); // a sample of the clock: some small number of milliseconds
    EXPECT_EQ(counter.getCount(), 2u);
    EXPECT_LT(counter.getAverageTime(1), 1000.0f);
    counter.destroy();
    counter.setCostTime(3); // no ring: nothing stored, nothing overrun
    EXPECT_EQ(counter.getAverageTime(), 0.0f);
}

} // namespace

namespace {

// The diagnostic vector as immediate primitives: a line, and a 2D arrow head when asked and
// the projected line has a length.
TEST(RendererUtility, VectorsQueueALineAndAnArrowHead)
{
    // The work buffer and the current colour are static members of _sPrimitive, so this test sets
    // the buffer up before drawing and gives it back at the end.
    _sPrimitive::initializeWorkBuffer(1 << 14, 64);
    _sCamera camera;
    camera.vEye = {0, 0, 10};
    camera.vTarget = {0, 0, 0};
    camera.setLookAt();
    camera.setPerspective(1.0f, 1.0f, 0.5f, 100.0f);
    _sSceneManager manager;
    ASSERT_TRUE(manager.initialize(41));
    manager.attachCamera(&camera);
    manager.beginPacketList();
    const _sSerial::_sColor8 green(0xFF00FF00u);
    cRendererUtility::drawVector({0, 0, 0}, {1, 0, 0}, &manager, &green, false);
    ASSERT_EQ(manager.getPacketNumber(), 1u);
    EXPECT_EQ(manager.getPacketList()[0]->pAttribute->Color.color, 0xFF00FF00u);
    // The green of the call above stays with its packet: the shared current colour is opaque red
    // afterwards, and the next call, which passes no colour, draws with that red.
    EXPECT_EQ(_sPrimitive::uColorCurrent.color, 0xFFFF0000u);
    cRendererUtility::drawVector({0, 0, 0}, {1, 1, 0}, &manager, nullptr, true);
    // This call adds two packets, the line and then its head, which is placed in screen space.
    ASSERT_EQ(manager.getPacketNumber(), 3u);
    EXPECT_EQ(manager.getPacketList()[1]->pAttribute->Color.color, 0xFFFF0000u);
    EXPECT_EQ(manager.getPacketList()[2]->pAttribute->ulMatrixMode,
              uint32_t(_sAttribute::kMATRIX_2D_SCREEN));
    // A vector seen end on has no projected length: no head.
    cRendererUtility::drawVector({0, 0, 0}, {0, 0, 1}, &manager, nullptr, true);
    EXPECT_EQ(manager.getPacketNumber(), 4u);
    manager.terminate();
    // The manager is a local of this test; the static pointer must not keep its address once the
    // test returns.
    _sPrimitive::pSceneManagerCurrent = nullptr;
    _sPrimitive::terminateWorkBuffer();
}

} // namespace
