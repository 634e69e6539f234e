/*
 * Gives the math tests shared printing, float bit conversion and comparison within a tolerance.
 * The comparisons return a googletest AssertionResult, so EXPECT_TRUE around them shows both
 * values on failure; they format these with PrintToString, which ends up in the PrintTo overloads
 * here.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>

#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sMatrix44.h"
#include "engine/scene/math/sQuaternion.h"
#include "engine/scene/math/sVector2d.h"
#include "engine/scene/math/sVector3d.h"
#include "engine/scene/math/sVector4d.h"

// Readable failure messages for the math types.
namespace _sSerial {
// googletest finds PrintTo by argument-dependent lookup, so these overloads must stay in the
// namespace of the types they print.
inline void PrintTo(const _sVector2d& v, std::ostream* os)
{
    *os << "(" << v.x << ", " << v.y << ")";
}
inline void PrintTo(const _sVector3d& v, std::ostream* os)
{
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
inline void PrintTo(const _sVector4d& v, std::ostream* os)
{
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}
inline void PrintTo(const _sQuaternion& q, std::ostream* os)
{
    *os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}
// R is deduced from the array, 3 or 4 here. The parameter must stay a reference, since a plain
// array parameter would decay to a pointer and lose the row count.
template <int R>
void printRows(const float (&m)[R][4], std::ostream* os)
{
    for (int i = 0; i < R; ++i)
        *os << (i ? " " : "[") << "(" << m[i][0] << ", " << m[i][1] << ", " << m[i][2] << ", "
            << m[i][3] << ")";
    *os << "]";
}
inline void PrintTo(const _sMatrix34& m, std::ostream* os)
{
    printRows(m.m, os);
}
inline void PrintTo(const _sMatrix44& m, std::ostream* os)
{
    printRows(m.m, os);
}
} // namespace _sSerial

namespace mathtest {

using _sSerial::_sMatrix34;
using _sSerial::_sMatrix44;
using _sSerial::_sQuaternion;
using _sSerial::_sVector2d;
using _sSerial::_sVector3d;
using _sSerial::_sVector4d;

// Copying with memcpy is the defined way to see a float's bits; reading through a cast pointer
// would break the aliasing rules.
inline uint32_t bitsOf(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

inline float floatOf(uint32_t u)
{
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// False as soon as one component is infinite or NaN.
inline bool finite(const _sVector3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The tolerance applies to each component and is inclusive; it is no limit on the distance between
// the points. A NaN makes its <= false and so fails the comparison.
inline ::testing::AssertionResult near(const _sVector3d& actual, const _sVector3d& expected,
                                       float tolerance = 1e-5f)
{
    if (std::fabs(actual.x - expected.x) <= tolerance
        && std::fabs(actual.y - expected.y) <= tolerance
        && std::fabs(actual.z - expected.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got " << ::testing::PrintToString(actual) << ", expected "
           << ::testing::PrintToString(expected) << " within " << tolerance;
}

// Signs count here: q and -q are not near each other unless all components are tiny. Use
// sameRotation where only the rotation matters.
inline ::testing::AssertionResult near(const _sQuaternion& actual, const _sQuaternion& expected,
                                       float tolerance = 1e-6f)
{
    if (std::fabs(actual.x - expected.x) <= tolerance
        && std::fabs(actual.y - expected.y) <= tolerance
        && std::fabs(actual.z - expected.z) <= tolerance
        && std::fabs(actual.w - expected.w) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got " << ::testing::PrintToString(actual) << ", expected "
           << ::testing::PrintToString(expected) << " within " << tolerance;
}

// q and -q are the same rotation.
inline ::testing::AssertionResult
sameRotation(const _sQuaternion& actual, const _sQuaternion& expected, float tolerance = 1e-6f)
{
    // All four signs flip together, so a quaternion with just some signs changed is still
    // rejected.
    const _sQuaternion negated{-expected.x, -expected.y, -expected.z, -expected.w};
    if (near(actual, expected, tolerance) || near(actual, negated, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got " << ::testing::PrintToString(actual) << ", expected the rotation of "
           << ::testing::PrintToString(expected) << " within " << tolerance;
}

template <class M>
::testing::AssertionResult nearMatrix(const M& actual, const M& expected, float tolerance)
{
    // A 48-byte matrix gives 3 rows and a 64-byte one gives 4. This holds only while M contains
    // nothing but its float elements in rows of four.
    constexpr int rows = sizeof(M) / sizeof(float) / 4;
    // Stops at the first element out of tolerance. The test is written as !(difference <=
    // tolerance) so that NaN fails; with a plain > it would pass.
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < 4; ++j)
            if (!(std::fabs(actual.m[i][j] - expected.m[i][j]) <= tolerance))
                return ::testing::AssertionFailure()
                       << "element (" << i << ", " << j << ") differs: got "
                       << ::testing::PrintToString(actual) << ", expected "
                       << ::testing::PrintToString(expected);
    return ::testing::AssertionSuccess();
}

inline _sMatrix34 translation(float x, float y, float z)
{
    // Starting from unit keeps the linear part an identity, so the matrix only moves points.
    _sMatrix34 m = _sMatrix34::unit;
    m.setTranslation({x, y, z});
    return m;
}

} // namespace mathtest
