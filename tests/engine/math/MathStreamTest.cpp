/*
 * Streams math values through byte-order-specific operators and compares the result with exact
 * expected bytes, then reads those bytes back. A table of cases pairs each value with its
 * little-endian bytes and element width, and the big-endian form is derived from the same bytes,
 * so both orders are checked against one source. Reading starts from the table's bytes and not
 * from written output, so a write error cannot be hidden by a matching read error. Separate tests
 * cover chaining, equal output of two vector types and input that ends too early.
 */
#include <functional>
#include <memory>
#include <vector>

#include "core/morvane/MemoryStream.h"
#include "core/morvane/PrimitiveOperatorBE.h"
#include "core/morvane/PrimitiveOperatorLE.h"
#include "engine/scene/math/sColor8.h"
#include "engine/scene/math/sShortVectorStruct.h"
#include "tests/engine/math/MathTestUtil.h"

using namespace mathtest;
using _sSerial::_sColor8;
using _sSerial::_sShortVectorStruct2d;
using _sSerial::_sShortVectorStruct3d;
using _sSerial::_sShortVectorStruct4d;
using morvane::PrimitiveOperator;
using Bytes = std::vector<unsigned char>;

namespace {

// Returns the base class so that the byte order can be picked at run time. The caller owns the
// operator, and each helper call gets a fresh one with no earlier output or error state.
std::unique_ptr<PrimitiveOperator> makeOperator(bool big)
{
    if (big)
        return std::make_unique<morvane::PrimitiveOperatorBE>();
    return std::make_unique<morvane::PrimitiveOperatorLE>();
}

template <class T>
Bytes written(const T& value, bool big)
{
    auto op = makeOperator(big);
    // The result is kept only to compare its address: a chain of << works on one buffer only if
    // each step returns the operator itself.
    PrimitiveOperator& chained = (*op << value);
    EXPECT_EQ(&chained, op.get()) << "the operator given is returned";
    // This is a reference into op, so the bytes are copied out before op is destroyed on return.
    const auto& buffer = op->getOutputBuffer();
    Bytes bytes;
    for (unsigned i = 0; i < buffer.getSize(); ++i)
        bytes.push_back(buffer[i]);
    return bytes;
}

// Reads a T from bytes; error is the operator's error state afterwards, left the bytes not read.
template <class T>
T readBack(const Bytes& bytes, bool big, int* error = nullptr, uint64_t* left = nullptr)
{
    auto op = makeOperator(big);
    morvane::MemoryStream stream;
    // The stream is set up on the caller's bytes before the operator is given it; bytes, stream
    // and op all stay alive until the read and the queries below are done.
    stream.initializeReadBuffer(bytes.data(), unsigned(bytes.size()));
    op->setInputStream(&stream);
    T value{};
    PrimitiveOperator& chained = (*op >> value);
    EXPECT_EQ(&chained, op.get()) << "the operator given is returned";
    // Both out pointers are optional, and they are filled only after the read, so they describe
    // the state it left behind.
    if (error)
        *error = op->getError();
    if (left)
        *left = stream.getRemainingSize();
    return value;
}

// The big-endian form: every element of the given width reversed.
Bytes swapElements(Bytes bytes, unsigned width)
{
    // Width 4 turns 0, 0, 0x80, 0x3F into 0x3F, 0x80, 0, 0. With width 1 the inner loop never
    // runs, so colours keep their order. A tail shorter than one element stays as it is.
    for (size_t i = 0; i + width <= bytes.size(); i += width)
        for (unsigned a = 0, b = width - 1; a < b; ++a, --b)
            std::swap(bytes[i + a], bytes[i + b]);
    return bytes;
}

// Takes the bytes from the bit pattern by shifts, lowest first, so the expected data does not
// depend on the host's byte order: 1.0f is 0x3F800000 and gives 0, 0, 0x80, 0x3F.
Bytes floatsLE(std::initializer_list<float> values)
{
    Bytes bytes;
    for (float v : values) {
        const uint32_t u = bitsOf(v);
        for (int k = 0; k < 4; ++k)
            bytes.push_back(static_cast<unsigned char>(u >> (8 * k)));
    }
    return bytes;
}

// One row per type: how to write and read the value back and compare it, the little-endian
// bytes and the element width.
struct StreamCase
{
    const char* name;
    // The bool selects big-endian, here and in readMatches.
    std::function<Bytes(bool)> write;
    std::function<bool(const Bytes&, bool, int*, uint64_t*)> readMatches;
    Bytes little;
    // In bytes. One width per row is enough because all elements of a streamed type have the same
    // size.
    unsigned width;
};

// Hides T behind std::function so that different types fit in one vector. The lambdas capture
// value by copy, because the temporaries passed in by streamCases are gone when the tests call
// them.
template <class T>
StreamCase streamCase(const char* name, const T& value, Bytes little, unsigned width)
{
    return {name, [value](bool big) { return written(value, big); },
            [value](const Bytes& bytes, bool big, int* error, uint64_t* left) {
                const T back = readBack<T>(bytes, big, error, left);
                // Compares raw memory, which needs no operator== and also tells 0.0f from -0.0f.
                // It suits only types without padding, whose bytes would be unspecified.
                return std::memcmp(&back, &value, sizeof(T)) == 0;
            },
            std::move(little), width};
}

// The values are chosen to expose mix-ups. 258 is 0x0102 and streams as 2, 1, while -32768 gives
// 0, 0x80. The colour 0x80FF4020 streams its top byte last, as 0xFF, 0x40, 0x20, 0x80.
std::vector<StreamCase> streamCases()
{
    // Each element has its own value, so a transposed or skipped element changes the bytes.
    const _sMatrix44 counting{{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}};
    const _sMatrix34 counting34{{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}}};
    return {
        streamCase("_sVector2d", _sVector2d{1.0f, -2.0f}, Bytes{0, 0, 0x80, 0x3F, 0, 0, 0, 0xC0},
                   4),
        streamCase("_sVectorStruct2d", _sSerial::_sVectorStruct2d{1.0f, -2.0f},
                   Bytes{0, 0, 0x80, 0x3F, 0, 0, 0, 0xC0}, 4),
        streamCase("_sVector3d", _sVector3d{1.0f, 2.0f, -0.5f},
                   Bytes{0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0, 0xBF}, 4),
        streamCase("_sVectorStruct3d", _sSerial::_sVectorStruct3d{1.0f, 2.0f, -0.5f},
                   Bytes{0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0, 0xBF}, 4),
        streamCase("_sVector4d", _sVector4d{1.0f, 2.0f, -0.5f, 0.25f},
                   floatsLE({1.0f, 2.0f, -0.5f, 0.25f}), 4),
        streamCase("_sVectorStruct4d", _sSerial::_sVectorStruct4d{1.0f, 2.0f, -0.5f, 0.25f},
                   floatsLE({1.0f, 2.0f, -0.5f, 0.25f}), 4),
        streamCase("_sShortVectorStruct2d", _sShortVectorStruct2d{1, -2}, Bytes{1, 0, 0xFE, 0xFF},
                   2),
        streamCase("_sShortVectorStruct3d keeps its fourth value",
                   _sShortVectorStruct3d{1, -2, 3, 0x1234},
                   Bytes{1, 0, 0xFE, 0xFF, 3, 0, 0x34, 0x12}, 2),
        streamCase("_sShortVectorStruct4d", _sShortVectorStruct4d{-32768, 32767, 0, 258},
                   Bytes{0, 0x80, 0xFF, 0x7F, 0, 0, 2, 1}, 2),
        streamCase("_sQuaternion x, y, z, w", _sQuaternion{0.5f, 0.0f, -1.0f, 2.0f},
                   floatsLE({0.5f, 0.0f, -1.0f, 2.0f}), 4),
        streamCase("_sColor8::red as R, G, B, A", _sColor8::red, Bytes{0xFF, 0, 0, 0xFF}, 1),
        streamCase("_sColor8::half", _sColor8::half, Bytes{0x80, 0x80, 0x80, 0x80}, 1),
        streamCase("_sColor8 0x80FF4020", _sColor8(0x80FF4020u), Bytes{0xFF, 0x40, 0x20, 0x80}, 1),
        streamCase("_sMatrix34::unit, 12 floats", _sMatrix34::unit,
                   floatsLE({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}), 4),
        streamCase("_sMatrix34 in row order", counting34,
                   floatsLE({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), 4),
        streamCase("_sMatrix44 in row order", counting,
                   floatsLE({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}), 4),
    };
}

} // namespace

