/*
 * Checks the binary operators in both byte orders against literal byte tables rather than against
 * each other, so a change that alters writer and reader alike still shows. Each valid encoding
 * runs once per byte order: the write step must yield the listed bytes, and those listed bytes are
 * then handed to a Reader. A second table feeds bad lengths and cut-off input and checks the error
 * code together with the value left in the destination. The single tests take up chaining, buffer
 * growth, streams of unknown size, the lasting first error, array counts and length limits. Output
 * collects in the operator's own buffer, while input comes through a stream that has to outlive
 * the reads.
 */
#include "core/morvane/PrimitiveOperator.h"

#include "core/morvane/Image.h"
#include "core/morvane/MemoryStream.h"
#include "core/morvane/PrimitiveOperatorBE.h"
#include "core/morvane/PrimitiveOperatorLE.h"
#include "core/morvane/StreamAdapter.h"
#include "core/morvane/String.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using morvane::Image;
using morvane::MemoryStream;
using morvane::PrimitiveOperator;
using morvane::PrimitiveOperatorBE;
using morvane::PrimitiveOperatorBinary;
using morvane::PrimitiveOperatorLE;
using morvane::String;

namespace {

typedef std::vector<unsigned char> Bytes;

// Copies the bytes out, so the result stays valid while the operator goes on writing.
Bytes written(const PrimitiveOperator& op)
{
    const auto& buffer = op.getOutputBuffer();
    return Bytes(buffer.getPtr(0), buffer.getPtr(0) + buffer.getSize());
}

// Returns the common base, which lets one table entry run unchanged on both byte orders.
std::unique_ptr<PrimitiveOperatorBinary> makeOperator(bool big)
{
    if (big)
        return std::make_unique<PrimitiveOperatorBE>();
    return std::make_unique<PrimitiveOperatorLE>();
}

// An operator reading the given bytes from a memory stream.
struct Reader
{
    // Declared first and so destroyed last: the stream gets a pointer into this vector and the
    // operator a pointer to the stream, and members go in the order op, stream, bytes. The copy
    // also lets callers pass a temporary as input.
    Bytes bytes;
    MemoryStream stream;
    std::unique_ptr<PrimitiveOperatorBinary> op;

