// The game's primitive drawer and simple sprite without GL: the render attribute of each kind,
// vertex layouts, the local matrix, what reaches the scene manager's packets, and what happens
// when the work buffer, the attribute buffer or the build itself cannot take a primitive.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/cPrimitive.h"
#include "app/cSimpleSprite.h"
#include "engine/render/gl/sSceneState.h"
#include "engine/scene/scene/sAttribute.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/scene/scene/sScenePacket.h"

namespace app_primitive_test {
namespace {

using _sSerial::_sColor8;
using _sSerial::_sMatrix34;

// Three packed floats, 12 bytes: the layout of kinds without texture coordinates. The comparison
// is exact, so tests using it need values that floats hold without rounding.
struct VertexP
{
    float x, y, z;
    bool operator==(const VertexP&) const = default;
};
// The textured layout, 20 bytes: the position first, then u and v.
struct VertexPT
{
    float x, y, z, u, v;
    bool operator==(const VertexPT&) const = default;
};

// A fresh work buffer of the given size, the shared instance, and scene manager 4 (where sprites
// go) begun with a camera looking down -z.
class PrimitiveQueue : public ::testing::Test
{
protected:
    void SetUp() override { start(1024, 16); }

    // A test may call this again for other buffer sizes. Earlier packets are dropped with the old
    // buffer, and the new list starts empty.
    void start(uint32_t bytes, uint32_t attributes)
    {
        _sPrimitive::terminateWorkBuffer();
        _sPrimitive::initializeWorkBuffer(bytes, attributes);
        scenePacket::rewind();
        cPrimitive::initialize();
        // Keeps a second start within one test from setting up a manager that is already running.
        if (!m_manager.getIndex()) {
            camera.fNear = 1.0f;
            camera.fFar = 100.0f;
            // A failed ASSERT returns from start only. When SetUp made the call, gtest skips the
            // test body, but a test that calls start itself would go on.
            ASSERT_TRUE(m_manager.initialize(cSimpleSprite::kSCENE_MANAGER));
            m_manager.attachCamera(&camera);
        }
        m_manager.beginPacketList();
    }

    // The work buffer, the shared instance and the current state are static, so anything left here
    // would carry over into the next test.
    void TearDown() override
    {
        cPrimitive::terminate();
        m_manager.terminate();
        _sPrimitive::terminateWorkBuffer();
        _sPrimitive::resetCurrentState();
        scenePacket::rewind();
    }

    uint32_t packets() const { return m_manager.getPacketNumber(); }
    const scenePacket* packet(uint32_t i) const
    {
        // Null past the end of the list. Tests that read through the result first assert that the
        // packet was queued.
        return i < packets() ? m_manager.getPacketList()[i] : nullptr;
    }
    // Copies the packet's vertices out as Vertex. The type must match the kind that was begun:
    // reading 12-byte positions as VertexPT would step 20 bytes at a time and run past the data. p
    // must not be null.
    template <class Vertex>
    std::vector<Vertex> verticesOf(const scenePacket* p) const
    {
        std::vector<Vertex> out(p->ulVertexCount);
        std::memcpy(out.data(), p->pVertexData, out.size() * sizeof(Vertex));
        return out;
    }

