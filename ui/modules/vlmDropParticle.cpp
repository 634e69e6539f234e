/*
 * Keeps a fixed pool of falling streaks and writes them as textured quads, turned toward the
 * camera, into one triangle list. The first step builds the pool and makes every streak live, and
 * the execution step only notes the time. The draw step does the rest: it moves the streaks by
 * that time, places those out of range anew, writes the vertices and queues the primitive. It then
 * zeroes the noted time, so a second draw without an execution step between them moves nothing.
 * Pool size, texture and blend mode are taken at the start, the other record words while running.
 */
#include "ui/modules/vlmDropParticle.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/scene/math/sRandom.h"
#include "engine/scene/scene/sAttribute.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "layout/adaptor/OvCamera.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvTexture.h"
#include "layout/adaptor/ZrUtility.h"
#include "ui/modules/VlmQuadWriter.h"
#include "ui/modules/cMomPrimitive.h"
#include "ui/modules/vlmParticleEmitter.h"

// ---- The shared machinery ----

cVlmDropMachine::cVlmDropMachine(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                 _vlkLeafStatus* leaf, uint32_t frame)
    : cVlmGameMom(trunk, branch, leaf, frame)
{}

cVlmDropMachine::Camera cVlmDropMachine::camera()
{
    Camera c;
    const OvCamera* ov = g_pEnv ? g_pEnv->GetCurrentCamera() : nullptr;
    if (!ov)
        return c;
    c.valid = true;
    ov->GetPosition(&c.position);
    ov->GetTarget(&c.target);
    c.position.w = 0.0f;
    c.target.w = 0.0f;
    return c;
}

TzVector cVlmDropMachine::shapeCentre(uint32_t word, bool relative) const
{
    const float x = param().f32(word), y = param().f32(word + 1), z = param().f32(word + 2);
    // The camera is looked up only for a relative shape; otherwise the invalid default takes the
    // same exit as a missing camera.
    const Camera cam = relative ? camera() : Camera{};
    if (!cam.valid)
        return TzVector{x, y, z, 0.0f};
    return VlmCameraCentre(cam.position, cam.target, x, y, z);
}

void cVlmDropMachine::turnFixAxis(ZrMatrix* w, const TzVector& eye)
{
    ZrMatrix inverse;
    ZrMatrixInvert(&inverse, w);
    turnFixAxis(w, eye, inverse);
}

void cVlmDropMachine::turnFixAxis(ZrMatrix* w, const TzVector& eye, const ZrMatrix& inverse)
{
    // The offset from w's origin to the eye, brought into w's own frame below. An eye straight
    // along the local x axis gives atan2(1, 0), a quarter turn, about 16384 of 65536 steps.
    const TzVector d{eye.x - w->m[0][3], eye.y - w->m[1][3], eye.z - w->m[2][3], 0.0f};
    TzVector l;
    ZrMatrixCalcVector(&l, &inverse, &d);
    ZrMatrixRotateY(w, _vlkTruncS32(std::atan2(l.x, l.z) * kRADIAN_TO_ANGLE), w);
}

float cVlmDropMachine::_getBetweenValue(float a, float b)
{
    // One value is drawn even when a equals b, so the bounds never shift the random sequence.
    const float r = _vlkGetEasyRndFloatAuto();
    return a + (b - a) * r;
}

void cVlmDropMachine::beginParticle(_sPrimitive* prim, OvTexture* texture, uint32_t vertices,
                                    bool writesAll) const
{
    if (!prim)
        return;
    const bool placed = writesAll ? prim->setupUncleared(cMomPrimitive::kTYPE_TRIANGLE_LIST,
                                                         cMomPrimitive::kFORMAT_PCT, vertices)
                                  : prim->setup(cMomPrimitive::kTYPE_TRIANGLE_LIST,
                                                cMomPrimitive::kFORMAT_PCT, vertices);
    if (!placed)
        prim->terminate();
    prim->attribute.pTexture = texture ? texture->GetSurface(0) : nullptr;
    prim->attribute.isAlphaBlend = true;
    prim->attribute.BlendMode = _sAttribute::BlendModeType(uint32_t(_blendMode));
}

