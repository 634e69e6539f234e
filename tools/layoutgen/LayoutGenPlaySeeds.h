#pragma once
// Layouts that play: leaf controls that make leaves every frame or at an interval, with the test
// modules of LayoutGenModules.h on them, for the layout_play fuzz target's seeds and the trunk
// benchmark. The writer's leaf controls leave their distances at 0, which makes no leaves; these
// layouts switch the distance test off (near distance -1: the near band) and set the interval.
//
//     for (const layoutgen::Variant& v : layoutgen::playSeeds()) { v.name, v.bytes }
//     layoutgen::Bytes vld = layoutgen::leafFieldVld(1000);   // the benchmark's layout
#include <cstdint>
#include <vector>

#include "tools/layoutgen/LayoutGen.h"

namespace layoutgen {

// What a leaf control needs besides its description to make leaves by itself.
struct LeafMaking
{
    float interval = 0.0f;      // frames between batches; 0: one batch at the start
    float nearDistance = -1.0f; // squared; < 0: the distance test off
    float farDistance = 0.0f;
};

// writeVld, then every leaf control of every trunk set to making.
Bytes writePlayingVld(const VldDesc& desc, const LeafMaking& making);

// One trunk, one branch, one textured-quad leaf control that makes `leaves` endless leaves in one
// batch at the start, each with a moving and a (non-drawing) recording module.
Bytes leafFieldVld(uint32_t leaves);

// The layout_play fuzz target's seeds (inputs as fuzzInput builds them): textured quads made every
// 10 frames with life 30 and moved; a chain to a second branch; a hierarchical branch; repeats and
// timed messages; failing modules (unknown, refusing, a short parameter block); a seek-worthy
// trunk with a start delay and a length; each over a bare resource chunk.
std::vector<Variant> playSeeds();

} // namespace layoutgen
