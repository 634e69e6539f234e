/*
 * Runs a particle emitter in two forms, chosen by _twin, over parameter words located through a
 * VlmEmitterMap. ExecCalling1st builds a fixed pool of particles; ExecCallingNow advances the
 * emitter's own colour and scale sequences and takes idle records for new births. DrawCallingNow
 * then steps each live particle by the stored _stepTime and writes its quad or draws its model.
 * Particles that die in the draw pass stay in the live list until the end of the next execution
 * step, which returns them to the idle list.
 */
#include "ui/modules/vlmParticleEmitter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include <emmintrin.h>

#include "engine/scene/math/sRandom.h"
#include "engine/scene/scene/sAttribute.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "layout/VlkStatus.h"
#include "layout/adaptor/OvBlend.h"
#include "layout/adaptor/OvCamera.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvModel.h"
#include "layout/adaptor/OvObject3D.h"
#include "layout/adaptor/OvTexture.h"
#include "layout/adaptor/ZrUtility.h"
#include "layout/momentum/VlmVector.h"
#include "ui/layout/cVeloGlobalSpace.h"
#include "ui/modules/cMomModel.h"
#include "ui/modules/VlmQuadWriter.h"
#include "ui/modules/cMomPrimitive.h"

namespace {

constexpr float kPI = 3.14159265358979f;
constexpr float kDEGREE = 182.04445f; // 65536 / 360
constexpr float kRADIAN = 10430.378f; // 65536 / (2 pi)
// Key data: a five-word head (time pair, rule or go-on flag, mode, power), then value pairs.
enum KeyWord : uint32_t { kK_TIME_LO = 0, kK_TIME_HI = 1, kK_RULE = 2, kK_MODE = 3, kK_POWER = 4 };
// The five-word head, a low and high value for each of x, y and z in words 5 to 10, and a fixed
// offset in words 11 to 13.
constexpr uint32_t kSCALE_KEY_WORDS = 14;
constexpr uint32_t kCOLOUR_KEY_WORDS = 11;
constexpr uint32_t kVALUE_KEY_WORDS = 7;
// Red, green, blue, alpha and brightness as low and high pairs after the head: 5 + 2 x 5 = 15
// words.
constexpr uint32_t kEMITTER_COLOUR_KEY_WORDS = 15;

float easy()
{
    return _vlkGetEasyRndFloatAuto();
}
// a + (b - a) x one easy random value.
float between(float a, float b)
{
    // One number is drawn even when a equals b. The bounds may come in either order: a = 10, b = 4
    // and r = 0.5 give 7.
    const float r = easy();
    return a + (b - a) * r;
}
float mt()
{
    return _sRandom::getRandMT_F32();
}
uint32_t mtInt()
{
    return _sRandom::getRandMT_U32();
}

float keyF(const uint32_t* key, uint32_t word)
{
    // A null key reads as zeros, so callers can pass on what keyData returns without a test; a
    // segment filled from one gets mode 0, power 0 and an end time of 0.
    return key ? VlmWordFloat(key, word) : 0.0f;
}
uint32_t keyU(const uint32_t* key, uint32_t word)
{
    return key ? key[word] : 0u;
}

float length3(const TzVector& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
TzVector sub3(const TzVector& a, const TzVector& b)
{
    // The w of the result is always 0, which keeps differences usable as directions in the
    // four-lane code.
    return TzVector{a.x - b.x, a.y - b.y, a.z - b.z, 0.0f};
}
TzVector translation(const ZrMatrix& m)
{
    // The translation sits in the fourth column, as everywhere in this code that moves a ZrMatrix
    // by hand.
    return TzVector{m.m[0][3], m.m[1][3], m.m[2][3], 0.0f};
}
float element(const ZrMatrix& m, int i)
{
    // Flat index along the rows: element 7 is m[1][3], the y translation.
    return m.m[i / 4][i % 4];
}
// _vlkTruncS32 of value saturated to 0..255 (not a number 0), in three instructions: the value is
// held to 0..255 first (a maximum with 0 gives 0 for not a number), which truncates to the same
// byte.
inline uint8_t byteOf(float value)
{
    // The order of the operands matters: the maximum returns its second operand when the first is
    // not a number, here 0. Swapped, such a value would pass on to the minimum and end up as 255.
    // Otherwise 254.9 gives 254, -3 gives 0 and 300 gives 255.
    const __m128 held = _mm_min_ss(_mm_max_ss(_mm_set_ss(value), _mm_setzero_ps()),
                                   _mm_set_ss(255.0f));
    return uint8_t(_mm_cvttss_si32(held));
}
// _vlkTruncS32: the conversion's own result, but for its one value of not a number and of values
// out of range, which the checked conversion decides.
inline int32_t truncS32(float value)
{
    // The instruction answers INT32_MIN for whatever it cannot represent, so one comparison finds
    // the rare cases. A true -2147483648.0 takes the slower call as well.
    const int32_t v = _mm_cvttss_si32(_mm_set_ss(value));
    return v != std::numeric_limits<int32_t>::min() ? v : _vlkTruncS32(value);
}
// Whether std::sqrt(a) > std::sqrt(b) for the squared lengths a and b (sums of squares: not
// negative, or not a number), without the roots where the squares decide it. The root is
// monotonic: a not above b gives a root not above b's, and a above b = 0 a positive root. A
// normal b with a above b (1 + 2^-16), rounded, puts the exact roots more than 2^-19 apart
// relative to each other, so that their roundings differ too.
inline bool longerRoot(float a, float b)
{
    // Negated rather than written as a <= b, so that a value that is not a number on either side
    // also returns false, as comparing the roots would.
    if (!(a > b))
        return false;
    if (b == 0.0f)
        return true;
    // Below the smallest normal float a value has too few significant bits for the margin to hold,
    // so such values, like near ties, go on to the real roots.
    if (b >= std::numeric_limits<float>::min() && a > b * 1.0000152587890625f)
        return true;
    return std::sqrt(a) > std::sqrt(b);
}

// Four-lane forms of the vector steps: each lane's operation is the scalar one of x, y and z, so
// each lane rounds as the scalar step does; the w lane of what is stored is what the scalar step
// leaves there.
inline __m128 lanes(const TzVector& v)
{
    // One unaligned load of x, y, z and w, which relies on the four floats lying side by side in
    // TzVector.
    return _mm_loadu_ps(&v.x);
}
inline __m128 lanes(const float* v)
{
    // Always reads four floats: the array passed must have a fourth element even where only x, y
    // and z count.
    return _mm_loadu_ps(v);
}
inline __m128 xyzMask()
{
    return _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
}
// x, y and z of a; w kept.
inline void storeXYZ(TzVector& v, __m128 a)
{
    const __m128 m = xyzMask();
    _mm_storeu_ps(&v.x, _mm_or_ps(_mm_and_ps(m, a), _mm_andnot_ps(m, _mm_loadu_ps(&v.x))));
}
// x, y and z of a; w 0.
inline void storeXYZ0(TzVector& v, __m128 a)
{
    _mm_storeu_ps(&v.x, _mm_and_ps(xyzMask(), a));
}
// x, y, z of a and w.
inline __m128 withW(__m128 a, float w)
{
    const __m128 high = _mm_unpackhi_ps(a, _mm_set1_ps(w)); // z, w, -, -
    // Takes lanes 0 and 1 of a and then lanes 0 and 1 of high, which makes x, y, z, w.
    return _mm_shuffle_ps(a, high, _MM_SHUFFLE(1, 0, 1, 0));
}
inline void storeXYZW(float* v, __m128 a, float w)
{
    _mm_storeu_ps(v, withW(a, w));
}
// _vlkTruncS32 of each lane: the conversion's own result but for its one value of not a number
// and of values out of range, which the checked conversion decides lane by lane.
inline __m128i truncLanes(__m128 v)
{
    __m128i r = _mm_cvttps_epi32(v);
    // A lane that converted to INT32_MIN is suspect. An empty mask means there is none and the
    // single conversion stands for all four; otherwise all lanes are converted again one at a
    // time.
    const __m128i odd = _mm_cmpeq_epi32(r, _mm_set1_epi32(std::numeric_limits<int32_t>::min()));
    if (_mm_movemask_epi8(odd) == 0)
        return r;
    alignas(16) float f[4];
    alignas(16) int32_t i[4];
    _mm_store_ps(f, v);
    for (int k = 0; k < 4; ++k)
        i[k] = _vlkTruncS32(f[k]);
    return _mm_load_si128(reinterpret_cast<const __m128i*>(i));
}
inline float lane0(__m128 a)
{
    return _mm_cvtss_f32(a);
}
// The squared length (x x + y y) + z z, in the scalar order.
inline float squared3(__m128 a)
{
    const __m128 q = _mm_mul_ps(a, a);
    const __m128 y = _mm_shuffle_ps(q, q, _MM_SHUFFLE(1, 1, 1, 1));
    const __m128 z = _mm_shuffle_ps(q, q, _MM_SHUFFLE(2, 2, 2, 2));
    return lane0(_mm_add_ss(_mm_add_ss(q, y), z));
}
// byteOf of each lane.
inline __m128i bytesOf(__m128 v)
{
    return _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(255.0f)));
}
// The colour of the bytes red, green, blue and alpha in lanes 0 to 3 (each 0 to 255).
inline _sSerial::_sColor8 colourOf(__m128i rgba)
{
    // Blue goes to the lowest byte and alpha to the highest: red 255, green 128, blue 0 and alpha
    // 255 pack to 0xFFFF8000. Both packs saturate, which changes nothing for values of 0 to 255.
    const __m128i bgra = _mm_shuffle_epi32(rgba, _MM_SHUFFLE(3, 0, 1, 2));
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(bgra, bgra), _mm_setzero_si128());
    return _sSerial::_sColor8(uint32_t(_mm_cvtsi128_si32(bytes)));
}

// vlmquad::product(fromRows(R), scaled(identity(), x, y, z)) with the scaled identity's entries
// broadcast as they are, the scale (1 x it) and 0 x the scale, without building it: the same
// products and sums in the same order.
inline vlmquad::Columns rotationTimesScale(const ZrMatrix& R, float x, float y, float z)
{
    const vlmquad::Columns a = vlmquad::fromRows(R);
    const float scale[3] = {x, y, z};
    vlmquad::Columns out;
    for (int j = 0; j < 3; ++j) {
        // 0 times the scale is not always plain 0: a negative scale gives -0 and an infinite one
        // not a number. Both have to enter the sums just as they would in the full product.
        const __m128 s = _mm_set1_ps(scale[j]), zero = _mm_set1_ps(0.0f * scale[j]);
        const __m128 b0 = j == 0 ? s : zero, b1 = j == 1 ? s : zero, b2 = j == 2 ? s : zero;
        out.c[j] = _mm_add_ps(_mm_add_ps(_mm_mul_ps(a.c[0], b0), _mm_mul_ps(a.c[1], b1)),
                              _mm_add_ps(_mm_mul_ps(a.c[2], b2), _mm_mul_ps(a.c[3], zero)));
    }
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
    out.c[3] = _mm_add_ps(_mm_add_ps(_mm_mul_ps(a.c[0], zero), _mm_mul_ps(a.c[1], zero)),
                          _mm_add_ps(_mm_mul_ps(a.c[2], zero), _mm_mul_ps(a.c[3], one)));
    return out;
}

// The weight of a segment's mode at t (0 to 1); false for a mode without a rule.
bool modeWeight(uint32_t mode, float power, float t, float* w)
{
    // At t = 0.5, mode 0 gives 0.5, mode 1 about 0.707, mode 2 with power 2 gives 0.25 and mode 3
    // with power 2 gives 0.75. Mode 4 stays on the start value for the whole segment. When the
    // result is false, w is left unwritten.
    switch (mode) {
    case 0:
        *w = t;
        return true;
    case 1:
        *w = std::sin(t * kPI * 0.5f);
        return true;
    case 2:
        *w = std::pow(t, power);
        return true;
    case 3:
        *w = 1.0f - std::pow(1.0f - t, power);
        return true;
    case 4:
        *w = 0.0f;
        return true;
    default:
        return false;
    }
}
// The segment parameter, kept in 0..1: keys whose times run backwards would otherwise take the
// power modes outside their domain.
float segmentT(float x, float t0, float t1)
{
    // A segment from 10 to 20 at x = 15 gives 0.5. Where both times are equal the division yields
    // infinity, which is clamped, or 0 / 0, which has to be caught before the clamp because
    // std::clamp would let it through.
    const float t = (x - t0) / (t1 - t0);
    return std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
}

ZrMatrix quaternionMatrix(float x, float y, float z, float w)
{
    // The formulas below give a pure rotation only for a unit quaternion, so it is normalised
    // first. A quaternion of four zeros is left as it is and puts ones on the diagonal, which
    // means no rotation.
    const float n = std::sqrt(x * x + y * y + z * z + w * w);
    if (n > 0.0f) {
        x /= n;
        y /= n;
        z /= n;
        w /= n;
    }
    ZrMatrix m;
    ZrMatrixInit(&m);
    m.m[0][0] = 1.0f - 2.0f * (y * y + z * z);
    m.m[0][1] = 2.0f * (x * y - z * w);
    m.m[0][2] = 2.0f * (x * z + y * w);
    m.m[1][0] = 2.0f * (x * y + z * w);
    m.m[1][1] = 1.0f - 2.0f * (z * z + x * x);
    m.m[1][2] = 2.0f * (y * z - x * w);
    m.m[2][0] = 2.0f * (x * z - y * w);
    m.m[2][1] = 2.0f * (y * z + x * w);
    m.m[2][2] = 1.0f - 2.0f * (x * x + y * y);
    return m;
}

} // namespace

void clearParticleWithZero(_stParticlePV* p)
{
    // The key vectors are moved out before the record is reset and put back empty afterwards.
    // Their storage survives this way, so a record that goes round the pool can be filled again
    // without allocating.
    std::vector<VlmKeyVector> scale = std::move(p->scaleKeys);
    std::vector<VlmKeyColour> colour = std::move(p->colourKeys);
    std::vector<VlmKeyFloat> alpha = std::move(p->alphaKeys);
    std::vector<VlmKeyFloat> bright = std::move(p->brightKeys);
    scale.clear();
    colour.clear();
    alpha.clear();
    bright.clear();
    *p = _stParticlePV{};
    // Zeros, not an identity: the record can be drawn only after _CreateParticle has copied the
    // emitter's matrix into rotation.
    std::memset(&p->rotation, 0, sizeof p->rotation);
    std::memset(&p->intoPlane, 0, sizeof p->intoPlane);
    std::memset(&p->outOfPlane, 0, sizeof p->outOfPlane);
    p->scaleKeys = std::move(scale);
    p->colourKeys = std::move(colour);
    p->alphaKeys = std::move(alpha);
    p->brightKeys = std::move(bright);
}

// ---- Shared with the drop machinery ----

TzVector VlmCameraCentre(const TzVector& eye, const TzVector& target, float ox, float oy, float oz)
{
    // v is the viewing direction and s the horizontal direction to its side. ox goes along s, oy
    // straight up in the world, and a negative oz lies in front of the camera. From the origin
    // looking along -z, offsets (2, 3, -5) give the point (2, 3, -5).
    const TzVector v = VlmUnitOrUp(sub3(target, eye));
    const TzVector s = VlmUnitOrUp(TzVector{-v.z, 0.0f, v.x, 0.0f});
    return {eye.x + s.x * ox - v.x * oz, eye.y + s.y * ox + oy - v.y * oz,
            eye.z + s.z * ox - v.z * oz, 0.0f};
}

