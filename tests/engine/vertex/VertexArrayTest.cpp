/*
 * Exercises the vertex array classes through the class system: registration, the block of records,
 * the reflected field, cloning and casts. The tests create an array by format code, reach its
 * count and block through the common base class, and reach the same records one by one through the
 * field that arrayFieldOf looks up. Both views must agree, so a count set through one is read back
 * through the other. The count has to be set before the block is touched, because a new array has
 * none. Arrays are held by Owned, while class objects and fields belong to the shared registration
 * and are only borrowed.
 */
#include "VertexTestSupport.h"
#include "engine/vertex/sVertexArray.h"

#include "core/morvane/ArrayField.h"
#include "core/morvane/ClassObject.h"
#include "core/morvane/MemoryStream.h"
#include "core/morvane/ObjectSystem.h"
#include "core/morvane/PrimitiveOperatorBE.h"
#include "core/morvane/PrimitiveOperatorLE.h"
#include "engine/serial/Lib_sSerial.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using morvane::ArrayFieldAbstract;
using morvane::ClassObject;
using morvane::Object;
using namespace _sSerial;
using namespace vertextest;

namespace {

// The lookup goes by the name "array", the one field a concrete format class has. It yields the
// general field type, which the class system's own cast then narrows to the array interface. A
// null class object is accepted, so callers need to check only the result.
const ArrayFieldAbstract* arrayFieldOf(const ClassObject* classObject)
{
    const morvane::FieldObject* field =
        classObject ? classObject->getFieldByName("array") : nullptr;
    return ArrayFieldAbstract::dynamicCast(static_cast<const Object*>(field));
}

TEST(VertexArray, EveryFormatIsRegisteredUnderTheSceneLibrary)
{
    morvane::ObjectSystem* system = Object::getObjectSystem();
    ASSERT_NE(system, nullptr);
    const ClassObject* base = system->getClassByName("_sSerial::_sVertexArray");
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base, _sVertexArray::getClassObject());
    EXPECT_FALSE(base->isConcrete());
    // The base is abstract: asking it for an instance gives null, and only the format classes can
    // create arrays.
    EXPECT_EQ(base->_create(), nullptr);
    EXPECT_EQ(base->getLibrary(), Lib_sSerial::getLibrary());
    EXPECT_EQ(base->getSuperClass(), Object::getClassObject());
    for (int i = 0; i < VERTEX_FORMAT_COUNT; ++i) {
        const sVertexFormatInfo& info = *getVertexFormatInfo(i);
        SCOPED_TRACE(info.code);
        const std::string name = std::string("_sSerial::_sVertexArray") + info.code;
        const ClassObject* classObject = system->getClassByName(name.c_str());
        ASSERT_NE(classObject, nullptr);
        EXPECT_TRUE(classObject->isConcrete());
        EXPECT_EQ(classObject->getSuperClass(), base);
        EXPECT_EQ(classObject->getLibrary(), Lib_sSerial::getLibrary());
        EXPECT_EQ(classObject->getNumFields(), 1);
        const ArrayFieldAbstract* field = arrayFieldOf(classObject);
        ASSERT_NE(field, nullptr);
        // This ties the element size the field steps by to the record size in the format table; if
        // they differed, records would be addressed at wrong offsets.
        EXPECT_EQ(field->getPrimitiveSize(), info.recordSize);
        // For PnCT the name is morvane::ArrayField<_sSerial::_sVertexPnCT>.
        const std::string fieldClass =
            std::string("morvane::ArrayField<_sSerial::_sVertex") + info.code + ">";
        const ClassObject* fieldType = system->getClassByName(fieldClass.c_str());
        ASSERT_NE(fieldType, nullptr);
        // A subclass test and not equality, because the field's own class is _sSerial::arrayField,
        // which derives from the template's class.
        EXPECT_TRUE(field->getRTTI()->isSubClassOf(fieldType));

        Owned array(createArray(info.code));
        _sVertexArray* vertices = _sVertexArray::dynamicCast(array.object);
        ASSERT_NE(vertices, nullptr);
        EXPECT_EQ(vertices->getVertexNumber(), 0ul);
        EXPECT_EQ(vertices->getBuffer(), nullptr);
        vertices->setVertexNumber(3);
        ASSERT_NE(vertices->getBuffer(), nullptr);
        std::memset(vertices->getBuffer(), 0x5A,
                    3u * static_cast<unsigned>(info.recordSize)); // ASan checks the size
        // The count was set on the array and is read through the field, so both must use the same
        // storage.
        EXPECT_EQ(field->getArraySize(array.object), 3);
    }
}

