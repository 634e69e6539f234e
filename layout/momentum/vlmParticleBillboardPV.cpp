#include "layout/momentum/vlmParticleBillboardPV.h"

#include "layout/VldRecords.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvPrimitive.h"

_vlkMomBase* _vlmParticleBillboardPV::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                            _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmParticleBillboardPV>(trunk, branch, leaf);
}

_vlmParticleBillboardPV::_vlmParticleBillboardPV(_vlkTrunkStatus* trunk,
                                                 _vlkBranchStatus* branch, _vlkLeafStatus* leaf)
    : _vlkMomBase(trunk, branch, leaf)
{
    _stateBits |= kDRAW;
    if (VlmParticlePool::ScaleKeysMissing(VlmReadParticleSpec(param(), 0)))
        _state |= kSTATE_FAILED;
}

void _vlmParticleBillboardPV::ExecCalling1st(ZrMatrix* matrix, float)
{
    if (IsFailed())
        return;
    VlmParticleSpec spec = VlmReadParticleSpec(param(), 0);
    spec.vertexOrder = true;
    spec.scaleOnAnyNonZero = true;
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
    pool.runPreRun(matrix);
}

void _vlmParticleBillboardPV::ExecCallingNow(ZrMatrix* matrix, float step)
{
    if (IsFailed() || !pool.size())
        return;
    pool.beginFrame(step);
    pool.emit(matrix);
    if (velocityRotation() > 0)
        pool.cameraAxes();
    pool.sweep();
}

void _vlmParticleBillboardPV::DrawCallingNow(ZrMatrix* matrix, float)
{
    if (IsFailed() || !pool.active())
        return;
    const VlmParticleSpec& spec = pool.spec();
    if (spec.worldPosition == 1 && matrix)
        *matrix = _sSerial::_sMatrix44::unit;
    OvPrimitiveBegin();
    OvPrimitiveSetType(kOV_PRIMITIVE_PARTICLE, 1);
    OvPrimitiveSetTexture(texture, surfaceIndex);
    OvPrimitiveSetBlendMode(OvBlendMode(blendMode));
    OvPrimitiveBeginParticleVertex();
    const float dt = pool.drawStep;
    const int32_t turn = velocityRotation();
    for (VlmParticle* p = pool.active(); p; p = p->next) {
        float uv[4];
        pool.stepPattern(*p, dt, uv);
        float sx, sy;
        pool.stepScale(*p, dt, &sx, &sy);
        p->velocity.x += dt * p->acceleration.x;
        p->velocity.y += dt * p->acceleration.y;
        p->velocity.z += dt * p->acceleration.z;
        p->position.x += dt * p->velocity.x;
        p->position.y += dt * p->velocity.y;
        p->position.z += dt * p->velocity.z;
        if (turn > 0)
            p->rotation = pool.vector2Angle(p->velocity, turn == 1);
        pool.checkDelete(*p, dt);
        uint32_t colour = 0;
        if (!p->deleteFlag) {
            if (spec.useLeafColor) {
                colour = pool.leafColour(_pLeafStatus);
            } else {
                pool.stepColourTime(*p, dt);
                colour = pool.colourAt(p->colorTime);
            }
        }
        OvPrimitiveStoreParticleVertex(p->position.x, p->position.y, p->position.z,
                                       p->width * sx, p->height * sy, uv[0], uv[1], uv[2], uv[3],
                                       _sSerial::_sColor8{colour}, p->rotation, surfaceIndex);
    }
    OvPrimitiveEndParticleVertex();
    OvPrimitiveEnd();
    pool.drawStep = 0.0f;
}
