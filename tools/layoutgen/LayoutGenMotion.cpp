#include "tools/layoutgen/LayoutGenMotion.h"

#include <limits>
#include <string>

#include "tools/layoutgen/LayoutGenModuleFixtures.h"
#include "tools/layoutgen/LayoutGenModules.h"
#include "tools/layoutgen/LayoutGenPlaySeeds.h"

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

ParamBlock colorBlock(uint32_t id, const ColorParams& p)
{
    ParamBlock b;
    auto tail = [&] { b.u(p.target).u(p.blend); };
    switch (id) {
    case 200:
        b.f(p.colour[0]).f(p.colour[1]).f(p.colour[2]).f(p.colour[3]);
        tail();
        break;
    case 201:
        b.f(p.period[0]);
        for (int c = 0; c < 4; ++c)
            b.f(p.crest[c][0]).f(p.trough[c][0]);
        b.f(p.phase[0]).u(p.counter);
        tail();
        break;
    case 202:
        for (int c = 0; c < 4; ++c)
            b.f(p.lowest[c]).f(p.highest[c]);
        b.s(p.source);
        tail();
        break;
    case 203:
        b.f(p.period[0]).f(p.period[1]);
        for (int c = 0; c < 4; ++c)
            b.f(p.crest[c][0]).f(p.crest[c][1]).f(p.trough[c][0]).f(p.trough[c][1]);
        b.f(p.phase[0]).f(p.phase[1]).s(p.source).u(p.counter);
        tail();
        break;
    case 204:
    case 205:
        for (const auto& keys : p.keys) {
            std::vector<ParamBlock> items;
            for (const ColorGoalKey& k : keys) {
                ParamBlock key;
                if (id == 204)
                    key.f(k.goal[0]).s(k.curve).f(k.duration[0]).f(k.exponent[0]).u(k.curveFlag);
                else
                    key.f(k.goal[0])
                        .f(k.goal[1])
                        .s(k.curve)
                        .f(k.duration[0])
                        .f(k.duration[1])
                        .f(k.exponent[0])
                        .f(k.exponent[1])
                        .u(k.curveFlag);
                key.u(k.cont).s(k.jump);
                items.push_back(key);
            }
            b.ptr(countedList(items));
        }
        if (id == 205)
            b.s(p.source);
        b.u(p.counter);
        tail();
        break;
    case 206: {
        tail();
        std::vector<ParamBlock> entries;
        for (const ColorDistance& e : p.table)
            entries.push_back(
                floats({e.distance, e.colour[0], e.colour[1], e.colour[2], e.colour[3]}));
        b.ptr(countedList(entries));
        break;
    }
    default:
        break;
    }
    return b;
}

ParamBlock uvBlock(uint32_t id, const UvParams& p)
{
    ParamBlock b;
    auto curve = [](const std::vector<UvSegment>& segments) {
        std::vector<ParamBlock> items;
        for (const UvSegment& s : segments)
            items.push_back(floats({s.from, s.to, s.rate}));
        return countedList(items);
    };
    switch (id) {
    case 300:
        b.f(p.direction[0]).f(p.direction[1]).f(p.direction[2]).s(p.surface);
        b.ptr(curve(p.curveU)).ptr(curve(p.curveV));
        break;
    case 301:
        b.f(p.speed[0]).f(p.speed[1]).s(p.surface).u(p.counter);
        break;
    case 302:
        b.f(p.period)
            .f(p.endsU[0])
            .f(p.endsU[1])
            .f(p.endsV[0])
            .f(p.endsV[1])
            .f(p.phase)
            .u(p.counter);
        break;
    case 303:
        b.s(p.surface).u(p.corners);
        break;
    default:
        break;
    }
    return b;
}