TzVector VlmShapePoint(uint32_t shape, const TzVector& c, float R, const float box[3])
{
    const float bx = box[0], by = box[1], bz = box[2];
    TzVector q = c;
    switch (shape) {
    case 2: {
        // The numbers are drawn into named values so that their order is fixed: z takes the first,
        // y the second and x the third. With c.x = 10 and a width of 4, x falls between 8 and 12.
        const float m1 = mt(), m2 = mt(), m3 = mt();
        q.z = c.z - bz / 2 + bz * m1;
        q.y = c.y - by / 2 + by * m2;
        q.x = c.x - bx / 2 + bx * m3;
        break;
    }
    case 3: {
        // Faces 0 and 1 are +x and -x, 2 and 3 are +y and -y, 4 and 5 are +z and -z. Each is about
        // equally likely whatever its area, so the small sides of a flat box are covered more
        // densely than the large ones.
        const uint32_t face = mtInt() % 6u;
        const float m1 = mt(), m2 = mt();
        if (face <= 1) {
            q.x = face == 0 ? c.x + bx / 2 : c.x - bx / 2;
            q.z = c.z - bz / 2 + bz * m1;
            q.y = c.y - by / 2 + by * m2;
        } else if (face <= 3) {
            q.y = face == 2 ? c.y + by / 2 : c.y - by / 2;
            q.z = c.z - bz / 2 + bz * m1;
            q.x = c.x - bx / 2 + bx * m2;
        } else {
            q.z = face == 4 ? c.z + bz / 2 : c.z - bz / 2;
            q.y = c.y - by / 2 + by * m1;
            q.x = c.x - bx / 2 + bx * m2;
        }
        break;
    }
    case 1: {
        const float m1 = mt(), m2 = mt(), m3 = mt();
        // Shape 1 puts points on the surface of the sphere only. The direction comes from a random
        // point of a cube, so directions towards the cube's corners turn up a little more often.
        TzVector u{2 * m3 - 1, 2 * m2 - 1, 2 * m1 - 1, 0.0f};
        ZrVectorUnit(&u);
        q = {c.x + u.x * R, c.y + u.y * R, c.z + u.z * R, 0.0f};
        break;
    }
    default: {
        // Any other shape fills the sphere. The radius is drawn evenly from 0 to R, so the points
        // lie closer together near the centre.
        const float radius = R * mt();
        const float m2 = mt(), m3 = mt(), m4 = mt();
        const TzVector u = VlmUnitOrUp(TzVector{2 * m4 - 1, 2 * m3 - 1, 2 * m2 - 1, 0.0f});
        q = {c.x + u.x * radius, c.y + u.y * radius, c.z + u.z * radius, 0.0f};
        break;
    }
    }
    q.w = 0.0f;
    return q;
}

int32_t VlmRandomPatternCell(int32_t order, int32_t a, int32_t b, int32_t N)
{
    // A range of no cells (modulo 0) keeps the first cell.
    auto pick = [](int32_t from, int64_t span) {
        // Unsigned arithmetic throughout, so that the sum wraps instead of overflowing a signed
        // integer.
        const uint32_t mod = uint32_t(span);
        if (mod == 0)
            return from;
        return int32_t(uint32_t(from) + mtInt() % mod);
    };
    switch (order) {
    case 0:
        return pick(a, int64_t(b) - a + 1);
    case 3:
        return pick(b, int64_t(a) - b + 1);
    case 1: {
        // The range runs over the end of the grid. With N = 16, a = 14 and b = 1 the span is 4,
        // and the raw picks 14 to 17 become cells 14, 15, 0 and 1.
        const int32_t c = pick(a, int64_t(N) - a + b + 1);
        return c >= N ? c - N : c;
    }
    case 2: {
        // Backwards from a through cell 0 down to b, counted here upwards from b: N = 16, a = 1
        // and b = 14 again leave cells 14, 15, 0 and 1.
        const int32_t c = pick(b, int64_t(N) - b + a + 1);
        return c >= N ? c - N : c;
    }
    default:
        return a;
    }
}

void VlmStepPatternCell(int32_t order, int32_t a, int32_t b, bool loop, int32_t N, int32_t& c)
{
    switch (order) {
    case 0: {
        const int32_t n = c + 1;
        // Past the last cell a looping pattern starts again at a, any other stays where it is.
        // With a = 2 and b = 5, cell 5 is followed by 2 or by 5.
        if (n > b || n >= N)
            c = loop ? a : c;
        else
            c = n;
        break;
    }
    case 1: {
        int32_t n = c + 1;
        if (n >= N)
            n = 0;
        // The wrap at N is done before this comparison. With N = 16, a = 14 and b = 1 the cells
        // run 14, 15, 0, 1; the next n is 2 = b + 1, which leads back to 14 or rests on 1.
        c = n == b + 1 ? (loop ? a : b) : n;
        break;
    }
    case 2: {
        int32_t n = c - 1;
        if (n < 0)
            n = N - 1;
        // The mirror image of order 1: with N = 16, a = 1 and b = 14 the cells run 1, 0, 15, 14,
        // and the next n is 13 = b - 1.
        c = n == b - 1 ? (loop ? a : b) : n;
        break;
    }
    case 3: {
        const int32_t n = c - 1;
        // Here b is the lower end: a = 5 and b = 2 run 5, 4, 3, 2.
        if (n < b)
            c = loop ? a : c;
        else
            c = n;
        break;
    }
    default:
        break;
    }
}

// ---- Construction and start ----

cVlmParticleEmitter::cVlmParticleEmitter(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                         _vlkLeafStatus* leaf, const VlmEmitterMap& map, bool twin)
    : cVlmGameMom(trunk, branch, leaf, kFOUND | kDRAWS), _map(map), _twin(twin)
{
    // Each matrix needs a defined value before the first step, as the plane matrices are copied
    // into particles even while the plane is switched off.
    ZrMatrixInit(&_current);
    ZrMatrixInit(&_previous);
    ZrMatrixInit(&_burst);
    ZrMatrixInit(&_intoPlane);
    ZrMatrixInit(&_outOfPlane);
    _eScaleKeys = VlmList::at(param(), _map.emitterScaleKeys);
    _eColourKeys = VlmList::at(param(), _map.emitterColourKeys);
    _scaleKeys = VlmList::at(param(), _map.scaleKeys);
    _colourKeys = VlmList::at(param(), _map.colourKeys);
    _alphaKeys = VlmList::at(param(), _map.alphaKeys);
    _brightKeys = VlmList::at(param(), _map.brightKeys);

    _modelLeaf = _pLeafStatus && _pLeafStatus->kind == _vlkLeafStatus::kKIND_MODEL;
    if (_modelLeaf) {
        // Leaves before the primitives are made. The code that draws and destroys them tests _prim
        // for null because of this.
        if (leafResourceCount() == 0) {
            setDisabled();
            return;
        }
        makeModelArrays();
    }
    _prim[0] = new cMomPrimitive;
    _prim[0]->initialize(branchShader());
    if (_prim[0]->primitive)
        _prim[0]->primitive->attribute.BlendMode = _sAttribute::BlendModeType(0);
    if (u32(_map.untextured)) {
        // Takes a second copy of each quad, at the same vertex indices as in the first primitive
        // but with no texture.
        _prim[1] = new cMomPrimitive;
        _prim[1]->initialize(branchShader());
    }
    // A birth reads the first key of these lists, so a module that lacks one is disabled before
    // anything is read from them.
    if (_scaleKeys.count() == 0 || _colourKeys.count() == 0 || _alphaKeys.count() == 0
        || _eScaleKeys.count() == 0) {
        setDisabled();
        return;
    }
    _InitColorAndScale();
}

cVlmParticleEmitter::~cVlmParticleEmitter()
{
    for (cMomPrimitive*& prim : _prim)
        if (prim) {
            prim->destroy();
            prim = nullptr;
        }
    releasePool();
    releaseModels();
}

void cVlmParticleEmitter::releasePool()
{
    // Both list heads point into this array, so they are cleared along with it; with no live head
    // the draw pass returns at once.
    _particles.reset();
    _poolSize = 0;
    _liveHead = nullptr;
    _idleHead = nullptr;
    _liveCount = 0;
}

void cVlmParticleEmitter::makePool(int32_t count)
{
    releasePool();
    // A negative count becomes 0 and one above kMAX_POOL is cut to it. With 0 no pool exists, the
    // idle list stays empty and every burst ends before its first birth.
    count = std::clamp(count, 0, kMAX_POOL);
    if (count == 0)
        return;
    // A failed allocation returns null here instead of throwing, and the module is then disabled.
    _particles.reset(new (std::nothrow) _stParticlePV[size_t(count)]);
    if (!_particles) {
        setDisabled();
        return;
    }
    _poolSize = count;
    // The idle list is chained through next in array order: record 0 leads to 1, and so on to
    // null.
    for (int32_t i = 0; i < count; ++i) {
        clearParticleWithZero(&_particles[i]);
        _particles[i].next = i + 1 < count ? &_particles[i + 1] : nullptr;
    }
    _idleHead = &_particles[0];
}

_stParticlePV* cVlmParticleEmitter::takeIdle()
{
    _stParticlePV* p = _idleHead;
    if (!p)
        return nullptr;
    // The successor has to be read before clearParticleWithZero, which wipes the links of the
    // record.
    _idleHead = p->next;
    if (_idleHead)
        _idleHead->prev = nullptr;
    clearParticleWithZero(p);
    return p;
}

void cVlmParticleEmitter::releaseDead()
{
    // Particles die only in their step of the draw pass.
    if (!_someDead)
        return;
    _someDead = false;
    _stParticlePV* p = _liveHead;
    while (p) {
        // Saved first: the record of a dead particle is wiped below and its next then points into
        // the idle list.
        _stParticlePV* next = p->next;
        if (p->dead) {
            if (p->prev)
                p->prev->next = next;
            else
                _liveHead = next;
            if (next)
                next->prev = p->prev;
            // Cleared only once both neighbours have been joined to each other. The record goes to
            // the front of the idle list, so the next birth takes it first.
            clearParticleWithZero(p);
            p->next = _idleHead;
            _idleHead = p;
            --_liveCount;
        }
        p = next;
    }
}

void cVlmParticleEmitter::ExecCalling1st(ZrMatrix*, float)
{
    if (isDisabled())
        return;
    // Written into the parameter record itself, where stopping() reads it on every step. Setting
    // the word to 0 later stops the emission.
    param().setU32(_map.emitAllowed, 1);
    if (!_twin) {
        const uint32_t normal = u32(kPLANE_NORMAL);
        // A normal code above 5 ends the start at this point. On a first start no pool exists yet,
        // so nothing is emitted.
        if (normal > 5)
            return;
        static const float kNormals[6][3] = {{0, 1, 0},  {0, -1, 0}, {0, 0, 1},
                                             {0, 0, -1}, {1, 0, 0},  {-1, 0, 0}};
        _planeLocal[0] = kNormals[normal][0];
        _planeLocal[1] = kNormals[normal][1];
        _planeLocal[2] = kNormals[normal][2];
        _planeLocal[3] = f32(kPLANE_DISTANCE);
    }
    _frameOrder = 0;
    const uint32_t pat = _map.pattern;
    const uint32_t mod = _map.model;
    // The frame order of a range from a to b: forwards (0) or over the end of the grid (1),
    // backwards (+2).
    auto order = [](int32_t a, int32_t b, uint32_t backwards) {
        // Equal bounds count as base 1. The results 0 to 3 are the order codes that
        // VlmRandomPatternCell and VlmStepPatternCell switch on.
        const int32_t base = a >= b ? 1 : 0;
        return backwards == 1 ? base + 2 : base;
    };
    if (_modelLeaf) {
        // The count is written back to the record before startModels and makePool read their
        // sizes, so a model leaf of the full form works with a pool of one.
        if (!_twin)
            param().setS32(_map.maxCount, 1);
        startModels();
        if (u32(mod) == 1) {
            // Frames index a model's shapes by 16 bits: a range outside that is refused.
            const int32_t first = s32(mod + 3), last = s32(mod + 4);
            if (first < 0 || last < 0 || first > kMAX_MODEL_FRAME || last > kMAX_MODEL_FRAME) {
                setDisabled();
                return;
            }
            // One more than the highest shape used: a range from 3 to 7 gives 8, whichever end
            // comes first.
            _patternCells = std::max(first, last) + 1;
            if (leafResourceCount() == 0) {
                setDisabled();
                return;
            }
            _frameOrder = order(s32(mod + 3), s32(mod + 4), u32(mod + 5));
        }
    } else if (u32(pat) == 1) {
        const int32_t n = s32(pat + 5);
        // A grid whose cell count cannot be counted draws nothing sensible: refused.
        if (n <= 0 || n > kMAX_PATTERN_GRID) {
            setDisabled();
            return;
        }
        // The grid has n columns and n rows: n = 4 gives 16 cells, and first and last must lie
        // between 0 and 15.
        _patternCells = n * n;
        const int32_t first = s32(pat + 6), last = s32(pat + 7);
        const uint32_t resources = leafResourceCount();
        if (resources == 0 || !(s32(pat + 1) < int64_t(resources)) || first < 0
            || first > _patternCells - 1 || last < 0 || last > _patternCells - 1) {
            setDisabled();
            return;
        }
        _frameOrder = order(first, last, u32(pat + 8));
    }
    // Starting again drops the particles still alive, because makePool releases the old pool
    // first.
    makePool(s32(_map.maxCount));
    if (isDisabled())
        return;
    _leafTexture = leafTexture();
    if (!_modelLeaf && !_leafTexture) {
        setDisabled();
        return;
    }
    _textureIndex = s32(pat + 2);
    const uint32_t blend = u32(_map.blend);
    // Only codes 0 to 4 are taken over; any other falls back to 0. The raw word stays in the
    // record, and particleColour works with that one.
    _blendMode = blend < 5 ? int32_t(blend) : 0;
    const int32_t n = s32(pat + 5);
    // Width and height of one cell in texture coordinates, 0.25 for a grid of 4 x 4.
    _uvCell = n != 0 ? 1.0f / float(n) : 0.0f;
    // The timer starts full, so the first step that may emit makes its burst at once instead of
    // waiting for a whole interval.
    _emitTimer = f32(_map.interval);
}

// ---- Emitter sequences ----

const uint32_t* cVlmParticleEmitter::keyData(const VlmList& list, uint32_t i, uint32_t words) const
{
    return list.item<uint32_t>(i, words);
}

uint32_t cVlmParticleEmitter::keyLimit(const VlmList& list) const
{
    // CopyKeyInfo and beginPass both take their counts from here. They have to agree, as the count
    // that beginPass stores decides which of the copied keys a particle moves on to.
    return _twin ? list.count() : std::min(list.count(), kMAX_CUSTOM_KEYS);
}

