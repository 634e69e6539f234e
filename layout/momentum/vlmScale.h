#pragma once
// The scale members of the value-motion kinds: every frame each scales its leaf's matrix along
// its own axes (ZrMatrixScale; the position stays). Ids 40 to 50; the kinds are in VlmMotion.h.
// The neutral value is 1 (Add and Accel grow from it), the random members may draw one factor
// for all three axes, Goal reloads its list at every window entry, and AddGoal integrates its
// factors from 0. No draw hooks. Main thread only.
#include <cstdint>

#include "layout/momentum/VlmMotion.h"

struct VlmScaleFamily
{
    static constexpr uint32_t kTAIL_WORDS[2] = {0, 1}; // random members: uniform
    static constexpr float kNEUTRAL = 1.0f;
    static constexpr bool kADD_INTEGRATES = false;
    static constexpr bool kACCEL_INTEGRATES = false;
    static constexpr bool kNORMAL_IN_EXEC = false;
    static constexpr bool kGOAL_POSITIONS = false;
    static constexpr bool kGOAL_RESTARTS = true;
    static constexpr bool kDISABLED_GOAL_APPLIES = false;
    static constexpr bool kANGLES = false;
    static constexpr bool kUNIFORM = true;
    static constexpr bool kTRANS_TYPE = false;

    static void apply(VlmMotionBase& m, ZrMatrix* matrix);
    static void applyGoal(VlmGoalBase& m, ZrMatrix* matrix, bool addGoal);
    static const VlmGoalOps& goalOps();
};

#define VLM_SCALE_CLASS(Class, Kind, Id)                                                           \
    class Class final : public Kind                                                                \
    {                                                                                              \
    public:                                                                                        \
        VLM_MOTION_CLASS(Class, Kind, Id)                                                          \
    };

VLM_SCALE_CLASS(_vlmScaleNormal, VlmNormal<VlmScaleFamily>, 40)
VLM_SCALE_CLASS(_vlmScaleAdd, VlmAdd<VlmScaleFamily>, 41)
VLM_SCALE_CLASS(_vlmScaleAccel, VlmAccel<VlmScaleFamily>, 42)
VLM_SCALE_CLASS(_vlmScaleRandomNormal, VlmRandomNormal<VlmScaleFamily>, 43)
VLM_SCALE_CLASS(_vlmScaleRandomAdd, VlmRandomAdd<VlmScaleFamily>, 44)
VLM_SCALE_CLASS(_vlmScaleRandomAccel, VlmRandomAccel<VlmScaleFamily>, 45)
VLM_SCALE_CLASS(_vlmScaleSin, VlmSin<VlmScaleFamily>, 46)
VLM_SCALE_CLASS(_vlmScaleRandomSin, VlmRandomSin<VlmScaleFamily>, 47)
using VlmScaleGoal = VlmGoalKind<VlmScaleFamily, VlmGoalMode::kGOAL>;
using VlmScaleRandomGoal = VlmGoalKind<VlmScaleFamily, VlmGoalMode::kRANDOM_GOAL>;
using VlmScaleAddGoal = VlmGoalKind<VlmScaleFamily, VlmGoalMode::kADD_GOAL>;
VLM_SCALE_CLASS(_vlmScaleGoal, VlmScaleGoal, 48)
VLM_SCALE_CLASS(_vlmScaleRandomGoal, VlmScaleRandomGoal, 49)
VLM_SCALE_CLASS(_vlmScaleAddGoal, VlmScaleAddGoal, 50)
