/*
 * Links elements and the current camera in both directions. The position, target, roll and
 * perspective classes write to the camera, from the element's matrix or from values summed on
 * channel 0; the turn class reads the camera and rewrites the element's matrix in place. Each call
 * fetches the camera again and returns early when there is none, so no camera pointer is held
 * between frames.
 */
#include "layout/momentum/vlmCamera.h"

#include <cmath>

#include "layout/adaptor/OvCamera.h"
#include "layout/adaptor/OvEnv.h"

OvCamera* VlmCurrentCamera()
{
    return g_pEnv ? g_pEnv->GetCurrentCamera() : nullptr;
}

namespace {

TzVector cameraTranslationOf(const ZrMatrix* m)
{
    return {m->m[0][3], m->m[1][3], m->m[2][3], 0.0f};
}

// A full turn is 65536 angle units, and 65536 / (2 * pi) is about 10430.378. The half turn 0x8000
// further down uses the same units.
constexpr float kTURN_RADIAN_TO_ANGLE = 10430.378f;

} // namespace

// ---- position, target, roll, field of view ----

void _vlmCameraPosition::ExecCalling1st(ZrMatrix*, float)
{
    OvCamera* camera = VlmCurrentCamera();
    // Read once and not on each frame: ExecCallingNow moves the camera, so a fresh reading there
    // would put the matrix on top of its own result.
    if (camera && param().s32(0) != 0)
        camera->GetPosition(&_offset);
}

void _vlmCameraPosition::ExecCallingNow(ZrMatrix* matrix, float)
{
    OvCamera* camera = VlmCurrentCamera();
    if (!camera || !matrix)
        return;
    if (param().s32(0) == 0)
        _position = cameraTranslationOf(matrix);
    else
        ZrMatrixCalcPoint(&_position, matrix, &_offset);
    camera->SetPosition(&_position);
}

void _vlmCameraTarget::ExecCallingNow(ZrMatrix* matrix, float)
{
    OvCamera* camera = VlmCurrentCamera();
    if (!camera || !matrix)
        return;
    if (param().s32(0) == 0) {
        _target = cameraTranslationOf(matrix);
    } else {
        TzVector current;
        // Unlike the position, the target is read back on each call, so the matrix acts on the
        // last result: a translation of 1 along x moves the target by 1 again each time, unless
        // something else sets it in between.
        camera->GetTarget(&current);
        ZrMatrixCalcPoint(&_target, matrix, &current);
    }
    camera->SetTarget(&_target);
}

void _vlmCameraRoll::SetExternControlParam(uint32_t channel, float value)
{
    if (channel == 0)
        _received += value;
}

void _vlmCameraRoll::ExecCallingNow(ZrMatrix*, float)
{
    OvCamera* camera = VlmCurrentCamera();
    if (!camera)
        return;
    // With a non-zero mode the received angle is added to the roll the camera already has, so a
    // steady value keeps it turning; with mode 0 it is the roll itself.
    const int32_t base = param().s32(0) != 0 ? camera->GetRoll() : 0;
    _roll = _vlkWrapAdd(base, vlm::angle(_received));
    camera->SetRoll(_roll);
}

void _vlmScreenPerspective::SetExternControlParam(uint32_t channel, float value)
{
    if (channel != 0)
        return;
    _received += value;
    _any = true;
}

void _vlmScreenPerspective::ExecCallingNow(ZrMatrix*, float)
{
    OvCamera* camera = VlmCurrentCamera();
    _sCamera* engine = camera ? camera->GetEngineCamera() : nullptr;
    // Only a received field of view inside (0, 180) degrees: 0 in a frame without senders would
    // make a projection of no width. A camera without a perspective keeps its projection.
    if (!engine || !_any || !(_received > 0.0f && _received < 180.0f) || !(engine->fAspect > 0.0f))
        return;
    engine->setPerspective(0.017453292f * _received, engine->fAspect, engine->fNear, engine->fFar);
}

// ---- facing the camera ----