void cVlmParticleEmitter::drawScaleKey(const uint32_t* key, float* out) const
{
    // Each axis draws its own number, so equal ranges still give unequal axes. For particles
    // applyScaleLink ties them together again afterwards.
    out[0] = between(keyF(key, 5), keyF(key, 6));
    out[1] = between(keyF(key, 7), keyF(key, 8));
    out[2] = between(keyF(key, 9), keyF(key, 10));
    out[3] = 1.0f;
}

void cVlmParticleEmitter::drawEmitterColour(const uint32_t* key, uint8_t* rgba, float* bright) const
{
    // Channel c has its bounds in words 5 + 2c and 6 + 2c, so alpha, channel 3, is read from words
    // 11 and 12.
    for (uint32_t c = 0; c < 4; ++c)
        rgba[c] = byteOf(between(keyF(key, 5 + 2 * c), keyF(key, 6 + 2 * c)) * 255.0f);
    *bright = between(keyF(key, 13), keyF(key, 14));
}

static void keyOffset(const uint32_t* key, float* out)
{
    out[0] = keyF(key, 11);
    out[1] = keyF(key, 12);
    out[2] = keyF(key, 13);
    out[3] = 0.0f;
}

void cVlmParticleEmitter::_InitColorAndScale()
{
    // Only a list of two or more keys runs as a sequence. With elapsed and duration both 0, the
    // first step of positive length counts the segment as over and begins the real one, starting
    // from the target drawn here for key 0.
    if (_eColourKeys.count() > 1) {
        const uint32_t* k0 = keyData(_eColourKeys, 0, kEMITTER_COLOUR_KEY_WORDS);
        _eColour.mode = keyU(k0, kK_MODE);
        _eColour.power = keyF(k0, kK_POWER);
        _eColour.duration = 0;
        _eColour.elapsed = 0;
        _eColour.key = 0;
        drawEmitterColour(k0, _eColour.start, &_eColour.startBright);
        drawEmitterColour(k0, _eColour.target, &_eColour.targetBright);
    }
    if (_eScaleKeys.count() > 1) {
        const uint32_t* k0 = keyData(_eScaleKeys, 0, kSCALE_KEY_WORDS);
        _eScale.duration = 0;
        _eScale.elapsed = 0;
        _eScale.key = 0;
        _eScale.mode = keyU(k0, kK_MODE);
        _eScale.power = keyF(k0, kK_POWER);
        drawScaleKey(k0, _eScale.start);
        keyOffset(k0, _eScale.startOffset);
        drawScaleKey(k0, _eScale.target);
        keyOffset(k0, _eScale.targetOffset);
    }
}

void cVlmParticleEmitter::_getInitScaleInterpolate(float dt)
{
    EmitterScale& e = _eScale;
    e.elapsed += dt;
    const uint32_t count = _eScaleKeys.count();
    // With a single key every step draws fresh values. Particles born in the same step share them,
    // those of the next step get others.
    if (count < 2) {
        const uint32_t* k0 = keyData(_eScaleKeys, 0, kSCALE_KEY_WORDS);
        drawScaleKey(k0, e.current);
        keyOffset(k0, e.currentOffset);
        return;
    }
    // The old target becomes the new start, so the value does not jump. The time beyond the end is
    // dropped: an elapsed time of 10.5 in a segment of 10 starts the next one at 0.
    if (e.elapsed > e.duration) {
        e.elapsed = 0;
        std::copy(e.target, e.target + 4, e.start);
        std::copy(e.targetOffset, e.targetOffset + 4, e.startOffset);
        const uint32_t* k = keyData(_eScaleKeys, uint32_t(e.key), kSCALE_KEY_WORDS);
        e.mode = keyU(k, kK_MODE);
        e.power = keyF(k, kK_POWER);
        e.duration = between(keyF(k, kK_TIME_LO), keyF(k, kK_TIME_HI));
        uint32_t rule = keyU(k, kK_RULE);
        // The rule of the current key tells how to go on. 0 rests on the target, and its duration
        // of 0 brings the code back to this branch on the next step; 1 takes the following key and
        // wraps after the last; 2 jumps to a random key.
        if (rule == 0) {
            e.elapsed = 0;
            e.duration = 0;
        } else if (rule == 1) {
            e.key = int32_t((uint32_t(e.key) + 1) % count);
            const uint32_t* next = keyData(_eScaleKeys, uint32_t(e.key), kSCALE_KEY_WORDS);
            drawScaleKey(next, e.target);
            keyOffset(next, e.targetOffset);
            // The rule of the key just entered is looked at as well: if it is 2, the target drawn
            // a moment ago is replaced at once by one from a random key.
            rule = keyU(next, kK_RULE);
        }
        if (rule == 2) {
            e.key = int32_t((mtInt() & 0xFFFFu) % count);
            const uint32_t* next = keyData(_eScaleKeys, uint32_t(e.key), kSCALE_KEY_WORDS);
            drawScaleKey(next, e.target);
            keyOffset(next, e.targetOffset);
        }
    }
    // Without a duration there is nothing to interpolate, and the target counts directly.
    if (e.duration == 0.0f) {
        std::copy(e.target, e.target + 4, e.current);
        std::copy(e.targetOffset, e.targetOffset + 4, e.currentOffset);
        return;
    }
    float w;
    // A mode without a rule leaves the current scale and offset as the step before had them.
    if (!modeWeight(e.mode, e.power, segmentT(e.elapsed, 0.0f, e.duration), &w))
        return;
    for (int i = 0; i < 3; ++i) {
        e.current[i] = e.start[i] + (e.target[i] - e.start[i]) * w;
        e.currentOffset[i] = e.startOffset[i] + (e.targetOffset[i] - e.startOffset[i]) * w;
    }
}

void cVlmParticleEmitter::_getInitColorInterpolate(float dt)
{
    EmitterColour& e = _eColour;
    // Holds when the mode has no rule: the colour bytes then keep their earlier values while the
    // brightness falls back to the start of the segment.
    e.currentBright = e.startBright;
    e.elapsed += dt;
    const uint32_t count = _eColourKeys.count();
    if (count < 2) {
        drawEmitterColour(keyData(_eColourKeys, 0, kEMITTER_COLOUR_KEY_WORDS), e.current,
                          &e.currentBright);
        return;
    }
    if (e.elapsed > e.duration) {
        e.elapsed = 0;
        std::copy(e.target, e.target + 4, e.start);
        e.startBright = e.targetBright;
        const uint32_t* k = keyData(_eColourKeys, uint32_t(e.key), kEMITTER_COLOUR_KEY_WORDS);
        e.mode = keyU(k, kK_MODE);
        e.power = keyF(k, kK_POWER);
        e.duration = between(keyF(k, kK_TIME_LO), keyF(k, kK_TIME_HI));
        uint32_t rule = keyU(k, kK_RULE);
        if (rule == 0) {
            e.elapsed = 0;
            e.duration = 0;
        } else if (rule == 1) {
            ++e.key;
            if (uint32_t(e.key) < count) {
                const uint32_t* next =
                    keyData(_eColourKeys, uint32_t(e.key), kEMITTER_COLOUR_KEY_WORDS);
                drawEmitterColour(next, e.target, &e.targetBright);
                rule = keyU(next, kK_RULE);
            } else {
                // Unlike in the scale sequence, the wrap to key 0 does not read that key's rule.
                // The local rule stays 1, so the random jump below is not taken.
                e.key = 0;
                drawEmitterColour(keyData(_eColourKeys, 0, kEMITTER_COLOUR_KEY_WORDS), e.target,
                                  &e.targetBright);
            }
        }
        if (rule == 2) {
            e.key = int32_t((mtInt() & 0xFFFFu) % count);
            drawEmitterColour(keyData(_eColourKeys, uint32_t(e.key), kEMITTER_COLOUR_KEY_WORDS),
                              e.target, &e.targetBright);
        }
    }
    if (e.duration == 0.0f) {
        std::copy(e.target, e.target + 4, e.current);
        e.currentBright = e.targetBright;
        return;
    }
    float w;
    if (!modeWeight(e.mode, e.power, segmentT(e.elapsed, 0.0f, e.duration), &w))
        return;
    // Calculated in float because the difference may be negative: from 200 to 100 at a weight of
    // 0.25 the result is 175.
    for (int i = 0; i < 4; ++i)
        e.current[i] = byteOf(float(e.start[i]) + (float(e.target[i]) - float(e.start[i])) * w);
    e.currentBright = e.startBright + (e.targetBright - e.startBright) * w;
}

// ---- Execution step ----

bool cVlmParticleEmitter::stopping() const
{
    // One word, stopValue, serves two rules: under rule 2 it is a time, under rule 1 a number of
    // particles, not of bursts. The emitAllowed word stops the emission whatever the rule.
    const uint32_t rule = u32(_map.stopRule);
    const float limit = f32(_map.stopValue);
    return (rule == 2 && _emitTime >= limit) || (rule == 1 && _emittedCount >= _vlkTruncS32(limit))
           || u32(_map.emitAllowed) == 0;
}

void cVlmParticleEmitter::ExecCallingNow(ZrMatrix* matrix, float dt)
{
    if (isDisabled())
        return;
    ZrMatrix identity;
    ZrMatrixInit(&identity);
    const ZrMatrix& m = matrix ? *matrix : identity;
    if (!_twin && u32(kPLANE_ON)) {
        const float nx = _planeLocal[0], ny = _planeLocal[1], nz = _planeLocal[2];
        const TzVector world{
            element(m, 0) * nx + element(m, 4) * ny + element(m, 8) * nz + element(m, 12),
            element(m, 1) * nx + element(m, 5) * ny + element(m, 9) * nz + element(m, 13),
            element(m, 2) * nx + element(m, 6) * ny + element(m, 10) * nz + element(m, 14), 0.0f};
        _planeWorld[0] = world.x;
        _planeWorld[1] = world.y;
        _planeWorld[2] = world.z;
        _planeWorld[3] = _planeLocal[3];
        const TzVector local{nx, ny, nz, 0.0f};
        // The two calls differ only in the order of the arguments, which reverses the rotation, so
        // one matrix undoes the other. Births copy both.
        _intoPlane = _calcVectorSnapMatrix(world, local);
        _outOfPlane = _calcVectorSnapMatrix(local, world);
    }
    // The first two steps create nothing. They only record matrices, so that _previous and _burst
    // hold real emitter positions before movement and gaps are measured from them.
    if (_stepCounter < 2) {
        if (matrix)
            _burst = *matrix;
    } else if (_twin) {
        _stepTime = dt;
        _emitTimer += dt;
        _emitTime += dt;
        _getInitColorInterpolate(dt);
        _getInitScaleInterpolate(dt);
        _current = m;
        const bool stop = stopping();
        // Truncated, so for bounds of 3 and 6 the counts 3, 4 and 5 share the range and 6 needs a
        // random value of exactly 1.
        const float base =
            float(_vlkTruncS32(between(float(s32(_map.burstMin)), float(s32(_map.burstMax)))));
        const float up = f32(kRAMP_UP), down = f32(kRAMP_DOWN);
        // Share of the burst between 0 and 1. With a rise of 10, 5 time units of emission give
        // 0.5. With a fall of 10, 4 units after the stop still give 0.6, so a base of 5 makes 3
        // particles: the twin fades out instead of ending at once. A ramp of length 0 switches
        // immediately. Each branch clears the other's timer, so each ramp begins afresh.
        float ramp;
        if (!stop) {
            _timeStopping = 0;
            _timeEmitting += dt;
            ramp = std::fabs(up) < kVLM_EPSILON ? 1.0f : std::min(_timeEmitting, up) / up;
        } else {
            _timeEmitting = 0;
            _timeStopping += dt;
            ramp = std::fabs(down) < kVLM_EPSILON ? 0.0f
                                                  : (down - std::min(_timeStopping, down)) / down;
        }
        const int32_t burst = _vlkTruncS32(base * ramp);
        if (burst > 0 && _emitTimer >= f32(_map.interval)) {
            _burst = m;
            makeBurst(burst, &m, dt);
            _emitTimer = 0;
        }
    } else {
        _stepTime = dt;
        _getInitColorInterpolate(dt);
        _getInitScaleInterpolate(dt);
        _current = m;
        // _movement keeps the last real displacement while the emitter rests, so births and the
        // follow direction still have one to use.
        const TzVector d = sub3(translation(m), translation(_previous));
        if (!(length3(d) < kVLM_EPSILON)) {
            _movement = d;
            _moved = 1.0f;
        }
        _emitTime += dt;
        const bool stop = stopping();
        const float r = easy();
        const float lo = float(s32(_map.burstMin)), hi = float(s32(_map.burstMax));
        const int32_t burst = stop ? 0 : _vlkTruncS32(lo + (hi - lo) * r);
        if (burst > 0) {
            // Runs only in steps that have something to emit, unlike the twin's timer: a stop or a
            // drawn count of 0 also halts the interval.
            _emitTimer += dt;
            if (_emitTimer >= f32(_map.interval)) {
                if (u32(kLINE_ON) && !stop && u32(kINHERIT) == 1 && matrix)
                    lineDensity(&m, dt);
                // Set after lineDensity, which measures the gap from the matrix of the previous
                // burst.
                _burst = m;
                makeBurst(burst, &m, dt);
                _emitTimer = 0;
            }
        }
    }
    _previous = m;
    ++_stepCounter;
    // Comes after the births, so records freed here are available from the next step on. The draw
    // pass that follows no longer meets the dead.
    releaseDead();
}

void cVlmParticleEmitter::makeBurst(int32_t count, const ZrMatrix* m, float dt)
{
    // A birth from an empty idle list is a no-op, and nothing returns to the list within a
    // burst: the rest of a burst larger than the pool is skipped rather than counted out.
    for (int32_t i = 0; i < count && _idleHead; ++i)
        _CreateParticle(takeIdle(), m, dt);
}

void cVlmParticleEmitter::lineDensity(const ZrMatrix* m, float dt)
{
    const TzVector g = sub3(translation(_burst), translation(*m));
    const float full = length3(g);
    const float L = std::min(full, 1000.0f);
    // Density 0.5 over a length of 20 gives 10 - 1 = 9. The loop then makes 8 particles, 20 / 9 or
    // about 2.2 units apart; the place at the emitter itself is left to the regular burst.
    int32_t k = std::max(_vlkTruncS32(f32(kLINE_DENSITY) * L) - 1, 0);
    const float l2 = g.x * g.x + g.y * g.y + g.z * g.z;
    const TzVector dir = l2 > kVLM_EPSILON ? TzVector{g.x / full, g.y / full, g.z / full, 0.0f}
                                           : TzVector{0.0f, 1.0f, 0.0f, 0.0f};
    // A limit of 0 or below means that there is none; the size of the pool caps the number in
    // either case.
    if (_lineLimit > 0)
        k = std::min(k, _lineLimit);
    k = std::min(k, s32(_map.maxCount));
    if (k <= 0)
        return;
    const float spacing = L / float(k);
    for (int32_t i = 1; i < k; ++i) {
        _stParticlePV* p = takeIdle();
        if (!p)
            break; // the rest would find the idle list empty too
        // The birth places the particle around the emitter's present position. The shift
        // afterwards moves it back along the line towards the place of the previous burst.
        _CreateParticle(p, m, dt);
        const float shift = float(i) * spacing;
        p->position.x += dir.x * shift;
        p->position.y += dir.y * shift;
        p->position.z += dir.z * shift;
    }
}

