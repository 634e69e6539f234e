/*
 * Checks quaternion products, conversion to and from rotation matrices, and spherical
 * interpolation. Small helpers build quaternions from an axis and an angle and turn the matrix
 * setters into functions that return values, so a test can compose them in one expression. Because
 * q and -q describe the same rotation, some checks compare rotations instead of components. The
 * interpolation tests cover known angles, the choice of the shorter arc, and inputs so close that
 * the spherical formula would divide by nearly zero.
 */
#include <cmath>

#include "tests/engine/math/MathTestUtil.h"

using namespace mathtest;

namespace {

// The axis is taken by value, so normalising it leaves the caller's vector alone; it must not be
// zero. The half angle goes into the components, scalar last: a quarter turn about z gives (0, 0,
// 0.7071, 0.7071).
_sQuaternion axisAngle(_sVector3d axis, float angle)
{
    axis.normalize();
    const float s = std::sin(angle / 2.0f);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle / 2.0f)};
}

_sMatrix34 rotation(const _sQuaternion& q)
{
    _sMatrix34 m;
    m.setRotationQuaternion(q);
    return m;
}

_sQuaternion fromMatrix(const _sMatrix34& m)
{
    _sQuaternion q;
    q.setRotationMatrix(m);
    return q;
}

} // namespace

TEST(Quaternion, Product)
{
    const _sQuaternion q{0.1f, -0.2f, 0.3f, 0.9f};
    // The identity has to work on both sides. q is not of unit length here (its squared length is
    // 0.95), which the product does not require.
    EXPECT_EQ(_sQuaternion::unit * q, q);
    EXPECT_EQ(q * _sQuaternion::unit, q);
    // A half turn twice: (0, 0, 0, -1), the same rotation as unit.
    const _sQuaternion y{0, 1, 0, 0};
    EXPECT_EQ(y * y, (_sQuaternion{0, 0, 0, -1}));
    EXPECT_TRUE(sameRotation(y * y, _sQuaternion::unit));
    // Hamilton order: i*j = k, j*i = -k.
    EXPECT_EQ((_sQuaternion{1, 0, 0, 0}) * (_sQuaternion{0, 1, 0, 0}), (_sQuaternion{0, 0, 1, 0}));
    EXPECT_EQ((_sQuaternion{0, 1, 0, 0}) * (_sQuaternion{1, 0, 0, 0}), (_sQuaternion{0, 0, -1, 0}));
    EXPECT_FLOAT_EQ(q.dot(q), 0.01f + 0.04f + 0.09f + 0.81f);
}

TEST(Quaternion, ProductMatrixIsMatrixOfPTimesMatrixOfQ)
{
    const _sQuaternion p = axisAngle({1, 2, 3}, 0.7f);
    const _sQuaternion q = axisAngle({-2, 0.5f, 1}, 1.9f);
    // q applies first, p second.
    EXPECT_TRUE(nearMatrix(rotation(p * q), rotation(p) * rotation(q), 1e-6f));
    // The same order seen on a vector: rotating by q and then by p must equal one rotation by p *
    // q.
    const _sVector3d v{0.3f, -1.2f, 2.0f};
    EXPECT_TRUE(near(rotation(p * q).transformVector(v),
                     rotation(p).transformVector(rotation(q).transformVector(v))));
}

