// Geometry uploads into real GL vertex buffers: contents read back, usage, unbinding, release,
// and refused uploads that leave no buffer behind.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "engine/database/opengl/sGeometry.h"
#include "engine/vertex/sVertexArray.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/database/GeometryTestSupport.h"
#include "tests/engine/gl/GlBufferSupport.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/vertex/VertexTestSupport.h"

using namespace _sSerial;
using geometrytest::newPnCTGeometry;
using gltest::liveBuffers;
using vertextest::createFilled;
using vertextest::Owned;

namespace {

// Reads one property of a buffer through GL. The value starts at -1, so a failed query can't pass
// for a size of 0. It leaves the array binding at 0, so a test of what an upload left bound has to
// come before this call.
GLint bufferParameter(GLuint name, GLenum parameter)
{
    GLint value = -1;
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, name);
    glGetBufferParameterivARB(GL_ARRAY_BUFFER_ARB, parameter, &value);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    return value;
}

// Copies a buffer's bytes back from GL. The 0xEE fill shows up in comparisons if GL writes
// nothing. A size of 0 skips the read, as the vector then has no storage to offer, and returns an
// empty vector.
std::vector<unsigned char> bufferContents(GLuint name, size_t size)
{
    std::vector<unsigned char> bytes(size, 0xEE);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, name);
    if (size > 0)
        glGetBufferSubDataARB(GL_ARRAY_BUFFER_ARB, 0, GLsizeiptrARB(size), bytes.data());
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    return bytes;
}

