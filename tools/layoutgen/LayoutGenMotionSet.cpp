/*
 * Serialises the parameter record of module 500 and uses it for one drawing fixture and a group of
 * fuzz inputs. motionSetBlock fixes the order of the fields; the fixture and the seeds go through
 * it, except two damaged seeds that spell out their words by hand. The fixture refers to its
 * resources by slot number, so its layout has to be paired with the vector from
 * motionSetResources. No state is kept between calls, and the seed writer only appends to the
 * caller's vector.
 */
#include "tools/layoutgen/LayoutGenMotionSet.h"

#include <limits>
#include <string>

#include "tools/layoutgen/LayoutGenModuleFixtures.h"
#include "tools/layoutgen/LayoutGenPlaySeeds.h"
#include "tools/scenegen/SceneGenModels.h"

namespace layoutgen {

// A field is identified by its place alone: nine entries, the sixth a pointer to the motion list,
// and eleven words per motion. Adding or swapping a call moves what follows, and the hand-written
// record at the end of appendMotionSetSeeds must then change too.
ParamBlock motionSetBlock(const MotionSetParams& p)
{
    std::vector<ParamBlock> infos;
    for (const MotionSetInfo& m : p.motions) {
        ParamBlock b;
        b.s(m.resource).f(m.speed).f(m.start).f(m.end).s(m.loops).s(m.kindValue);
        b.u(m.timeBase).u(m.countElapsed).f(m.loopHold).f(m.endHold).u(m.loopFromStart);
        infos.push_back(b);
    }
    ParamBlock block;
    block.u(p.mode).s(p.repeats).u(p.source).u(p.link).f(p.linkDuration);
    // With no motions the sixth entry itself is null. countedList would give a pointer to a list
    // of count 0 instead, which is a different record.
    if (infos.empty())
        block.null();
    else
        block.ptr(countedList(infos));
    block.u(p.report).s(p.user[0]).s(p.user[1]);
    return block;
}

std::vector<ResourceDesc> motionSetResources()
{
    // The base vector fills slots 0 to 2, so the two entries appended here land on 3 and 4, as the
    // slot constants say. One more resource in moduleResources would shift both.
    std::vector<ResourceDesc> out = moduleResources();
    out.push_back({"lift", motionStream("lift", 30, {{"bone0", 1, 0.0f, 4.0f}}), 603});
    out.push_back(
        {"mover", scenegen::writeScene(scenegen::boneQuadModel("mover", 1.0f, 0xFFFFFFFFu)), 604});
    return out;
}

Bytes motionSetFixtureVld()
{
    MotionSetParams p;
    p.report = 1;
    p.user[0] = 11;
    p.user[1] = 22;
    MotionSetInfo slide, lift;
    // This indexes the leaf's list 1, not the resource slots: slide keeps 0, lift takes 1, and
    // list 1 below maps that to slot 3. It must be set before the next line copies both entries.
    lift.resource = 1;
    p.motions = {slide, lift};
    LeafDesc leaf;
    leaf.kind = 0;
    leaf.nearMin = 1.0f;
    leaf.lists[0] = {int32_t(kMOTION_SET_SLOT_MODEL)};
    leaf.lists[1] = {int32_t(kMODULE_SLOT_MOTION), int32_t(kMOTION_SET_SLOT_LIFT)};
    MomListDesc list;
    list.listId = 1;
    list.moms = {paramMom(500, motionSetBlock(p))};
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

void appendMotionSetSeeds(std::vector<Variant>& out)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Finite, but close to the float maximum of about 3.4e38, so doubling it already gives
    // infinity.
    const float huge = 3e38f;
    // The fuzz leaf of kinds 0, 5, 6 and 7 lists the modules' motion as entry 0 of list 1 (and
    // of list 2 on a model leaf); list 0 is empty.
    const uint32_t kinds[] = {0, 5, 6, 7};
    for (uint32_t mode = 0; mode < 3; ++mode) {
        for (uint32_t kind : kinds) {
            MotionSetParams p;
            p.mode = mode;
            p.repeats = 1;
            p.source = mode;
            p.link = 1;
            p.report = 1;
            MotionSetInfo forwards, backwards, looping;
            forwards.loops = 1;
            forwards.endHold = 2;
            backwards.speed = -2;
            backwards.kindValue = kind == 0 ? 0 : 1;
            // The endless entry stands last, behind the two finite ones, and loops over frames 10
            // to 20 only. All three keep resource 0, the one motion the fuzz leaf lists.
            looping.loops = -1;
            looping.timeBase = 1;
            looping.countElapsed = 1;
            looping.loopHold = 1;
            looping.loopFromStart = 1;
            looping.start = 10;
            looping.end = 20;
            p.motions = {forwards, backwards, looping};
            // Control kind 0 (flags' bits 16 to 23) jumps to entry 2 (bits 24 to 31).
            out.push_back({"motion_set_" + std::to_string(mode) + "_kind" + std::to_string(kind),
                           moduleFuzzInput(500, kind, 0x0200'0000u, motionSetBlock(p))});
        }
    }
    // Wild: NaN and huge frames, speeds and holds, huge loop counts, spans of 0, resource
    // indices outside the lists, a morph entry, elapsed loops of an endless motion, a frame
    // set by a control call.
    MotionSetParams w;
    // Outside the modes 0 to 2 that the seeds above cover.
    w.mode = 7;
    w.repeats = -1;
    w.source = 9;
    w.link = 1;
    w.linkDuration = 0.0f;
    w.report = 1;
    MotionSetInfo a, b, c, d, e;
    a.speed = nan;
    a.start = huge;
    a.end = nan;
    // One more than this no longer fits a signed 32-bit loop counter.
    a.loops = std::numeric_limits<int32_t>::max();
    a.timeBase = 3;
    a.countElapsed = 1;
    b.speed = huge;
    b.start = 5;
    // Equal to start, so the endless loop covers a span of 0 frames at a huge speed.
    b.end = 5;
    b.loops = -1;
    b.timeBase = 2;
    b.countElapsed = 1;
    c.resource = 7;
    d.resource = -3;
    d.kindValue = 1;
    e.speed = -huge;
    e.loopHold = huge;
    e.endHold = nan;
    e.timeBase = 77;
    w.motions = {a, b, c, d, e};
    // By the packing described above, 0x0101'0000 is control kind 1 with value 1.
    for (uint32_t kind : kinds)
        out.push_back({"motion_set_wild_kind" + std::to_string(kind),
                       moduleFuzzInput(500, kind, 0x0101'0000u, motionSetBlock(w))});
    MotionSetParams none;
    out.push_back({"motion_set_empty", moduleFuzzInput(500, 0, 0, motionSetBlock(none))});
    // A short record, and a list count far beyond the chunk.
    out.push_back({"motion_set_short", moduleFuzzInput(500, 0, 0, ParamBlock{}.u(0).s(0).u(0))});
    // The record has its nine entries in motionSetBlock's order, so just the list is bad: it
    // claims 0x7FFFFFFF items and has a plain 0 where countedList puts the array pointer.
    out.push_back(
        {"motion_set_huge_count", moduleFuzzInput(500, 6, 0,
                                                  ParamBlock{}
                                                      .u(1)
                                                      .s(0)
                                                      .u(2)
                                                      .u(0)
                                                      .f(1)
                                                      .ptr(ParamBlock{}.u(0x7FFFFFFFu).u(0))
                                                      .u(1)
                                                      .s(0)
                                                      .s(0))});
}

} // namespace layoutgen