    Reader(bool big, const Bytes& input) : bytes(input), op(makeOperator(big))
    {
        stream.initializeReadBuffer(bytes.data(), static_cast<unsigned>(bytes.size()));
        op->setInputStream(&stream);
    }
};

// Delivers its target's bytes but cannot tell how many are left, like a decompressor, and
// records the largest read asked of it (which bounds the reader's buffer).
class Opaque : public morvane::StreamAdapter
{
public:
    // Highest count requested in a single call, not the number of bytes delivered.
    unsigned largestRead = 0;
    unsigned _read(unsigned char* buffer, unsigned count) override
    {
        // Noted before the target answers, since a short answer would hide how large the request
        // was.
        largestRead = count > largestRead ? count : largestRead;
        return _pTarget->read(buffer, count);
    }
    // Accepts nothing; the tests use this adapter for reading alone.
    unsigned _write(const unsigned char*, unsigned) override { return 0; }
    void _flush() override {}
};

// One value with its full encoding, length prefixes and closing zeros included. The write step
// starts on a fresh operator, and readBack has to consume the bytes to the last one, because the
// test checks that none remain.
struct EncodingCase
{
    const char* name;
    std::function<void(PrimitiveOperatorBinary&)> write;
    Bytes little;
    Bytes big;
    // Reads the value back and checks it.
    std::function<void(PrimitiveOperatorBinary&)> readBack;
};

// The explicit type argument in the table picks the operator overload and with it the width: 258
// as a short takes two bytes, as an int it would take four. The value is captured by copy because
// the lambdas live on in the table after this call has returned.
template <class T>
EncodingCase value(const char* name, T v, Bytes little, Bytes big)
{
    return {name, [v](PrimitiveOperatorBinary& op) { op << v; }, little, big,
            [v](PrimitiveOperatorBinary& op) {
                // Zero is also the expected result of the False row, so there the comparison alone
                // would not notice a read that did nothing; the test's check for remaining bytes
                // does.
                T got{};
                op >> got;
                EXPECT_EQ(got, v);
            }};
}

const std::vector<EncodingCase>& encodingCases()
{
    // Two rows worked out: -2 is 0xFFFFFFFE in two's complement, and -2.5f is -1.25 times 2, which
    // gives sign 1, exponent field 128 and the bits 0xC0200000. A String carries a two byte length
    // that counts the closing zero, so "abc" has length 4, while an empty String is the length 0
    // with no zero byte after it.
    static const std::vector<EncodingCase> cases = {
        value<int>("Int", 0x01020304, {0x04, 0x03, 0x02, 0x01}, {0x01, 0x02, 0x03, 0x04}),
        value<int>("NegativeInt", -2, {0xFE, 0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFE}),
        value<unsigned int>("Unsigned", 0xDEADBEEFu, {0xEF, 0xBE, 0xAD, 0xDE},
                            {0xDE, 0xAD, 0xBE, 0xEF}),
        value<short>("Short", short(258), {0x02, 0x01}, {0x01, 0x02}),
        value<short>("NegativeShort", short(-1), {0xFF, 0xFF}, {0xFF, 0xFF}),
        value<unsigned short>("UnsignedShort", static_cast<unsigned short>(0xABCD), {0xCD, 0xAB},
                              {0xAB, 0xCD}),
        value<signed char>("SignedChar", static_cast<signed char>(-5), {0xFB}, {0xFB}),
        value<unsigned char>("UnsignedChar", static_cast<unsigned char>(200), {0xC8}, {0xC8}),
        value<float>("FloatOne", 1.0f, {0x00, 0x00, 0x80, 0x3F}, {0x3F, 0x80, 0x00, 0x00}),
        value<float>("FloatNegative", -2.5f, {0x00, 0x00, 0x20, 0xC0}, {0xC0, 0x20, 0x00, 0x00}),
        value<bool>("True", true, {0xFF}, {0xFF}),
        value<bool>("False", false, {0x00}, {0x00}),
        {"String",
         [](PrimitiveOperatorBinary& op) { op << String("abc"); },
         {0x04, 0x00, 'a', 'b', 'c', 0x00},
         {0x00, 0x04, 'a', 'b', 'c', 0x00},
         [](PrimitiveOperatorBinary& op) {
             // The old content shows that a read replaces the text instead of adding to it.
             String got("old");
             op >> got;
             EXPECT_STREQ(got.getText(), "abc");
             EXPECT_EQ(got.getSize(), 4u);
         }},
        {"EmptyString",
         [](PrimitiveOperatorBinary& op) { op << String(); },
         {0x00, 0x00},
         {0x00, 0x00},
         [](PrimitiveOperatorBinary& op) {
             String got("old");
             op >> got;
             EXPECT_TRUE(got.isEmpty());
         }},
        {"Enum",
         [](PrimitiveOperatorBinary& op) { op.writeEnum(nullptr, 7); },
         {0x07, 0x00, 0x00, 0x00},
         {0x00, 0x00, 0x00, 0x07},
         [](PrimitiveOperatorBinary& op) {
             // An enum travels as a four byte integer in the operator's byte order, and both
             // directions take a null first argument here.
             int got = 0;
             op.readEnum(nullptr, got);
             EXPECT_EQ(got, 7);
         }},
        {"RawData",
         [](PrimitiveOperatorBinary& op) { op.writeRawData("xy", 2); },
         {0x02, 0x00, 0x00, 0x00, 'x', 'y'},
         {0x00, 0x00, 0x00, 0x02, 'x', 'y'},
         [](PrimitiveOperatorBinary& op) {
             unsigned size = 0;
             void* block = op.readRawData(size);
             // A failed ASSERT leaves this lambda only, and at this point there is no block to
             // free.
             ASSERT_NE(block, nullptr);
             EXPECT_EQ(size, 2u);
             EXPECT_EQ(std::string(static_cast<char*>(block), 2), "xy");
             // The block belongs to the caller once readRawData has returned it, and is given back
             // through raw_free.
             nuvo::Platform::raw_free(block);
         }},
        {"EmptyRawData",
         [](PrimitiveOperatorBinary& op) { op.writeRawData("ignored", 0); },
         {0x00, 0x00, 0x00, 0x00},
         {0x00, 0x00, 0x00, 0x00},
         [](PrimitiveOperatorBinary& op) {
             // Starts away from zero, so the check proves that the size is set even when no block
             // is returned.
             unsigned size = 99;
             EXPECT_EQ(op.readRawData(size), nullptr);
             EXPECT_EQ(size, 0u);
         }},
        {"NullRawStringByteForm",
         [](PrimitiveOperatorBinary& op) { op.writeRawString(nullptr, true); },
         {0x00},
         {0x00},
         [](PrimitiveOperatorBinary& op) {
             // A null text is the length 0 alone, while "" in the row further down is the length 1
             // and its zero byte, so the stream keeps the two apart. The return value is the
             // length read, here 0.
             String got("old");
             EXPECT_EQ(op.readRawString(got, true), 0);
             EXPECT_TRUE(got.isEmpty());
         }},
        {"RawStringByteForm",
         [](PrimitiveOperatorBinary& op) { op.writeRawString("abc", true); },
         {0x04, 'a', 'b', 'c', 0x00},
         {0x04, 'a', 'b', 'c', 0x00},
         [](PrimitiveOperatorBinary& op) {
             String got;
             EXPECT_EQ(op.readRawString(got, true), 4);
             EXPECT_STREQ(got.getText(), "abc");
         }},
        {"EmptyRawStringByteForm",
         [](PrimitiveOperatorBinary& op) { op.writeRawString("", true); },
         {0x01, 0x00},
         {0x01, 0x00},
         [](PrimitiveOperatorBinary& op) {
             String got;
             EXPECT_EQ(op.readRawString(got, true), 1);
             EXPECT_EQ(got.getSize(), 1u);
             EXPECT_STREQ(got.getText(), "");
         }},
        {"RawStringShortForm",
         [](PrimitiveOperatorBinary& op) { op.writeRawString("abc", false); },
         {0x04, 0x00, 'a', 'b', 'c', 0x00},
         {0x00, 0x04, 'a', 'b', 'c', 0x00},
         [](PrimitiveOperatorBinary& op) {
             // Only the two byte length follows the byte order; the byte form has a single length
             // byte and so looks the same in both.
             String got;
             EXPECT_EQ(op.readRawString(got, false), 4);
             EXPECT_STREQ(got.getText(), "abc");
         }},
        {"Image",
         [](PrimitiveOperatorBinary& op) {
             Image image;
             image.set("\x01\x02\x03", 3);
             op << image;
         },
         {0x03, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03},
         {0x00, 0x00, 0x00, 0x03, 0x01, 0x02, 0x03},
         [](PrimitiveOperatorBinary& op) {
             Image image;
             // Nine bytes beforehand, so a size of 3 afterwards shows that the longer content was
             // dropped.
             image.set("old bytes", 9);
             op >> image;
             // Stops here on a wrong size, as the next line reads the third byte.
             ASSERT_EQ(image.getSize(), 3u);
             EXPECT_EQ(image.getData()[2], 0x03);
         }},
    };
    return cases;
}

struct OrderCase
{
    EncodingCase encoding;
    bool big;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OrderCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const OrderCase& row, std::ostream* out)
{
    *out << row.encoding.name << (row.big ? " big-endian" : " little-endian");
}

// Makes two rows of each encoding, little-endian first.
std::vector<OrderCase> orderCases()
{
    std::vector<OrderCase> rows;
    for (const EncodingCase& encoding : encodingCases()) {
        rows.push_back({encoding, false});
        rows.push_back({encoding, true});
    }
    return rows;
}

class PrimitiveEncoding : public ::testing::TestWithParam<OrderCase>
{};

} // namespace

