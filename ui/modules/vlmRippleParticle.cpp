/*
 * Emits particles that each show a splash turned toward the camera and, if the leaf has a second
 * texture, a flat ring on the same spot. Particles come from a fixed pool and move between an idle
 * list and a live list. ExecCalling1st checks the record, builds the pool and key tables and may
 * run the effect ahead; ExecCallingNow emits bursts and frees dead particles. Ageing happens in
 * DrawCallingNow, which uses the step that ExecCallingNow stored and then zeroes it, so a repeated
 * draw does not advance time.
 */
#include "ui/modules/vlmRippleParticle.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/scene/math/sRandom.h"
#include "engine/scene/scene/sPrimitive.h"
#include "layout/adaptor/ZrUtility.h"
#include "ui/modules/cMomPrimitive.h"
#include "ui/modules/vlmParticleEmitter.h"

namespace {

// The ring lies in the splash frame's x-z plane: a quarter turn about x.
constexpr float kRING_TURN = 1.5707964f;

float speedOf(const TzVector& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

} // namespace

_vlkMomBase* _vlmRippleParticle::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                       _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmRippleParticle>(trunk, branch, leaf);
}

_vlmRippleParticle::_vlmRippleParticle(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                       _vlkLeafStatus* leaf)
    : cVlmDropMachine(trunk, branch, leaf, kDRAWS)
{
    _sizeKeys = VlmList::at(param(), kSIZE_KEYS);
    _colourKeys = VlmList::at(param(), kCOLOUR_KEYS);
    // Entry 0 batches the splashes and entry 1 the rings.
    for (cMomPrimitive*& prim : _prim) {
        prim = new cMomPrimitive;
        prim->initialize(branchShader());
    }
    // Every colour is read from key 0 on: without one there is nothing to show.
    if ((param().s32(kSIZE_ON) == 1 && _sizeKeys.count() < 2) || _colourKeys.count() == 0)
        setDisabled();
}

_vlmRippleParticle::~_vlmRippleParticle()
{
    for (cMomPrimitive*& prim : _prim)
        if (prim) {
            prim->destroy();
            prim = nullptr;
        }
    _spline.reset();
    releasePool();
}

// Both list heads point into the particle array, so they are cleared together with it.
void _vlmRippleParticle::releasePool()
{
    _particles.reset();
    _poolSize = 0;
    _liveHead = nullptr;
    _idleHead = nullptr;
    _liveCount = 0;
}

// Allocates all particles at once and chains them through next into the idle list. A count of 0 is
// a success with both lists empty; only a failed allocation returns false, which the non-throwing
// new makes possible.
bool _vlmRippleParticle::makePool()
{
    releasePool();
    const int32_t count = std::clamp(param().s32(kCOUNT), 0, kMAX_POOL);
    if (count == 0)
        return true;
    _particles.reset(new (std::nothrow) _stParticlePV[size_t(count)]);
    if (!_particles)
        return false;
    _poolSize = count;
    for (int32_t i = 0; i < count; ++i) {
        _particles[i] = _stParticlePV{};
        _particles[i].next = i + 1 < count ? &_particles[i + 1] : nullptr;
    }
    _idleHead = &_particles[0];
    return true;
}

_vlmRippleParticle::_stParticlePV* _vlmRippleParticle::_GetIdlingParticle()
{
    _stParticlePV* p = _idleHead;
    if (!p)
        return nullptr;
    // The link is taken before the record is wiped, since wiping clears next as well.
    _idleHead = p->next;
    // Acceleration and velocity stay zero for life.
    *p = _stParticlePV{};
    return p;
}

// Moves dead particles from the live list to the front of the idle list. The live list is linked
// both ways so that a particle can be taken out of the middle; the idle list uses next only.
void _vlmRippleParticle::_DeleteParticle()
{
    _stParticlePV* p = _liveHead;
    while (p) {
        // Saved first, because p->next is redirected to the idle list below.
        _stParticlePV* next = p->next;
        if (p->dead) {
            if (p->prev)
                p->prev->next = p->next;
            else
                _liveHead = p->next;
            if (p->next)
                p->next->prev = p->prev;
            p->prev = nullptr;
            p->next = _idleHead;
            _idleHead = p;
            --_liveCount;
        }
        p = next;
    }
}