    // Declared before the manager, which is given its address, so the camera is destroyed after
    // it.
    _sCamera camera;
    _sSceneManager m_manager;
};

TEST_F(PrimitiveQueue, EachKindSetsItsPrimitiveSpaceAndComponents)
{
    struct Row
    {
        cPrimitive::PRIMITIVETYPE kind;
        uint32_t primitiveType;
        uint32_t matrixMode;
        uint32_t format;
    };
    // The _2D kinds differ from their partners only in matrix mode, 1 instead of 0. The textured
    // kinds add bit 0x20 to the format for their texture coordinates.
    const Row rows[] = {
        {cPrimitive::kPRIMITIVE_LINE, _sSceneState::kPRIMITIVE_LINE_STRIP, 0, 0x01},
        {cPrimitive::kPRIMITIVE_LINE_2D, _sSceneState::kPRIMITIVE_LINE_STRIP, 1, 0x01},
        {cPrimitive::kPRIMITIVE_POLYGON, _sSceneState::kPRIMITIVE_TRIANGLE_STRIP, 0, 0x01},
        {cPrimitive::kPRIMITIVE_POLYGON_2D, _sSceneState::kPRIMITIVE_TRIANGLE_STRIP, 1, 0x01},
        {cPrimitive::kPRIMITIVE_TEXTURED, _sSceneState::kPRIMITIVE_TRIANGLE_STRIP, 0, 0x21},
        {cPrimitive::kPRIMITIVE_TEXTURED_2D, _sSceneState::kPRIMITIVE_TRIANGLE_STRIP, 1, 0x21},
    };
    cPrimitive* p = cPrimitive::pInstance;
    ASSERT_NE(p, nullptr);
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.kind));
        // Left over from the primitive before: all of it must be reset by begin.
        cPrimitive::setMatrix(_sMatrix34::zero);
        cPrimitive::setColor(_sColor8::red);
        cPrimitive::enableAlphaBlend(true);
        // There is no end between the rows, so from the second row on begin also has to replace a
        // primitive that is still open.
        cPrimitive::begin(r.kind);
        EXPECT_EQ(p->kind, r.kind);
        EXPECT_EQ(p->ulPrimitiveType, r.primitiveType);
        EXPECT_EQ(p->attribute.ulMatrixMode, r.matrixMode);
        EXPECT_EQ(p->attribute.ulVertexFormat, r.format);
        EXPECT_EQ(p->attribute.ulCullMode, uint32_t(_sAttribute::kCULL_NONE));
        EXPECT_EQ(p->attribute.Color, _sColor8::white);
        EXPECT_FALSE(p->attribute.isAlphaBlend);
        EXPECT_FALSE(p->isLocalMatrix);
        EXPECT_EQ(_sPrimitive::matrixCurrent, _sMatrix34::unit);
        EXPECT_EQ(p->ulVertexNumber, 0u);
        // begin only points at the first free byte. No room is taken until a vertex or alloc asks
        // for it.
        EXPECT_EQ(p->pVertexList, _sPrimitive::pVertexBuffer + _sPrimitive::uUsedVertexSize);
    }
}

TEST_F(PrimitiveQueue, VerticesTakeTheLayoutOfTheKind)
{
    cPrimitive::begin(cPrimitive::kPRIMITIVE_TEXTURED_2D);
    cPrimitive::setRectanglePT(0, 0, 100, 50, 0.5f);
    cPrimitive::setVertex(7, 8, 9); // no texture coordinates given: zero
    ASSERT_NE(cPrimitive::end(&m_manager), nullptr);
    ASSERT_EQ(packets(), 1u);
    // The rectangle comes out as top left, top right, bottom left, bottom right, the zigzag order
    // that a triangle strip needs to cover it.
    const std::vector<VertexPT> textured = {{0, 0, 0.5f, 0, 0},
                                            {100, 0, 0.5f, 1, 0},
                                            {0, 50, 0.5f, 0, 1},
                                            {100, 50, 0.5f, 1, 1},
                                            {7, 8, 9, 0, 0}};
    EXPECT_EQ(verticesOf<VertexPT>(packet(0)), textured);
    EXPECT_EQ(packet(0)->usPrimitiveType, uint16_t(_sSceneState::kPRIMITIVE_TRIANGLE_STRIP));

    cPrimitive::begin(cPrimitive::kPRIMITIVE_POLYGON_2D);
    // The last two of the four numbers are the opposite corner, not a size: x runs from 10 to 30
    // and y from 20 to 40. cSimpleSprite::rect takes a width and height instead.
    cPrimitive::setRectangle(10, 20, 30, 40, 0.25f);
    cPrimitive::setVertex(1, 2, 3, 4, 5); // texture coordinates left out
    ASSERT_NE(cPrimitive::end(&m_manager), nullptr);
    ASSERT_EQ(packets(), 2u);
    const std::vector<VertexP> plain = {
        {10, 20, 0.25f}, {30, 20, 0.25f}, {10, 40, 0.25f}, {30, 40, 0.25f}, {1, 2, 3}};
    EXPECT_EQ(verticesOf<VertexP>(packet(1)), plain);
    // Ten vertices in all: 100 bytes of textured ones and 60 of plain ones, 160 together.
    EXPECT_EQ(_sPrimitive::getUsedVertexSize(), 5u * 20 + 5u * 12) << "the bytes of both, no more";
}

