#pragma once
// Module 103: the particle-vertex form of the pooled billboards: camera-facing particles born at
// an emitter, with velocity, acceleration, scale and colour keys, sprite-sheet cells and a start
// angle or one that follows the screen direction of flight, drawn as one run of particle
// vertices a frame with the leaf's texture. The pool machinery is VlmParticlePool.
//
// Parameter block (words): the run VlmReadParticleSpec reads from word 0; word 27 the velocity
// rotation (0 or negative none, 1 exact, other positive banded).
//
// Bounds: particleNum <= 0 fails; the pool holds at most kMAX_PARTICLES (one primitive run).
// Main thread only.
#include <cstdint>

#include "layout/VlkMomBase.h"
#include "layout/momentum/VlmParticlePool.h"

class _vlmParticleBillboardPV : public _vlkMomBase
{
public:
    static constexpr uint32_t kPARAM_WORDS = 58;
    // Particle vertices one primitive run of the environment's store holds.
    static constexpr uint32_t kMAX_PARTICLES = 4266;
    static uint32_t GetId() { return 103; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    _vlmParticleBillboardPV(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                            _vlkLeafStatus* leaf);
    ~_vlmParticleBillboardPV() override = default;

    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;
    void DrawCallingNow(ZrMatrix* matrix, float step) override;

    bool IsFailed() const { return (_state & kSTATE_FAILED) != 0; }
    int32_t velocityRotation() const { return param().s32(27); }

    VlmParticlePool pool;
    OvTexture* texture = nullptr;
    int32_t surfaceIndex = 0;
    uint32_t blendMode = 3;
};
