#pragma once
// _vlmRippleParticle (2030): particles born in bursts from a shape, each drawn as an upright
// splash turned toward the layout camera about its own y axis and, when the leaf lists a second
// resource, as a ring lying in the leaf's x-z plane, both showing the same texture cell. Sizes
// follow two keys (a straight line) or a key spline, colours one key track holding a splash and
// a ring colour per key; particles die by age or by a speed rule, and a pre-run at start lets
// the effect begin in full flow. Not filed in the registry: the screens never reach it.
//
// Built on the drop machinery (ui/modules/vlmDropParticle.h) with the emitter's shapes and
// pattern walks; the draws of both generators keep the emitter's order. Ripple particles never
// move (their velocity and acceleration stay zero), so the speed rules see a speed of 0.
//
// A record whose colour list is empty, whose pattern grid is not 1 to 4096 cells wide, or whose
// size keys are on without a usable spline is disabled. Main thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "layout/adaptor/ZrInterpolation.h"
#include "layout/momentum/VlmList.h"
#include "ui/modules/vlmDropParticle.h"

class _vlmRippleParticle : public cVlmDropMachine
{
public:
    static constexpr uint32_t kPARAM_WORDS = 39;
    static uint32_t GetId() { return 2030; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    // The pattern grid's side: n x n cells must be countable.
    static constexpr int32_t kMAX_PATTERN_GRID = 4096;
    // Rounds of the pre-run at most: each walks the pool, and a step too small to move the sum
    // would never end it.
    static constexpr uint32_t kMAX_PRERUN_ROUNDS = 1024;
    static constexpr float kTHRESHOLD = 0.0001f;

    // Record words (byte offset / 4).
    enum Word : uint32_t {
        kSHAPE = 0, kWORLD = 1, kCENTRE = 2, kCAMERA_CENTRE = 5, kRADIUS = 6, kBOX = 7,
        kSPLASH_WIDTH = 10, kSPLASH_HEIGHT = 12, kRING_SIZE = 14, kKEEP_PROPORTION = 16,
        kSIZE_ON = 17, kSIZE_KEYS = 18, kBLEND = 19, kCOUNT = 20, kINTERVAL = 21, kBURST = 22,
        kSTOP_RULE = 23, kSTOP_VALUE = 24, kDEATH_RULE = 25, kLIFE = 26, kPRERUN = 27,
        kCOLOUR_KEYS = 28, kPATTERN_ON = 29, kRESOURCE_INDEX = 30, kTEXTURE_INDEX = 31,
        kFRAME_TIME = 32, kLOOP = 33, kGRID = 34, kFIRST = 35, kLAST = 36, kBACKWARDS = 37,
        kRANDOM_START = 38,
    };
    // Words of one key's data.
    static constexpr uint32_t kSIZE_KEY_WORDS = 8;
    static constexpr uint32_t kCOLOUR_KEY_WORDS = 10;

    struct _stParticlePV
    {
        TzVector acceleration, velocity, position;
        float sizeClock, colourClock;
        float life; // remaining life, or the speed limit
        float frameCountdown;
        float splashWidth, splashHeight, ringSize;
        int32_t cell;
        int32_t unused;
        int32_t dead;
        _stParticlePV* prev;
        _stParticlePV* next;
    };

    _vlmRippleParticle(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf);
    ~_vlmRippleParticle() override;

    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;
    void DrawCallingNow(ZrMatrix* matrix, float step) override;

    int32_t poolSize() const { return _poolSize; }
    int32_t liveCount() const { return _liveCount; }
    int32_t emittedCount() const { return _emittedCount; }
    float emissionTimer() const { return _emitTimer; }
    float emissionTime() const { return _emitTime; }
    float totalSizeTime() const { return _sizeTime; }
    float totalColourTime() const { return _colourTime; }
    float uvCellSize() const { return _uvCell; }
    int32_t patternCellCount() const { return _patternCells; }
    int32_t frameOrder() const { return _frameOrder; }
    uint32_t preRunRounds() const { return _preRunRounds; }
    _stParticlePV* liveHead() const { return _liveHead; }
    OvTexture* splashTexture() const { return _splash; }
    OvTexture* ringTexture() const { return _ring; }
    const ZrInterpolationKBSpline* sizeSpline() const { return _spline.get(); }

    // ---- Operations by name (public for the tests) ----
    _stParticlePV* _GetIdlingParticle();
    int32_t _CreateParticle(_stParticlePV* p, const ZrMatrix* m);
    // One draw step of one particle; inverse is that of m's 3 by 3 part.
    void _ParticleMainExec(_stParticlePV* p, const ZrMatrix& m, const ZrMatrix& inverse,
                           const TzVector& eye, float dt, long vertex);
    void _ParticlePreExec(_stParticlePV* p, float step) const;
    bool _CheckDelete(_stParticlePV* p, float dt) const;
    _sSerial::_sColor8 _getParticleColor(float time, long which) const;
    void _GetLinearScale(TzVector* scale, float time) const;
    int32_t _CreateSplineObject();
    int32_t _getRandomPattern() const;
    void _SetPatternAnimation(_stParticlePV* p, float* u, float* v) const;
    void _setUVParam(long cell, float* u, float* v) const;
    // Returns every dead particle to the idle list.
    void _DeleteParticle();

private:
    void releasePool();
    bool makePool();
    // `count` births from the idle list; with `countRule` the burst ends once the emitted count
    // reaches the stop value.
    void burst(int32_t count, const ZrMatrix* m, bool countRule);
    // Taken at start: each colour key's ten words as floats.
    bool takeColourKeys();

    VlmList _sizeKeys, _colourKeys;
    std::vector<std::array<float, kCOLOUR_KEY_WORDS>> _colours;
    float _emitTimer = 0, _emitTime = 0;
    float _sizeTime = 0, _colourTime = 0;
    float _uvCell = 0;
    float _slope[2] = {0, 0};
    float _firstFactor[2] = {0, 0};
    int32_t _emittedCount = 0;
    int32_t _liveCount = 0;
    int32_t _patternCells = 0;
    int32_t _frameOrder = 0;
    uint32_t _preRunRounds = 0;
    OvTexture* _splash = nullptr;
    OvTexture* _ring = nullptr;
    std::unique_ptr<_stParticlePV[]> _particles;
    int32_t _poolSize = 0;
    _stParticlePV* _liveHead = nullptr;
    _stParticlePV* _idleHead = nullptr;
    std::unique_ptr<ZrInterpolationKBSpline> _spline;
    cMomPrimitive* _prim[2] = {nullptr, nullptr}; // splash, ring
};