TEST_P(PrimitiveEncoding, WritesTheExactBytesAndReadsThemBack)
{
    const OrderCase& row = GetParam();
    const Bytes& expected = row.big ? row.encoding.big : row.encoding.little;
    auto writer = makeOperator(row.big);
    row.encoding.write(*writer);
    EXPECT_EQ(written(*writer), expected);
    EXPECT_EQ(writer->getError(), PrimitiveOperator::ERROR_NONE);

    Reader reader(row.big, expected);
    row.encoding.readBack(*reader.op);
    EXPECT_EQ(reader.op->getError(), PrimitiveOperator::ERROR_NONE);
    // Catches a read that gives the right value from too few bytes, for example an int read as its
    // low two bytes.
    EXPECT_EQ(reader.stream.getRemainingSize(), 0u) << "every byte is consumed";
}

// Test names have to be unique and made of letters, digits and underscores, so the byte order is
// added as a suffix and the names in the table carry no spaces.
INSTANTIATE_TEST_SUITE_P(Values, PrimitiveEncoding, ::testing::ValuesIn(orderCases()),
                         [](const ::testing::TestParamInfo<OrderCase>& row) {
                             return std::string(row.param.encoding.name)
                                    + (row.param.big ? "BE" : "LE");
                         });

TEST(PrimitiveOperator, StartsWithoutStateAndChainsTransfers)
{
    PrimitiveOperatorLE op;
    EXPECT_EQ(op.getError(), 0);
    EXPECT_EQ(op.getInputStream(), nullptr);
    EXPECT_EQ(op.getDatabase(), nullptr);
    EXPECT_EQ(op.getOutputBuffer().getSize(), 0u);
    // Nothing is reserved until the first write.
    EXPECT_EQ(op.getOutputBuffer().getReserve(), 0u);

    // The literal types set the widths: four bytes for the int, two for the short and one for the
    // bool, seven in all.
    op << 1 << short(2) << true;
    // The parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(written(op), (Bytes{1, 0, 0, 0, 2, 0, 0xFF}));

    Reader reader(false, written(op));
    int a = 0;
    short b = 0;
    bool c = false;
    *reader.op >> a >> b >> c;
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_TRUE(c);
}

