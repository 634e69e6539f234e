#pragma once
// The configurable particle emitter of the game's layouts, shared by its two module types: the
// full form (_vlmCustomParticle, 2001, a 123-word record) and its twin (_vlmParticleSystem, 2041,
// an 80-word record without the follow, swing, plane contact, X and Y turning, line density and
// the program's sort group offsets, with a burst ramp and any number of keys). One class runs
// both: VlmEmitterMap names where each shared field sits in the module's record, and the twin's
// differences are branches on `twin()`.
//
// Execution pass: the emitter's own key sequences, the burst and stop rules and the births.
// Draw pass: every live particle moves by the step the execution pass stored, then is written
// as six vertices (a textured triangle list, optionally an untextured line copy) or drawn as a
// model instance on a model leaf.
//
// Records stay shared with every module made from the same module data: the race's car effects
// steer emitters by writing the emission-allowed, interval, mixture and multiplier words, which
// this class reads afresh every step.
//
// Random draws come from two process-wide generators in a fixed order (part of the behaviour):
// the layout runtime's easy random table for every value between two bounds of the record or a
// key, the engine's Mersenne Twister for positions, directions, cells, the swing phase and its
// jitter. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "layout/adaptor/ZrMatrix.h"
#include "layout/momentum/VlmList.h"
#include "ui/modules/VlmGameMom.h"

class cMomModelArray;
class cMomPrimitive;
class _sCamera;
class _sPrimitive;

// Word indices of the shared fields in a module's record.
struct VlmEmitterMap
{
    uint32_t words;
    uint32_t scaleLink, leafColour, blend, drag;
    uint32_t shape, centre, cameraCentre, radius, box;
    uint32_t emitterScaleKeys, emitterColourKeys, scaleKeys;
    uint32_t maxCount, interval, burstMin, burstMax, stopRule, stopValue;
    uint32_t turnZ; // mode; then start angle pair, speed pair, loss, speed factor
    uint32_t velocityMode, velocity, radial, acceleration;
    uint32_t deathRule, life, lifeRange, lifeDistribution, percentTimes;
    uint32_t colourKeys, alphaKeys, brightKeys;
    uint32_t facing, fixedAxis, cameraDistance;
    uint32_t pattern; // on, resource index, texture index, frame time, loop, grid, first, last,
                      // backwards, random start
    uint32_t model;   // on, frame time, loop, first, last, backwards, random start
    uint32_t untextured, emitAllowed, scaleMultiplier, alphaMultiplier;
};

// The full form's record (byte offset / 4).
constexpr VlmEmitterMap kVLM_CUSTOM_PARTICLE_MAP = {
    .words = 123, .scaleLink = 0, .leafColour = 1, .blend = 2, .drag = 7, .shape = 11,
    .centre = 12, .cameraCentre = 15, .radius = 16, .box = 17, .emitterScaleKeys = 23,
    .emitterColourKeys = 24, .scaleKeys = 25, .maxCount = 26, .interval = 27, .burstMin = 28,
    .burstMax = 29, .stopRule = 30, .stopValue = 31, .turnZ = 48, .velocityMode = 55,
    .velocity = 56, .radial = 62, .acceleration = 65, .deathRule = 71, .life = 72, .lifeRange = 73,
    .lifeDistribution = 20, .percentTimes = 75, .colourKeys = 76, .alphaKeys = 77,
    .brightKeys = 78, .facing = 79, .fixedAxis = 80, .cameraDistance = 81, .pattern = 82,
    .model = 92, .untextured = 119, .emitAllowed = 120, .scaleMultiplier = 121,
    .alphaMultiplier = 122,
};
// The twin's record.
constexpr VlmEmitterMap kVLM_PARTICLE_SYSTEM_MAP = {
    .words = 80, .scaleLink = 0, .leafColour = 1, .blend = 2, .drag = 3, .shape = 4, .centre = 5,
    .cameraCentre = 8, .radius = 9, .box = 10, .emitterScaleKeys = 13, .emitterColourKeys = 14,
    .scaleKeys = 15, .maxCount = 16, .interval = 17, .burstMin = 18, .burstMax = 19,
    .stopRule = 20, .stopValue = 21, .turnZ = 24, .velocityMode = 31, .velocity = 32, .radial = 38,
    .acceleration = 41, .deathRule = 47, .life = 48, .lifeRange = 49, .lifeDistribution = 51,
    .percentTimes = 52, .colourKeys = 53, .alphaKeys = 54, .brightKeys = 55, .facing = 56,
    .fixedAxis = 57, .cameraDistance = 58, .pattern = 59, .model = 69, .untextured = 76,
    .emitAllowed = 77, .scaleMultiplier = 78, .alphaMultiplier = 79,
};

