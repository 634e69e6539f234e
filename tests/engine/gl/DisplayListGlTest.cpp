// Display lists in real GL index buffers: upload and read-back, sharing, refused uploads that
// leave no buffer, and the primitive-restart conversion through the mapped buffer.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sGeometry.h"
#include "engine/database/opengl/sPrimitiveList.h"
#include "engine/render/gl/glh_helper.h"
#include "engine/render/gl/sRender.h"
#include "engine/system/sSystem.h"
#include "engine/vertex/sVertexArray.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/gl/GlBufferSupport.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/vertex/VertexTestSupport.h"

using namespace _sSerial;
using gltest::liveBuffers;
using vertextest::Owned;

namespace {

// The largest 16-bit value, and the same number drawList passes to glPrimitiveRestartIndexNV. In
// expected index lists it marks the point where one strip ends and the next begins.
const uint16_t R = 0xFFFF;

// Reads a whole index buffer back from GL as 16-bit values. It binds the buffer and then binds 0,
// so a check that the engine left no binding behind has to come before a call to this helper.
std::vector<uint16_t> indexBufferContents(GLuint name)
{
    // Starts at 0 so that a failed size query yields an empty vector. The size GL reports is in
    // bytes, hence the division by 2: 14 bytes give 7 indices.
    GLint size = 0;
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, name);
    glGetBufferParameterivARB(GL_ELEMENT_ARRAY_BUFFER_ARB, GL_BUFFER_SIZE_ARB, &size);
    std::vector<uint16_t> indices(size_t(size) / 2);
    if (!indices.empty())
        glGetBufferSubDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0, size, indices.data());
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    return indices;
}

GLint elementBinding()
{
    return gltest::getInteger(GL_ELEMENT_ARRAY_BUFFER_BINDING_ARB);
}

// Restart conversion on for the test's scope.
struct RestartOn
{
    // The flag lives in static state shared by all lists, so tests declare this guard before the
    // Fixture. Locals are destroyed in reverse order, which means the lists are terminated while
    // the flag is still set. The destructor clears the bit and does not restore an earlier value.
    RestartOn() { _sSystem::ulFlags |= _sSystem::kFLAG_PRIMITIVE_RESTART; }
    ~RestartOn() { _sSystem::ulFlags &= ~uint32_t(_sSystem::kFLAG_PRIMITIVE_RESTART); }
};

// One geometry and two display lists on it: the owner holds the index array, and the sharer refers
// to the owner through displayListRef and has no indices of its own. Ranges set on the sharer
// therefore count from the start of the owner's array.
struct Fixture
{
    Owned geometry;
    Owned owner;
    Owned sharer;

    Fixture()
    {
        // gtest's ASSERT macros cannot be used in a constructor, so a failed creation is tolerated
        // here by null checks. Each test asserts ready() before it touches the objects.
        geometry.object = enginetest::create<_sGeometry>();
        owner.object = enginetest::create<_sDisplayList>();
        sharer.object = enginetest::create<_sDisplayList>();
        if (g())
            g()->vertexNumber = 16;
        if (o())
            o()->geometry = g();
        if (s()) {
            s()->geometry = g();
            s()->displayListRef = o();
        }
    }
    // Terminates both lists before the Owned members are destroyed. A test may already have
    // terminated the owner, so this relies on terminate() being repeatable. The geometry is not
    // terminated here; a test that uploads one does that itself.
    ~Fixture()
    {
        if (o())
            o()->terminate();
        if (s())
            s()->terminate();
    }
    _sGeometry* g() const { return _sGeometry::dynamicCast(geometry.object); }
    _sDisplayList* o() const { return _sDisplayList::dynamicCast(owner.object); }
    _sDisplayList* s() const { return _sDisplayList::dynamicCast(sharer.object); }
    bool ready() const { return g() && o() && s(); }
};

