// The layout matrix and vector library: element conventions, composition order, the product's
// rounding, inversion, transforms and the source-or-null convention.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "core/nuvoset/Platform.h"
#include "engine/scene/math/sMath.h"
#include "engine/scene/math/sMatrixStack.h"
#include "layout/adaptor/OvMatrix.h"
#include "layout/adaptor/ZrMatrix.h"

namespace layoutmatrixtest {

// Compares the raw bytes, which is stricter than ==: 0.0f and -0.0f count as different, and a NaN
// equals a NaN with the same bits. A test built on it fixes the order of the float operations, not
// just the value.
bool sameBits(const ZrMatrix& a, const ZrMatrix& b)
{
    return std::memcmp(&a, &b, sizeof(ZrMatrix)) == 0;
}

bool sameBits(const TzVector& a, const TzVector& b)
{
    return std::memcmp(&a, &b, sizeof(TzVector)) == 0;
}

// Builds the text only for failure messages. std::to_string prints six decimals, so two matrices
// that differ in their last bits can look the same here.
std::string text(const ZrMatrix& m)
{
    std::string s;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            s += std::to_string(m.m[r][c]) + " ";
        s += "| ";
    }
    return s;
}

// The tolerance is absolute, not relative, so a caller with large elements has to pass a wider
// one. EXPECT rather than ASSERT lets one call report all the elements that are off, each by its
// index 4r + c.
void expectNear(const ZrMatrix& a, const ZrMatrix& b, float tolerance)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << "element " << 4 * r + c << "\n"
                                                         << text(a) << "\n"
                                                         << text(b);
}

// Takes the elements row by row: value 4r + c lands in m[r][c], so the seventh value goes to
// m[1][2].
ZrMatrix fromElements(std::initializer_list<float> values)
{
    ZrMatrix m;
    // Zero-filled first, so a short list leaves the remaining elements 0. The array holds 16
    // floats and the copy has no bound of its own, so a list must not be longer than that.
    float e[16] = {};
    std::copy(values.begin(), values.end(), e);
    ZrMatrixSet(&m, e);
    return m;
}

// Elements 1 to 16, row 3 included, so every element is told apart.
ZrMatrix counting()
{
    return fromElements({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
}

// Draws elements in [-4, 4) from the caller's generator. The tests seed it with a constant, so a
// failing round comes back on the next run.
ZrMatrix randomMatrix(std::mt19937& rng, bool affine)
{
    std::uniform_real_distribution<float> d(-4.0f, 4.0f);
    ZrMatrix m;
    for (auto& row : m.m)
        for (float& v : row)
            v = d(rng);
    // The bottom row is overwritten after all 16 draws, so the generator advances by the same
    // amount whether or not an affine matrix is asked for.
    if (affine) {
        m.m[3][0] = m.m[3][1] = m.m[3][2] = 0.0f;
        m.m[3][3] = 1.0f;
    }
    return m;
}

// The product summed in the library's order, plainly.
ZrMatrix referenceProduct(const ZrMatrix& a, const ZrMatrix& b)
{
    ZrMatrix r;
    // The two pairs are summed first and then added together. Float addition is not associative,
    // so a plain left-to-right sum could differ in the last bit and fail the bitwise comparisons.
    // Writing into a local keeps the reference right even when both operands are the same matrix.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = (a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j])
                        + (a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j]);
    return r;
}

// The point comes in by value and is transformed in place, so the caller's vector is untouched and
// w passes through.
TzVector apply(const ZrMatrix& m, TzVector p)
{
    ZrMatrixCalcPoint(&p, &m);
    return p;
}

} // namespace layoutmatrixtest

using namespace layoutmatrixtest;

TEST(ZrMatrixTest, SetInitCopyAndTranslationElements)
{
    ZrMatrix m = counting();
    EXPECT_EQ(m.m[0][3], 4.0f) << "element 3 is row 0, column 3";
    EXPECT_EQ(m.m[2][3], 12.0f);
    // w starts at 9 so that the 0 expected below shows it was written, not merely left alone.
    TzVector t{0, 0, 0, 9};
    ZrMatrixGetTranslate(&t, &m);
    EXPECT_TRUE(sameBits(t, TzVector{4, 8, 12, 0})) << "translation is elements 3, 7, 11, w = 0";

    // Starts from all zeros, so a copy that did nothing would be caught.
    ZrMatrix c = ZrMatrix::zero;
    EXPECT_EQ(ZrMatrixCopy(&c, &m), &c);
    EXPECT_TRUE(sameBits(c, m));
    EXPECT_EQ(ZrMatrixCopy(&c, &c), &c) << "copying onto itself is a no-op";
    EXPECT_TRUE(sameBits(c, m));

    ZrMatrixInit(&c);
    EXPECT_TRUE(sameBits(c, ZrMatrix::unit));

    ZrMatrix s = counting();
    // t holds 4, 8, 12, which is already the translation of s, so nothing may change. Its w of 0
    // must not reach element 15, which stays 16.
    ZrMatrixSetTranslate(&s, &t);
    EXPECT_TRUE(sameBits(s, counting()));
    // The overload taking a matrix copies that matrix's translation column, here three zeros.
    ZrMatrixSetTranslate(&s, &ZrMatrix::unit);
    EXPECT_EQ(s.m[0][3], 0.0f);
    EXPECT_EQ(s.m[1][3], 0.0f);
    EXPECT_EQ(s.m[2][3], 0.0f);
    EXPECT_EQ(s.m[3][3], 16.0f) << "row 3 is not translation";
}

