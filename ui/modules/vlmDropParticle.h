#pragma once
// Falling drops (_vlmDropParticle, 2031) and the machinery the ripples (_vlmRippleParticle,
// 2030, ui/modules/vlmRippleParticle.h) share with them: the layout environment's current
// camera, a shape centre placed relative to it, the turn of a quad about its own y axis toward
// it, and one textured triangle-list primitive filled six vertices per particle with the
// emitter's writer (cVlmParticleEmitter::addParticle).
//
// A drop module keeps a fixed population of streaks in a box: every streak moves along y at its
// own speed and is placed anew in its own record once it leaves its range, so nothing is
// allocated or relinked after the start. Two tilt angles of the record turn the population about
// the leaf's origin and widen the streaks. Values between two bounds come from the runtime's easy
// random table, box points from the Mersenne Twister, in a fixed order (part of the behaviour).
//
// Without a current layout camera nothing is drawn (and nothing moves) that frame. Main thread
// only.
#include <cstdint>
#include <memory>
#include <utility>

#include "layout/adaptor/ZrMatrix.h"
#include "ui/modules/VlmGameMom.h"

class cMomPrimitive;
class _sPrimitive;

class cVlmDropMachine : public cVlmGameMom
{
public:
    // The frame's primitive work buffer is shared: pools are capped at this many particles of
    // six vertices (a negative size counts as 0).
    static constexpr int32_t kMAX_POOL = 4096;
    // Degrees to radians as the layouts' tilt angles are turned.
    static constexpr float kDEGREE_TO_RADIAN = 0.017453292f;
    // Radians to 1/65536 turn.
    static constexpr float kRADIAN_TO_ANGLE = 10430.378f;

    struct Camera
    {
        bool valid = false;
        TzVector position{0, 0, 0, 0};
        TzVector target{0, 0, 0, 0};
    };

    cVlmDropMachine(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf,
                    uint32_t frame);

    float stepTime() const { return _stepTime; }
    int32_t blendMode() const { return _blendMode; }

    // The layout environment's current camera (not valid without one).
    static Camera camera();
    // The centre of words [x, x + 2]: offsets from the camera when `relative` (a missing camera
    // leaves them as they stand).
    TzVector shapeCentre(uint32_t word, bool relative) const;
    // w := w x Ry, the turn about w's own y axis that points its z axis at eye within its x-z
    // plane (atan2 of the eye in w's frame, truncated to 1/65536 turn).
    static void turnFixAxis(ZrMatrix* w, const TzVector& eye);
    // The same with the inverse of w's 3 by 3 part given (its translation is not read): a
    // population standing in one frame shares it.
    static void turnFixAxis(ZrMatrix* w, const TzVector& eye, const ZrMatrix& inverse);
    // a + (b - a) x the next easy random value.
    static float _getBetweenValue(float a, float b);

protected:
    // Reserves `vertices` of a textured triangle list showing texture 0 of the texture's
    // database, alpha blended in the module's blend mode; a refused reservation leaves the
    // primitive without vertices and every write of the frame is skipped. `writesAll` leaves
    // the vertices uncleared: for a caller that writes every one of them.
    void beginParticle(_sPrimitive* prim, OvTexture* texture, uint32_t vertices,
                       bool writesAll = false) const;
    // Queues the primitive in the environment's sort group and detaches it.
    void endParticle(_sPrimitive* prim) const;

    float _stepTime = 0;
    int32_t _blendMode = 3; // the record's from the first start on
};

class _vlmDropParticle : public cVlmDropMachine
{
public:
    static constexpr uint32_t kPARAM_WORDS = 27;
    static uint32_t GetId() { return 2031; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    // Record words (byte offset / 4).
    enum Word : uint32_t {
        kCENTRE = 0,
        kCAMERA_CENTRE = 3,
        kBOX = 4,
        kWIDTH = 7,
        kLENGTH = 9,
        kKEEP_PROPORTION = 11,
        kBLEND = 12,
        kCOUNT = 13,
        kSPEED = 14,
        kALPHA = 16,
        kFACTOR = 21,
        kTILT_RANGE = 23,
        kTILT_X = 25,
        kTILT_Y = 26,
    };

    struct _stParticlePV
    {
        float position[4]; // x, y, z and a word kept 0
        float speed;
        float width, length;
        int32_t dead;
        _stParticlePV* prev;
        _stParticlePV* next;
    };

    _vlmDropParticle(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf);
    ~_vlmDropParticle() override;

    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;
    void DrawCallingNow(ZrMatrix* matrix, float step) override;

    int32_t poolSize() const { return _poolSize; }
    _stParticlePV* liveHead() const { return _liveHead; }
    _stParticlePV* idleHead() const { return _idleHead; }
    OvTexture* texture() const { return _texture; }
    const cMomPrimitive* primitive() const { return _prim; }

    // ---- Operations by name (public for the tests) ----
    void _InitParticleList();
    _stParticlePV* _GetIdlingParticle();
    int32_t _CreateParticle(_stParticlePV* p, ZrMatrix* m);
    void _ResetParticle(_stParticlePV* p);
    // The width factor of the tilt and 1.
    std::pair<float, float> calcParticleScale() const;
    // m x Ry(tilt y) x Rx(tilt x): the frame every streak stands in.
    ZrMatrix tiltFrame(const ZrMatrix& m) const;
    // What every streak of one draw step shares.
    struct DrawStep
    {
        ZrMatrix frame;      // tiltFrame(m)
        ZrMatrix inverse;    // of the frame's 3 by 3 part, which every streak's matrix shares
        float columns[4][4]; // the frame's columns, rows 0 to 2 and a 0
        TzVector eye;        // the camera's position
        float widthFactor;
        float rangeBase; // box y / 2 + centre y
        _sSerial::_sColor8 colour;
    };
    DrawStep drawStep(const ZrMatrix& m, const TzVector& eye) const;
    // Moves one streak by dt and writes its six vertices from `vertex` on.
    void _ParticleMainExec(_stParticlePV* p, const DrawStep& step, float dt, long vertex);

private:
    OvTexture* _texture = nullptr;
    std::unique_ptr<_stParticlePV[]> _particles;
    int32_t _poolSize = 0;
    _stParticlePV* _liveHead = nullptr;
    _stParticlePV* _idleHead = nullptr;
    cMomPrimitive* _prim = nullptr;
};
