/*
 * Extracts a quaternion from a rotation matrix by first taking a component that is safely large
 * from the diagonal, then dividing the off-diagonal sums and differences by it.
 */
#include "engine/scene/math/sQuaternion.h"

#include <cmath>

#include "engine/scene/math/sMatrix34.h"

namespace _sSerial {

_sQuaternion& _sQuaternion::setRotationMatrix(const _sMatrix34& mtx)
{
    const float(*m)[4] = mtx.m;
    const float trace = m[0][0] + m[1][1] + m[2][2];
    // For a pure rotation, trace + 1 is 4w², so s is 2w and f is 1/(4w). The identity has trace 3,
    // giving s = 2, w = 1 and x = y = z = 0.
    if (trace >= 0.0f) {
        const float s = std::sqrt(trace + 1.0f);
        const float f = 0.5f / s;
        w = 0.5f * s;
        x = (m[2][1] - m[1][2]) * f;
        y = (m[0][2] - m[2][0]) * f;
        z = (m[1][0] - m[0][1]) * f;
        return *this;
    }
    // The largest diagonal element keeps the square root well away from zero; ties keep the
    // earlier index.
    int i = 0;
    if (m[1][1] > m[0][0])
        i = 1;
    if (m[2][2] > m[i][i])
        i = 2;
    // Here s is twice the chosen component. A half turn about x, diagonal (1, -1, -1), gives s =
    // 2, x = 1 and w = 0.
    if (i == 0) {
        const float s = std::sqrt(m[0][0] - m[1][1] - m[2][2] + 1.0f);
        const float f = 0.5f / s;
        x = 0.5f * s;
        y = (m[1][0] + m[0][1]) * f;
        z = (m[0][2] + m[2][0]) * f;
        w = (m[2][1] - m[1][2]) * f;
    } else if (i == 1) {
        const float s = std::sqrt(m[1][1] - m[0][0] - m[2][2] + 1.0f);
        const float f = 0.5f / s;
        y = 0.5f * s;
        x = (m[1][0] + m[0][1]) * f;
        z = (m[2][1] + m[1][2]) * f;
        w = (m[0][2] - m[2][0]) * f;
    } else {
        const float s = std::sqrt(m[2][2] - m[0][0] - m[1][1] + 1.0f);
        const float f = 0.5f / s;
        z = 0.5f * s;
        x = (m[0][2] + m[2][0]) * f;
        y = (m[2][1] + m[1][2]) * f;
        w = (m[1][0] - m[0][1]) * f;
    }
    return *this;
}

} // namespace _sSerial
