/*
 * Supplies the translation side of the goal motions and a module that moves its leaf along a key
 * spline. The goal functions bring the start and end of a segment into the space its item works
 * in, and applyGoal then adds the result to the matrix or sets it as the position. The spline
 * module builds its curve in the first call, samples it into _result on each step, and changes the
 * matrix in Exec, or in Draw for the two draw kinds.
 */
#include "layout/momentum/vlmTranslate.h"

#include <new>

#include "engine/scene/math/sColor8.h"
#include "layout/VldRecords.h"
#include "layout/adaptor/OvObject3D.h"

namespace {

TzVector motionVector(const float v[3])
{
    return {v[0], v[1], v[2], 0.0f};
}

// The segment's start as seen from its item: a point kept in the leaf's own axes moves into the
// matrix's space when an absolute item follows a local one, and back out the other way.
void translateStart(VlmGoalBase& m, const ZrMatrix* matrix, float out[3])
{
    const bool local = m._item.position == 0;
    TzVector s = motionVector(m._start), r = s;
    // With an unrotated matrix at (10, 0, 0), a local start of (1, 0, 0) becomes (11, 0, 0) for an
    // absolute item, and the inverse brings it back to (1, 0, 0). Between two local or two
    // absolute items the start passes unchanged.
    if (!local && m._prevLocal) {
        ZrMatrixCalcPoint(&r, matrix, &s);
    } else if (local && !m._prevLocal) {
        ZrMatrix inverse;
        ZrMatrixInvert(&inverse, matrix);
        ZrMatrixCalcPoint(&r, &inverse, &s);
    }
    out[0] = r.x;
    out[1] = r.y;
    out[2] = r.z;
}

// The goal by the item's position kind; a node without a model to follow, or a kind outside
// -1 to 2, has none.
bool translateEnd(VlmGoalBase& m, const ZrMatrix* matrix, float out[3])
{
    const TzVector g = motionVector(m._goal);
    TzVector p = g;
    switch (m._item.position) {
    case 0:
    case 1:
        break;
    // The goal is an offset from the matrix's position that ignores its rotation: a matrix at (10,
    // 0, 0) and a goal of (0, 5, 0) give (10, 5, 0) however the matrix is turned.
    case 2: {
        TzVector t;
        ZrMatrixGetTranslate(&t, matrix);
        p = {t.x + g.x, t.y + g.y, t.z + g.z, 0.0f};
        break;
    }
    case -1: {
        const OvObject3D* object = m._pBranchStatus ? m._pBranchStatus->coordObject : nullptr;
        if (!object)
            return false;
        const _vldBranchControl* data = m._pBranchStatus->branchData;
        // In coordinate mode 1 the node is placed by the trunk's matrix, otherwise by the one
        // passed in. When no node results, the function returns false and leaves out untouched.
        const ZrMatrix* base = data && data->coordinateMode == 1 && m._pTrunkStatus
                                   ? &m._pTrunkStatus->coordMatrix
                                   : matrix;
        ZrMatrix node;
        if (!object->GetNodeConverted(&node, base, m._item.node))
            return false;
        ZrMatrixCalcPoint(&p, &node, &g);
        break;
    }
    default:
        return false;
    }
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
    return true;
}

const VlmGoalOps kTRANSLATE_GOAL_OPS = {&translateEnd, &translateStart};

} // namespace

void VlmTranslateFamily::apply(VlmMotionBase& m, ZrMatrix* matrix)
{
    const TzVector v = motionVector(m._result);
    m.CalcTranslateVectorMain(matrix, _vlkMomBase::TRANS_VEC_TYPE(m._type), &v, m._drawArg);
}

void VlmTranslateFamily::applyGoal(VlmGoalBase& m, ZrMatrix* matrix, bool addGoal)
{
    const TzVector v = motionVector(m._result);
    // A local result is a move within the matrix's own axes and adds to it; any other is already a
    // full position and replaces the one there, unless the caller asks for adding.
    if (addGoal || m._item.position == 0)
        ZrMatrixTranslate(matrix, &v, nullptr);
    else
        ZrMatrixSetTranslate(matrix, &v);
}

const VlmGoalOps& VlmTranslateFamily::goalOps()
{
    return kTRANSLATE_GOAL_OPS;
}

// ---- Spline ----

