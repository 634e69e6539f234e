#pragma once
// The translate members of the value-motion kinds: every frame each moves its leaf's matrix by a
// vector, applied by the record's TRANS_VEC_TYPE (the goal members by their items' position
// kinds). Ids 0 to 11; the kinds themselves are in VlmMotion.h. The Spline member follows a key
// spline through the record's keys. Main thread only.
#include <cstdint>
#include <memory>

#include "layout/adaptor/ZrInterpolation.h"
#include "layout/momentum/VlmMotion.h"

struct VlmTranslateFamily
{
    static constexpr uint32_t kTAIL_WORDS[2] = {2, 2}; // TRANS_VEC_TYPE, draw argument
    static constexpr float kNEUTRAL = 0.0f;
    static constexpr bool kADD_INTEGRATES = false;
    static constexpr bool kACCEL_INTEGRATES = false;
    static constexpr bool kNORMAL_IN_EXEC = true;
    static constexpr bool kGOAL_POSITIONS = true;
    static constexpr bool kGOAL_RESTARTS = false;
    static constexpr bool kDISABLED_GOAL_APPLIES = false;
    static constexpr bool kANGLES = false;
    static constexpr bool kUNIFORM = false;
    static constexpr bool kTRANS_TYPE = true;

    static void apply(VlmMotionBase& m, ZrMatrix* matrix);
    // Position kind 0 (and every AddGoal) offsets along the matrix's axes; others set its
    // translation.
    static void applyGoal(VlmGoalBase& m, ZrMatrix* matrix, bool addGoal);
    static const VlmGoalOps& goalOps();
};

using VlmTranslateGoal = VlmGoalKind<VlmTranslateFamily, VlmGoalMode::kGOAL>;
using VlmTranslateAddGoal = VlmGoalKind<VlmTranslateFamily, VlmGoalMode::kADD_GOAL>;
using VlmTranslateRandomGoal = VlmGoalKind<VlmTranslateFamily, VlmGoalMode::kRANDOM_GOAL>;

#define VLM_TRANSLATE_CLASS(Class, Kind, Id)                                                       \
    class Class final : public Kind                                                                \
    {                                                                                              \
    public:                                                                                        \
        VLM_MOTION_CLASS(Class, Kind, Id)                                                          \
    };

VLM_TRANSLATE_CLASS(_vlmTranslateNormal, VlmNormal<VlmTranslateFamily>, 0)
VLM_TRANSLATE_CLASS(_vlmTranslateAdd, VlmAdd<VlmTranslateFamily>, 1)
VLM_TRANSLATE_CLASS(_vlmTranslateAccel, VlmAccel<VlmTranslateFamily>, 2)
VLM_TRANSLATE_CLASS(_vlmTranslateRandomNormal, VlmRandomNormal<VlmTranslateFamily>, 3)
VLM_TRANSLATE_CLASS(_vlmTranslateRandomAdd, VlmRandomAdd<VlmTranslateFamily>, 4)
VLM_TRANSLATE_CLASS(_vlmTranslateRandomAccel, VlmRandomAccel<VlmTranslateFamily>, 5)
VLM_TRANSLATE_CLASS(_vlmTranslateSin, VlmSin<VlmTranslateFamily>, 6)
VLM_TRANSLATE_CLASS(_vlmTranslateRandomSin, VlmRandomSin<VlmTranslateFamily>, 7)
VLM_TRANSLATE_CLASS(_vlmTranslateGoal, VlmTranslateGoal, 8)
VLM_TRANSLATE_CLASS(_vlmTranslateAddGoal, VlmTranslateAddGoal, 10)
VLM_TRANSLATE_CLASS(_vlmTranslateRandomGoal, VlmTranslateRandomGoal, 11)

// Spline (id 9): [key list][GT_COUNTER][coordinate kind][draw argument]; a key is [time since the
// previous key][x, y, z][tension, continuity, bias, ease to, ease from]. Fewer than two keys
// disable it for good.
class _vlmTranslateSpline final : public VlmMotion<VlmTranslateFamily>
{
public:
    static constexpr uint32_t kPARAM_WORDS = 4;
    static constexpr uint32_t kKEY_WORDS = 9;
    static uint32_t GetId() { return 9; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
    {
        return VlkMomCreate<_vlmTranslateSpline>(t, b, l);
    }
    _vlmTranslateSpline(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l);

    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;
    void Exec(ZrMatrix* matrix, float step) override;
    void Draw(ZrMatrix* matrix, float step) override;

    VlmList _keys;
    ZrInterpolationKBSpline _spline;
    ZrMatrix _debugMatrix;
    float _length = 0.0f; // the sum of the keys' times
};
