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
            Owned back(serializer.deserializeFromMemory(
                bytes->data(), static_cast<unsigned>(bytes->size()), Serializer::BUFFER_TYPE_AUTO));
            ASSERT_NE(back.object, nullptr);
            _sVertexArray* read = _sVertexArray::dynamicCast(back.object);
            ASSERT_NE(read, nullptr);
            ASSERT_EQ(read->getVertexNumber(), kLarge);
            EXPECT_EQ(
                std::memcmp(read->getBuffer(), original->getBuffer(), blockBytes(original, code)),
                0);
        }
    }
}

// Through the field as the stream reader drives it: restoreAll takes the whole block off the
// stream in one call; record by record through restoreByIndex gives the same records.
TEST(VertexArrayBulk, FieldReadsTheWholeBlockInOneCall)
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

            Owned whole(createArray(code));
            ASSERT_NE(whole.object, nullptr);
            MemoryStream stream;
            stream.initializeReadBuffer(bytes.data(), static_cast<unsigned>(bytes.size()));
            auto in = makeOperator(big);
            in->setInputStream(&stream);
            field->setArraySize(whole.object, static_cast<int>(kLarge));
            ASSERT_TRUE(field->restoreAll(whole.object, static_cast<int>(kLarge), *in));
            EXPECT_EQ(stream.getRemainingSize(), 0u);
            EXPECT_EQ(in->getError(), 0);
            _sVertexArray* to = _sVertexArray::dynamicCast(whole.object);
            EXPECT_EQ(std::memcmp(to->getBuffer(), original->getBuffer(), bytes.size()), 0);

            Owned byRecord(createArray(code));
            ASSERT_NE(byRecord.object, nullptr);
            MemoryStream again;
            again.initializeReadBuffer(bytes.data(), static_cast<unsigned>(bytes.size()));
            auto one = makeOperator(big);
            one->setInputStream(&again);
            field->setArraySize(byRecord.object, static_cast<int>(kLarge));
            for (int i = 0; i < static_cast<int>(kLarge); ++i)
                ASSERT_TRUE(field->restoreByIndex(byRecord.object, i, *one)) << i;
            EXPECT_EQ(again.getRemainingSize(), 0u);
            EXPECT_FALSE(field->restoreByIndex(byRecord.object, static_cast<int>(kLarge), *one))
                << "past the count";
            to = _sVertexArray::dynamicCast(byRecord.object);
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
            Object* back = serializer.deserializeFromMemory(
                cut.data(), static_cast<unsigned>(cut.size()), Serializer::BUFFER_TYPE_AUTO);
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
            const unsigned recordSize =
                static_cast<unsigned>(findVertexFormatInfo(code)->recordSize);
            const int whole = static_cast<int>(half.size() / recordSize);
            for (int i = 0; i < whole; ++i)
                ASSERT_TRUE(field->restoreByIndex(target.object, i, *in)) << i;
            EXPECT_FALSE(field->restoreByIndex(target.object, whole, *in))
                << "the record the data ends in";
            EXPECT_NE(in->getError(), 0);
            _sVertexArray* to = _sVertexArray::dynamicCast(target.object);
            EXPECT_EQ(std::memcmp(to->getBuffer(), original->getBuffer(),
                                  static_cast<size_t>(whole) * recordSize),
                      0);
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

// The stream form of count filled records of the format, in the given byte order.
Bytes recordsOf(const Object* source, bool big)
{
    const ArrayFieldAbstract* field = arrayFieldOf(source);
    auto out = makeOperator(big);
    for (int i = 0; i < field->getArraySize(source); ++i)
        EXPECT_TRUE(field->dumpByIndex(source, i, *out));
    const auto& buffer = out->getOutputBuffer();
    if (buffer.getSize() == 0)
        return Bytes();
    return Bytes(buffer.getPtr(0), buffer.getPtr(0) + buffer.getSize());
}

// The block read puts each scalar into host order by the width the format table gives it: for
// every format, in both byte orders, it yields the records that the records' own stream
// operators read one by one.
TEST(VertexArrayBulk, EveryFormatReadsItsBlockAsRecordByRecord)
{
    constexpr int kRecords = 7;
    for (int f = 0; f < VERTEX_FORMAT_COUNT; ++f) {
        const sVertexFormatInfo& info = *getVertexFormatInfo(f);
        Owned source(createFilled(info.code, kRecords));
        ASSERT_NE(source.object, nullptr) << info.code;
        const ArrayFieldAbstract* field = arrayFieldOf(source.object);
        ASSERT_NE(field, nullptr) << info.code;
        const size_t size = static_cast<size_t>(kRecords) * static_cast<size_t>(info.recordSize);
        for (bool big : {false, true}) {
            SCOPED_TRACE(std::string(info.code) + (big ? " big" : " little"));
            const Bytes bytes = recordsOf(source.object, big);
            ASSERT_EQ(bytes.size(), size);

            Owned whole(createArray(info.code));
            MemoryStream stream;
            stream.initializeReadBuffer(bytes.data(), static_cast<unsigned>(bytes.size()));
            auto in = makeOperator(big);
            in->setInputStream(&stream);
            field->setArraySize(whole.object, kRecords);
            ASSERT_TRUE(field->restoreAll(whole.object, kRecords, *in));
            EXPECT_EQ(stream.getRemainingSize(), 0u);

            Owned byRecord(createArray(info.code));
            MemoryStream again;
            again.initializeReadBuffer(bytes.data(), static_cast<unsigned>(bytes.size()));
            auto one = makeOperator(big);
            one->setInputStream(&again);
            field->setArraySize(byRecord.object, kRecords);
            for (int i = 0; i < kRecords; ++i)
                ASSERT_TRUE(field->restoreByIndex(byRecord.object, i, *one)) << i;

            const void* wholeRecords = _sVertexArray::dynamicCast(whole.object)->getBuffer();
            const void* oneByOne = _sVertexArray::dynamicCast(byRecord.object)->getBuffer();
            const void* original = _sVertexArray::dynamicCast(source.object)->getBuffer();
            EXPECT_EQ(std::memcmp(wholeRecords, oneByOne, size), 0);
            EXPECT_EQ(std::memcmp(wholeRecords, original, size), 0);
        }
    }
}