// ---- One birth ----

cVlmParticleEmitter::Camera cVlmParticleEmitter::camera() const
{
    Camera c;
    if (_twin) {
        const OvCamera* ov = g_pEnv ? g_pEnv->GetCurrentCamera() : nullptr;
        if (!ov)
            return c;
        c.valid = true;
        ov->GetPosition(&c.position);
        ov->GetTarget(&c.target);
        // May be null although the camera counts as valid. Code that needs the view or projection
        // matrix therefore tests engine as well as valid.
        c.engine = ov->GetEngineCamera();
        if (c.engine)
            c.direction = {c.engine->vDirection.x, c.engine->vDirection.y, c.engine->vDirection.z,
                           0.0f};
        return c;
    }
    _sSceneManager* scene = envScene();
    const _sCamera* cam = scene ? scene->getAttachedCamera() : nullptr;
    if (!cam)
        return c;
    c.valid = true;
    c.engine = cam;
    c.position = {cam->vEye.x, cam->vEye.y, cam->vEye.z, 0.0f};
    c.target = {cam->vTarget.x, cam->vTarget.y, cam->vTarget.z, 0.0f};
    c.direction = {cam->vDirection.x, cam->vDirection.y, cam->vDirection.z, 0.0f};
    return c;
}

void cVlmParticleEmitter::CopyKeyInfo(_stParticlePV* p)
{
    // Only the value ranges are copied into the particle. Times, modes, powers and rules are still
    // read from the lists whenever a segment begins.
    p->scaleKeys.clear();
    p->colourKeys.clear();
    p->alphaKeys.clear();
    p->brightKeys.clear();
    // Low and high values alternate axis by axis: words 5, 7 and 9 are the lows of x, y and z,
    // words 6, 8 and 10 the highs.
    for (uint32_t i = 0; i < keyLimit(_scaleKeys); ++i) {
        const uint32_t* k = keyData(_scaleKeys, i, kSCALE_KEY_WORDS);
        VlmKeyVector v{{keyF(k, 5), keyF(k, 7), keyF(k, 9), 1.0f},
                       {keyF(k, 6), keyF(k, 8), keyF(k, 10), 1.0f},
                       {keyF(k, 11), keyF(k, 12), keyF(k, 13), 1.0f}};
        p->scaleKeys.push_back(v);
    }
    for (uint32_t i = 0; i < keyLimit(_colourKeys); ++i) {
        const uint32_t* k = keyData(_colourKeys, i, kCOLOUR_KEY_WORDS);
        p->colourKeys.push_back(VlmKeyColour{{keyF(k, 5), keyF(k, 7), keyF(k, 9)},
                                             {keyF(k, 6), keyF(k, 8), keyF(k, 10)}});
    }
    for (uint32_t i = 0; i < keyLimit(_alphaKeys); ++i) {
        const uint32_t* k = keyData(_alphaKeys, i, kVALUE_KEY_WORDS);
        p->alphaKeys.push_back(VlmKeyFloat{keyF(k, 5), keyF(k, 6)});
    }
    for (uint32_t i = 0; i < keyLimit(_brightKeys); ++i) {
        const uint32_t* k = keyData(_brightKeys, i, kVALUE_KEY_WORDS);
        p->brightKeys.push_back(VlmKeyFloat{keyF(k, 5), keyF(k, 6)});
    }
}

int32_t cVlmParticleEmitter::_getRandomPattern() const
{
    // These are the same first and last words from which ExecCalling1st worked out _frameOrder.
    // The two have to match for the order to suit the range.
    const uint32_t base = _modelLeaf ? _map.model + 3 : _map.pattern + 6;
    return VlmRandomPatternCell(_frameOrder, s32(base), s32(base + 1), _patternCells);
}

ZrMatrix cVlmParticleEmitter::_calcVectorSnapMatrix(const TzVector& a, const TzVector& b)
{
    // The cross product b x a is the axis of the rotation that turns b's direction onto a's. For a
    // = (0, 1, 0) and b = (1, 0, 0) it is (0, 0, 1), and the matrix turns x to y by 90 degrees.
    TzVector k{b.y * a.z - b.z * a.y, b.z * a.x - b.x * a.z, b.x * a.y - b.y * a.x, 0.0f};
    const float la = length3(a), lb = length3(b);
    // A vector of length 0 counts as parallel, which means no rotation. The clamp is needed
    // because rounding can push the quotient just past 1, where std::acos has no result.
    float cosine = la * lb > 0.0f ? (a.x * b.x + a.y * b.y + a.z * b.z) / (la * lb) : 1.0f;
    cosine = std::isnan(cosine) ? 1.0f : std::clamp(cosine, -1.0f, 1.0f);
    const float h = std::acos(cosine) * 0.5f;
    const float k2 = k.x * k.x + k.y * k.y + k.z * k.z;
    if (k2 > kVLM_EPSILON) {
        const float lk = std::sqrt(k2);
        k = {k.x / lk, k.y / lk, k.z / lk, 0.0f};
    } else {
        // Vectors on one line give no axis, so y stands in. For equal directions the angle is 0
        // and the axis has no effect.
        k = {0.0f, 1.0f, 0.0f, 0.0f};
    }
    const float s = std::sin(h);
    return quaternionMatrix(k.x * s, k.y * s, k.z * s, std::cos(h));
}

void cVlmParticleEmitter::_CreateParticle(_stParticlePV* p, const ZrMatrix* m, float dt)
{
    if (!p)
        return;
    p->dead = 0;
    // Shape centre.
    const uint32_t cw = _map.centre;
    TzVector c{f32(cw), f32(cw + 1), f32(cw + 2), 0.0f};
    if (u32(_map.cameraCentre)) {
        const Camera cam = camera();
        c = VlmCameraCentre(cam.position, cam.target, f32(cw), f32(cw + 1), f32(cw + 2));
    }
    // Position by the shape.
    const float box[3] = {f32(_map.box), f32(_map.box + 1), f32(_map.box + 2)};
    TzVector q = VlmShapePoint(u32(_map.shape), c, f32(_map.radius), box);
    // Both the point and the centre go through the matrix, so that their difference below is taken
    // within one frame.
    if (m) {
        ZrMatrixCalcPoint(&q, m);
        ZrMatrixCalcPoint(&c, m);
    }
    p->position = q;
    p->position.w = 0.0f;
    // Start velocity (emitter frame).
    TzVector v{0, 0, 0, 0};
    const uint32_t vw = _map.velocity;
    const uint32_t velocityMode = u32(_map.velocityMode);
    if (velocityMode == 1) {
        const float lo = f32(_map.radial), hi = f32(_map.radial + 1);
        const float speed = lo + (hi - lo) * mt();
        TzVector dir = sub3(q, c);
        // A point on the centre itself has no outward direction, so a random one takes its place.
        if (length3(dir) < 0.0001f) {
            const float m2 = mt(), m3 = mt(), m4 = mt();
            dir = VlmUnitOrUp(TzVector{2 * m4 - 1, 2 * m3 - 1, 2 * m2 - 1, 0.0f});
        }
        dir = VlmUnitOrUp(dir);
        v = {dir.x * speed, dir.y * speed, dir.z * speed, 0.0f};
    } else if (velocityMode == 0) {
        // The order of these draws is fixed: z first, then y, then x. With a velocity mode other
        // than 0 or 1 the particle starts with no velocity of its own.
        v.z = between(f32(vw + 4), f32(vw + 5));
        v.y = between(f32(vw + 2), f32(vw + 3));
        v.x = between(f32(vw), f32(vw + 1));
    }
    const uint32_t aw = _map.acceleration;
    TzVector a{0, 0, 0, 0};
    a.z = between(f32(aw + 4), f32(aw + 5));
    a.y = between(f32(aw + 2), f32(aw + 3));
    a.x = between(f32(aw), f32(aw + 1));
    if (_modelLeaf)
        p->modelArray = currentModelArray();
    CopyKeyInfo(p);
    p->texture = leafTexture();
    p->width = 1.0f;
    p->height = 1.0f;
    p->swingTime = 0.0f;
    if (!_twin) {
        // The signed remainder lies between -18 and 18, so the phase starts at a multiple of 10
        // degrees from -180 to 180.
        p->swingPhaseOffset = float(int32_t(mtInt()) % 19) * kPI / 18.0f;
        p->swingDirection = mtInt() & 1u;
        if (u32(kSWING) == 1) {
            const float period = f32(kPERIOD);
            // The period is drawn between half the word and the whole of it. A draw of 40 gives 2
            // pi / 40, about 0.157 radians per time unit.
            p->swingSpeed = 2.0f * kPI / between(period / 2.0f, period);
            const float r = easy();
            p->swingAmplitude = p->swingSpeed * r * f32(kAMPLITUDE);
            const float distance = f32(kSWING_DISTANCE);
            p->swingDistance = between(0.8f * distance, distance);
        }
    }
    if (m) {
        // Without its translation the matrix serves for directions and size only; the particle's
        // place is kept apart in position.
        p->rotation = *m;
        p->rotation.m[0][3] = 0.0f;
        p->rotation.m[1][3] = 0.0f;
        p->rotation.m[2][3] = 0.0f;
        p->intoPlane = _intoPlane;
        p->outOfPlane = _outOfPlane;
        std::copy(_planeWorld, _planeWorld + 4, p->plane);
        p->birthPosition = translation(*m);
        p->localStartVelocity = v;
        TzVector world;
        ZrMatrixCalcVector(&world, m, &v);
        world.w = 0.0f;
        // The copies part from here on. startVelocity stays the steady term of every step until a
        // bounce changes it, decayingVelocity shrinks under the drag, and stepVector is worked out
        // anew by follow.
        p->startVelocity = world;
        p->stepVector = world;
        p->decayingVelocity = world;
        TzVector acc;
        ZrMatrixCalcVector(&acc, m, &a);
        acc.w = 0.0f;
        // The acceleration itself grows by its rate on every step, before it is used. With a rate
        // of 0.1 and steps of 1, the first three steps apply 0.2, 0.3 and 0.4.
        p->accelerationRate = acc;
        p->acceleration = acc;
        if (!_twin) {
            // The mean length of the three rows stands for the emitter's scale. At a scale of 2
            // the sum is 6 and the follow speed comes out twice the parameter.
            float rows = 0.0f;
            for (int r = 0; r < 3; ++r)
                rows += std::sqrt(m->m[r][0] * m->m[r][0] + m->m[r][1] * m->m[r][1]
                                  + m->m[r][2] * m->m[r][2]);
            p->followSpeed = rows * f32(kFOLLOW_SPEED) / 3.0f;
            p->followSpeedStart = p->followSpeed;
            if (u32(kINHERIT) == 1) {
                // A percentage of the emitter's last displacement. The result is a distance per
                // step, not a velocity, and follow adds it without multiplying by dt.
                const float share = between(f32(kSHARE_MIN), f32(kSHARE_MAX)) / 100.0f;
                p->inherited = {_movement.x * share, _movement.y * share, _movement.z * share,
                                0.0f};
            }
            p->turnAxis = p->inherited;
        }
        p->dragVector = {0, 0, 0, 0};
        p->followOffset = {0, 0, 0, 0};
        p->hasFrame = 1;
        p->firstStep = 1;
        if (!_twin)
            p->swingRedraw = u32(kSWING) == 1 ? between(f32(kREDRAW), f32(kREDRAW + 1)) : 0.0f;
        p->alphaMultiplier = f32(_map.alphaMultiplier);
        p->scaleMultiplier = f32(_map.scaleMultiplier);
    } else {
        p->localStartVelocity = v;
        p->startVelocity = v;
        p->stepVector = v;
        p->decayingVelocity = v;
        p->accelerationRate = a;
        p->acceleration = a;
    }
    // Pattern cell, then on a model leaf the model frame.
    const uint32_t pat = _map.pattern;
    p->cell = u32(pat + 9) ? _getRandomPattern() : s32(pat + 6);
    p->frameCountdown = f32(pat + 3);
    if (_modelLeaf) {
        const uint32_t mod = _map.model;
        p->cell = u32(mod + 6) ? _getRandomPattern() : s32(mod + 3);
        p->frameCountdown = f32(pat + 3);
    }
    p->scaleClock = p->colourClock = p->alphaClock = p->brightClock = 0.0f;
    p->scale.key = p->colour.key = p->alpha.key = p->bright.key = 0;
    // Life.
    const float base = f32(_map.life);
    const float lifeLo = f32(_map.lifeRange), lifeHi = f32(_map.lifeRange + 1);
    const uint32_t distribution = u32(_map.lifeDistribution);
    if (distribution == 0) {
        // The range is in percent of the base life: a base of 60 with 80 to 120 gives a life
        // between 48 and 72.
        p->life = between(lifeLo, lifeHi) / 100.0f * base;
    } else if (distribution == 1) {
        const float lo = base * lifeLo / 100.0f;
        const float span = base * lifeHi / 100.0f - lo;
        const float r = easy();
        float term = std::cos(r * kPI / 2.0f);
        if (mtInt() & 1u)
            term = -term;
        p->life = lo + span / 2.0f + term;
    }
    // Three time units shorter than the life. Key times given in percent are taken of this span,
    // so at a life of 60 a key at 100 ends at 57 and one at 50 ends at 28.5, before the countdown
    // runs out.
    p->lifeSpan = p->life - 3.0f;
    // Turning: Z, then X and Y for the full form.
    const TzVector followed{p->startVelocity.x, p->startVelocity.y, p->startVelocity.z, 0.0f};
    auto turn = [&](uint32_t word, int axis) {
        // Words 1 and 2 after the turn word bound the start angle, words 3 and 4 the speed, both
        // in degrees. They are converted to counts of 65536 per full turn, so 90 degrees are
        // 16384.
        const float angle = between(f32(word + 1), f32(word + 2));
        p->angle[axis] = _vlkTruncS32(angle * kDEGREE);
        const float s = between(f32(word + 3), f32(word + 4)) * kDEGREE;
        int32_t speed = _vlkTruncS32(s);
        // Turn mode 2 ties the speed to the motion: it is multiplied by the length of the start
        // velocity and a percentage. The inherited movement is a distance per step, so it is
        // divided by dt before it is added to a velocity.
        if (u32(word) == 2) {
            TzVector mv = followed;
            if (!_twin && dt != 0.0f) {
                mv.x += p->inherited.x / dt;
                mv.y += p->inherited.y / dt;
                mv.z += p->inherited.z / dt;
            }
            speed = _vlkTruncS32(float(speed) * length3(mv) * f32(word + 6) / 100.0f);
        }
        p->turnSpeed[axis] = speed;
        // The loss percentage is spread evenly over lifeSpan. A speed of 1000 losing 50 percent
        // keeps 500, and over a span of 50 that makes a loss of 10 per time unit.
        const float kept = float(_vlkTruncS32(float(speed) * (1.0f - f32(word + 5) / 100.0f)));
        p->turnLoss[axis] = _vlkTruncS32((float(speed) - kept) / p->lifeSpan);
    };
    turn(_map.turnZ, 2);
    if (!_twin) {
        turn(kTURN_X, 0);
        turn(kTURN_Y, 1);
    }
    // Needs the copied key ranges and the lifeSpan set above, because the end times of the first
    // segments may be percentages of that span.
    _setParticleInitialColor(p);
    _setParticleInitialScale(p);
    // The new particle goes to the head of the live list, so the draw pass meets the youngest
    // first.
    p->prev = nullptr;
    p->next = _liveHead;
    if (_liveHead)
        _liveHead->prev = p;
    _liveHead = p;
    ++_emittedCount;
    ++_liveCount;
}

