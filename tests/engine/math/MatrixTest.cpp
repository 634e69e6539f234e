/*
 * Checks the 3x4 and 4x4 matrices: constants, products, transforms built from quaternions and
 * scale, and inverses. Matrices act on column vectors, with the translation in column 3, and a 3x4
 * matrix counts as having the bottom row (0, 0, 0, 1). Comparisons are exact where the arithmetic
 * has no rounding or two routes must agree bit for bit, and use a tolerance elsewhere. Many tests
 * also pass an operand as the destination, since the operations must work in place.
 */
#include <cmath>

#include "tests/engine/math/MathTestUtil.h"

using namespace mathtest;

namespace {

// Small whole numbers keep each product and sum exact in float, so the products can be compared
// with EXPECT_EQ. As all elements differ, swapped operands or indices give another result.
const _sMatrix44 kA44{{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}};
const _sMatrix44 kB44{{{17, 18, 19, 20}, {21, 22, 23, 24}, {25, 26, 27, 28}, {29, 30, 31, 32}}};
const _sMatrix34 kA34{{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}}};
const _sMatrix34 kB34{{{17, 18, 19, 20}, {21, 22, 23, 24}, {25, 26, 27, 28}}};

// A rotation with a non-trivial translation and non-integer elements.
_sMatrix34 someTransform()
{
    // The arguments are translation, rotation quaternion and scale. The quaternion is (1, 2, 3, 4)
    // divided by the square root of 30, so its length is 1 up to rounding.
    _sMatrix34 m;
    m.setTransform({1.5f, -2.0f, 0.25f}, {0.1825742f, 0.3651484f, 0.5477226f, 0.7302967f},
                   {1.0f, 2.0f, 0.5f});
    return m;
}

_sMatrix44 diag44(float a, float b, float c, float d)
{
    return {{{a, 0, 0, 0}, {0, b, 0, 0}, {0, 0, c, 0}, {0, 0, 0, d}}};
}

} // namespace

TEST(MatrixConstants, UnitAndZero)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(_sMatrix34::unit.m[i][j], i == j ? 1.0f : 0.0f);
            EXPECT_EQ(_sMatrix34::zero.m[i][j], 0.0f);
        }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(_sMatrix44::unit.m[i][j], i == j ? 1.0f : 0.0f);
            EXPECT_EQ(_sMatrix44::zero.m[i][j], 0.0f);
        }
}

TEST(MatrixProduct, LiteralProducts)
{
    // Row times column: the first element is 1*17 + 2*21 + 3*25 + 4*29 = 250.
    const _sMatrix44 ab{{{250, 260, 270, 280},
                         {618, 644, 670, 696},
                         {986, 1028, 1070, 1112},
                         {1354, 1412, 1470, 1528}}};
    // With the implied bottom row the first element loses its fourth term, 17 + 42 + 75 = 134, and
    // the last column gains the left translation, 20 + 48 + 84 + 4 = 156.
    const _sMatrix44 aB34{
        {{134, 140, 146, 156}, {386, 404, 422, 448}, {638, 668, 698, 740}, {890, 932, 974, 1032}}};
    const _sMatrix34 a34b34{{{134, 140, 146, 156}, {386, 404, 422, 448}, {638, 668, 698, 740}}};

    _sMatrix44 r;
    EXPECT_EQ(r.setMul(kA44, kB44), ab);
    EXPECT_EQ(kA44 * kB44, ab);
    EXPECT_EQ(r.setMul(kA44, kB34), aB34) << "3x4 right operand takes the row (0, 0, 0, 1)";
    _sMatrix34 r34;
    EXPECT_EQ(r34.setMul(kA34, kB34), a34b34);
    EXPECT_EQ(kA34 * kB34, a34b34);

    // The 4x4 product of two 3x4 matrices has row 3 = (0, 0, 0, 1) whatever was there before.
    r = kB44;
    // r held 29 to 32 in its bottom row, so a product that wrote only three rows would leave those
    // values visible.
    r.setMul(kA34, kB34);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(r.m[i][j], a34b34.m[i][j]);
    EXPECT_EQ(r.m[3][0], 0.0f);
    EXPECT_EQ(r.m[3][1], 0.0f);
    EXPECT_EQ(r.m[3][2], 0.0f);
    EXPECT_EQ(r.m[3][3], 1.0f);
}

