// Immediate primitives without GL: vertex sizes, the work buffer's bump allocation with its exact
// limits and reset, copying and transforming vertices, attribute copies, the billboard matrix, and
// queueing lines, sprites and billboards into a scene manager as primitive packets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/render/sScene.h"
#include "engine/scene/scene/sAttribute.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/scene/scene/sScenePacket.h"
#include "engine/system/sEngineHooks.h"

namespace primitivetest {
namespace {

using _sSerial::_sMatrix34;
using _sSerial::_sVector3d;

// Tolerance for values that went through camera or billboard arithmetic; plain copies are compared
// exactly.
constexpr float kEps = 1e-5f;

// Matches format 0x1: three packed floats, 12 bytes.
struct VertexP
{
    float x, y, z;
};
// Matches format 0x21, 20 bytes. With floats alone there is no padding, so an array of these can
// be copied straight into the vertex buffer.
struct VertexPT
{
    float x, y, z, u, v;
};

// Every test starts from a fresh buffer, a current state at its defaults and a rewound pool.
class PrimitiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 1024 bytes of vertices and 8 attribute copies. The counts in the tests below are chosen
        // against these two limits.
        _sPrimitive::initializeWorkBuffer(1024, 8);
        scenePacket::rewind();
    }
    void TearDown() override
    {
        _sPrimitive::terminateWorkBuffer();
        // The current state is static and outlives the fixture, so it is reset to keep one test's
        // colour or blending out of the next.
        _sPrimitive::resetCurrentState();
        scenePacket::rewind();
    }
};

// A registered, begun manager looking down -z from the origin with far 100.
class QueueTest : public PrimitiveTest
{
protected:
    void SetUp() override
    {
        // Must come first: initializing the work buffer clears pSceneManagerCurrent, so the
        // assignment at the end of this method would be lost if the order were reversed.
        PrimitiveTest::SetUp();
        camera.fNear = 1.0f;
        // The far distance is the divisor of the packet depth, so a view z of -10 becomes 0.1.
        camera.fFar = 100.0f;
        // A fatal failure here makes the test framework skip the test body, so no test runs on a
        // manager that did not start.
        ASSERT_TRUE(manager.initialize(0));
        manager.attachCamera(&camera);
        manager.beginPacketList();
        _sPrimitive::pSceneManagerCurrent = &manager;
    }
    void TearDown() override
    {
        // The reverse of SetUp: the manager goes while the buffer and the packet pool that its
        // packets refer to are still there.
        manager.terminate();
        PrimitiveTest::TearDown();
    }

    const scenePacket* packet(uint32_t i) const
    {
        // Gives null past the end instead of reading outside the list. Tests that use the result
        // directly assert the packet number first.
        return i < manager.getPacketNumber() ? manager.getPacketList()[i] : nullptr;
    }

    // Declared before the manager, so it is destroyed after it; the manager is given its address.
    _sCamera camera;
    _sSceneManager manager;
};

// The index counts floats and not bytes. Element k of vertex v is therefore at v * 5 + k in format
// 0x21 and at v * 3 + k in format 0x1.
const float* floatsAt(const void* data, size_t floatIndex)
{
    return static_cast<const float*>(data) + floatIndex;
}

// ---- Vertex sizes ----

struct SizeRow
{
    const char* name;
    uint32_t flags;
    uint32_t bytes;
};
// Each known flag adds a fixed size: 12 bytes for 0x1, 4 for 0x8 and 8 for 0x20, so 0x29 gives 12
// + 4 + 8 = 24. Bits without an element, such as 0x4, add nothing and do not cause an error.
const SizeRow kSizes[] = {
    {"none", 0x0, 0},
    {"position", 0x1, 12},
    {"position_colour", 0x9, 16},
    {"position_uv", 0x21, 20},
    {"position_colour_uv", 0x29, 24},
    {"every_element", 0x1FB, 64},
    {"undefined_bits_count_nothing", 0x4 | 0x200 | 0x80000000u, 0},
};

class VertexSizeTest : public ::testing::TestWithParam<SizeRow>
{};

TEST_P(VertexSizeTest, SumsTheElementsOfTheSetFlags)
{
    EXPECT_EQ(_sPrimitive::getVertexSize(GetParam().flags), GetParam().bytes);
}

// Names each case after its row. The framework accepts letters, digits and underscores only and
// needs the names to be unique, which new rows have to respect.
std::string sizeName(const ::testing::TestParamInfo<SizeRow>& row)
{
    return row.param.name;
}
INSTANTIATE_TEST_SUITE_P(Formats, VertexSizeTest, ::testing::ValuesIn(kSizes), sizeName);