// Ranges of one particle key, as copied at birth.
struct VlmKeyVector
{
    float lo[4], hi[4], offset[4]; // smallest x, y, z, 1; largest; fixed offset
};
struct VlmKeyColour
{
    float lo[3], hi[3];
};
struct VlmKeyFloat
{
    float lo, hi;
};

// One value sequence of a particle (scale, colour, alpha, brightness): the segment from start to
// target between the start and end times on the particle's key clock.
struct VlmParticleSegment
{
    // The weight's inputs besides the time, side by side: the emitter compares them at once.
    uint32_t mode;
    float power;
    float endTime, startTime;
    uint32_t runs;
    int32_t key;
    float start[4], target[4];
    float startOffset[4], targetOffset[4]; // scale only
};

struct _stParticlePV
{
    ZrMatrix rotation;              // emitter at birth, translation cleared
    ZrMatrix intoPlane, outOfPlane; // the module's plane turns at birth
    float plane[4];                 // world plane at birth
    TzVector birthPosition;
    TzVector accelerationRate, acceleration;
    TzVector stepVector;
    TzVector followOffset;
    TzVector position;
    uint32_t hasFrame;
    TzVector startVelocity;      // world
    TzVector decayingVelocity;
    TzVector localStartVelocity; // emitter frame, for bounces
    TzVector inherited, turnAxis;
    float followSpeed, followSpeedStart, followDistance;
    TzVector dragVector;
    uint32_t firstStep;
    float alphaMultiplier, scaleMultiplier;
    OvTexture* texture;
    uint32_t modelArray;
    VlmParticleSegment scale, colour, alpha, bright;
    // Copied key ranges, one entry per key (the full form keeps at most 10 per list).
    std::vector<VlmKeyVector> scaleKeys;
    std::vector<VlmKeyColour> colourKeys;
    std::vector<VlmKeyFloat> alphaKeys, brightKeys;
    // Swing.
    float swingRedraw, swingTime, swingPhase, swingSpeed, swingAmplitude, swingPhaseOffset;
    float jitter[3];
    uint32_t swingDirection;
    float pathRun, swingDistance;
    uint8_t contact;
    TzVector stickPosition;
    float screenAngle;
    float scaleClock, colourClock, alphaClock, brightClock;
    float life, lifeSpan;
    float frameCountdown;
    float width, height;
    int32_t cell;
    int32_t angle[3], turnSpeed[3], turnLoss[3]; // about X, Y, Z, 1/65536 turn
    int32_t dead;
    // The look of the last step (read by the tests and the draw).
    float currentScale[4], currentOffset[4];
    _sSerial::_sColor8 currentColour;
    _stParticlePV* prev;
    _stParticlePV* next;
};

// Every field zero, the key arrays emptied with their storage kept.
void clearParticleWithZero(_stParticlePV* p);

// Births shared with the drop machinery (ui/modules/vlmDropParticle.h), in the generators' order.
// The centre of a shape placed relative to a camera at eye looking at target: eye + side x ox +
// (0, oy, 0) - view x oz, with the view and its level side normalised (up when degenerate).
TzVector VlmCameraCentre(const TzVector& eye, const TzVector& target, float ox, float oy,
                         float oz);
// A birth point of a shape about centre c (1 sphere surface, 2 box volume, 3 box surface, else a
// ball of random radius); three or four Mersenne Twister draws.
TzVector VlmShapePoint(uint32_t shape, const TzVector& c, float radius, const float box[3]);
// Pattern walks over `cells` cells from first to last in frame order 0 to 3: a random start cell
// (one Mersenne Twister draw unless the range is empty) and one step of a cell.
int32_t VlmRandomPatternCell(int32_t order, int32_t first, int32_t last, int32_t cells);
void VlmStepPatternCell(int32_t order, int32_t first, int32_t last, bool loop, int32_t cells,
                        int32_t& cell);