TEST(MatrixProduct, UnitIsNeutralExactly)
{
    const _sMatrix34 m = someTransform();
    _sMatrix34 r;
    // Multiplying by 1 and adding zeros does not round, so even these non-integer elements must
    // come back equal.
    EXPECT_EQ(r.setMul(_sMatrix34::unit, m), m);
    EXPECT_EQ(r.setMul(m, _sMatrix34::unit), m);
    _sMatrix44 m44;
    m44.set(m);
    // A product that took the bottom row for (0, 0, 0, 1) would lose this value.
    m44.m[3][0] = 0.5f; // a projective row
    _sMatrix44 r44;
    EXPECT_EQ(r44.setMul(_sMatrix44::unit, m44), m44);
    EXPECT_EQ(r44.setMul(m44, _sMatrix44::unit), m44);
}

TEST(MatrixProduct, ResultMayBeEitherOperand)
{
    const _sMatrix34 m = someTransform();
    const _sMatrix34 mm = m * m;
    _sMatrix34 x = m;
    // Both operands are the destination. A product that stored elements while still reading its
    // inputs would use new values in later sums.
    x.setMul(x, x);
    EXPECT_EQ(x, mm) << "setMul(m, m) into m";

    // The left and right cases are tested apart because overwriting a row harms the left operand
    // differently from the right one.
    x = kA34;
    x.setMul(x, kB34);
    EXPECT_EQ(x, kA34 * kB34) << "result is the left operand";
    x = kB34;
    x.setMul(kA34, x);
    EXPECT_EQ(x, kA34 * kB34) << "result is the right operand";

    _sMatrix44 y = kA44;
    y.setMul(y, kB44);
    EXPECT_EQ(y, kA44 * kB44);
    y = kB44;
    y.setMul(kA44, y);
    EXPECT_EQ(y, kA44 * kB44);
    y = kA44;
    y.setMul(y, y);
    EXPECT_EQ(y, kA44 * kA44);
    y = kA44;
    // The mixed form, 4x4 times 3x4, must also allow its left operand as the destination.
    y.setMul(y, kB34);
    _sMatrix44 expected;
    EXPECT_EQ(y, expected.setMul(kA44, kB34));
}

TEST(MatrixProduct, TranslationAndRotationOrder)
{
    const _sMatrix34 ta = translation(1, 2, 3), tb = translation(-4, 0.5f, 10);
    // Translations add, and these sums are exact: 1 - 4 = -3, 2 + 0.5 = 2.5, 3 + 10 = 13.
    EXPECT_EQ((ta * tb).getTranslation(), (_sVector3d{-3, 2.5f, 13}));

    _sMatrix34 r;
    r.setRotationQuaternion({0, 0, 0.7071068f, 0.7071068f}); // quarter turn about z
    // The right factor acts first. ta * r rotates and then moves, so its translation is still (1,
    // 2, 3); r * ta moves first, and the quarter turn takes that offset to (-2, 1, 3).
    const _sMatrix34 tr = ta * r;
    const _sMatrix34 rt = r * ta;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(tr.m[i][j], r.m[i][j]) << "setMul(T, R) keeps R's columns";
            EXPECT_EQ(rt.m[i][j], r.m[i][j]);
        }
    EXPECT_EQ(tr.getTranslation(), (_sVector3d{1, 2, 3}));
    EXPECT_TRUE(near(rt.getTranslation(), r.transformVector({1, 2, 3})))
        << "setMul(R, T) puts R*t in column 3";
    EXPECT_TRUE(near(rt.getTranslation(), {-2, 1, 3}));
}

TEST(MatrixProduct, PreMultipliesFromTheLeft)
{
    _sMatrix44 x = kA44;
    x.pre(kB44);
    EXPECT_EQ(x, kB44 * kA44) << "pre(m) gives m*x";
    _sMatrix44 y;
    y.setMul(kA44, kB44);
    EXPECT_EQ(y, kA44 * kB44) << "setMul(x, m) gives x*m";
    // Guards the test itself: if both orders gave the same matrix, the two checks above would not
    // tell pre from setMul.
    EXPECT_FALSE(x == y);
}

