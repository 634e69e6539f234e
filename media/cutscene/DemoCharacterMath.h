#pragma once
// The per-frame geometry of a cut's person that does not depend on the model: the jaw following
// the lip track and the ground shadow kept under the root.
#include "engine/scene/math/sMatrix34.h"

namespace demo_character {

// π/2 as the jaw's rotations use it.
constexpr float kHALF_PI = 1.5707964f;

struct LipParams
{
    float a, b, c;
};

// The jaw's opening angle: the signed angle between the face's x axis and the direction from
// the jaw to the lip point (placed by the tree), eased by the lip block's parameters.
float jawAngle(const float* lipPoint, const _sSerial::_sMatrix34& placement,
               const _sSerial::_sMatrix34& jawWorld, const _sSerial::_sMatrix34& faceWorld,
               const LipParams& lip);
// Rz(-π/2) Ry(-π/2) Rx(theta) with the local translation kept.
void jawLocal(float theta, const float* translation, _sSerial::_sMatrix34& out);

// The shadow's local matrix: its world rotation, placed at the root's x and z just above the
// ground, brought into the parent's space. A parent whose rotation cannot be inverted
// (|det| <= 2^-23) counts as unrotated.
void shadowLocal(const _sSerial::_sMatrix34& shadowWorld, const _sSerial::_sMatrix34& rootWorld,
                 const _sSerial::_sMatrix34& parentWorld, float groundY,
                 _sSerial::_sMatrix34& out);
// The inverse of an affine matrix, its 3 x 3 part by cofactors (identity when singular).
void inverseAffine(const _sSerial::_sMatrix34& m, _sSerial::_sMatrix34& out);

} // namespace demo_character
