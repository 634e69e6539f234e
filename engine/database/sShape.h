#pragma once
// The smallest drawable unit of a scene database: one render state applied to one display list,
// with its bounding sphere and box. Both links are weak: the state and the display
// list belong to the scene database or to the code that built the shape.

#include "core/morvane/Reflection.h"
#include "engine/database/sResource.h"
#include "engine/scene/math/sMathReflection.h"

namespace _sSerial {

class Lib_sSerial;
class _sState;
class _sDisplayList;

// BSphere: centre in model space (x, y, z) and radius (w). BBoxCenter: centre of the axis-aligned
// box; BBoxSize: its extent along x, y and z.
#define _sShape_FIELDS(F)                                                                          \
    F(WEAK_REF, _sState, state, 1)                                                                 \
    F(WEAK_REF, _sDisplayList, displayList, 1)                                                     \
    F(VALUE, _sVector4d, BSphere, "_sVector4d", 0, (_sVector4d{0.0f, 0.0f, 0.0f, 0.0f}))           \
    F(VALUE, _sVector3d, BBoxCenter, "_sVector3d", 0, (_sVector3d{0.0f, 0.0f, 0.0f}))              \
    F(VALUE, _sVector3d, BBoxSize, "_sVector3d", 0, (_sVector3d{0.0f, 0.0f, 0.0f}))

class _sShape : public _sResource
{
    MORVANE_CLASS(_sSerial, _sShape, _sResource, Lib_sSerial)
};

} // namespace _sSerial