class cVlmParticleEmitter : public cVlmGameMom
{
public:
    // The pool's bounds: a negative size counts as 0 and the frame's shared primitive room limits
    // it to this many particles of six vertices.
    static constexpr int32_t kMAX_POOL = 4096;
    // Keys per list a full-form particle copies and indexes.
    static constexpr uint32_t kMAX_CUSTOM_KEYS = 10;
    // The pattern grid's side: n x n cells must be countable.
    static constexpr int32_t kMAX_PATTERN_GRID = 4096;
    // Model frames are shape indexes of 16 bits.
    static constexpr int32_t kMAX_MODEL_FRAME = 0xFFFF;

    // The full form's own fields (byte offset / 4).
    enum CustomWord : uint32_t {
        kINHERIT = 4, kSHARE_MIN = 5, kSHARE_MAX = 6, kFOLLOW_DECAY = 8, kFOLLOW_SPEED = 9,
        kFOLLOW_WEIGHT = 10, kTURN_X = 34, kTURN_Y = 41, kSWING = 99, kSWING_PLANE = 100,
        kJITTER = 101, kGRAVITY = 102, kREDRAW = 103, kPERIOD = 105, kSWING_DISTANCE = 106,
        kAMPLITUDE = 107, kPLANE_ON = 108, kPLANE_NORMAL = 109, kPLANE_DISTANCE = 110,
        kRESPONSE = 111, kALIGN = 112, kRAISE = 113, kRESTITUTION = 114, kFRICTION = 115,
        kRANDOM_PART = 116, kLINE_ON = 117, kLINE_DENSITY = 118,
    };
    // The twin's ramp of the burst size.
    enum SystemWord : uint32_t { kRAMP_UP = 22, kRAMP_DOWN = 23 };

    cVlmParticleEmitter(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf,
                        const VlmEmitterMap& map, bool twin);
    ~cVlmParticleEmitter() override;

    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;
    void DrawCallingNow(ZrMatrix* matrix, float step) override;

    bool twin() const { return _twin; }
    bool modelLeaf() const { return _modelLeaf; }
    int32_t liveCount() const { return _liveCount; }
    int32_t emittedCount() const { return _emittedCount; }
    int32_t poolSize() const { return _poolSize; }
    _stParticlePV* liveHead() const { return _liveHead; }
    _stParticlePV* idleHead() const { return _idleHead; }
    uint16_t stepCounter() const { return _stepCounter; }
    float emissionTimer() const { return _emitTimer; }
    float emissionTime() const { return _emitTime; }
    int32_t frameOrder() const { return _frameOrder; }
    int32_t patternCellCount() const { return _patternCells; }
    const float* worldPlane() const { return _planeWorld; }
    const TzVector& movement() const { return _movement; }
    const cMomPrimitive* primitive(int i) const { return i == 0 ? _prim[0] : _prim[1]; }
    cMomModelArray* modelArray(uint32_t i) const
    {
        return i < _models.size() ? _models[i] : nullptr;
    }
    // The emitter's sequences: current scale x, y, z and offset; colour bytes and brightness.
    const float* emitterScale() const { return _eScale.current; }
    const float* emitterOffset() const { return _eScale.currentOffset; }
    const uint8_t* emitterColour() const { return _eColour.current; }
    float emitterBright() const { return _eColour.currentBright; }

    // ---- Operations by name (public for the tests) ----
    void _CreateParticle(_stParticlePV* p, const ZrMatrix* m, float dt);
    void _InitColorAndScale();
    void _getInitScaleInterpolate(float dt);
    void _getInitColorInterpolate(float dt);
    void _setParticleInitialScale(_stParticlePV* p);
    void _setParticleInitialColor(_stParticlePV* p);
    void CopyKeyInfo(_stParticlePV* p);
    int32_t _getRandomPattern() const;
    static ZrMatrix _calcVectorSnapMatrix(const TzVector& a, const TzVector& b);

    void _ParticleMainExec(_stParticlePV* p, const ZrMatrix* m, uint32_t index, float dt);
    void _setParticleScaleSetting(_stParticlePV* p, uint32_t key);
    void _setParticleColorSetting(_stParticlePV* p, uint32_t key);
    void _setParticleAlphaSetting(_stParticlePV* p, uint32_t key);
    void _setParticleBrightSetting(_stParticlePV* p, uint32_t key);
    void _GetLinearScale(TzVector* scale, TzVector* offset, float time,
                         const _stParticlePV* p) const;
    _sSerial::_sColor8 _getParticleColor(float time, const _stParticlePV* p) const;
    float _getParticleAlpha(float time, const _stParticlePV* p) const;
    float _getParticleBright(float time, const _stParticlePV* p) const;
    void _SetPatternAnimation(_stParticlePV* p, float* u, float* v) const;