float cVlmParticleEmitter::keyEndTime(const uint32_t* key, const _stParticlePV* p) const
{
    // Drawn per particle, so particles of one burst can change keys at different moments. The
    // value is a point on the particle's clock, not a length: the next segment takes it as its
    // start time.
    float t = between(keyF(key, kK_TIME_LO), keyF(key, kK_TIME_HI));
    if (u32(_map.percentTimes))
        t = t * p->lifeSpan / 100.0f;
    return t;
}

void cVlmParticleEmitter::applyScaleLink(float* s) const
{
    // Copies one axis over others: 1 sets y from x, 2 sets z from x, 3 sets z from y, 4 sets both
    // from x. It has to run after the random draws, so that linked axes end up with the same
    // number.
    switch (s32(_map.scaleLink)) {
    case 1:
        s[1] = s[0];
        break;
    case 2:
        s[2] = s[0];
        break;
    case 3:
        s[2] = s[1];
        break;
    case 4:
        s[1] = s[2] = s[0];
        break;
    default:
        break;
    }
}

void cVlmParticleEmitter::_setParticleInitialColor(_stParticlePV* p)
{
    const uint32_t* c0 = keyData(_colourKeys, 0, kCOLOUR_KEY_WORDS);
    VlmParticleSegment& col = p->colour;
    col.endTime = keyEndTime(c0, p);
    col.mode = keyU(c0, kK_MODE);
    col.power = keyF(c0, kK_POWER);
    // The first segments always run. Later ones take this flag from the rule of the key before
    // them.
    col.runs = 1;
    p->alpha.runs = 1;
    p->bright.runs = 1;
    // A particle begins with the emitter's present colour, so key 0 of its own list is the target
    // of the first segment and not its starting value.
    for (int i = 0; i < 3; ++i)
        col.start[i] = float(_eColour.current[i]) / 255.0f;
    p->alpha.start[0] = float(_eColour.current[3]) / 255.0f;
    p->bright.start[0] = _eColour.currentBright;
    col.startTime = 0.0f;
    const VlmKeyColour* k = p->colourKeys.empty() ? nullptr : &p->colourKeys[0];
    for (int i = 0; i < 3; ++i)
        col.target[i] = k ? between(k->lo[i], k->hi[i]) : 0.0f;

    const uint32_t* a0 = keyData(_alphaKeys, 0, kVALUE_KEY_WORDS);
    p->alpha.startTime = 0.0f;
    p->alpha.endTime = keyEndTime(a0, p);
    p->alpha.mode = keyU(a0, kK_MODE);
    p->alpha.power = keyF(a0, kK_POWER);
    p->alpha.target[0] =
        p->alphaKeys.empty() ? 0.0f : between(p->alphaKeys[0].lo, p->alphaKeys[0].hi);

    const uint32_t* b0 = keyData(_brightKeys, 0, kVALUE_KEY_WORDS);
    p->bright.startTime = 0.0f;
    p->bright.endTime = keyEndTime(b0, p);
    p->bright.mode = keyU(b0, kK_MODE);
    p->bright.power = keyF(b0, kK_POWER);
    p->bright.target[0] =
        p->brightKeys.empty() ? 0.0f : between(p->brightKeys[0].lo, p->brightKeys[0].hi);
}

void cVlmParticleEmitter::_setParticleInitialScale(_stParticlePV* p)
{
    const uint32_t* k0 = keyData(_scaleKeys, 0, kSCALE_KEY_WORDS);
    VlmParticleSegment& s = p->scale;
    s.runs = 1;
    s.endTime = keyEndTime(k0, p);
    std::copy(_eScale.current, _eScale.current + 4, s.start);
    std::copy(_eScale.currentOffset, _eScale.currentOffset + 4, s.startOffset);
    s.startTime = 0.0f;
    if (!p->scaleKeys.empty()) {
        const VlmKeyVector& k = p->scaleKeys[0];
        for (int i = 0; i < 3; ++i)
            s.target[i] = between(k.lo[i], k.hi[i]);
        std::copy(k.offset, k.offset + 3, s.targetOffset);
    }
    s.mode = keyU(k0, kK_MODE);
    s.power = keyF(k0, kK_POWER);
    // The start needs the link too, since the emitter's scale was drawn axis by axis.
    applyScaleLink(s.start);
    applyScaleLink(s.target);
}

// ---- Particle sequences ----

void cVlmParticleEmitter::_setParticleScaleSetting(_stParticlePV* p, uint32_t key)
{
    VlmParticleSegment& s = p->scale;
    // The old target has to be taken over as the start before a new one is drawn on top of it;
    // this is what keeps the scale continuous across keys.
    std::copy(s.target, s.target + 4, s.start);
    std::copy(s.targetOffset, s.targetOffset + 4, s.startOffset);
    if (key < p->scaleKeys.size()) {
        const VlmKeyVector& k = p->scaleKeys[key];
        for (int i = 0; i < 3; ++i)
            s.target[i] = between(k.lo[i], k.hi[i]);
        std::copy(k.offset, k.offset + 3, s.targetOffset);
    }
    applyScaleLink(s.target);
    // Likewise the old end time is saved here before the last line replaces it.
    s.startTime = s.endTime;
    const uint32_t* kd = keyData(_scaleKeys, key, kSCALE_KEY_WORDS);
    s.mode = keyU(kd, kK_MODE);
    s.power = keyF(kd, kK_POWER);
    // The flag comes from the key just left: with its rule at 0 the clock of this sequence no
    // longer advances. Key 0 has none before it and leaves the flag alone.
    if (key > 0)
        s.runs = keyU(keyData(_scaleKeys, key - 1, kSCALE_KEY_WORDS), kK_RULE);
    s.endTime = keyEndTime(kd, p);
}

void cVlmParticleEmitter::_setParticleColorSetting(_stParticlePV* p, uint32_t key)
{
    VlmParticleSegment& s = p->colour;
    std::copy(s.target, s.target + 4, s.start);
    s.startTime = s.endTime;
    const uint32_t* kd = keyData(_colourKeys, key, kCOLOUR_KEY_WORDS);
    s.endTime = keyEndTime(kd, p);
    s.mode = keyU(kd, kK_MODE);
    s.power = keyF(kd, kK_POWER);
    if (key > 0)
        s.runs = keyU(keyData(_colourKeys, key - 1, kCOLOUR_KEY_WORDS), kK_RULE);
    if (key < p->colourKeys.size()) {
        const VlmKeyColour& k = p->colourKeys[key];
        for (int i = 0; i < 3; ++i)
            s.target[i] = between(k.lo[i], k.hi[i]);
    }
}

void cVlmParticleEmitter::_setParticleAlphaSetting(_stParticlePV* p, uint32_t key)
{
    VlmParticleSegment& s = p->alpha;
    s.start[0] = s.target[0];
    s.startTime = s.endTime;
    const uint32_t* kd = keyData(_alphaKeys, key, kVALUE_KEY_WORDS);
    s.endTime = keyEndTime(kd, p);
    s.mode = keyU(kd, kK_MODE);
    s.power = keyF(kd, kK_POWER);
    if (key > 0)
        s.runs = keyU(keyData(_alphaKeys, key - 1, kVALUE_KEY_WORDS), kK_RULE);
    if (key < p->alphaKeys.size())
        s.target[0] = between(p->alphaKeys[key].lo, p->alphaKeys[key].hi);
}

void cVlmParticleEmitter::_setParticleBrightSetting(_stParticlePV* p, uint32_t key)
{
    VlmParticleSegment& s = p->bright;
    s.start[0] = s.target[0];
    s.startTime = s.endTime;
    const uint32_t* kd = keyData(_brightKeys, key, kVALUE_KEY_WORDS);
    s.endTime = keyEndTime(kd, p);
    s.mode = keyU(kd, kK_MODE);
    s.power = keyF(kd, kK_POWER);
    if (key > 0)
        s.runs = keyU(keyData(_brightKeys, key - 1, kVALUE_KEY_WORDS), kK_RULE);
    // The brightness target comes from the list itself (the same ranges as the copy).
    s.target[0] = between(keyF(kd, 5), keyF(kd, 6));
}

// Moves one sequence on to its next key, and after the last one either restarts it or lets it
// rest. The member pointer names the function that fills a segment of this particular sequence, so
// all four share the code.
[[gnu::noinline]] void
cVlmParticleEmitter::nextSegment(_stParticlePV* p, VlmParticleSegment& seg, float& clock,
                                 const VlmList& list, uint32_t count,
                                 void (cVlmParticleEmitter::*setting)(_stParticlePV*, uint32_t))
{
    const uint32_t next = uint32_t(seg.key) + 1;
    if (next < count) {
        seg.key = int32_t(next);
        (this->*setting)(p, next);
        return;
    }
    // Only the head of the key is read here, so the word count of the shortest kind of key does
    // for each list.
    const uint32_t* last = keyData(list, count - 1, kVALUE_KEY_WORDS);
    if (keyU(last, kK_RULE)) {
        clock = 0.0f;
        seg.key = 0;
        (this->*setting)(p, 0);
        // The setting function has just stored the last end time as the start, but on the
        // restarted clock the segment begins at 0. Its start value is still the last key's target,
        // so the loop closes without a jump.
        seg.startTime = 0.0f;
    } else {
        // Held at the end of the segment, where the segment parameter is 1, so the value does not
        // run on past the last key.
        clock = seg.endTime;
    }
}

bool cVlmParticleEmitter::segmentWeight(uint32_t sequence, const VlmParticleSegment& s, float time,
                                        float* w) const
{
    // The four fields are loaded as a single 128-bit block below. The assertion stops the build if
    // one is moved or another is put between them, instead of letting the memo compare the wrong
    // data.
    constexpr size_t kMODE = offsetof(VlmParticleSegment, mode);
    static_assert(offsetof(VlmParticleSegment, power) == kMODE + 4
                      && offsetof(VlmParticleSegment, endTime) == kMODE + 8
                      && offsetof(VlmParticleSegment, startTime) == kMODE + 12,
                  "the weight's inputs side by side");
    // One memo per sequence, holding the inputs and the result of its last calculation. Particles
    // of one burst that share key times and clocks follow each other in the live list, so most of
    // the sine and power calls fall away for them.
    WeightMemo& memo = _weightMemo[sequence];
    // Mode, power, end and start time compared at once, then the time.
    const __m128i inputs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&s.mode));
    const __m128i same =
        _mm_cmpeq_epi32(inputs, _mm_loadu_si128(reinterpret_cast<const __m128i*>(memo.key)));
    // Compared by its bits, so a time that is not a number still matches itself.
    const uint32_t t = std::bit_cast<uint32_t>(time);
    if (!memo.valid || _mm_movemask_epi8(same) != 0xFFFF || t != memo.time) {
        // For a mode without a rule modeWeight leaves memo.w as it was, so the weight handed out
        // means something only when the result is true.
        memo.ok = modeWeight(s.mode, s.power, segmentT(time, s.startTime, s.endTime), &memo.w);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(memo.key), inputs);
        memo.time = t;
        memo.valid = true;
    }
    *w = memo.w;
    return memo.ok;
}

bool cVlmParticleEmitter::heldAtTarget(float span) const
{
    // The full form takes a span shorter than kVLM_EPSILON for none, the twin only one of exactly
    // 0. In either case the caller uses the target and no weight is calculated.
    return _twin ? span == 0.0f : std::fabs(span) < kVLM_EPSILON;
}

uint32_t cVlmParticleEmitter::scaleStep(const VlmParticleSegment& s, float time, float* w) const
{
    // The result 0 stands for the target itself, 1 for interpolation by w, and 2 for a mode
    // without a rule, where scaleLanes leaves both vectors as they came in.
    if (heldAtTarget(s.endTime - s.startTime))
        return 0;
    return segmentWeight(kSCALE_SEQUENCE, s, time, w) ? 1u : 2u;
}

namespace {

// _GetLinearScale's scale x, y, z, 1 and offset x, y, z, 0 in four lanes each, by the scale
// step: the target, start + (target - start) w of each of x, y and z, or as they were.
inline void scaleLanes(const VlmParticleSegment& s, uint32_t step, float w, __m128& scale,
                       __m128& offset)
{
    if (step == 0) {
        scale = withW(lanes(s.target), 1.0f);
        offset = withW(lanes(s.targetOffset), 0.0f);
    } else if (step == 1) {
        const __m128 W = _mm_set1_ps(w);
        const __m128 a = lanes(s.start), b = lanes(s.startOffset);
        scale = withW(_mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(lanes(s.target), a), W)), 1.0f);
        offset = withW(_mm_add_ps(b, _mm_mul_ps(_mm_sub_ps(lanes(s.targetOffset), b), W)), 0.0f);
    }
}

} // namespace

void cVlmParticleEmitter::_GetLinearScale(TzVector* scale, TzVector* offset, float time,
                                          const _stParticlePV* p) const
{
    // Loaded from the caller's vectors first, because with step 2 exactly these values are stored
    // back.
    __m128 s = lanes(*scale), o = lanes(*offset);
    float w = 0;
    const uint32_t step = scaleStep(p->scale, time, &w);
    scaleLanes(p->scale, step, w, s, o);
    _mm_storeu_ps(&scale->x, s);
    _mm_storeu_ps(&offset->x, o);
}

_sSerial::_sColor8 cVlmParticleEmitter::_getParticleColor(float time, const _stParticlePV* p) const
{
    const VlmParticleSegment& s = p->colour;
    float rgb[3] = {0, 0, 0};
    float w;
    // The colour tests for exactly equal times in both forms, unlike alpha and brightness. A mode
    // without a rule gives black, as rgb then keeps its zeros.
    if (s.endTime == s.startTime) {
        for (int i = 0; i < 3; ++i)
            rgb[i] = s.target[i];
    } else if (segmentWeight(kCOLOUR_SEQUENCE, s, time, &w)) {
        for (int i = 0; i < 3; ++i)
            rgb[i] = s.start[i] + (s.target[i] - s.start[i]) * w;
    }
    return _sSerial::_sColor8(byteOf(rgb[0] * 255.0f), byteOf(rgb[1] * 255.0f),
                              byteOf(rgb[2] * 255.0f), 0);
}

float cVlmParticleEmitter::_getParticleAlpha(float time, const _stParticlePV* p) const
{
    const VlmParticleSegment& s = p->alpha;
    // Alpha is returned on a scale of 0 to 255, ready for its byte, whereas _getParticleBright
    // returns a bare factor.
    if (heldAtTarget(s.endTime - s.startTime))
        return s.target[0] * 255.0f;
    float w;
    if (!segmentWeight(kALPHA_SEQUENCE, s, time, &w))
        return 0.0f;
    return (s.start[0] + (s.target[0] - s.start[0]) * w) * 255.0f;
}

float cVlmParticleEmitter::_getParticleBright(float time, const _stParticlePV* p) const
{
    const VlmParticleSegment& s = p->bright;
    if (heldAtTarget(s.endTime - s.startTime))
        return s.target[0];
    float w;
    if (!segmentWeight(kBRIGHT_SEQUENCE, s, time, &w))
        return 0.0f;
    return s.start[0] + (s.target[0] - s.start[0]) * w;
}