void cVlmDropMachine::endParticle(_sPrimitive* prim) const
{
    if (!prim)
        return;
    prim->attribute.usSortGroup = envSortGroup();
    _sSceneManager* scene = envScene();
    if (scene && prim->pVertexList)
        scene->addPrimitive(prim);
    // Detached whether queued or not, but only after addPrimitive, which needs the vertex list
    // still in place.
    prim->terminate();
}

// ---- Drops ----

_vlkMomBase* _vlmDropParticle::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                     _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmDropParticle>(trunk, branch, leaf);
}

_vlmDropParticle::_vlmDropParticle(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                   _vlkLeafStatus* leaf)
    : cVlmDropMachine(trunk, branch, leaf, kFOUND | kDRAWS)
{
    // Owned by the module and given back through destroy() in the destructor.
    _prim = new cMomPrimitive;
    _prim->initialize(branchShader());
}

_vlmDropParticle::~_vlmDropParticle()
{
    _particles.reset();
    if (_prim)
        _prim->destroy();
}

void _vlmDropParticle::_InitParticleList()
{
    // The list heads point into this array, so they are cleared with it; a restart would otherwise
    // walk freed streaks.
    _particles.reset();
    _poolSize = 0;
    _liveHead = nullptr;
    _idleHead = nullptr;
    // A count of 5000 becomes 4096 and one of -3 becomes 0, which leaves an empty pool that draws
    // nothing.
    const int32_t count = std::clamp(param().s32(kCOUNT), 0, kMAX_POOL);
    if (count == 0)
        return;
    _particles.reset(new (std::nothrow) _stParticlePV[size_t(count)]);
    if (!_particles)
        return;
    _poolSize = count;
    // Chains the streaks in index order: a count of 3 gives 0, 1, 2, then null.
    for (int32_t i = 0; i < count; ++i)
        _particles[i] = _stParticlePV{
            {0, 0, 0, 0}, 0, 0, 0, 0, nullptr, i + 1 < count ? &_particles[i + 1] : nullptr};
    _idleHead = &_particles[0];
}

_vlmDropParticle::_stParticlePV* _vlmDropParticle::_GetIdlingParticle()
{
    // Takes the head off the idle list, or returns null once it is empty. The streak's own next
    // still points into the idle list until _CreateParticle relinks it.
    _stParticlePV* p = _idleHead;
    if (p)
        _idleHead = p->next;
    return p;
}

void _vlmDropParticle::ExecCalling1st(ZrMatrix* matrix, float)
{
    if (isDisabled())
        return;
    _InitParticleList();
    _texture = leafTexture();
    const bool allocated = _particles || _poolSize == 0;
    if (!allocated || !_texture) {
        setDisabled();
        return;
    }
    _blendMode = param().s32(kBLEND);
    // Empties the idle list. Each streak is pushed at the live head, so three streaks are placed
    // in the order 0, 1, 2 but later drawn as 2, 1, 0.
    for (int32_t i = 0; i < _poolSize; ++i)
        _CreateParticle(_GetIdlingParticle(), matrix);
}

int32_t _vlmDropParticle::_CreateParticle(_stParticlePV* p, ZrMatrix*)
{
    if (!p)
        return 0;
    p->dead = 0;
    _ResetParticle(p);
    p->prev = nullptr;
    p->next = _liveHead;
    if (_liveHead)
        _liveHead->prev = p;
    _liveHead = p;
    return 1;
}

void _vlmDropParticle::_ResetParticle(_stParticlePV* p)
{
    // Reads the record as it stands now and leaves the links alone, so a streak can be placed anew
    // in the middle of the walk over the live list.
    const VlkMomParamView& r = param();
    const TzVector c = shapeCentre(kCENTRE, r.u32(kCAMERA_CENTRE) != 0);
    p->speed = _getBetweenValue(r.f32(kSPEED), r.f32(kSPEED + 1));
    const float sx = r.f32(kBOX), sy = r.f32(kBOX + 1), sz = r.f32(kBOX + 2);
    // The first value goes to z and the last to x; reordering these calls would move every streak
    // for a given random sequence.
    const float m1 = _sRandom::getRandMT_F32();
    const float m2 = _sRandom::getRandMT_F32();
    const float m3 = _sRandom::getRandMT_F32();
    // Spreads the value over a box centred on c: with centre 10 and size 4, a value of 0 gives 8
    // and 0.5 gives 10.
    p->position[2] = c.z - sz / 2 + sz * m1;
    // One time unit's movement behind the random point.
    p->position[1] = c.y - sy / 2 + sy * m2 - p->speed;
    p->position[0] = c.x - sx / 2 + sx * m3;
    p->position[3] = 0.0f;
    p->width = _getBetweenValue(r.f32(kWIDTH), r.f32(kWIDTH + 1));
    // Scales the lower length bound by the width's ratio to its lower bound, which must not be 0:
    // bounds 2 and 10 with a drawn width of 3 give length 15. The upper length bound is not used
    // and no random value is drawn.
    if (r.u32(kKEEP_PROPORTION))
        p->length = p->width / r.f32(kWIDTH) * r.f32(kLENGTH);
    else
        p->length = _getBetweenValue(r.f32(kLENGTH), r.f32(kLENGTH + 1));
}