TEST_F(PrimitiveQueue, TheLocalMatrixMovesEveryPositionOnlyWhenSet)
{
    cPrimitive::begin(cPrimitive::kPRIMITIVE_TEXTURED);
    cPrimitive::setVertex(1, 2, 3, 0.5f, 0.25f);
    cPrimitive::setVertex(-1, 0, 4, 1, 1);
    ASSERT_NE(cPrimitive::end(&m_manager), nullptr);
    EXPECT_EQ(verticesOf<VertexPT>(packet(0)),
              (std::vector<VertexPT>{{1, 2, 3, 0.5f, 0.25f}, {-1, 0, 4, 1, 1}}));

    _sMatrix34 move = _sMatrix34::unit;
    move.setTranslation({10, 20, -30});
    cPrimitive::begin(cPrimitive::kPRIMITIVE_TEXTURED);
    // Must come after begin, which puts the matrix back to unit and clears isLocalMatrix.
    cPrimitive::setMatrix(move);
    EXPECT_TRUE(cPrimitive::pInstance->isLocalMatrix);
    // Worked through: (1, 2, 3) plus (10, 20, -30) gives (11, 22, -27).
    cPrimitive::setVertex(1, 2, 3, 0.5f, 0.25f);
    cPrimitive::setVertex(-1, 0, 4, 1, 1);
    ASSERT_NE(cPrimitive::end(&m_manager), nullptr);
    // Texture coordinates are not positions: they stay.
    EXPECT_EQ(verticesOf<VertexPT>(packet(1)),
              (std::vector<VertexPT>{{11, 22, -27, 0.5f, 0.25f}, {9, 20, -26, 1, 1}}));
}

TEST_F(PrimitiveQueue, TheRenderAttributeReachesThePacket)
{
    // A made-up address will do, because the test compares the pointer and does not read through
    // it.
    _sSerial::_sTexture* texture = reinterpret_cast<_sSerial::_sTexture*>(0x1000);
    cPrimitive::begin(cPrimitive::kPRIMITIVE_TEXTURED_2D);
    // The settings have to follow begin, since begin resets the attribute: a colour set earlier
    // would turn back to white.
    cPrimitive::setColor(_sColor8{0x80112233u});
    cPrimitive::setTexture(texture);
    cPrimitive::enableAlphaBlend(true);
    cPrimitive::setBlendMode(_sAttribute::kBLEND_ADD);
    cPrimitive::setDepthBias(-3);
    cPrimitive::setSortGroup(9);
    cPrimitive::enablePunchThrough(true, 77);
    cPrimitive::setRectanglePT(0, 0, 8, 8, 0.5f);
    ASSERT_NE(cPrimitive::end(&m_manager), nullptr);
    ASSERT_EQ(packets(), 1u);
    const _sAttribute& a = *packet(0)->pAttribute;
    EXPECT_EQ(a.Color.color, 0x80112233u);
    EXPECT_EQ(a.pTexture, texture);
    EXPECT_TRUE(a.isAlphaBlend);
    EXPECT_EQ(a.BlendMode, _sAttribute::kBLEND_ADD);
    EXPECT_EQ(a.scDepthBias, -3);
    EXPECT_EQ(a.usSortGroup, 9u);
    EXPECT_TRUE(a.isPunchThrough);
    EXPECT_EQ(a.ulThreshold, 77u);
}

TEST_F(PrimitiveQueue, NothingIsQueuedWithoutABeginAManagerOrVertices)
{
    // SetUp has only initialized the instance, so no primitive is open yet.
    EXPECT_EQ(cPrimitive::end(&m_manager), nullptr) << "end without begin";
    cPrimitive::setVertex(1, 2, 3); // outside a primitive: ignored
    EXPECT_EQ(_sPrimitive::getUsedVertexSize(), 0u);

    cPrimitive::begin(cPrimitive::kPRIMITIVE_LINE);
    EXPECT_EQ(cPrimitive::end(&m_manager), nullptr) << "no vertices";

    cPrimitive::begin(cPrimitive::kPRIMITIVE_LINE);
    cPrimitive::setVertex(1, 2, 3);
    cPrimitive::setVertex(4, 5, 6);
    EXPECT_EQ(cPrimitive::end(nullptr), nullptr) << "no manager";
    // The two positions took 24 bytes. A failed end returns them, so a refused primitive costs the
    // frame nothing.
    EXPECT_EQ(_sPrimitive::getUsedVertexSize(), 0u) << "its room is given back";
    // end closes the primitive even when it fails, so a valid manager cannot queue it afterwards.
    EXPECT_EQ(cPrimitive::end(&m_manager), nullptr) << "a second end of the same primitive";

    // The cast makes a value outside the six known kinds. begin accepts the call, but nothing can
    // be queued from it.
    cPrimitive::begin(cPrimitive::PRIMITIVETYPE(6));
    cPrimitive::setVertex(1, 2, 3);
    EXPECT_EQ(cPrimitive::end(&m_manager), nullptr) << "an unknown kind";
    EXPECT_EQ(packets(), 0u);
    EXPECT_EQ(cPrimitive::getOverflowCount(), 0u) << "none of these is a lack of room";
}

