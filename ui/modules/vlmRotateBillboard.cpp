/*
 * Turns a leaf's matrix in place towards the current camera, in one of three ways chosen by the
 * record's mode word. ExecCallingNow checks that there is a matrix and a camera, then _TurnCamera
 * passes the matrix to one turn. Two of the turns build new axes from the camera's up vector and
 * the direction from leaf to camera; the third only adds an angle about one leaf axis. Each can
 * then slide the leaf along the line to the camera. The module keeps no state of its own between
 * steps.
 */
#include "ui/modules/vlmRotateBillboard.h"

#include <cmath>

#include "engine/scene/scene/sCamera.h"
#include "layout/adaptor/OvCamera.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/ZrUtility.h"

namespace {

constexpr float kBILLBOARD_TO_ANGLE = 10430.378f; // 65536 / (2 pi)

const OvCamera* currentCamera()
{
    return g_pEnv ? g_pEnv->GetCurrentCamera() : nullptr;
}

TzVector position(const OvCamera* camera)
{
    TzVector p{0, 0, 0, 0};
    camera->GetPosition(&p);
    p.w = 0.0f;
    return p;
}

// The camera's up axis: the second row of its view, normalised (the unit x vector without a
// view).
TzVector upAxis(const OvCamera* camera)
{
    // This start value is what comes back, as 0, 1, 0, when the camera has no engine camera behind
    // it.
    TzVector u{0, 1, 0, 0};
    if (const _sCamera* engine = camera->GetEngineCamera()) {
        ZrMatrix view;
        ZrMatrixInit(&view);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                view.m[r][c] = engine->mView.m[r][c];
        // ZrMatrixGetRotateColumn reads columns, so the transpose first turns the wanted row into
        // column 1.
        ZrMatrixTranspose(&view);
        ZrMatrixGetRotateColumn(&u, &view, 1);
    }
    ZrVectorUnit(&u);
    return u;
}

// The operand order fixes the side: up (0, 1, 0) crossed with (0, 0, 1) gives (1, 0, 0). Swapping
// the operands would mirror the turned leaf.
TzVector cross(const TzVector& a, const TzVector& b)
{
    return TzVector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

} // namespace

_vlkMomBase* _vlmRotateBillboard::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                        _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmRotateBillboard>(trunk, branch, leaf);
}

void _vlmRotateBillboard::ExecCallingNow(ZrMatrix* matrix, float)
{
    if (!matrix || !currentCamera())
        return;
    _TurnCamera(matrix);
}

void _vlmRotateBillboard::_TurnCamera(ZrMatrix* m) const
{
    // A mode outside 0 to 2 leaves the matrix as it came.
    switch (param().s32(kMODE)) {
    case 0: _TurnRotateOnly(m); break;
    case 1: _TurnSameUpVec(m); break;
    case 2: _TurnFixAxis(m); break;
    default: break;
    }
}

void _vlmRotateBillboard::_TurnRotateOnly(ZrMatrix* m) const
{
    const OvCamera* camera = currentCamera();
    if (!camera)
        return;
    // The new axes go into a copy because m's old rows are still needed for their lengths, and
    // because the early return below must leave m unchanged.
    ZrMatrix w = *m;
    TzVector pos;
    ZrMatrixGetTranslate(&pos, m);
    const TzVector u = upAxis(camera);
    const TzVector c = position(camera);
    TzVector n{c.x - pos.x, c.y - pos.y, c.z - pos.z, 0.0f};
    ZrVectorUnit(&n);
    TzVector target{0, 0, 0, 0};
    camera->GetTarget(&target);
    const TzVector v{target.x - c.x, target.y - c.y, target.z - c.z, 0.0f};
    // A leaf far enough behind the camera is left as it is.
    if (v.x * n.x + v.y * n.y + v.z * n.z > 1.5707964f)
        return;
    TzVector r = cross(u, n);
    ZrVectorUnit(&r);
    ZrMatrixSetRotateColumn(&w, 0, &r);
    ZrMatrixSetRotateColumn(&w, 1, &u);
    ZrMatrixSetRotateColumn(&w, 2, &n);
    // Each new row is multiplied by the length of the same row in m: an old row of (0, 3, 0) gives
    // s = 3.
    for (int i = 0; i < 3; ++i) {
        const float s = std::sqrt(m->m[i][0] * m->m[i][0] + m->m[i][1] * m->m[i][1]
                                  + m->m[i][2] * m->m[i][2]);
        // The fourth element is the translation and is scaled with its row, so the position can
        // only be put back after this loop.
        for (int j = 0; j < 4; ++j)
            w.m[i][j] *= s;
    }
    ZrMatrixSetTranslate(&w, &pos);
    *m = w;
    const float distance = param().f32(kDISTANCE);
    // n has unit length, so the leaf moves by exactly this distance; a negative one moves it away
    // from the camera.
    if (distance != 0.0f) {
        m->m[0][3] += n.x * distance;
        m->m[1][3] += n.y * distance;
        m->m[2][3] += n.z * distance;
    }
}