void _vlmDropParticle::ExecCallingNow(ZrMatrix*, float step)
{
    if (isDisabled())
        return;
    // Set, not added up: of several execution steps before a draw, the last one counts.
    _stepTime = step;
}

std::pair<float, float> _vlmDropParticle::calcParticleScale() const
{
    const VlkMomParamView& r = param();
    const float lowFactor = r.f32(kFACTOR), highFactor = r.f32(kFACTOR + 1);
    const float low = std::fabs(r.f32(kTILT_RANGE)), high = std::fabs(r.f32(kTILT_RANGE + 1));
    // A range of no size has no place for the tilt: its low end's factor.
    if (high == low)
        return {lowFactor, 1.0f};
    // The larger of the two tilts decides. With factors 1 and 3 over the range 10 to 30, a tilt of
    // 20 gives k 0.5 and the factor 2; a tilt of 40 is capped at k 1 and gives 3.
    const float tilt = std::max(std::fabs(r.f32(kTILT_X)), std::fabs(r.f32(kTILT_Y)));
    const float k = std::min((tilt - low) / (high - low), 1.0f);
    return {lowFactor + (highFactor - lowFactor) * k, 1.0f};
}

ZrMatrix _vlmDropParticle::tiltFrame(const ZrMatrix& m) const
{
    ZrMatrix w = m;
    // Ry comes first, so the x tilt turns about the already turned x axis; swapping the calls
    // gives another frame when both tilts are set.
    mulRotate(&w, 1, param().f32(kTILT_Y) * kDEGREE_TO_RADIAN);
    mulRotate(&w, 0, param().f32(kTILT_X) * kDEGREE_TO_RADIAN);
    return w;
}

_vlmDropParticle::DrawStep _vlmDropParticle::drawStep(const ZrMatrix& m, const TzVector& eye) const
{
    const VlkMomParamView& r = param();
    DrawStep d{};
    d.frame = tiltFrame(m);
    // The affine inverse's 3 by 3 part is the inverse of the 3 by 3 part alone: the same for
    // every streak's matrix frame x T(position).
    ZrMatrixInvert(&d.inverse, &d.frame);
    // The matrix is indexed row first, while the vector code loads whole columns, so they are laid
    // out once here for the entire pool.
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            d.columns[c][row] = row < 3 ? d.frame.m[row][c] : 0.0f;
    d.eye = eye;
    d.widthFactor = calcParticleScale().first;
    // Box height 10 and centre y 2 give 7; each streak adds its own speed to it in
    // _ParticleMainExec.
    d.rangeBase = r.f32(kBOX + 1) * 0.5f + r.f32(kCENTRE + 1);
    d.colour = _sSerial::_sColor8(255, 255, 255, unitByte(r.f32(kALPHA)));
    return d;
}