// Sets the array length to match the values and then fills it. This changes the array in memory;
// GL sees the values at the next initialize().
void setIndices(_sDisplayList* list, const std::vector<uint16_t>& values)
{
    list->index.setArraySize(int(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        list->index[int(i)] = values[i];
}

// The entry must already exist, so createPrimitiveList comes first with a count above `at`.
// Returning the entry lets a caller set one more field in the same statement, as the draw test
// does with startNumber.
_sPrimitiveList* setRange(_sDisplayList* list, int at, uint32_t type, uint32_t start,
                          uint32_t count)
{
    _sPrimitiveList* p = list->primitiveList[at];
    p->primitiveType = type;
    p->indexStart = start;
    p->indexNumber = count;
    return p;
}

// The owner's full life cycle. The highest index, 15, is the last one allowed by the fixture's 16
// vertices.
TEST(DisplayListGl, OwnerUploadsItsIndicesAndTerminateDeletesThem)
{
    Fixture f;
    ASSERT_TRUE(f.ready());
    const std::vector<uint16_t> indices = {0, 1, 2, 2, 1, 3, 15};
    setIndices(f.o(), indices);
    f.o()->createPrimitiveList(2);
    setRange(f.o(), 0, 3, 0, 6);
    setRange(f.o(), 1, 0, 6, 1);
    ASSERT_TRUE(f.o()->initialize());
    const GLuint name = f.o()->indexBufferObjectID;
    ASSERT_NE(name, 0u);
    EXPECT_TRUE(glIsBufferARB(name));
    // Checked before indexBufferContents, whose own unbinding would hide a binding left by
    // initialize().
    EXPECT_EQ(elementBinding(), 0) << "index buffer left bound";
    EXPECT_EQ(f.o()->indexBufferNumber, 7u);
    EXPECT_EQ(indexBufferContents(name), indices);
    EXPECT_EQ(f.o()->getIndexBufferObjectID(), name);
    // initialize() works out endNumber as the highest index inside each range: entries 0 to 5 hold
    // 0 1 2 2 1 3, giving 3, and entry 6 alone holds 15.
    EXPECT_EQ(f.o()->primitiveList[0]->endNumber, 3u);
    EXPECT_EQ(f.o()->primitiveList[1]->endNumber, 15u);
    EXPECT_EQ(f.o()->restartIndexBuffer.getData(), nullptr) << "restart is off";

    f.o()->terminate();
    EXPECT_EQ(f.o()->indexBufferObjectID, 0u);
    EXPECT_FALSE(glIsBufferARB(name));
    // A second terminate() finds the name already 0 and must raise no GL error.
    f.o()->terminate();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(DisplayListGl, SharerDrawsFromItsOwnersBuffer)
{
    Fixture f;
    ASSERT_TRUE(f.ready());
    setIndices(f.o(), {0, 1, 2, 3, 4, 5});
    f.o()->createPrimitiveList(1);
    setRange(f.o(), 0, 4, 0, 3);
    f.s()->createPrimitiveList(1);
    setRange(f.s(), 0, 4, 3, 3);
    ASSERT_TRUE(f.o()->initialize());
    // Taken after the owner's upload, so any difference later comes from the sharer or the copy.
    const std::set<GLuint> before = liveBuffers();
    EXPECT_TRUE(f.s()->initialize());
    EXPECT_EQ(liveBuffers(), before) << "a sharer made a buffer";
    EXPECT_EQ(f.s()->indexBufferObjectID, 0u);
    EXPECT_EQ(f.s()->getIndexBufferObjectID(), f.o()->indexBufferObjectID);
    // The sharer's range covers entries 3 to 5 of the owner's array, whose highest value is 5.
    EXPECT_EQ(f.s()->primitiveList[0]->endNumber, 5u);

    // A copy of the owner shares the owner's buffer in the same way.
    Owned copy(_sDisplayList::getClassObject()->clone(f.o(), true));
    // The copy is declared after the fixture and so is destroyed first, while the owner it refers
    // to still exists.
    _sDisplayList* c = _sDisplayList::dynamicCast(copy.object);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->initialize());
    EXPECT_EQ(c->indexBufferObjectID, 0u);
    EXPECT_EQ(c->getIndexBufferObjectID(), f.o()->indexBufferObjectID);
    EXPECT_EQ(liveBuffers(), before);
}

TEST(DisplayListGl, RefusedUploadsLeaveNoBuffer)
{
    // Each case spoils one thing in an otherwise valid setup; `sharer` picks which of the two
    // lists is initialized. The lambdas capture nothing, which is what lets them convert to plain
    // function pointers.
    struct Case
    {
        const char* name;
        bool sharer;
        void (*change)(Fixture&);
    };
    // The limits with six indices: a count of 7 from 0 ends one past the array, and the sharer's 5
    // + 3 = 8 does too. A start of 0xFFFFFFF0 plus 6 stays just below the 32-bit wrap. With 5
    // vertices the valid indices are 0 to 4, so index 5 is refused.
    const Case cases[] = {
        {"owner without indices", false, [](Fixture& f) { f.o()->index.setArraySize(0); }},
        {"no geometry", false, [](Fixture& f) { f.o()->geometry = nullptr; }},
        {"primitive type beyond the table", false,
         [](Fixture& f) { f.o()->primitiveList[0]->primitiveType = 9; }},
        {"range beyond the indices", false,
         [](Fixture& f) { f.o()->primitiveList[0]->indexNumber = 7; }},
        {"range start far beyond", false,
         [](Fixture& f) { f.o()->primitiveList[0]->indexStart = 0xFFFFFFF0u; }},
        {"index beyond the vertices", false, [](Fixture& f) { f.g()->vertexNumber = 5; }},
        {"sharer range beyond its owner's indices", true,
         [](Fixture& f) { f.s()->primitiveList[0]->indexStart = 5; }},
        {"sharer in a loop", true, [](Fixture& f) { f.o()->displayListRef = f.s(); }},
        {"sharer naming itself", true, [](Fixture& f) { f.s()->displayListRef = f.s(); }},
        {"sharer without geometry", true, [](Fixture& f) { f.s()->geometry = nullptr; }},
    };
    for (const Case& c : cases) {
        Fixture f;
        ASSERT_TRUE(f.ready());
        setIndices(f.o(), {0, 1, 2, 3, 4, 5});
        f.o()->createPrimitiveList(1);
        setRange(f.o(), 0, 4, 0, 6);
        f.s()->createPrimitiveList(1);
        setRange(f.s(), 0, 3, 0, 3);
        c.change(f);
        const std::set<GLuint> before = liveBuffers();
        _sDisplayList* list = c.sharer ? f.s() : f.o();
        EXPECT_FALSE(list->initialize()) << c.name;
        EXPECT_EQ(list->indexBufferObjectID, 0u) << c.name;
        EXPECT_EQ(liveBuffers(), before) << c.name;
        EXPECT_EQ(elementBinding(), 0) << c.name;
        // Undoes the loop and the self-reference before the fixture's destructor runs, so cleanup
        // meets the plain owner and sharer pair again. For the other cases this changes nothing.
        f.o()->displayListRef = nullptr;
        f.s()->displayListRef = f.o();
    }
}

// With kFLAG_NO_BUFFER set, vertexNumber is not used as a limit: index 200 passes although the
// count is 0. endNumber is still worked out from the indices.
TEST(DisplayListGl, VerticesOfAGeometryWithoutItsOwnBufferAreNotCounted)
{
    Fixture f;
    ASSERT_TRUE(f.ready());
    setIndices(f.o(), {0, 1, 200});
    f.o()->createPrimitiveList(1);
    setRange(f.o(), 0, 3, 0, 3);
    f.g()->vertexNumber = 0;
    f.g()->flag = _sGeometry::kFLAG_NO_BUFFER;
    EXPECT_TRUE(f.o()->initialize());
    EXPECT_NE(f.o()->indexBufferObjectID, 0u);
    EXPECT_EQ(f.o()->primitiveList[0]->endNumber, 200u);
}

// The sharer has no primitive lists here and the owner is never initialized, yet the sharer's
// initialize() succeeds.
TEST(DisplayListGl, SharerWithoutIndicesNeedsNoBuffer)
{
    Fixture f;
    ASSERT_TRUE(f.ready());
    setIndices(f.o(), {0, 1, 2});
    const std::set<GLuint> before = liveBuffers();
    EXPECT_TRUE(f.s()->initialize());
    EXPECT_EQ(liveBuffers(), before);
}

// Conversion runs in two stages. initialize() writes each strip into the owner's
// restartIndexBuffer and moves the list's range to match; updateIndexBuffer() then puts the result
// into the GL buffer. The owner goes first because the sharer's strip is appended after what it
// wrote.
TEST(DisplayListGl, RestartConvertsOwnerThenSharerIntoOneBuffer)
{
    RestartOn restart;
    Fixture f;
    ASSERT_TRUE(f.ready());
    setIndices(f.o(), {0, 1, 2, 2, 3, 3, 4, 5, 6, /* sharer: */ 0, 1, 2, 3, 3, 4, 4, 5, 6});
    f.o()->createPrimitiveList(2);
    setRange(f.o(), 0, 4, 0, 9);
    setRange(f.o(), 1, 3, 0, 3); // after the first: keeps its range
    f.s()->createPrimitiveList(1);
    setRange(f.s(), 0, 4, 9, 9);

    ASSERT_TRUE(f.o()->initialize());
    // A running count of converted entries: 9 after the owner, then 9 + 8 = 17 after the sharer.
    // The staging buffer has room for one entry per source index, 18 here.
    EXPECT_EQ(f.o()->restartIndexNumber, 9u);
    EXPECT_EQ(f.o()->restartIndexBuffer.getSize(), 18);
    EXPECT_EQ(f.o()->primitiveList[0]->indexStart, 0u);
    EXPECT_EQ(f.o()->primitiveList[0]->indexNumber, 9u);
    EXPECT_EQ(elementBinding(), 0);
    ASSERT_TRUE(f.s()->initialize());
    EXPECT_EQ(f.o()->restartIndexNumber, 17u);
    EXPECT_EQ(f.s()->primitiveList[0]->indexStart, 9u) << "placed right after the owner's range";
    EXPECT_EQ(f.s()->primitiveList[0]->indexNumber, 8u);
    // The range from before conversion, kept so that rollbackIndexBuffer() can restore it.
    EXPECT_EQ(f.s()->savedIndexStart, 9u);
    EXPECT_EQ(f.s()->savedIndexNumber, 9u);
    EXPECT_EQ(elementBinding(), 0);

    const std::set<GLuint> before = liveBuffers();
    f.o()->updateIndexBuffer();
    f.s()->updateIndexBuffer();
    // Compares the number of buffers, not their names, since a replacement may have a new name.
    EXPECT_EQ(liveBuffers().size(), before.size()) << "the first upload was not replaced";
    // The owner's 2 2 3 3 becomes 2 R 3 3: the doubled 3 stays because triangle 3 4 5 began at an
    // odd position and would otherwise flip its winding. In the sharer's 3 3 4 4, triangle 4 5 6
    // began at an even position, so the second 4 can go and the strip shrinks from 9 to 8.
    const std::vector<uint16_t> converted = {0, 1, 2, R, 3, 3, 4, 5, 6, 0, 1, 2, 3, R, 4, 5, 6};
    EXPECT_EQ(indexBufferContents(f.o()->indexBufferObjectID), converted);
    EXPECT_EQ(f.o()->indexBufferNumber, 17u);
    EXPECT_EQ(f.o()->restartIndexBuffer.getData(), nullptr);
    EXPECT_EQ(f.o()->restartIndexNumber, 0u);
    EXPECT_EQ(f.o()->index.getSize(), 18) << "the index array keeps its length";
    EXPECT_EQ(f.o()->index[3], R);
    EXPECT_EQ(f.s()->getIndexBufferObjectID(), f.o()->indexBufferObjectID);
    // This range still covers entries 0 to 2, which conversion left as 0 1 2.
    EXPECT_EQ(f.o()->primitiveList[1]->indexNumber, 3u);
    EXPECT_EQ(elementBinding(), 0);
    f.g()->vertexBufferObjectID = 1; // stands for an uploaded geometry; never drawn here
    EXPECT_TRUE(f.o()->isReadyToDraw());
    EXPECT_TRUE(f.s()->isReadyToDraw());
    // A later range the conversion did not move now reaches past the shortened buffer.
    f.o()->primitiveList[1]->indexStart = 15;
    // 15 + 3 = 18 lies within the index array's 18 entries but past the 17 in the GL buffer, so
    // the buffer's count is the limit that matters.
    EXPECT_FALSE(f.o()->isReadyToDraw());
    // Takes the made-up name away again before the geometry is cleaned up.
    f.g()->vertexBufferObjectID = 0;

    // The sharer's count goes back from 8 to 9; its start was 9 both before and after.
    f.s()->rollbackIndexBuffer();
    EXPECT_EQ(f.s()->primitiveList[0]->indexStart, 9u);
    EXPECT_EQ(f.s()->primitiveList[0]->indexNumber, 9u);
}

// The owner's first list has type 3, which turns conversion off for the whole shared buffer. The
// sharer's type 4 range contains the joint 2 2 3 3 and would otherwise be shortened.
TEST(DisplayListGl, RestartIsOffForAnOwnerWhoseFirstListIsNoStrip)
{
    RestartOn restart;
    Fixture f;
    ASSERT_TRUE(f.ready());
    const std::vector<uint16_t> indices = {0, 1, 2, 2, 3, 3, 4, 5, 6};
    setIndices(f.o(), indices);
    f.o()->createPrimitiveList(1);
    setRange(f.o(), 0, 3, 0, 9);
    f.s()->createPrimitiveList(1);
    setRange(f.s(), 0, 4, 0, 9);
    ASSERT_TRUE(f.o()->initialize());
    EXPECT_EQ(f.o()->restartDisabled, 1);
    EXPECT_EQ(f.o()->restartIndexNumber, 0u);
    ASSERT_TRUE(f.s()->initialize());
    EXPECT_EQ(f.s()->primitiveList[0]->indexNumber, 9u) << "a later conversion changes nothing";
    const GLuint name = f.o()->indexBufferObjectID;
    // With conversion disabled, rollback and update must both leave buffer and ranges as they are,
    // in whatever order they come.
    f.o()->rollbackIndexBuffer();
    f.o()->updateIndexBuffer();
    f.s()->updateIndexBuffer();
    EXPECT_EQ(f.o()->indexBufferObjectID, name) << "the first upload stays";
    EXPECT_EQ(indexBufferContents(name), indices);
    EXPECT_EQ(f.o()->restartIndexBuffer.getData(), nullptr);
    EXPECT_EQ(f.o()->primitiveList[0]->indexStart, 0u);
    EXPECT_EQ(f.o()->primitiveList[0]->indexNumber, 9u);
}

// The owner's strip has no joint and fills all six staging entries, leaving no room for the
// sharer's six. The sharer still initializes, but conversion is switched off and its range stays
// unconverted.
TEST(DisplayListGl, OverlappingRangesCannotOverrunTheRestartBuffer)
{
    RestartOn restart;
    Fixture f;
    ASSERT_TRUE(f.ready());
    const std::vector<uint16_t> indices = {0, 1, 2, 3, 4, 5};
    setIndices(f.o(), indices);
    f.o()->createPrimitiveList(1);
    setRange(f.o(), 0, 4, 0, 6);
    f.s()->createPrimitiveList(1);
    setRange(f.s(), 0, 4, 0, 6); // the same six indices again: twelve into a buffer of six
    ASSERT_TRUE(f.o()->initialize());
    ASSERT_TRUE(f.s()->initialize());
    EXPECT_EQ(f.o()->restartDisabled, 1);
    EXPECT_EQ(f.s()->primitiveList[0]->indexNumber, 6u);
    f.s()->rollbackIndexBuffer();
    // An update after the conversion was given up must leave the original six indices in GL.
    f.o()->updateIndexBuffer();
    EXPECT_EQ(indexBufferContents(f.o()->indexBufferObjectID), indices);
}

// One extra buffer after two calls means the first was deleted; the exact set after terminate()
// shows that nothing leaked.
TEST(DisplayListGl, InitializingAnOwnerAgainReplacesItsBuffer)
{
    Fixture f;
    ASSERT_TRUE(f.ready());
    setIndices(f.o(), {0, 1, 2});
    f.o()->createPrimitiveList(1);
    setRange(f.o(), 0, 3, 0, 3);
    const std::set<GLuint> before = liveBuffers();
    ASSERT_TRUE(f.o()->initialize());
    ASSERT_TRUE(f.o()->initialize());
    EXPECT_EQ(liveBuffers().size(), before.size() + 1);
    f.o()->terminate();
    EXPECT_EQ(liveBuffers(), before);
}

// Draws a display list the way the renderer's contract describes: the geometry's vertex buffer
// (positions only here), the index buffer the list draws from, one ranged draw per primitive list.
void drawList(const _sDisplayList* list, uint32_t argb, bool restart)
{
    // Splits 0xAARRGGBB into the red, green, blue, alpha order of glColor4ub: 0xFFFF0000 is opaque
    // red.
    glColor4ub(uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24));
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, list->geometry->vertexBufferObjectID);
    glEnableClientState(GL_VERTEX_ARRAY);
    // With an array buffer bound, the null pointer means offset 0 into that buffer, so the bind
    // has to come first.
    glVertexPointer(3, GL_FLOAT, GLsizei(list->geometry->strideSize), nullptr);
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, list->getIndexBufferObjectID());
    if (restart) {
        glEnableClientState(GL_PRIMITIVE_RESTART_NV);
        glPrimitiveRestartIndexNV(0xFFFF);
    }
    for (int i = 0; i < list->primitiveList.getSize(); ++i) {
        const _sPrimitiveList* p = list->primitiveList[i];
        uint32_t mode = 0;
        ASSERT_TRUE(_sPrimitiveList::getGLMode(p->primitiveType, &mode));
        // The last argument is a byte offset into the bound index buffer: indexStart 4 becomes 8.
        // With restart on, the upper bound is raised to 0xFFFF so that the restart index lies
        // within the declared range.
        glDrawRangeElements(mode, p->startNumber, restart ? 0xFFFF : p->endNumber,
                            GLsizei(p->indexNumber), GL_UNSIGNED_SHORT,
                            reinterpret_cast<const void*>(uintptr_t(p->indexStart) * 2));
    }
    if (restart)
        glDisableClientState(GL_PRIMITIVE_RESTART_NV);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
}