// Copies the keys as floats and adds up their times. Word 0 is the time since the previous key, so
// a negative one is refused; a key that does not fit in the data also fails the whole table.
bool _vlmRippleParticle::takeColourKeys()
{
    _colours.clear();
    _colourTime = 0.0f;
    for (uint32_t i = 0; i < _colourKeys.count(); ++i) {
        const uint32_t* k = _colourKeys.item<uint32_t>(i, kCOLOUR_KEY_WORDS);
        if (!k)
            return false;
        std::array<float, kCOLOUR_KEY_WORDS> key;
        for (uint32_t w = 0; w < kCOLOUR_KEY_WORDS; ++w)
            key[w] = VlmWordFloat(k, w);
        if (key[0] < 0.0f)
            return false;
        _colourTime += key[0];
        _colours.push_back(key);
    }
    return !_colours.empty();
}

// Prepares the size curve and returns 0 on failure. Two keys make a straight line held in
// _firstFactor and _slope; more keys make a spline. _spline stays null for the line, and that is
// how the draw step tells the two apart.
int32_t _vlmRippleParticle::_CreateSplineObject()
{
    _spline.reset();
    _sizeTime = 0.0f;
    _slope[0] = _slope[1] = 0.0f;
    const uint32_t n = _sizeKeys.count();
    if (n == 2) {
        const uint32_t* k0 = _sizeKeys.item<uint32_t>(0, 3);
        const uint32_t* k1 = _sizeKeys.item<uint32_t>(1, 3);
        if (!k0 || !k1)
            return 0;
        const float d1 = VlmWordFloat(k1, 0);
        _sizeTime += VlmWordFloat(k0, 0);
        _sizeTime += d1;
        _firstFactor[0] = VlmWordFloat(k0, 1);
        _firstFactor[1] = VlmWordFloat(k0, 2);
        // Growth per unit of time: from 1.0 to 3.0 over 10 gives 0.2, so _GetLinearScale returns
        // 2.0 at time 5.
        _slope[0] = (VlmWordFloat(k1, 1) - _firstFactor[0]) / d1;
        _slope[1] = (VlmWordFloat(k1, 2) - _firstFactor[1]) / d1;
        return 1;
    }
    // A spline needs two keys at increasing times.
    if (n < 2)
        return 0;
    std::unique_ptr<ZrInterpolationKBSpline::Key[]> keys(
        new (std::nothrow) ZrInterpolationKBSpline::Key[n]);
    if (!keys)
        return 0;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t* k = _sizeKeys.item<uint32_t>(i, kSIZE_KEY_WORDS);
        if (!k)
            return 0;
        // Keys store the time since the previous one, while the spline gets running totals: 0, 10
        // and 20 become 0, 10 and 30.
        _sizeTime += VlmWordFloat(k, 0);
        ZrInterpolationKBSpline::SetKey(keys[i], _sizeTime, VlmWordFloat(k, 1),
                                        VlmWordFloat(k, 2), 0.0f, VlmWordFloat(k, 3),
                                        VlmWordFloat(k, 4), VlmWordFloat(k, 5),
                                        VlmWordFloat(k, 6), VlmWordFloat(k, 7));
    }
    // Handed to the member only once Create has succeeded, so a half-built spline is never kept.
    auto spline = std::make_unique<ZrInterpolationKBSpline>();
    if (!spline->Create(keys.get(), n))
        return 0;
    _spline = std::move(spline);
    return 1;
}