TEST(VertexArray, SetVertexNumberGivesAFreshAlignedBlock)
{
    Owned array(createArray("PnCT"));
    _sVertexArray* vertices = _sVertexArray::dynamicCast(array.object);
    ASSERT_NE(vertices, nullptr);
    vertices->setVertexNumber(100);
    EXPECT_EQ(vertices->getVertexNumber(), 100ul);
    ASSERT_NE(vertices->getBuffer(), nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(vertices->getBuffer()) % 16, 0u);
    // 100 PnCT records of 32 bytes are 3200 bytes, so this writes the block to its very end.
    std::memset(vertices->getBuffer(), 1, 3200);
    // Zero gives up the block altogether: the buffer becomes null and not an empty allocation.
    vertices->setVertexNumber(0);
    EXPECT_EQ(vertices->getVertexNumber(), 0ul);
    EXPECT_EQ(vertices->getBuffer(), nullptr);
}

TEST(VertexArray, CountsThatCannotBeHeldLeaveTheArrayEmpty)
{
    struct Case
    {
        const char* name;
        unsigned long count;
    };
    // All counts are for records of 32 bytes. 0x80000000 is negative as a 32-bit int. 0x7FFFFFFF /
    // 32 + 1 is 67108864, and times 32 that is 2^31, one byte more than 31 bits can express.
    // 0x100000001 would turn into a harmless-looking 1 if it were cut to 32 bits before the check.
    const Case cases[] = {
        {"sign bit set", 0x80000000ul},
        {"block beyond 31 bits", 0x7FFFFFFFul / 32 + 1},
        {"wider than 32 bits", 0x100000001ul},
    };
    Owned array(createArray("PnCT"));
    _sVertexArray* vertices = _sVertexArray::dynamicCast(array.object);
    ASSERT_NE(vertices, nullptr);
    for (const Case& c : cases) {
        // The array first gets a real block of four records, so a refused count is seen to drop
        // the old contents and not just to leave an empty array empty.
        vertices->setVertexNumber(4);
        vertices->setVertexNumber(c.count);
        EXPECT_EQ(vertices->getVertexNumber(), 0ul) << c.name;
        EXPECT_EQ(vertices->getBuffer(), nullptr) << c.name;
    }
    const ArrayFieldAbstract* field = arrayFieldOf(_sVertexArrayPnCT::getClassObject());
    ASSERT_NE(field, nullptr);
    // The field takes a signed int, so a negative count can arrive directly here. 0x7FFFFFFF is
    // positive, but is refused because the block would be too large.
    field->setArraySize(array.object, -5);
    EXPECT_EQ(field->getArraySize(array.object), 0);
    field->setArraySize(array.object, 0x7FFFFFFF);
    EXPECT_EQ(field->getArraySize(array.object), 0);
    EXPECT_EQ(vertices->getBuffer(), nullptr);
}

// Each operator serves one direction in these tests: one collects output in its own buffer, and a
// second one of the same byte order reads that output from a stream.
std::unique_ptr<morvane::PrimitiveOperator> makeOperator(bool big)
{
    if (big)
        return std::make_unique<morvane::PrimitiveOperatorBE>();
    return std::make_unique<morvane::PrimitiveOperatorLE>();
}

// Replaces the contents with count records of a byte pattern. recordSize must be that of the
// array's format, or the loop runs past the block. The step of 13 makes neighbouring bytes differ,
// so swapped or shifted bytes show up: seed 0x31 gives 31, 3E, 4B and so on, wrapping at 256.
void fillPattern(_sVertexArray* vertices, unsigned count, unsigned recordSize, unsigned char seed)
{
    vertices->setVertexNumber(count);
    unsigned char* bytes = static_cast<unsigned char*>(vertices->getBuffer());
    for (unsigned i = 0; i < count * recordSize; ++i)
        bytes[i] = static_cast<unsigned char>(seed + 13 * i);
}