[[gnu::noinline]] void cVlmParticleEmitter::_SetPatternAnimation(_stParticlePV* p, float* u,
                                                                 float* v) const
{
    const uint32_t pat = _map.pattern;
    const int32_t a = s32(pat + 6), b = s32(pat + 7);
    const bool loop = u32(pat + 4) != 0;
    VlmStepPatternCell(_frameOrder, a, b, loop, _patternCells, p->cell);
    const int32_t c = p->cell;
    const int32_t n = s32(pat + 5);
    // Without a grid the whole texture is shown, and the remainder and division by n below are
    // avoided.
    if (n <= 0) {
        u[0] = 0.0f;
        u[1] = 1.0f;
        v[0] = 0.0f;
        v[1] = 1.0f;
        return;
    }
    // Column and row of the cell: with n = 4, cell 6 lies in column 2 of row 1, so u runs from 0.5
    // to 0.75 and v from 0.25 to 0.5.
    u[0] = float(c % n) * _uvCell;
    u[1] = u[0] + _uvCell;
    v[0] = float(c / n) * _uvCell;
    v[1] = v[0] + _uvCell;
}

// ---- Per-particle step ----

void cVlmParticleEmitter::follow(_stParticlePV* p, float dt)
{
    const __m128 DT = _mm_set1_ps(dt);
    // The decaying velocity, the follow offset it carries and the step s of the start velocity
    // (the full form's also of the inherited movement).
    const __m128 decaying = _mm_mul_ps(lanes(p->decayingVelocity), _mm_set1_ps(_pass.dragDecay));
    storeXYZ0(p->decayingVelocity, decaying);
    storeXYZ(p->followOffset, _mm_add_ps(lanes(p->followOffset), _mm_mul_ps(DT, decaying)));
    __m128 s = _mm_mul_ps(DT, lanes(p->startVelocity));
    if (!_twin) {
        p->followSpeed *= _pass.followDecay;
        p->followDistance += dt * p->followSpeed;
        s = _mm_add_ps(s, lanes(p->inherited));
    }
    // The drag: a share of the first step, growing with every step after it.
    const __m128 drag = _mm_set1_ps(_pass.drag);
    // With a drag of 10 and dt = 1, a first step of 2 stores a drag of 0.2 and is itself not
    // slowed. The second step is cut to 1.8 and adds 1.8 x 10 / 1000 = 0.018 to the drag.
    if (p->firstStep) {
        storeXYZ0(p->dragVector, _mm_div_ps(_mm_mul_ps(s, drag), _mm_set1_ps(100.0f)));
        p->firstStep = 0;
    } else {
        const __m128 d = _mm_mul_ps(DT, lanes(p->dragVector));
        // A drag at least as long as the step would stop the particle or drive it backwards, so
        // the step becomes 0 instead. A zero step also adds nothing further to the drag.
        if (longerRoot(squared3(s), squared3(d)))
            s = _mm_sub_ps(s, d);
        else
            s = _mm_setzero_ps();
        storeXYZ(p->dragVector, _mm_add_ps(lanes(p->dragVector),
                                           _mm_div_ps(_mm_mul_ps(s, drag), _mm_set1_ps(1000.0f))));
    }
    if (_twin) {
        storeXYZ0(p->stepVector, s);
        return;
    }
    // Under the countdown rule life falls towards 0, so the pull is strongest at birth and fades
    // with age. The maximum below keeps it from turning into a push once life is negative.
    const float ratio = std::fabs(p->lifeSpan) < kVLM_EPSILON ? 0.0f : p->life / p->lifeSpan;
    const float w = std::max(ratio, 0.0f) * _pass.followWeight / 100.0f;
    // w (direction x distance + emitter - position + offset) + (1 - w) s.
    const __m128 towards =
        _mm_add_ps(_mm_sub_ps(_mm_add_ps(_mm_mul_ps(lanes(_pass.followDirection),
                                                    _mm_set1_ps(p->followDistance)),
                                         lanes(_pass.emitter)),
                              lanes(p->position)),
                   lanes(p->followOffset));
    // A weight of 1 carries the particle to its follow point within this step, a weight of 0
    // leaves it its own motion.
    storeXYZ0(p->stepVector, _mm_add_ps(_mm_mul_ps(_mm_set1_ps(w), towards),
                                        _mm_mul_ps(_mm_set1_ps(1.0f - w), s)));
}

[[gnu::noinline]] void cVlmParticleEmitter::swing(_stParticlePV* p, float dt)
{
    float o[3] = {0, 0, 0};
    p->swingTime += dt;
    // The swing dies out with the distance travelled, not with time. After 25 of a swing distance
    // of 100, k is 0.75, g 0.35 and e 0.3. Once the distance is used up, or when it is 0, k stays
    // 0: the circling ends and the jitter has its full factor of 1.4.
    p->pathRun += length3(p->stepVector);
    float k = p->swingDistance > 0.0f ? 1.0f - p->pathRun / p->swingDistance : -1.0f;
    float g, e;
    if (k < 0.0f || std::isnan(k)) {
        k = 0.0f;
        g = 1.4f;
        e = 1.2f;
    } else {
        const float j = 1.0f - k;
        g = 1.4f * j;
        e = 1.2f * j;
    }
    const float move = k * p->swingSpeed * dt;
    p->swingPhase += p->swingDirection == 1 ? -move : move;
    const float angle = p->swingPhase + p->swingPhaseOffset;
    const float radius = e * p->swingAmplitude;
    uint32_t plane = u32(kSWING_PLANE);
    // Plane 3 picks one of the three planes anew on every step; codes above it fall back to plane
    // 0 in the table lookup.
    if (plane == 3)
        plane = (mtInt() & 0xFFFFu) % 3u;
    // Axes of the swing plane: first, second.
    static const int kAxes[3][2] = {{2, 1}, {0, 2}, {0, 1}};
    const int* axes = kAxes[plane < 3 ? plane : 0];
    o[axes[0]] = std::cos(angle) * radius * k;
    o[axes[1]] = std::sin(angle) * radius * k;
    if (p->swingTime > p->swingRedraw) {
        p->swingRedraw = between(f32(kREDRAW), f32(kREDRAW + 1));
        p->swingTime = 0.0f;
        // A percentage of the present step sets the size of the jitter: a step of length 4 at 50
        // percent gives L = 2, so each axis is drawn between -2 and 2. The values then stay until
        // the next redraw.
        const float share = f32(kJITTER) * 0.01f;
        const TzVector j{p->stepVector.x * share, p->stepVector.y * share, p->stepVector.z * share,
                         0.0f};
        const float L = length3(j);
        for (float& c : p->jitter) {
            const float r = mt();
            c = -L + 2.0f * L * r;
        }
    }
    for (int i = 0; i < 3; ++i)
        o[i] += dt * p->jitter[i] * g;
    // The offset is turned by the emitter's rotation at birth, so the swing plane is tilted along
    // with the emitter.
    const ZrMatrix& r = p->rotation;
    TzVector turned{r.m[0][0] * o[0] + r.m[0][1] * o[1] + r.m[0][2] * o[2],
                    r.m[1][0] * o[0] + r.m[1][1] * o[1] + r.m[1][2] * o[2],
                    r.m[2][0] * o[0] + r.m[2][1] * o[1] + r.m[2][2] * o[2], 0.0f};
    // Added after the rotation, so it pulls along the world's y axis however the emitter is
    // turned. A parameter of 100 gives -0.98 x dt.
    turned.y += f32(kGRAVITY) / 100.0f * -0.98f * dt;
    p->stepVector.x += turned.x;
    p->stepVector.y += turned.y;
    p->stepVector.z += turned.z;
}

[[gnu::noinline]] void cVlmParticleEmitter::planeContact(_stParticlePV* p)
{
    const ZrMatrix& t = p->intoPlane;
    // Measured from the place of birth, so d is a distance relative to the emitter at that moment
    // and not a height in the world.
    const TzVector r = sub3(p->position, p->birthPosition);
    auto el = [&t](int i) { return element(t, i); };
    const float height = el(4) * r.x + el(5) * r.y + el(6) * r.z + el(7);
    // A reference into the particle's own copy of the plane: raising d below affects no other
    // particle.
    float& d = p->plane[3];
    // On the free side of the plane the contact is forgotten, so the next touch counts as a first
    // one again.
    if (!(d >= height)) {
        p->contact = 0;
        return;
    }
    const float px = el(0) * r.x + el(1) * r.y + el(2) * r.z + el(3);
    const float pz = el(8) * r.x + el(9) * r.y + el(10) * r.z + el(11);
    // (px, d, pz) of the plane frame back in the world.
    auto back = [&](float dd) {
        return TzVector{px * el(0) + dd * el(4) + pz * el(8) + el(12) + p->birthPosition.x,
                        px * el(1) + dd * el(5) + pz * el(9) + el(13) + p->birthPosition.y,
                        px * el(2) + dd * el(6) + pz * el(10) + el(14) + p->birthPosition.z, 0.0f};
    };
    const bool first = p->contact == 0;
    switch (u32(kRESPONSE)) {
    case 1:
        if (first) {
            // Done once per contact. The sticking point is calculated from the raised distance,
            // not from the one that was tested above.
            if (u32(kALIGN) != 0)
                d = f32(kPLANE_DISTANCE) + f32(kRAISE);
            p->stickPosition = back(d);
        }
        // Follow and acceleration have moved the particle in the meantime, so it is put back on
        // its sticking point in every step of the contact.
        p->position = p->stickPosition;
        break;
    case 2: {
        p->position = back(d);
        // The velocity changes only in the first step of a contact; otherwise friction and
        // restitution would be applied again on each step spent at the plane.
        if (!first)
            break;
        p->firstStep = 1;
        // A friction of 20 leaves a factor of 0.8, and a random part of 10 spreads it over 0.7 to
        // 0.8. The random part only ever takes away, and it does the same to the restitution.
        const float friction = (100.0f - f32(kFRICTION)) / 100.0f;
        const float part = f32(kRANDOM_PART) / 100.0f;
        const float F = between(friction - part, friction);
        const float restitution = f32(kRESTITUTION) / 100.0f;
        const float Q = between(restitution - part, restitution);
        p->dragVector = {0, 0, 0, 0};
        p->acceleration = p->accelerationRate;
        TzVector& v = p->localStartVelocity;
        // Along the normal the absolute value with a fixed sign makes the particle leave on the
        // normal's side, whichever way it was moving. The two other components are only slowed by
        // F.
        switch (u32(kPLANE_NORMAL)) {
        case 0:
            v.x *= F;
            v.z *= F;
            v.y = std::fabs(Q * v.y);
            break;
        case 1:
            v.x *= F;
            v.z *= F;
            v.y = -std::fabs(Q * v.y);
            break;
        case 2:
            v.x *= F;
            v.y *= F;
            v.z = std::fabs(Q * v.z);
            break;
        case 3:
            v.x *= F;
            v.y *= F;
            v.z = -std::fabs(Q * v.z);
            break;
        case 4:
            v.y *= F;
            v.z *= F;
            v.x = std::fabs(Q * v.x);
            break;
        case 5:
            v.y *= F;
            v.z *= F;
            v.x = -std::fabs(Q * v.x);
            break;
        default:
            break;
        }
        const ZrMatrix& R = p->rotation;
        auto rl = [&R](int i) { return element(R, i); };
        const TzVector w{rl(0) * v.x + rl(4) * v.y + rl(8) * v.z + rl(12),
                         rl(1) * v.x + rl(5) * v.y + rl(9) * v.z + rl(13),
                         rl(2) * v.x + rl(6) * v.y + rl(10) * v.z + rl(14), 0.0f};
        p->startVelocity = w;
        p->decayingVelocity = w;
        p->inherited = {p->inherited.x * F, p->inherited.y * F, p->inherited.z * F, 0.0f};
        p->followDistance = 0.0f;
        p->followOffset = {0, 0, 0, 0};
        break;
    }
    case 0:
        // Set before the step tests dead, so the particle already counts as dead in this same
        // pass.
        p->dead = 1;
        break;
    default:
        break;
    }
    p->contact = 1;
}

void cVlmParticleEmitter::turning(_stParticlePV* p, float dt) const
{
    const bool contact = p->contact != 0;
    // Angles and speeds wrap as 16-bit angle counts held in 32 bits. Lanes X, Y and Z: the speed
    // less its loss over the step, not below 0 (Z's 0 at a contact), then the angle on by it.
    const auto three = [](const int32_t* v) {
        return _mm_setr_epi32(v[0], v[1], v[2], 0);
    };
    const __m128 DT = _mm_set1_ps(dt);
    const __m128i lost = truncLanes(_mm_mul_ps(_mm_cvtepi32_ps(three(p->turnLoss)), DT));
    __m128i speed = _mm_sub_epi32(three(p->turnSpeed), lost);
    const __m128i stopped = _mm_or_si128(_mm_cmplt_epi32(speed, _mm_setzero_si128()),
                                         _mm_setr_epi32(0, 0, contact ? -1 : 0, 0));
    speed = _mm_andnot_si128(stopped, speed);
    const __m128i angle =
        _mm_add_epi32(three(p->angle), truncLanes(_mm_mul_ps(_mm_cvtepi32_ps(speed), DT)));
    const auto at = [](__m128i v, int lane) {
        return _mm_cvtsi128_si32(lane == 0   ? v
                                 : lane == 1 ? _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 1, 1, 1))
                                             : _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 2, 2)));
    };
    p->turnSpeed[2] = at(speed, 2);
    // With the turn word at 0 the angle is forced to 0, which also discards the start angle drawn
    // at birth.
    p->angle[2] = _pass.turnZ == 0 ? 0 : at(angle, 2);
    if (_twin)
        return;
    p->turnSpeed[0] = at(speed, 0);
    p->turnSpeed[1] = at(speed, 1);
    // At a contact the X angle is dropped completely, while Z only stops and keeps the angle it
    // had reached.
    p->angle[0] = _pass.turnX == 0 || contact ? 0 : at(angle, 0);
    p->angle[1] = _pass.turnY == 0 ? 0 : at(angle, 1);
}