    void beginParticle(_sPrimitive* prim, OvTexture* texture) const;
    void endParticle(_sPrimitive* prim) const;
    static void addParticle(_sPrimitive* prim, long vertex, float width, float height,
                            const _sSerial::_sVector3d& offset, const _sSerial::_sColor8& colour,
                            float uMin, float uMax, float vMin, float vMax,
                            const _sSerial::_sMatrix34& matrix);
    void _TurnCameraRotateOnly(ZrMatrix* m) const;
    void _TransCameraOffset(ZrMatrix* m) const;
    void _TurnFixAxis(ZrMatrix* m) const;
    // The point's two screen-plane coordinates (x, y in the result).
    TzVector ViewTransform(const TzVector& p) const;
    float _calcPrimitiveSnapY(_stParticlePV* p, const TzVector& from, const TzVector& to) const;

protected:
    // The camera every camera step reads: the full form the one attached to the environment's
    // scene manager, the twin the environment's current layout camera.
    struct Camera
    {
        bool valid = false;
        TzVector position{0, 0, 0, 0};
        TzVector target{0, 0, 0, 0};
        TzVector direction{0, 0, -1, 0};
        const _sCamera* engine = nullptr; // view and projection
    };
    Camera camera() const;

    // What every particle of one draw pass reads, taken once at its start (nothing in the pass
    // writes the record or moves the camera): the record's words of the per-particle steps, the
    // camera, the follow direction and the step's decay factors.
    struct Pass
    {
        float dt = 0;
        Camera camera;
        uint32_t scaleKeys = 0, colourKeys = 0, alphaKeys = 0, brightKeys = 0; // key limits
        uint32_t turnZ = 0, turnX = 0, turnY = 0;
        uint32_t deathRule = 0, facing = 0, align = 0, blend = 0;
        bool swing = false, plane = false, untextured = false, leafColour = false;
        float leaf[4] = {0, 0, 0, 0}; // the leaf colour's bytes
        float drag = 0, dragDecay = 1, followDecay = 1, followWeight = 0;
        TzVector followDirection{0, 0, 0, 0}, emitter{0, 0, 0, 0};
    };
    void beginPass(float dt);

    uint32_t u32(uint32_t word) const { return param().u32(word); }
    int32_t s32(uint32_t word) const { return param().s32(word); }
    float f32(uint32_t word) const { return param().f32(word); }
    // The full form's own fields (byte offset / 4).
    uint32_t cu32(uint32_t word) const { return _twin ? 0u : param().u32(word); }
    float cf32(uint32_t word) const { return _twin ? 0.0f : param().f32(word); }

    // A key's data: `words` words from the list's item, or null.
    const uint32_t* keyData(const VlmList& list, uint32_t i, uint32_t words) const;
    uint32_t keyLimit(const VlmList& list) const;

    // Emitter sequences.
    struct EmitterScale
    {
        int32_t key = 0;
        uint32_t mode = 0;
        float power = 0, duration = 0, elapsed = 0;
        float start[4] = {0, 0, 0, 0}, current[4] = {0, 0, 0, 0}, target[4] = {0, 0, 0, 0};
        float startOffset[4] = {0, 0, 0, 0}, currentOffset[4] = {0, 0, 0, 0},
              targetOffset[4] = {0, 0, 0, 0};
    };
    struct EmitterColour
    {
        uint32_t mode = 0;
        float power = 0, duration = 0, elapsed = 0;
        int32_t key = 0;
        uint8_t start[4] = {0, 0, 0, 0}, current[4] = {0, 0, 0, 0}, target[4] = {0, 0, 0, 0};
        float startBright = 0, currentBright = 0, targetBright = 0;
    };

