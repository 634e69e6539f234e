/*
 * Drives the shared particle pool and hands its particles to the environment as single particle
 * vertices instead of building quads. ExecCalling1st sets the pool up, ExecCallingNow begins the
 * frame, emits and sweeps, and DrawCallingNow lets pool.storeVertices fill one primitive run.
 * Missing scale keys, a failed set-up or a leaf without a texture set kSTATE_FAILED, and each
 * later call then returns at once.
 */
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
    // Both switches are specific to this module and must be set before pool.setUp takes the spec.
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
    // The camera axes are needed only when the angle follows the direction of flight; zero and
    // negative modes skip them.
    if (velocityRotation() > 0)
        pool.cameraAxes();
    pool.sweep();
}

void _vlmParticleBillboardPV::DrawCallingNow(ZrMatrix* matrix, float)
{
    if (IsFailed() || !pool.active())
        return;
    const VlmParticleSpec& spec = pool.spec();
    // World-placed particles must not be moved again by the leaf, so the caller's matrix is
    // replaced by the identity.
    if (spec.worldPosition == 1 && matrix)
        *matrix = _sSerial::_sMatrix44::unit;
    OvPrimitiveBegin();
    OvPrimitiveSetType(kOV_PRIMITIVE_PARTICLE, 1);
    OvPrimitiveSetTexture(texture, surfaceIndex);
    OvPrimitiveSetBlendMode(OvBlendMode(blendMode));
    OvPrimitiveBeginParticleVertex();
    pool.storeVertices(_pLeafStatus, surfaceIndex, velocityRotation());
    OvPrimitiveEndParticleVertex();
    OvPrimitiveEnd();
}