// ---- Work buffer ----

TEST_F(PrimitiveTest, RoomIsHandedOutInOrderUpToTheExactCapacity)
{
    _sPrimitive first;
    ASSERT_TRUE(first.setup(_sScene::kPRIMITIVE_TRIANGLES, 0x29, 40)); // 960 bytes
    _sPrimitive second;
    ASSERT_TRUE(second.setup(_sScene::kPRIMITIVE_POINTS, 0x1, 4)); // 48 bytes
    // The second block starts directly behind the first, 40 x 24 = 960 bytes on, with no padding
    // for alignment between them.
    EXPECT_EQ(static_cast<uint8_t*>(second.getVertexList()),
              static_cast<uint8_t*>(first.getVertexList()) + 960);
    EXPECT_EQ(_sPrimitive::getUsedVertexSize(), 1008u);

    _sPrimitive exact;
    // 1008 + 16 is exactly 1024, so a request that ends on the limit has to succeed.
    EXPECT_TRUE(exact.setup(_sScene::kPRIMITIVE_POINTS, 0x8, 4)); // the last 16 bytes
    EXPECT_EQ(_sPrimitive::getUsedVertexSize(), 1024u);
    EXPECT_FALSE(_sPrimitive::getBufferOverflow());

    _sPrimitive refused;
    // One vertex of 4 bytes is now too much. The refusal shows as a false return, a null list and
    // the overflow flag, while the used size does not move.
    EXPECT_FALSE(refused.setup(_sScene::kPRIMITIVE_POINTS, 0x8, 1));
    EXPECT_EQ(refused.getVertexList(), nullptr);
    EXPECT_TRUE(_sPrimitive::getBufferOverflow());
    EXPECT_EQ(_sPrimitive::getUsedVertexSize(), 1024u);
}

TEST_F(PrimitiveTest, ARequestPastTheRemainingRoomIsRefusedAndTheRoomStaysUsable)
{
    _sPrimitive fill;
    ASSERT_TRUE(fill.setup(_sScene::kPRIMITIVE_POINTS, 0x8, 250)); // 1000 bytes, 24 left
    _sPrimitive over;
    EXPECT_FALSE(over.setup(_sScene::kPRIMITIVE_POINTS, 0x1 | 0x2 | 0x8, 1)); // 28 bytes
    EXPECT_TRUE(_sPrimitive::getBufferOverflow());
    // A refused request takes nothing, so the 24 bytes are still there for the smaller one that
    // follows.
    EXPECT_EQ(_sPrimitive::getUsedVertexSize(), 1000u);
    _sPrimitive fits;
    EXPECT_TRUE(fits.setup(_sScene::kPRIMITIVE_POINTS, 0x29, 1)); // exactly the 24 left
    EXPECT_EQ(_sPrimitive::getUsedVertexSize(), 1024u);
}

TEST_F(PrimitiveTest, UnclearedRoomIsTheSameRoomLeftAsTheBufferHeldIt)
{
    // Bytes left in the buffer by an earlier frame: setup clears them, setupUncleared does not;
    // both take the same room and set the primitive alike.
    _sPrimitive earlier;
    // 8 vertices of 24 bytes cover 192 bytes, exactly the room that the two primitives of 96 bytes
    // take afterwards.
    ASSERT_TRUE(earlier.setup(_sScene::kPRIMITIVE_POINTS, 0x29, 8));
    std::memset(earlier.getVertexList(), 0xA5, 8 * 24);
    // Rewinds the used size without touching the bytes, which is why the 0xA5 pattern is still
    // there for setupUncleared to expose.
    _sPrimitive::reset();
    _sPrimitive cleared;
    ASSERT_TRUE(cleared.setup(_sScene::kPRIMITIVE_TRIANGLE_STRIP, 0x29, 4));
    _sPrimitive uncleared;
    // Whoever uses this variant has to write every byte of the vertices, as old contents remain in
    // any that are skipped.
    ASSERT_TRUE(uncleared.setupUncleared(_sScene::kPRIMITIVE_TRIANGLE_STRIP, 0x29, 4));
    EXPECT_EQ(static_cast<uint8_t*>(uncleared.getVertexList()),
              static_cast<uint8_t*>(cleared.getVertexList()) + 96);
    EXPECT_EQ(_sPrimitive::getUsedVertexSize(), 192u);
    const auto* zeroed = static_cast<const uint8_t*>(cleared.getVertexList());
    const auto* kept = static_cast<const uint8_t*>(uncleared.getVertexList());
    for (uint32_t i = 0; i < 96; ++i) {
        // Asserts rather than expects, so the first wrong byte ends the test instead of reporting
        // up to 96 of them.
        ASSERT_EQ(zeroed[i], 0u) << i;
        ASSERT_EQ(kept[i], 0xA5u) << i;
    }
    EXPECT_EQ(uncleared.getPrimitiveType(), cleared.getPrimitiveType());
    EXPECT_EQ(uncleared.getVertexNumber(), 4u);
    EXPECT_EQ(uncleared.attribute.ulVertexFormat, 0x29u);
    EXPECT_EQ(uncleared.attribute.pShader, cleared.attribute.pShader);

    // Past the room it is refused as setup is: no vertices, the overflow flag, nothing taken.
    _sPrimitive refused;
    // 36 x 24 = 864 bytes, more than the 832 left after the two primitives.
    EXPECT_FALSE(refused.setupUncleared(_sScene::kPRIMITIVE_POINTS, 0x29, 36));
    EXPECT_EQ(refused.getVertexList(), nullptr);
    EXPECT_TRUE(_sPrimitive::getBufferOverflow());
    EXPECT_EQ(_sPrimitive::getUsedVertexSize(), 192u);
}

