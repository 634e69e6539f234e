/*
 * Emits batches of lines whose heads move by velocity and acceleration while the other points
 * follow, and draws them as ribbons or plain lines. The live lines form a linked list owned by the
 * module, newest first, and each frame they are written into consecutive slots of one vertex
 * buffer. ExecCalling1st sizes that buffer and gathers the colour keys; ExecCallingNow emits,
 * removes finished lines and moves the rest through _main; DrawCallingNow submits the lineCount
 * slots written last.
 */
#include "layout/momentum/vlmLineEx.h"

#include <cmath>
#include <new>

#include "engine/scene/math/sMath.h"
#include "engine/scene/math/sRandom.h"
#include "layout/adaptor/OvCamera.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/ZrMatrix.h"
#include "layout/adaptor/ZrUtility.h"
#include "layout/momentum/VlmVector.h"

namespace vlmlineex {
namespace {

constexpr uint32_t kLINE_COLOUR_FLOATS = 5;
const float kNO_LINE_KEY[kLINE_COLOUR_FLOATS] = {};

uint32_t lineByte(float c)
{
    // Expects a component within 0 to 1: the mask wraps and does not clamp, so 1.5 gives 382 and
    // then 126.
    return uint32_t(_vlkTruncS32(c * 255.0f)) & 0xFFu;
}

} // namespace
} // namespace vlmlineex

using namespace vlmlineex;

_vlkMomBase* _vlmLineEx::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                               _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmLineEx>(trunk, branch, leaf);
}

_vlmLineEx::_vlmLineEx(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf)
    : _vlkMomBase(trunk, branch, leaf)
{
    _stateBits |= kDRAW;
}

_vlmLineEx::~_vlmLineEx()
{
    freeLines();
}

void _vlmLineEx::freeLines()
{
    while (lines) {
        _line* older = lines->older;
        delete lines;
        lines = older;
    }
}

uint32_t _vlmLineEx::pointNum() const
{
    const int32_t n = param().s32(1);
    // Two points are the least that work: the texture coordinates divide by n - 1, and a ribbon's
    // last point takes its direction from the one before it.
    return n < 2 ? 2u : uint32_t(n);
}

uint32_t _vlmLineEx::count() const
{
    uint32_t n = 0;
    for (const _line* l = lines; l; l = l->older)
        ++n;
    return n;
}

void _vlmLineEx::ExecCalling1st(ZrMatrix*, float)
{
    if (IsFailed())
        return;
    const VlkMomParamView& p = param();
    texture = _pLeafStatus ? _pLeafStatus->GetTexturePtr() : nullptr;
    polygonMode = p.u32(0);
    const VlmList keys = VlmList::at(p, 35);
    // Ribbons or lines only; a line without a colour has nothing to draw with.
    if (!texture || polygonMode > 1 || keys.count() == 0) {
        _state |= kSTATE_FAILED;
        return;
    }
    surfaceIndex = p.s32(12);
    blendMode = p.u32(13);
    if (!vertices) {
        // Batches that can be alive together: life 10 and interval 4 give 2 + 1 = 3, and with 5
        // lines a batch the buffer gets 15 slots.
        const int64_t perBatch = int64_t(_vlkTruncS32(p.f32(16) / p.f32(15))) + 1;
        const int64_t slots = perBatch * int64_t(p.s32(17));
        // Each factor is bounded before the product, which would overflow for counts near the
        // 32-bit limits; no batches at all leave nothing to size.
        const int64_t size = int64_t(slotSize());
        if (size > kMAX_VERTICES || slots > kMAX_VERTICES || (slots > 0 && slots * size > kMAX_VERTICES)) {
            _state |= kSTATE_FAILED;
            return;
        }
        capacity = slots > 0 ? uint32_t(slots) : 0u;
        vertices.reset(new (std::nothrow) OvTextureVertex[size_t(capacity) * slotSize() + 1]());
        if (!vertices) {
            _state |= kSTATE_FAILED;
            return;
        }
        const uint32_t n = pointNum();
        for (uint32_t k = 0; k < capacity; ++k) {
            OvTextureVertex* slot = &vertices[size_t(k) * slotSize()];
            for (uint32_t j = 0; j < n; ++j) {
                // Texture coordinates are written once, here, since _main changes position and
                // colour alone. A ribbon's v reaches 1 at the last point; a line's stops short, at
                // 0.75 for 4 points.
                if (polygonMode == 1) {
                    slot[2 * j].u = 0.0f;
                    slot[2 * j + 1].u = 1.0f;
                    slot[2 * j].v = slot[2 * j + 1].v = float(j) / float(n - 1);
                } else {
                    slot[j].u = 0.5f;
                    slot[j].v = float(j) / float(n);
                }
            }
        }
    }
    colorCycle = 0.0f;
    colourKeys.assign(keys.count(), kNO_LINE_KEY);
    for (uint32_t i = 0; i < keys.count(); ++i) {
        const float* k = keys.item<float>(i, kLINE_COLOUR_FLOATS);
        if (k)
            colourKeys[i] = k;
        const float duration = k ? k[0] : 0.0f;
        if (duration < 0.0f) {
            _state |= kSTATE_FAILED;
            return;
        }
        // The sum includes the first key's duration, which _getLineColor does not use for
        // blending. Durations 2, 4 and 6 give a cycle of 12: the colour runs from key 0 to key 1
        // until age 4, to key 2 until age 10, and holds key 2 until 12.
        colorCycle += duration;
    }
    // Starting at a full interval lets the first frame emit without a wait.
    emitTimer = p.f32(15);
}