// Through the field as the stream writer and reader use it: the count, then each record.
TEST(VertexArray, FieldDumpAndRestoreInBothByteOrders)
{
    for (const char* code : {"P", "PnCT", "PbCT2W4", "PBCT2W4", "F4x4"}) {
        const sVertexFormatInfo& info = *findVertexFormatInfo(code);
        Owned source(createArray(code));
        _sVertexArray* from = _sVertexArray::dynamicCast(source.object);
        ASSERT_NE(from, nullptr);
        fillPattern(from, 5, static_cast<unsigned>(info.recordSize), 0x31);
        const ArrayFieldAbstract* field = arrayFieldOf(source.object->getRTTI());
        ASSERT_NE(field, nullptr);
        for (bool big : {false, true}) {
            SCOPED_TRACE(std::string(code) + (big ? " big" : " little"));
            auto out = makeOperator(big);
            for (int i = 0; i < field->getArraySize(source.object); ++i)
                ASSERT_TRUE(field->dumpByIndex(source.object, i, *out));
            const auto& buffer = out->getOutputBuffer();
            // Dumping by index writes bare records with no count or padding: five P records give
            // 60 bytes. The count is therefore handed over separately on the reading side.
            ASSERT_EQ(buffer.getSize(), 5u * static_cast<unsigned>(info.recordSize));
            const Bytes bytes(buffer.getPtr(0), buffer.getPtr(0) + buffer.getSize());

            Owned target(createArray(code));
            ASSERT_NE(target.object, nullptr);
            morvane::MemoryStream stream;
            stream.initializeReadBuffer(bytes.data(), static_cast<unsigned>(bytes.size()));
            auto in = makeOperator(big);
            in->setInputStream(&stream);
            // restoreByIndex fills a record that already exists and does not grow the array, so
            // the size comes first; index 5 is then refused.
            field->setArraySize(target.object, 5);
            for (int i = 0; i < 5; ++i)
                ASSERT_TRUE(field->restoreByIndex(target.object, i, *in));
            EXPECT_FALSE(field->restoreByIndex(target.object, 5, *in)) << "index past the count";
            _sVertexArray* to = _sVertexArray::dynamicCast(target.object);
            EXPECT_EQ(std::memcmp(to->getBuffer(), from->getBuffer(), bytes.size()), 0);
        }
    }
}

// A PnCT record takes 32 bytes, so the 40 bytes hold the first record and only 8 bytes of the
// second.
TEST(VertexArray, TruncatedRecordFailsTheRestore)
{
    Owned target(createArray("PnCT"));
    ASSERT_NE(target.object, nullptr);
    const ArrayFieldAbstract* field = arrayFieldOf(target.object->getRTTI());
    const Bytes bytes(40, 0x22); // one record and a part of the next
    morvane::MemoryStream stream;
    stream.initializeReadBuffer(bytes.data(), static_cast<unsigned>(bytes.size()));
    auto in = makeOperator(false);
    in->setInputStream(&stream);
    // With a size of two, index 1 is valid, and its restore can fail only for lack of input.
    field->setArraySize(target.object, 2);
    EXPECT_TRUE(field->restoreByIndex(target.object, 0, *in));
    EXPECT_FALSE(field->restoreByIndex(target.object, 1, *in));
}

TEST(VertexArray, CopiesGiveIndependentBlocks)
{
    for (bool deep : {false, true}) {
        SCOPED_TRACE(deep ? "deep" : "shallow");
        Owned source(createArray("PNCT"));
        _sVertexArray* from = _sVertexArray::dynamicCast(source.object);
        ASSERT_NE(from, nullptr);
        // A PNCT record is 12 + 12 + 4 + 8 = 36 bytes: position, normal, colour and one texture
        // coordinate.
        fillPattern(from, 4, 36, 0x10);
        // The snapshot is taken before any copying, so a change to the source by the clone or by a
        // write to the copy can be detected.
        const Bytes before(static_cast<unsigned char*>(from->getBuffer()),
                           static_cast<unsigned char*>(from->getBuffer()) + 4 * 36);

        Owned copy(ClassObject::clone(source.object, deep));
        _sVertexArray* to = _sVertexArray::dynamicCast(copy.object);
        ASSERT_NE(to, nullptr);
        ASSERT_EQ(to->getVertexNumber(), 4ul);
        EXPECT_NE(to->getBuffer(), from->getBuffer());
        EXPECT_EQ(std::memcmp(to->getBuffer(), before.data(), before.size()), 0);
        // Clearing the copy shows that the blocks are separate even for a shallow copy: a shared
        // block would lose the source's pattern too.
        std::memset(to->getBuffer(), 0, before.size());
        EXPECT_EQ(std::memcmp(from->getBuffer(), before.data(), before.size()), 0);

        // Onto itself: nothing is lost.
        if (deep)
            ClassObject::deepCopy(source.object, source.object);
        else
            ClassObject::shallowCopy(source.object, source.object);
        // A copy that freed the target's block before reading the source would fail here, since
        // both are the same object.
        ASSERT_EQ(from->getVertexNumber(), 4ul);
        EXPECT_EQ(std::memcmp(from->getBuffer(), before.data(), before.size()), 0);
    }
}

