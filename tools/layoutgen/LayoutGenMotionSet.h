#pragma once
// layoutgen: the motion set module (500): its record with the fields by name, the resources and
// the layout of its drawing fixture, and its fuzz seeds.
//
//     layoutgen::MotionSetParams p;
//     p.motions = {layoutgen::MotionSetInfo{}};       // list entry 0, played once forwards
//     layoutgen::MomDesc m = layoutgen::paramMom(500, layoutgen::motionSetBlock(p));
#include <cstdint>
#include <vector>

#include "tools/layoutgen/LayoutGen.h"
#include "tools/layoutgen/LayoutGenParams.h"

namespace layoutgen {

struct MotionSetInfo
{
    int32_t resource = 0; // index into the leaf's motion list (list 1; morphs list 2)
    float speed = 1.0f;
    float start = -1.0f, end = -1.0f; // negative: the motion's first / last frame
    int32_t loops = 0;                // negative endless
    int32_t kindValue = 0;
    uint32_t timeBase = 0; // 0 none, else a GT_COUNTER
    uint32_t countElapsed = 0;
    float loopHold = 0.0f, endHold = 0.0f;
    uint32_t loopFromStart = 0;
};
struct MotionSetParams
{
    uint32_t mode = 0; // 0 sequential, 1 random, 2 random once
    int32_t repeats = 0;
    uint32_t source = 0;
    uint32_t link = 0;
    float linkDuration = 10.0f;
    std::vector<MotionSetInfo> motions;
    uint32_t report = 0;
    int32_t user[2] = {0, 0};
};
ParamBlock motionSetBlock(const MotionSetParams& p);

// The fixture's resources: moduleResources(), then slot 3 (virtual id 603) the motion "lift"
// (30 frames, bone0's y from 0 to 4) and slot 4 (604) the model "mover": a white 2 x 2 quad on
// bone 0 (scenegen::boneQuadModel). moduleResources' slot 2 is the motion "slide" (60 frames,
// bone0's x from 0 to 6).
constexpr uint32_t kMOTION_SET_SLOT_LIFT = 3;
constexpr uint32_t kMOTION_SET_SLOT_MODEL = 4;
std::vector<ResourceDesc> motionSetResources();

// One trunk, one branch, one model leaf on "mover" with the motions "slide" and "lift" (list 1
// entries 0 and 1) and a motion set playing slide then lift once each, reporting with user
// values 11 and 22. The quad stands at the origin; at a 1-frame step the set applies frame
// n - 1 of slide in the trunk's frame n (1 to 60), then frame n - 61 of lift (61 to 90), and
// holds lift's frame 29 from then on.
Bytes motionSetFixtureVld();

// Seeds of layout_modules for the set on each leaf kind and damaged records.
void appendMotionSetSeeds(std::vector<Variant>& out);

} // namespace layoutgen