TEST_F(PrimitiveTest, ACountWhoseSizeWrapsThirtyTwoBitsIsRefused)
{
    // 64 x 0x4000001 wraps to 64 in 32 bits: a wrapped check would hand out 64 bytes for it.
    _sPrimitive huge;
    // The true size is 0x100000040 bytes. The buffer is empty at this point, so the wrapped 64
    // would fit, and only a size worked out in more than 32 bits leads to the refusal.
    EXPECT_FALSE(huge.setup(_sScene::kPRIMITIVE_POINTS, 0x1FB, 0x4000001u));
    EXPECT_EQ(huge.getVertexList(), nullptr);
    EXPECT_TRUE(_sPrimitive::getBufferOverflow());
    EXPECT_EQ(_sPrimitive::getUsedVertexSize(), 0u);
}

TEST_F(PrimitiveTest, ResetRecyclesBothBuffersAndClearsTheOverflow)
{
    _sPrimitive p;
    ASSERT_TRUE(p.setup(_sScene::kPRIMITIVE_LINES, 0x1, 2));
    // Takes a slot from the attribute buffer, so that the reset below has both buffers to rewind.
    ASSERT_NE(p.entryAttribute(), nullptr);
    _sPrimitive refused;
    EXPECT_FALSE(refused.setup(_sScene::kPRIMITIVE_LINES, 0x1, 1000));
    ASSERT_TRUE(_sPrimitive::getBufferOverflow());

    // Sets both used counts and the overflow flag back but keeps the memory and its limits. Vertex
    // pointers handed out earlier then refer to room that will be given out again.
    _sPrimitive::reset();
    EXPECT_EQ(_sPrimitive::getUsedVertexSize(), 0u);
    EXPECT_EQ(_sPrimitive::getUsedAttributeNumber(), 0u);
    EXPECT_FALSE(_sPrimitive::getBufferOverflow());
    EXPECT_EQ(_sPrimitive::getVertexMaxSize(), 1024u);
    EXPECT_EQ(_sPrimitive::getAttributeMaxNumber(), 8u);
}

TEST_F(PrimitiveTest, WithoutABufferEveryRequestIsRefusedAndResetChangesNothing)
{
    // TearDown terminates the buffer once more, so a second call has to be harmless.
    _sPrimitive::terminateWorkBuffer();
    EXPECT_EQ(_sPrimitive::getVertexMaxSize(), 0u);
    _sPrimitive p;
    EXPECT_FALSE(p.setup(_sScene::kPRIMITIVE_POINTS, 0x1, 1));
    EXPECT_EQ(p.entryAttribute(), nullptr);
    // Set by the refused requests above. It is asserted so that the check after reset has
    // something to show.
    ASSERT_TRUE(_sPrimitive::getBufferOverflow());
    _sPrimitive::reset();
    EXPECT_TRUE(_sPrimitive::getBufferOverflow()) << "reset without a buffer must do nothing";
}

TEST_F(PrimitiveTest, TheDrawPhaseResetsTheBufferThroughTheEngineHook)
{
    // The hook holds the address of the static method. Without it the draw phase could not give
    // the room back, and the used size would grow until requests were refused.
    EXPECT_EQ(g_engineHooks.pResetPrimitive, &_sPrimitive::reset);
}

