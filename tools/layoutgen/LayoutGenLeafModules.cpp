/*
 * Turns plain parameter structs into the word blocks that module records carry. Each function
 * appends its fields in the fixed order the module reads them, so a reordered call changes the
 * record even though it still compiles. Key lists are built first, one small block per key, then
 * joined by countedList and hung on the record through a pointer word. The material records also
 * carry the two fold words, which foldOf adds. Values go in as given, without range checks, so
 * callers can build odd records on purpose.
 */
#include "tools/layoutgen/LayoutGenLeafModules.h"

namespace layoutgen {

// Appends to the caller's block and returns that same block by reference. The callers return by
// value, so their local block is copied out before it dies.
static ParamBlock& foldOf(ParamBlock& b, const MaterialFold& f)
{
    return b.s(f.target).s(f.blendMode);
}

ParamBlock materialValueBlock(const MaterialValueParams& p)
{
    ParamBlock b;
    b.f(p.value);
    return foldOf(b, p.fold);
}

ParamBlock materialRandomValueBlock(const MaterialRandomValueParams& p)
{
    ParamBlock b;
    b.f(p.min).f(p.max).s(p.randomType);
    return foldOf(b, p.fold);
}

ParamBlock materialSinBlock(const MaterialSinParams& p)
{
    ParamBlock b;
    b.f(p.period).f(p.high).f(p.low).f(p.phase).s(p.clock);
    return foldOf(b, p.fold);
}

ParamBlock materialRandomSinBlock(const MaterialRandomSinParams& p)
{
    ParamBlock b;
    // Each range takes two adjacent words; the defaults give 4 4, 1 1, 0 0, 0 0 ahead of the
    // random type and the clock.
    for (const float* range : {p.period, p.high, p.low, p.phase})
        b.f(range[0]).f(range[1]);
    b.s(p.randomType).s(p.clock);
    return foldOf(b, p.fold);
}

ParamBlock materialGoalBlock(const MaterialGoalParams& p)
{
    std::vector<ParamBlock> keys;
    for (const MaterialGoalKey& k : p.keys)
        keys.push_back(ParamBlock()
                           .f(k.goal)
                           .s(k.curve)
                           .f(k.duration)
                           .f(k.exponent)
                           .s(k.easeIn)
                           .s(k.next)
                           .s(k.jump));
    ParamBlock b;
    b.ptr(countedList(keys)).s(p.clock);
    return foldOf(b, p.fold);
}

ParamBlock materialRandomGoalBlock(const MaterialRandomGoalParams& p)
{
    std::vector<ParamBlock> keys;
    // Nine words a key: goal, duration and exponent are pairs here, and there is no jump word as
    // in the plain goal key.
    for (const MaterialRandomGoalKey& k : p.keys)
        keys.push_back(ParamBlock()
                           .f(k.goal[0])
                           .f(k.goal[1])
                           .s(k.curve)
                           .f(k.duration[0])
                           .f(k.duration[1])
                           .f(k.exponent[0])
                           .f(k.exponent[1])
                           .s(k.easeIn)
                           .s(k.next));
    ParamBlock b;
    b.ptr(countedList(keys)).s(p.randomType).s(p.clock);
    return foldOf(b, p.fold);
}

ParamBlock materialDirBlock(const MaterialDirParams& p)
{
    std::vector<ParamBlock> keys;
    for (const MaterialDirKey& k : p.keys)
        keys.push_back(ParamBlock()
                           .s(k.curve)
                           .f(k.exponent)
                           .s(k.easeIn)
                           .f(k.angle)
                           .f(k.colour[0])
                           .f(k.colour[1])
                           .f(k.colour[2])
                           .f(k.colour[3]));
    ParamBlock b;
    b.f(p.direction[0]).f(p.direction[1]).f(p.direction[2]);
    // The fold comes before the key list in this record: direction in words 0 to 2, fold in 3 and
    // 4, list pointer in 5.
    foldOf(b, p.fold);
    return b.ptr(countedList(keys));
}

ParamBlock uvSetBlock(const UVSetParams& p)
{
    std::vector<ParamBlock> rects, keys;
    for (const UVRect& r : p.rects)
        rects.push_back(ParamBlock().f(r.x).f(r.y).f(r.w).f(r.h).s(r.flipU).s(r.flipV));
    for (const UVKey& k : p.keys)
        keys.push_back(ParamBlock()
                           .s(k.rect)
                           .s(k.interpolation)
                           .f(k.duration)
                           .f(k.exponent)
                           .s(k.easeIn)
                           .s(k.next));
    ParamBlock b;
    // Six plain words, then the rectangle list in word 6 and the key list in word 7; this record
    // has no fold.
    b.s(p.resourceIndex)
        .s(p.textureIndex)
        .s(p.interpolate)
        .f(p.scaleU)
        .f(p.scaleV)
        .s(p.pivot)
        .ptr(countedList(rects))
        .ptr(countedList(keys));
    return b;
}

ParamBlock billboardBlock(const BillboardParams& p)
{
    ParamBlock b;
    b.s(p.turnMode).f(p.cameraDistance).s(p.axis);
    return b;
}

ParamBlock switchBlock(const SwitchParams& p)
{
    std::vector<ParamBlock> keys;
    for (const SwitchKey& k : p.keys) {
        ParamBlock key;
        key.f(k.minDuration).f(k.maxDuration).s(k.curve).f(k.exponent);
        // The weights follow the four fixed words directly, so a key with three weights is seven
        // words long.
        for (int32_t w : k.weights)
            key.s(w);
        keys.push_back(key);
    }
    ParamBlock b;
    b.s(p.keyOrder).ptr(countedList(keys));
    return b;
}

} // namespace layoutgen
