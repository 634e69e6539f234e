// The block read of records of mixed scalars (readScalarRecords): host order per scalar width,
// agreement with the typed reads, and refusal of what cannot be read.

#include "core/morvane/PrimitiveOperator.h"

#include "core/morvane/MemoryStream.h"
#include "core/morvane/PrimitiveOperatorBE.h"
#include "core/morvane/PrimitiveOperatorLE.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using morvane::MemoryStream;
using morvane::PrimitiveOperator;

namespace {

typedef std::vector<unsigned char> Bytes;

std::unique_ptr<PrimitiveOperator> makeOperator(bool big)
{
    if (big)
        return std::make_unique<morvane::PrimitiveOperatorBE>();
    return std::make_unique<morvane::PrimitiveOperatorLE>();
}

// One record of a 32-bit word, two 16-bit words and a byte, as the host holds it.
Bytes hostRecord()
{
    // memcpy stores each scalar in the host's own byte order, so the expected output is right on
    // either kind of host. The record is packed, 4 + 2 * 2 + 1 = 9 bytes, with no padding at the
    // end.
    const uint32_t word = 0x11223344u;
    const uint16_t halves[2] = {0x5566u, 0xFFFEu};
    const uint8_t byte = 0x7F;
    Bytes bytes(9);
    std::memcpy(bytes.data(), &word, 4);
    std::memcpy(bytes.data() + 4, halves, 4);
    std::memcpy(bytes.data() + 8, &byte, 1);
    return bytes;
}

// The same record as the stream holds it. Each scalar is turned on its own, so 0x11223344 begins
// with 0x44 or with 0x11, while the scalars keep their places and the single byte is the same in
// both.
const Bytes kLittleRecord = {0x44, 0x33, 0x22, 0x11, 0x66, 0x55, 0xFE, 0xFF, 0x7F};
const Bytes kBigRecord = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0xFF, 0xFE, 0x7F};
// Bytes per scalar in record order. They add up to the 9 bytes of the records above and must
// change with them.
const std::vector<unsigned char> kRecordWidths = {4, 2, 2, 1};

Bytes repeat(const Bytes& record, unsigned times)
{
    Bytes bytes;
    for (unsigned i = 0; i < times; ++i)
        bytes.insert(bytes.end(), record.begin(), record.end());
    return bytes;
}

TEST(PrimitiveOperatorRecords, ReadsRecordsIntoHostOrder)
{
    // One call of readScalarRecords and its outcome. The failing rows leave out empty, because
    // what the buffer must hold then depends on the error.
    struct Row
    {
        const char* name;
        bool big;
        std::vector<unsigned char> widths;
        unsigned count;
        Bytes input;
        bool succeeds;
        Bytes out; // expected output, where the read succeeds
        int error;
        unsigned consumed; // bytes taken from the stream
    };
    const Bytes host = hostRecord();
    // The short row asks for 2 * 9 = 18 bytes, finds 8 and consumes them, while a refused width or
    // size consumes nothing. In the last row 0x20000000 records of 8 bytes make 2 to the power 32,
    // which a 32-bit size would wrap to 0, so the refusal can't rest on the wrapped product.
    const Row rows[] = {
        {"little-endian records", false, kRecordWidths, 3, repeat(kLittleRecord, 3), true,
         repeat(host, 3), PrimitiveOperator::ERROR_NONE, 27},
        {"big-endian records", true, kRecordWidths, 3, repeat(kBigRecord, 3), true, repeat(host, 3),
         PrimitiveOperator::ERROR_NONE, 27},
        {"bytes are never reordered",
         true,
         {1, 1, 1},
         2,
         {1, 2, 3, 4, 5, 6},
         true,
         {1, 2, 3, 4, 5, 6},
         PrimitiveOperator::ERROR_NONE,
         6},
        {"only what was asked for is read", true, kRecordWidths, 1, repeat(kBigRecord, 2), true,
         host, PrimitiveOperator::ERROR_NONE, 9},
        {"no records",
         true,
         kRecordWidths,
         0,
         kBigRecord,
         true,
         {},
         PrimitiveOperator::ERROR_NONE,
         0},
        {"records without scalars",
         true,
         {},
         5,
         kBigRecord,
         true,
         {},
         PrimitiveOperator::ERROR_NONE,
         0},
        {"input ends inside a record",
         true,
         kRecordWidths,
         2,
         Bytes(kBigRecord.begin(), kBigRecord.end() - 1),
         false,
         {},
         PrimitiveOperator::ERROR_SHORT_READ,
         8},
        {"width of 3 bytes",
         true,
         {4, 3},
         1,
         kBigRecord,
         false,
         {},
         PrimitiveOperator::ERROR_BAD_LENGTH,
         0},
        {"width of 8 bytes",
         false,
         {8},
         1,
         kBigRecord,
         false,
         {},
         PrimitiveOperator::ERROR_BAD_LENGTH,
         0},
        {"width of 0 bytes",
         false,
         {4, 0},
         1,
         kBigRecord,
         false,
         {},
         PrimitiveOperator::ERROR_BAD_LENGTH,
         0},
        {"block beyond 32 bits",
         false,
         {4, 4},
         0x20000000u,
         kBigRecord,
         false,
         {},
         PrimitiveOperator::ERROR_BAD_LENGTH,
         0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MemoryStream stream;
        stream.initializeReadBuffer(row.input.data(), static_cast<unsigned>(row.input.size()));
        auto op = makeOperator(row.big);
        op->setInputStream(&stream);
        ASSERT_TRUE(op->canReadScalarBlock());
        // Large enough for every row that reads; the refused rows must not touch it.
        Bytes out(64, 0xAA);
        EXPECT_EQ(op->readScalarRecords(out.data(), row.count, row.widths.data(),
                                        static_cast<unsigned>(row.widths.size())),
                  row.succeeds);
        EXPECT_EQ(op->getError(), row.error);
        // What was there less what is left is what the call took. When one of two records is asked
        // for, that is 18 - 9 = 9.
        EXPECT_EQ(row.input.size() - stream.getRemainingSize(), row.consumed);
        if (row.succeeds) {
            EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(row.out.size())),
                      row.out);
            // The first byte after the records must still have its fill value. The longest output
            // is 27 bytes, so the index stays inside the 64, and for an empty output it is 0.
            EXPECT_EQ(out[row.out.size()], 0xAA) << "written past the records";
        } else if (row.error == PrimitiveOperator::ERROR_SHORT_READ) {
            // The 9 is the record size of kRecordWidths, so a new short row with other widths
            // would need its own size. The zeroed range covers all 18 bytes asked for, including
            // the 8 that did arrive.
            const size_t asked = row.count * 9u;
            EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(asked)),
                      Bytes(asked, 0))
                << "a short read leaves the block zeroed";
        } else {
            EXPECT_EQ(out, Bytes(64, 0xAA)) << "a refused read writes nothing";
        }
    }
}