TEST_F(PrimitiveTest, InitializingResetsTheCurrentStateButKeepsTheThreshold)
{
    // Each value is moved away from its default first, so the checks below cannot pass on
    // untouched state.
    _sPrimitive::uColorCurrent = _sSerial::_sColor8{0x11223344u};
    _sPrimitive::matrixCurrent.m[0][3] = 5.0f;
    _sPrimitive::bEnableAlphaBlendCurrent = true;
    _sPrimitive::bEnablePunchThroughCurrent = true;
    _sPrimitive::ulThresholdNumberCurrent = 77;
    _sPrimitive::usSortGroupCurrent = 3;
    _sPrimitive::uBlendModeCurrent = 2;
    // Runs while the fixture's buffer still exists, so it also covers a second initialization
    // without a terminate in between.
    _sPrimitive::initializeWorkBuffer(64, 2);
    EXPECT_EQ(_sPrimitive::uColorCurrent.color, 0xFFFFFFFFu);
    EXPECT_TRUE(_sPrimitive::matrixCurrent == _sMatrix34::unit);
    EXPECT_FALSE(_sPrimitive::bEnableAlphaBlendCurrent);
    EXPECT_FALSE(_sPrimitive::bEnablePunchThroughCurrent);
    EXPECT_EQ(_sPrimitive::ulThresholdNumberCurrent, 77u);
    EXPECT_EQ(_sPrimitive::usSortGroupCurrent, 0u);
    EXPECT_EQ(_sPrimitive::uBlendModeCurrent, 0u);
    // The manager is dropped too, so it has to be assigned again after every initialization before
    // anything can be queued.
    EXPECT_EQ(_sPrimitive::pSceneManagerCurrent, nullptr);
    // Put back by hand because initialization leaves the threshold alone, and the next SetUp would
    // not clear the 77.
    _sPrimitive::ulThresholdNumberCurrent = 0;
}

// ---- Building ----