TEST_F(PrimitiveQueue, APrimitiveBegunAgainStartsOverInItsOwnRoom)
{
    cPrimitive::begin(cPrimitive::kPRIMITIVE_LINE);
    cPrimitive::setVertex(1, 1, 1);
    cPrimitive::setVertex(2, 2, 2);
    // Beginning again without end discards the first two vertices and writes over their bytes.
    cPrimitive::begin(cPrimitive::kPRIMITIVE_LINE);
    cPrimitive::setVertex(3, 3, 3);
    cPrimitive::setVertex(4, 4, 4);
    ASSERT_NE(cPrimitive::end(&m_manager), nullptr);
    EXPECT_EQ(verticesOf<VertexP>(packet(0)), (std::vector<VertexP>{{3, 3, 3}, {4, 4, 4}}));
    // Two positions of 12 bytes. Had the first pair kept its room, this would be 48.
    EXPECT_EQ(_sPrimitive::getUsedVertexSize(), 24u);
}

// 60 bytes: five positions. A primitive that needs more is dropped whole and gives its bytes
// back; the next one that fits is queued.
TEST_F(PrimitiveQueue, AVertexOrRectanglePastTheBufferDropsThePrimitive)
{
    start(60, 16);
    struct Row
    {
        const char* name;
        int vertices;   // single vertices first
        bool rectangle; // then a rectangle
        bool queued;
    };
    // A rectangle is four positions, 48 bytes. With one vertex before it the total is exactly 60
    // and fits; with two it is 72 and the whole primitive goes, including the vertices that did
    // fit.
    const Row rows[] = {
        {"five_vertices_fit", 5, false, true},
        {"the_sixth_vertex_drops", 6, false, false},
        {"a_rectangle_fits", 0, true, true},
        {"a_rectangle_after_two_vertices_drops_whole", 2, true, false},
        {"one_vertex_and_a_rectangle_fit", 1, true, true},
    };
    // A running total: resetting the work buffer between rows does not reset the overflow count.
    uint32_t overflows = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Empties the buffer so that each row has the full 60 bytes, whatever the row before it
        // queued.
        _sPrimitive::reset();
        m_manager.beginPacketList();
        cPrimitive::begin(cPrimitive::kPRIMITIVE_POLYGON_2D);
        for (int i = 0; i < r.vertices; ++i)
            cPrimitive::setVertex(float(i), 0, 0);
        if (r.rectangle)
            cPrimitive::setRectangle(0, 0, 1, 1, 0);
        _sPrimitive* queued = cPrimitive::end(&m_manager);
        EXPECT_EQ(queued != nullptr, r.queued);
        EXPECT_EQ(packets(), r.queued ? 1u : 0u);
        overflows += r.queued ? 0 : 1;
        EXPECT_EQ(cPrimitive::getOverflowCount(), overflows) << "one count per dropped primitive";
        if (!r.queued) {
            EXPECT_TRUE(_sPrimitive::getBufferOverflow());
            EXPECT_EQ(_sPrimitive::getUsedVertexSize(), 0u) << "the dropped bytes are given back";
        }
    }
    // After a drop the room is there again for the next primitive of the same frame.
    _sPrimitive::reset();
    m_manager.beginPacketList();
    cPrimitive::begin(cPrimitive::kPRIMITIVE_POLYGON_2D);
    // Six positions need 72 bytes, so the last one overflows.
    for (int i = 0; i < 6; ++i)
        cPrimitive::setVertex(float(i), 0, 0);
    EXPECT_EQ(cPrimitive::end(&m_manager), nullptr);
    cPrimitive::begin(cPrimitive::kPRIMITIVE_POLYGON_2D);
    // No reset in between: these 48 bytes fit only because the dropped primitive gave back its 60.
    cPrimitive::setRectangle(0, 0, 1, 1, 0);
    EXPECT_NE(cPrimitive::end(&m_manager), nullptr);
}