TEST(Matrix34, TransformPointAndDirection)
{
    // A quarter turn about z followed by a move of (1, 2, 3). The point (1, 0, 0) turns to (0, 1,
    // 0) and lands on (1, 3, 3), while a direction ignores column 3 and stays (0, 1, 0).
    const _sMatrix34 m{{{0, -1, 0, 1}, {1, 0, 0, 2}, {0, 0, 1, 3}}};
    EXPECT_EQ(m.transformPoint({1, 0, 0}), (_sVector3d{1, 3, 3}));
    EXPECT_EQ(m.transformVector({1, 0, 0}), (_sVector3d{0, 1, 0}));
    _sMatrix44 m44;
    m44.set(m);
    // w = 1 brings in the translation and passes through unchanged, which gives the same point as
    // transformPoint.
    EXPECT_EQ(m44.transform({1, 0, 0, 1}), (_sVector4d{1, 3, 3, 1}));
}

TEST(Matrix34, RotationFromQuaternion)
{
    _sMatrix34 m = _sMatrix34::zero;
    // Leaves a stale translation behind, which setRotationQuaternion has to clear.
    m.setTranslation({7, 8, 9});
    m.setRotationQuaternion({0, 0, 0.70710678f, 0.70710678f});
    const _sMatrix34 expected{{{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}}};
    EXPECT_TRUE(nearMatrix(m, expected, 1e-6f)) << "translation column is cleared too";
    EXPECT_EQ(m.setRotationQuaternion(_sQuaternion::unit), _sMatrix34::unit);
    // No normalisation: a quaternion of length 2 scales.
    m.setRotationQuaternion({0, 0, 0, 2});
    // The diagonal is 1 minus twice the squares of two of x, y and z, without w. With these three
    // at zero, w = 2 still gives unit.
    EXPECT_EQ(m, _sMatrix34::unit);
    m.setRotationQuaternion({2, 0, 0, 0});
    // 1 - 2 * (2*2 + 0*0) = -7; a normalised quaternion would give -1.
    EXPECT_EQ(m.m[1][1], -7.0f);
}

TEST(Matrix34, RotationAboutY)
{
    _sMatrix34 m;
    // A quarter turn about y takes +z to +x and +x to -z, which fixes the sign of the angle. The
    // tolerance covers PI being rounded to float.
    m.setRotationY(_sMath::PI / 2);
    EXPECT_TRUE(near(m.transformVector(_sVector3d::unitPZ), _sVector3d::unitPX, 1e-6f));
    EXPECT_TRUE(near(m.transformVector(_sVector3d::unitPX), _sVector3d::unitNZ, 1e-6f));
    EXPECT_EQ(m.getTranslation(), _sVector3d::zero);
    // The same convention as the quaternion formula.
    const float angle = 0.8f;
    m.setRotationY(angle);
    _sMatrix34 q;
    // A rotation quaternion holds the sine and cosine of half the angle, with the axis here along
    // y.
    q.setRotationQuaternion({0, std::sin(angle / 2), 0, std::cos(angle / 2)});
    EXPECT_TRUE(nearMatrix(m, q, 1e-6f));
    // The half turn built from PI.
    m.setRotationY(_sMath::PI);
    EXPECT_TRUE(nearMatrix(m, {{{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}}}, 1e-6f));
}

TEST(Matrix34, TransformIsTranslationRotationScale)
{
    const _sVector3d t{1, -2, 3}, s{2, 3, 0.5f};
    const _sQuaternion q{0.2f, -0.4f, 0.4f, 0.8f}; // unit length
    _sMatrix34 m;
    m.setTransform(t, q, s);
    _sMatrix34 r, scale = _sMatrix34::unit;
    r.setRotationQuaternion(q);
    // Scale is the rightmost factor in the product below, so it acts first, along the axes before
    // rotation. With three different factors, applying it after the rotation would give another
    // matrix.
    scale.m[0][0] = s.x;
    scale.m[1][1] = s.y;
    scale.m[2][2] = s.z;
    EXPECT_TRUE(nearMatrix(m, translation(t.x, t.y, t.z) * r * scale, 1e-6f));
}