ParamBlock sendBlock(uint32_t id, const SendParams& p)
{
    ParamBlock b;
    std::vector<ParamBlock> channels;
    for (uint32_t ch : p.channels)
        channels.push_back(ParamBlock{}.u(ch));
    b.ptr(countedList(channels));
    auto keys = [&](bool random) {
        std::vector<ParamBlock> items;
        for (const ColorGoalKey& k : p.keys) {
            ParamBlock key;
            if (random)
                key.f(k.goal[0])
                    .f(k.goal[1])
                    .s(k.curve)
                    .f(k.duration[0])
                    .f(k.duration[1])
                    .f(k.exponent[0])
                    .f(k.exponent[1])
                    .u(k.curveFlag);
            else
                key.f(k.goal[0]).s(k.curve).f(k.duration[0]).f(k.exponent[0]).u(k.curveFlag);
            key.u(k.cont).s(k.jump);
            items.push_back(key);
        }
        return countedList(items);
    };
    switch (id) {
    case 700:
        b.f(p.rate[0]);
        break;
    case 701:
    case 702:
        b.f(p.rate[0]).u(p.counter).u(p.limitMode).f(p.limit[0]).f(p.limit[1]);
        break;
    case 703:
        b.f(p.period[0]).f(p.endA[0]).f(p.endB[0]).f(p.phase[0]).u(p.counter);
        break;
    case 704:
        b.f(p.rate[0]).f(p.rate[1]).s(p.source);
        break;
    case 705:
    case 706:
        b.f(p.rate[0])
            .f(p.rate[1])
            .s(p.source)
            .u(p.counter)
            .u(p.limitMode)
            .f(p.limit[0])
            .f(p.limit[1]);
        break;
    case 707:
        b.f(p.period[0])
            .f(p.period[1])
            .f(p.endA[0])
            .f(p.endA[1])
            .f(p.endB[0])
            .f(p.endB[1])
            .f(p.phase[0])
            .f(p.phase[1])
            .s(p.source)
            .u(p.counter);
        break;
    case 708:
    case 709:
        b.ptr(keys(false)).u(p.counter);
        break;
    case 710: {
        std::vector<ParamBlock> items;
        for (const SendSplineKey& k : p.spline)
            items.push_back(
                floats({k.next, k.value, k.tension, k.continuity, k.bias, k.easeTo, k.easeFrom}));
        b.ptr(countedList(items)).u(p.counter);
        break;
    }
    case 711:
        b.ptr(keys(true)).s(p.source).u(p.counter);
        break;
    case 712:
        b.f(p.rate[0]).f(p.rate[1]);
        break;
    default:
        break;
    }
    return b;
}

ParamBlock textureTimelineBlock(const std::vector<TextureFrame>& frames, uint32_t loop,
                                uint32_t randomStart)
{
    std::vector<ParamBlock> items;
    for (const TextureFrame& f : frames)
        items.push_back(
            ParamBlock{}.f(f.duration).s(f.texture).s(f.surface).s(f.columns).s(f.rows).s(f.cell));
    ParamBlock b;
    b.ptr(countedList(items)).u(loop).u(randomStart);
    return b;
}

ParamBlock texturePatternEasyBlock(const TexturePatternEasy& p)
{
    ParamBlock b;
    b.f(p.timePerCell)
        .s(p.columns)
        .s(p.rows)
        .s(p.texture)
        .s(p.surface)
        .s(p.first)
        .s(p.last)
        .u(p.loop)
        .u(p.direction)
        .u(p.randomStart);
    return b;
}