TEST_F(PrimitiveQueue, AllocExtendsThePrimitiveOrDropsItWhenItDoesNotFit)
{
    start(64, 16);
    cPrimitive::begin(cPrimitive::kPRIMITIVE_LINE_2D);
    // Room for two positions of 12 bytes.
    float* v = static_cast<float*>(cPrimitive::alloc(24));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(static_cast<void*>(v), cPrimitive::pInstance->pVertexList) << "right at its start";
    const float positions[6] = {1, 2, 3, 4, 5, 6};
    std::memcpy(v, positions, sizeof positions);
    // alloc reserves bytes but does not count vertices, so whoever fills the room sets the count.
    // Without it the next setVertex would not follow on from vertex 2.
    cPrimitive::pInstance->ulVertexNumber = 2;
    cPrimitive::setVertex(7, 8, 9); // vertex calls go on behind the allocated room
    ASSERT_NE(cPrimitive::end(&m_manager), nullptr);
    EXPECT_EQ(verticesOf<VertexP>(packet(0)),
              (std::vector<VertexP>{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}));

    // 36 of 64 bytes used: 30 more do not fit.
    cPrimitive::begin(cPrimitive::kPRIMITIVE_LINE_2D);
    cPrimitive::setVertex(0, 0, 0);
    // The vertex above brought the use to 48 bytes, and 30 more would make 78.
    EXPECT_EQ(cPrimitive::alloc(30), nullptr);
    // After the failed alloc the primitive stays dropped, even though these 12 bytes would fit by
    // themselves. The failure is counted once.
    cPrimitive::setVertex(1, 1, 1);
    EXPECT_EQ(cPrimitive::end(&m_manager), nullptr);
    EXPECT_EQ(cPrimitive::getOverflowCount(), 1u);
    // Back to the 36 bytes of the queued primitive; the 12 of the dropped one are returned.
    EXPECT_EQ(_sPrimitive::getUsedVertexSize(), 36u);

    // A count set by hand past the allocated room would read past it: dropped.
    cPrimitive::begin(cPrimitive::kPRIMITIVE_LINE_2D);
    ASSERT_NE(cPrimitive::alloc(12), nullptr);
    // Two positions need 24 bytes but only 12 were allocated, so end must refuse the count.
    cPrimitive::pInstance->ulVertexNumber = 2;
    EXPECT_EQ(cPrimitive::end(&m_manager), nullptr);
    EXPECT_EQ(cPrimitive::getOverflowCount(), 2u);

    // Outside a primitive: plain room, rounded to whole words, or null when it does not fit.
    EXPECT_NE(cPrimitive::alloc(5), nullptr);
    // 5 is rounded up to 8, and 36 + 8 = 44.
    EXPECT_EQ(_sPrimitive::getUsedVertexSize(), 44u);
    // 21 rounds up to 24, and 44 + 24 = 68 is past 64. A failure outside a primitive is counted
    // too.
    EXPECT_EQ(cPrimitive::alloc(21), nullptr);
    EXPECT_EQ(cPrimitive::getOverflowCount(), 3u);
    // 20 is already whole words and fills the buffer to its last byte.
    EXPECT_NE(cPrimitive::alloc(20), nullptr);
    EXPECT_EQ(_sPrimitive::getUsedVertexSize(), 64u);
}

// Room taken by someone else between two vertex calls splits the primitive's vertices: it is
// dropped rather than queued with another's bytes in the middle.
TEST_F(PrimitiveQueue, RoomTakenByOthersInTheMiddleDropsThePrimitive)
{
    cPrimitive::begin(cPrimitive::kPRIMITIVE_LINE);
    cPrimitive::setVertex(1, 1, 1);
    _sPrimitive other;
    // Takes 24 bytes right behind the first vertex, so the second one can no longer be placed next
    // to it.
    ASSERT_TRUE(other.setup(_sSceneState::kPRIMITIVE_LINES, _sPrimitive::kFORMAT_POSITION, 2));
    cPrimitive::setVertex(2, 2, 2);
    EXPECT_EQ(cPrimitive::end(&m_manager), nullptr);
    EXPECT_EQ(packets(), 0u);
    // The first vertex's 12 bytes stay in use, because they lie before the other's room and cannot
    // be given back without it.
    EXPECT_EQ(_sPrimitive::getUsedVertexSize(), 12u + 24u) << "the other's room is left alone";
}

