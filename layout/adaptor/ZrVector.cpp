/*
 * Normalises vectors and takes triangle normals on the caller's memory, finishing the arithmetic
 * in locals before writing, so that a result may share memory with a source.
 */
#include "layout/adaptor/ZrVector.h"

#include <cmath>

#include "engine/scene/math/sMath.h"
#include "engine/scene/math/sVector3d.h"

void ZrVectorUnit(TzVector* result, const TzVector* source)
{
    const TzVector& v = source ? *source : *result;
    // A NaN component makes q NaN, which fails the test below and carries NaN into the result.
    const float q = v.x * v.x + v.y * v.y + v.z * v.z;
    // Exactly EPSILON is still normalised; below it the direction is noise and a fixed axis
    // stands in.
    if (q < _sMath::EPSILON) {
        const _sSerial::_sVector3d& fallback = _sSerial::_sVector3d::unitPX;
        result->x = fallback.x;
        result->y = fallback.y;
        result->z = fallback.z;
        return;
    }
    const float k = 1.0f / std::sqrt(q);
    const float x = v.x * k, y = v.y * k, z = v.z * k;
    result->x = x;
    result->y = y;
    result->z = z;
    if (source && source != result)
        result->w = 0.0f;
}

void ZrCollisionGetPlaneNormal2(TzVector* normal, const TzVector* a, const TzVector* b,
                                const TzVector* c)
{
    // For a = (0, 0, 0), b = (1, 0, 0) and c = (0, 1, 0) the normal is (0, 0, 1).
    const float ux = b->x - a->x, uy = b->y - a->y, uz = b->z - a->z;
    const float vx = c->x - a->x, vy = c->y - a->y, vz = c->z - a->z;
    normal->x = uy * vz - uz * vy;
    normal->y = uz * vx - ux * vz;
    normal->z = ux * vy - uy * vx;
}

void ZrCollisionGetPlaneNormal(TzVector* normal, const TzVector* triangle)
{
    ZrCollisionGetPlaneNormal2(normal, &triangle[0], &triangle[1], &triangle[2]);
}