TEST(Matrix34, AffineInverse)
{
    // The elements of the regular cases are powers of two or small integers, so their inverses are
    // exact. The inverse translation is the inverted linear part times -t: for the quarter turn,
    // (1, 2, 3) becomes (-2, 1, -3).
    struct Case
    {
        const char* name;
        // A singular linear part is replaced by the identity and the translation is still negated,
        // so setInverse yields a usable matrix without signalling failure. The last case has a
        // determinant of exactly 1/8388608, which pins the boundary itself to the singular side.
        _sMatrix34 m, expected;
    } const cases[] = {
        {"quarter turn about z with translation",
         {{{0, -1, 0, 1}, {1, 0, 0, 2}, {0, 0, 1, 3}}},
         {{{0, 1, 0, -2}, {-1, 0, 0, 1}, {0, 0, 1, -3}}}},
        {"scale and translation",
         {{{2, 0, 0, 2}, {0, 4, 0, 4}, {0, 0, 8, 8}}},
         {{{0.5f, 0, 0, -1}, {0, 0.25f, 0, -1}, {0, 0, 0.125f, -1}}}},
        {"zero matrix gives the identity", _sMatrix34::zero, _sMatrix34::unit},
        {"singular linear part: pure translation by -t",
         {{{1, 2, 3, 1}, {2, 4, 6, 2}, {0, 0, 1, 3}}},
         {{{1, 0, 0, -1}, {0, 1, 0, -2}, {0, 0, 1, -3}}}},
        {"determinant at the threshold counts as singular",
         {{{1.0f / 8388608.0f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}},
         _sMatrix34::unit},
    };
    for (const Case& c : cases) {
        _sMatrix34 r;
        r.setInverse(c.m);
        EXPECT_EQ(r, c.expected) << c.name;
        // In place.
        _sMatrix34 self = c.m;
        // The source is overwritten here, so its elements must be read before they are replaced,
        // also when the matrix is singular.
        self.setInverse(self);
        EXPECT_EQ(self, c.expected) << c.name << ", in place";
    }

    const _sMatrix34 m = someTransform();
    _sMatrix34 inv;
    inv.setInverse(m);
    // Both orders are checked, since each product combines the rounding errors differently.
    EXPECT_TRUE(nearMatrix(m * inv, _sMatrix34::unit, 1e-6f));
    EXPECT_TRUE(nearMatrix(inv * m, _sMatrix34::unit, 1e-6f));

    _sMatrix34 rot;
    // Must equal the linear part of setInverse exactly, with column 3 zero. As m also scales by 1,
    // 2 and 0.5, a plain transpose would not match.
    rot.setInverseRotation(m);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rot.m[i][3], 0.0f);
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(rot.m[i][j], inv.m[i][j]);
    }
}