_vlmTranslateSpline::_vlmTranslateSpline(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
    : VlmMotion<VlmTranslateFamily>(t, b, l)
{
    ZrMatrixInit(&_debugMatrix);
    const VlkMomParamView& p = param();
    _keys = VlmList::at(p, 0);
    _counter = p.u32(1);
    const int32_t kind = p.s32(2);
    _drawArg = p.s32(3);
    if (_keys.count() < 2) {
        disableForGood();
        return;
    }
    _execOff = vlm::kEXEC_OFF_PLAIN;
    // The two settings belong together: the state bit keeps Exec from applying the translation,
    // and kDRAW has Draw do it.
    if (kind == TRANS_VEC_DRAW_A || kind == TRANS_VEC_DRAW_B) {
        _state |= vlm::kEXEC_OFF_PLAIN;
        _stateBits |= kDRAW;
    }
    if (IsDebug())
        _stateBits |= kDRAW;
    // Kinds 0 and -1 are mapped to their types; any other value is used as the type without a
    // range check.
    _type = kind == 0    ? uint32_t(TRANS_VEC_WORLD_SET)
            : kind == -1 ? uint32_t(TRANS_VEC_LOCAL)
                         : uint32_t(kind);
}

void _vlmTranslateSpline::ExecCalling1st(ZrMatrix* matrix, float)
{
    if (disabled())
        return;
    const uint32_t n = _keys.count();
    // The key array is needed only while the curve is built and is freed on every way out of this
    // method.
    std::unique_ptr<ZrInterpolationKBSpline::Key[]> keys(new (std::nothrow)
                                                             ZrInterpolationKBSpline::Key[n]);
    if (!keys) {
        setDisabled();
        return;
    }
    float time = 0.0f;
    for (uint32_t i = 0; i < n; ++i) {
        // A key outside the chunk reads as zeros; its time then does not increase and the
        // spline is refused below.
        const uint32_t* w = _keys.itemRef(i).as<uint32_t>(kKEY_WORDS);
        float f[kKEY_WORDS] = {};
        if (w)
            for (uint32_t k = 0; k < kKEY_WORDS; ++k)
                f[k] = VlmWordFloat(w, k);
        // Each key holds the time since the one before, so the times are summed: 0, 10 and 20
        // place the keys at 0, 10 and 30.
        time += f[0];
        ZrInterpolationKBSpline::SetKey(keys[i], time, f[1], f[2], f[3], f[4], f[5], f[6], f[7],
                                        f[8]);
    }
    _length = time;
    // Times that do not increase strictly make no spline: the module stays off this window.
    if (!_spline.Create(keys.get(), n)) {
        setDisabled();
        return;
    }
    if (IsDebug() && matrix) {
        // The debug line is drawn from the matrix as it was at the start, because the leaf's own
        // matrix moves along the curve.
        _debugMatrix = *matrix;
        if (_type == TRANS_VEC_WORLD_ADD)
            ZrMatrixUnitRotate(&_debugMatrix);
    }
    // This comes last, so a start that failed leaves the module disabled and Exec and Draw skip
    // it.
    setActive();
}

void _vlmTranslateSpline::ExecCallingNow(ZrMatrix*, float)
{
    if (disabled())
        return;
    TzVector v = {0.0f, 0.0f, 0.0f, 0.0f};
    // Only _result changes here; the matrix is left to Exec or Draw.
    _spline.GetPosition(v, clock());
    _result[0] = v.x;
    _result[1] = v.y;
    _result[2] = v.z;
}

void _vlmTranslateSpline::Exec(ZrMatrix* matrix, float)
{
    if (!disabled() && active() && !execOff())
        apply(matrix);
}

void _vlmTranslateSpline::Draw(ZrMatrix* matrix, float)
{
    if (disabled() || !active())
        return;
    const TzVector v = motionVector(_result);
    CalcTranslateVectorDraw(matrix, TRANS_VEC_TYPE(_type), &v, _drawArg);
    // The debug line is limited to the two types whose curve is relative to the starting matrix.
    if (IsDebug() && (_type == TRANS_VEC_LOCAL || _type == TRANS_VEC_WORLD_ADD))
        _vlkDebugDrawKBSpline(&_spline, _length, &_debugMatrix, 100,
                              _sSerial::_sColor8(255, 255, 255, 255));
}
