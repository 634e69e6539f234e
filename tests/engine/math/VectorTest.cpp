/*
 * Checks the constants, memory layout and arithmetic of the vector types and the packed 8-bit
 * colour. Scalar constants are compared by bit pattern and named values by exact equality, so a
 * change in the last bit is noticed. Size assertions and byte comparisons protect the storage
 * forms, which must convert to the working forms and back without altering a byte. The colour
 * tests follow one packed value through its channels, its bytes in memory and its conversion to
 * floats.
 */
#include <cstring>

#include "engine/scene/math/sColor8.h"
#include "engine/scene/math/sMath.h"
#include "engine/scene/math/sShortVectorStruct.h"
#include "tests/engine/math/MathTestUtil.h"

using namespace mathtest;
using _sSerial::_sColor8;
using _sSerial::_sVectorStruct3d;

TEST(MathConstants, ScalarBitPatterns)
{
    // Comparing bits catches a constant that is one rounding step off, which a printed decimal
    // could hide. PI2 has the bits of PI with the exponent one higher, so it is exactly twice PI,
    // and 0x34000000 is 2^-23.
    struct Case
    {
        const char* name;
        float value;
        uint32_t bits;
    } const cases[] = {
        {"PI", _sMath::PI, 0x40490FDBu},
        {"IPI", _sMath::IPI, 0x3EA2F983u},
        {"PI2", _sMath::PI2, 0x40C90FDBu},
        {"EPSILON", _sMath::EPSILON, 0x34000000u},
        {"quaternion fEpsilon", _sQuaternion::fEpsilon, 0x34000000u},
        {"colour byte scale", _sColor8::fByteToFloat, 0x3B808081u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bitsOf(c.value), c.bits) << c.name;
}

TEST(VectorConstants, NamedValues)
{
    // There is one table per vector type, since the rows hold values of that type. The names serve
    // only the failure message.
    struct Case3
    {
        const char* name;
        _sVector3d value, expected;
    } const cases3[] = {
        {"zero", _sVector3d::zero, {0, 0, 0}},          {"one", _sVector3d::one, {1, 1, 1}},
        {"half", _sVector3d::half, {0.5f, 0.5f, 0.5f}}, {"unitPX", _sVector3d::unitPX, {1, 0, 0}},
        {"unitNX", _sVector3d::unitNX, {-1, 0, 0}},     {"unitPY", _sVector3d::unitPY, {0, 1, 0}},
        {"unitNY", _sVector3d::unitNY, {0, -1, 0}},     {"unitPZ", _sVector3d::unitPZ, {0, 0, 1}},
        {"unitNZ", _sVector3d::unitNZ, {0, 0, -1}},
    };
    for (const Case3& c : cases3)
        EXPECT_EQ(c.value, c.expected) << "_sVector3d::" << c.name;

    struct Case2
    {
        const char* name;
        _sVector2d value, expected;
    } const cases2[] = {
        {"zero", _sVector2d::zero, {0, 0}},       {"one", _sVector2d::one, {1, 1}},
        {"half", _sVector2d::half, {0.5f, 0.5f}}, {"unitPX", _sVector2d::unitPX, {1, 0}},
        {"unitNX", _sVector2d::unitNX, {-1, 0}},  {"unitPY", _sVector2d::unitPY, {0, 1}},
        {"unitNY", _sVector2d::unitNY, {0, -1}},
    };
    for (const Case2& c : cases2)
        EXPECT_EQ(c.value, c.expected) << "_sVector2d::" << c.name;

    struct Case4
    {
        const char* name;
        _sVector4d value, expected;
    } const cases4[] = {
        {"zero", _sVector4d::zero, {0, 0, 0, 0}},
        {"one", _sVector4d::one, {1, 1, 1, 1}},
        {"half", _sVector4d::half, {0.5f, 0.5f, 0.5f, 0.5f}},
        {"unitPX", _sVector4d::unitPX, {1, 0, 0, 0}},
        {"unitNX", _sVector4d::unitNX, {-1, 0, 0, 0}},
        {"unitPY", _sVector4d::unitPY, {0, 1, 0, 0}},
        {"unitNY", _sVector4d::unitNY, {0, -1, 0, 0}},
        {"unitPZ", _sVector4d::unitPZ, {0, 0, 1, 0}},
        {"unitNZ", _sVector4d::unitNZ, {0, 0, -1, 0}},
        {"unitPW", _sVector4d::unitPW, {0, 0, 0, 1}},
        {"unitNW", _sVector4d::unitNW, {0, 0, 0, -1}},
    };
    for (const Case4& c : cases4)
        EXPECT_EQ(c.value, c.expected) << "_sVector4d::" << c.name;

    // The scalar part comes last, so the identity rotation has its 1 in the fourth place.
    EXPECT_EQ(_sQuaternion::unit, (_sQuaternion{0, 0, 0, 1}));
}

TEST(VectorLayout, StructAndWorkingFormsShareTheirBytes)
{
    // These are checked while compiling, so a member or padding that changes a size stops the
    // build before any test runs.
    static_assert(sizeof(_sSerial::_sVectorStruct2d) == 8 && sizeof(_sVector2d) == 8);
    static_assert(sizeof(_sVectorStruct3d) == 12 && sizeof(_sVector3d) == 12);
    static_assert(sizeof(_sSerial::_sVectorStruct4d) == 16 && sizeof(_sVector4d) == 16);
    static_assert(sizeof(_sSerial::_sShortVectorStruct2d) == 4);
    // The three-component short form is as large as the four-component one, so an array of it
    // advances 8 bytes per element.
    static_assert(sizeof(_sSerial::_sShortVectorStruct3d) == 8);
    static_assert(sizeof(_sSerial::_sShortVectorStruct4d) == 8);
    static_assert(sizeof(_sQuaternion) == 16 && sizeof(_sColor8) == 4);

    const _sVectorStruct3d plain{1.5f, -2.0f, 3.25f};
    const _sVector3d working = plain;
    // memcmp is stricter than comparing floats, as it also tells 0 from -0. The three values are
    // exact in binary, and both directions of the conversion are checked.
    EXPECT_EQ(std::memcmp(&plain, &working, sizeof plain), 0);
    const _sVectorStruct3d back = working;
    EXPECT_EQ(std::memcmp(&plain, &back, sizeof plain), 0);
}

TEST(VectorArithmetic, ComponentFormulas)
{
    // Small integers and halves are exact in float, so most results can be compared with
    // EXPECT_EQ. The cross product, for instance, is (2*6 - 3*(-5), 3*4 - 1*6, 1*(-5) - 2*4) =
    // (27, 6, -13).
    const _sVector3d a{1, 2, 3}, b{4, -5, 6};
    EXPECT_EQ(a + b, (_sVector3d{5, -3, 9}));
    EXPECT_EQ(a - b, (_sVector3d{-3, 7, -3}));
    EXPECT_EQ(-a, (_sVector3d{-1, -2, -3}));
    EXPECT_EQ(a * 2.0f, (_sVector3d{2, 4, 6}));
    EXPECT_EQ(2.0f * a, (_sVector3d{2, 4, 6}));
    EXPECT_EQ(b / 2.0f, (_sVector3d{2, -2.5f, 3}));
    EXPECT_EQ(a.mul(b), (_sVector3d{4, -10, 18}));
    EXPECT_FLOAT_EQ(a.dot(b), 12.0f);
    EXPECT_EQ(a.cross(b), (_sVector3d{27, 6, -13}));
    EXPECT_EQ(_sVector3d::unitPX.cross(_sVector3d::unitPY), _sVector3d::unitPZ); // right-handed
    EXPECT_FLOAT_EQ((_sVector3d{3, 4, 0}).length(), 5.0f);
    EXPECT_FLOAT_EQ((_sVector3d{3, 4, 0}).lengthSquared(), 25.0f);
    EXPECT_TRUE(near((_sVector3d{3, 4, 0}).normalized(), {0.6f, 0.8f, 0.0f}, 1e-7f));
    EXPECT_EQ(_sVector3d::lerp(a, b, 0.5f), (_sVector3d{2.5f, -1.5f, 4.5f}));
    // At t = 0 the first argument must come back exactly, with no rounding residue from the
    // second. The four-component case below checks the other end, t = 1.
    EXPECT_EQ(_sVector3d::lerp(a, b, 0.0f), a);

    _sVector3d c = a;
    // Adding b and then removing a leaves b, and halving that gives (2, -2.5, 3). Each compound
    // operator must change c in place for the final value to come out right.
    c += b;
    c -= a;
    c *= 0.5f;
    EXPECT_EQ(c, (_sVector3d{2, -2.5f, 3}));
    // normalize changes the vector itself, whereas normalized above returns a result and can be
    // called on a temporary.
    c.normalize();
    EXPECT_NEAR(c.length(), 1.0f, 1e-7f);

    const _sVector2d p{3, 4}, q{1, -1};
    EXPECT_FLOAT_EQ(p.dot(q), -1.0f);
    EXPECT_FLOAT_EQ(p.length(), 5.0f);
    EXPECT_EQ(_sVector2d::lerp(p, q, 0.5f), (_sVector2d{2, 1.5f}));

    const _sVector4d r{1, 2, 3, 4}, s{4, 3, 2, 1};
    EXPECT_EQ(r + s, (_sVector4d{5, 5, 5, 5}));
    EXPECT_FLOAT_EQ(r.dot(s), 20.0f);
    EXPECT_FLOAT_EQ((_sVector4d{1, 1, 1, 1}).length(), 2.0f);
    EXPECT_EQ(_sVector4d::lerp(r, s, 1.0f), s);
}

TEST(Color8, NamedValues)
{
    // The packed value reads 0xAARRGGBB. Note the alpha byte: zero is fully transparent black
    // while black is opaque, and half sets alpha to 0x80 too. Three pairs of names share a value:
    // one and white, skyblue and cyan, purple and magenta.
    struct Case
    {
        const char* name;
        _sColor8 value;
        uint32_t expected;
    } const cases[] = {
        {"zero", _sColor8::zero, 0x00000000u},       {"one", _sColor8::one, 0xFFFFFFFFu},
        {"half", _sColor8::half, 0x80808080u},       {"black", _sColor8::black, 0xFF000000u},
        {"red", _sColor8::red, 0xFFFF0000u},         {"green", _sColor8::green, 0xFF00FF00u},
        {"blue", _sColor8::blue, 0xFF0000FFu},       {"yellow", _sColor8::yellow, 0xFFFFFF00u},
        {"skyblue", _sColor8::skyblue, 0xFF00FFFFu}, {"purple", _sColor8::purple, 0xFFFF00FFu},
        {"white", _sColor8::white, 0xFFFFFFFFu},     {"magenta", _sColor8::magenta, 0xFFFF00FFu},
        {"cyan", _sColor8::cyan, 0xFF00FFFFu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value.color, c.expected) << "_sColor8::" << c.name;
}

TEST(Color8, ChannelsAndMemoryOrder)
{
    // Four different channel values are used, so swapping any two of them makes a check fail.
    _sColor8 c(0x80FF4020u);
    EXPECT_EQ(c.getA(), 0x80);
    EXPECT_EQ(c.getR(), 0xFF);
    EXPECT_EQ(c.getG(), 0x40);
    EXPECT_EQ(c.getB(), 0x20);
    // The four-argument constructor takes red, green, blue, alpha, although alpha is the top byte
    // of the packed value.
    EXPECT_EQ(_sColor8(0xFF, 0x40, 0x20, 0x80), c);

    // Least significant byte first: blue, green, red, alpha.
    unsigned char bytes[4];
    // Copying the bytes out shows the order that code reading raw memory would see. It follows
    // from the packed value together with little-endian storage: 0x80FF4020 lies in memory as 20
    // 40 FF 80.
    std::memcpy(bytes, &c, 4);
    EXPECT_EQ(bytes[0], 0x20);
    EXPECT_EQ(bytes[1], 0x40);
    EXPECT_EQ(bytes[2], 0xFF);
    EXPECT_EQ(bytes[3], 0x80);

    // Each setter must replace its own byte and keep the other three. A setter that disturbed a
    // channel written before it would spoil the final value 0x04010203.
    c.setR(0x01);
    c.setG(0x02);
    c.setB(0x03);
    c.setA(0x04);
    EXPECT_EQ(c.color, 0x04010203u);
}

TEST(Color8, FloatConversion)
{
    // Red goes to x, green to y, blue to z and alpha to w. For 0x80FF4020 that gives 255, 64, 32
    // and 128 times the byte scale. Equality is exact, so 255 times the scale has to round to 1.0
    // and not to a value just below it.
    struct Case
    {
        const char* name;
        _sColor8 colour;
        _sVector4d expected;
    } const cases[] = {
        {"white is exactly one", _sColor8::white, {1.0f, 1.0f, 1.0f, 1.0f}},
        {"half", _sColor8::half, {0.501960814f, 0.501960814f, 0.501960814f, 0.501960814f}},
        {"red keeps channel order", _sColor8::red, {1.0f, 0.0f, 0.0f, 1.0f}},
        {"mixed",
         _sColor8(0x80FF4020u),
         {1.0f, 64 * 0.00392156886f, 32 * 0.00392156886f, 0.501960814f}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.colour.toVector4d(), c.expected) << c.name;
    // Multiplying by 128 only raises the exponent, so the product is exact and the comparison
    // shows the stored scale itself, bit for bit.
    EXPECT_EQ(bitsOf(_sColor8::half.toVector4d().x), bitsOf(128.0f * floatOf(0x3B808081u)));
}