TEST_F(PrimitiveQueue, AFullAttributeBufferQueuesNothingAndCounts)
{
    // Plenty of vertex room but a single attribute, so only the attribute buffer can run out.
    start(1024, 1);
    for (int i = 0; i < 2; ++i) {
        cPrimitive::begin(cPrimitive::kPRIMITIVE_LINE_2D);
        cPrimitive::setVertex(0, 0, 0);
        cPrimitive::setVertex(1, 1, 0);
        // The first primitive uses up the only attribute. The second has its vertices but fails in
        // end.
        EXPECT_EQ(cPrimitive::end(&m_manager) != nullptr, i == 0) << "primitive " << i;
    }
    EXPECT_EQ(packets(), 1u);
    EXPECT_EQ(cPrimitive::getOverflowCount(), 1u);
    EXPECT_EQ(_sPrimitive::getUsedVertexSize(), 24u) << "the second one's bytes given back";
}

TEST_F(PrimitiveQueue, DrawAxisQueuesThreeColouredLinesThroughTheMatrix)
{
    _sMatrix34 m = _sMatrix34::unit;
    // A quarter turn, given as a rounded float, which is why the positions below are compared with
    // a tolerance.
    m.setRotationY(1.5707964f); // x turns to -z, z to +x
    m.setTranslation({1, 2, 3});
    cPrimitive::drawAxis(m, 2.0f, &m_manager);
    ASSERT_EQ(packets(), 3u);
    struct Want
    {
        uint32_t colour;
        VertexP tip;
    };
    // Each line starts at the translation (1, 2, 3) and is 2 long. The x axis points to -z, so its
    // tip has z = 3 - 2 = 1; y rises to 4; the z axis points to +x, so its tip has x = 1 + 2 = 3.
    // The colours are red, green and blue, with alpha in the top byte.
    const Want wants[3] = {
        {0xFFFF0000u, {1, 2, 1}}, {0xFF00FF00u, {1, 4, 3}}, {0xFF0000FFu, {3, 2, 3}}};
    // The packets are in the list in queue order.
    for (uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const scenePacket* p = packet(i);
        EXPECT_EQ(p->pAttribute->Color.color, wants[i].colour);
        EXPECT_EQ(p->usPrimitiveType, uint16_t(_sSceneState::kPRIMITIVE_LINE_STRIP));
        const std::vector<VertexP> v = verticesOf<VertexP>(p);
        // Fatal on purpose: the lines below index both vertices.
        ASSERT_EQ(v.size(), 2u);
        EXPECT_NEAR(v[0].x, 1, 1e-5f);
        EXPECT_NEAR(v[0].y, 2, 1e-5f);
        EXPECT_NEAR(v[0].z, 3, 1e-5f);
        EXPECT_NEAR(v[1].x, wants[i].tip.x, 1e-5f);
        EXPECT_NEAR(v[1].y, wants[i].tip.y, 1e-5f);
        EXPECT_NEAR(v[1].z, wants[i].tip.z, 1e-5f);
    }
}

// ---- cSimpleSprite ----