TEST(MathStream, ByteExactInBothOrders)
{
    for (const StreamCase& c : streamCases()) {
        const Bytes big = swapElements(c.little, c.width);
        EXPECT_EQ(c.write(false), c.little) << c.name << ", little-endian";
        EXPECT_EQ(c.write(true), big) << c.name << ", big-endian";
    }
}

TEST(MathStream, ReadsBackTheSameValueInBothOrders)
{
    for (const StreamCase& c : streamCases()) {
        for (bool bigOrder : {false, true}) {
            const Bytes bytes = bigOrder ? swapElements(c.little, c.width) : c.little;
            // Neither start value can pass the checks below, so a readMatches that failed to fill
            // them in would be noticed.
            int error = -1;
            uint64_t left = 99;
            EXPECT_TRUE(c.readMatches(bytes, bigOrder, &error, &left))
                << c.name << (bigOrder ? ", big-endian" : ", little-endian");
            EXPECT_EQ(error, 0) << c.name;
            EXPECT_EQ(left, 0u) << c.name << ": reads exactly the written bytes";
        }
    }
}

TEST(MathStream, StructAndWorkingFormsStreamAlike)
{
    const _sSerial::_sVectorStruct3d plain{3.5f, -1.25f, 1e-3f};
    const _sVector3d working = plain;
    for (bool big : {false, true})
        EXPECT_EQ(written(plain, big), written(working, big));
}

