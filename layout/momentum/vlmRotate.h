#pragma once
// The rotate members of the value-motion kinds: every frame each turns its leaf's matrix by a
// rotation of three 16-bit angles (ZrMatrixRotate: z, then y, then x). Ids 20 to 30; the kinds
// are in VlmMotion.h. Where the translate twins recompute, Add and Accel integrate truncated
// frame angles; Goal reloads its list at every window entry and keeps its last rotation when
// disabled. No draw hooks. Main thread only.
#include <cstdint>

#include "layout/momentum/VlmMotion.h"

struct VlmRotateFamily
{
    static constexpr uint32_t kTAIL_WORDS[2] = {0, 0};
    static constexpr float kNEUTRAL = 0.0f;
    static constexpr bool kADD_INTEGRATES = true;
    static constexpr bool kACCEL_INTEGRATES = true;
    static constexpr bool kNORMAL_IN_EXEC = false;
    static constexpr bool kGOAL_POSITIONS = false;
    static constexpr bool kGOAL_RESTARTS = true;
    static constexpr bool kDISABLED_GOAL_APPLIES = true;
    static constexpr bool kANGLES = true;
    static constexpr bool kUNIFORM = false;
    static constexpr bool kTRANS_TYPE = false;

    static void apply(VlmMotionBase& m, ZrMatrix* matrix);
    static void applyGoal(VlmGoalBase& m, ZrMatrix* matrix, bool addGoal);
    static const VlmGoalOps& goalOps();
};

#define VLM_ROTATE_CLASS(Class, Kind, Id)                                                          \
    class Class final : public Kind                                                                \
    {                                                                                              \
    public:                                                                                        \
        VLM_MOTION_CLASS(Class, Kind, Id)                                                          \
    };

VLM_ROTATE_CLASS(_vlmRotateNormal, VlmNormal<VlmRotateFamily>, 20)
VLM_ROTATE_CLASS(_vlmRotateAdd, VlmAdd<VlmRotateFamily>, 21)
VLM_ROTATE_CLASS(_vlmRotateAccel, VlmAccel<VlmRotateFamily>, 22)
VLM_ROTATE_CLASS(_vlmRotateRandomNormal, VlmRandomNormal<VlmRotateFamily>, 23)
VLM_ROTATE_CLASS(_vlmRotateRandomAdd, VlmRandomAdd<VlmRotateFamily>, 24)
VLM_ROTATE_CLASS(_vlmRotateRandomAccel, VlmRandomAccel<VlmRotateFamily>, 25)
VLM_ROTATE_CLASS(_vlmRotateSin, VlmSin<VlmRotateFamily>, 26)
VLM_ROTATE_CLASS(_vlmRotateRandomSin, VlmRandomSin<VlmRotateFamily>, 27)
using VlmRotateGoal = VlmGoalKind<VlmRotateFamily, VlmGoalMode::kGOAL>;
using VlmRotateRandomGoal = VlmGoalKind<VlmRotateFamily, VlmGoalMode::kRANDOM_GOAL>;
using VlmRotateAddGoal = VlmGoalKind<VlmRotateFamily, VlmGoalMode::kADD_GOAL>;
VLM_ROTATE_CLASS(_vlmRotateGoal, VlmRotateGoal, 28)
VLM_ROTATE_CLASS(_vlmRotateRandomGoal, VlmRotateRandomGoal, 29)
VLM_ROTATE_CLASS(_vlmRotateAddGoal, VlmRotateAddGoal, 30)