TEST(GeometryGl, InitializeUploadsTheVertexArrayAndTerminateDeletesIt)
{
    // Six vertices of 32 bytes each make the 192 bytes expected below.
    Owned owned(newPnCTGeometry(6));
    _sGeometry* g = _sGeometry::dynamicCast(owned.object);
    ASSERT_NE(g, nullptr);
    ASSERT_NE(g->vertexArray, nullptr);
    ASSERT_TRUE(g->initialize());
    const GLuint name = g->vertexBufferObjectID;
    ASSERT_NE(name, 0u);
    EXPECT_TRUE(glIsBufferARB(name));
    // Checked before the helpers run, since they set the binding to 0 themselves and would hide a
    // buffer that initialize left bound.
    EXPECT_EQ(gltest::getInteger(GL_ARRAY_BUFFER_BINDING_ARB), 0) << "buffer left bound";
    EXPECT_EQ(bufferParameter(name, GL_BUFFER_SIZE_ARB), 192);
    EXPECT_EQ(bufferParameter(name, GL_BUFFER_USAGE_ARB), GL_STATIC_DRAW_ARB);
    const std::vector<unsigned char> back = bufferContents(name, 192);
    EXPECT_EQ(std::memcmp(back.data(), g->vertexArray->getBuffer(), 192), 0);

    // The CPU copy can go once the buffer holds the vertices.
    g->deleteVertexArray();
    // Dropping the vertices empties the array object but leaves the pointer usable, and the GL
    // buffer isn't affected.
    EXPECT_EQ(g->vertexArray->getVertexNumber(), 0u);
    EXPECT_TRUE(glIsBufferARB(name));

    g->terminate();
    EXPECT_EQ(g->vertexBufferObjectID, 0u);
    EXPECT_FALSE(glIsBufferARB(name));
    // A second terminate finds the name already 0 and must change nothing and raise no GL error.
    g->terminate();
    EXPECT_EQ(g->vertexBufferObjectID, 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GeometryGl, UploadsOnlyVertexSizeBytes)
{
    Owned owned(newPnCTGeometry(6));
    _sGeometry* g = _sGeometry::dynamicCast(owned.object);
    ASSERT_NE(g, nullptr);
    // The array still holds 6 vertices (192 bytes), but the geometry now claims 2 x 32 = 64. The
    // buffer must take its size from the geometry's field and hold the first 64 bytes of the
    // array.
    g->vertexNumber = 2;
    g->vertexSize = 64;
    ASSERT_TRUE(g->initialize());
    EXPECT_EQ(bufferParameter(g->vertexBufferObjectID, GL_BUFFER_SIZE_ARB), 64);
    const std::vector<unsigned char> back = bufferContents(g->vertexBufferObjectID, 64);
    EXPECT_EQ(std::memcmp(back.data(), g->vertexArray->getBuffer(), 64), 0);
    g->terminate();
}

TEST(GeometryGl, NoBufferFlagMakesNone)
{
    Owned owned(newPnCTGeometry(3));
    _sGeometry* g = _sGeometry::dynamicCast(owned.object);
    ASSERT_NE(g, nullptr);
    g->flag = _sGeometry::kFLAG_NO_BUFFER;
    const std::set<GLuint> before = liveBuffers();
    // The flag makes initialize succeed without an upload, so success alone doesn't mean that
    // there is a buffer name.
    EXPECT_TRUE(g->initialize());
    EXPECT_EQ(g->vertexBufferObjectID, 0u);
    EXPECT_EQ(liveBuffers(), before);
    g->terminate();
    EXPECT_EQ(liveBuffers(), before);
}

TEST(GeometryGl, RefusedUploadsLeaveNoBuffer)
{
    // One way to make a valid geometry inconsistent, with a name that tells in a failure message
    // which one it was.
    struct Case
    {
        const char* name;
        void (*change)(_sGeometry*);
    };
    // The base geometry has 3 vertices of 32 bytes, 96 in all. A size of 97 is one byte too many,
    // 4 vertices would need 128 bytes, and a stride of 48 would need 144. Each case breaks one
    // thing, so each check is tested alone.
    const Case cases[] = {
        {"vertexSize beyond the array", [](_sGeometry* g) { g->vertexSize = 97; }},
        {"vertex data already dropped", [](_sGeometry* g) { g->deleteVertexArray(); }},
        {"no vertex array",
         [](_sGeometry* g) {
             g->vertexArray->unlink();
             g->vertexArray = nullptr;
         }},
        {"more vertices than uploaded", [](_sGeometry* g) { g->vertexNumber = 4; }},
        {"stride beyond the data", [](_sGeometry* g) { g->strideSize = 48; }},
    };
    for (const Case& c : cases) {
        // A fresh geometry for each case, so that one change can't affect the next.
        Owned owned(newPnCTGeometry(3));
        _sGeometry* g = _sGeometry::dynamicCast(owned.object);
        ASSERT_NE(g, nullptr);
        c.change(g);
        // Taken after the change and just before the upload, so any difference in the set comes
        // from initialize alone.
        const std::set<GLuint> before = liveBuffers();
        EXPECT_FALSE(g->initialize()) << c.name;
        EXPECT_EQ(g->vertexBufferObjectID, 0u) << c.name;
        EXPECT_EQ(liveBuffers(), before) << c.name;
        EXPECT_EQ(gltest::getInteger(GL_ARRAY_BUFFER_BINDING_ARB), 0) << c.name;
    }
}

TEST(GeometryGl, InitializingAgainReplacesTheBuffer)
{
    Owned owned(newPnCTGeometry(3));
    _sGeometry* g = _sGeometry::dynamicCast(owned.object);
    ASSERT_NE(g, nullptr);
    const std::set<GLuint> before = liveBuffers();
    ASSERT_TRUE(g->initialize());
    ASSERT_TRUE(g->initialize());
    std::set<GLuint> after = liveBuffers();
    // Two uploads may add only one live buffer. A first buffer that was not deleted would make it
    // two, with nothing left holding its name.
    EXPECT_EQ(after.size(), before.size() + 1) << "the first buffer was lost";
    EXPECT_TRUE(after.count(g->vertexBufferObjectID));

    // A refused second upload keeps the buffer the geometry holds, for terminate to delete.
    const GLuint held = g->vertexBufferObjectID;
    // With the vertices gone the next upload has no source and must fail before it touches the
    // buffer already held.
    g->deleteVertexArray();
    EXPECT_FALSE(g->initialize());
    EXPECT_EQ(g->vertexBufferObjectID, held);
    EXPECT_TRUE(glIsBufferARB(held));
    g->terminate();
    EXPECT_EQ(liveBuffers(), before);
}

TEST(GeometryGl, CallerDataFormMakesADynamicBuffer)
{
    Owned owned(enginetest::create<_sGeometry>());
    _sGeometry* g = _sGeometry::dynamicCast(owned.object);
    ASSERT_NE(g, nullptr);
    g->flag = _sGeometry::kFLAG_NO_BUFFER; // ignored by this form

    // Null data with a nonzero size reserves storage without filling it: 4 vertices x 32 bytes =
    // 128. The sizes and the descriptor are stored in the geometry from the arguments.
    ASSERT_TRUE(g->initialize(nullptr, 4, 32, 0x2029));
    EXPECT_EQ(g->vertexSize, 128u);
    EXPECT_EQ(g->vertexNumber, 4u);
    EXPECT_EQ(g->strideSize, 32u);
    EXPECT_EQ(g->vertexDesc, 0x2029u);
    ASSERT_NE(g->vertexBufferObjectID, 0u);
    EXPECT_EQ(bufferParameter(g->vertexBufferObjectID, GL_BUFFER_SIZE_ARB), 128);
    EXPECT_EQ(bufferParameter(g->vertexBufferObjectID, GL_BUFFER_USAGE_ARB), GL_DYNAMIC_DRAW_ARB);
    EXPECT_EQ(gltest::getInteger(GL_ARRAY_BUFFER_BINDING_ARB), 0);

    // Three vertices of 12 bytes make 36 bytes. The pattern 3 * i + 1 runs from 1 to 106, so it
    // fits a byte without repeating, and a shifted or partial copy would show.
    std::vector<unsigned char> data(3 * 12);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(3 * i + 1);
    const std::set<GLuint> before = liveBuffers();
    ASSERT_TRUE(g->initialize(data.data(), 3, 12, 0x1));
    // Only the number of live buffers is compared, since GL may hand out the same name again after
    // a delete.
    EXPECT_EQ(liveBuffers().size(), before.size()) << "the earlier buffer was not replaced";
    EXPECT_EQ(bufferContents(g->vertexBufferObjectID, data.size()), data);

    // Zero vertices is a valid request here: it succeeds with a real buffer of size 0, which
    // terminate still has to delete.
    ASSERT_TRUE(g->initialize(nullptr, 0, 32, 0x2029));
    EXPECT_EQ(g->vertexSize, 0u);
    EXPECT_EQ(bufferParameter(g->vertexBufferObjectID, GL_BUFFER_SIZE_ARB), 0);
    const GLuint name = g->vertexBufferObjectID;
    g->terminate();
    EXPECT_FALSE(glIsBufferARB(name));
}

TEST(GeometryGl, CallerDataBeyondThirtyTwoBitsIsRefused)
{
    Owned owned(enginetest::create<_sGeometry>());
    _sGeometry* g = _sGeometry::dynamicCast(owned.object);
    ASSERT_NE(g, nullptr);
    const std::set<GLuint> before = liveBuffers();
    // 0x10000 x 0x10000 is 2^32, which wraps to 0 in 32 bits. Unchecked, it would look like the
    // permitted empty upload, so the call must fail and leave the name and size at 0.
    EXPECT_FALSE(g->initialize(nullptr, 0x10000, 0x10000, 0x1));
    EXPECT_EQ(g->vertexBufferObjectID, 0u);
    EXPECT_EQ(g->vertexSize, 0u);
    EXPECT_EQ(liveBuffers(), before);
}

} // namespace
