// The rotate and scale families' application: their goal members use start and goal as they are.
#include "layout/momentum/vlmRotate.h"
#include "layout/momentum/vlmScale.h"

namespace {

// Copies the three start values without looking at the matrix.
void plainStart(VlmGoalBase& m, const ZrMatrix*, float out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = m._start[i];
}

// The goal counterpart; the result is true in every case, since copying can't fail.
bool plainEnd(VlmGoalBase& m, const ZrMatrix*, float out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = m._goal[i];
    return true;
}

const VlmGoalOps kPLAIN_GOAL_OPS = {&plainEnd, &plainStart};

} // namespace

// Reads the 16-bit angles in _rotation, whereas the scale family reads the floats in _result.
void VlmRotateFamily::apply(VlmMotionBase& m, ZrMatrix* matrix)
{
    ZrMatrixRotate(matrix, &m._rotation, nullptr);
}

// The AddGoal flag is ignored: all goal modes apply their rotation alike.
void VlmRotateFamily::applyGoal(VlmGoalBase& m, ZrMatrix* matrix, bool)
{
    ZrMatrixRotate(matrix, &m._rotation, nullptr);
}

const VlmGoalOps& VlmRotateFamily::goalOps()
{
    return kPLAIN_GOAL_OPS;
}

void VlmScaleFamily::apply(VlmMotionBase& m, ZrMatrix* matrix)
{
    const TzVector v = {m._result[0], m._result[1], m._result[2], 0.0f};
    ZrMatrixScale(matrix, &v, nullptr);
}

void VlmScaleFamily::applyGoal(VlmGoalBase& m, ZrMatrix* matrix, bool)
{
    // Goal members scale just like the others.
    apply(m, matrix);
}

const VlmGoalOps& VlmScaleFamily::goalOps()
{
    return kPLAIN_GOAL_OPS;
}
