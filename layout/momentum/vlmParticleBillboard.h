#pragma once
// Module 100: a particle billboard system on its leaf. The system is built from the block when
// the window opens, stepped once a frame to the module's time and drawn once for every emitter
// transform of the block's emitter list; a wind (a sequence of settings, each with a random
// duration, a random target and a curve, or a fixed vector) can blow through the particles.
//
// Parameter block: 71 words, laid out as the particle system's set-up (see the writer in
// tools/layoutgen); word 67 the wind mode (0 none, 1 sequence, 2 fixed), 68 the loop switch,
// 69 the wind list (items of 14 words: source, accumulate, target x, y, z and duration as
// minimum and maximum, curve, power minimum and maximum, slow start), 70 the emitter list
// (items of nine floats: translation, rotation in degrees, scale).
//
// Bounds: a particle count above the shared particle vertex buffer is capped to it; a wind
// duration drawn not positive (or not a number) counts as 0; one frame walks at most one pass of
// the wind list. An empty emitter list, or an empty wind list in wind mode 1, leaves the module
// without effect. Main thread only.
#include <cstdint>

#include "layout/VlkMomBase.h"
#include "layout/adaptor/TzParticleBillboard.h"

class _vlmParticleBillboard : public _vlkMomBase
{
public:
    static constexpr uint32_t kPARAM_WORDS = 71;
    static constexpr uint32_t kWIND_WORDS = 14;
    enum : uint32_t {
        kWIND_STARTED = 0x1,
        kWIND_ENDED = 0x2,
    };
    static uint32_t GetId() { return 100; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    _vlmParticleBillboard(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                          _vlkLeafStatus* leaf);
    ~_vlmParticleBillboard() override;

    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;
    void ExecCallingAfter(ZrMatrix* matrix, float step) override;
    void DrawCallingNow(ZrMatrix* matrix, float step) override;

    // A value between min and max drawn by the current setting's random source at index.
    float _GetValueRandom(float min, float max, uint32_t index) const;
    // Makes setting windIndex current; the duration is drawn only when asked.
    void _SetWindParam(uint32_t drawDuration);
    // One frame of the wind sequence, without the orbit step.
    void _SetWindInnerSet(float step);
    void _release();

    bool IsDisabled() const { return (_state & kSTATE_FAILED) != 0 || _windless; }
    // The set-up block the parameter block gives (particle count capped).
    TzParticleBillboardParam SetupParam() const;

    TzParticleBillboard* _pSystem = nullptr;
    uint32_t _textureIndex = 0;
    uint32_t _blendMode = 4;
    ZrMatrix* _pEmitterMatrices = nullptr;
    uint32_t _emitterNum = 0;
    const uint32_t* _pWindSetting = nullptr;
    TzVector _windVelocity{};
    TzVector _windValue{};
    TzVector _windFrom{};
    TzVector _windTarget{};
    int32_t _windIndex = 0;
    float _windDuration = 0.0f;
    float _windRemaining = 0.0f;
    float _windPending = 0.0f;
    float _windPower = 0.0f;

private:
    void curve(float dt);
    const uint32_t* windSetting(uint32_t index) const;
    uint32_t randomBase() const;
    uint8_t* _pSystemBytes = nullptr;
    uint32_t _windNum = 0;
    bool _windless = false; // wind mode 1 with an empty list: no effect, restarts included
};