TEST(VertexArray, FieldObjectAndCasts)
{
    const ClassObject* classObject = _sVertexArrayPnCT::getClassObject();
    const ArrayFieldAbstract* field = arrayFieldOf(classObject);
    ASSERT_NE(field, nullptr);
    EXPECT_STREQ(field->getFieldName(), "array");
    EXPECT_STREQ(field->getTypeName(), "Vector");
    EXPECT_STREQ(field->getArgTypeName(), "_sVertexPnCT");
    EXPECT_STREQ(field->getRTTI()->getClassName(), "_sSerial::arrayField");
    EXPECT_EQ(field->getRTTI()->getLibrary(), Lib_sSerial::getLibrary());

    Owned pnct(createArray("PnCT"));
    Owned p(createArray("P"));
    ASSERT_NE(pnct.object, nullptr);
    ASSERT_NE(p.object, nullptr);
    const ClassObject* base = _sVertexArray::getClassObject();
    // Casting through a class object accepts instances of that class and of its subclasses: the
    // base takes both formats, while the PnCT class refuses a P array.
    EXPECT_EQ(base->dynamicCast(pnct.object), pnct.object);
    EXPECT_EQ(base->dynamicCast(static_cast<const Object*>(p.object)), p.object);
    EXPECT_EQ(base->dynamicCast(static_cast<Object*>(nullptr)), nullptr);
    EXPECT_EQ(classObject->dynamicCast(pnct.object), pnct.object);
    EXPECT_EQ(classObject->dynamicCast(p.object), nullptr);
    EXPECT_EQ(_sVertexArrayPnCT::dynamicCast(p.object), nullptr);
    EXPECT_EQ(_sVertexArrayP::dynamicCast(p.object), p.object);
    // Fields are Objects as well, but of an unrelated class, so the cast yields null.
    EXPECT_EQ(base->dynamicCast(const_cast<ArrayFieldAbstract*>(field)), nullptr);
    EXPECT_EQ(field->getRTTI()->dynamicCast(static_cast<const Object*>(field)), field);
    EXPECT_EQ(field->getRTTI()->dynamicCast(pnct.object), nullptr);
}

// Class objects are compared by address across the tests, so a second registration must keep the
// same objects and must not append the fields again.
TEST(VertexArray, RegisteringAgainChangesNothing)
{
    ClassObject* base = _sVertexArray::getClassObject();
    ClassObject* pnct = _sVertexArrayPnCT::getClassObject();
    const int baseFields = base->getNumFields();
    _sVertexArray::registerClass();
    _sVertexArrayPnCT::registerClass();
    _sVertexArrayPnCT::registerClass();
    EXPECT_EQ(_sVertexArray::getClassObject(), base);
    EXPECT_EQ(_sVertexArrayPnCT::getClassObject(), pnct);
    EXPECT_EQ(Object::getObjectSystem()->getClassByName("_sSerial::_sVertexArrayPnCT"), pnct);
    EXPECT_EQ(base->getNumFields(), baseFields);
    EXPECT_EQ(pnct->getNumFields(), 1);

    // The abstract class object leaves an object it is asked to destroy alone.
    Owned array(createArray("PT"));
    ASSERT_NE(array.object, nullptr);
    // The count of 2 is a mark: it can still be read after destroy only if the object was left
    // intact. Owned stays responsible for releasing it.
    _sVertexArray::dynamicCast(array.object)->setVertexNumber(2);
    base->destroy(array.object);
    EXPECT_EQ(_sVertexArray::dynamicCast(array.object)->getVertexNumber(), 2ul);
}

} // namespace