// A geometry of positions (layout P) at the given points, uploaded.
bool uploadPositions(_sGeometry* g, const std::vector<float>& xy)
{
    _sSerial::_sVertexArray* array = vertextest::createArray("P");
    if (!array)
        return false;
    // Takes x and y pairs and sets z to 0. Sixteen floats give 8 vertices of 12 bytes, 96 in
    // total, and vertexNumber replaces the fixture's 16.
    const unsigned n = unsigned(xy.size() / 2);
    array->setVertexNumber(n);
    float* p = static_cast<float*>(array->getBuffer());
    for (unsigned i = 0; i < n; ++i) {
        p[3 * i] = xy[2 * i];
        p[3 * i + 1] = xy[2 * i + 1];
        p[3 * i + 2] = 0.0f;
    }
    g->vertexArray = array;
    g->vertexDesc = _sGeometry::kDESC_POSITION;
    g->vertexNumber = n;
    g->strideSize = 12;
    g->vertexSize = n * 12;
    return g->initialize();
}

class DisplayListDraw : public ::testing::Test
{
protected:
    // Turns off the state that could change or discard a flat colour and sets identity matrices,
    // so positions from -1 to 1 span the viewport directly. The clear to opaque black is what
    // later pixel checks read as "not drawn".
    void SetUp() override
    {
        _sRender::initializeRenderStatus();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        _sRender::setViewport(0, 0, gltest::kWindowWidth, gltest::kWindowHeight);
        _sRender::clear(true, false, false, _sSerial::_sColor8(0xFF000000u), 1.0f, 0);
    }
    void TearDown() override { _sRender::initializeRenderStatus(); }
};