// A block of records reads exactly as the typed reads of its scalars one by one would.
TEST(PrimitiveOperatorRecords, AgreesWithTheTypedReads)
{
    struct Pattern
    {
        const char* name;
        std::vector<unsigned char> widths;
    };
    std::vector<unsigned char> alternating;
    // Gives 120 scalars in which no two neighbours have the same width, so every scalar is a run
    // of its own. One record is 40 * 7 = 280 bytes.
    for (int i = 0; i < 40; ++i)
        alternating.insert(alternating.end(), {4, 2, 1});
    // The first pattern has five runs of equal widths and 36 bytes per record; the last is a
    // single run.
    const Pattern patterns[] = {
        {"floats, packed shorts, bytes", {4, 4, 4, 2, 2, 2, 2, 4, 4, 4, 1, 1, 2}},
        {"more runs than one pass takes", alternating},
        {"one width", {2, 2, 2}},
    };
    for (const Pattern& pattern : patterns) {
        const std::vector<unsigned char>& widths = pattern.widths;
        unsigned recordBytes = 0;
        for (unsigned char w : widths)
            recordBytes += w;
        const unsigned count = 5;
        Bytes input(recordBytes * count);
        // Neighbouring bytes differ, so a swapped or shifted byte shows. Adding i >> 8 keeps the
        // values from repeating every 256 bytes: index 0 gives 0x13 and index 256 gives 0x14. The
        // alternating pattern needs this, with 1400 bytes of input.
        for (size_t i = 0; i < input.size(); ++i)
            input[i] = static_cast<unsigned char>(0x13 + 29 * i + (i >> 8));
        for (bool big : {false, true}) {
            SCOPED_TRACE(std::string(pattern.name) + (big ? ", big" : ", little"));
            MemoryStream blockStream;
            blockStream.initializeReadBuffer(input.data(), static_cast<unsigned>(input.size()));
            auto block = makeOperator(big);
            block->setInputStream(&blockStream);
            Bytes out(input.size());
            ASSERT_TRUE(block->readScalarRecords(out.data(), count, widths.data(),
                                                 static_cast<unsigned>(widths.size())));

            // A second stream over the same input, because the block read has already moved the
            // first one to its end.
            MemoryStream typedStream;
            typedStream.initializeReadBuffer(input.data(), static_cast<unsigned>(input.size()));
            auto typed = makeOperator(big);
            typed->setInputStream(&typedStream);
            Bytes expected;
            // Walks the scalars in the order the block holds them, a whole record before the next
            // one.
            for (unsigned r = 0; r < count; ++r) {
                for (unsigned char w : widths) {
                    // Room for the widest scalar. Just w bytes of it are appended, which keeps the
                    // expected block as tightly packed as the output.
                    unsigned char bytes[4];
                    // Any width other than 4 or 2 is read as one byte, so a pattern may hold
                    // nothing but 4, 2 and 1.
                    if (w == 4) {
                        unsigned value = 0;
                        *typed >> value;
                        // Copying the value's memory gives host order, the form in which the block
                        // read delivers it.
                        std::memcpy(bytes, &value, 4);
                    } else if (w == 2) {
                        unsigned short value = 0;
                        *typed >> value;
                        std::memcpy(bytes, &value, 2);
                    } else {
                        *typed >> bytes[0];
                    }
                    expected.insert(expected.end(), bytes, bytes + w);
                }
            }
            // Checked before the comparison, so a typed read that failed is not reported as a
            // disagreement between the two ways of reading.
            ASSERT_EQ(typed->getError(), 0);
            EXPECT_EQ(out, expected);
        }
    }
}

} // namespace