uint32_t _vlmLineEx::_getLineColor(float t) const
{
    const uint32_t n = uint32_t(colourKeys.size());
    auto key = [&](uint32_t i) { return colourKeys[i]; };
    const float* c = n ? key(n - 1) : kNO_LINE_KEY;
    float mixed[5];
    if (n > 1) {
        // The remainder at once: subtracting a tiny cycle from a growing age would never end.
        if (param().u32(36) && colorCycle > 0.0f && t >= colorCycle)
            t = std::fmod(t, colorCycle);
        for (uint32_t i = 1; i < n; ++i) {
            const float* to = key(i);
            // A key of duration 0 fails this test for an age of 0 or more, so the division below
            // does not see a zero.
            if (t < to[0]) {
                const float* from = key(i - 1);
                const float f = t / to[0];
                for (int ch = 1; ch < 5; ++ch)
                    mixed[ch] = from[ch] + (to[ch] - from[ch]) * f;
                c = mixed;
                break;
            }
            t -= to[0];
        }
    } else if (n == 1) {
        c = key(0);
    }
    return lineByte(c[4]) << 24 | lineByte(c[1]) << 16 | lineByte(c[2]) << 8 | lineByte(c[3]);
}

int _vlmLineEx::_create()
{
    const VlkMomParamView& p = param();
    TzVector b{p.f32(3), p.f32(4), p.f32(5), 0.0f};
    if (p.u32(6)) {
        const OvCamera* camera = g_pEnv ? g_pEnv->GetCurrentCamera() : nullptr;
        TzVector eye{0, 0, 0, 0}, target{0, 0, 0, 0};
        if (camera) {
            camera->GetPosition(&eye);
            camera->GetTarget(&target);
        }
        const TzVector F =
            VlmUnitOrUp(TzVector{target.x - eye.x, target.y - eye.y, target.z - eye.z, 0});
        const TzVector S = VlmUnitOrUp(TzVector{-F.z, 0.0f, F.x, 0.0f});
        const TzVector o = b;
        // The offset is read in the camera's frame, with height along the world's y and z pointing
        // backwards. An eye at the origin looking along -z has F = (0, 0, -1) and S = (1, 0, 0),
        // so the offset (1, 2, -5) ends 5 units ahead.
        b = TzVector{eye.x + S.x * o.x - F.x * o.z, eye.y + S.y * o.x + o.y - F.y * o.z,
                     eye.z + S.z * o.x - F.z * o.z, 0.0f};
    }
    const float radius = p.f32(7);
    const float X = p.f32(8), Y = p.f32(9), Z = p.f32(10);
    TzVector q = b;
    switch (p.s32(2)) {
    case 1: {
        // The draws are named first to fix their order, here z, y, x; another order would give
        // other lines from the same random sequence.
        const float r1 = VlmRandom01(), r2 = VlmRandom01(), r3 = VlmRandom01();
        TzVector d{2 * r3 - 1, 2 * r2 - 1, 2 * r1 - 1, 0.0f};
        ZrVectorUnit(&d);
        q = TzVector{b.x + d.x * radius, b.y + d.y * radius, b.z + d.z * radius, 0.0f};
        break;
    }
    case 2:
        q.z = b.z - Z / 2 + Z * VlmRandom01();
        q.y = b.y - Y / 2 + Y * VlmRandom01();
        q.x = b.x - X / 2 + X * VlmRandom01();
        break;
    case 3: {
        // Picks a side of the box: 0 and 1 fix x, 2 and 3 fix y, 4 and 5 fix z, with odd numbers
        // on the negative side. Face 3 puts y at b.y - Y / 2 and leaves x and z random.
        const uint32_t face = _sRandom::getRandMT_U32() % 6u;
        const float sign = (face & 1u) ? -0.5f : 0.5f;
        if (face >= 4)
            q.z = b.z + Z * sign;
        else
            q.z = b.z - Z / 2 + Z * VlmRandom01();
        if (face == 2 || face == 3)
            q.y = b.y + Y * sign;
        else
            q.y = b.y - Y / 2 + Y * VlmRandom01();
        if (face < 2)
            q.x = b.x + X * sign;
        else
            q.x = b.x - X / 2 + X * VlmRandom01();
        break;
    }
    default: {
        const float r1 = VlmRandom01(), r2 = VlmRandom01(), r3 = VlmRandom01(), r4 = VlmRandom01();
        // The distance is scaled by a random factor without regard to volume, so starts crowd
        // towards the centre.
        const float r = radius * r1;
        const TzVector d = VlmUnitOrUp(TzVector{2 * r4 - 1, 2 * r3 - 1, 2 * r2 - 1, 0.0f});
        q = TzVector{b.x + d.x * r, b.y + d.y * r, b.z + d.z * r, 0.0f};
        break;
    }
    }
    TzVector v{0, 0, 0, 0}; // a velocity type the data does not define
    if (p.s32(18) == 0) {
        v.z = VlmRandomBetween(p.f32(23), p.f32(24));
        v.y = VlmRandomBetween(p.f32(21), p.f32(22));
        v.x = VlmRandomBetween(p.f32(19), p.f32(20));
    } else if (p.s32(18) == 1) {
        // Points from the emission centre to the start point, so a positive speed sends the line
        // outwards and a negative one inwards.
        const TzVector d = VlmUnitOrUp(TzVector{q.x - b.x, q.y - b.y, q.z - b.z, 0.0f});
        const float speed = VlmRandomBetween(p.f32(25), p.f32(26));
        v = TzVector{d.x * speed, d.y * speed, d.z * speed, 0.0f};
    }
    TzVector a{0, 0, 0, 0};
    a.z = VlmRandomBetween(p.f32(31), p.f32(32));
    a.y = VlmRandomBetween(p.f32(29), p.f32(30));
    a.x = VlmRandomBetween(p.f32(27), p.f32(28));

    _line* line = new (std::nothrow) _line;
    if (!line) {
        _state |= kSTATE_FAILED;
        return 0;
    }
    line->pointNum = pointNum();
    line->points.reset(new (std::nothrow) TzVector[line->pointNum]);
    if (!line->points) {
        // The line is not in the list yet, so freeLines would not find it.
        delete line;
        _state |= kSTATE_FAILED;
        return 0;
    }
    // The points start in one place; the line gains its length as the head moves away from them.
    for (uint32_t j = 0; j < line->pointNum; ++j)
        line->points[j] = q;
    line->velocity = v;
    line->acceleration = a;
    line->life = p.f32(16);
    line->older = lines;
    if (lines)
        lines->newer = line;
    lines = line;
    return 1;
}