void _vlmRippleParticle::ExecCalling1st(ZrMatrix*, float)
{
    if (isDisabled())
        return;
    const VlkMomParamView& r = param();
    const int32_t grid = r.s32(kGRID);
    // The cell size divides by the grid, and its cell count must be countable.
    if (grid <= 0 || grid > kMAX_PATTERN_GRID) {
        setDisabled();
        return;
    }
    if (r.s32(kPATTERN_ON) == 1) {
        // Cells are numbered row by row from 0; a grid of 4 has 16, so first and last must lie in
        // 0 to 15.
        const int32_t N = _vlkTruncS32(float(grid) * float(grid));
        const int32_t first = r.s32(kFIRST), last = r.s32(kLAST);
        const int32_t resources = int32_t(std::min<uint32_t>(leafResourceCount(), INT32_MAX));
        if (resources == 0 || resources <= r.s32(kRESOURCE_INDEX) || first < 0 || first >= N
            || last < 0 || last >= N) {
            setDisabled();
            return;
        }
        _patternCells = N;
        // Bit 0 says that first is not below last, bit 1 that the record asks for backwards: first
        // 12, last 3 and backwards 1 give 3. Other values of the word leave _frameOrder as it was.
        const int32_t backwards = r.s32(kBACKWARDS);
        if (backwards == 0)
            _frameOrder = first >= last ? 1 : 0;
        else if (backwards == 1)
            _frameOrder = (first >= last ? 1 : 0) + 2;
    }
    const bool allocated = makePool();
    _splash = leafTexture();
    _ring = leafResourceCount() > 1 ? leafResourceTexture(1) : nullptr;
    if (!allocated || !_splash) {
        setDisabled();
        return;
    }
    _blendMode = r.s32(kBLEND);
    _sizeTime = 0.0f;
    if (r.u32(kSIZE_ON) != 0 && !_CreateSplineObject()) {
        setDisabled();
        return;
    }
    if (!takeColourKeys()) {
        setDisabled();
        return;
    }
    _uvCell = 1.0f / float(grid);
    const float interval = r.f32(kINTERVAL);
    // Starting with a full interval makes the first ExecCallingNow emit at once.
    _emitTimer = interval;
    // Pre-run: bursts, each followed by one step of the interval, until the time is covered.
    _preRunRounds = 0;
    const float preRun = r.f32(kPRERUN);
    // Written as a negated test so that a value that is not a number also skips the pre-run. The
    // interval must exceed the threshold because the loop advances by it. An interval of 0.5 and a
    // pre-run of 2 give four rounds.
    if (!(interval > kTHRESHOLD && preRun > kTHRESHOLD))
        return;
    float sum = 0.0f;
    do {
        burst(r.s32(kBURST), nullptr, r.s32(kSTOP_RULE) == 1);
        for (_stParticlePV* p = _liveHead; p; p = p->next)
            _ParticlePreExec(p, interval);
        _DeleteParticle();
        sum += interval;
        ++_preRunRounds;
    } while (sum < preRun && _preRunRounds < kMAX_PRERUN_ROUNDS);
}

// With countRule the limit is tested before each particle, as in the pre-run. ExecCallingNow tests
// it only between bursts, so a limit of 10 with bursts of 4 ends at 12 if the pool has room.
void _vlmRippleParticle::burst(int32_t count, const ZrMatrix* m, bool countRule)
{
    const float stopValue = param().f32(kSTOP_VALUE);
    // Turns past the idle list's end make nothing: stopping there draws no random value.
    for (int32_t i = 0; i < count && _idleHead; ++i) {
        if (countRule && float(_emittedCount) >= stopValue)
            return;
        _CreateParticle(_GetIdlingParticle(), m);
    }
}

void _vlmRippleParticle::ExecCallingNow(ZrMatrix* matrix, float step)
{
    if (isDisabled())
        return;
    const VlkMomParamView& r = param();
    _stepTime = step;
    _emitTimer += step;
    _emitTime += step;
    if (_emitTimer >= r.f32(kINTERVAL)) {
        const int32_t rule = r.s32(kSTOP_RULE);
        const bool stopping = (rule == 2 && _emitTime >= r.f32(kSTOP_VALUE))
                              || (rule == 1 && _emittedCount >= _vlkTruncS32(r.f32(kSTOP_VALUE)));
        if (!stopping) {
            burst(r.s32(kBURST), matrix, false);
            _emitTimer = 0.0f;
        }
    }
    // Runs after the burst, so particles that died in the last draw become available to the next
    // burst, not to this one.
    _DeleteParticle();
}