std::vector<MotionCell> motionFixtureCells(MotionFamily family)
{
    constexpr MotionKind kKINDS[] = {
        MotionKind::kNORMAL,        MotionKind::kADD,        MotionKind::kACCEL,
        MotionKind::kRANDOM_NORMAL, MotionKind::kRANDOM_ADD, MotionKind::kRANDOM_ACCEL,
        MotionKind::kSIN,           MotionKind::kRANDOM_SIN, MotionKind::kGOAL,
        MotionKind::kSPLINE,        MotionKind::kADD_GOAL,   MotionKind::kRANDOM_GOAL};
    // The channel each family moves: x offset, z angle, x factor.
    const int axis = family == MotionFamily::kROTATE ? 2 : 0;
    const float neutral = family == MotionFamily::kSCALE ? 1.0f : 0.0f;
    // What every member reaches at t = 20: 3 units, 90 degrees, twice the width.
    const float target = family == MotionFamily::kTRANSLATE ? 3.0f
                         : family == MotionFamily::kROTATE  ? 90.0f
                                                            : 2.0f;
    const float gain = target - neutral;
    std::vector<MotionCell> cells;
    for (MotionKind kind : kKINDS) {
        if (motionId(family, kind) == 0xFFFFFFFFu)
            continue;
        const uint32_t n = uint32_t(cells.size());
        MotionCell cell{kind, -8.4f + 8.4f * float(n % 3), 9.0f - 6.0f * float(n / 3), {}, target};
        MotionParams& p = cell.params;
        p.source = 2;
        for (int i = 0; i < 3; ++i) {
            p.endA[i][0] = p.endA[i][1] = p.endB[i][0] = p.endB[i][1] = neutral;
            p.vector[i] = p.minimum[i] = p.maximum[i] =
                family == MotionFamily::kSCALE ? 1.0f : 0.0f;
        }
        float v = 0.0f;
        switch (kind) {
        case MotionKind::kNORMAL:
        case MotionKind::kRANDOM_NORMAL:
            v = target; // one frame's value at dt 1
            break;
        case MotionKind::kADD:
        case MotionKind::kRANDOM_ADD:
            v = gain / 20.0f;
            break;
        case MotionKind::kACCEL:
        case MotionKind::kRANDOM_ACCEL:
            v = gain / 200.0f; // half of a t^2 at t = 20
            break;
        case MotionKind::kSIN:
        case MotionKind::kRANDOM_SIN:
            // From the neutral value through the target at the swing's centre at t = 20.
            p.period[0] = p.period[1] = 80.0f;
            p.endA[axis][0] = p.endA[axis][1] = neutral;
            p.endB[axis][0] = p.endB[axis][1] = 2.0f * target - neutral;
            p.phase[0] = p.phase[1] = -90.0f;
            break;
        case MotionKind::kGOAL:
        case MotionKind::kRANDOM_GOAL: {
            MotionGoalItem it;
            for (int i = 0; i < 3; ++i)
                it.value[i] = it.range[i][0] = it.range[i][1] = neutral;
            it.value[axis] = it.range[axis][0] = it.range[axis][1] = target;
            it.duration[0] = it.duration[1] = 20.0f;
            it.cont = 0;
            p.items = {it};
            break;
        }
        case MotionKind::kADD_GOAL: {
            // The speed reaches its goal after one call; 20 calls later the sum is the target.
            MotionGoalItem it;
            it.value[axis] = gain / 20.0f;
            it.duration[0] = 1.0f;
            it.cont = 0;
            p.items = {it};
            break;
        }
        case MotionKind::kSPLINE:
            p.keys = {{0, {0, 0, 0}}, {20, {target, 0, 0}}};
            p.coordinate = -1;
            break;
        }
        if (v != 0.0f)
            p.vector[axis] = p.minimum[axis] = p.maximum[axis] = v;
        if (family == MotionFamily::kSCALE && kind != MotionKind::kNORMAL
            && kind != MotionKind::kRANDOM_NORMAL)
            for (int i = 0; i < 3; ++i)
                if (i != axis)
                    p.vector[i] = p.minimum[i] = p.maximum[i] = 0.0f;
        cells.push_back(cell);
    }
    return cells;
}

Bytes motionFixtureVld(MotionFamily family)
{
    const float half[3][2] = {{0.8f, 0.8f}, {2.0f, 1.0f}, {1.0f, 1.0f}};
    const float* h = half[int(family)];
    BranchDesc branch;
    branch.flags = 0x01;
    branch.branchId = 1;
    for (const MotionCell& cell : motionFixtureCells(family)) {
        LeafDesc leaf;
        leaf.kind = 8;
        leaf.nearMin = 1.0f;
        leaf.quad[0] = -h[0];
        leaf.quad[1] = -h[1];
        leaf.quad[2] = h[0];
        leaf.quad[3] = h[1];
        leaf.lists[0] = {int32_t(kMODULE_SLOT_TEXTURE)};
        MotionParams place;
        place.vector[0] = cell.x;
        place.vector[1] = cell.y;
        place.transType = 1;
        MomListDesc list;
        list.listId = 1;
        list.moms = {
            paramMom(0, motionBlock(MotionFamily::kTRANSLATE, MotionKind::kNORMAL, place)),
            paramMom(motionId(family, cell.kind), motionBlock(family, cell.kind, cell.params))};
        leaf.momLists = {list};
        branch.leaves.push_back(leaf);
    }
    TrunkDesc trunk;
    trunk.branches = {branch};
    VldDesc desc;
    desc.trunks = {trunk};
    return writePlayingVld(desc, LeafMaking{});
}

