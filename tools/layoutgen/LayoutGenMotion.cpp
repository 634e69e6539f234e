#include "tools/layoutgen/LayoutGenMotion.h"

#include <limits>
#include <string>

#include "tools/layoutgen/LayoutGenModuleFixtures.h"

namespace layoutgen {

namespace {

constexpr uint32_t kNONE = 0xFFFFFFFFu;

bool randomKind(MotionKind kind)
{
    return kind == MotionKind::kRANDOM_NORMAL || kind == MotionKind::kRANDOM_ADD
           || kind == MotionKind::kRANDOM_ACCEL || kind == MotionKind::kRANDOM_SIN;
}

void tail(ParamBlock& b, MotionFamily family, MotionKind kind, const MotionParams& p)
{
    if (family == MotionFamily::kTRANSLATE)
        b.u(p.transType).s(p.drawArg);
    else if (family == MotionFamily::kSCALE && randomKind(kind))
        b.u(p.uniform);
}

ParamBlock goalItem(MotionFamily family, MotionKind kind, const MotionGoalItem& it)
{
    const bool random = kind == MotionKind::kRANDOM_GOAL;
    const bool positions = family == MotionFamily::kTRANSLATE && kind != MotionKind::kADD_GOAL;
    ParamBlock b;
    if (random)
        for (const auto& r : it.range)
            b.f(r[0]).f(r[1]);
    else
        b.f(it.value[0]).f(it.value[1]).f(it.value[2]);
    b.s(it.interpolation).f(it.duration[0]);
    if (random)
        b.f(it.duration[1]);
    b.f(it.exponent[0]);
    if (random)
        b.f(it.exponent[1]);
    b.s(it.direction);
    if (positions)
        b.s(it.position).s(it.node);
    b.s(it.cont).s(it.next);
    return b;
}

} // namespace

uint32_t motionId(MotionFamily family, MotionKind kind)
{
    const uint32_t k = uint32_t(kind);
    switch (family) {
    case MotionFamily::kTRANSLATE:
        return k;
    case MotionFamily::kROTATE:
    case MotionFamily::kSCALE: {
        const uint32_t base = family == MotionFamily::kROTATE ? 20 : 40;
        if (k <= uint32_t(MotionKind::kGOAL))
            return base + k;
        if (kind == MotionKind::kRANDOM_GOAL)
            return base + 9;
        if (kind == MotionKind::kADD_GOAL)
            return base + 10;
        return kNONE;
    }
    }
    return kNONE;
}

ParamBlock motionBlock(MotionFamily family, MotionKind kind, const MotionParams& p)
{
    ParamBlock b;
    auto three = [&](const float* v) { b.f(v[0]).f(v[1]).f(v[2]); };
    switch (kind) {
    case MotionKind::kNORMAL:
        three(p.vector);
        break;
    case MotionKind::kADD:
    case MotionKind::kACCEL:
        three(p.vector);
        b.u(p.counter);
        break;
    case MotionKind::kRANDOM_NORMAL:
        three(p.minimum);
        three(p.maximum);
        b.s(p.source);
        break;
    case MotionKind::kRANDOM_ADD:
    case MotionKind::kRANDOM_ACCEL:
        three(p.minimum);
        three(p.maximum);
        b.s(p.source).u(p.counter);
        break;
    case MotionKind::kSIN:
        b.f(p.period[0]);
        for (int i = 0; i < 3; ++i)
            b.f(p.endA[i][0]).f(p.endB[i][0]);
        b.f(p.phase[0]).u(p.counter);
        break;
    case MotionKind::kRANDOM_SIN:
        b.f(p.period[0]).f(p.period[1]);
        for (int i = 0; i < 3; ++i)
            b.f(p.endA[i][0]).f(p.endA[i][1]).f(p.endB[i][0]).f(p.endB[i][1]);
        b.f(p.phase[0]).f(p.phase[1]).s(p.source).u(p.counter);
        break;
    case MotionKind::kGOAL:
    case MotionKind::kADD_GOAL:
    case MotionKind::kRANDOM_GOAL: {
        std::vector<ParamBlock> items;
        for (const MotionGoalItem& it : p.items)
            items.push_back(goalItem(family, kind, it));
        b.ptr(countedList(items));
        if (kind == MotionKind::kRANDOM_GOAL)
            b.s(p.source);
        b.u(p.counter);
        if (kind == MotionKind::kRANDOM_GOAL && family == MotionFamily::kSCALE)
            b.u(p.uniform);
        return b;
    }
    case MotionKind::kSPLINE: {
        std::vector<ParamBlock> keys;
        for (const MotionSplineKey& k : p.keys)
            keys.push_back(floats({k.time, k.point[0], k.point[1], k.point[2], k.tension,
                                   k.continuity, k.bias, k.easeTo, k.easeFrom}));
        b.ptr(countedList(keys)).u(p.counter).s(p.coordinate).s(p.drawArg);
        return b;
    }
    }
    tail(b, family, kind, p);
    return b;
}

void appendMotionSeeds(std::vector<Variant>& out)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = 3e38f;
    const char* families[] = {"translate", "rotate", "scale"};
    const char* kinds[] = {"normal", "add",  "accel",  "random_normal", "random_add",
                           "random_accel", "sin", "random_sin", "goal", "spline",
                           "add_goal", "random_goal"};
    // An ordinary record of each member, and a wild one: NaN and huge values, period 0, source
    // and counter out of range, zero-duration cycles, control targets outside the list.
    for (int f = 0; f < 3; ++f) {
        for (int k = 0; k < 12; ++k) {
            const MotionFamily family = MotionFamily(f);
            const MotionKind kind = MotionKind(k);
            const uint32_t id = motionId(family, kind);
            if (id == kNONE)
                continue;
            MotionParams p;
            p.vector[0] = 1.5f;
            p.vector[1] = -2.0f;
            p.maximum[0] = p.maximum[1] = p.maximum[2] = 3.0f;
            p.source = k % 4;
            p.counter = uint32_t(k % 4);
            p.period[0] = 30;
            p.period[1] = 90;
            p.endA[0][0] = -10;
            p.endB[0][1] = 10;
            p.uniform = uint32_t(k & 1);
            p.transType = uint32_t(k % 7);
            for (int i = 0; i < 3; ++i) {
                MotionGoalItem it;
                it.value[i] = 20.0f;
                it.range[i][1] = 5.0f;
                it.duration[0] = 10.0f * float(i);
                it.duration[1] = 12.0f;
                it.interpolation = i;
                it.direction = i & 1;
                it.exponent[0] = 2.0f;
                it.position = i - 1;
                it.next = 2 - i;
                p.items.push_back(it);
            }
            p.keys = {{0, {0, 0, 0}}, {30, {10, 5, 0}}, {30, {0, 10, 5}}};
            p.coordinate = 0;
            const std::string name = std::string("motion_") + families[f] + "_" + kinds[k];
            // Control calls from the flags' high bytes: kind 1 to item 2.
            out.push_back({name, moduleFuzzInput(id, 8, 0x0201'0000u, motionBlock(family, kind, p))});

            MotionParams w = p;
            w.vector[0] = nan;
            w.vector[2] = huge;
            w.minimum[1] = -huge;
            w.period[0] = 0;
            w.period[1] = nan;
            w.phase[0] = huge;
            w.source = 7;
            w.counter = 9;
            w.transType = 4;
            for (auto& it : w.items) {
                it.duration[0] = it.duration[1] = 0;
                it.value[0] = nan;
                it.exponent[0] = huge;
                it.position = 7;
                it.next = 1 << 30;
            }
            w.items[1].duration[0] = -5;
            w.keys[1].time = nan;
            out.push_back(
                {name + "_wild", moduleFuzzInput(id, 8, 0x7F00'0000u, motionBlock(family, kind, w))});
        }
    }
    // Lists: empty, and a count far beyond the chunk.
    ParamBlock empty;
    empty.ptr(countedList({})).u(0);
    out.push_back({"motion_goal_empty_list", moduleFuzzInput(28, 8, 0, empty)});
    ParamBlock beyond;
    beyond.u(0xFFFFFFF0u).u(0);
    out.push_back({"motion_goal_list_outside", moduleFuzzInput(48, 8, 0, beyond)});
    // Huge E: a long zero-and-tiny-duration cycle entered late on the branch clock.
    MotionParams late;
    late.counter = 1;
    for (int i = 0; i < 3; ++i) {
        MotionGoalItem it;
        it.duration[0] = i == 0 ? 1e-30f : 0.0f;
        late.items.push_back(it);
    }
    out.push_back({"motion_goal_tiny_cycle",
                   moduleFuzzInput(8, 8, 0, motionBlock(MotionFamily::kTRANSLATE, MotionKind::kGOAL, late))});
}

} // namespace layoutgen