int32_t _vlmRippleParticle::_getRandomPattern() const
{
    return VlmRandomPatternCell(_frameOrder, param().s32(kFIRST), param().s32(kLAST),
                                _patternCells);
}

// Fills an idle record from the parameters and puts it at the front of the live list. Returns 0
// for a null particle, which is what an empty pool yields.
int32_t _vlmRippleParticle::_CreateParticle(_stParticlePV* p, const ZrMatrix* m)
{
    if (!p)
        return 0;
    const VlkMomParamView& r = param();
    p->dead = 0;
    const TzVector c = shapeCentre(kCENTRE, r.u32(kCAMERA_CENTRE) != 0);
    const float box[3] = {r.f32(kBOX), r.f32(kBOX + 1), r.f32(kBOX + 2)};
    p->position = VlmShapePoint(r.u32(kSHAPE), c, r.f32(kRADIUS), box);
    // World placement takes the emitter's translation only, not its turn or scale.
    if (r.s32(kWORLD) == 1 && m) {
        p->position.x += m->m[0][3];
        p->position.y += m->m[1][3];
        p->position.z += m->m[2][3];
    }
    p->splashWidth = _getBetweenValue(r.f32(kSPLASH_WIDTH), r.f32(kSPLASH_WIDTH + 1));
    p->ringSize = _getBetweenValue(r.f32(kRING_SIZE), r.f32(kRING_SIZE + 1));
    // Keeps the ratio of the first width to the first height: with 10 and 20 in the record, a
    // drawn width of 15 gives a height of 30.
    if (r.u32(kKEEP_PROPORTION))
        p->splashHeight = p->splashWidth / r.f32(kSPLASH_WIDTH) * r.f32(kSPLASH_HEIGHT);
    else
        p->splashHeight = _getBetweenValue(r.f32(kSPLASH_HEIGHT), r.f32(kSPLASH_HEIGHT + 1));
    const float frameTime = r.f32(kFRAME_TIME);
    // A random cell and a random part of the frame time keep particles of one burst from animating
    // in step.
    if (r.u32(kRANDOM_START)) {
        p->cell = _getRandomPattern();
        p->frameCountdown = _sRandom::getRandMT_F32() * frameTime;
    } else {
        p->cell = r.s32(kFIRST);
        p->frameCountdown = frameTime;
    }
    p->sizeClock = 0.0f;
    p->colourClock = 0.0f;
    p->life = r.f32(kLIFE);
    p->prev = nullptr;
    p->next = _liveHead;
    if (_liveHead)
        _liveHead->prev = p;
    _liveHead = p;
    ++_emittedCount;
    ++_liveCount;
    return 1;
}

// Word kLIFE has two roles: a lifetime counted down under rule 0, and a speed limit under rules 1
// and 2. Any other rule ends nothing. The dead flag is only ever set here, so once dead a particle
// stays so until _CreateParticle reuses it.
bool _vlmRippleParticle::_CheckDelete(_stParticlePV* p, float dt) const
{
    const float limit = param().f32(kLIFE);
    bool dies = false;
    switch (param().s32(kDEATH_RULE)) {
    case 0:
        p->life -= dt;
        dies = p->life <= 0.0f;
        break;
    case 1: dies = speedOf(p->velocity) >= limit; break;
    case 2: dies = limit >= speedOf(p->velocity); break;
    default: break;
    }
    if (dies)
        p->dead = 1;
    return p->dead != 0;
}

// The pre-run's version of ageing. It advances life, colour and motion but neither sizeClock nor
// frameCountdown, so growth and cell animation begin with the first draw.
void _vlmRippleParticle::_ParticlePreExec(_stParticlePV* p, float step) const
{
    if (_CheckDelete(p, step))
        return;
    p->colourClock += step;
    p->velocity.x += step * p->acceleration.x;
    p->velocity.y += step * p->acceleration.y;
    p->velocity.z += step * p->acceleration.z;
    p->position.x += step * p->velocity.x;
    p->position.y += step * p->velocity.y;
    p->position.z += step * p->velocity.z;
}