TEST_F(DisplayListDraw, OwnerAndSharerDrawTheirRangesOfOneBuffer)
{
    Fixture f;
    ASSERT_TRUE(f.ready());
    // Left half and right half of the window.
    ASSERT_TRUE(uploadPositions(f.g(), {-1, -1, 0, -1, -1, 1, 0, 1, 0, -1, 1, -1, 0, 1, 1, 1}));
    // Entries 0 to 3 are a strip over the left quad; entries 4 to 9 are two triangles, 4 5 6 and 6
    // 5 7, over the right one.
    setIndices(f.o(), {0, 1, 2, 3, 4, 5, 6, 6, 5, 7});
    f.o()->createPrimitiveList(1);
    setRange(f.o(), 0, _sPrimitiveList::kTRIANGLE_STRIP, 0, 4);
    f.s()->createPrimitiveList(1);
    // startNumber is the lowest index in the range and is given by hand; endNumber comes from
    // initialize() and is 7.
    setRange(f.s(), 0, _sPrimitiveList::kTRIANGLES, 4, 6)->startNumber = 4;
    ASSERT_TRUE(f.o()->initialize());
    ASSERT_TRUE(f.s()->initialize());
    EXPECT_EQ(f.s()->primitiveList[0]->endNumber, 7u);

    EXPECT_TRUE(f.o()->isReadyToDraw());
    EXPECT_TRUE(f.s()->isReadyToDraw());
    drawList(f.o(), 0xFFFF0000u, false);
    EXPECT_EQ(gltest::readPixel(64, 128), 0xFFFF0000u);
    // The right half is still black after the owner's draw, and the left stays red after the
    // sharer's, so each list drew its own range.
    EXPECT_EQ(gltest::readPixel(192, 128), 0xFF000000u);
    drawList(f.s(), 0xFF00FF00u, false);
    EXPECT_EQ(gltest::readPixel(192, 128), 0xFF00FF00u);
    EXPECT_EQ(gltest::readPixel(64, 128), 0xFFFF0000u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // Without a vertex buffer, an index buffer or a known primitive type nothing may be drawn.
    f.s()->primitiveList[0]->primitiveType = 9;
    EXPECT_FALSE(f.s()->isReadyToDraw());
    f.s()->primitiveList[0]->primitiveType = _sPrimitiveList::kTRIANGLES;
    // The sharer draws from the owner's buffer, so terminating the owner leaves the sharer without
    // one as well.
    f.o()->terminate();
    EXPECT_FALSE(f.s()->isReadyToDraw());
    // Brings the index buffer back, so that the next refusal comes from the missing vertex buffer
    // alone.
    ASSERT_TRUE(f.o()->initialize());
    f.g()->terminate();
    EXPECT_FALSE(f.o()->isReadyToDraw());
    f.s()->geometry = nullptr;
    EXPECT_FALSE(f.s()->isReadyToDraw());
}

TEST_F(DisplayListDraw, RestartFormDrawsTheSameTriangles)
{
    // Drawing needs the GL extension, and the skip comes before the global flag is set.
    if (!ko::g_glh_helper.bPrimitiveRestart)
        GTEST_SKIP() << "the GL offers no primitive restart";
    RestartOn restart;
    Fixture f;
    ASSERT_TRUE(f.ready());
    // Two quads, bottom left and top right, stitched into one strip by a joint 3 3 4 4.
    ASSERT_TRUE(uploadPositions(
        f.g(), {-1, -1, -0.5f, -1, -1, -0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 1, 0.5f, 0.5f, 1, 1, 1}));
    setIndices(f.o(), {0, 1, 2, 3, 3, 4, 4, 5, 6, 7});
    f.o()->createPrimitiveList(1);
    setRange(f.o(), 0, _sPrimitiveList::kTRIANGLE_STRIP, 0, 10);
    ASSERT_TRUE(f.o()->initialize());
    // initialize() uploads the unconverted indices; this call swaps in the restart form and must
    // come before the draw.
    f.o()->updateIndexBuffer();
    EXPECT_EQ(indexBufferContents(f.o()->indexBufferObjectID),
              (std::vector<uint16_t>{0, 1, 2, 3, R, 4, 5, 6, 7}));

    drawList(f.o(), 0xFF0000FFu, true);
    EXPECT_EQ(gltest::readPixel(32, 32), 0xFF0000FFu) << "first quad";
    EXPECT_EQ(gltest::readPixel(224, 224), 0xFF0000FFu) << "second quad";
    // Without the break, triangles along the edge from vertex 3 at (-0.5, -0.5) to vertex 4 at
    // (0.5, 0.5) would cover the centre.
    EXPECT_EQ(gltest::readPixel(128, 128), 0xFF000000u) << "nothing between the two";
    EXPECT_EQ(gltest::readPixel(224, 32), 0xFF000000u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // The fixture's destructor terminates the two lists only, so the uploaded geometry is released
    // here.
    f.g()->terminate();
}

} // namespace