Bytes motionFieldVld(uint32_t leaves, bool motion)
{
    LeafDesc leaf;
    leaf.kind = 8;
    leaf.nearMin = float(leaves);
    leaf.quad[0] = leaf.quad[1] = -0.5f;
    leaf.quad[2] = leaf.quad[3] = 0.5f;
    MomListDesc list;
    list.listId = 1;
    if (motion) {
        MotionParams sin;
        sin.period[0] = 120.0f;
        sin.endA[0][0] = -2.0f;
        sin.endB[0][0] = 2.0f;
        MotionParams add;
        add.vector[2] = 3.0f;
        MotionParams goal;
        MotionGoalItem a, b;
        a.value[0] = a.value[1] = a.value[2] = 2.0f;
        a.duration[0] = 60.0f;
        b.value[0] = b.value[1] = b.value[2] = 0.5f;
        b.duration[0] = 60.0f;
        b.interpolation = 1;
        goal.items = {a, b};
        list.moms = {paramMom(motionId(MotionFamily::kTRANSLATE, MotionKind::kSIN),
                              motionBlock(MotionFamily::kTRANSLATE, MotionKind::kSIN, sin)),
                     paramMom(motionId(MotionFamily::kROTATE, MotionKind::kADD),
                              motionBlock(MotionFamily::kROTATE, MotionKind::kADD, add)),
                     paramMom(motionId(MotionFamily::kSCALE, MotionKind::kGOAL),
                              motionBlock(MotionFamily::kSCALE, MotionKind::kGOAL, goal))};
        ColorParams colour;
        colour.period[0] = 90.0f;
        for (auto& c : colour.crest)
            c[0] = 1.0f;
        list.moms.push_back(paramMom(201, colorBlock(201, colour)));
        SendParams send;
        send.rate[0] = 0.01f;
        list.moms.push_back(paramMom(700, sendBlock(700, send)));
        list.moms.push_back(paramMom(303, uvBlock(303, UvParams{})));
    } else {
        for (int i = 0; i < 5; ++i)
            list.moms.push_back(movingMomDesc(1e-4f, 2e-4f, 0.0f, 1e6f, 1.0f, 0.5f));
    }
    leaf.momLists = {list};
    BranchDesc branch;
    branch.flags = 0x01;
    branch.branchId = 1;
    branch.leaves = {leaf};
    TrunkDesc trunk;
    trunk.branches = {branch};
    VldDesc desc;
    desc.trunks = {trunk};
    return writePlayingVld(desc, LeafMaking{});
}

