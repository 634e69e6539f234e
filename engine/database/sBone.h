#pragma once
// One node of a skeleton: its local and default matrices, its parent (as a position in the
// skeleton's list and as a reference), its first child and next sibling, the shape header drawn
// at it and its slot in the skeleton's vertex-blend matrix table. Every reference is weak.

#include "core/morvane/Reflection.h"
#include "engine/database/sResource.h"
#include "engine/scene/math/sMathReflection.h"

#include <cstdint>

namespace _sSerial {

class Lib_sSerial;
class _sShapeHeader;
class _sParameter;

// parentIndex: -1 for a bone without parent, else an earlier position in the skeleton's list.
// blendIndex: -1 for a bone without blend slot. scale, rotation, quaternion and translation are
// kept and copied only; nothing derives mtxLocal from them.
#define _sBone_FIELDS(F)                                                                           \
    F(WEAK_REF, _sShapeHeader, shapeHeader, 1)                                                     \
    F(TEXT, parentName, 0)                                                                         \
    F(VALUE, bool, vertexBlendTarget, "bool", 0, false)                                            \
    F(VALUE, _sMatrix34, mtxLocal, "_sMatrix34", 0, _sMatrix34::unit)                              \
    F(VALUE, _sMatrix34, mtxDefault, "_sMatrix34", 0, _sMatrix34::unit)                            \
    F(VALUE, int32_t, parentIndex, "s32", 0, 0)                                                    \
    F(VALUE, int32_t, blendIndex, "s32", 0, 0)                                                     \
    F(VALUE, int32_t, shapeHeaderIndex, "s32", 0, 0)                                               \
    F(VALUE, bool, isInstance, "bool", 0, false)                                                   \
    F(WEAK_REF, _sBone, parent, 0)                                                                 \
    F(WEAK_REF, _sBone, child, 0)                                                                  \
    F(WEAK_REF, _sBone, sibling, 0)                                                                \
    F(ARRAY, _sParameter, userParameter, "_sParameter", 0)                                         \
    F(VALUE, _sVector3d, scale, "_sVector3d", 0, (_sVector3d{1.0f, 1.0f, 1.0f}))                   \
    F(VALUE, _sVector3d, rotation, "_sVector3d", 0, (_sVector3d{0.0f, 0.0f, 0.0f}))                \
    F(VALUE, _sQuaternion, quaternion, "_sQuaternion", 0, _sQuaternion::unit)                      \
    F(VALUE, _sVector3d, translation, "_sVector3d", 0, (_sVector3d{0.0f, 0.0f, 0.0f}))

class _sBone : public _sResource
{
    MORVANE_CLASS(_sSerial, _sBone, _sResource, Lib_sSerial)
};

} // namespace _sSerial
