// Geometry without GL: defaults, the field table, the layout checks of the upload, dropping the
// CPU copy, and the stream.

#include "engine/database/opengl/sGeometry.h"

#include "core/morvane/ClassObject.h"
#include "core/morvane/FieldObject.h"
#include "core/morvane/Serializer.h"
#include "engine/vertex/sVertexArray.h"
#include "tests/engine/database/GeometryTestSupport.h"
#include "tests/engine/vertex/VertexTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using morvane::Object;
using morvane::Serializer;
using namespace _sSerial;
using geometrytest::newGeometry;
using geometrytest::newPnCTGeometry;
using vertextest::Bytes;
using vertextest::createFilled;
using vertextest::Owned;
using vertextest::writeToMemory;

namespace {

TEST(Geometry, NewGeometryIsEmpty)
{
    Owned owned(newGeometry());
    _sGeometry* g = _sGeometry::dynamicCast(owned.object);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->vertexDesc, 0u);
    EXPECT_EQ(g->vertexNumber, 0u);
    EXPECT_EQ(g->vertexSize, 0u);
    EXPECT_EQ(g->strideSize, 0u);
    EXPECT_EQ(g->vertexArray, nullptr);
    EXPECT_EQ(g->userVertexArray, nullptr);
    EXPECT_EQ(g->userVertexArrayElementNumber, 0u);
    EXPECT_EQ(g->flag, 0);
    EXPECT_EQ(g->vertexBufferObjectID, 0u);
    EXPECT_EQ(g->vertexDeclaration, nullptr);
}

TEST(Geometry, FieldTableMatchesTheFileFormat)
{
    _sGeometry::registerClass();
    struct Row
    {
        const char* name;
        int storageSize;
    };
    const Row rows[] = {
        {"vertexDesc", 4},
        {"vertexNumber", 4},
        {"vertexSize", 4},
        {"strideSize", 4},
        {"vertexArray", 2},
        {"userVertexArray", 2},
        {"userVertexArrayElementNumber", 4},
        {"flag", 1},
    };
    const morvane::FieldObject* field = _sGeometry::getClassObject()->getFirstField();
    for (const Row& row : rows) {
        ASSERT_NE(field, nullptr) << "missing " << row.name;
        EXPECT_STREQ(field->getFieldName(), row.name);
        EXPECT_EQ(field->getStorageSize(), row.storageSize) << row.name;
        EXPECT_EQ(field->getFieldRequirement(), 0) << row.name;
        field = field->getNext();
    }
    EXPECT_EQ(field, nullptr) << "more fields than the table";
    const morvane::FieldObject* number =
        _sGeometry::getClassObject()->getFieldByName("vertexNumber");
    ASSERT_NE(number, nullptr);
    ASSERT_NE(number->getRTTI(), nullptr);
    EXPECT_STREQ(number->getRTTI()->getClassName(), "_sSerial::vertexNumberField");
}