    void releasePool();
    void makePool(int32_t count);
    _stParticlePV* takeIdle();
    void releaseDead();
    bool stopping() const;
    void makeBurst(int32_t count, const ZrMatrix* m, float dt);
    void lineDensity(const ZrMatrix* m, float dt);
    void drawScaleKey(const uint32_t* key, float* out) const;
    void drawEmitterColour(const uint32_t* key, uint8_t* rgba, float* bright) const;
    void applyScaleLink(float* scale) const;
    float keyEndTime(const uint32_t* key, const _stParticlePV* p) const;
    // The weight of a particle sequence's segment at time (modes without a rule: false).
    enum Sequence : uint32_t {
        kSCALE_SEQUENCE,
        kCOLOUR_SEQUENCE,
        kALPHA_SEQUENCE,
        kBRIGHT_SEQUENCE
    };
    bool segmentWeight(uint32_t sequence, const VlmParticleSegment& s, float time, float* w) const;
    // Whether a segment spanning span is held at its target (the twin at a span of 0, the full
    // form below kVLM_EPSILON), as the scale, alpha and brightness steps ask.
    bool heldAtTarget(float span) const;
    // The scale step of segment s at time: 0 held at the target, 1 at weight *w, 2 (a mode
    // without a rule) left as it was.
    uint32_t scaleStep(const VlmParticleSegment& s, float time, float* w) const;
    // A sequence whose clock passed its segment's end takes the next segment (nextSegment).
    void advanceSequence(_stParticlePV* p, VlmParticleSegment& seg, float& clock,
                         const VlmList& list, uint32_t count,
                         void (cVlmParticleEmitter::*setting)(_stParticlePV*, uint32_t))
    {
        if (clock > seg.endTime && count != 0)
            nextSegment(p, seg, clock, list, count, setting);
    }
    void nextSegment(_stParticlePV* p, VlmParticleSegment& seg, float& clock, const VlmList& list,
                     uint32_t count,
                     void (cVlmParticleEmitter::*setting)(_stParticlePV*, uint32_t));
    void follow(_stParticlePV* p, float dt);
    void swing(_stParticlePV* p, float dt);
    void planeContact(_stParticlePV* p);
    void turning(_stParticlePV* p, float dt) const;
    void particleColour(_stParticlePV* p);
    void drawParticle(_stParticlePV* p, const TzVector& stepStart, uint32_t index,
                      const float uv[4]);
    // The camera facings 0 to 4 and the snap to the plane on the particle's matrix T (S: its
    // rotation x scale).
    void turnParticle(_stParticlePV* p, ZrMatrix& T, const ZrMatrix& S, const TzVector& stepStart,
                      bool snapped);
    void writeEmptyParticle(uint32_t index) const;
    void drawModel(_stParticlePV* p, ZrMatrix& t, uint32_t index);
    // Model leaf: one model array per model resource (made at construction, filled at start).
    void makeModelArrays();
    void startModels();
    void releaseModels();
    uint32_t currentModelArray() const;

    const VlmEmitterMap& _map;
    const bool _twin;
    bool _modelLeaf = false;
    VlmList _eScaleKeys, _eColourKeys, _scaleKeys, _colourKeys, _alphaKeys, _brightKeys;

    float _stepTime = 0;
    float _emitTimer = 0, _emitTime = 0;
    float _uvCell = 0;
    int32_t _textureIndex = 0;
    int32_t _emittedCount = 0;
    int32_t _blendMode = 0;
    int32_t _patternCells = 0;
    int32_t _frameOrder = 0;
    int32_t _liveCount = 0;
    uint16_t _stepCounter = 0;
    float _planeLocal[4] = {0, 0, 0, 0};
    float _planeWorld[4] = {0, 0, 0, 0};
    ZrMatrix _intoPlane, _outOfPlane;
    OvTexture* _leafTexture = nullptr;
    std::unique_ptr<_stParticlePV[]> _particles;
    int32_t _poolSize = 0;
    _stParticlePV* _liveHead = nullptr;
    _stParticlePV* _idleHead = nullptr;
    ZrMatrix _current, _previous, _burst;
    TzVector _movement{0, 0, 0, 0};
    float _moved = 0;
    EmitterScale _eScale;
    EmitterColour _eColour;
    std::vector<cMomModelArray*> _models;
    cMomPrimitive* _prim[2] = {nullptr, nullptr};
    int32_t _lineLimit = 0;
    int32_t _primSortOffset = 0, _modelSortOffset = 0;
    float _timeEmitting = 0, _timeStopping = 0;
    float _stepNow = 0; // the step of the particle being run
    Pass _pass;
    bool _someDead = false; // a particle died since the last release
    // The last weight of each particle sequence, by its mode, power, time and segment times bit
    // for bit: particles born together often share them.
    struct WeightMemo
    {
        uint32_t key[4] = {0, 0, 0, 0}; // mode, power, end and start time
        uint32_t time = 0;
        bool valid = false, ok = false;
        float w = 0;
    };
    mutable WeightMemo _weightMemo[4];
    // Whether this draw pass may queue anything (the twin without a camera may not).
    bool _drawOk = true;
};
