/*
 * Steps and draws a pool of quads, splitting the work between two frame methods. ExecCallingNow
 * starts the pool's frame, emits particles and prepares the camera orientation; the particles
 * themselves move in DrawCallingNow, which calls particleStep on each with pool.drawStep and
 * stores its four corners. ExecCalling1st has to set the pool up first, and a failure there or in
 * the constructor sets kSTATE_FAILED, after which the module does nothing.
 */
#include "layout/momentum/vlmParticleBillboardEx.h"

#include <cmath>

#include "engine/scene/math/sMath.h"
#include "layout/VldRecords.h"
#include "layout/adaptor/OvCamera.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvPrimitive.h"

_vlkMomBase* _vlmParticleBillboardEx::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                            _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmParticleBillboardEx>(trunk, branch, leaf);
}

_vlmParticleBillboardEx::_vlmParticleBillboardEx(_vlkTrunkStatus* trunk,
                                                 _vlkBranchStatus* branch, _vlkLeafStatus* leaf)
    : _vlkMomBase(trunk, branch, leaf)
{
    _stateBits |= kDRAW;
    ZrMatrixInit(&billboardMatrix);
    if (VlmParticlePool::ScaleKeysMissing(VlmReadParticleSpec(param(), kSPEC_BASE)))
        _state |= kSTATE_FAILED;
}

uint32_t _vlmParticleBillboardEx::faceMode() const
{
    const uint32_t mode = param().u32(0);
    return mode <= 2 ? mode : 0u;
}

void _vlmParticleBillboardEx::ExecCalling1st(ZrMatrix* matrix, float)
{
    if (IsFailed())
        return;
    VlmParticleSpec spec = VlmReadParticleSpec(param(), kSPEC_BASE);
    // These overrides must be in the spec before pool.setUp receives it; VlmReadParticleSpec reads
    // from word 7 on and does not see the face mode or the direction range.
    spec.randomDirection = faceMode() == 2;
    for (uint32_t i = 0; i < 6; ++i)
        spec.directionRange[i] = param().f32(1 + i);
    spec.turnCorners = rotateMode() == 1;
    const uint32_t resources = _pLeafControl ? _pLeafControl->list[VLD_RESOURCE_LIST_A].num : 0u;
    texture = _pLeafStatus ? _pLeafStatus->GetTexturePtr() : nullptr;
    // A restarted window sets up again: setUp frees the earlier run's pool first.
    if (!pool.setUp(spec, resources, kMAX_PARTICLES) || !texture) {
        pool.release();
        _state |= kSTATE_FAILED;
        return;
    }
    surfaceIndex = spec.surfaceIndex;
    blendMode = spec.blendMode;
    // Needs a pool that has been set up, so it comes after the failure test.
    pool.runPreRun(matrix);
}

void _vlmParticleBillboardEx::ExecCallingNow(ZrMatrix* matrix, float step)
{
    if (IsFailed() || !pool.size())
        return;
    pool.beginFrame(step);
    pool.emit(matrix);
    const OvCamera* camera = g_pEnv ? g_pEnv->GetCurrentCamera() : nullptr;
    if (faceMode() == 0) {
        const _sCamera* engine = camera ? camera->GetEngineCamera() : nullptr;
        // Builds the orientation that turns a quad towards the camera. With its translation
        // removed the view matrix is a pure rotation, whose transpose is its inverse. Without a
        // camera the result is the identity.
        ZrMatrix view;
        ZrMatrixInit(&view);
        if (engine)
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c)
                    view.m[r][c] = engine->mView.m[r][c];
        ZrMatrixUnitTranslate(&view);
        ZrMatrixTranspose(&billboardMatrix, &view);
    }
    // Rotation modes above 1 need the camera axes for this frame before particleStep asks
    // vector2Angle for an angle.
    if (rotateMode() > 1)
        pool.cameraAxes();
    pool.sweep();
}