TEST(Geometry, DescribedVertexBytesFollowTheDescriptionBits)
{
    struct Case
    {
        const char* layout;
        uint32_t desc;
        uint32_t bytes;
    };
    const Case cases[] = {
        {"P", 0x0001, 12},
        {"PN", 0x0003, 24},
        {"Pn", 0x2001, 20},
        {"PnCT", 0x2029, 32},
        {"PBT", 0x0027, 48},
        {"PbT", 0x6021, 36},
        {"PT2", 0x0061, 28},
        {"PNCTW2", 0x062B, 40},
        {"PNCTW4", 0x1E2B, 44},
        {"one weight bit only", 0x0201, 12},
        {"all four sets", 0x01E1, 44},
        {"none", 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(_sGeometry::getDescribedVertexBytes(c.desc), c.bytes) << c.layout;
}

TEST(Geometry, LayoutMustStayInsideTheVertexData)
{
    struct Case
    {
        const char* name;
        void (*change)(_sGeometry*);
        bool within;
    };
    const Case cases[] = {
        {"as stored", [](_sGeometry*) {}, true},
        {"fewer bytes uploaded",
         [](_sGeometry* g) {
             g->vertexSize = 64;
             g->vertexNumber = 2;
         },
         true},
        {"vertexSize one beyond the array", [](_sGeometry* g) { g->vertexSize = 129; }, false},
        {"vertexSize far beyond", [](_sGeometry* g) { g->vertexSize = 0xFFFFFFFFu; }, false},
        {"one vertex more than uploaded", [](_sGeometry* g) { g->vertexNumber = 5; }, false},
        {"stride reaching past the data", [](_sGeometry* g) { g->strideSize = 40; }, false},
        {"elements wider than the data", [](_sGeometry* g) { g->vertexDesc = 0x002B; }, false},
        {"huge vertex count", [](_sGeometry* g) { g->vertexNumber = 0xFFFFFFFFu; }, false},
        {"no vertex array, nothing uploaded",
         [](_sGeometry* g) {
             g->vertexArray->unlink();
             g->vertexArray = nullptr;
             g->vertexSize = 0;
             g->vertexNumber = 0;
         },
         true},
        {"no vertex array, bytes to upload",
         [](_sGeometry* g) {
             g->vertexArray->unlink();
             g->vertexArray = nullptr;
         },
         false},
        {"vertex data dropped", [](_sGeometry* g) { g->deleteVertexArray(); }, false},
    };
    for (const Case& c : cases) {
        Owned owned(newPnCTGeometry(4));
        _sGeometry* g = _sGeometry::dynamicCast(owned.object);
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(g->getVertexArrayBytes(), 128u);
        c.change(g);
        EXPECT_EQ(g->isLayoutWithinData(), c.within) << c.name;
    }
}

TEST(Geometry, DeleteVertexArrayKeepsTheFields)
{
    Owned owned(newPnCTGeometry(4));
    _sGeometry* g = _sGeometry::dynamicCast(owned.object);
    ASSERT_NE(g, nullptr);
    _sVertexArray* array = g->vertexArray;
    g->deleteVertexArray();
    EXPECT_EQ(g->vertexArray, array);
    EXPECT_EQ(array->getVertexNumber(), 0u);
    EXPECT_EQ(array->getBuffer(), nullptr);
    EXPECT_EQ(g->vertexNumber, 4u);
    EXPECT_EQ(g->vertexSize, 128u);
    EXPECT_EQ(g->strideSize, 32u);
    EXPECT_EQ(g->getVertexArrayBytes(), 0u);

    Owned empty(newGeometry());
    _sGeometry* e = _sGeometry::dynamicCast(empty.object);
    ASSERT_NE(e, nullptr);
    e->deleteVertexArray();
    EXPECT_EQ(e->vertexArray, nullptr);
}

TEST(Geometry, DestroyReleasesBothVertexArrays)
{
    Owned array(createFilled("P", 3));
    Owned user(createFilled("PC", 2));
    ASSERT_NE(array.object, nullptr);
    ASSERT_NE(user.object, nullptr);
    {
        Owned owned(newGeometry());
        _sGeometry* g = _sGeometry::dynamicCast(owned.object);
        ASSERT_NE(g, nullptr);
        g->vertexArray = _sVertexArray::dynamicCast(array.object->link());
        g->userVertexArray = _sVertexArray::dynamicCast(user.object->link());
        EXPECT_EQ(array.object->getReferenceCount(), 2);
    }
    EXPECT_EQ(array.object->getReferenceCount(), 1);
    EXPECT_EQ(user.object->getReferenceCount(), 1);
}

TEST(Geometry, StreamRoundTripInBothByteOrdersKeepsTheFlag)
{
    Owned owned(newPnCTGeometry(5));
    _sGeometry* g = _sGeometry::dynamicCast(owned.object);
    ASSERT_NE(g, nullptr);
    g->userVertexArray = createFilled("PC", 2);
    g->userVertexArrayElementNumber = 2;
    g->flag = uint8_t(_sGeometry::kFLAG_NO_BUFFER | _sGeometry::kFLAG_MAP_READ_WRITE);
    g->name.set("body");
    for (const char* file : {"geometry.efo", "geometry.qkb"}) {
        SCOPED_TRACE(file);
        const Bytes bytes = writeToMemory(g, file);
        ASSERT_GT(bytes.size(), 4u);
        Serializer serializer;
        Owned back(serializer.deserializeFromMemory(bytes.data(), unsigned(bytes.size()),
                                                    Serializer::BUFFER_TYPE_AUTO));
        _sGeometry* b = _sGeometry::dynamicCast(back.object);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->vertexDesc, 0x2029u);
        EXPECT_EQ(b->vertexNumber, 5u);
        EXPECT_EQ(b->vertexSize, 160u);
        EXPECT_EQ(b->strideSize, 32u);
        EXPECT_EQ(b->userVertexArrayElementNumber, 2u);
        // postCreate clears flag before the stored value is read, not after.
        EXPECT_EQ(b->flag, uint8_t(_sGeometry::kFLAG_NO_BUFFER | _sGeometry::kFLAG_MAP_READ_WRITE));
        EXPECT_EQ(b->vertexBufferObjectID, 0u);
        ASSERT_NE(b->vertexArray, nullptr);
        ASSERT_NE(b->userVertexArray, nullptr);
        EXPECT_EQ(b->vertexArray->getRTTI(), g->vertexArray->getRTTI());
        ASSERT_EQ(b->vertexArray->getVertexNumber(), 5u);
        EXPECT_EQ(std::memcmp(b->vertexArray->getBuffer(), g->vertexArray->getBuffer(), 160), 0);
        EXPECT_EQ(b->userVertexArray->getVertexNumber(), 2u);
        EXPECT_TRUE(b->isLayoutWithinData());
    }
}

} // namespace
