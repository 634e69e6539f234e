// Whole-block reading of vertex arrays: large arrays in both byte orders, streams cut inside the
// block, and the layout claim the block read rests on.

#include "VertexTestSupport.h"
#include "engine/vertex/sVertexArray.h"

#include "core/morvane/ArrayField.h"
#include "core/morvane/ClassObject.h"
#include "core/morvane/MemoryStream.h"
#include "core/morvane/ObjectSystem.h"
#include "core/morvane/PrimitiveOperatorBE.h"
#include "core/morvane/PrimitiveOperatorLE.h"
#include "core/morvane/Serializer.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using morvane::ArrayFieldAbstract;
using morvane::ClassObject;
using morvane::MemoryStream;
using morvane::Object;
using morvane::Serializer;
using namespace _sSerial;
using namespace vertextest;

namespace {

const ArrayFieldAbstract* arrayFieldOf(const Object* object)
{
    const morvane::FieldObject* field = object->getRTTI()->getFieldByName("array");
    return ArrayFieldAbstract::dynamicCast(static_cast<const Object*>(field));
}

std::unique_ptr<morvane::PrimitiveOperator> makeOperator(bool big)
{
    if (big)
        return std::make_unique<morvane::PrimitiveOperatorBE>();
    return std::make_unique<morvane::PrimitiveOperatorLE>();
}

size_t blockBytes(_sVertexArray* array, const char* code)
{
    return array->getVertexNumber() * static_cast<size_t>(findVertexFormatInfo(code)->recordSize);
}

// PnCT: 16-bit normal, 32-bit colour, float texture coordinates; PBCT2W4: float normal and
// tangent, 32-bit colour and weights.
constexpr const char* kCodes[] = {"PnCT", "PBCT2W4"};
constexpr unsigned kLarge = 10000;

TEST(VertexArrayBulk, LargeArrayThroughTheObjectStreamInBothByteOrders)
{
    for (const char* code : kCodes) {
        Owned source(createFilled(code, kLarge));
        ASSERT_NE(source.object, nullptr);
        _sVertexArray* original = _sVertexArray::dynamicCast(source.object);
        const Bytes little = writeToMemory(source.object, "mesh.efo");
        const Bytes big = writeToMemory(source.object, "mesh.qkb");
        ASSERT_EQ(little.size(), big.size());
        ASSERT_GT(little.size(), blockBytes(original, code));
        for (const Bytes* bytes : {&little, &big}) {
            SCOPED_TRACE(std::string(code) + (bytes == &big ? " big" : " little"));
            Serializer serializer;
            Owned back(serializer.deserializeFromMemory(bytes->data(), static_cast<unsigned>(bytes->size()),
                                                        Serializer::BUFFER_TYPE_AUTO));
            ASSERT_NE(back.object, nullptr);
            _sVertexArray* read = _sVertexArray::dynamicCast(back.object);
            ASSERT_NE(read, nullptr);
            ASSERT_EQ(read->getVertexNumber(), kLarge);
            EXPECT_EQ(std::memcmp(read->getBuffer(), original->getBuffer(), blockBytes(original, code)), 0);
        }
    }
}

// Through the field as the stream reader drives it. The first record takes the whole block off
// the stream; the records after it are then there without further reading.
TEST(VertexArrayBulk, FieldReadsTheWholeBlockWithTheFirstRecord)
{
    for (const char* code : kCodes) {
        Owned source(createFilled(code, kLarge));
        ASSERT_NE(source.object, nullptr);
        _sVertexArray* original = _sVertexArray::dynamicCast(source.object);
        const ArrayFieldAbstract* field = arrayFieldOf(source.object);
        ASSERT_NE(field, nullptr);
        for (bool big : {false, true}) {
            SCOPED_TRACE(std::string(code) + (big ? " big" : " little"));
            auto out = makeOperator(big);
            for (int i = 0; i < static_cast<int>(kLarge); ++i)
                ASSERT_TRUE(field->dumpByIndex(source.object, i, *out));
            const auto& buffer = out->getOutputBuffer();
            ASSERT_EQ(buffer.getSize(), blockBytes(original, code));
            const Bytes bytes(buffer.getPtr(0), buffer.getPtr(0) + buffer.getSize());
            // Byte order matters for this fixture: the two stream forms differ.
            if (big == (std::endian::native == std::endian::big))
                EXPECT_EQ(std::memcmp(bytes.data(), original->getBuffer(), bytes.size()), 0);
            else
                EXPECT_NE(std::memcmp(bytes.data(), original->getBuffer(), bytes.size()), 0);

            Owned target(createArray(code));
            ASSERT_NE(target.object, nullptr);
            MemoryStream stream;
            stream.initializeReadBuffer(bytes.data(), static_cast<unsigned>(bytes.size()));
            auto in = makeOperator(big);
            in->setInputStream(&stream);
            field->setArraySize(target.object, static_cast<int>(kLarge));
            ASSERT_TRUE(field->restoreByIndex(target.object, 0, *in));
            EXPECT_EQ(stream.getRemainingSize(), 0u);
            for (int i = 1; i < static_cast<int>(kLarge); ++i)
                ASSERT_TRUE(field->restoreByIndex(target.object, i, *in)) << i;
            EXPECT_FALSE(field->restoreByIndex(target.object, static_cast<int>(kLarge), *in)) << "past the count";
            _sVertexArray* to = _sVertexArray::dynamicCast(target.object);
            EXPECT_EQ(std::memcmp(to->getBuffer(), original->getBuffer(), bytes.size()), 0);
        }
    }
}

// A stream that ends inside the block fails, whether the reader refuses the count up front (the
// object stream) or the field meets the end (the field alone): never a record read as success
// from missing bytes.
TEST(VertexArrayBulk, StreamCutInsideTheBlockFails)
{
    for (const char* code : kCodes) {
        Owned source(createFilled(code, kLarge));
        ASSERT_NE(source.object, nullptr);
        _sVertexArray* original = _sVertexArray::dynamicCast(source.object);
        const size_t block = blockBytes(original, code);
        for (const char* name : {"mesh.efo", "mesh.qkb"}) {
            SCOPED_TRACE(std::string(code) + " " + name);
            const Bytes whole = writeToMemory(source.object, name);
            ASSERT_GT(whole.size(), block);
            // The block is the last field; what follows it is far shorter than half a block, so
            // cutting half a block off the end leaves the stream ending inside the block.
            const Bytes cut(whole.begin(), whole.end() - static_cast<std::ptrdiff_t>(block / 2));
            Serializer serializer;
            Object* back = serializer.deserializeFromMemory(cut.data(), static_cast<unsigned>(cut.size()),
                                                            Serializer::BUFFER_TYPE_AUTO);
            EXPECT_EQ(back, nullptr);
            if (back)
                back->unlink();
        }

        const ArrayFieldAbstract* field = arrayFieldOf(source.object);
        ASSERT_NE(field, nullptr);
        for (bool big : {false, true}) {
            SCOPED_TRACE(std::string(code) + (big ? " big field" : " little field"));
            auto out = makeOperator(big);
            for (int i = 0; i < static_cast<int>(kLarge); ++i)
                ASSERT_TRUE(field->dumpByIndex(source.object, i, *out));
            const auto& buffer = out->getOutputBuffer();
            const Bytes half(buffer.getPtr(0), buffer.getPtr(0) + buffer.getSize() / 2 + 3);
            Owned target(createArray(code));
            ASSERT_NE(target.object, nullptr);
            MemoryStream stream;
            stream.initializeReadBuffer(half.data(), static_cast<unsigned>(half.size()));
            auto in = makeOperator(big);
            in->setInputStream(&stream);
            field->setArraySize(target.object, static_cast<int>(kLarge));
            const unsigned recordSize = static_cast<unsigned>(findVertexFormatInfo(code)->recordSize);
            const int whole = static_cast<int>(half.size() / recordSize);
            for (int i = 0; i < whole; ++i)
                ASSERT_TRUE(field->restoreByIndex(target.object, i, *in)) << i;
            EXPECT_FALSE(field->restoreByIndex(target.object, whole, *in)) << "the record the data ends in";
            EXPECT_NE(in->getError(), 0);
            _sVertexArray* to = _sVertexArray::dynamicCast(target.object);
            EXPECT_EQ(std::memcmp(to->getBuffer(), original->getBuffer(), static_cast<size_t>(whole) * recordSize), 0);
        }
    }
}

// The block read takes a record's stream form to be its bytes in memory up to byte order: check
// that for every format against the record-by-record writer in the host's order, and that each
// member's unit divides its width.
TEST(VertexArrayBulk, EveryFormatStreamsAsItsLayout)
{
    const bool hostBig = std::endian::native == std::endian::big;
    for (int f = 0; f < VERTEX_FORMAT_COUNT; ++f) {
        const sVertexFormatInfo& info = *getVertexFormatInfo(f);
        SCOPED_TRACE(info.code);
        EXPECT_TRUE(info.streamIsLayout);
        int stored = 0;
        for (int m = 0; m < sVertexFormatInfo::MEMBER_COUNT; ++m) {
            stored += info.width[m];
            if (info.width[m] > 0) {
                ASSERT_GT(info.unit[m], 0) << m;
                EXPECT_EQ(info.width[m] % info.unit[m], 0) << m;
            } else {
                EXPECT_EQ(info.unit[m], 0) << m;
            }
        }
        EXPECT_EQ(stored, info.recordSize);
        Owned source(createFilled(info.code, 3));
        ASSERT_NE(source.object, nullptr);
        const ArrayFieldAbstract* field = arrayFieldOf(source.object);
        ASSERT_NE(field, nullptr);
        auto out = makeOperator(hostBig);
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(field->dumpByIndex(source.object, i, *out));
        const auto& buffer = out->getOutputBuffer();
        ASSERT_EQ(buffer.getSize(), 3u * static_cast<unsigned>(info.recordSize));
        const void* memory = _sVertexArray::dynamicCast(source.object)->getBuffer();
        EXPECT_EQ(std::memcmp(buffer.getPtr(0), memory, buffer.getSize()), 0);
    }
    // The 16-bit members are swapped as 16-bit scalars.
    const sVertexFormatInfo& shortNormal = *findVertexFormatInfo("PbCT");
    EXPECT_EQ(shortNormal.unit[sVertexFormatInfo::NORMAL], 2);
    EXPECT_EQ(shortNormal.unit[sVertexFormatInfo::TANGENT], 2);
    EXPECT_EQ(shortNormal.unit[sVertexFormatInfo::COLOR], 4);
    EXPECT_EQ(shortNormal.unit[sVertexFormatInfo::TEXCOORD0], 4);
}

} // namespace