TEST(PrimitiveOperator, AnyNonZeroByteReadsAsTrue)
{
    for (unsigned char byte : {0x01, 0x80, 0xFF, 0x00}) {
        Reader reader(true, {byte});
        // Starts as the opposite of the expected result, so a read that leaves the variable alone
        // fails for each of the four bytes.
        bool got = byte == 0;
        *reader.op >> got;
        EXPECT_EQ(got, byte != 0) << int(byte);
    }
}

TEST(PrimitiveOperator, OutputBufferGrowsByTheArrayRule)
{
    PrimitiveOperatorBE op;
    op << static_cast<unsigned char>(1);
    // The first byte written already reserves 64.
    EXPECT_EQ(op.getOutputBuffer().getReserve(), 64u);
    // One byte plus sixteen ints of four bytes makes 65, one more than the first reserve holds, so
    // the buffer has to grow once, to 128.
    for (int i = 0; i < 16; ++i)
        op << i;
    EXPECT_EQ(op.getOutputBuffer().getSize(), 65u);
    EXPECT_EQ(op.getOutputBuffer().getReserve(), 128u);
    // The owner may overwrite a word reserved earlier.
    op.getOutputBuffer()[1] = 0xAA;
    // Index 1 is the first byte of the first int, right after the single char, and held 0 before.
    EXPECT_EQ(written(op)[1], 0xAA);
}

TEST(PrimitiveOperator, ImageReadWithLengthZeroLeavesItEmpty)
{
    // A length of zero is valid input: the image loses its old content and its data pointer
    // becomes null, but no error is set.
    Reader reader(false, {0, 0, 0, 0});
    Image image;
    image.set("data", 4);
    *reader.op >> image;
    EXPECT_EQ(image.getSize(), 0u);
    EXPECT_EQ(image.getData(), nullptr);
    EXPECT_EQ(reader.op->getError(), 0);
}