// Writes the axes straight into m. They are unit vectors and no row lengths are put back, so any
// scale held in the matrix is lost, unlike in _TurnRotateOnly.
void _vlmRotateBillboard::_TurnSameUpVec(ZrMatrix* m) const
{
    const OvCamera* camera = currentCamera();
    if (!camera)
        return;
    TzVector pos;
    ZrMatrixGetTranslate(&pos, m);
    const TzVector u = upAxis(camera);
    const TzVector c = position(camera);
    TzVector n{c.x - pos.x, c.y - pos.y, c.z - pos.z, 0.0f};
    ZrVectorUnit(&n);
    TzVector r = cross(u, n);
    ZrVectorUnit(&r);
    ZrMatrixSetRotateColumn(m, 0, &r);
    ZrMatrixSetRotateColumn(m, 1, &u);
    ZrMatrixSetRotateColumn(m, 2, &n);
    ZrMatrixSetTranslate(m, &pos);
    const float distance = param().f32(kDISTANCE);
    if (std::fabs(distance) >= kVLM_EPSILON) {
        m->m[0][3] += n.x * distance;
        m->m[1][3] += n.y * distance;
        m->m[2][3] += n.z * distance;
    }
}

void _vlmRotateBillboard::_TurnFixAxis(ZrMatrix* m) const
{
    const OvCamera* camera = currentCamera();
    if (!camera)
        return;
    ZrMatrix inverse;
    // The inverse has to come from the matrix before its turn, since it brings the camera
    // direction into the leaf's own axes.
    ZrMatrixInvert(&inverse, m);
    TzVector pos;
    ZrMatrixGetTranslate(&pos, m);
    const TzVector c = position(camera);
    TzVector d{c.x - pos.x, c.y - pos.y, c.z - pos.z, 0.0f};
    TzVector l;
    ZrMatrixCalcVector(&l, &inverse, &d);
    // Axes 0 and 1 measure the angle from the leaf's z axis, axis 2 from its x axis. With axis 1
    // and l = (1, 0, 1), atan2 gives a quarter of pi, about 8192 units or 45 degrees. Another axis
    // value skips the turn, but the move below still applies.
    switch (param().s32(kAXIS)) {
    case 0: ZrMatrixRotateX(m, -_vlkTruncS32(std::atan2(l.y, l.z) * kBILLBOARD_TO_ANGLE)); break;
    case 1: ZrMatrixRotateY(m, _vlkTruncS32(std::atan2(l.x, l.z) * kBILLBOARD_TO_ANGLE)); break;
    case 2: ZrMatrixRotateZ(m, _vlkTruncS32(std::atan2(l.y, l.x) * kBILLBOARD_TO_ANGLE)); break;
    default: break;
    }
    const float distance = param().f32(kDISTANCE);
    if (distance != 0.0f) {
        // The angles above did not depend on d's length; the move does, so d is normalised only
        // here.
        ZrVectorUnit(&d);
        const TzVector moved{pos.x + d.x * distance, pos.y + d.y * distance,
                             pos.z + d.z * distance, 0.0f};
        ZrMatrixSetTranslate(m, &moved);
    }
}