// A big-endian operator that counts the block reads asked of it, and may deny having the form.
class CountingOperator : public morvane::PrimitiveOperatorBE
{
public:
    explicit CountingOperator(bool blockForm) : _bBlockForm(blockForm) {}
    bool canReadScalarBlock() const override { return _bBlockForm; }
    bool readScalarRecords(void* out, unsigned count, const unsigned char* widths,
                           unsigned scalars) override
    {
        ++blockReads;
        return morvane::PrimitiveOperatorBE::readScalarRecords(out, count, widths, scalars);
    }
    int blockReads = 0;

private:
    bool _bBlockForm;
};

// The block read needs the operator's block form; an operator without one is read record by
// record through the records' stream operators, with the same result.
TEST(VertexArrayBulk, OperatorWithoutABlockFormReadsRecordByRecord)
{
    for (const char* code : kCodes) {
        Owned source(createFilled(code, 50));
        ASSERT_NE(source.object, nullptr);
        const ArrayFieldAbstract* field = arrayFieldOf(source.object);
        const Bytes bytes = recordsOf(source.object, true);
        for (bool blockForm : {true, false}) {
            SCOPED_TRACE(std::string(code) + (blockForm ? " with the block form" : " without it"));
            Owned target(createArray(code));
            MemoryStream stream;
            stream.initializeReadBuffer(bytes.data(), static_cast<unsigned>(bytes.size()));
            CountingOperator in(blockForm);
            in.setInputStream(&stream);
            field->setArraySize(target.object, 50);
            ASSERT_TRUE(field->restoreAll(target.object, 50, in));
            EXPECT_EQ(in.blockReads, blockForm ? 1 : 0);
            EXPECT_EQ(stream.getRemainingSize(), 0u);
            EXPECT_EQ(std::memcmp(_sVertexArray::dynamicCast(target.object)->getBuffer(),
                                  _sVertexArray::dynamicCast(source.object)->getBuffer(),
                                  bytes.size()),
                      0);
        }
    }
}

// restoreAll called as no well-formed stream calls it: it fails without reading past the
// stream or writing past the block, or reads nothing where there is nothing to read.
TEST(VertexArrayBulk, RestoreAllOnMalformedInput)
{
    struct Row
    {
        const char* name;
        int sized;     // the count the array is sized to
        int count;     // the count restoreAll is asked for
        int available; // half-records of stream data
        bool succeeds;
        bool streamError; // the operator's error state is set: the input ran out
    };
    const Row rows[] = {
        {"stream cut inside the block", 100, 100, 101, false, true},
        {"empty stream", 4, 4, 0, false, true},
        {"count beyond the array's size", 3, 5, 10, false, false},
        {"count of zero reads nothing", 0, 0, 4, true, false},
        {"negative count reads nothing", 0, -1, 4, true, false},
    };
    for (const Row& row : rows) {
        for (const char* code : kCodes) {
            for (bool big : {false, true}) {
                SCOPED_TRACE(std::string(row.name) + ", " + code + (big ? " big" : " little"));
                const unsigned recordSize =
                    static_cast<unsigned>(findVertexFormatInfo(code)->recordSize);
                Owned source(createFilled(code, 100));
                const ArrayFieldAbstract* field = arrayFieldOf(source.object);
                const Bytes all = recordsOf(source.object, big);
                const Bytes bytes(all.begin(), all.begin() + row.available * recordSize / 2);
                Owned target(createArray(code));
                MemoryStream stream;
                stream.initializeReadBuffer(bytes.data(), static_cast<unsigned>(bytes.size()));
                auto in = makeOperator(big);
                in->setInputStream(&stream);
                field->setArraySize(target.object, row.sized);
                EXPECT_EQ(field->restoreAll(target.object, row.count, *in), row.succeeds);
                EXPECT_EQ(in->getError() != 0, row.streamError);
                if (row.succeeds) {
                    EXPECT_EQ(stream.getRemainingSize(), bytes.size()) << "nothing read";
                }
            }
        }
    }
}

} // namespace