// Mixes the two keys around time t; the splash reads words 1 to 4 of a key and the ring words 6 to
// 9. With key times 0, 10 and 20, t 16 passes the first span, leaving 6, and mixes keys 1 and 2 at
// 6 / 20 = 0.3.
_sSerial::_sColor8 _vlmRippleParticle::_getParticleColor(float t, long which) const
{
    if (_colours.empty())
        return _sSerial::_sColor8(0, 0, 0, 0);
    const uint32_t base = which == 1 ? 1u : 6u;
    float rgba[4];
    const size_t n = _colours.size();
    const auto& last = _colours[n - 1];
    if (n == 1 || _colourTime < kTHRESHOLD) {
        for (uint32_t c = 0; c < 4; ++c)
            rgba[c] = _colours[0][base + c];
    } else {
        // Stands when t lies beyond all spans, so the last colour is held.
        for (uint32_t c = 0; c < 4; ++c)
            rgba[c] = last[base + c];
        for (size_t i = 0; i + 1 < n; ++i) {
            const auto& a = _colours[i];
            const auto& b = _colours[i + 1];
            // A span of zero length fails this test for any t from 0 up, so the division below
            // never meets it.
            if (b[0] > t) {
                for (uint32_t c = 0; c < 4; ++c)
                    rgba[c] = a[base + c] + (b[base + c] - a[base + c]) * (t / b[0]);
                break;
            }
            t -= b[0];
        }
    }
    // Low 8 bits of the truncated value: channels outside 0 to 1 are not limited.
    return _sSerial::_sColor8(wrapByte(rgba[0]), wrapByte(rgba[1]), wrapByte(rgba[2]),
                              wrapByte(rgba[3]));
}

void _vlmRippleParticle::_GetLinearScale(TzVector* scale, float time) const
{
    scale->x = time * _slope[0] + _firstFactor[0];
    scale->y = time * _slope[1] + _firstFactor[1];
}

void _vlmRippleParticle::_setUVParam(long cell, float* u, float* v) const
{
    const long n = param().s32(kGRID);
    if (n <= 0) {
        u[0] = v[0] = 0.0f;
        u[1] = v[1] = 1.0f;
        return;
    }
    // On a grid of 4 a cell is 0.25 wide; cell 6 is column 2, row 1, giving u 0.5 to 0.75 and v
    // 0.25 to 0.5.
    u[0] = float(cell % n) * _uvCell;
    u[1] = u[0] + _uvCell;
    v[0] = float(cell / n) * _uvCell;
    v[1] = v[0] + _uvCell;
}

void _vlmRippleParticle::_SetPatternAnimation(_stParticlePV* p, float* u, float* v) const
{
    VlmStepPatternCell(_frameOrder, param().s32(kFIRST), param().s32(kLAST),
                       param().u32(kLOOP) != 0, _patternCells, p->cell);
    _setUVParam(p->cell, u, v);
}

