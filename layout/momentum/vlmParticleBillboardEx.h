#pragma once
// Module 101: a pool of textured quads born at an emitter (a sphere or a box, optionally placed
// relative to the camera), each with its own velocity, acceleration, scale and colour keys and
// sprite-sheet cell, facing the camera, standing upright, or along a random direction of its
// own; drawn as one run of four-corner quads a frame. The pool machinery is VlmParticlePool.
//
// Parameter block (words): 0 face mode (0 camera-facing, 1 upright, 2 random direction; others
// draw as 0), 1 to 6 the direction range, then from word 7 the run VlmReadParticleSpec reads,
// its word 34 the rotation mode (0 turned at draw, 1 corners turned at birth, 2 along the
// screen direction of flight, above 2 the same banded, negative none).
//
// Bounds: particleNum <= 0 fails; the pool holds at most kMAX_PARTICLES (one primitive run).
// Main thread only.
#include <cstdint>

#include "layout/VlkMomBase.h"
#include "layout/momentum/VlmParticlePool.h"

class _vlmParticleBillboardEx : public _vlkMomBase
{
public:
    static constexpr uint32_t kPARAM_WORDS = 65;
    static constexpr uint32_t kSPEC_BASE = 7;
    // Four texture vertices a particle in the environment's primitive store.
    static constexpr uint32_t kMAX_PARTICLES = 2133;
    static uint32_t GetId() { return 101; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    _vlmParticleBillboardEx(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                            _vlkLeafStatus* leaf);
    ~_vlmParticleBillboardEx() override = default;

    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;
    void DrawCallingNow(ZrMatrix* matrix, float step) override;

    bool IsFailed() const { return (_state & kSTATE_FAILED) != 0; }
    uint32_t faceMode() const;
    int32_t rotateMode() const { return param().s32(kSPEC_BASE + 27); }
    // The matrix and corners of one particle's quad after its draw step (the draw's steps 1 to 5).
    void particleStep(VlmParticle& p, float step, ZrMatrix* m, float corners[4][3], float uv[4]);

    VlmParticlePool pool;
    ZrMatrix billboardMatrix;
    OvTexture* texture = nullptr;
    int32_t surfaceIndex = 0;
    uint32_t blendMode = 3;
};