TEST(Quaternion, FromMatrixBranches)
{
    // With a trace that is not positive, the largest diagonal element picks the component taken
    // from a square root. For the half turn about y that is sqrt(1 + 1 + 1 + 1) / 2 = 1. The tie
    // row gives sqrt(1 + 1/3) / 2 = 0.57735 for x; its matrix is no rotation, so the result is not
    // of unit length.
    struct Case
    {
        const char* name;
        _sMatrix34 m;
        _sQuaternion expected;
    } const cases[] = {
        {"identity, trace branch", _sMatrix34::unit, {0, 0, 0, 1}},
        {"half turn about y: trace -1, largest diagonal m11",
         {{{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}}},
         {0, 1, 0, 0}},
        {"half turn about x: largest diagonal m00",
         {{{1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}}},
         {1, 0, 0, 0}},
        {"half turn about z: largest diagonal m22",
         {{{-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}}},
         {0, 0, 1, 0}},
        // A three-way tie on the diagonal keeps index 0: x takes the square root, y and z the
        // (zero) off-diagonal sums.
        {"diagonal tie goes to m00",
         {{{-1.0f / 3, 0, 0, 0}, {0, -1.0f / 3, 0, 0}, {0, 0, -1.0f / 3, 0}}},
         {0.57735026f, 0, 0, 0}},
        {"translation is ignored", {{{1, 0, 0, 5}, {0, 1, 0, 6}, {0, 0, 1, 7}}}, {0, 0, 0, 1}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(near(fromMatrix(c.m), c.expected)) << c.name;
}

TEST(Quaternion, MatrixRoundTripGivesTheSameRotation)
{
    struct Case
    {
        const char* name;
        _sVector3d axis;
        float angle;
    } const cases[] = {
        {"small turn about z", {0, 0, 1}, 0.1f},
        {"quarter turn about x", {1, 0, 0}, _sMath::PI / 2},
        {"oblique, trace negative", {1, 2, 3}, 2.5f},
        {"near half turn, y largest", {0.1f, 1, -0.2f}, 3.1f},
        {"near half turn, z largest", {0.2f, -0.1f, 1}, 3.0f},
        {"full turn minus a bit", {-1, 1, 1}, 6.0f},
    };
    for (const Case& c : cases) {
        const _sQuaternion q = axisAngle(c.axis, c.angle);
        // A matrix cannot tell q from -q, so the conversion may return either. The row with angle
        // 6 starts from a negative w, as cos(3) is about -0.99.
        EXPECT_TRUE(sameRotation(fromMatrix(rotation(q)), q, 2e-6f)) << c.name;
    }
}

TEST(Quaternion, SlerpOfItselfAndOfItsNegativeReturnsTheInput)
{
    const _sQuaternion q = axisAngle({1, -1, 2}, 1.2f);
    const _sQuaternion negated{-q.x, -q.y, -q.z, -q.w};
    // Linear branch: (1 - t)*q + t*q, exact at t = 0.5.
    EXPECT_EQ(_sQuaternion::slerp(q, q, 0.5f), q);
    // The dot product is -1 here. Blending without first negating one input would give a zero
    // quaternion at t = 0.5.
    EXPECT_EQ(_sQuaternion::slerp(q, negated, 0.5f), q);
    // At 0.3 and 0.8 the weights and products are rounded, hence a tolerance in place of exact
    // equality.
    EXPECT_TRUE(near(_sQuaternion::slerp(q, q, 0.3f), q));
    EXPECT_TRUE(near(_sQuaternion::slerp(q, negated, 0.8f), q));
}

TEST(Quaternion, SlerpValues)
{
    const _sQuaternion quarterZ{0, 0, 0.7071068f, 0.7071068f};
    // Quaternions hold half angles, so 45 degrees about z appears as sin and cos of 22.5 degrees:
    // 0.38268 and 0.92388. A quarter of the way is 22.5 degrees, stored as those of 11.25.
    struct Case
    {
        const char* name;
        _sQuaternion a, b;
        float t;
        _sQuaternion expected;
    } const cases[] = {
        {"half way to a quarter turn is 45 degrees",
         _sQuaternion::unit,
         quarterZ,
         0.5f,
         {0, 0, 0.3826834f, 0.9238795f}},
        {"t = 0 gives a", _sQuaternion::unit, quarterZ, 0.0f, _sQuaternion::unit},
        {"t = 1 gives b", _sQuaternion::unit, quarterZ, 1.0f, quarterZ},
        {"a quarter of the way",
         _sQuaternion::unit,
         quarterZ,
         0.25f,
         {0, 0, 0.1950903f, 0.9807853f}},
        // b on the far hemisphere: the shorter arc runs to -b.
        {"shorter arc to -b",
         _sQuaternion::unit,
         {0, 0, -0.7071068f, -0.7071068f},
         0.5f,
         {0, 0, 0.3826834f, 0.9238795f}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(near(_sQuaternion::slerp(c.a, c.b, c.t), c.expected, 2e-7f)) << c.name;

    _sQuaternion r;
    // The member form must give exactly the same components as the static one.
    r.setSlerp(_sQuaternion::unit, quarterZ, 0.5f);
    EXPECT_EQ(r, _sQuaternion::slerp(_sQuaternion::unit, quarterZ, 0.5f));
}

TEST(Quaternion, SlerpWithRolesExchangedIsTheSameRotation)
{
    // The dot product of these two is about 0.57, far from 1, so the spherical formula is used and
    // not the linear branch.
    const _sQuaternion from = axisAngle({0, 1, 0}, 0.4f);
    const _sQuaternion to = axisAngle({1, 1, 0}, 2.2f);
    for (float t : {0.1f, 0.35f, 0.5f, 0.9f})
        EXPECT_TRUE(sameRotation(_sQuaternion::slerp(from, to, t),
                                 _sQuaternion::slerp(to, from, 1.0f - t), 1e-6f))
            << "t = " << t;
}

TEST(Quaternion, SlerpNeverLeavesTheUnitSphereOrGoesNaN)
{
    // Nearly equal inputs (1 - c just above and below fEpsilon) and a dot product rounded
    // above 1 must all stay finite and of unit length.
    const _sQuaternion a = axisAngle({0, 0, 1}, 0.0f);
    // Before rounding, 1 - c is about angle^2 / 8: 3e-8 for 5e-4 and 1.25e-7 for 1e-3, against an
    // fEpsilon of 2^-23, about 1.19e-7.
    for (float angle : {0.0f, 1e-4f, 4e-4f, 5e-4f, 1e-3f}) {
        const _sQuaternion b = axisAngle({0, 0, 1}, angle);
        const _sQuaternion r = _sQuaternion::slerp(a, b, 0.5f);
        // A NaN or an infinity in one component makes the sum non-finite, so a single test covers
        // all four.
        EXPECT_TRUE(std::isfinite(r.x + r.y + r.z + r.w)) << angle;
        EXPECT_NEAR(r.dot(r), 1.0f, 1e-6f) << angle;
    }
    // The dot product of this value with itself exceeds 1, where acos would return NaN.
    const _sQuaternion over{0, 0, 0, 1.0000001f};
    const _sQuaternion r = _sQuaternion::slerp(over, over, 0.25f);
    EXPECT_TRUE(std::isfinite(r.w));
}