void _vlmRippleParticle::DrawCallingNow(ZrMatrix* matrix, float)
{
    if (isDisabled() || !_liveHead)
        return;
    const Camera cam = camera();
    // Without a camera the step is discarded, so particles do not age in that frame.
    if (!cam.valid) {
        _stepTime = 0.0f;
        return;
    }
    ZrMatrix identity;
    ZrMatrixInit(&identity);
    // World placement: the particles stand in world coordinates.
    if (param().s32(kWORLD) == 1 && matrix)
        *matrix = identity;
    // With world placement the caller's own matrix has been overwritten with the identity, and m
    // refers to it. A null matrix is treated as the identity too.
    const ZrMatrix& m = matrix ? *matrix : identity;
    // Six vertices per quad for each particle in the live list; the loop below must write one quad
    // for every entry to match.
    const uint32_t vertices = uint32_t(_liveCount) * 6u;
    _sPrimitive* splash = _prim[0] ? _prim[0]->primitive : nullptr;
    _sPrimitive* ring = _ring && _prim[1] ? _prim[1]->primitive : nullptr;
    beginParticle(splash, _splash, vertices);
    if (ring)
        beginParticle(ring, _ring, vertices);
    // Every splash's matrix is m x T(position): one inverse of m's 3 by 3 part serves them all.
    ZrMatrix inverse;
    ZrMatrixInvert(&inverse, &m);
    long vertex = 0;
    for (_stParticlePV* p = _liveHead; p; p = p->next) {
        _ParticleMainExec(p, m, inverse, cam.position, _stepTime, vertex);
        vertex += 6;
    }
    endParticle(splash);
    if (ring)
        endParticle(ring);
    _stepTime = 0.0f;
}

// Ages one particle by dt and writes its quads. The splash and the ring go to separate primitives,
// so both use the same vertex offset.
void _vlmRippleParticle::_ParticleMainExec(_stParticlePV* p, const ZrMatrix& m,
                                           const ZrMatrix& inverse, const TzVector& eye,
                                           float dt, long vertex)
{
    const VlkMomParamView& r = param();
    _sSerial::_sColor8 splashColour(0, 0, 0, 0), ringColour(0, 0, 0, 0);
    float u[2] = {0.0f, 1.0f}, v[2] = {0.0f, 1.0f};
    if (r.s32(kPATTERN_ON) == 1) {
        // At most one cell is stepped per draw, and the countdown restarts from the full frame
        // time whatever the overshoot.
        if (dt < p->frameCountdown) {
            p->frameCountdown -= dt;
            _setUVParam(p->cell, u, v);
        } else {
            p->frameCountdown = r.f32(kFRAME_TIME);
            _SetPatternAnimation(p, u, v);
        }
    }
    TzVector scale{1.0f, 1.0f, 0.0f, 0.0f};
    if (r.u32(kSIZE_ON) != 0) {
        // Held at the end of the curve, so the particle keeps its last size for the rest of its
        // life.
        p->sizeClock = std::min(p->sizeClock + dt, _sizeTime);
        if (_spline)
            _spline->GetPosition(scale, p->sizeClock);
        else
            _GetLinearScale(&scale, p->sizeClock);
    }
    // A particle that dies here keeps the zero colours set above. Its quads are still written,
    // because their vertices are already counted.
    _CheckDelete(p, dt);
    if (!p->dead) {
        p->colourClock = std::min(p->colourClock + dt, _colourTime);
        splashColour = _getParticleColor(p->colourClock, 1);
        ringColour = _getParticleColor(p->colourClock, 2);
    }
    // Splash: standing on the particle's position, turned toward the camera.
    const float width = p->splashWidth * scale.x, height = p->splashHeight * scale.y;
    ZrMatrix w = m;
    mulTranslate(&w, p->position.x, p->position.y, p->position.z);
    // Only a copy is turned, as the ring below needs the frame without the camera turn.
    ZrMatrix turned = w;
    turnFixAxis(&turned, eye, inverse);
    // The centre is raised by half the height, so the quad's lower edge rests on the position: a
    // height of 30 spans 0 to 30.
    cVlmParticleEmitter::addParticle(_prim[0] ? _prim[0]->primitive : nullptr, vertex, width,
                                     height, {0.0f, height * 0.5f, 0.0f}, splashColour, u[0], u[1],
                                     v[0], v[1], to34(&turned));
    if (!_ring || !_prim[1])
        return;
    // Ring: flat in the unturned frame's x-z plane.
    mulRotate(&w, 0, kRING_TURN);
    cVlmParticleEmitter::addParticle(_prim[1]->primitive, vertex, p->ringSize * scale.x,
                                     p->ringSize * scale.y, {0.0f, 0.0f, 0.0f}, ringColour, u[0],
                                     u[1], v[0], v[1], to34(&w));
}