void appendMotionSeeds(std::vector<Variant>& out)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = 3e38f;
    const char* families[] = {"translate", "rotate", "scale"};
    const char* kinds[] = {"normal",     "add",          "accel",    "random_normal",
                           "random_add", "random_accel", "sin",      "random_sin",
                           "goal",       "spline",       "add_goal", "random_goal"};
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
            out.push_back(
                {name, moduleFuzzInput(id, 8, 0x0201'0000u, motionBlock(family, kind, p))});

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
            out.push_back({name + "_wild",
                           moduleFuzzInput(id, 8, 0x7F00'0000u, motionBlock(family, kind, w))});
        }
    }
    // Colours: each member, and wild ones (NaN, huge and zero durations, bad modes and sources,
    // control arguments selecting every channel).
    for (uint32_t id = 200; id <= 206; ++id) {
        ColorParams p;
        p.crest[0][1] = 1;
        p.trough[3][1] = 0.5f;
        for (int ch = 0; ch < 4; ++ch)
            p.keys[ch] = {ColorGoalKey{{0.5f, 1}, ch % 3, {10, 20}, {2, 3}, 1, 1, 1},
                          ColorGoalKey{{1, 0}, 1, {0, 0}, {1, 1}, 0, 1, 0}};
        p.table = {{5, {1, 0, 0, 1}}, {15, {0, 0, 1, 1}}};
        const std::string name = "colour_" + std::to_string(id);
        out.push_back({name, moduleFuzzInput(id, 8, 0x0F01'0000u, colorBlock(id, p))});
        ColorParams w = p;
        w.period[0] = 0;
        w.period[1] = nan;
        w.phase[0] = huge;
        w.source = -3;
        w.blend = 9;
        w.target = 1;
        for (auto& keys : w.keys)
            for (auto& k : keys) {
                k.duration[0] = k.duration[1] = 0;
                k.goal[0] = nan;
                k.curve = 11;
                k.jump = 1 << 20;
            }
        w.table = {{nan, {huge, 0, 0, 1}}, {nan, {0, 0, 0, 0}}, {3, {0, 1, 0, 1}}};
        out.push_back({name + "_wild", moduleFuzzInput(id, 8, 0x0F00'0000u, colorBlock(id, w))});
    }
    // UV: each member, and wild ones.
    for (uint32_t id = 300; id <= 303; ++id) {
        UvParams p;
        p.curveU = {{0, 90, 0.01f}, {90, 180, 0.002f}};
        p.curveV = {{0, 45, 0.02f}};
        p.speed[0] = 0.25f;
        p.endsU[1] = 1;
        const std::string name = "uv_" + std::to_string(id);
        out.push_back({name, moduleFuzzInput(id, 8, 0, uvBlock(id, p))});
        UvParams w = p;
        w.direction[0] = nan;
        w.curveU = {{nan, huge, huge}, {-huge, 0, 1}};
        w.speed[0] = huge;
        w.speed[1] = nan;
        w.period = 0;
        w.phase = huge;
        w.surface = 9;
        w.counter = 5;
        w.corners = 1;
        out.push_back({name + "_wild", moduleFuzzInput(id, 0, 0, uvBlock(id, w))});
    }
    // Senders: each member on a leaf whose chain has no receiver (the fuzz layout holds one
    // module), and wild ones.
    for (uint32_t id = 700; id <= 712; ++id) {
        SendParams p;
        p.channels = {0, 1, 7};
        p.rate[1] = 2;
        p.limitMode = id % 3;
        p.limit[1] = 5;
        p.keys = {ColorGoalKey{{1, 2}, 1, {4, 6}, {2, 2}, 1, 1, 1}, ColorGoalKey{}};
        p.spline = {{2, 0}, {3, 1}, {0, 5}};
        const std::string name = "send_" + std::to_string(id);
        out.push_back({name, moduleFuzzInput(id, 8, 0x0101'0000u, sendBlock(id, p))});
        SendParams w = p;
        w.channels = {0xFFFFFFFFu};
        w.rate[0] = nan;
        w.period[0] = 0;
        w.phase[1] = huge;
        w.limitMode = 2;
        w.limit[0] = w.limit[1] = 1;
        w.source = 3;
        for (auto& k : w.keys)
            k.duration[0] = k.duration[1] = 0;
        w.spline[1].next = nan;
        out.push_back({name + "_wild", moduleFuzzInput(id, 8, 0x7F00'0000u, sendBlock(id, w))});
    }
    // Texture timelines and the easy pattern, and wild ones.
    for (uint32_t id : {250u, 251u, 255u}) {
        const std::vector<TextureFrame> frames = {{2, 0, 0, 4, 0, 5}, {3, 0, 1, 2, 2, 3}};
        const std::string name = "texture_" + std::to_string(id);
        out.push_back({name, moduleFuzzInput(id, 8, 0, textureTimelineBlock(frames, 1, 1))});
        const std::vector<TextureFrame> wild = {
            {nan, 7, -1, 0, -3, 1 << 30}, {0, 0, 99, 1, 0, 0}, {-2, -1, 0, -5, 0, -7}};
        out.push_back(
            {name + "_wild", moduleFuzzInput(id, 8, 0, textureTimelineBlock(wild, 1, 1))});
    }
    for (uint32_t direction : {0u, 1u, 5u}) {
        TexturePatternEasy e;
        e.first = 6;
        e.last = 1;
        e.rows = 2;
        e.direction = direction;
        e.randomStart = 1;
        out.push_back({"texture_254_" + std::to_string(direction),
                       moduleFuzzInput(254, 8, 0, texturePatternEasyBlock(e))});
    }
    out.push_back(
        {"texture_253",
         moduleFuzzInput(253, 8, 0, ParamBlock{}.f(0.25f).s(0).s(0).s(1).s(1).u(1).u(1))});
    out.push_back(
        {"texture_253_wild",
         moduleFuzzInput(253, 8, 0, ParamBlock{}.f(0.0001f).s(0).s(1).s(1).s(0).u(1).u(1))});
    TexturePatternEasy tiny;
    tiny.timePerCell = 0.0001f;
    tiny.columns = 46341; // a grid of more cells than 32 bits count
    tiny.last = 2000000000;
    out.push_back({"texture_254_wild", moduleFuzzInput(254, 8, 0, texturePatternEasyBlock(tiny))});
    // Placement: fans (an arc across the 32-bit range, a bad axis), lines, locations.
    out.push_back({"place_fan", moduleFuzzInput(60, 8, 0, ParamBlock{}.u(1).s(0).s(0).f(3).u(1))});
    out.push_back({"place_fan_wild", moduleFuzzInput(60, 8, 0,
                                                     ParamBlock{}
                                                         .u(9)
                                                         .s(std::numeric_limits<int32_t>::min())
                                                         .s(std::numeric_limits<int32_t>::max())
                                                         .f(nan)
                                                         .u(0))});
    out.push_back({"place_line", moduleFuzzInput(61, 8, 0, floats({-1, 0, 0, 1, huge, nan}))});
    for (uint32_t selection : {0u, 1u, 4u, 9u}) {
        std::vector<ParamBlock> items = {floats({1, 2, 3, 90, 0, 45, 1, 1, 1}),
                                         floats({nan, huge, 0, huge, nan, 0, 0, -1, huge})};
        ParamBlock b;
        b.ptr(countedList(items)).u(selection);
        out.push_back({"place_select_" + std::to_string(selection), moduleFuzzInput(62, 8, 0, b)});
    }
    out.push_back({"detach_coordinate", moduleFuzzInput(602, 8, 0, ParamBlock{}.f(3).u(0))});
    out.push_back(
        {"detach_coordinate_wild", moduleFuzzInput(602, 8, 0, ParamBlock{}.f(nan).u(77))});
    // Camera: each mode, and turns with NaN and huge distances.
    for (uint32_t id : {450u, 451u, 452u})
        for (int32_t mode : {0, 1})
            out.push_back({"camera_" + std::to_string(id) + "_" + std::to_string(mode),
                           moduleFuzzInput(id, 8, 0, ParamBlock{}.s(mode))});
    out.push_back({"camera_550", moduleFuzzInput(550, 8, 0, ParamBlock{})});
    for (int32_t mode : {0, 1, 2, 7})
        out.push_back({"camera_turn_" + std::to_string(mode),
                       moduleFuzzInput(
                           150, 8, 0, ParamBlock{}.s(mode).f(mode == 2 ? nan : huge).s(mode - 1))});
    // Polygons: open, closed, counted, every up direction and facing, and degenerate vertices.
    for (uint32_t up = 0; up <= 6; up += 3) {
        std::vector<ParamBlock> vertices = {ParamBlock{}.f(0).f(0).f(0).s(3).u(1),
                                            ParamBlock{}.f(10).f(0).f(0).s(-2).u(2),
                                            ParamBlock{}.f(10).f(0).f(10).s(0).u(3),
                                            ParamBlock{}.f(nan).f(huge).f(0).s(1 << 30).u(9)};
        ParamBlock b;
        b.u(up % 2).u(up / 3 % 2).u(up).ptr(countedList(vertices));
        out.push_back({"place_polygon_" + std::to_string(up), moduleFuzzInput(63, 8, 0, b)});
    }
    // Notices: by frame with each repeat kind, by motion (no model follows in the fuzz layout).
    for (int32_t repeats : {0, 2, -1, -5}) {
        std::vector<ParamBlock> items = {ParamBlock{}.f(3).f(huge).f(nan).u(0),
                                         ParamBlock{}.f(0).f(1).f(2).u(9),
                                         ParamBlock{}.f(-4).f(1).f(2).u(1)};
        ParamBlock b;
        b.s(repeats).ptr(countedList(items));
        out.push_back(
            {"notice_frame_" + std::to_string(repeats + 5), moduleFuzzInput(606, 8, 0, b)});
    }
    {
        ParamBlock b;
        b.ptr(countedList({floats({59, 1, 2}), floats({nan, huge, -huge})}));
        out.push_back({"notice_motion", moduleFuzzInput(603, 8, 0, b)});
        ParamBlock nm;
        nm.ptr(countedList({floats({-1, 0, 1, 2, 3, 90, 0, 0, 1, 1, 1}),
                            floats({nan, huge, nan, 0, 0, huge, 0, 0, 0, 0, 0})}));
        out.push_back({"notice_node", moduleFuzzInput(604, 8, 0, nm)});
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
    out.push_back(
        {"motion_goal_tiny_cycle",
         moduleFuzzInput(8, 8, 0, motionBlock(MotionFamily::kTRANSLATE, MotionKind::kGOAL, late))});
}

} // namespace layoutgen