void _vlmLineEx::_deleteCheck()
{
    _line* l = lines;
    while (l) {
        // Read before the line may be deleted. A line without a newer neighbour is the list's
        // head, so lines itself has to move on.
        _line* older = l->older;
        if (l->finished) {
            if (l->newer)
                l->newer->older = older;
            else
                lines = older;
            if (older)
                older->newer = l->newer;
            delete l;
        }
        l = older;
    }
}

TzVector _vlmLineEx::_viewDirection(const ZrMatrix* matrix) const
{
    ZrMatrix inverse;
    if (matrix)
        ZrMatrixInvert(&inverse, matrix);
    else
        ZrMatrixInit(&inverse);
    const OvCamera* camera = g_pEnv ? g_pEnv->GetCurrentCamera() : nullptr;
    TzVector eye{0, 0, 0, 0}, target{0, 0, 0, 0};
    if (camera) {
        camera->GetPosition(&eye);
        camera->GetTarget(&target);
    }
    const TzVector look{target.x - eye.x, target.y - eye.y, target.z - eye.z, 0.0f};
    TzVector turned;
    ZrMatrixCalcVector(&turned, &inverse, &look);
    return VlmUnitOrUp(turned);
}

void _vlmLineEx::_main(_line& line, OvTextureVertex* slot, float dt, const TzVector& E)
{
    const VlkMomParamView& p = param();
    line.age += dt;
    const _sSerial::_sColor8 c{_getLineColor(line.age)};
    // Speed factor that changes with age: with word 33 at -0.25 it is 0.5 at age 2 and -0.5 at age
    // 6. Word 34 at 1 holds it at 0, so the line does not turn back; the acceleration still acts.
    float s = 1.0f + line.age * p.f32(33);
    if (p.s32(34) == 1 && s <= 0.0f)
        s = 0.0f;
    TzVector* pt = line.points.get();
    const uint32_t n = line.pointNum;
    // Runs from the tail so that each point copies a neighbour not yet overwritten. pt[0] keeps
    // the old head for the move below. The trail's length is thus counted in updates and not in
    // time.
    for (uint32_t j = n - 1; j > 0; --j)
        pt[j] = pt[j - 1];
    pt[0].x += (line.velocity.x * s + line.acceleration.x * line.age) * dt;
    pt[0].y += (line.velocity.y * s + line.acceleration.y * line.age) * dt;
    pt[0].z += (line.velocity.z * s + line.acceleration.z * line.age) * dt;
    line.life -= dt;
    // Marks the line but leaves it in the list: it is still written this frame, and _deleteCheck
    // frees it in the next update.
    if (line.life <= 0.0f)
        line.finished = 1;
    if (!slot)
        return;
    if (polygonMode == 0) {
        for (uint32_t j = 0; j < n; ++j) {
            slot[j].x = pt[j].x;
            slot[j].y = pt[j].y;
            slot[j].z = pt[j].z;
            slot[j].colour = c;
        }
        return;
    }
    const float h = p.f32(11) * 0.5f;
    for (uint32_t j = 0; j < n; ++j) {
        // The last point has no successor and reuses the segment before it. Both cases run from
        // the newer to the older point, so the ribbon's sides do not swap at the end.
        const TzVector& from = j + 1 < n ? pt[j] : pt[j - 1];
        const TzVector& to = j + 1 < n ? pt[j + 1] : pt[j];
        const TzVector G{from.x - to.x, from.y - to.y, from.z - to.z, 0.0f};
        // At right angles to both the view direction and the segment, which turns the ribbon's
        // flat side to the viewer.
        const TzVector side = VlmUnitOrUp(TzVector{E.y * G.z - E.z * G.y, E.z * G.x - E.x * G.z,
                                                E.x * G.y - E.y * G.x, 0.0f});
        OvTextureVertex* pair = &slot[2 * j];
        pair[0].x = pt[j].x + side.x * h;
        pair[0].y = pt[j].y + side.y * h;
        pair[0].z = pt[j].z + side.z * h;
        pair[1].x = pt[j].x - side.x * h;
        pair[1].y = pt[j].y - side.y * h;
        pair[1].z = pt[j].z - side.z * h;
        pair[0].colour = pair[1].colour = c;
    }
}

