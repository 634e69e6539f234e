/*
 * Eases the translation part of the leaf's matrix from a stored start point to a goal. The first
 * step records the start; later steps notice a changed goal index, restart the clock, turn it into
 * a progress value and blend the two points. On arrival the goal becomes the start of the next
 * move.
 */
#include "ui/modules/vlmTranslateSoft.h"

#include <cmath>

_vlkMomBase* _vlmTranslateSoft::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                      _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmTranslateSoft>(trunk, branch, leaf);
}

_vlmTranslateSoft::_vlmTranslateSoft(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                     _vlkLeafStatus* leaf)
    : cVlmGameMom(trunk, branch, leaf, kFOUND)
{}

float _vlmTranslateSoft::Trangit(int32_t curve, float t, float T, float power)
{
    if (std::fabs(T) < kVLM_EPSILON)
        return 1.0f;
    float r;
    switch (curve) {
    case 0:
        r = t / T;
        break;
    case 1: {
        // The floor at 0 keeps a late t from raising a negative base to a power. With T = 2, t = 1
        // and power 2 this curve gives 0.75 and the next one 0.25.
        const float rest = (T - t) / T;
        r = 1.0f - std::pow(rest > 0.0f ? rest : 0.0f, power);
        break;
    }
    case 2:
        r = std::pow(t / T, power);
        break;
    default:
        return t / T;
    }
    return r < 0.0f ? 0.0f : r > 1.0f ? 1.0f : r;
}

void _vlmTranslateSoft::ExecCalling1st(ZrMatrix* matrix, float)
{
    setActive(true);
    if (matrix) {
        start[0] = matrix->m[0][3];
        start[1] = matrix->m[1][3];
        start[2] = matrix->m[2][3];
    }
}

void _vlmTranslateSoft::ExecCallingNow(ZrMatrix* matrix, float step)
{
    const VlkMomParamView& p = param();
    const int32_t goal = p.s32(kGOAL);
    const VlmList goals = VlmList::at(p, kGOAL_LIST);
    if (goal != lastGoal) {
        lastGoal = goal;
        if (goal >= 0 && uint32_t(goal) < goals.count() && goals.item<float>(uint32_t(goal), 3)) {
            _validGoal = goal;
            elapsed = 0.0f;
        }
    }
    const float* g = _validGoal >= 0 ? goals.item<float>(uint32_t(_validGoal), 3) : nullptr;
    if (!g || !matrix)
        return;
    float target[3];
    // The goal is a point in the matrix's own space, so it is carried through the incoming matrix
    // again at each step and follows any change of it.
    for (int r = 0; r < 3; ++r)
        target[r] = matrix->m[r][0] * g[0] + matrix->m[r][1] * g[1] + matrix->m[r][2] * g[2]
                    + matrix->m[r][3];
    const float r = Trangit(p.s32(kCURVE), elapsed, p.f32(kDURATION), p.f32(kPOWER));
    for (int k = 0; k < 3; ++k)
        matrix->m[k][3] = start[k] + (target[k] - start[k]) * r;
    if (r >= 1.0f)
        for (int k = 0; k < 3; ++k)
            start[k] = target[k];
    elapsed += step;
}

void _vlmTranslateSoft::ExecCallingAfter(ZrMatrix*, float)
{
    deactivateUnlessKept();
}

void _vlmTranslateSoft::Exec(ZrMatrix*, float) {}
