/*
 * Computes local matrices for a character's jaw and shadow. jawAngle turns the position of a lip
 * point into an angle, which jawLocal can take as its theta to build the jaw's matrix; shadowLocal
 * puts a shadow just above the ground and expresses it relative to its parent. Matrices are three
 * rows of four with the translation in the last column, and they multiply column vectors, so the
 * right-hand factor acts first.
 */
#include "media/cutscene/DemoCharacterMath.h"

#include <algorithm>
#include <cmath>

namespace demo_character {

namespace {

void normalised(float* v)
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector stays zero instead of being divided by zero.
    if (length > 0.0f) {
        for (int i = 0; i < 3; ++i)
            v[i] /= length;
    }
}

float dot3(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void setMul(const _sSerial::_sMatrix34& a, const _sSerial::_sMatrix34& b,
            _sSerial::_sMatrix34& out)
{
    _sSerial::_sMatrix34 r;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 4; ++col) {
            // The missing fourth row counts as 0 0 0 1, so a's translation enters the last column
            // only. The sum goes to a local matrix first, which lets out be the same object as a
            // or b.
            float v = col == 3 ? a.m[row][3] : 0.0f;
            for (int k = 0; k < 3; ++k)
                v += a.m[row][k] * b.m[k][col];
            r.m[row][col] = v;
        }
    }
    out = r;
}

} // namespace

float jawAngle(const float* lipPoint, const _sSerial::_sMatrix34& placement,
               const _sSerial::_sMatrix34& jawWorld, const _sSerial::_sMatrix34& faceWorld,
               const LipParams& lip)
{
    float d[3];
    for (int row = 0; row < 3; ++row) {
        const float p = placement.m[row][0] * lipPoint[0] + placement.m[row][1] * lipPoint[1]
                        + placement.m[row][2] * lipPoint[2] + placement.m[row][3];
        // The direction from the jaw's origin to the lip point, both in world space.
        d[row] = p - jawWorld.m[row][3];
    }
    normalised(d);
    float x[3] = {faceWorld.m[0][0], faceWorld.m[1][0], faceWorld.m[2][0]};
    float y[3] = {faceWorld.m[0][1], faceWorld.m[1][1], faceWorld.m[2][1]};
    normalised(x);
    normalised(y);
    // Rounding can push the product of two unit vectors slightly past 1, where acos gives NaN.
    // acos covers 0 to π only, so the side of the face's y axis supplies the sign.
    float angle = std::acos(std::clamp(dot3(x, d), -1.0f, 1.0f));
    if (dot3(y, d) < 0.0f)
        angle = -angle;
    // b scales the angle's distance from a: 1 keeps the measured angle, 0 holds it at a. With a =
    // 0, b = 1 and c = 0, a lip point along the face's y axis measures π/2 and gives 0.
    return lip.a + (angle - lip.a) * lip.b + lip.c - kHALF_PI;
}

void jawLocal(float theta, const float* translation, _sSerial::_sMatrix34& out)
{
    // Rz(-π/2) Ry(-π/2) is a fixed axis swap; Rx(θ) turns the jaw about its own x.
    const float c = std::cos(theta), s = std::sin(theta);
    const float ch = std::cos(-kHALF_PI), sh = std::sin(-kHALF_PI);
    const _sSerial::_sMatrix34 rz = {{{ch, -sh, 0, 0}, {sh, ch, 0, 0}, {0, 0, 1, 0}}};
    const _sSerial::_sMatrix34 ry = {{{ch, 0, sh, 0}, {0, 1, 0, 0}, {-sh, 0, ch, 0}}};
    const _sSerial::_sMatrix34 rx = {{{1, 0, 0, 0}, {0, c, -s, 0}, {0, s, c, 0}}};
    _sSerial::_sMatrix34 zy;
    // Apart from rounding, the product sends x to z, y to x and z to y, which is the jaw's pose at
    // theta 0.
    setMul(rz, ry, zy);
    setMul(zy, rx, out);
    for (int row = 0; row < 3; ++row)
        out.m[row][3] = translation[row];
}

// Divides the adjugate by the determinant, so scale and shear are inverted too: a uniform scale of
// 2 has determinant 8 and gives 4 / 8 = 0.5 on the diagonal. out must not be m, because the
// translation column of m is still read after out's first row is written.
void inverseAffine(const _sSerial::_sMatrix34& m, _sSerial::_sMatrix34& out)
{
    const float(&a)[3][4] = m.m;
    float inv[3][3] = {
        {a[1][1] * a[2][2] - a[1][2] * a[2][1], a[0][2] * a[2][1] - a[0][1] * a[2][2],
         a[0][1] * a[1][2] - a[0][2] * a[1][1]},
        {a[1][2] * a[2][0] - a[1][0] * a[2][2], a[0][0] * a[2][2] - a[0][2] * a[2][0],
         a[0][2] * a[1][0] - a[0][0] * a[1][2]},
        {a[1][0] * a[2][1] - a[1][1] * a[2][0], a[0][1] * a[2][0] - a[0][0] * a[2][1],
         a[0][0] * a[1][1] - a[0][1] * a[1][0]},
    };
    const float det = a[0][0] * inv[0][0] + a[0][1] * inv[1][0] + a[0][2] * inv[2][0];
    // 2^-23: below it the rotation is taken as singular, as a float's step at 1.
    if (std::fabs(det) <= 1.0f / 8388608.0f) {
        // The identity stands in for the inverse, so the result only takes the translation away.
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                inv[r][c] = r == c ? 1.0f : 0.0f;
        }
    } else {
        for (auto& row : inv) {
            for (float& v : row)
                v /= det;
        }
    }
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            out.m[r][c] = inv[r][c];
        out.m[r][3] = -(inv[r][0] * a[0][3] + inv[r][1] * a[1][3] + inv[r][2] * a[2][3]);
    }
}

void shadowLocal(const _sSerial::_sMatrix34& shadowWorld, const _sSerial::_sMatrix34& rootWorld,
                 const _sSerial::_sMatrix34& parentWorld, float groundY,
                 _sSerial::_sMatrix34& out)
{
    _sSerial::_sMatrix34 world = shadowWorld;
    world.m[0][3] = rootWorld.m[0][3];
    // The small lift keeps the shadow off the ground plane: a ground at 2 puts it at 2.01. Its
    // rotation stays that of shadowWorld.
    world.m[1][3] = groundY + 0.01f;
    world.m[2][3] = rootWorld.m[2][3];
    _sSerial::_sMatrix34 inverse;
    inverseAffine(parentWorld, inverse);
    // parentWorld times this result gives world again, as long as the parent can be inverted.
    setMul(inverse, world, out);
}

} // namespace demo_character
