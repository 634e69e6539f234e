/*
 * Builds the placement matrix of a path point and checks or measures the numbers that placing an
 * object needs.
 */
#include "course/model/cPathObject.h"

#include <cmath>

#include "engine/scene/scene/sSceneManager.h"

using _sSerial::_sMatrix34;
using _sSerial::_sVector3d;

cPathObject::cPathObject(cRenderer::SCENE_MANAGER_ID id)
    : eSceneManager(id), pSceneManager(_sSceneManager::get(id))
{}

// Members go in reverse order: the second visibility manager, the first, then the database
// pointer with its clones.
cPathObject::~cPathObject() = default;

_sMatrix34 cPathObject::cPathModelAttr::createMatrix(const _sVector3d& d, const _sVector3d& p)
{
    static const _sVector3d kUp{0.0f, 1.0f, 0.0f};
    // For d = (0, 0, 1) x is (1, 0, 0) and y is (0, 1, 0); a vertical d makes both zero.
    const _sVector3d x = kUp.cross(d);
    const _sVector3d y = d.cross(x);
    _sMatrix34 m;
    const _sVector3d columns[4] = {x, y, d, p};
    for (int c = 0; c < 4; ++c) {
        m.m[0][c] = columns[c].x;
        m.m[1][c] = columns[c].y;
        m.m[2][c] = columns[c].z;
    }
    return m;
}

float cPathObject::columnLength(const _sSerial::_sMatrix34& w, int column)
{
    return std::sqrt(w.m[0][column] * w.m[0][column] + w.m[1][column] * w.m[1][column] +
                     w.m[2][column] * w.m[2][column]);
}

bool cPathObject::modelIdOf(float value, uint32_t* modelId)
{
    if (!std::isfinite(value))
        return false;
    const double t = std::trunc(double(value));
    // The range is tested on the truncated double because converting an out-of-range value to
    // uint32_t is undefined; -0.5 truncates to zero and passes as id 0.
    if (t < 0.0 || t > 4294967295.0)
        return false;
    *modelId = uint32_t(t);
    return true;
}