TEST(ZrMatrixTest, RowsColumnsAndOutOfRangeIndex)
{
    const ZrMatrix m = counting();
    // The 7 in w has to become 0: both getters write three components and clear the fourth.
    TzVector v{0, 0, 0, 7};
    ZrMatrixGetRotateRow(&v, &m, 1);
    EXPECT_TRUE(sameBits(v, TzVector{5, 6, 7, 0}));
    ZrMatrixGetRotateColumn(&v, &m, 2);
    EXPECT_TRUE(sameBits(v, TzVector{3, 7, 11, 0}));

    // Index 3 names a real row of the 4x4 array but lies outside the 3x3 rotation part, so it is
    // refused like the rest. 0xFFFFFFFF is what -1 turns into as an unsigned argument, which a
    // check done in signed arithmetic would let through.
    for (uint32_t index : {3u, 4u, 0xFFFFFFFFu}) {
        TzVector untouched{-1, -2, -3, -4};
        ZrMatrixGetRotateRow(&untouched, &m, index);
        ZrMatrixGetRotateColumn(&untouched, &m, index);
        EXPECT_TRUE(sameBits(untouched, TzVector{-1, -2, -3, -4})) << "index " << index;
        ZrMatrix w = m;
        ZrMatrixSetRotateRow(&w, index, &untouched);
        ZrMatrixSetRotateColumn(&w, index, &untouched);
        EXPECT_TRUE(sameBits(w, m)) << "index " << index;
    }

    ZrMatrix w = m;
    const TzVector x{-1, -2, -3, -4};
    // Only x, y and z are stored. The -4 in w must not reach the translation, so element 11 stays
    // 12; in the column case below element 12 stays 13.
    ZrMatrixSetRotateRow(&w, 2, &x);
    EXPECT_TRUE(
        sameBits(w, fromElements({1, 2, 3, 4, 5, 6, 7, 8, -1, -2, -3, 12, 13, 14, 15, 16})));
    w = m;
    ZrMatrixSetRotateColumn(&w, 0, &x);
    EXPECT_TRUE(
        sameBits(w, fromElements({-1, 2, 3, 4, -2, 6, 7, 8, -3, 10, 11, 12, 13, 14, 15, 16})));
}

TEST(ZrMatrixTest, TransposeGetRotateUnitRotateUnitTranslate)
{
    const ZrMatrix m = counting();
    ZrMatrix t;
    ZrMatrixTranspose(&t, &m);
    EXPECT_TRUE(sameBits(t, fromElements({1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16})));
    ZrMatrixTranspose(&t);
    EXPECT_TRUE(sameBits(t, m)) << "in place, every element read before any is written";

    // The bottom row is marked with values found nowhere in the source, so a copy of the whole
    // matrix would show up.
    ZrMatrix g = fromElements({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -2, -3, -4});
    ZrMatrixGetRotate(&g, &m);
    EXPECT_TRUE(sameBits(g, fromElements({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, -1, -2, -3, -4})))
        << "rows 0-2 with the translation copied, the bottom row kept";

    ZrMatrix u;
    // The bottom row becomes 0, 0, 0, 1 although the source holds 13 to 16 there; only the
    // translation survives. ZrMatrixUnitTranslate below is narrower: it clears elements 3, 7 and
    // 11 and leaves the bottom row as it is.
    ZrMatrixUnitRotate(&u, &m);
    EXPECT_TRUE(sameBits(u, fromElements({1, 0, 0, 4, 0, 1, 0, 8, 0, 0, 1, 12, 0, 0, 0, 1})));
    u = m;
    ZrMatrixUnitTranslate(&u);
    EXPECT_TRUE(sameBits(u, fromElements({1, 2, 3, 0, 5, 6, 7, 0, 9, 10, 11, 0, 13, 14, 15, 16})));
}

TEST(ZrMatrixTest, ProductIsBitIdenticalToTheOrderedScalarSum)
{
    std::mt19937 rng(20261216);
    for (int round = 0; round < 200; ++round) {
        // Not affine, so the bottom row takes part with arbitrary values. A product that assumed
        // 0, 0, 0, 1 there would fail.
        const ZrMatrix a = randomMatrix(rng, false), b = randomMatrix(rng, false);
        ZrMatrix r;
        ZrMatrixMul(&r, &a, &b);
        ASSERT_TRUE(sameBits(r, referenceProduct(a, b))) << "round " << round;
    }
}

TEST(ZrMatrixTest, ProductInPlaceEitherOperand)
{
    std::mt19937 rng(7);
    const ZrMatrix a = randomMatrix(rng, false), b = randomMatrix(rng, false);

    // In each case below the result shares storage with an operand, so the product has to read
    // what it needs before it writes. Otherwise later elements would be computed from partly
    // overwritten input.
    ZrMatrix m = a;
    ZrMatrixMul(&m, &m, nullptr);
    EXPECT_TRUE(sameBits(m, referenceProduct(a, a))) << "(m, m, null) squares m";

    m = b;
    ZrMatrixMul(&m, &a, &m);
    EXPECT_TRUE(sameBits(m, referenceProduct(a, b))) << "(m, a, m) gives a*m";

    m = a;
    ZrMatrixMul(&m, &m, &b);
    EXPECT_TRUE(sameBits(m, referenceProduct(a, b))) << "(m, m, b) gives m*b";

    m = a;
    // The short form multiplies on the right of what the result already holds, which is how the
    // rotations, translations and scales are chained in the other tests.
    ZrMatrixMul(&m, &b);
    EXPECT_TRUE(sameBits(m, referenceProduct(a, b))) << "with b null, result = result*a";
}