void cVlmParticleEmitter::particleColour(_stParticlePV* p)
{
    if (p->colour.runs)
        p->colourClock += _stepNow;
    if (p->alpha.runs)
        p->alphaClock += _stepNow;
    if (p->bright.runs)
        p->brightClock += _stepNow;
    // Each clock is advanced first and its sequence then moved on, so that the values below are
    // taken from the segment that belongs to the new time.
    advanceSequence(p, p->colour, p->colourClock, _colourKeys, _pass.colourKeys,
                    &cVlmParticleEmitter::_setParticleColorSetting);
    advanceSequence(p, p->alpha, p->alphaClock, _alphaKeys, _pass.alphaKeys,
                    &cVlmParticleEmitter::_setParticleAlphaSetting);
    advanceSequence(p, p->bright, p->brightClock, _brightKeys, _pass.brightKeys,
                    &cVlmParticleEmitter::_setParticleBrightSetting);
    // _getParticleColor's red, green and blue, byteOf(x 255) each, and the alpha byte, in the
    // lanes: then each colour byte times the brightness, byteOf again.
    const VlmParticleSegment& col = p->colour;
    __m128 rgb = _mm_setzero_ps();
    float w;
    if (col.endTime == col.startTime) {
        rgb = lanes(col.target);
    } else if (segmentWeight(kCOLOUR_SEQUENCE, col, p->colourClock, &w)) {
        const __m128 a = lanes(col.start);
        rgb = _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(lanes(col.target), a), _mm_set1_ps(w)));
    }
    const float alpha = _getParticleAlpha(p->alphaClock, p);
    const float bright = _getParticleBright(p->brightClock, p);
    const __m128 scaled = _mm_mul_ps(rgb, _mm_set1_ps(255.0f));
    const __m128 high = _mm_unpackhi_ps(scaled, _mm_set1_ps(alpha)); // blue, alpha, -, -
    // Cut to bytes before the brightness is applied, which shows in the result: 0.5 becomes 127,
    // and a brightness of 2 makes it 254, not 255. The fourth factor is 1, so brightness never
    // touches alpha.
    const __m128i first = bytesOf(_mm_shuffle_ps(scaled, high, _MM_SHUFFLE(1, 0, 1, 0)));
    __m128i c =
        bytesOf(_mm_mul_ps(_mm_cvtepi32_ps(first), _mm_setr_ps(bright, bright, bright, 1.0f)));
    if (_pass.leafColour) {
        alignas(16) int32_t b[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(b), c);
        const float* l = _pass.leaf;
        const uint32_t mode = _pass.blend;
        for (int i = 0; i < 4; ++i) {
            const float pc = float(b[i]) / 255.0f, lc = l[i] / 255.0f;
            // Works with the raw blend word: 4 adds and 5 subtracts the leaf's colour, any other
            // multiplies by it. _blendMode has no 5, as ExecCalling1st turns that code into 0.
            float v = mode == 4 ? pc + lc : mode == 5 ? pc - lc : pc * lc;
            v = std::clamp(v, 0.0f, 1.0f);
            b[i] = byteOf(v * 255.0f);
        }
        c = _mm_load_si128(reinterpret_cast<const __m128i*>(b));
    }
    p->currentColour = colourOf(c);
}

// One particle's step of the draw pass, its hot steps inlined into one body (flatten), the rare
// ones (key switches, swing, plane contact, the camera facings, model leaves, pattern steps, dying
// quads) kept out of it (noinline) so that the common path keeps its values in registers.
[[gnu::flatten]] void cVlmParticleEmitter::_ParticleMainExec(_stParticlePV* p, const ZrMatrix*,
                                                             uint32_t index, float dt)
{
    _stepNow = dt;
    // Taken before the particle moves: facings 3 and 4 need the way covered in this step.
    const TzVector stepStart = p->position;
    const uint32_t pat = _map.pattern;
    float uv[4] = {0.0f, 1.0f, 0.0f, 1.0f}; // uMin, uMax, vMin, vMax
    if (!_modelLeaf && u32(pat) == 1) {
        if (dt < p->frameCountdown) {
            p->frameCountdown -= dt;
            const int32_t n = s32(pat + 5);
            if (n > 0) {
                uv[0] = float(p->cell % n) * _uvCell;
                uv[1] = uv[0] + _uvCell;
                uv[2] = float(p->cell / n) * _uvCell;
                uv[3] = uv[2] + _uvCell;
            }
        } else {
            // The countdown starts again from the full frame time and the rest of dt is dropped,
            // so one step never advances the pattern by more than one cell.
            p->frameCountdown = f32(pat + 3);
            _SetPatternAnimation(p, &uv[0], &uv[2]);
        }
    }
    const uint32_t mod = _map.model;
    if (_modelLeaf && u32(mod) == 1) {
        if (dt < p->frameCountdown) {
            p->frameCountdown -= dt;
        } else {
            p->frameCountdown = f32(mod + 1);
            const int32_t a = s32(mod + 3), b = s32(mod + 4), N = _patternCells;
            const bool loop = u32(mod + 2) != 0;
            int32_t& f = p->cell;
            switch (_frameOrder) {
            case 0:
                f = (f + 1 > b || f + 1 >= N) ? (loop ? a : f) : f + 1;
                break;
            case 1:
                f = f + 1 >= N ? (loop ? b : N - 1) : f + 1;
                break;
            case 2:
                f = f - 1 < a ? (loop ? N - 1 : a) : f - 1;
                break;
            case 3:
                f = f - 1 < b ? (loop ? N - 1 : b) : f - 1;
                break;
            default:
                break;
            }
        }
    }
    // Scale sequence.
    if (p->scale.runs)
        p->scaleClock += dt;
    advanceSequence(p, p->scale, p->scaleClock, _scaleKeys, _pass.scaleKeys,
                    &cVlmParticleEmitter::_setParticleScaleSetting);
    __m128 scale = withW(lanes(p->currentScale), 1.0f);
    __m128 offset = withW(lanes(p->currentOffset), 0.0f);
    float scaleW = 0;
    const uint32_t scaleHow = scaleStep(p->scale, p->scaleClock, &scaleW);
    scaleLanes(p->scale, scaleHow, scaleW, scale, offset);
    // Motion: the follow step, the acceleration on by its rate and the step by it, the swing.
    if (p->hasFrame)
        follow(p, dt);
    const __m128 DT = _mm_set1_ps(dt);
    const __m128 acceleration =
        _mm_add_ps(lanes(p->acceleration), _mm_mul_ps(DT, lanes(p->accelerationRate)));
    storeXYZ(p->acceleration, acceleration);
    storeXYZ(p->stepVector, _mm_add_ps(lanes(p->stepVector), _mm_mul_ps(DT, acceleration)));
    if (_pass.swing && !p->contact)
        swing(p, dt);
    storeXYZ(p->position, _mm_add_ps(lanes(p->position), lanes(p->stepVector)));
    // Comes after the move, because it tests the new position and corrects it where it lies beyond
    // the plane.
    if (_pass.plane)
        planeContact(p);
    turning(p, dt);
    // Death.
    switch (_pass.deathRule) {
    case 0:
        p->life -= dt;
        if (p->life <= 0.0f)
            p->dead = 1;
        break;
    // Under rules 1 and 2 life is a limit for the length of a step and does not count down: rule 1
    // ends the particle when it gets that fast, rule 2 when it gets that slow.
    case 1:
        if (length3(p->stepVector) >= p->life)
            p->dead = 1;
        break;
    case 2:
        if (length3(p->stepVector) <= p->life)
            p->dead = 1;
        break;
    default:
        break;
    }
    // In the full form a particle behind the camera's eye dies for good instead of merely being
    // hidden for this pass.
    if (!_twin) {
        const Camera& cam = _pass.camera;
        if (cam.valid) {
            // (rel.x d.x + rel.y d.y) + rel.z d.z of rel = position - eye.
            const __m128 q = _mm_mul_ps(_mm_sub_ps(lanes(p->position), lanes(cam.position)),
                                        lanes(cam.direction));
            const __m128 y = _mm_shuffle_ps(q, q, _MM_SHUFFLE(1, 1, 1, 1));
            const __m128 z = _mm_shuffle_ps(q, q, _MM_SHUFFLE(2, 2, 2, 2));
            if (lane0(_mm_add_ss(_mm_add_ss(q, y), z)) < 0.0f)
                p->dead = 1;
        }
    }
    if (p->dead) {
        p->currentColour = _sSerial::_sColor8(0u);
        // The particle stays in the live list for now, as the list is being walked; the flag makes
        // releaseDead look for it at the end of the next execution step.
        _someDead = true;
    } else {
        particleColour(p);
    }
    const uint8_t alpha = byteOf(float(p->currentColour.getA()) * p->alphaMultiplier);
    p->currentColour = _sSerial::_sColor8(p->currentColour.getR(), p->currentColour.getG(),
                                          p->currentColour.getB(), alpha);
    storeXYZW(p->currentScale, _mm_mul_ps(scale, _mm_set1_ps(p->scaleMultiplier)), 1.0f);
    _mm_storeu_ps(p->currentOffset, offset);
    drawParticle(p, stepStart, index, uv);
}

// ---- Drawing ----

void cVlmParticleEmitter::DrawCallingNow(ZrMatrix* matrix, float)
{
    if (isDisabled() || !_liveHead)
        return;
    // Particle positions are already in the world, so the matrix handed in must not be applied on
    // top of them.
    if (matrix)
        ZrMatrixInit(matrix);
    ZrMatrix identity;
    ZrMatrixInit(&identity);
    const ZrMatrix* m = matrix ? matrix : &identity;
    beginPass(_stepTime);
    // The twin faces and places by the layout camera: without one it runs but queues nothing.
    _drawOk = !_twin || _pass.camera.valid;
    _sPrimitive* prims[2] = {_prim[0] ? _prim[0]->primitive : nullptr,
                             _prim[1] ? _prim[1]->primitive : nullptr};
    const bool second = u32(_map.untextured) != 0 && prims[1];
    if (!_modelLeaf) {
        beginParticle(prims[0], _leafTexture);
        if (second)
            beginParticle(prims[1], nullptr);
    }
    // A quad takes six vertices, so the third particle starts at vertex 12. On model leaves the
    // index counts particles, because it picks the model to draw.
    uint32_t index = 0;
    for (_stParticlePV* p = _liveHead; p; p = p->next) {
        _ParticleMainExec(p, m, index, _stepTime);
        index += _modelLeaf ? 1u : 6u;
    }
    if (!_modelLeaf) {
        endParticle(prims[0]);
        if (second)
            endParticle(prims[1]);
    }
    // Cleared so that drawing again without an execution step in between does not age or move the
    // particles a second time.
    _stepTime = 0.0f;
}

void cVlmParticleEmitter::beginPass(float dt)
{
    // Parameters and derived factors are read once for the whole pass; the steps of the single
    // particles then take them from here.
    Pass& s = _pass;
    s.dt = dt;
    s.camera = camera();
    s.scaleKeys = keyLimit(_scaleKeys);
    s.colourKeys = keyLimit(_colourKeys);
    s.alphaKeys = keyLimit(_alphaKeys);
    s.brightKeys = keyLimit(_brightKeys);
    s.turnZ = u32(_map.turnZ);
    s.turnX = cu32(kTURN_X);
    s.turnY = cu32(kTURN_Y);
    s.deathRule = u32(_map.deathRule);
    s.facing = u32(_map.facing);
    s.align = cu32(kALIGN);
    s.blend = u32(_map.blend);
    s.swing = cu32(kSWING) != 0;
    s.plane = cu32(kPLANE_ON) != 0;
    s.untextured = u32(_map.untextured) != 0;
    s.leafColour = u32(_map.leafColour) != 0;
    if (s.leafColour) {
        const OvColorReal& c = leafColor();
        const float bytes[4] = {float(byteOf(c.r * 255.0f)), float(byteOf(c.g * 255.0f)),
                                float(byteOf(c.b * 255.0f)), float(byteOf(c.a * 255.0f))};
        std::copy(bytes, bytes + 4, s.leaf);
    }
    s.drag = f32(_map.drag);
    // Factor for one step: a drag of 50 with dt = 1 gives 0.95. It depends on dt, so it has to be
    // worked out for each pass.
    s.dragDecay = 1.0f - s.drag / 1000.0f * dt;
    s.followDecay = 1.0f - cf32(kFOLLOW_DECAY) / 1000.0f * dt;
    s.followWeight = cf32(kFOLLOW_WEIGHT);
    // With inheritance on, particles follow the emitter's last movement, otherwise its z axis, the
    // third column of its matrix.
    s.followDirection = cu32(kINHERIT)
                            ? VlmUnitOrUp(_movement)
                            : TzVector{_current.m[0][2], _current.m[1][2], _current.m[2][2], 0.0f};
    s.emitter = translation(_current);
}

void cVlmParticleEmitter::beginParticle(_sPrimitive* prim, OvTexture* texture) const
{
    if (!prim)
        return;
    const uint32_t n = uint32_t(std::max(_liveCount, 0)) * 6u;
    // Uncleared: every particle writes its six vertices, one dying in this pass an empty quad.
    if (texture) {
        // A failed setup ends the primitive here. endParticle queues it only if it has a vertex
        // list.
        if (!prim->setupUncleared(cMomPrimitive::kTYPE_TRIANGLE_LIST, cMomPrimitive::kFORMAT_PCT,
                                  n))
            prim->terminate();
        prim->attribute.pTexture = texture->GetSurface(_textureIndex);
    } else {
        if (!prim->setupUncleared(1, cMomPrimitive::kFORMAT_PC, n))
            prim->terminate();
        prim->attribute.pTexture = nullptr;
    }
    prim->attribute.isAlphaBlend = true;
    prim->attribute.BlendMode = _sAttribute::BlendModeType(uint32_t(_blendMode));
}

void cVlmParticleEmitter::endParticle(_sPrimitive* prim) const
{
    if (!prim)
        return;
    // The sort offset applies to the full form only. The sum is cut to 16 bits, so a negative
    // offset still lowers the group by wrapping.
    const int32_t offset = _twin ? 0 : _primSortOffset;
    prim->attribute.usSortGroup = uint16_t(uint32_t(offset) + envSortGroup());
    _sSceneManager* scene = envScene();
    if (_drawOk && scene && prim->pVertexList)
        scene->addPrimitive(prim);
    prim->terminate();
}

void cVlmParticleEmitter::addParticle(_sPrimitive* prim, long vertex, float width, float height,
                                      const _sSerial::_sVector3d& offset,
                                      const _sSerial::_sColor8& colour, float uMin, float uMax,
                                      float vMin, float vMax, const _sSerial::_sMatrix34& matrix)
{
    vlmquad::writeQuad(prim, vertex, vlmquad::columns(matrix), width, height, offset, colour, uMin,
                       uMax, vMin, vMax);
}

void cVlmParticleEmitter::_TurnCameraRotateOnly(ZrMatrix* m) const
{
    const Camera& cam = _pass.camera;
    if (!cam.valid || !cam.engine)
        return;
    // Kept aside and written back at the end, so that only rotation and scale change.
    const TzVector p = translation(*m);
    const _sSerial::_sMatrix34& view = cam.engine->mView;
    // The second row of the view matrix is the camera's up direction in the world. Together with
    // the direction to the camera it gives the side vector, so the particle stays upright on the
    // screen.
    const TzVector u = VlmUnitOrUp(TzVector{view.m[1][0], view.m[1][1], view.m[1][2], 0.0f});
    const TzVector f = VlmUnitOrUp(sub3(cam.position, p));
    const TzVector r = VlmUnitOrUp(
        TzVector{u.y * f.z - u.z * f.y, u.z * f.x - u.x * f.z, u.x * f.y - u.y * f.x, 0.0f});
    // The row lengths hold the scale that the new columns are about to overwrite; the rows are
    // multiplied by them afterwards to bring it back.
    float lengths[3];
    for (int i = 0; i < 3; ++i)
        lengths[i] =
            std::sqrt(m->m[i][0] * m->m[i][0] + m->m[i][1] * m->m[i][1] + m->m[i][2] * m->m[i][2]);
    ZrMatrixSetRotateColumn(m, 0, &r);
    ZrMatrixSetRotateColumn(m, 1, &u);
    ZrMatrixSetRotateColumn(m, 2, &f);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m->m[i][j] *= lengths[i];
    ZrMatrixSetTranslate(m, &p);
}