void _vlmLineEx::ExecCallingNow(ZrMatrix* matrix, float dt)
{
    // A zero step must not reach _main, where each call shifts the trail and would pull the points
    // together while time stands still.
    if (IsFailed() || dt == 0.0f || !vertices)
        return;
    const VlkMomParamView& p = param();
    emitTimer += dt;
    if (GetMyCounter() <= p.f32(14) && emitTimer >= p.f32(15)) {
        for (int32_t i = 0; i < p.s32(17); ++i) {
            if (!_create()) {
                emitTimer = 0.0f;
                return;
            }
        }
        // Back to 0 without carrying the excess, so at most one batch comes per frame: interval 4
        // with steps of 3 emits when the timer reads 6, and counts from 0 again.
        emitTimer = 0.0f;
    }
    // Before the slots are handed out, so that finished lines take none. The walk starts at the
    // newest line, and when slots run out it is the oldest lines that go undrawn.
    _deleteCheck();
    lineCount = 0;
    const uint32_t size = slotSize();
    // The ribbons' view direction in the leaf's space, the same for every line of the frame.
    const TzVector E = polygonMode == 1 ? _viewDirection(matrix) : TzVector{0, 1, 0, 0};
    for (_line* l = lines; l; l = l->older) {
        // Lines past the buffer move on but are not written.
        OvTextureVertex* slot = lineCount < capacity ? &vertices[size_t(lineCount) * size] : nullptr;
        _main(*l, slot, dt, E);
        if (slot)
            ++lineCount;
    }
}

void _vlmLineEx::DrawCallingNow(ZrMatrix*, float)
{
    if (IsFailed() || !lines || lineCount == 0 || !vertices)
        return;
    OvPrimitiveBegin();
    OvPrimitiveSetType(polygonMode == 1 ? kOV_PRIMITIVE_POLYGON3D : kOV_PRIMITIVE_LINE, 1);
    OvPrimitiveSetTexture(texture, surfaceIndex);
    OvPrimitiveSetTextureFilterMode(1);
    OvPrimitiveSetBlendMode(OvBlendMode(blendMode));
    // One slot is one strip, so this is both the strip length and the factor for the total.
    // kMAX_VERTICES bounded the product when the buffer was sized.
    const int32_t a = int32_t(slotSize());
    OvPrimitiveSetTextureVertex(vertices.get(), a * int32_t(lineCount), a, nullptr);
    OvPrimitiveEnd();
}