TEST(Matrix44, InverseOfDiagonalAndMirror)
{
    // The mirror and the row exchange both have determinant -1, so a singularity test that forgot
    // the sign would refuse them. In the row exchange the first diagonal element is 0, so
    // elimination cannot start without swapping rows.
    struct Case
    {
        const char* name;
        _sMatrix44 m, expected;
    } const cases[] = {
        {"diag(2, 4, 8, 1)", diag44(2, 4, 8, 1), diag44(0.5f, 0.25f, 0.125f, 1)},
        {"mirror, d = -1", diag44(-1, 1, 1, 1), diag44(-1, 1, 1, 1)},
        {"row exchange needed",
         {{{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
         {{{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.m.getInverse44(), c.expected) << c.name << ", by value";
        _sMatrix44 r;
        EXPECT_EQ(r.setInverse44(c.m), c.expected) << c.name << ", setInverse44";
        _sMatrix44 out;
        EXPECT_TRUE(c.m.getInverse44(out)) << c.name;
        EXPECT_EQ(out, c.expected) << c.name << ", getInverse44(out)";
        r = c.m;
        // Elimination must not depend on the source staying intact while the result is stored.
        r.setInverse44(r);
        EXPECT_EQ(r, c.expected) << c.name << ", in place";
    }
}

TEST(Matrix44, InverseOfGeneralMatrices)
{
    // A perspective projection times a view: needs pivoting and has a projective row.
    const _sMatrix44 projection{
        {{1.2f, 0, 0, 0}, {0, 1.6f, 0, 0}, {0, 0, -1.002f, -2.002f}, {0, 0, -1, 0}}};
    _sMatrix44 viewProjection;
    // Besides the projective row this brings rotation and scale into the matrix, so few elements
    // are zero.
    viewProjection.setMul(projection, someTransform());
    const _sMatrix44 affine{{{2, 0, 0, 1}, {0, 3, 0, 2}, {0, 0, 4, 3}, {0, 0, 0, 1}}};
    // The inverse translation is -t divided by the scale: -1/2, -2/3 and -3/4.
    const _sMatrix44 affineInverse{
        {{0.5f, 0, 0, -0.5f}, {0, 1.0f / 3, 0, -2.0f / 3}, {0, 0, 0.25f, -0.75f}, {0, 0, 0, 1}}};
    EXPECT_TRUE(nearMatrix(affine.getInverse44(), affineInverse, 1e-6f));
    const _sMatrix44* const invertible[] = {&projection, &viewProjection, &affine};
    for (const _sMatrix44* m : invertible) {
        _sMatrix44 inv;
        // ASSERT ends the test on failure, because the products below mean nothing without an
        // inverse.
        ASSERT_TRUE(m->getInverse44(inv));
        EXPECT_TRUE(nearMatrix(*m * inv, _sMatrix44::unit, 2e-6f));
        EXPECT_TRUE(nearMatrix(inv * *m, _sMatrix44::unit, 2e-6f));
        // Exact equality, not nearness: the form with a result argument and the one by value must
        // compute the same elements.
        EXPECT_EQ(inv, m->getInverse44()) << "the three forms share one method";
    }
}

TEST(Matrix44, SingularMatrices)
{
    struct Case
    {
        const char* name;
        _sMatrix44 m;
        // Tells apart the two failure rules: getInverse44(out) and setInverse44 refuse all these
        // matrices, while the by-value form refuses those whose determinant is exactly zero. In
        // the third case row 2 is the sum of rows 0 and 1, so elimination reaches 0 without
        // rounding.
        bool byValueInverts;
    } const cases[] = {
        {"zero row", {{{1, 2, 3, 4}, {0, 0, 0, 0}, {5, 6, 7, 9}, {1, 0, 0, 1}}}, false},
        {"all zero", _sMatrix44::zero, false},
        {"rank two, exact zero pivot",
         {{{1, 0, 0, 0}, {0, 1, 0, 0}, {1, 1, 0, 0}, {0, 0, 0, 1}}},
         false},
        // |d| = 1e-8: below EPSILON but not zero; only the by-value form inverts it.
        {"tiny determinant", diag44(0.01f, 0.01f, 0.01f, 0.01f), true},
    };
    for (const Case& c : cases) {
        // Filled with other values first, so the unit matrix found afterwards must have been
        // written by the failed call.
        _sMatrix44 out = kB44;
        EXPECT_FALSE(c.m.getInverse44(out)) << c.name;
        EXPECT_EQ(out, _sMatrix44::unit) << c.name << ": a failed inversion yields unit";
        _sMatrix44 r = kB44;
        // setInverse44 has no success flag, so a caller sees a failure only as unit, which is also
        // the valid inverse of unit.
        EXPECT_EQ(r.setInverse44(c.m), _sMatrix44::unit) << c.name;
        const _sMatrix44 byValue = c.m.getInverse44();
        // Inverting 0.01 gives 100; the wider tolerance allows for 0.01 not being exact in float.
        if (c.byValueInverts)
            EXPECT_TRUE(nearMatrix(byValue, diag44(100, 100, 100, 100), 1e-3f)) << c.name;
        else
            EXPECT_EQ(byValue, _sMatrix44::unit) << c.name;
    }
}