TEST_F(PrimitiveQueue, ASpriteQueuesItsCornersAndSettingsIntoManagerFour)
{
    _sSerial::_sTexture* texture = reinterpret_cast<_sSerial::_sTexture*>(0x2000);
    cSimpleSprite sprite;
    // Has to be set before rect, which writes the depth into the corners.
    sprite.depth = 0.75f;
    // Position, then width and height: x runs from 10 to 10 + 30 = 40 and y from 20 to 20 + 40 =
    // 60.
    sprite.rect(10, 20, 30, 40);
    sprite.uv(0.25f, 0.5f, 0.75f, 1.0f);
    sprite.texture = texture;
    sprite.sortGroup = 3;
    sprite.color(10, 20, 30);
    sprite.blendmode(true, _sAttribute::kBLEND_MULTIPLY, 128);
    // No manager is passed: the sprite goes to the one at kSCENE_MANAGER, the index the fixture
    // registered.
    sprite.draw();
    ASSERT_EQ(packets(), 1u);
    const scenePacket* p = packet(0);
    // The corners go down the left side and then the right: top left, bottom left, top right,
    // bottom right. setRectanglePT goes across first instead.
    const std::vector<VertexPT> corners = {{10, 20, 0.75f, 0.25f, 0.5f},
                                           {10, 60, 0.75f, 0.25f, 1.0f},
                                           {40, 20, 0.75f, 0.75f, 0.5f},
                                           {40, 60, 0.75f, 0.75f, 1.0f}};
    EXPECT_EQ(verticesOf<VertexPT>(p), corners);
    EXPECT_EQ(p->usPrimitiveType, uint16_t(_sSceneState::kPRIMITIVE_TRIANGLE_STRIP));
    const _sAttribute& a = *p->pAttribute;
    EXPECT_EQ(a.ulVertexFormat, 0x21u);
    EXPECT_EQ(a.ulMatrixMode, uint32_t(_sAttribute::kMATRIX_2D_SCREEN));
    EXPECT_EQ(a.ulCullMode, uint32_t(_sAttribute::kCULL_NONE));
    // The alpha 128 is 0x80 in the top byte, then 10, 20, 30 as 0A, 14, 1E.
    EXPECT_EQ(a.Color.color, 0x800A141Eu);
    EXPECT_TRUE(a.isAlphaBlend);
    EXPECT_EQ(a.BlendMode, _sAttribute::kBLEND_MULTIPLY);
    EXPECT_EQ(a.pTexture, texture);
    EXPECT_EQ(a.usSortGroup, 3u);

    // Drawn again without new calls: white, untextured, unblended, default group, alpha kept.
    sprite.draw();
    ASSERT_EQ(packets(), 2u);
    const _sAttribute& b = *packet(1)->pAttribute;
    EXPECT_EQ(b.Color.color, 0x80FFFFFFu);
    EXPECT_FALSE(b.isAlphaBlend);
    EXPECT_EQ(b.pTexture, nullptr);
    EXPECT_EQ(b.usSortGroup, 0u);
    EXPECT_EQ(b.BlendMode, _sAttribute::kBLEND_ALPHA);
    // draw resets the depth member, so the next rect call would use 0 unless depth is set again.
    EXPECT_EQ(sprite.depth, 0.0f);
    // rect is not redone by draw: the corners keep the depth they were given.
    EXPECT_EQ(verticesOf<VertexPT>(packet(1)), corners);

    // With blending off the given alpha of 5 is ignored and the sprite becomes opaque.
    sprite.blendmode(false, _sAttribute::kBLEND_ADD, 5);
    EXPECT_EQ(sprite.alpha, 255);
    // Without arguments the whole texture is used, 0 to 1 both ways. Corner 1 is the bottom left
    // and corner 2 the top right, which the checks below tell apart.
    sprite.uv();
    EXPECT_EQ(sprite.corners[1].u, 0.0f);
    EXPECT_EQ(sprite.corners[1].v, 1.0f);
    EXPECT_EQ(sprite.corners[2].u, 1.0f);
    EXPECT_EQ(sprite.corners[2].v, 0.0f);
}

TEST_F(PrimitiveQueue, ASpriteWithoutRoomOrManagerQueuesNothingAndStillResets)
{
    cSimpleSprite sprite;
    sprite.rect(0, 0, 4, 4);
    // Leaves no manager at the sprite's index, so draw has nowhere to queue.
    m_manager.terminate();
    sprite.color(1, 2, 3);
    sprite.draw();
    EXPECT_EQ(sprite.red, 255);
    // The four corners of 20 bytes stay in use here, unlike after a failed cPrimitive::end, which
    // returns its bytes.
    EXPECT_EQ(_sPrimitive::getUsedVertexSize(), 80u);

    start(60, 16); // less than one sprite's 80 bytes
    sprite.color(1, 2, 3);
    sprite.draw();
    EXPECT_EQ(packets(), 0u);
    EXPECT_TRUE(_sPrimitive::getBufferOverflow());
    // The colour returns to white even though nothing was queued, so a dropped sprite does not
    // tint the next one.
    EXPECT_EQ(sprite.red, 255);
}

} // namespace
} // namespace app_primitive_test