namespace {

// A malformed input with the error it has to cause. The read step checks what is left in the
// destination, since callers may go on using the variable after a failed read.
struct BadInput
{
    const char* name;
    bool big;
    Bytes bytes;
    int error;
    // Runs the read and checks the defined value left behind.
    std::function<void(PrimitiveOperatorBinary&)> read;
};

void PrintTo(const BadInput& row, std::ostream* out)
{
    *out << row.name;
}

// A failed read must clear the old text, and getText() of the empty string still gives "" rather
// than null.
void expectEmptyString(PrimitiveOperatorBinary& op)
{
    String got("previous");
    op >> got;
    EXPECT_TRUE(got.isEmpty());
    EXPECT_STREQ(got.getText(), "");
}

// The size has to become 0 on failure too, or a caller would pair the null block with a stale
// length.
void expectNoRawData(PrimitiveOperatorBinary& op)
{
    unsigned size = 77;
    EXPECT_EQ(op.readRawData(size), nullptr);
    EXPECT_EQ(size, 0u);
}

// Failure returns 0, which is also what a null text returns, so only getError() tells the two
// apart. The flag is captured by value because the closure outlives this call.
std::function<void(PrimitiveOperatorBinary&)> expectNoRawString(bool byteLength)
{
    return [byteLength](PrimitiveOperatorBinary& op) {
        String got("previous");
        EXPECT_EQ(op.readRawString(got, byteLength), 0);
        EXPECT_TRUE(got.isEmpty());
    };
}

// ERROR_SHORT_READ stands for input that ends inside a value or inside the length itself.
// ERROR_BAD_LENGTH stands for a length that was read whole but is negative, exceeds the bytes
// known to remain, or does not end on a zero byte in the case of text.
const int kShort = PrimitiveOperator::ERROR_SHORT_READ;
const int kBad = PrimitiveOperator::ERROR_BAD_LENGTH;

// Lengths are signed in each form: 0x80 0x00 big-endian is -32768 and the single byte 0x80 is
// -128. Others are positive but too large, as 0x10 0x00 little-endian, which asks for 16 bytes
// where 3 follow. In StringWithoutItsZero the length 3 fits the data exactly and the read fails
// only because the last byte is 'c'.
const BadInput kBadInputs[] = {
    {"StringNegativeLengthLE", false, {0xFF, 0xFF, 'a', 0}, kBad, expectEmptyString},
    {"StringNegativeLengthBE", true, {0x80, 0x00, 'a', 0}, kBad, expectEmptyString},
    {"StringLengthBeyondDataLE", false, {0x10, 0x00, 'a', 'b', 0}, kBad, expectEmptyString},
    {"StringLengthBeyondDataBE", true, {0x7F, 0xFF, 'a', 0}, kBad, expectEmptyString},
    {"StringWithoutItsZero", false, {0x03, 0x00, 'a', 'b', 'c'}, kBad, expectEmptyString},
    {"StringTruncatedLength", true, {0x04}, kShort, expectEmptyString},
    {"StringFromEmptyInput", false, {}, kShort, expectEmptyString},
    {"RawDataNegativeLengthLE", false, {0xFF, 0xFF, 0xFF, 0xFF, 1, 2}, kBad, expectNoRawData},
    {"RawDataNegativeLengthBE", true, {0x80, 0x00, 0x00, 0x00, 1, 2}, kBad, expectNoRawData},
    {"RawDataLengthBeyondDataLE", false, {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3}, kBad, expectNoRawData},
    {"RawDataLengthBeyondDataBE",
     true,
     {0x00, 0x00, 0x00, 0x05, 1, 2, 3, 4},
     kBad,
     expectNoRawData},
    {"RawDataTruncatedLength", false, {0x02, 0x00}, kShort, expectNoRawData},
    {"RawStringByteFormNegative", false, {0x80, 'a', 0}, kBad, expectNoRawString(true)},
    {"RawStringByteFormBeyondData", true, {0x7F, 'a', 0}, kBad, expectNoRawString(true)},
    {"RawStringShortFormNegative", true, {0xFF, 0xFE, 'a', 0}, kBad, expectNoRawString(false)},
    {"RawStringShortFormBeyondData", false, {0x00, 0x01, 'a', 0}, kBad, expectNoRawString(false)},
    {"RawStringWithoutItsZero", false, {0x02, 'a', 'b'}, kBad, expectNoRawString(true)},
    {"RawStringTruncatedLength", true, {0x00}, kShort, expectNoRawString(false)},
    {"ImageNegativeLength",
     false,
     {0xFE, 0xFF, 0xFF, 0xFF},
     kBad,
     [](PrimitiveOperatorBinary& op) {
         Image image;
         // The old bytes must not survive a rejected length.
         image.set("old", 3);
         op >> image;
         EXPECT_EQ(image.getSize(), 0u);
         EXPECT_EQ(image.getData(), nullptr);
     }},
    {"IntTruncated",
     false,
     {0x01, 0x02},
     kShort,
     [](PrimitiveOperatorBinary& op) {
         // Two of the four bytes are there, yet the result is 0 and not a number built from the
         // part that arrived.
         int got = 5;
         op >> got;
         EXPECT_EQ(got, 0);
     }},
    {"FloatTruncated",
     true,
     {0x3F},
     kShort,
     [](PrimitiveOperatorBinary& op) {
         float got = 5.0f;
         op >> got;
         EXPECT_EQ(got, 0.0f);
     }},
    {"BoolFromEmptyInput",
     true,
     {},
     kShort,
     [](PrimitiveOperatorBinary& op) {
         // Starts true, so false afterwards proves that the failed read has set it.
         bool got = true;
         op >> got;
         EXPECT_FALSE(got);
     }},
};

class PrimitiveBadInput : public ::testing::TestWithParam<BadInput>
{};

} // namespace