TEST(MathStream, ChainedValues)
{
    auto op = makeOperator(false);
    *op << _sColor8::red << _sVector2d{1.0f, -2.0f};
    const auto& buffer = op->getOutputBuffer();
    // Four colour bytes plus two floats of four bytes. ASSERT stops the test here on a wrong size,
    // before the indexing below could run past the end.
    ASSERT_EQ(buffer.getSize(), 12u);
    EXPECT_EQ(buffer[0], 0xFF);
    EXPECT_EQ(buffer[3], 0xFF);
    // Bytes 4 to 7 hold 1.0f and 8 to 11 hold -2.0f, so 7 and 11 are their top bytes, 0x3F and
    // 0xC0.
    EXPECT_EQ(buffer[7], 0x3F);
    EXPECT_EQ(buffer[11], 0xC0);
}

TEST(MathStream, TruncatedInputIsReported)
{
    // 44 of a matrix's 48 bytes: the operator's error state says so and nothing is overrun.
    Bytes bytes = floatsLE({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    int error = 0;
    const _sMatrix34 m = readBack<_sMatrix34>(bytes, false, &error);
    EXPECT_NE(error, 0);
    EXPECT_EQ(m.m[0][0], 1.0f);
    // Element (2, 2) is the eleventh float, index 2 * 4 + 2 = 10, and so the last one fully
    // present. Element (2, 3) has no input and is not checked.
    EXPECT_EQ(m.m[2][2], 11.0f);

    error = 0;
    // Two of the four colour bytes: the error is also expected when the elements are single bytes.
    readBack<_sColor8>(Bytes{0xFF, 0x00}, false, &error);
    EXPECT_NE(error, 0);
}