void _vlmDropParticle::DrawCallingNow(ZrMatrix* matrix, float)
{
    if (isDisabled() || !_liveHead)
        return;
    const Camera cam = camera();
    if (!cam.valid) {
        // Drops the noted time, so the streaks do not jump when a camera returns.
        _stepTime = 0.0f;
        return;
    }
    _sPrimitive* prim = _prim ? _prim->primitive : nullptr;
    // Every streak of the pool is live from the start on and writes its six vertices.
    beginParticle(prim, _texture, uint32_t(_poolSize) * 6u, true);
    ZrMatrix identity;
    ZrMatrixInit(&identity);
    // The tilt, the width factor, the alpha and the inverse are the same for every streak.
    const DrawStep step = drawStep(matrix ? *matrix : identity, cam.position);
    long vertex = 0;
    for (_stParticlePV* p = _liveHead; p; p = p->next) {
        _ParticleMainExec(p, step, _stepTime, vertex);
        vertex += 6;
    }
    // A shorter live list would leave vertices unwritten: they stay zero, as before.
    if (prim && prim->pVertexList && vertex < long(prim->ulVertexNumber)) {
        // Needed because beginParticle was asked to leave the vertices uncleared.
        const size_t size = _sPrimitive::getVertexSize(prim->attribute.ulVertexFormat);
        std::memset(static_cast<uint8_t*>(prim->pVertexList) + size_t(vertex) * size, 0,
                    size_t(long(prim->ulVertexNumber) - vertex) * size);
    }
    endParticle(prim);
    _stepTime = 0.0f;
}

void _vlmDropParticle::_ParticleMainExec(_stParticlePV* p, const DrawStep& step, float dt,
                                         long vertex)
{
    // Absolute values: the range is symmetric about y 0, with the record's centre y also when
    // the box follows the camera.
    if (std::fabs(p->position[1]) > std::fabs(step.rangeBase + p->speed))
        _ResetParticle(p);
    // The range test comes before this move, so a streak that passes its limit here is still drawn
    // once and placed anew in the next draw. With base 7 and speed 1 the limit is 8 on either side
    // of 0.
    p->position[1] += dt * p->speed;
    const float width = step.widthFactor * p->width;
    const float height = p->length;
    // frame x T(position) x Ry(toward the eye) in columns, rows 0 to 2 (all the vertices
    // read): the operations of mulTranslate, turnFixAxis and to34 in their order, lane by lane,
    // without whole matrices copied per streak.
    const __m128 f0 = _mm_loadu_ps(step.columns[0]), f1 = _mm_loadu_ps(step.columns[1]),
                 f2 = _mm_loadu_ps(step.columns[2]), f3 = _mm_loadu_ps(step.columns[3]);
    const __m128 at =
        _mm_add_ps(f3, _mm_add_ps(_mm_add_ps(_mm_mul_ps(f0, _mm_set1_ps(p->position[0])),
                                             _mm_mul_ps(f1, _mm_set1_ps(p->position[1]))),
                                  _mm_mul_ps(f2, _mm_set1_ps(p->position[2]))));
    alignas(16) float t[4];
    _mm_store_ps(t, at);
    const float dx = step.eye.x - t[0], dy = step.eye.y - t[1], dz = step.eye.z - t[2];
    const ZrMatrix& inv = step.inverse;
    // A turn about y depends only on the eye's local x and z, so row 1 of the inverse is left out.
    const float lx = inv.m[0][0] * dx + inv.m[0][1] * dy + inv.m[0][2] * dz;
    const float lz = inv.m[2][0] * dx + inv.m[2][1] * dy + inv.m[2][2] * dz;
    // Truncated to whole angle steps and turned back into radians, so that the quad turns in the
    // same steps as with turnFixAxis.
    const int32_t angle = _vlkTruncS32(std::atan2(lx, lz) * kRADIAN_TO_ANGLE);
    const float turn = float(angle) * kZrAngleToRadian;
    const float cosine = std::cos(turn), sine = std::sin(turn);
    const __m128 c = _mm_set1_ps(cosine), s = _mm_set1_ps(sine), ns = _mm_set1_ps(-sine);
    // Ry: column 2 := c col2 + s col0, column 0 := -s col2 + c col0.
    vlmquad::Columns w;
    // Both turned columns are built from the unturned f0 and f2; column 1 is the turn's axis and
    // stays as it is.
    w.c[0] = _mm_add_ps(_mm_mul_ps(ns, f2), _mm_mul_ps(c, f0));
    w.c[1] = f1;
    w.c[2] = _mm_add_ps(_mm_mul_ps(c, f2), _mm_mul_ps(s, f0));
    w.c[3] = at;
    // The offset follows the streak's length, 3 along local y for a length of 6; the tilt factor
    // has widened only the width.
    vlmquad::writeQuad(_prim ? _prim->primitive : nullptr, vertex, w, width, height,
                       {0.0f, height * 0.5f, 0.0f}, step.colour, 0.0f, 1.0f, 0.0f, 1.0f);
}