void _vlmParticleBillboardEx::particleStep(VlmParticle& p, float s, ZrMatrix* m,
                                           float corners[4][3], float uv[4])
{
    pool.stepPattern(p, s, uv);
    float sx, sy;
    pool.stepScale(p, s, &sx, &sy);
    const uint32_t face = faceMode();
    if (face == 1) {
        const OvCamera* camera = g_pEnv ? g_pEnv->GetCurrentCamera() : nullptr;
        TzVector eye{0, 0, 0, 0}, target{0, 0, 0, 0};
        if (camera) {
            camera->GetPosition(&eye);
            camera->GetTarget(&target);
        }
        // An upright quad keeps its height on y and spreads along the horizontal direction at
        // right angles to the view. Looking from the origin to (0, 0, -10) gives r = (10, 0),
        // normalised to (1, 0), so the quad lies along x.
        const float fx = target.x - eye.x, fz = target.z - eye.z;
        float rx = -fz, rz = fx;
        const float l2 = rx * rx + rz * rz;
        if (l2 > _sMath::EPSILON) {
            const float inverse = 1.0f / std::sqrt(l2);
            rx *= inverse;
            rz *= inverse;
        } else {
            // With no camera, or one looking straight up or down, there is no horizontal direction
            // and the quad collapses to zero width.
            rx = rz = 0.0f;
        }
        // Corners 0 and 1 take the positive side and 2 and 3 the negative. A corner x of 2 with sx
        // 0.5 gives half = 1, hence +1, +1, -1, -1 along r.
        const float half = p.corner[0][0] * sx;
        for (int i = 0; i < 4; ++i) {
            const float sign = i < 2 ? 1.0f : -1.0f;
            corners[i][0] = sign * rx * half;
            corners[i][1] = p.corner[i][1] * sy;
            corners[i][2] = sign * rz * half;
        }
    } else {
        for (int i = 0; i < 4; ++i) {
            corners[i][0] = p.corner[i][0] * sx;
            corners[i][1] = p.corner[i][1] * sy;
            corners[i][2] = 0.0f;
        }
    }
    // Velocity is updated before position, so acceleration already counts in the same step: from
    // rest, acceleration 2 with s = 1 moves the particle by 2.
    p.velocity.x += p.acceleration.x * s;
    p.velocity.y += p.acceleration.y * s;
    p.velocity.z += p.acceleration.z * s;
    p.position.x += p.velocity.x * s;
    p.position.y += p.velocity.y * s;
    p.position.z += p.velocity.z * s;
    const int32_t rotate = rotateMode();
    // Holds for mode 1, whose corners were turned at birth, and for negative modes. Upright quads
    // go on to the general path, where they only receive a translation.
    if (rotate != 0 && rotate <= 1 && face != 1) {
        // No turn of its own: the orientation with the particle's place as its translation.
        const ZrMatrix* turn = face == 0 ? &billboardMatrix : pool.particleMatrix(p);
        *m = turn ? *turn : _sSerial::_sMatrix44::unit;
        m->m[0][3] = p.position.x;
        m->m[1][3] = p.position.y;
        m->m[2][3] = p.position.z;
        return;
    }
    ZrMatrixInit(m);
    ZrMatrixTranslate(m, &p.position);
    if (rotate == 0)
        ZrMatrixRotateZ(m, p.rotation);
    if (face == 0)
        ZrMatrixMul(m, &billboardMatrix);
    else if (face == 2 && pool.particleMatrix(p))
        ZrMatrixMul(m, pool.particleMatrix(p));
    // The angle is applied after the orientation here but before it in mode 0. Matrix products do
    // not commute, so the calls cannot be swapped. The angle follows the velocity just updated
    // above.
    if (rotate > 1) {
        p.rotation = pool.vector2Angle(p.velocity, rotate == 2);
        ZrMatrixRotateZ(m, p.rotation);
    }
}

void _vlmParticleBillboardEx::DrawCallingNow(ZrMatrix* matrix, float)
{
    if (IsFailed() || !pool.active())
        return;
    const VlmParticleSpec& spec = pool.spec();
    // The particles already hold world positions, so the caller's matrix is itself overwritten
    // with the identity.
    if (spec.worldPosition == 1 && matrix)
        *matrix = _sSerial::_sMatrix44::unit;
    OvPrimitiveBegin();
    OvPrimitiveSetType(kOV_PRIMITIVE_POLYGON3D, 1);
    OvPrimitiveSetTexture(texture, surfaceIndex);
    OvPrimitiveSetBlendMode(OvBlendMode(blendMode));
    OvPrimitiveBeginTextureVertex(4);
    const float s = pool.drawStep;
    for (VlmParticle* p = pool.active(); p; p = p->next) {
        ZrMatrix m;
        float corners[4][3];
        float uv[4];
        particleStep(*p, s, &m, corners, uv);
        // A particle flagged for deletion is still stored, with colour 0, so each particle in the
        // list contributes exactly four vertices.
        pool.checkDelete(*p, s);
        pool.stepColourTime(*p, s);
        const uint32_t colour = p->deleteFlag       ? 0u
                                : spec.useLeafColor ? pool.leafColour(_pLeafStatus)
                                                    : pool.colourAt(p->colorTime);
        const _sSerial::_sColor8 c{colour};
        // uv holds left, top, right and bottom in the order u, v, u, v: corners 0 and 1 share
        // uv[0], corners 2 and 3 share uv[2].
        OvPrimitiveStoreTextureVertex(corners[0][0], corners[0][1], corners[0][2], uv[0], uv[1], c,
                                      &m);
        OvPrimitiveStoreTextureVertex(corners[1][0], corners[1][1], corners[1][2], uv[0], uv[3], c,
                                      &m);
        OvPrimitiveStoreTextureVertex(corners[2][0], corners[2][1], corners[2][2], uv[2], uv[1], c,
                                      &m);
        OvPrimitiveStoreTextureVertex(corners[3][0], corners[3][1], corners[3][2], uv[2], uv[3], c,
                                      &m);
    }
    OvPrimitiveEndTextureVertex();
    OvPrimitiveEnd();
    // The step is now used up; a second draw before the next beginFrame would move the particles
    // by zero.
    pool.drawStep = 0.0f;
}