TEST_P(PrimitiveBadInput, SetsTheErrorStateAndLeavesADefinedValue)
{
    const BadInput& row = GetParam();
    Reader reader(row.big, row.bytes);
    row.read(*reader.op);
    EXPECT_EQ(reader.op->getError(), row.error);
}

INSTANTIATE_TEST_SUITE_P(Reads, PrimitiveBadInput, ::testing::ValuesIn(kBadInputs),
                         [](const ::testing::TestParamInfo<BadInput>& row) {
                             return row.param.name;
                         });

TEST(PrimitiveOperator, ShortReadFromAStreamOfUnknownSizeAllocatesOnlyWhatArrives)
{
    // A length of almost 2 GiB over three bytes: the block grows with the data, never to the
    // length read.
    Bytes bytes = {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3};
    MemoryStream memory;
    memory.initializeReadBuffer(bytes.data(), static_cast<unsigned>(bytes.size()));
    Opaque opaque;
    opaque.attach(&memory, false);
    // The case depends on this. With a known size the same seven bytes are refused at once as a
    // bad length, as RawDataLengthBeyondDataLE shows; without it the operator has to read until
    // the data ends, and the error is a short read.
    ASSERT_EQ(opaque.getRemainingSize(), morvane::Stream::SIZE_UNKNOWN);
    PrimitiveOperatorLE op;
    op.setInputStream(&opaque);
    unsigned size = 5;
    EXPECT_EQ(op.readRawData(size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(op.getError(), PrimitiveOperator::ERROR_SHORT_READ);
    // 128 KiB is the most that a single read may ask for here, far below the 0x7FFFFFFF bytes the
    // length announces.
    EXPECT_LE(opaque.largestRead, 128u * 1024u);
}

TEST(PrimitiveOperator, LargeBlockFromAStreamOfUnknownSizeArrivesWhole)
{
    Bytes bytes = {0x00, 0x00, 0x03, 0x00}; // 196608 bytes, more than one growth step
    // The pattern runs through all 256 byte values before it repeats, so bytes lost or shifted
    // where the block grows would show in the comparison.
    for (int i = 0; i < 0x30000; ++i)
        bytes.push_back(static_cast<unsigned char>(i * 7));
    MemoryStream memory;
    memory.initializeReadBuffer(bytes.data(), static_cast<unsigned>(bytes.size()));
    Opaque opaque;
    opaque.attach(&memory, false);
    PrimitiveOperatorLE op;
    op.setInputStream(&opaque);
    unsigned size = 0;
    unsigned char* block = static_cast<unsigned char*>(op.readRawData(size));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 0x30000u);
    EXPECT_EQ(op.getError(), 0);
    // Gathers the result in one flag, so a mismatch is reported once and not for up to 196608
    // bytes.
    bool same = true;
    for (int i = 0; i < 0x30000; ++i)
        same = same && block[i] == static_cast<unsigned char>(i * 7);
    EXPECT_TRUE(same);
    nuvo::Platform::raw_free(block);
}

TEST(PrimitiveOperator, ReadingWithoutInputStreamIsAShortRead)
{
    // No stream is set, and the read behaves like one from an empty input: the value becomes 0 and
    // the error is a short read.
    PrimitiveOperatorBE op;
    int got = 3;
    op >> got;
    EXPECT_EQ(got, 0);
    EXPECT_EQ(op.getError(), PrimitiveOperator::ERROR_SHORT_READ);
}

TEST(PrimitiveOperator, TheFirstErrorIsKept)
{
    // 0xFFFF is the length -1, hence a bad length.
    Reader reader(false, {0xFF, 0xFF});
    String text;
    *reader.op >> text;
    EXPECT_EQ(reader.op->getError(), PrimitiveOperator::ERROR_BAD_LENGTH);
    // An int needs four bytes and the whole input has two, so this read cannot succeed and would
    // count as short on its own. The earlier error stays in place until clearError().
    int more = 0;
    *reader.op >> more;
    EXPECT_EQ(reader.op->getError(), PrimitiveOperator::ERROR_BAD_LENGTH);
    reader.op->clearError();
    EXPECT_EQ(reader.op->getError(), 0);
}

TEST(PrimitiveOperator, ArrayCountsAreCheckedAgainstTheInput)
{
    // A count is accepted if it is not negative and count times bytesPerElement fits in what
    // remains: 4 times 4 is exactly 16, 5 times 4 is 20. 0x7FFFFFFF times 8 is 0x3FFFFFFF8, which
    // cut to a signed 32 bit number is -8 and would seem to fit, so the product needs a wider
    // type. Elements of 0 bytes need no input, which lets 1000 of them pass.
    struct Row
    {
        const char* name;
        int count;
        unsigned bytesPerElement;
        bool accepted;
    };
    // The input holds 16 bytes.
    const Row rows[] = {
        {"fits exactly", 4, 4, true},
        {"empty", 0, 4, true},
        {"one too many", 5, 4, false},
        {"negative", -1, 1, false},
        {"product overflows 32 bits", 0x7FFFFFFF, 8, false},
        {"elements of no stream size", 1000, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new reader for each row, because the first error stays and would spill into the next
        // one.
        Reader reader(false, Bytes(16, 0));
        EXPECT_EQ(reader.op->checkArrayCount(row.count, row.bytesPerElement), row.accepted);
        EXPECT_EQ(reader.op->getError(), row.accepted ? 0 : PrimitiveOperator::ERROR_BAD_LENGTH);
    }
}

TEST(PrimitiveOperator, WritesBeyondTheLengthLimitsAreCutAndReported)
{
    // The characters leave out the closing zero and expectedLength counts it. 126 characters make
    // the length 127, the largest a signed byte holds, and still pass without an error; 200 are
    // cut to 126 characters and their zero.
    struct Row
    {
        const char* name;
        bool byteLength;
        size_t characters;
        size_t expectedLength; // zero included
        size_t lengthBytes;
    };
    const Row rows[] = {
        {"byte form at its limit", true, 126, 127, 1},
        {"byte form beyond", true, 200, 127, 1},
        {"short form beyond", false, 40000, 32767, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PrimitiveOperatorLE op;
        const std::string text(row.characters, 'q');
        op.writeRawString(text.c_str(), row.byteLength);
        EXPECT_EQ(op.getError(),
                  row.characters + 1 > row.expectedLength ? PrimitiveOperator::ERROR_TOO_LONG : 0);
        const Bytes out = written(op);
        ASSERT_EQ(out.size(), row.lengthBytes + row.expectedLength);
        // The cut keeps the closing zero, without which the reader would refuse the text.
        EXPECT_EQ(out.back(), 0);

        Reader reader(false, out);
        String back;
        EXPECT_EQ(reader.op->readRawString(back, row.byteLength),
                  static_cast<int>(row.expectedLength));
        EXPECT_EQ(back.getLength(), row.expectedLength - 1);
        // The cut is reported on the writing side alone; what reaches the stream is a valid,
        // shorter text.
        EXPECT_EQ(reader.op->getError(), 0);
    }

    // The stream operator for String obeys the same two byte limit as the short form: 40000
    // characters shrink to 32766 and the zero.
    PrimitiveOperatorBE op;
    String longText;
    longText.set(std::string(40000, 'w').c_str());
    op << longText;
    EXPECT_EQ(op.getError(), PrimitiveOperator::ERROR_TOO_LONG);
    Reader reader(true, written(op));
    String back;
    *reader.op >> back;
    EXPECT_EQ(back.getSize(), 32767u);
    EXPECT_EQ(reader.op->getError(), 0);
}