TEST_F(PrimitiveTest, TheConstructorCopiesAndTransformsOnlyThePositions)
{
    const VertexPT source[2] = {{1, 2, 3, 0.25f, 0.5f}, {-1, 0, 4, 1.0f, 0.0f}};
    _sMatrix34 move = _sMatrix34::unit;
    move.setTranslation({10, 20, 30});
    _sPrimitive p(_sScene::kPRIMITIVE_LINES, 0x21, 2, source, &move);
    ASSERT_NE(p.getVertexList(), nullptr);
    EXPECT_EQ(p.getVertexNumber(), 2u);
    EXPECT_EQ(p.getPrimitiveType(), uint32_t(_sScene::kPRIMITIVE_LINES));
    EXPECT_EQ(p.attribute.ulVertexFormat, 0x21u);
    // Positions move by the translation, (1, 2, 3) to (11, 22, 33), while the two texture
    // coordinates behind each position stay. A wrong stride would shift the second vertex.
    const float want[10] = {11, 22, 33, 0.25f, 0.5f, 9, 20, 34, 1.0f, 0.0f};
    for (int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ(*floatsAt(p.getVertexList(), i), want[i]) << "float " << i;
}

TEST_F(PrimitiveTest, ANullMatrixLeavesTheVerticesAsCopied)
{
    const VertexP source[1] = {{1, 2, 3}};
    _sPrimitive p(_sScene::kPRIMITIVE_POINTS, 0x1, 1, source, nullptr);
    ASSERT_NE(p.getVertexList(), nullptr);
    EXPECT_EQ(std::memcmp(p.getVertexList(), source, sizeof(source)), 0);
}

TEST_F(PrimitiveTest, AFormatWithoutAPositionIsNeverTransformed)
{
    // A colour-only vertex is 4 bytes: transforming "the first three floats" would write past it.
    const uint32_t colours[2] = {0xFF00FF00u, 0x80808080u};
    // A real translation, so the byte comparison below would fail if it were applied.
    _sMatrix34 move = _sMatrix34::unit;
    move.setTranslation({1, 1, 1});
    _sPrimitive p(_sScene::kPRIMITIVE_POINTS, 0x8, 2, colours, &move);
    ASSERT_NE(p.getVertexList(), nullptr);
    EXPECT_EQ(std::memcmp(p.getVertexList(), colours, sizeof(colours)), 0);
    EXPECT_EQ(_sPrimitive::getUsedVertexSize(), 8u);
}

TEST_F(PrimitiveTest, ARefusedConstructorLeavesNoVertexData)
{
    std::vector<VertexP> many(100);
    // A constructor cannot return false, so the caller has to look at the vertex list: null with a
    // count of 0 means that the room was refused.
    _sPrimitive p(_sScene::kPRIMITIVE_POINTS, 0x1, 100, many.data(), nullptr); // 1200 > 1024
    EXPECT_EQ(p.getVertexList(), nullptr);
    EXPECT_EQ(p.getVertexNumber(), 0u);
    EXPECT_TRUE(_sPrimitive::getBufferOverflow());
}

TEST_F(PrimitiveTest, TerminateDetachesButKeepsTheRoomTaken)
{
    _sPrimitive p;
    ASSERT_TRUE(p.setup(_sScene::kPRIMITIVE_POINTS, 0x1, 2));
    p.setFlag(0xABCD);
    // Only the pointer is dropped. Room is handed out in one direction, so a single block cannot
    // be given back, and its 24 bytes return with the next reset.
    p.terminate();
    EXPECT_EQ(p.getVertexList(), nullptr);
    EXPECT_EQ(_sPrimitive::getUsedVertexSize(), 24u);
    EXPECT_EQ(p.getFlag(), 0xABCDu);
}

TEST_F(PrimitiveTest, AttributeCopiesStopAtTheBufferSize)
{
    _sPrimitive p;
    // The copy takes the attribute as it is at the moment of the call, so values have to be set
    // beforehand.
    p.attribute.usSortGroup = 9;
    for (uint32_t i = 0; i < 8; ++i) {
        _sAttribute* copy = p.entryAttribute();
        ASSERT_NE(copy, nullptr) << "slot " << i;
        EXPECT_EQ(copy->usSortGroup, 9u);
        EXPECT_NE(copy, &p.attribute);
    }
    EXPECT_FALSE(_sPrimitive::getBufferOverflow());
    // The ninth request meets a full buffer of 8. It raises the same overflow flag as missing
    // vertex room, so the flag alone does not say which buffer ran out.
    EXPECT_EQ(p.entryAttribute(), nullptr);
    EXPECT_TRUE(_sPrimitive::getBufferOverflow());
    EXPECT_EQ(_sPrimitive::getUsedAttributeNumber(), 8u);
}

// ---- Billboard matrix ----

TEST_F(PrimitiveTest, TheBillboardMatrixHoldsTheCameraRightAndUpAxes)
{
    // Without a camera the result is the identity, so billboards lie in the plane of x and y.
    EXPECT_TRUE(_sPrimitive::getBillboardMatrix(nullptr) == _sMatrix34::unit);

    // Looking down -x: the view's rows are the camera axes, the billboard's columns the same.
    _sCamera camera;
    camera.vEye = {5, 1, 2};
    camera.vTarget = {0, 1, 2};
    camera.vUp = {0, 1, 0};
    // Builds the view matrix from the eye, target and up vectors, so it has to follow any change
    // to them.
    camera.setLookAt();
    const _sMatrix34 b = _sPrimitive::getBillboardMatrix(&camera);
    for (int r = 0; r < 3; ++r) {
        // For a pure rotation the transpose is the inverse, so view rows that become columns turn
        // a quad back towards the camera.
        EXPECT_NEAR(b.m[r][0], camera.mView.m[0][r], kEps) << "right axis, row " << r;
        EXPECT_NEAR(b.m[r][1], camera.mView.m[1][r], kEps) << "up axis, row " << r;
        // No camera position is carried over; the matrix only turns a quad, and its centre has to
        // be added separately.
        EXPECT_EQ(b.m[r][3], 0.0f) << "translation, row " << r;
    }
    EXPECT_NEAR(b.m[1][1], 1.0f, kEps);
    EXPECT_NEAR(std::fabs(b.m[2][0]), 1.0f, kEps) << "right axis is along z";

    _sCamera singular;
    // A zero matrix cannot be inverted, which leads to the same fallback as a missing camera.
    singular.mView = _sMatrix34::zero;
    EXPECT_TRUE(_sPrimitive::getBillboardMatrix(&singular) == _sMatrix34::unit);
}

// ---- Queueing ----

TEST_F(QueueTest, DrawPrimitiveQueuesACopyWithTheCurrentState)
{
    _sPrimitive::uColorCurrent = _sSerial::_sColor8{0x80FF0000u};
    _sPrimitive::usSortGroupCurrent = 4;
    _sPrimitive::uBlendModeCurrent = 1;
    _sPrimitive::bEnablePunchThroughCurrent = true;
    _sPrimitive::ulThresholdNumberCurrent = 12;
    // Applied to the copied vertices while queueing, which moves z from 0 to -10; the caller's
    // array is const and stays as it was.
    _sPrimitive::matrixCurrent.setTranslation({0, 0, -10});
    const VertexP line[2] = {{0, 0, 0}, {1, 0, 0}};
    _sPrimitive::drawPrimitive(line, 2, _sAttribute::kMATRIX_CAMERA, _sScene::kPRIMITIVE_LINES,
                               0x1);
    // Restored before the first assertion, so a failure that ends the test early cannot leave the
    // 12 behind for later tests.
    _sPrimitive::ulThresholdNumberCurrent = 0;

    ASSERT_EQ(manager.getPacketNumber(), 1u);
    const scenePacket* p = packet(0);
    EXPECT_EQ(p->type, uint32_t(scenePacket::kTYPE_PRIMITIVE));
    EXPECT_EQ(p->ulVertexCount, 2u);
    EXPECT_EQ(p->usPrimitiveType, uint16_t(_sScene::kPRIMITIVE_LINES));
    EXPECT_EQ(_sSceneManager::getPacketSortAttr(p), uint32_t(_sSceneManager::kKIND_OPAQUE));
    EXPECT_NEAR(p->fDepth, 0.1f, kEps) << "view z -10 over far 100";
    ASSERT_NE(p->pVertexData, nullptr);
    // Float 2 is the z of the first vertex and float 3 the x of the second, so the two lines check
    // both the transform and the stride.
    EXPECT_FLOAT_EQ(*floatsAt(p->pVertexData, 2), -10.0f);
    EXPECT_FLOAT_EQ(*floatsAt(p->pVertexData, 3), 1.0f);

    const _sAttribute* a = p->pAttribute;
    ASSERT_NE(a, nullptr);
    // The packet needs its own copy because the current state may change before drawing; it lasts
    // until the buffer is reset.
    EXPECT_EQ(a, &_sPrimitive::pAttributeBuffer[0]) << "the packet points at the frame's copy";
    EXPECT_EQ(a->Color.color, 0x80FF0000u);
    EXPECT_EQ(a->usSortGroup, 4u);
    EXPECT_EQ(a->BlendMode, _sAttribute::kBLEND_ADD);
    EXPECT_TRUE(a->isPunchThrough);
    EXPECT_EQ(a->ulThreshold, 12u);
    EXPECT_FALSE(a->isAlphaBlend);
    EXPECT_EQ(a->ulVertexFormat, 0x1u);
    EXPECT_EQ(a->ulMatrixMode, uint32_t(_sAttribute::kMATRIX_CAMERA));
    EXPECT_EQ(a->ulCullMode, uint32_t(_sAttribute::kCULL_NONE));
    EXPECT_EQ(_sPrimitive::getUsedVertexSize(), 24u);
}

struct LayerRow
{
    const char* name;
    uint32_t matrixMode;
    bool blend;
    // Sort kind as a number: a screen primitive lies 3 above a camera one, and blending adds 2 in
    // both layers.
    uint32_t kind;
    // Screen primitives cull front faces, while camera ones are drawn from both sides.
    uint32_t cull;
};
const LayerRow kLayers[] = {
    {"camera_opaque", _sAttribute::kMATRIX_CAMERA, false, 0, _sAttribute::kCULL_NONE},
    {"camera_blended", _sAttribute::kMATRIX_CAMERA, true, 2, _sAttribute::kCULL_NONE},
    {"screen_opaque", _sAttribute::kMATRIX_2D_SCREEN, false, 3, _sAttribute::kCULL_FRONT},
    {"screen_blended", _sAttribute::kMATRIX_2D_SCREEN, true, 5, _sAttribute::kCULL_FRONT},
};

// Adds the parameter through the interface class because QueueTest already derives from the
// framework's test class.
class LayerTest : public QueueTest, public ::testing::WithParamInterface<LayerRow>
{};

TEST_P(LayerTest, MatrixModeAndBlendingChooseTheKindAndCulling)
{
    const LayerRow& row = GetParam();
    _sPrimitive::bEnableAlphaBlendCurrent = row.blend;
    const VertexP quad[4] = {{0, 0, -0.5f}, {1, 0, -0.5f}, {1, 1, -0.5f}, {0, 1, -0.5f}};
    _sPrimitive::drawPrimitive(quad, 4, row.matrixMode, _sScene::kPRIMITIVE_QUADS, 0x1);
    ASSERT_EQ(manager.getPacketNumber(), 1u);
    EXPECT_EQ(_sSceneManager::getPacketSortAttr(packet(0)), row.kind);
    EXPECT_EQ(packet(0)->pAttribute->ulCullMode, row.cull);
    EXPECT_EQ(packet(0)->pAttribute->isAlphaBlend, row.blend);
}

std::string layerName(const ::testing::TestParamInfo<LayerRow>& row)
{
    return row.param.name;
}
INSTANTIATE_TEST_SUITE_P(Layers, LayerTest, ::testing::ValuesIn(kLayers), layerName);

TEST_F(QueueTest, A2DPrimitiveSortsAfterA3DOne)
{
    // Queued first on purpose, so only sorting can put it behind the other one.
    const VertexP screen[1] = {{5, 5, 0.5f}};
    // Lies at depth 0.9 with far 100. The kind decides before depth does, so even a distant 3D
    // primitive comes ahead of the screen.
    const VertexP world[1] = {{0, 0, -90}};
    _sPrimitive::drawPrimitive(screen, 1, _sAttribute::kMATRIX_2D_SCREEN,
                               _sScene::kPRIMITIVE_POINTS, 0x1);
    _sPrimitive::drawPrimitive(world, 1, _sAttribute::kMATRIX_CAMERA, _sScene::kPRIMITIVE_POINTS,
                               0x1);
    ASSERT_EQ(manager.getPacketNumber(), 2u);
    manager.sortPacket();
    EXPECT_EQ(packet(0)->pAttribute->ulMatrixMode, uint32_t(_sAttribute::kMATRIX_CAMERA));
    EXPECT_EQ(packet(1)->pAttribute->ulMatrixMode, uint32_t(_sAttribute::kMATRIX_2D_SCREEN));
}

TEST_F(QueueTest, NothingIsQueuedOrTakenWithoutAManagerOrVertices)
{
    const VertexP point[1] = {{0, 0, -1}};
    _sPrimitive::pSceneManagerCurrent = nullptr;
    _sPrimitive::drawPrimitive(point, 1, 0, _sScene::kPRIMITIVE_POINTS, 0x1);
    const _sSerial::_sBillboardVertexP board{0, 0, -1, 1, 1};
    _sPrimitive::drawPolyBillboard3D(&board, 1);
    // Put back so that the next two calls fail on their null vertices alone.
    _sPrimitive::pSceneManagerCurrent = &manager;
    _sPrimitive::drawPrimitive(nullptr, 1, 0, _sScene::kPRIMITIVE_POINTS, 0x1);
    _sPrimitive::drawPolyBillboard3D(nullptr, 1);
    EXPECT_EQ(manager.getPacketNumber(), 0u);
    // Shows that the arguments are checked before any room is taken; a later check would waste
    // buffer space on calls that draw nothing.
    EXPECT_EQ(_sPrimitive::getUsedVertexSize(), 0u);
}

TEST_F(QueueTest, ARefusedRequestQueuesNothing)
{
    // 85 vertices would still fit with 1020 bytes, so this is the smallest count that is refused.
    std::vector<VertexP> many(86); // 1032 bytes > 1024
    _sPrimitive::drawPrimitive(many.data(), 86, 0, _sScene::kPRIMITIVE_POINTS, 0x1);
    const _sSerial::_sBillboardVertexPT boards[15] = {}; // 15 x 6 x 20 = 1800 bytes
    _sPrimitive::drawPolyTexBillboard3D(boards, 15);
    EXPECT_EQ(manager.getPacketNumber(), 0u);
    EXPECT_TRUE(_sPrimitive::getBufferOverflow());
    // This flag stands for missing packets and is separate from the work buffer's overflow, so
    // running out of vertex room must not raise it.
    EXPECT_FALSE(_sScene::bPacketOverflow);
}

TEST_F(QueueTest, QueueingDetachesTheVerticesSoTheObjectCanBeRefilled)
{
    const VertexP source[2] = {{0, 0, -1}, {1, 0, -1}};
    _sPrimitive p(_sScene::kPRIMITIVE_LINES, 0x1, 2, source, nullptr);
    // Saved beforehand because queueing clears the pointer in the object.
    void* data = p.getVertexList();
    manager.addPrimitive(&p);
    EXPECT_EQ(p.getVertexList(), nullptr);
    ASSERT_EQ(manager.getPacketNumber(), 1u);
    // The packet takes over the same address, so vertices are not copied a second time.
    EXPECT_EQ(packet(0)->pVertexData, data);
    manager.addPrimitive(&p); // no vertex data: nothing
    EXPECT_EQ(manager.getPacketNumber(), 1u);
    // Takes the next 24 bytes and leaves those of the queued packet alone.
    EXPECT_TRUE(p.setup(_sScene::kPRIMITIVE_LINES, 0x1, 2));
}

TEST_F(QueueTest, TwoTexturedBillboardsMakeOnePrimitiveOfTwelveVertices)
{
    // The camera at the origin looks down -z: right +x, up +y.
    camera.vEye = {0, 0, 0};
    camera.vTarget = {0, 0, -1};
    camera.vUp = {0, 1, 0};
    camera.setLookAt();
    // Each row holds the centre, the width and height, and then the texture coordinates of the top
    // left and bottom right corners.
    const _sSerial::_sBillboardVertexPT boards[2] = {
        {0, 0, -10, 2, 4, 0.0f, 0.0f, 1.0f, 1.0f},
        {5, 5, -20, 1, 1, 0.25f, 0.5f, 0.75f, 1.0f},
    };
    _sPrimitive::drawPolyTexBillboard3D(boards, 2);
    ASSERT_EQ(manager.getPacketNumber(), 1u);
    // Two boards with 6 vertices of 20 bytes each. Both go into one primitive and so use one
    // packet.
    EXPECT_EQ(_sPrimitive::getUsedVertexSize(), 240u);
    const scenePacket* p = packet(0);
    EXPECT_EQ(p->ulVertexCount, 12u);
    EXPECT_EQ(p->usPrimitiveType, uint16_t(_sScene::kPRIMITIVE_TRIANGLES));
    EXPECT_EQ(p->pAttribute->ulVertexFormat, 0x21u);
    EXPECT_EQ(p->pAttribute->ulCullMode, uint32_t(_sAttribute::kCULL_NONE));
    EXPECT_EQ(p->pAttribute->ulMatrixMode, uint32_t(_sAttribute::kMATRIX_CAMERA));

    // First quad: half width 1, half height 2 around (0, 0, -10).
    const float want[6][5] = {
        {1, 2, -10, 1, 0},   // top right
        {-1, 2, -10, 0, 0},  // top left
        {-1, -2, -10, 0, 1}, // bottom left
        {-1, -2, -10, 0, 1}, // bottom left
        {1, -2, -10, 1, 1},  // bottom right
        {1, 2, -10, 1, 0},   // top right
    };
    // Checks every float, since the order of the corners sets the winding and the pairing with the
    // texture coordinates.
    for (int v = 0; v < 6; ++v)
        for (int k = 0; k < 5; ++k)
            EXPECT_NEAR(*floatsAt(p->pVertexData, v * 5 + k), want[v][k], kEps)
                << "vertex " << v << " element " << k;
    // Second quad's top right corner and its coordinates.
    EXPECT_NEAR(*floatsAt(p->pVertexData, 30), 5.5f, kEps);
    // The second quad starts at float 30, after 6 vertices of 5 floats. Its centre at 5 plus half
    // its size of 1 gives 5.5.
    EXPECT_NEAR(*floatsAt(p->pVertexData, 31), 5.5f, kEps);
    // The right edge takes the larger u, 0.75, and the top edge the smaller v, 0.5.
    EXPECT_NEAR(*floatsAt(p->pVertexData, 33), 0.75f, kEps);
    EXPECT_NEAR(*floatsAt(p->pVertexData, 34), 0.5f, kEps);
}

TEST_F(QueueTest, BillboardsFaceARotatedCamera)
{
    // Looking down -x: the quad's width runs along the camera's right axis, here z.
    camera.vEye = {10, 0, 0};
    camera.vTarget = {0, 0, 0};
    camera.vUp = {0, 1, 0};
    camera.setLookAt();
    // Width and height of 2 around the origin put each corner at a distance of 1 along both axes.
    const _sSerial::_sBillboardVertexP board{0, 0, 0, 2, 2};
    _sPrimitive::drawPolyBillboard3D(&board, 1);
    ASSERT_EQ(manager.getPacketNumber(), 1u);
    const void* data = packet(0)->pVertexData;
    EXPECT_EQ(packet(0)->pAttribute->ulVertexFormat, 0x1u);
    for (int v = 0; v < 6; ++v) {
        EXPECT_NEAR(*floatsAt(data, v * 3 + 0), 0.0f, kEps) << "vertex " << v << " stays in x = 0";
        // The sign is left out because the left and right edges lie on opposite sides, at z of 1
        // and -1.
        EXPECT_NEAR(std::fabs(*floatsAt(data, v * 3 + 2)), 1.0f, kEps) << "vertex " << v;
    }
}

} // namespace
} // namespace primitivetest
