/*
 * Simulates and draws systems of camera-facing particles, each system held in one memory block.
 * Init lays out the block and draws each particle's lasting random traits. An orbit step works out
 * each particle's age from the given time, sets it up afresh when its cycle number changes, and
 * packs the live ones into the vertex array. Position follows from age in closed form; only wind
 * accumulates between steps. Drawing copies those vertices to a shared buffer, so an orbit step
 * must come first. Setters change the header, which later births, steps or draws read.
 */
#include "layout/adaptor/TzParticleBillboard.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/scene/math/sRandom.h"
#include "layout/adaptor/OvAttribute.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/ZrUtility.h"

namespace {

constexpr float kDegreeToAngle = kVLK_DEGREE_TO_ANGLE;
constexpr float kAngleToRadian = 9.5873802e-5f; // 2 pi / 65536 in single precision
constexpr uint32_t kPATTERN_TABLES = 3;
constexpr uint32_t kROTATION_PATTERNS = 6;

// Cells on a grid of `columns` x `rows`, rows running downwards in v.
template <uint32_t Columns, uint32_t Rows>
struct CellGrid
{
    // Cells run left to right, then down. In the 8 by 4 grid, cell 9 is column 1 of row 1: left
    // 0.125, top 0.25, right 0.25, bottom 0.5.
    TzParticleUV cell[Columns * Rows];
    constexpr CellGrid() : cell()
    {
        for (uint32_t k = 0; k < Columns * Rows; ++k) {
            const float w = 1.0f / float(Columns), h = 1.0f / float(Rows);
            const float left = w * float(k % Columns), top = h * float(k / Columns);
            cell[k] = TzParticleUV{left, top, left + w, top + h};
        }
    }
};
constexpr CellGrid<1, 1> pattern_2_UV_1;
constexpr CellGrid<4, 4> pattern_2_UV_16;
constexpr CellGrid<8, 4> pattern_2_UV_32;

// Indexed by patternTable.
constexpr uint32_t maxtable[kPATTERN_TABLES] = {1, 16, 32};
// Must match maxtable entry for entry: cellIndex bounds the cell by maxtable, and writeVertex then
// reads through the pointer taken from here without a further check.
constexpr const TzParticleUV* divishion[kPATTERN_TABLES] = {
    pattern_2_UV_1.cell, pattern_2_UV_16.cell, pattern_2_UV_32.cell};
// Rotation-pattern steps: 0, 45, 90, 180, 270 and 315 degrees.
constexpr int32_t angletable[kROTATION_PATTERNS] = {0, 8192, 16384, 32768, 49152, 57344};
constexpr float baseinit[4] = {1.0f, 1.0f, 1.0f, 1.0f};
// The spin axis before the matrix: set-up copies it into each particle and turns it along with the
// emitter.
constexpr TzVector pivotsrc{0.0f, 1.0f, 0.0f, 0.0f};
constexpr TzVector calmWind{0.0f, 0.0f, 0.0f, 0.0f};

template <typename Int>
Int truncChecked(float value)
{
    return _vlkTruncChecked<Int>(value);
}
int32_t truncS32(float value)
{
    return _vlkTruncS32(value);
}

// 32-bit arithmetic that wraps, as the angle sums and products do.
int32_t wrapAdd(int32_t a, int32_t b)
{
    // Signed overflow is undefined in C++, so the sum is formed unsigned. For angles the wrap is
    // harmless: 2^32 is a whole number of 65536-unit turns, so the direction stays the same.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t wrapSub(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
int32_t wrapMul(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

float random01()
{
    return _sRandom::getRandMT_F32();
}
// v +- r: uniform in [v - r, v + r], one draw.
float spread(float value, float range)
{
    // The number is drawn even for a range of 0, so the settings do not shift the random sequence.
    // Value 10 with range 3 runs from 7 to 13.
    return value - range + 2.0f * range * random01();
}

float angleToRadian(int32_t angle)
{
    // 16384 units give about 1.5708, a quarter turn.
    return static_cast<float>(angle) * kAngleToRadian;
}

uint32_t particleCount(const TzParticleBillboard* system)
{
    // A negative count becomes 0 here; cast straight to unsigned it would turn into a huge loop
    // bound.
    return system->particleNum > 0 ? uint32_t(system->particleNum) : 0u;
}

// The cell shown at time u of a particle's cycle. The guards keep the index inside the table
// for a period of 0 (infinite speed), a count of 0 or one beyond the table (the header fields
// are open to their owner), and the rounding of u / life near 1.
uint32_t cellIndex(const TzParticleBillboard& s, const TzParticleBillboardSub& p, float u)
{
    const uint32_t cells = maxtable[s.patternTable < kPATTERN_TABLES ? s.patternTable : 0u];
    const uint32_t count = std::min(s.patternNum, cells);
    if (count == 0)
        return 0;
    uint32_t index;
    // A positive speed loops through the cells by time; otherwise the cells are played once over
    // the life. With 16 cells, speed 2 and u = 9.5, the loop gives 19 % 16 = cell 3. Played once,
    // u = 3 of a life of 4 gives cell 12.
    if (s.patternSpeed > 0.0f) {
        if (std::isinf(s.patternSpeed))
            return 0;
        index = truncChecked<uint32_t>(s.patternSpeed * u) % count;
    } else {
        index = truncChecked<uint32_t>(float(count) * u / p.life);
        if (index >= count)
            index = count - 1;
    }
    return index;
}

uint32_t colourByte(float base, float from, float to, float t)
{
    // The mask keeps each channel to its own eight bits, so that an oversized product cannot spill
    // into its neighbour when the four are packed. Halfway from 0 to 1 with base 1 gives 127.5,
    // cut to 127.
    return static_cast<uint32_t>(truncS32(base * 255.0f * (from + (to - from) * t))) & 0xFFu;
}

// Progress through a colour phase; a phase of no length (reachable only through the rounding of
// u to life) is over.
float phaseProgress(float elapsed, float length)
{
    return length != 0.0f ? elapsed / length : 1.0f;
}

void writeColour(const TzParticleBillboard& s, const TzParticleBillboardSub& p, float u,
                 OvParticleVertex& vertex)
{
    const float* from;
    const float* to;
    float t;
    // With life 10, fadeIn 2 and fadeOut 3 the phases meet at u = 2 and u = 7; u = 1, 4.5 and 8.5
    // each lie halfway through theirs. Fade-in is tested first, so it wins when the two fades
    // overlap in a short life.
    if (u < s.fadeIn) {
        from = s.colorStart, to = s.colorMiddle, t = phaseProgress(u, s.fadeIn);
    } else if (u < p.life - s.fadeOut) {
        from = s.colorMiddle, to = s.colorMiddle2;
        t = phaseProgress(u - s.fadeIn, p.life - s.fadeIn - s.fadeOut);
    } else {
        from = s.colorMiddle2, to = s.colorEnd;
        t = phaseProgress(u - (p.life - s.fadeOut), s.fadeOut);
    }
    const uint32_t r = colourByte(s.baseColor[0], from[0], to[0], t);
    const uint32_t g = colourByte(s.baseColor[1], from[1], to[1], t);
    const uint32_t b = colourByte(s.baseColor[2], from[2], to[2], t);
    const uint32_t a = colourByte(s.baseColor[3], from[3], to[3], t);
    // Alpha takes the top byte, then red, green and blue.
    vertex.colour = _sSerial::_sColor8{a << 24 | r << 16 | g << 8 | b};
}

// Displacement from the birth position after time u: uniform acceleration, or motion under
// dv/dt = a - k v with air resistance k (a NaN k takes that branch too, and gives NaN).
TzVector displacement(const TzParticleBillboard& s, const TzParticleBillboardSub& p, float u)
{
    const TzVector& v = p.velocity;
    const TzVector& a = p.acceleration;
    const float k = s.resistance;
    // A coefficient whose square underflows is no resistance at all (and would divide by 0).
    if (k != 0.0f && k * k != 0.0f) {
        // This is the exact solution of the equation above, apart from the approximated
        // exponential, so the result does not depend on how often steps are made. Without
        // acceleration the travel levels off at v / k: speed 10 with resistance 2 ends 5 units
        // away.
        const float e = TzPaticleBillboardExp(-k * u);
        const float q = (1.0f - e) / (k * k);
        const float uk = u / k;
        return TzVector{uk * a.x + (k * v.x - a.x) * q, uk * a.y + (k * v.y - a.y) * q,
                        uk * a.z + (k * v.z - a.z) * q, 0.0f};
    }
    // For v = 3, a = -2 and u = 2 the displacement is 6 - 4 = 2.
    const float half = 0.5f * u * u;
    return TzVector{u * v.x + a.x * half, u * v.y + a.y * half, u * v.z + a.z * half, 0.0f};
}

// Turns d about the particle's pivot by its spin, and with converge shrinks the part
// perpendicular to the pivot towards nothing at the end of the life.
void spinAboutPivot(const TzParticleBillboard& s, const TzParticleBillboardSub& p, float u,
                    TzVector& d)
{
    float kc, ks;
    if (p.spin != 0) {
        // The spin is in angle units per unit of time, so the turn is worked out from the age and
        // not added up step by step.
        const float psi = angleToRadian(truncS32(float(p.spin) * u));
        kc = std::cos(psi), ks = std::sin(psi);
    } else if (s.converge != 0) {
        kc = 1.0f, ks = 0.0f;
    } else {
        return;
    }
    if (s.converge != 0) {
        // Scaling both cosine and sine by f shrinks only the part across the pivot; the term with
        // g = 1 - kc gives the part along it back in full. At half the life f is 0.5.
        const float f = (p.life - u) / p.life;
        kc *= f, ks *= f;
    }
    // Rotation about an arbitrary axis, which takes the pivot to be of unit length. With pivot (0,
    // 1, 0) and a quarter turn, (1, 0, 0) becomes (0, 0, -1), or (0, 0, -0.5) when converging at
    // half life.
    const float x = p.pivot.x, y = p.pivot.y, z = p.pivot.z, g = 1.0f - kc;
    // Each row needs all three old components, so they are copied before d.x is overwritten.
    const TzVector o = d;
    d.x = (x * x * g + kc) * o.x + (x * y * g - z * ks) * o.y + (x * z * g + y * ks) * o.z;
    d.y = (x * y * g + z * ks) * o.x + (y * y * g + kc) * o.y + (y * z * g - x * ks) * o.z;
    d.z = (x * z * g - y * ks) * o.x + (y * z * g + x * ks) * o.y + (z * z * g + kc) * o.z;
}

void writeVertex(const TzParticleBillboard& s, const TzParticleBillboardSub& p, float u,
                 OvParticleVertex& vertex)
{
    TzVector d = displacement(s, p, u);
    // The turn comes before the birth position is added, so a particle circles an axis through its
    // own birth point and not through the origin.
    spinAboutPivot(s, p, u, d);
    vertex.x = d.x + p.birthPos.x;
    vertex.y = d.y + p.birthPos.y;
    vertex.z = d.z + p.birthPos.z;

    const TzParticleUV& cell = s.patternUV[cellIndex(s, p, u)];
    vertex.leftU = cell.leftU, vertex.topV = cell.topV;
    vertex.rightU = cell.rightU, vertex.bottomV = cell.bottomV;

    // A negative scaleSpeed shrinks the particle with age; once the size passes below 0 the clamp
    // holds it at nothing instead of letting the quad turn inside out.
    const float size = u * s.scaleSpeed + p.size;
    vertex.width = std::max(size, 0.0f);
    vertex.height = std::max(size * s.scaleRatioY, 0.0f);
    // std::max returns its first argument when the comparison fails, so a NaN size gets through
    // the clamp above and has to be caught here.
    if (!(vertex.width >= 0.0f)) // not a number stays invisible rather than negative
        vertex.width = 0.0f;
    if (!(vertex.height >= 0.0f))
        vertex.height = 0.0f;

    // The turn moves in whole steps: speed 2 at u = 1.2 has completed 2 steps, and with a step of
    // 16384 that makes 32768, half a turn. The smooth rotation is added on top.
    const int32_t stepped = wrapMul(truncS32(u * s.rotationPatternSpeed), s.rotationPatternStep);
    vertex.angle = wrapAdd(stepped, truncS32(u * s.rotationSpeed + p.rotation));
    writeColour(s, p, u, vertex);
    // The draw passes the first vertex's extra as the texture surface, so 0 selects the first
    // texture of the resource.
    vertex.extra = 0;
}

// The cycle number of a particle at d after its first birth, truncated through 64 bits. The
// record keeps it cut to 32 bits; the end of birth compares the whole number, so that a cycle
// count beyond 2^31 cannot wrap negative and bring a particle back after its end.
int64_t cycleNumber(float d, float life)
{
    // An age of 7.5 with a life of 2 is cycle 3.
    return truncChecked<int64_t>(d / life);
}
int32_t cut32(int64_t value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

void stepSystem(TzParticleBillboard* system, float time, const TzVector& wind,
                const ZrMatrix* matrix)
{
    TzParticleBillboard& s = *system;
    // Cleared before the checks, so that a system which cannot be stepped also has nothing to
    // draw.
    s.liveNum = 0;
    if (!s.particles || !s.vertices || !s.patternUV)
        return;
    const uint32_t n = particleCount(system);
    for (uint32_t i = 0; i < n; ++i) {
        TzParticleBillboardSub& p = s.particles[i];
        // A lifeRange larger than life can give such a particle. It is never shown, and skipping
        // it keeps the divisions by life below valid.
        if (p.life <= 0.0f)
            continue;
        const float d = time - p.birthTime;
        if (d < 0.0f)
            continue;
        const int64_t whole = cycleNumber(d, p.life);
        // A particle finishes the cycle it is in but starts none at or after endBirth, measured
        // from its own first birth. With life 2 and endBirth 5, d = 5.5 is still in the cycle
        // begun at 4 and is shown; at d = 6 the new cycle would begin at 6, so it ends. An
        // endBirth of 0 or less means births go on without end.
        if (s.endBirth > 0.0f && d >= s.endBirth && float(whole) * p.life >= s.endBirth)
            continue;
        const int32_t c = cut32(whole);
        // The age within the current cycle: d = 7.5 with life 2 leaves 1.5.
        float u = static_cast<float>(std::fmod(double(d), double(p.life)));
        if (u < 0.0f)
            u += p.life;
        // The ready flag is needed because Init leaves cycle at 0, which is also the number of the
        // first cycle; without it a first birth would be missed. Wind is added once per step
        // whatever time has passed, so its drift depends on the step rate.
        if (c == p.cycle && p.ready != 0) {
            p.birthPos.x += wind.x;
            p.birthPos.y += wind.y;
            p.birthPos.z += wind.z;
        } else {
            // Any change of cycle comes here, so a time that jumps ahead or back gives one fresh
            // set-up for the cycle reached, with no replay of those between.
            TzPaticleBillboardSetUpSub(&p, system, c, matrix);
            p.cycle = c;
            p.ready = 1;
        }
        // Live vertices are packed at the front, so a vertex index is not a particle index.
        // liveNum cannot exceed i here, which keeps the write inside the array.
        writeVertex(s, p, u, s.vertices[s.liveNum]);
        ++s.liveNum;
    }
}

void copyVector(float* out, const TzVector& v)
{
    out[0] = v.x, out[1] = v.y, out[2] = v.z, out[3] = v.w;
}
void copyVector(TzVector& out, const float* in)
{
    out = TzVector{in[0], in[1], in[2], in[3]};
}

} // namespace

// ---- Set-up ----

size_t TzParticleBillboardCalcSize(const TzParticleBillboardParam* param)
{
    if (!param)
        return 0;
    const size_t n = param->particleNum > 0 ? size_t(param->particleNum) : 0u;
    // One block holds the header, then the particles, then the vertices. Init places its pointers
    // by the same sum, so the two must change together.
    return sizeof(TzParticleBillboard)
           + n * (sizeof(TzParticleBillboardSub) + sizeof(OvParticleVertex));
}

// The caller supplies a suitably aligned block of at least the size CalcSize gives for the same
// parameters. Bit 0 of flags spaces the first births evenly instead of drawing them at random.
// Everything in the header is overwritten.
void TzParticleBillboardInit(TzParticleBillboard* system, const TzParticleBillboardParam* param,
                             uint32_t flags)
{
    if (!system || !param)
        return;
    TzParticleBillboard& s = *system;
    const TzParticleBillboardParam& p = *param;
    const uint32_t n = p.particleNum > 0 ? uint32_t(p.particleNum) : 0u;

    std::memset(system, 0, sizeof(TzParticleBillboard));
    s.particles = reinterpret_cast<TzParticleBillboardSub*>(system + 1);
    s.particleNum = int32_t(n);
    s.vertices = reinterpret_cast<OvParticleVertex*>(s.particles + n);
    s.liveNum = 0;

    s.birthSpan = p.birthSpan;
    s.endBirth = p.endBirth;
    s.life = p.life;
    s.lifeRange = p.lifeRange;
    s.birthType = p.birthType;
    s.birthRadius = p.birthRadius;
    s.birthBox = p.birthBox;
    s.radially = p.radially;
    s.velocity = p.velocity;
    s.velocityRange = p.velocityRange;
    s.radialSpeed = p.radialSpeed;
    s.radialSpeedRange = p.radialSpeedRange;
    // Elevations are kept as whole angle units in a float; set-up truncates them again without
    // converting from degrees.
    s.radialElevation = float(truncS32(p.radialElevation * kDegreeToAngle));
    s.radialElevationRange = float(truncS32(p.radialElevationRange * kDegreeToAngle));
    s.acceleration = p.acceleration;
    s.resistance = p.resistance;
    s.converge = p.converge;
    s.velocityWorld = p.velocityWorld;
    s.accelerationWorld = p.accelerationWorld;
    s.scaleSpeed = p.scaleSpeed;

    s.birthEndFade = 1;
    s.accelerationPlusV0 = 0.0f;
    s.rotationPatternStep = 0;
    s.rotationPatternSpeed = 0.0f;
    s.scaleRatioY = 1.0f;
    s.colorMiddle2On = 0;

    // A table index beyond the three tables counts as the one-cell table.
    const uint32_t table = p.patternTable < kPATTERN_TABLES ? p.patternTable : 0u;
    // The count may not pass the end of the chosen table: 20 cells asked of the 16-cell table
    // become 16.
    s.patternNum = std::min(p.patternNum, maxtable[table]);
    // A period of 0 is an infinite speed, which shows cell 0.
    if (p.patternPeriod < 0.0f)
        s.patternSpeed = -1.0f;
    else if (p.patternPeriod == 0.0f)
        s.patternSpeed = std::numeric_limits<float>::infinity();
    else
        s.patternSpeed = 1.0f / p.patternPeriod;
    s.patternTable = table;
    s.patternUV = divishion[table];

    s.rotationSpeed = p.rotationSpeed * kDegreeToAngle;

    std::memcpy(s.colorStart, p.colorStart, sizeof s.colorStart);
    std::memcpy(s.colorMiddle, p.colorMiddle, sizeof s.colorMiddle);
    // Starts as a copy of colorMiddle, so the stretch between the fades holds one steady colour
    // until SetColorMiddle2 is called.
    std::memcpy(s.colorMiddle2, p.colorMiddle, sizeof s.colorMiddle2);
    std::memcpy(s.colorEnd, p.colorEnd, sizeof s.colorEnd);
    std::memcpy(s.baseColor, baseinit, sizeof s.baseColor);
    s.fadeIn = p.fadeIn;
    s.fadeOut = p.fadeOut;

    // The draws of each particle in this order: radius, ring angle, spin, life, first birth
    // (unless evenly spaced), size, rotation.
    for (uint32_t i = 0; i < n; ++i) {
        TzParticleBillboardSub& q = s.particles[i];
        std::memset(&q, 0, sizeof q);
        q.cycle = 0;
        q.ready = 0;
        // Radius, angle, spin, life, size and rotation are drawn once and kept through later
        // cycles, while set-up draws velocity and box position anew at each birth. A radius drawn
        // evenly crowds the births towards the centre of the disc.
        q.radius = random01() * s.birthRadius;
        q.angle = int32_t(random01() * 65536.0f); // 0 .. 65536
        q.spin = truncS32(spread(p.spin, p.spinRange) * kDegreeToAngle);
        q.life = spread(s.life, s.lifeRange);
        // Four particles over a span of 2 start at 0, 0.5, 1 and 1.5, and this draw is then left
        // out of the sequence.
        q.birthTime = (flags & 1u) ? float(i) * s.birthSpan / float(n) : random01() * s.birthSpan;
        q.size = spread(p.size, p.sizeRange);
        q.rotation = (2.0f * random01() * p.rotationRange - p.rotationRange) * kDegreeToAngle;
        std::memset(&s.vertices[i], 0, sizeof(OvParticleVertex));
    }
}

// ---- Orbit step ----

float TzPaticleBillboardExp(float x)
{
    // The series runs to the fifth power on the absolute value, and a negative x takes the
    // reciprocal. Summed directly, the series would go negative for large negative x, about -542
    // at x = -10, and would throw a damped particle off course. At x = -1 the result is 0.3681
    // against the true 0.3679.
    const float a = std::fabs(x);
    const float a2 = a * a, a3 = a2 * a, a4 = a3 * a, a5 = a4 * a;
    const float p =
        (a + 1.0f) + a2 * 0.5f + a3 * 0.16666667f + a4 * 0.041666668f + a5 * 0.008333334f;
    return x < 0.0f ? 1.0f / p : p;
}

void TzPaticleBillboardSetUpSub(TzParticleBillboardSub* particle, const TzParticleBillboard* system,
                                int32_t cycle, const ZrMatrix* matrix)
{
    if (!particle || !system)
        return;
    TzParticleBillboardSub& p = *particle;
    const TzParticleBillboard& s = *system;
    // Each birth moves on round the ring by the particle's own angle, so the place changes without
    // a new draw. Angle 20000 in cycle 3 gives 80000, which is 14464 past a full turn. The added 1
    // keeps cycle 0 from putting every particle at angle 0.
    const int32_t theta = wrapMul(wrapAdd(cycle, 1), p.angle);
    const float thetaRad = angleToRadian(theta);

    switch (s.birthType) {
    case 0:
        p.birthPos =
            TzVector{std::cos(thetaRad) * p.radius, 0.0f, std::sin(thetaRad) * p.radius, 1.0f};
        break;
    case 1: {
        // The box is centred on the emitter: a side of 4 gives -2 to 2.
        const float x = random01() * s.birthBox.x - 0.5f * s.birthBox.x;
        const float y = random01() * s.birthBox.y - 0.5f * s.birthBox.y;
        const float z = random01() * s.birthBox.z - 0.5f * s.birthBox.z;
        p.birthPos = TzVector{x, y, z, 1.0f};
        break;
    }
    default:
        p.birthPos = TzVector{0.0f, 0.0f, 0.0f, 1.0f};
        break;
    }

    // Radial launch reuses the ring angle, so it applies only to ring births; other types fall
    // back to the plain velocity even with the flag set.
    if (s.radially != 0 && s.birthType == 0) {
        const float speed = spread(s.radialSpeed, s.radialSpeedRange);
        const int32_t phi =
            wrapAdd(wrapSub(truncS32(s.radialElevation), truncS32(s.radialElevationRange)),
                    truncS32(2.0f * s.radialElevationRange * random01()));
        const float phiRad = angleToRadian(phi);
        // Splits the speed into a level part and a rise: speed 10 at 30 degrees gives 8.66
        // outwards and 5 up. The outward direction is the one the particle was born in.
        const float flat = speed * std::cos(phiRad);
        p.velocity = TzVector{flat * std::cos(thetaRad), speed * std::sin(phiRad),
                              flat * std::sin(thetaRad), 1.0f};
    } else {
        const float x = spread(s.velocity.x, s.velocityRange.x);
        const float y = spread(s.velocity.y, s.velocityRange.y);
        const float z = spread(s.velocity.z, s.velocityRange.z);
        p.velocity = TzVector{x, y, z, 1.0f};
    }

    p.acceleration = s.acceleration;
    p.pivot = pivotsrc;
    // The matrix acts only at birth, so moving the emitter later leaves living particles on their
    // paths. A velocity or acceleration flagged as world is taken as already in world axes and is
    // not turned.
    if (matrix) {
        ZrMatrixCalcPoint(&p.birthPos, matrix);
        if (s.velocityWorld == 0)
            ZrMatrixCalcVector(&p.velocity, matrix);
        if (s.accelerationWorld == 0)
            ZrMatrixCalcVector(&p.acceleration, matrix);
        ZrMatrixCalcVector(&p.pivot, matrix);
    }
    // Has to follow the transforms, so that the velocity added is the one the particle really
    // flies with. A factor of -0.5 on a velocity of 4 adds -2, a braking pull.
    p.acceleration.x += s.accelerationPlusV0 * p.velocity.x;
    p.acceleration.y += s.accelerationPlusV0 * p.velocity.y;
    p.acceleration.z += s.accelerationPlusV0 * p.velocity.z;
}

void TzParticleBillboardCalculateOrbit(TzParticleBillboard* system, float time,
                                       const ZrMatrix* matrix)
{
    if (system)
        stepSystem(system, time, calmWind, matrix);
}

void TzParticleBillboardCalculateOrbit_WithWind(TzParticleBillboard* system, float time,
                                                const TzVector* wind, const ZrMatrix* matrix)
{
    // A null wind skips the whole step and does not count as calm, so the vertices and liveNum of
    // the previous step stay in place.
    if (system && wind)
        stepSystem(system, time, *wind, matrix);
}

// ---- Draw ----

int _DrawParticleNow(const TzParticleBillboard* system)
{
    if (!system || !g_pEnv || system->liveNum <= 0 || !system->vertices)
        return 0;
    OvParticleVertex* shared = OvEnv::_pParticleVertexBuffer;
    // The buffer's own size: the setting may have changed since the buffer was made.
    if (!shared || OvEnv::_particleVtxBufHeld == 0)
        return 0;
    OvAttribute* attribute = g_pEnv->GetAttribute();
    if (!attribute)
        return 0;
    // One buffer serves every system: a system with more live particles than it holds draws
    // its first vertices only.
    const uint32_t count =
        std::min({uint32_t(system->liveNum), particleCount(system), OvEnv::_particleVtxBufHeld});
    if (count == 0)
        return 0;
    for (uint32_t i = 0; i < count; ++i) {
        // The shared buffer keeps its own extra words through the copy; the surface is read from
        // the system's vertex instead.
        const int32_t keep = shared[i].extra;
        shared[i] = system->vertices[i];
        shared[i].extra = keep;
    }

    // The system's blend mode is put on the attribute for this draw alone and the old value
    // written back afterwards, so later primitives are not affected.
    const OvBlendMode saved = attribute->blendMode;
    g_pEnv->_stackAttribute();
    attribute->blendMode = static_cast<OvBlendMode>(system->blendMode & 0xFFu);
    OvPrimitiveBegin();
    OvPrimitiveSetType(kOV_PRIMITIVE_PARTICLE, 1);
    OvPrimitiveSetTexture(system->texture, system->vertices[0].extra);
    OvPrimitiveSetParticleVertex(shared, int32_t(count));
    const int result = OvPrimitiveEnd();
    g_pEnv->_stackAttribute();
    attribute->blendMode = saved;
    return result;
}

void OvParticleBillboardDraw(TzParticleBillboard* system)
{
    if (!system || !g_pEnv)
        return;
    // Texture and blend mode are taken from the environment at each draw, so the caller sets them
    // there beforehand; values left in the system from an earlier draw are replaced.
    system->texture = g_pEnv->GetTexture();
    const OvAttribute* attribute = g_pEnv->GetAttribute();
    system->blendMode = attribute ? attribute->blendMode : 0u;
    _DrawParticleNow(system);
}

// ---- Accessors ----

void TzParticleBillboard_GetBaseColor(const TzParticleBillboard* system, float* colour)
{
    if (system && colour)
        std::memcpy(colour, system->baseColor, sizeof system->baseColor);
}

void TzParticleBillboard_SetBaseColor(TzParticleBillboard* system, const float* colour)
{
    if (system && colour)
        std::memcpy(system->baseColor, colour, sizeof system->baseColor);
}

float TzParticleBillboard_GetEndBirth(const TzParticleBillboard* system)
{
    return system ? system->endBirth : 0.0f;
}

void TzParticleBillboard_ChengeEndBirth(TzParticleBillboard* system, float time)
{
    // Read by the next orbit step, which lets particles finish the cycle they are in.
    if (system)
        system->endBirth = time;
}

int32_t TzParticleBillboard_GetBirthType(const TzParticleBillboard* system)
{
    return system ? system->birthType : 3;
}

float TzParticleBillboard_GetBirthRadius(const TzParticleBillboard* system)
{
    return system ? system->birthRadius : 0.0f;
}

void TzParticleBillboard_ChengeBirthRadius(TzParticleBillboard* system, float radius)
{
    if (!system)
        return;
    system->birthRadius = radius;
    if (!system->particles)
        return;
    const uint32_t n = particleCount(system);
    // Each particle gets a new draw, but its present birth position stays, so the new radius shows
    // from its next birth.
    for (uint32_t i = 0; i < n; ++i)
        system->particles[i].radius = random01() * radius;
}

void TzParticleBillboard_GetBirthBox(const TzParticleBillboard* system, float* box)
{
    if (system && box)
        copyVector(box, system->birthBox);
}

void TzParticleBillboard_ChengeBirthBox(TzParticleBillboard* system, const float* box)
{
    if (system && box)
        copyVector(system->birthBox, box);
}

uint32_t TzParticleBillboard_CheckRadially(const TzParticleBillboard* system)
{
    // Reports the flag alone; for birth types other than 0 set-up ignores it.
    return system && system->radially != 0 ? 1u : 0u;
}

void TzParticleBillboard_GetV0_direct(const TzParticleBillboard* system, float* velocity,
                                      float* range)
{
    if (!system)
        return;
    if (velocity)
        copyVector(velocity, system->velocity);
    if (range)
        copyVector(range, system->velocityRange);
}

void TzParticleBillboard_ChengeV0_direct(TzParticleBillboard* system, const float* velocity,
                                         const float* range)
{
    if (!system)
        return;
    if (velocity)
        copyVector(system->velocity, velocity);
    if (range)
        copyVector(system->velocityRange, range);
}

void TzParticleBillboard_GetV0_radially(const TzParticleBillboard* system, float* speed,
                                        float* speedRange, float* elevation, float* elevationRange)
{
    // All four outputs are required: if one is null, none is written.
    if (!system || !speed || !speedRange || !elevation || !elevationRange)
        return;
    *speed = system->radialSpeed;
    *speedRange = system->radialSpeedRange;
    *elevation = system->radialElevation;
    *elevationRange = system->radialElevationRange;
}

void TzParticleBillboard_ChengeV0_radially(TzParticleBillboard* system, float speed,
                                           float speedRange, float elevation, float elevationRange)
{
    if (!system)
        return;
    system->radialSpeed = speed;
    system->radialSpeedRange = speedRange;
    // Elevation and its range are stored as given, in angle units with 65536 to a turn, the same
    // units GetV0_radially hands out. Init, by contrast, takes degrees.
    system->radialElevation = elevation;
    system->radialElevationRange = elevationRange;
}

void TzParticleBillboard_GetAcceleration(const TzParticleBillboard* system, float* acceleration)
{
    if (system && acceleration)
        copyVector(acceleration, system->acceleration);
}

void TzParticleBillboard_ChengeAcceleration(TzParticleBillboard* system, const float* acceleration)
{
    // Living particles carry their own copy made at birth, so the change reaches each one at its
    // next birth.
    if (system && acceleration)
        copyVector(system->acceleration, acceleration);
}

void TzParticleBillboard_BirthEndFadeOFF(TzParticleBillboard* system)
{
    if (system)
        system->birthEndFade = 0;
}

void TzParticleBillboard_SetAccelerationPlusV0(TzParticleBillboard* system, float factor)
{
    if (system)
        system->accelerationPlusV0 = factor;
}

void TzParticleBillboard_SetRotationPatternAnimation(TzParticleBillboard* system, uint32_t index,
                                                     float period)
{
    if (!system)
        return;
    // An index outside the table gives a step of 0, and a period of 0 or less gives a speed of 0;
    // either one stops the stepped turning.
    system->rotationPatternStep = index < kROTATION_PATTERNS ? angletable[index] : 0;
    system->rotationPatternSpeed = period > 0.0f ? 1.0f / period : 0.0f;
}

void TzParticleBillboard_SetScaleRatioY(TzParticleBillboard* system, float ratio)
{
    if (system)
        system->scaleRatioY = ratio;
}

void TzParticleBillboard_SetColorMiddle2(TzParticleBillboard* system, const float* colour)
{
    if (!system || !colour)
        return;
    std::memcpy(system->colorMiddle2, colour, sizeof system->colorMiddle2);
    system->colorMiddle2On = 1;
}