void cVlmParticleEmitter::_TransCameraOffset(ZrMatrix* m) const
{
    const float d = f32(_map.cameraDistance);
    if (d == 0.0f)
        return;
    const Camera& cam = _pass.camera;
    if (!cam.valid)
        return;
    const TzVector t = translation(*m);
    const TzVector dir = VlmUnitOrUp(sub3(cam.position, t));
    // A positive distance moves the particle towards the camera: at the origin, with the camera at
    // (0, 0, 10), a distance of 2 puts it at (0, 0, 2).
    m->m[0][3] = t.x + dir.x * d;
    m->m[1][3] = t.y + dir.y * d;
    m->m[2][3] = t.z + dir.z * d;
}

void cVlmParticleEmitter::_TurnFixAxis(ZrMatrix* m) const
{
    const Camera& cam = _pass.camera;
    if (!cam.valid)
        return;
    // The direction to the camera is taken into the particle's own frame, where a single angle
    // about the fixed axis is enough. Axes 0 and 1 turn the particle's z side towards the camera,
    // axis 2 its x side.
    const TzVector d = sub3(cam.position, translation(*m));
    ZrMatrix inverse;
    ZrMatrixInvert(&inverse, m);
    TzVector l;
    ZrMatrixCalcVector(&l, &inverse, &d);
    switch (u32(_map.fixedAxis)) {
    case 0:
        ZrMatrixRotateX(m, _vlkTruncS32(-(std::atan2(l.y, l.z) * kRADIAN)), m);
        break;
    case 1:
        ZrMatrixRotateY(m, _vlkTruncS32(std::atan2(l.x, l.z) * kRADIAN), m);
        break;
    case 2:
        ZrMatrixRotateZ(m, _vlkTruncS32(std::atan2(l.y, l.x) * kRADIAN), m);
        break;
    default:
        break;
    }
}

TzVector cVlmParticleEmitter::ViewTransform(const TzVector& p) const
{
    const Camera& cam = _pass.camera;
    if (!cam.valid || !cam.engine)
        return TzVector{0, 0, 0, 0};
    const _sSerial::_sMatrix34& V = cam.engine->mView;
    const _sSerial::_sMatrix44& P = cam.engine->mProjection;
    auto dot = [&p](const float* row) {
        return row[0] * p.x + row[1] * p.y + row[2] * p.z + row[3];
    };
    float z = dot(V.m[2]);
    // A point level with the camera has a depth of about 0, and dividing by it would give no
    // usable position.
    if (std::fabs(z) < kVLM_EPSILON)
        z = 1.0f;
    const float aspect = std::fabs(cam.engine->fAspect) < kVLM_EPSILON ? 1.0f : cam.engine->fAspect;
    const float p0 = P.m[0][0] + P.m[0][1] + P.m[0][2] + P.m[0][3];
    const float p1 = P.m[1][0] + P.m[1][1] + P.m[1][2] + P.m[1][3];
    return TzVector{50.0f * p0 * dot(V.m[0]) / z, -(50.0f / aspect) * p1 * dot(V.m[1]) / z, 0.0f,
                    0.0f};
}

float cVlmParticleEmitter::_calcPrimitiveSnapY(_stParticlePV* p, const TzVector& from,
                                               const TzVector& to) const
{
    const TzVector a = ViewTransform(from);
    const TzVector b = ViewTransform(to);
    // Movement as it appears after the projection, with dy negated. Motion towards growing y gives
    // an angle of 0, towards growing x 90 degrees and towards falling x -90 degrees.
    const float dx = b.x - a.x, dy = a.y - b.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    // A particle that does not visibly move keeps its last angle instead of snapping to some
    // default. The negated test sends a length that is not a number the same way.
    if (!(len >= kVLM_EPSILON))
        return p->screenAngle;
    float angle = std::acos(std::clamp(-dy / len, -1.0f, 1.0f));
    if (dx < 0.0f)
        angle = -angle;
    p->screenAngle = angle;
    return angle;
}

[[gnu::noinline]] void cVlmParticleEmitter::turnParticle(_stParticlePV* p, ZrMatrix& T,
                                                         const ZrMatrix& S,
                                                         const TzVector& stepStart, bool snapped)
{
    // Turns the chosen axis of the particle onto the plane's normal: x for 1, y for 2 and z for
    // other values.
    if (snapped) {
        const uint32_t align = _pass.align;
        const TzVector axis = align == 1   ? TzVector{1, 0, 0, 0}
                              : align == 2 ? TzVector{0, 1, 0, 0}
                                           : TzVector{0, 0, 1, 0};
        const TzVector normal{p->plane[0], p->plane[1], p->plane[2], 0.0f};
        const ZrMatrix snap = _calcVectorSnapMatrix(normal, axis);
        ZrMatrixMul(&T, &T, &snap);
    }
    auto turns = [&] {
        ZrMatrixRotateZ(&T, p->angle[2], &T);
        if (_twin)
            return;
        ZrMatrixRotateX(&T, p->angle[0], &T);
        ZrMatrixRotateY(&T, p->angle[1], &T);
    };
    switch (_pass.facing) {
    case 0:
        _TransCameraOffset(&T);
        turns();
        break;
    case 1:
        // The particle's own turns come last. Done earlier, they would be overwritten here, where
        // the columns of the rotation are replaced.
        _TurnCameraRotateOnly(&T);
        _TransCameraOffset(&T);
        turns();
        break;
    case 2:
        _TurnFixAxis(&T);
        _TransCameraOffset(&T);
        turns();
        break;
    case 3: {
        _TransCameraOffset(&T);
        // The twin turns about the way it covered in this step, the full form about the movement
        // it inherited at birth. Without a direction there is no axis, and the turn is left out.
        const TzVector a = _twin ? sub3(p->position, stepStart) : p->turnAxis;
        const float la = length3(a);
        if (la != 0.0f) {
            // Counts of 65536 per turn become radians and are halved for the quaternion: 16384 is
            // a quarter turn, so h is pi / 4.
            const float h = float(p->angle[2]) * kPI / 32768.0f * 0.5f;
            const float s = std::sin(h);
            const ZrMatrix q =
                quaternionMatrix(a.x / la * s, a.y / la * s, a.z / la * s, std::cos(h));
            ZrMatrixMul(&T, &T, &q);
        }
        break;
    }
    case 4: {
        _TurnCameraRotateOnly(&T);
        _TransCameraOffset(&T);
        const float th = _calcPrimitiveSnapY(p, stepStart, p->position);
        const float c = std::cos(th), s = std::sin(th);
        // Turns the first two columns within their own plane, so that the quad follows its path on
        // the screen.
        for (int i = 0; i < 4; ++i) {
            const float t0 = T.m[i][0], t1 = T.m[i][1];
            T.m[i][0] = c * t0 + s * t1;
            T.m[i][1] = -s * t0 + c * t1;
        }
        turns();
        // For this facing T was built without the scale, so the twin multiplies it in after all
        // the turning. The full form applies it in drawParticle instead.
        if (_twin)
            ZrMatrixMul(&T, &T, &S);
        break;
    }
    default:
        break;
    }
}

void cVlmParticleEmitter::drawParticle(_stParticlePV* p, const TzVector& stepStart, uint32_t index,
                                       const float uv[4])
{
    // T = translation x (rotation x scale), or the translation alone when facing 4: in registers,
    // with the rounding of the ZrMatrix steps.
    const TzVector scale{p->currentScale[0], p->currentScale[1], p->currentScale[2], 1.0f};
    const vlmquad::Columns S = rotationTimesScale(p->rotation, scale.x, scale.y, scale.z);
    vlmquad::Columns T =
        vlmquad::translated(vlmquad::identity(), p->position.x, p->position.y, p->position.z);
    const uint32_t facing = _pass.facing;
    // Facing 4 leaves the scale out at first, because it has to act along the sides of the quad
    // after the turn and not before.
    if (facing != 4)
        T = vlmquad::product(T, S);
    const bool snapped = !_twin && p->contact && _pass.align != 0;
    // Facings 0 to 4, the snap to the plane and model leaves go on with the matrix operations.
    if (facing <= 4 || snapped || _modelLeaf) {
        ZrMatrix rows, scaleRows;
        vlmquad::toRows(T, rows);
        vlmquad::toRows(S, scaleRows);
        turnParticle(p, rows, scaleRows, stepStart, snapped);
        if (_modelLeaf) {
            if (!p->dead)
                drawModel(p, rows, index);
            return;
        }
        T = vlmquad::fromRows(rows);
    }
    if (p->dead) {
        writeEmptyParticle(index);
        return;
    }
    float width = p->width, height = p->height;
    _sSerial::_sVector3d offset{p->currentOffset[0], p->currentOffset[1], p->currentOffset[2]};
    // The full form's scale for facing 4 goes straight into the sides and the offset of the quad,
    // as T holds none.
    if (facing == 4 && !_twin) {
        offset = {offset.x * scale.x, offset.y * scale.y, offset.z * scale.z};
        width *= scale.x;
        height *= scale.y;
    }
    if (_prim[0])
        vlmquad::writeQuad(_prim[0]->primitive, long(index), T, width, height, offset,
                           p->currentColour, uv[0], uv[1], uv[2], uv[3]);
    if (_prim[1] && _pass.untextured)
        vlmquad::writeQuad(_prim[1]->primitive, long(index), T, width, height, offset,
                           p->currentColour, uv[0], uv[1], uv[2], uv[3]);
}

[[gnu::noinline]] void cVlmParticleEmitter::writeEmptyParticle(uint32_t index) const
{
    // The full form's triangle list shows points at the origin, the twin's and every line copy
    // zeros.
    const vlmquad::VertexPCT empty = _twin ? vlmquad::VertexPCT{0, 0, 0, 0, 0, 0}
                                           : vlmquad::VertexPCT{0, 0, 0, 0xFFFF0000u, 0, 0};
    if (_prim[0])
        vlmquad::writeEmptyQuad(_prim[0]->primitive, long(index), empty);
    if (_prim[1] && _pass.untextured)
        vlmquad::writeEmptyQuad(_prim[1]->primitive, long(index), empty);
}

// ---- Model leaves ----

void cVlmParticleEmitter::makeModelArrays()
{
    // One array per resource, still without models; startModels fills them once the number of
    // particles is known.
    const uint32_t n = leafResourceCount();
    _models.reserve(n);
    for (uint32_t i = 0; i < n; ++i)
        _models.push_back(new cMomModelArray);
}

void cVlmParticleEmitter::startModels()
{
    // The full form keeps one particle and so one model per resource; the twin one per pool
    // record, each particle drawing the model of its own slot.
    const size_t count = _twin ? size_t(std::clamp(s32(_map.maxCount), 0, int32_t(kMAX_POOL))) : 1u;
    for (size_t i = 0; i < _models.size(); ++i) {
        const OvModel* resource = leafResourceModel(int32_t(i));
        _sSerial::_sSceneDatabase* database = resource ? resource->GetSceneDatabase() : nullptr;
        cMomModelArray* array = _models[i];
        // An array that already holds this database with the right count is kept, so a restart
        // over unchanged resources builds nothing anew.
        if (!database || array->holds(database, count))
            continue;
        // Remade whole, so that starts over a changed resource never pile models up.
        array->destroy();
        array->initialize(database, count);
    }
}

void cVlmParticleEmitter::releaseModels()
{
    for (cMomModelArray*& array : _models) {
        delete array;
        array = nullptr;
    }
    _models.clear();
}

uint32_t cVlmParticleEmitter::currentModelArray() const
{
    const OvObject3D* object = _pLeafStatus ? _pLeafStatus->object : nullptr;
    const OvModel* model = object ? object->GetModel() : nullptr;
    const _sSerial::_sSceneDatabase* database = model ? model->GetSceneDatabase() : nullptr;
    // Finds the array made from the model the leaf shows at the moment, and falls back to 0 when
    // none matches. A birth stores the result in the particle, so a later change of the leaf's
    // model affects only particles born after it.
    for (size_t i = 0; i < _models.size(); ++i)
        if (database && _models[i]->database == database)
            return uint32_t(i);
    return 0;
}

[[gnu::noinline]] void cVlmParticleEmitter::drawModel(_stParticlePV* p, ZrMatrix& T, uint32_t index)
{
    cMomModelArray* array = modelArray(p->modelArray);
    // The index is the particle's place in this pass. Particles beyond the number of models are
    // not drawn, nor is any while _drawOk is false.
    if (!array || index >= array->models.size() || !_drawOk)
        return;
    cMomModel* model = array->models[index];
    // The layout blend codes of blend modes 0 to 4.
    static constexpr unsigned char kBLEND_CODES[5] = {3, 4, 5, 7, 6};
    _sSceneState::BLEND_MODE mode = _sSceneState::kBLENDMODE_ADD;
    _sSceneState::BLEND_FACTOR source = _sSceneState::kBLENDFACTOR_SRCALPHA;
    _sSceneState::BLEND_FACTOR destination = _sSceneState::kBLENDFACTOR_INVSRCALPHA;
    if (_blendMode >= 0 && _blendMode < 5)
        toKOBlendModeAndFactor(kBLEND_CODES[_blendMode], mode, source, destination);
    model->setBlendMode(uint16_t(mode), uint16_t(source), uint16_t(destination));
    model->setSortGroup(uint16_t(_modelSortOffset + int32_t(envSortGroup())));
    const TzVector offset{p->currentOffset[0], p->currentOffset[1], p->currentOffset[2], 0.0f};
    // Applied in the particle's own frame, so the offset is turned and scaled along with the
    // model.
    ZrMatrixTranslate(&T, &offset, &T);
    _sSerial::_sColor8 colour = p->currentColour;
    if (_twin) {
        // A model particle close to the camera, where it would fill the view, is hidden: its
        // distance must reach 2.25 times its largest axis.
        float w = 0.0f;
        for (int r = 0; r < 3; ++r)
            w = std::max(w, std::sqrt(T.m[r][0] * T.m[r][0] + T.m[r][1] * T.m[r][1]
                                      + T.m[r][2] * T.m[r][2]));
        // For a largest axis of 2 the reach is 3, and a distance of 4.5 gives f = (4.5 - 1.5) / 3
        // = 1, just enough to be shown. With a scale of 0 f stays 0 and the model is hidden.
        // Hiding means an alpha of 0; the model is still drawn.
        const float reach = 1.5f * w;
        const Camera& cam = _pass.camera;
        const float dx = cam.position.x - T.m[0][3], dy = cam.position.y - T.m[1][3],
                    dz = cam.position.z - T.m[2][3];
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        const float f = reach > 0.0f ? (distance - 0.5f * reach) / reach : 0.0f;
        if (!(f >= 1.0f))
            colour = _sSerial::_sColor8(colour.getR(), colour.getG(), colour.getB(), 0);
    }
    model->setColor(colour);
    model->worldMatrix = to34(&T);
    _sSceneManager* scene = envScene();
    // Only an animated model is told which shape to use. The start has refused ranges that do not
    // fit into 16 bits, so the cast loses nothing.
    if (u32(_map.model) == 1)
        model->draw(scene, uint16_t(p->cell));
    else
        model->draw(scene);
}