void _vlmTurnCamera::ExecCallingNow(ZrMatrix* matrix, float)
{
    OvCamera* camera = VlmCurrentCamera();
    const _sCamera* engine = camera ? camera->GetEngineCamera() : nullptr;
    if (!engine || !matrix)
        return;
    const VlkMomParamView& p = param();
    const int32_t mode = p.s32(0);
    TzVector P = cameraTranslationOf(matrix), Q;
    camera->GetPosition(&Q);
    const TzVector toCamera = {Q.x - P.x, Q.y - P.y, Q.z - P.z, 0.0f};
    auto local = [&] {
        ZrMatrix inverse;
        ZrMatrixInvert(&inverse, matrix);
        // The turn writes x, y and z only; w is a direction's 0, not whatever the stack held.
        TzVector l{};
        ZrMatrixCalcVector(&l, &inverse, &toCamera);
        return l;
    };
    switch (mode) {
    case 0: {
        TzVector l = local();
        ZrVectorUnit(&l);
        // For a unit l this is twice the cosine of half the turn: l.z = 1 gives s = 2, w = 1 and
        // no rotation. Near l.z = -1 it goes to 0 and the divisions below would blow up, so a half
        // turn about Y is used instead.
        const float s = std::sqrt(2.0f * (1.0f + l.z));
        if (!(s >= 0.01f)) {
            ZrMatrixRotateY(matrix, 0x8000);
            break;
        }
        // The shortest arc from +z to l: vector part (z x l) / s, scalar s / 2.
        const float x = -l.y / s, y = l.x / s, z = 0.0f, w = s * 0.5f;
        ZrMatrix r;
        ZrMatrixInit(&r);
        // The third column comes out as l: for l = (1, 0, 0), y and w are about 0.707, and
        // r.m[0][2] becomes 1.
        r.m[0][0] = 1 - 2 * (y * y + z * z);
        r.m[0][1] = 2 * (x * y - z * w);
        r.m[0][2] = 2 * (x * z + y * w);
        r.m[1][0] = 2 * (x * y + z * w);
        r.m[1][1] = 1 - 2 * (x * x + z * z);
        r.m[1][2] = 2 * (y * z - x * w);
        r.m[2][0] = 2 * (x * z - y * w);
        r.m[2][1] = 2 * (y * z + x * w);
        r.m[2][2] = 1 - 2 * (x * x + y * y);
        ZrMatrixMul(matrix, &r);
        break;
    }
    case 1: {
        // Row 1 of the view matrix is the camera's up axis in world space. The three columns are
        // set to unit vectors, so a scale held in them is lost.
        TzVector up = {engine->mView.m[1][0], engine->mView.m[1][1], engine->mView.m[1][2], 0};
        ZrVectorUnit(&up);
        TzVector d = toCamera;
        ZrVectorUnit(&d);
        TzVector x = {up.y * d.z - up.z * d.y, up.z * d.x - up.x * d.z, up.x * d.y - up.y * d.x, 0};
        ZrVectorUnit(&x);
        ZrMatrixSetRotateColumn(matrix, 0, &x);
        ZrMatrixSetRotateColumn(matrix, 1, &up);
        ZrMatrixSetRotateColumn(matrix, 2, &d);
        break;
    }
    case 2: {
        const TzVector l = local();
        switch (p.s32(2)) {
        case 0:
            // Negative because a positive turn about X carries +z towards -y.
            ZrMatrixRotateX(matrix, -_vlkTruncS32(std::atan2(l.y, l.z) * kTURN_RADIAN_TO_ANGLE));
            break;
        case 1:
            ZrMatrixRotateY(matrix, _vlkTruncS32(std::atan2(l.x, l.z) * kTURN_RADIAN_TO_ANGLE));
            break;
        case 2:
            ZrMatrixRotateZ(matrix, _vlkTruncS32(std::atan2(l.y, l.x) * kTURN_RADIAN_TO_ANGLE));
            break;
        default:
            break;
        }
        break;
    }
    default:
        // An unknown mode leaves before the move below; an unknown axis in mode 2 does not.
        return;
    }
    // Measured from the position before the turn and not limited by the gap: distance 5 with the
    // camera 3 away ends 2 behind it, and a negative distance moves away.
    const float distance = p.f32(1);
    if (distance != 0.0f) {
        TzVector d = toCamera;
        ZrVectorUnit(&d);
        const TzVector moved = {P.x + distance * d.x, P.y + distance * d.y, P.z + distance * d.z,
                                0.0f};
        ZrMatrixSetTranslate(matrix, &moved);
    }
}