TEST(ZrMatrixTest, QuarterTurnsAreRightHanded)
{
    struct Row
    {
        const char* name;
        // A call through a function pointer cannot use default arguments, so the rows pass the
        // null source explicitly. Null means the rotation is applied to the result matrix itself.
        void (*rotate)(ZrMatrix*, int32_t, const ZrMatrix*);
        TzVector from, to;
    };
    const Row rows[] = {
        {"z takes +x to +y", ZrMatrixRotateZ, {1, 0, 0, 0}, {0, 1, 0, 0}},
        {"x takes +y to +z", ZrMatrixRotateX, {0, 1, 0, 0}, {0, 0, 1, 0}},
        {"y takes +z to +x", ZrMatrixRotateY, {0, 0, 1, 0}, {1, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        ZrMatrix m = ZrMatrix::unit;
        // A full turn is 65536 units, so 16384 is a quarter turn.
        row.rotate(&m, 16384, nullptr);
        const TzVector p = apply(m, row.from);
        EXPECT_NEAR(p.x, row.to.x, 1e-6f) << row.name;
        EXPECT_NEAR(p.y, row.to.y, 1e-6f) << row.name;
        EXPECT_NEAR(p.z, row.to.z, 1e-6f) << row.name;
        // Turning back is compared with a tolerance, not bit for bit, because the cosine of the
        // quarter turn leaves a tiny residue in the products.
        ZrMatrix back = m;
        row.rotate(&back, -16384, nullptr);
        expectNear(back, ZrMatrix::unit, 1e-6f);
    }

    ZrMatrix z = ZrMatrix::unit;
    ZrMatrixRotateZ(&z, 16384);
    // The factor is 2 pi / 65536 in single precision, and the float overload of std::cos is the
    // one chosen. The angle rounds to the float nearest pi / 2, whose cosine is about -4.4e-8,
    // while its sine rounds to exactly 1. That is why the sine elements can be compared with whole
    // numbers.
    const float c = std::cos(16384.0f * 9.5873802e-5f);
    EXPECT_NE(c, 0.0f) << "the single-precision cosine of a quarter turn is not exactly 0";
    EXPECT_EQ(z.m[0][0], c);
    EXPECT_EQ(z.m[0][1], -1.0f);
    EXPECT_EQ(z.m[1][0], 1.0f);
    EXPECT_EQ(z.m[1][1], c);
    EXPECT_EQ(z.m[2][2], 1.0f);
}

TEST(ZrMatrixTest, AnglesAreUnmaskedAndPeriodic)
{
    const ZrMatrix base = counting();
    for (int32_t n : {0, 1000, 16384, -12345}) {
        // Whole turns are added both ways, up to 7 x 65536 = 458752 units. The rounding of the
        // angle grows with its size and is multiplied by base elements as large as 16, hence the
        // wide tolerance.
        for (int32_t turns : {1, -1, 7}) {
            ZrMatrix a, b;
            ZrMatrixRotateY(&a, n, &base);
            ZrMatrixRotateY(&b, n + turns * 65536, &base);
            expectNear(a, b, 2e-3f);
        }
    }
    // The angle turns into radians in single precision: 65536 + 100 is not the same float
    // rotation as 100, as masking to 16 bits would make it.
    ZrMatrix masked = ZrMatrix::unit, full = ZrMatrix::unit;
    ZrMatrixRotateZ(&masked, 100);
    // 2621540 units still fit a float exactly, but in radians the angle is about 251, where
    // neighbouring floats are roughly 1.5e-5 apart. The 100 units are worth only about 0.0096
    // radians, so the lost digits show in the sine.
    ZrMatrixRotateZ(&full, 65536 * 40 + 100);
    EXPECT_EQ(full.m[0][1], -std::sin(float(65536 * 40 + 100) * 9.5873802e-5f));
    EXPECT_FALSE(sameBits(masked, full));

    ZrMatrix p = ZrMatrix::unit, q = ZrMatrix::unit;
    ZrMatrixRotateX(&p, 3000);
    ZrMatrixRotateX(&q, -3000);
    EXPECT_EQ(p.m[2][1], -q.m[2][1]) << "a negative angle turns the other way";
}

TEST(ZrMatrixTest, CompositeRotationsApplyTheirStepsInOrder)
{
    std::mt19937 rng(3);
    const ZrMatrix base = randomMatrix(rng, true);
    // One angle is negative and one is beyond a full turn, so the composites are also checked to
    // hand both on unchanged.
    const int32_t x = 5000, y = -21000, z = 70000;

    // Each call multiplies on the right, so the rotation appended last is the first one to act on
    // a point. That is why the Z, Y, X sequence here matches the function named XYZ.
    ZrMatrix steps = base;
    ZrMatrixRotateZ(&steps, z);
    ZrMatrixRotateY(&steps, y);
    ZrMatrixRotateX(&steps, x);
    ZrMatrix r;
    ZrMatrixRotateXYZ(&r, x, y, z, &base);
    EXPECT_TRUE(sameBits(r, steps)) << "RotateXYZ is M*Rz*Ry*Rx";
    const ZrRotation rotation{x, y, z};
    ZrMatrixRotate(&r, &rotation, &base);
    EXPECT_TRUE(sameBits(r, steps)) << "Rotate is RotateXYZ";

    steps = base;
    ZrMatrixRotateX(&steps, x);
    ZrMatrixRotateY(&steps, y);
    ZrMatrixRotateZ(&steps, z);
    ZrMatrixRotateZXY(&r, x, y, z, &base);
    EXPECT_TRUE(sameBits(r, steps)) << "RotateZXY is M*Rx*Ry*Rz";

    // On a point: XYZ turns about x first. (0, 1, 0) by x then z quarter turns: x takes it to
    // +z, z leaves +z alone.
    ZrMatrix m = ZrMatrix::unit;
    ZrMatrixRotateXYZ(&m, 16384, 0, 16384);
    const TzVector p = apply(m, {0, 1, 0, 0});
    EXPECT_NEAR(p.z, 1.0f, 1e-6f);
    // The source is given explicitly as identity, so the rotation left in m by the previous call
    // is replaced and does not accumulate.
    ZrMatrixRotateZXY(&m, 16384, 0, 16384, &ZrMatrix::unit);
    const TzVector q = apply(m, {0, 1, 0, 0});
    EXPECT_NEAR(q.z, 0.0f, 1e-6f) << "ZXY turns about z first: +y goes to -x, which x leaves";
    EXPECT_NEAR(q.x, -1.0f, 1e-6f);
}

TEST(ZrMatrixTest, TranslateAndScaleMultiplyOnTheRight)
{
    // Small whole numbers keep the arithmetic exact, so the expected elements can be compared bit
    // for bit. In row 0 the sum is 1x1 + 2x2 + 3x3 = 14 on top of 4; in row 3 it is 13 + 28 + 45 =
    // 86 on top of 16.
    ZrMatrix m = counting();
    ZrMatrix r;
    EXPECT_EQ(ZrMatrixTranslateXYZ(&r, 1, 2, 3, &m), &r);
    // e[4r+3] += e[4r] tx + e[4r+1] ty + e[4r+2] tz, row 3 included.
    EXPECT_TRUE(sameBits(r, fromElements({1, 2, 3, 4 + 14, 5, 6, 7, 8 + 38, 9, 10, 11, 12 + 62, 13,
                                          14, 15, 16 + 86})));
    // The w of 99 must have no effect: the vector form uses x, y and z only.
    const TzVector t{1, 2, 3, 99};
    ZrMatrix v;
    ZrMatrixTranslate(&v, &t, &m);
    EXPECT_TRUE(sameBits(v, r));

    // Each single-axis form has to equal the three-axis form with the neutral value for the other
    // axes: 0 for a translation, 1 for a scale.
    ZrMatrix one, three;
    ZrMatrixTranslateX(&one, 2.5f, &m);
    ZrMatrixTranslateXYZ(&three, 2.5f, 0, 0, &m);
    EXPECT_TRUE(sameBits(one, three));
    ZrMatrixTranslateY(&one, -1.5f, &m);
    ZrMatrixTranslateXYZ(&three, 0, -1.5f, 0, &m);
    EXPECT_TRUE(sameBits(one, three));
    ZrMatrixTranslateZ(&one, 4.0f, &m);
    ZrMatrixTranslateXYZ(&three, 0, 0, 4.0f, &m);
    EXPECT_TRUE(sameBits(one, three));

    // Columns 0, 1 and 2 are multiplied by 2, 3 and 4, and column 3 is left alone, so row 0 goes
    // from 1, 2, 3, 4 to 2, 6, 12, 4. Scaling on the right does not scale the translation.
    EXPECT_EQ(ZrMatrixScaleXYZ(&r, 2, 3, 4, &m), &r);
    EXPECT_TRUE(
        sameBits(r, fromElements({2, 6, 12, 4, 10, 18, 28, 8, 18, 30, 44, 12, 26, 42, 60, 16})));
    const TzVector s{2, 3, 4, 0};
    ZrMatrixScale(&v, &s, &m);
    EXPECT_TRUE(sameBits(v, r));
    ZrMatrixScaleX(&one, 2, &m);
    ZrMatrixScaleXYZ(&three, 2, 1, 1, &m);
    EXPECT_TRUE(sameBits(one, three));
    ZrMatrixScaleY(&one, 3, &m);
    ZrMatrixScaleXYZ(&three, 1, 3, 1, &m);
    EXPECT_TRUE(sameBits(one, three));
    ZrMatrixScaleZ(&one, 4, &m);
    ZrMatrixScaleXYZ(&three, 1, 1, 4, &m);
    EXPECT_TRUE(sameBits(one, three));

    // Translate, rotate, scale one matrix: a point is scaled first, rotated, translated last.
    ZrMatrix node = ZrMatrix::unit;
    // The point (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 2, 0) and then moved to (10, 2,
    // 0). Any other order of the three calls would give a different node matrix.
    ZrMatrixTranslateXYZ(&node, 10, 0, 0);
    ZrMatrixRotateZ(&node, 16384);
    ZrMatrixScaleXYZ(&node, 2, 1, 1);
    const TzVector p = apply(node, {1, 0, 0, 0});
    EXPECT_NEAR(p.x, 10.0f, 1e-5f);
    EXPECT_NEAR(p.y, 2.0f, 1e-5f);
}

// Every operation with a source gives what copying the source and working in place gives, and
// leaves the source alone.
TEST(ZrMatrixTest, SourceOrNullConvention)
{
    struct Row
    {
        const char* name;
        // std::function rather than a plain pointer, because some rows capture the vector or the
        // rotation declared above.
        std::function<void(ZrMatrix*, const ZrMatrix*)> op;
    };
    const TzVector v{1.5f, -2, 0.25f, 0};
    const ZrRotation rot{100, 2000, -30000};
    const Row rows[] = {
        {"Transpose", [](ZrMatrix* r, const ZrMatrix* s) { ZrMatrixTranspose(r, s); }},
        {"UnitRotate", [](ZrMatrix* r, const ZrMatrix* s) { ZrMatrixUnitRotate(r, s); }},
        {"UnitTranslate", [](ZrMatrix* r, const ZrMatrix* s) { ZrMatrixUnitTranslate(r, s); }},
        {"Invert", [](ZrMatrix* r, const ZrMatrix* s) { ZrMatrixInvert(r, s); }},
        {"Translate", [&](ZrMatrix* r, const ZrMatrix* s) { ZrMatrixTranslate(r, &v, s); }},
        {"TranslateXYZ",
         [](ZrMatrix* r, const ZrMatrix* s) { ZrMatrixTranslateXYZ(r, 1, 2, 3, s); }},
        {"TranslateX", [](ZrMatrix* r, const ZrMatrix* s) { ZrMatrixTranslateX(r, 1, s); }},
        {"TranslateY", [](ZrMatrix* r, const ZrMatrix* s) { ZrMatrixTranslateY(r, 2, s); }},
        {"TranslateZ", [](ZrMatrix* r, const ZrMatrix* s) { ZrMatrixTranslateZ(r, 3, s); }},
        {"Scale", [&](ZrMatrix* r, const ZrMatrix* s) { ZrMatrixScale(r, &v, s); }},
        {"ScaleXYZ", [](ZrMatrix* r, const ZrMatrix* s) { ZrMatrixScaleXYZ(r, 1, 2, 3, s); }},
        {"ScaleX", [](ZrMatrix* r, const ZrMatrix* s) { ZrMatrixScaleX(r, 2, s); }},
        {"ScaleY", [](ZrMatrix* r, const ZrMatrix* s) { ZrMatrixScaleY(r, 3, s); }},
        {"ScaleZ", [](ZrMatrix* r, const ZrMatrix* s) { ZrMatrixScaleZ(r, 4, s); }},
        {"RotateX", [](ZrMatrix* r, const ZrMatrix* s) { ZrMatrixRotateX(r, 1234, s); }},
        {"RotateY", [](ZrMatrix* r, const ZrMatrix* s) { ZrMatrixRotateY(r, -4321, s); }},
        {"RotateZ", [](ZrMatrix* r, const ZrMatrix* s) { ZrMatrixRotateZ(r, 99999, s); }},
        {"Rotate", [&](ZrMatrix* r, const ZrMatrix* s) { ZrMatrixRotate(r, &rot, s); }},
        {"RotateXYZ", [](ZrMatrix* r, const ZrMatrix* s) { ZrMatrixRotateXYZ(r, 1, 2, 3, s); }},
        {"RotateZXY", [](ZrMatrix* r, const ZrMatrix* s) { ZrMatrixRotateZXY(r, 1, 2, 3, s); }},
        {"Mul",
         [](ZrMatrix* r, const ZrMatrix* s) {
             // The product has two operands and so no single source; a null source is mapped to
             // the result itself, giving r = r * k like the in-place form of the others.
             const ZrMatrix k = counting();
             ZrMatrixMul(r, s ? s : r, &k);
         }},
    };
    std::mt19937 rng(11);
    const ZrMatrix source = randomMatrix(rng, true);
    for (const Row& row : rows) {
        ZrMatrix inPlace = source;
        row.op(&inPlace, nullptr);
        // Filled with unrelated values, so an operation that mixes the old result into its output
        // would differ from the in-place run.
        ZrMatrix result = counting();
        const ZrMatrix sourceCopy = source;
        row.op(&result, &sourceCopy);
        EXPECT_TRUE(sameBits(result, inPlace)) << row.name;
        EXPECT_TRUE(sameBits(sourceCopy, source)) << row.name << " changed its source";
        // Passing the same address as result and source is a third path: it is neither null nor a
        // separate matrix, yet it must agree with the other two.
        ZrMatrix same = source;
        row.op(&same, &same);
        EXPECT_TRUE(sameBits(same, inPlace)) << row.name << " with result = source";
    }
}

TEST(ZrMatrixTest, InvertAffine)
{
    std::mt19937 rng(5);
    for (int round = 0; round < 50; ++round) {
        ZrMatrix m = randomMatrix(rng, true);
        // Row 3 of the source is ignored.
        ZrMatrix garbage = m;
        // Only the copy handed to the inversion is spoilt. The product below uses the clean m, so
        // it comes out as identity only if the inverse was built as though the bottom row were 0,
        // 0, 0, 1.
        garbage.m[3][0] = 7;
        garbage.m[3][3] = -2;
        ZrMatrix inverse;
        ZrMatrixInvert(&inverse, &garbage);
        EXPECT_EQ(inverse.m[3][0], 0.0f);
        EXPECT_EQ(inverse.m[3][3], 1.0f);
        ZrMatrix product;
        ZrMatrixMul(&product, &m, &inverse);
        // The random matrices are not rotations and some may be nearly singular, which magnifies
        // rounding; the tolerance leaves room for that.
        expectNear(product, ZrMatrix::unit, 2e-3f);
    }
}

TEST(ZrMatrixTest, InvertSingularGivesIdentityWithNegatedTranslation)
{
    // Ordered comparisons with a NaN are false, so the inversion must go ahead only when the
    // determinant is found to be above the threshold. A test for being at or below it would let
    // the NaN through.
    const float nan = std::nanf("");
    struct Row
    {
        const char* name;
        float d0, d1, d2;
    };
    const Row rows[] = {
        {"a zero scale", 2.0f, 0.0f, 3.0f},
        {"determinant exactly 2^-23", _sMath::EPSILON, 1.0f, 1.0f},
        {"determinant below 2^-23", _sMath::EPSILON / 2, 1.0f, 1.0f},
        {"determinant not a number", nan, 1.0f, 1.0f},
    };
    for (const Row& row : rows) {
        // The 3x3 part is diagonal, so its determinant is d0 x d1 x d2 and each row controls it
        // directly. The 9s fill the bottom row, which must come out as 0, 0, 0, 1 in the fallback
        // too.
        const ZrMatrix m =
            fromElements({row.d0, 0, 0, 4, 0, row.d1, 0, -5, 0, 0, row.d2, 6, 9, 9, 9, 9});
        ZrMatrix r;
        ZrMatrixInvert(&r, &m);
        EXPECT_TRUE(sameBits(r, fromElements({1, 0, 0, -4, 0, 1, 0, 5, 0, 0, 1, -6, 0, 0, 0, 1})))
            << row.name << ": " << text(r);
    }
    // Just above the threshold inverts.
    const float above = std::nextafter(_sMath::EPSILON, 1.0f);
    const ZrMatrix m = fromElements({above, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    ZrMatrix r;
    ZrMatrixInvert(&r, &m);
    EXPECT_EQ(r.m[0][0], 1.0f / above);
}

TEST(ZrMatrixTest, PointAndVectorTransforms)
{
    const ZrMatrix m = counting();
    // The two w values differ, 42 in the source and -7 in the result, so it is clear which one
    // survives.
    TzVector p{1, 2, 3, 42};
    TzVector r{0, 0, 0, -7};
    ZrMatrixCalcPoint(&r, &m, &p);
    EXPECT_TRUE(sameBits(r, TzVector{1 + 4 + 9 + 4, 5 + 12 + 21 + 8, 9 + 20 + 33 + 12, -7}))
        << "row 3 unused, w untouched";
    // A vector is a direction, so the translation is left out: 18, 46, 74 for the point becomes
    // 14, 38, 62.
    ZrMatrixCalcVector(&r, &m, &p);
    EXPECT_TRUE(sameBits(r, TzVector{14, 38, 62, -7}));
    // y and z must be computed from the old x. Storing 18 in x too early would change both of the
    // other sums.
    ZrMatrixCalcPoint(&p, &m);
    EXPECT_TRUE(sameBits(p, TzVector{18, 46, 74, 42})) << "in place";
    TzVector d{1, 2, 3, 42};
    ZrMatrixCalcVector(&d, &m);
    EXPECT_TRUE(sameBits(d, TzVector{14, 38, 62, 42}));

    TzVector in[3] = {{1, 0, 0, 1}, {0, 1, 0, 2}, {0, 0, 1, 3}};
    TzVector out[3] = {{9, 9, 9, 9}, {9, 9, 9, 9}, {9, 9, 9, 9}};
    // A count of zero or less must write nothing. Treated as unsigned, -1 would run far past the
    // three elements.
    for (int32_t count : {0, -1, -100}) {
        ZrMatrixCalcPoints(out, &m, count, in);
        ZrMatrixCalcVectors(out, &m, count);
        EXPECT_TRUE(sameBits(out[0], TzVector{9, 9, 9, 9})) << "count " << count;
    }
    ZrMatrixCalcPoints(out, &m, 3, in);
    for (int i = 0; i < 3; ++i) {
        // Starts with the same w as the batch output, because neither form writes it and the
        // comparison covers all four components.
        TzVector one{9, 9, 9, 9};
        ZrMatrixCalcPoint(&one, &m, &in[i]);
        EXPECT_TRUE(sameBits(out[i], one)) << i;
    }
    // The input (0, 1, 0) picks out column 1 of the matrix, which is 2, 6, 10; its w of 2 is the
    // original one.
    ZrMatrixCalcVectors(in, &m, 3);
    EXPECT_TRUE(sameBits(in[1], TzVector{2, 6, 10, 2})) << "batched in place keeps w";
}

TEST(ZrVectorTest, UnitNormalisesOrFallsBack)
{
    TzVector r{0, 0, 0, 5};
    // The length is 5, so the unit vector is (0.6, 0, 0.8).
    const TzVector source{3, 0, 4, 9};
    ZrVectorUnit(&r, &source);
    EXPECT_NEAR(r.x, 0.6f, 1e-7f);
    EXPECT_NEAR(r.z, 0.8f, 1e-7f);
    EXPECT_EQ(r.w, 0.0f) << "a separate source sets w to 0";

    TzVector inPlace{3, 0, 4, 9};
    ZrVectorUnit(&inPlace);
    EXPECT_NEAR(inPlace.x, 0.6f, 1e-7f);
    EXPECT_EQ(inPlace.w, 9.0f) << "in place w stays";

    // A zero vector has no direction, and the function answers with +x instead of dividing by
    // zero.
    TzVector zero{0, 0, 0, 3};
    ZrVectorUnit(&zero);
    EXPECT_TRUE(sameBits(zero, TzVector{1, 0, 0, 3}));
    TzVector replaced{7, 7, 7, 7};
    // Its squared length is about 1e-10, below the limit of 2^-23 (about 1.2e-7), so it takes the
    // fallback. There w stays 7 even with a separate source, unlike the normal path, which clears
    // it.
    const TzVector tiny{1e-5f, 0, 0, 0};
    ZrVectorUnit(&replaced, &tiny);
    EXPECT_TRUE(sameBits(replaced, TzVector{1, 0, 0, 7})) << "the fallback keeps w";

    // Squared length exactly 2^-23: normalised, not replaced.
    const float h = 1.0f / 4096.0f;
    // h is 2^-12, so each square is 2^-24 and the sum is 2^-23 with no rounding. The limit itself
    // still normalises here, whereas in ZrMatrixInvert a determinant equal to the limit counts as
    // singular.
    TzVector edge{h, h, 0, 1};
    ZrVectorUnit(&edge);
    EXPECT_NEAR(edge.x, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(edge.y, std::sqrt(0.5f), 1e-6f);
}

TEST(ZrVectorTest, PlaneNormal)
{
    const TzVector triangle[3] = {{1, 1, 1, 0}, {3, 1, 1, 0}, {1, 4, 1, 0}};
    TzVector n{0, 0, 0, 8};
    // The edges from the first corner are (2, 0, 0) and (0, 3, 0), and their cross product is (0,
    // 0, 6). The result is not normalised and w keeps its 8.
    ZrCollisionGetPlaneNormal2(&n, &triangle[0], &triangle[1], &triangle[2]);
    EXPECT_TRUE(sameBits(n, TzVector{0, 0, 6, 8}))
        << "counter-clockwise seen from +z; twice the area";
    TzVector m{0, 0, 0, 8};
    ZrCollisionGetPlaneNormal(&m, triangle);
    EXPECT_TRUE(sameBits(m, n));
    // Swapping the last two corners reverses the winding, so the normal flips its sign and keeps
    // its length.
    ZrCollisionGetPlaneNormal2(&m, &triangle[0], &triangle[2], &triangle[1]);
    EXPECT_TRUE(sameBits(m, TzVector{0, 0, -6, 8}));
}

namespace layoutmatrixtest {

// Kept at namespace scope because the diagnosis handler is a plain function with no argument
// through which a test could pass its own counter.
int misuseReports = 0;

// Only the number of reports matters to the tests, so the level and the text are dropped.
void countDiagnosis(nuvo::ErrorLevel, const char*)
{
    ++misuseReports;
}

// The current matrix is the top of the engine's one stack; each test starts it afresh.
class OvMatrixTest : public ::testing::Test
{
protected:
    // The count is cleared and the handler installed before the stack is reset, so the tests start
    // from zero with the counter in place.
    void SetUp() override
    {
        misuseReports = 0;
        previous = nuvo::Platform::setDiagnosisHandler(countDiagnosis);
        _sMatrixStack::initialize();
    }
    // The stack is shared by the whole process, so its depth and contents are reset before the
    // saved handler goes back. A test that ends with pushes outstanding then does not affect the
    // next one.
    void TearDown() override
    {
        _sMatrixStack::initialize();
        nuvo::Platform::setDiagnosisHandler(previous);
    }

    nuvo::DiagnosisHandler previous = nullptr;
};

} // namespace layoutmatrixtest

TEST_F(OvMatrixTest, CurrentIsTheEngineStackTop)
{
    // The addresses are compared, not the values: the function hands out the engine's own top
    // entry. After a push it returns the next entry, so a pointer fetched earlier still names the
    // lower level.
    EXPECT_EQ(OvMatrixGetCurrent(), _sMatrixStack::pCurrentMtxStack);
    const ZrMatrix m = counting();
    OvMatrixSet(&m);
    EXPECT_TRUE(sameBits(_sMatrixStack::getCurrent(), m));
    OvMatrixPush();
    EXPECT_EQ(OvMatrixGetCurrent(), &_sMatrixStack::mtx_table[1]);
    EXPECT_TRUE(sameBits(*OvMatrixGetCurrent(), m)) << "the new top starts as a copy";
}

TEST_F(OvMatrixTest, PushUnitPopRestoresBitForBit)
{
    std::mt19937 rng(9);
    const ZrMatrix m = randomMatrix(rng, true);
    OvMatrixSet(&m);
    OvMatrixPush();
    OvMatrixUnit();
    EXPECT_TRUE(sameBits(*OvMatrixGetCurrent(), ZrMatrix::unit));
    // Dirties the pushed level further. The pop must bring back the lower entry, which none of
    // these calls may have written.
    OvMatrixRotateXYZ(1, 2, 3);
    OvMatrixPop();
    EXPECT_TRUE(sameBits(*OvMatrixGetCurrent(), m));
    EXPECT_EQ(misuseReports, 0);
}

TEST_F(OvMatrixTest, MulByIdentityCurrentGivesTheMatrix)
{
    std::mt19937 rng(10);
    const ZrMatrix m = randomMatrix(rng, false);
    // Relies on SetUp leaving identity as the current matrix. The second multiplication starts
    // from m, so it can tell current * k from k * current.
    OvMatrixMul(&m);
    EXPECT_TRUE(sameBits(*OvMatrixGetCurrent(), m));
    const ZrMatrix k = counting();
    OvMatrixMul(&k);
    EXPECT_TRUE(sameBits(*OvMatrixGetCurrent(), referenceProduct(m, k))) << "current = current*m";
}

TEST_F(OvMatrixTest, TranslateMovesAlongTheCurrentAxes)
{
    ZrMatrix m = ZrMatrix::unit;
    ZrMatrixRotateX(&m, 16384); // z axis of m now points along world -y
    // The rotation makes the third column (0, -1, 0) apart from rounding. Moving 5 along it from
    // (1, 0, 0) ends at (1, -5, 0).
    m.m[0][3] = 1;
    OvMatrixSet(&m);
    OvMatrixTranslateXYZ(0, 0, 5);
    TzVector origin{0, 0, 0, 0};
    OvMatrixGetTranslate(&origin);
    EXPECT_NEAR(origin.x, 1.0f, 1e-6f);
    EXPECT_NEAR(origin.y, -5.0f, 1e-5f) << "along m's third column, not world z";
    EXPECT_NEAR(origin.z, 0.0f, 1e-5f);
}

// Each current-matrix function is the library operation on the current matrix in place.
TEST_F(OvMatrixTest, EveryFunctionIsTheLibraryOperationInPlace)
{
    const TzVector v{0.5f, -3, 2, 0};
    const ZrRotation rot{-700, 12000, 40000};
    const ZrMatrix k = counting();
    // Pairs a call that works on the top of the stack with the library call expected to do the
    // same to an ordinary matrix.
    struct Row
    {
        const char* name;
        std::function<void()> current;
        std::function<void(ZrMatrix*)> library;
    };
    const Row rows[] = {
        {"Mul", [&] { OvMatrixMul(&k); }, [&](ZrMatrix* m) { ZrMatrixMul(m, &k); }},
        {"Translate", [&] { OvMatrixTranslate(&v); },
         [&](ZrMatrix* m) { ZrMatrixTranslate(m, &v); }},
        {"TranslateXYZ", [] { OvMatrixTranslateXYZ(1, 2, 3); },
         [](ZrMatrix* m) { ZrMatrixTranslateXYZ(m, 1, 2, 3); }},
        {"TranslateX", [] { OvMatrixTranslateX(4); },
         [](ZrMatrix* m) { ZrMatrixTranslateX(m, 4); }},
        {"TranslateY", [] { OvMatrixTranslateY(5); },
         [](ZrMatrix* m) { ZrMatrixTranslateY(m, 5); }},
        {"TranslateZ", [] { OvMatrixTranslateZ(6); },
         [](ZrMatrix* m) { ZrMatrixTranslateZ(m, 6); }},
        {"Scale", [&] { OvMatrixScale(&v); }, [&](ZrMatrix* m) { ZrMatrixScale(m, &v); }},
        {"ScaleXYZ", [] { OvMatrixScaleXYZ(1, 2, 3); },
         [](ZrMatrix* m) { ZrMatrixScaleXYZ(m, 1, 2, 3); }},
        {"ScaleX", [] { OvMatrixScaleX(4); }, [](ZrMatrix* m) { ZrMatrixScaleX(m, 4); }},
        {"ScaleY", [] { OvMatrixScaleY(5); }, [](ZrMatrix* m) { ZrMatrixScaleY(m, 5); }},
        {"ScaleZ", [] { OvMatrixScaleZ(6); }, [](ZrMatrix* m) { ZrMatrixScaleZ(m, 6); }},
        {"Rotate", [&] { OvMatrixRotate(&rot); }, [&](ZrMatrix* m) { ZrMatrixRotate(m, &rot); }},
        {"RotateXYZ", [] { OvMatrixRotateXYZ(7, 8, 9); },
         [](ZrMatrix* m) { ZrMatrixRotateXYZ(m, 7, 8, 9); }},
        {"RotateX", [] { OvMatrixRotateX(1000); }, [](ZrMatrix* m) { ZrMatrixRotateX(m, 1000); }},
        {"RotateY", [] { OvMatrixRotateY(-2000); }, [](ZrMatrix* m) { ZrMatrixRotateY(m, -2000); }},
        {"RotateZ", [] { OvMatrixRotateZ(70000); }, [](ZrMatrix* m) { ZrMatrixRotateZ(m, 70000); }},
        {"Unit", [] { OvMatrixUnit(); }, [](ZrMatrix* m) { ZrMatrixInit(m); }},
    };
    std::mt19937 rng(12);
    const ZrMatrix start = randomMatrix(rng, true);
    for (const Row& row : rows) {
        // Setting the matrix overwrites the top in place, so the rows do not build on each other
        // and no push or pop is needed.
        OvMatrixSet(&start);
        row.current();
        ZrMatrix expected = start;
        row.library(&expected);
        EXPECT_TRUE(sameBits(*OvMatrixGetCurrent(), expected)) << row.name;
    }

    OvMatrixSet(&k);
    TzVector in[2] = {{1, 2, 3, 4}, {-1, 0, 5, 6}};
    // w is left as it was: both sides start alike.
    TzVector out[2] = {{0, 0, 0, 9}, {0, 0, 0, 9}}, expected[2] = {{0, 0, 0, 9}, {0, 0, 0, 9}};
    OvMatrixCalcPoints(out, 2, in);
    ZrMatrixCalcPoints(expected, &k, 2, in);
    // Comparing the last element shows that the batch ran to its end.
    EXPECT_TRUE(sameBits(out[1], expected[1]));
    OvMatrixCalcVectors(out, 2, in);
    ZrMatrixCalcVectors(expected, &k, 2, in);
    EXPECT_TRUE(sameBits(out[1], expected[1]));
    // Both copies start from the same input, so w agrees as well. They are reused as outputs for
    // the vector calls, where a separate source is given.
    TzVector one = in[0], two = in[0];
    OvMatrixCalcPoint(&one);
    ZrMatrixCalcPoint(&two, &k);
    EXPECT_TRUE(sameBits(one, two));
    OvMatrixCalcVector(&one, &in[1]);
    ZrMatrixCalcVector(&two, &k, &in[1]);
    EXPECT_TRUE(sameBits(one, two));
}

TEST_F(OvMatrixTest, PushesPastSixteenAndPopsBelowTheBaseAreRefused)
{
    const ZrMatrix m = counting();
    // The base is entry 0, so fifteen pushes reach entry 15, the last of sixteen. None of them may
    // be reported.
    for (int i = 0; i < 15; ++i)
        OvMatrixPush();
    EXPECT_EQ(_sMatrixStack::mtx_stack_count, 15);
    EXPECT_EQ(misuseReports, 0);
    // The top is given recognisable contents, so a refused push that still copied or cleared
    // something would be noticed.
    OvMatrixSet(&m);
    OvMatrixPush();
    EXPECT_EQ(misuseReports, 1) << "a 16th push is diagnosed";
    EXPECT_EQ(_sMatrixStack::mtx_stack_count, 15);
    EXPECT_EQ(OvMatrixGetCurrent(), &_sMatrixStack::mtx_table[15]) << "and refused";
    EXPECT_TRUE(sameBits(*OvMatrixGetCurrent(), m));

    // Fifteen pops undo the fifteen pushes that were accepted. Had the refused one been counted,
    // this would stop at entry 1 instead of the base.
    for (int i = 0; i < 15; ++i)
        OvMatrixPop();
    EXPECT_EQ(OvMatrixGetCurrent(), &_sMatrixStack::mtx_table[0]);
    OvMatrixPop();
    EXPECT_EQ(misuseReports, 2) << "a pop below the base is diagnosed";
    EXPECT_EQ(OvMatrixGetCurrent(), &_sMatrixStack::mtx_table[0]) << "and refused";
}
