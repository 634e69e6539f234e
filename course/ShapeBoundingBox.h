#pragma once
// Boxes around a model's vertices in world space, from a scene-database shape header and the
// model's world matrix: the axis-aligned box for the fast frustum and occlusion tests, and a
// tighter turned box (eight corners) for the corner test. The course-object sets make them once
// per model while they load their scene databases.
//
// Vertices are those the shapes' primitive lists name (startNumber to endNumber, inclusive), read
// in place from the geometry's vertex array with strideSize rounded down to a multiple of 4 as
// the step, the position being the first three floats of each vertex. Vertices the array does
// not hold, a geometry or array that is missing, and a step below 12 bytes contribute nothing.
//
// Main thread (course creation); the one-time set-up of the turned-box rotations is guarded.
#include "course/cCullingCamera.h"

namespace _sSerial {
class _sShape;
class _sShapeHeader;
} // namespace _sSerial

// Widens min and max by the positions of every vertex the shape's primitives use, each taken
// through matrix when it is not null. A null shape, or one without display list or primitives,
// changes nothing.
void recalcBoundaryMaxMin(const _sSerial::_sShape* shape, _sSerial::_sVector3d& max,
                          _sSerial::_sVector3d& min, const _sSerial::_sMatrix34* matrix);

// The axis-aligned world box around the header's local box turned by matrix. A header without a
// vertex (null, no shapes, only empty ones) gives a box of size 0 at the matrix's translation.
cCullingCamera::sAABBox createAABB(const _sSerial::_sShapeHeader* header,
                                   const _sSerial::_sMatrix34& matrix);

// The smallest-volume box of four orientations turned about y by 0.314, 0.628, 0.942 and 1.256
// radians (the unturned box is no candidate; among equal volumes the smallest angle wins), its
// corners taken through matrix. A header without a vertex gives eight corners at the matrix's
// translation.
cCullingCamera::sBBox createBBox(const _sSerial::_sShapeHeader* header,
                                 const _sSerial::_sMatrix34& matrix);
