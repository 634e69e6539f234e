/*
 * Decides when a module's hooks run and gives module code bounded access to its parameter block.
 * The constructor binds the record and leaf control that the data instance has selected at that
 * moment, so the selection must come before it. Each frame _serverExec tests the local time
 * against the record's window, runs the exec hooks and leaves the outcome in _stateBits;
 * _serverDraw follows those bits without looking at the time, so exec has to run first. The other
 * methods are mostly helpers for derived classes: clocks, colour and matrix operations, and flags
 * on the leaf status.
 */
#include "layout/VlkMomBase.h"

#include <cmath>
#include <cstring>

#include "layout/VlkDataInst.h"
#include "layout/adaptor/OvCamera.h"
#include "layout/adaptor/OvEnv.h"

namespace {

// What a module made without a current module record reads: no flags, a window of [0, 0].
const _vldMom kNO_RECORD = {};

} // namespace

const void* VlkMomParamView::followBytes(uint32_t index, uint32_t align, uint32_t size,
                                         uint32_t count) const
{
    // Tested here although u32 is bounded too, so that a missing word is told apart from a stored
    // offset of 0.
    if (index >= _count)
        return nullptr;
    return recordBytes(u32(index), align, size, count);
}

const void* VlkMomParamView::recordBytes(uint32_t offset, uint32_t align, uint32_t size,
                                         uint32_t count) const
{
    // Tests the offset and not the address, so the result is aligned for T only as far as the
    // chunk's base is.
    if (offset % align != 0)
        return nullptr;
    return ZrChunkAccess(_pChunk, offset, size, count);
}

bool VlkMomParamView::setU32(uint32_t index, uint32_t value) const
{
    if (index >= _count)
        return false;
    // The view is const but the words belong to the loaded layout, so the new value is seen by
    // every view of the same block, not just this one.
    const_cast<uint32_t*>(_pWords)[index] = value;
    return true;
}

bool VlkMomParamView::setF32(uint32_t index, float value) const
{
    uint32_t word;
    // Copies the bit pattern without converting the number: 1.0f is stored as 0x3F800000, which
    // f32 turns back into 1.0f.
    std::memcpy(&word, &value, sizeof word);
    return setU32(index, word);
}

OvTexture* _vlkLeafStatus::GetTexturePtr() const
{
    if (kind == kKIND_FONT)
        return sprite && sprite->_pSprite ? sprite->_pSprite->texture : nullptr;
    if (kind == kKIND_QUAD)
        return texture;
    return nullptr;
}

// Static, so that VlkMomCreate can check the block's size before an object exists; the constructor
// then builds its own view from the same selection.
VlkMomParamView _vlkMomBase::CurrentParam(const _vlkTrunkStatus* trunk)
{
    const VlkDataInst* data = trunk ? trunk->dataInst : nullptr;
    const _vldMom* mom = data ? data->_pCurrentMom : nullptr;
    if (!mom || mom->paramNum == 0)
        return {};
    // A block that does not lie whole inside the chunk reads as no block.
    const uint32_t* words = data->NativeRecord<uint32_t>(mom->param, mom->paramNum);
    // When words is null the view's constructor sets its count to 0, so has() refuses any class
    // that needs at least one word.
    return VlkMomParamView(words, mom->paramNum, data->nativeChunk());
}

_vlkMomBase::_vlkMomBase(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf)
    : _pDataInst(trunk ? trunk->dataInst : nullptr), _pMomData(&kNO_RECORD), _pTrunkStatus(trunk),
      _pBranchStatus(branch), _pLeafStatus(leaf), _param(CurrentParam(trunk))
{
    // Without a data instance or a current record, _pMomData stays on the shared empty record.
    // Other methods can then read it without a null test, and HasMomRecord recognises it by its
    // address.
    if (_pDataInst) {
        if (_pDataInst->_pCurrentMom)
            _pMomData = _pDataInst->_pCurrentMom;
        _pLeafControl = _pDataInst->_pCurrentLeaf;
    }
    _pParam = reinterpret_cast<const _vldMomParam*>(_param.data());
    _state &= ~(kSTATE_DELAYED | kSTATE_FAILED);
}

_vlkMomBase::~_vlkMomBase()
{
    _state |= kSTATE_ENDED;
}

void _vlkMomBase::initializeState(float time)
{
    // The window starts over; the send mark and the draw bit stay, so that a seeked or restarted
    // layout still draws the modules that set the draw bit only when they were made.
    _stateBits &= kSEND_PARAM | kDRAW;
    // The seek then runs one step of `time` for ordinary modules and one base step for
    // fixed-step ones: both arrive at `time`.
    _localTime = (_pMomData->flags & VLD_MOM_FIXED_STEP) && _pTrunkStatus
                     ? time - _pTrunkStatus->baseStep
                     : 0.0f;
    _state &= ~(kSTATE_DELAYED | kSTATE_FAILED);
}

void _vlkMomBase::_swapCallback(uint32_t) {}
void _vlkMomBase::ExecCalling1st(ZrMatrix*, float) {}
void _vlkMomBase::ExecCallingNow(ZrMatrix*, float) {}
void _vlkMomBase::ExecCallingFinished(ZrMatrix*, float) {}
void _vlkMomBase::ExecCallingAfter(ZrMatrix*, float) {}
void _vlkMomBase::Exec(ZrMatrix*, float) {}
void _vlkMomBase::DrawCalling1st(ZrMatrix*, float) {}
void _vlkMomBase::DrawCallingNow(ZrMatrix*, float) {}
void _vlkMomBase::DrawCallingFinished(ZrMatrix*, float) {}
void _vlkMomBase::DrawCallingAfter(ZrMatrix*, float) {}
void _vlkMomBase::Draw(ZrMatrix*, float) {}
void _vlkMomBase::ControlCallback(int32_t, int32_t) {}
void _vlkMomBase::SetExternControlParam(uint32_t, float) {}
void _vlkMomBase::ClearExternControlParam() {}

bool _vlkMomBase::inWindow() const
{
    // Written so that a NaN end (or time) counts as outside.
    const float end = _pMomData->end;
    // The negated comparison is true for a NaN time or start, which therefore counts as outside.
    // Both ends belong to the window, and a negative end leaves it open: start 10 and end -1
    // accept every time from 10 on.
    if (!(_localTime >= _pMomData->start))
        return false;
    return end < 0.0f || _localTime <= end;
}

// The local time is read but not advanced here. With a window of [10, 20], time 10 runs
// ExecCalling1st and ExecCallingNow, and time 21 runs ExecCallingFinished once.
void _vlkMomBase::_serverExec(ZrMatrix* matrix, float step)
{
    const bool after = (_pMomData->flags & VLD_MOM_AFTER_CALLS) != 0;
    if (inWindow()) {
        _stateBits |= kIN_WINDOW;
        if (!(_stateBits & kEXEC_FIRST)) {
            ExecCalling1st(matrix, step);
            _stateBits |= kEXEC_FIRST;
        }
        ExecCallingNow(matrix, step);
    } else {
        _stateBits &= ~kIN_WINDOW;
        // A clock that jumps from 5 to 25 over a window of [10, 20] never set kEXEC_FIRST, so a
        // module that was not started is not finished either and gets no after calls.
        if (_stateBits & kEXEC_FIRST) {
            if (!(_stateBits & kEXEC_FINISHED)) {
                ExecCallingFinished(matrix, step);
                // Both one-time bits last until initializeState clears them: a clock that returns
                // to the window runs ExecCallingNow again, but neither ExecCalling1st nor a second
                // ExecCallingFinished.
                _stateBits |= kEXEC_FINISHED;
            }
            if (after)
                ExecCallingAfter(matrix, step);
        }
    }
    if ((_stateBits & kIN_WINDOW) || after)
        Exec(matrix, step);
}

void _vlkMomBase::_serverDraw(ZrMatrix* matrix, float step)
{
    const bool after = (_pMomData->flags & VLD_MOM_AFTER_CALLS) != 0;
    // Uses the bit left by the exec and keeps its own first and finished bits, so a module that
    // was not drawn inside its window gets no DrawCallingFinished after it.
    if (_stateBits & kIN_WINDOW) {
        if (!(_stateBits & kDRAW_FIRST)) {
            DrawCalling1st(matrix, step);
            _stateBits |= kDRAW_FIRST;
        }
        DrawCallingNow(matrix, step);
    } else if (_stateBits & kDRAW_FIRST) {
        if (!(_stateBits & kDRAW_FINISHED)) {
            DrawCallingFinished(matrix, step);
            _stateBits |= kDRAW_FINISHED;
        }
        if (after)
            DrawCallingAfter(matrix, step);
    }
    if ((_stateBits & kIN_WINDOW) || after)
        Draw(matrix, step);
}

uint32_t _vlkMomBase::_isInCallingTime()
{
    // Refreshes the bit without running a hook, so a _serverDraw after this call follows the new
    // state even when no exec ran.
    if (inWindow()) {
        _stateBits |= kIN_WINDOW;
        return 1;
    }
    _stateBits &= ~kIN_WINDOW;
    return 0;
}

uint32_t _vlkMomBase::_isKeepAffection() const
{
    return (_pMomData->flags & VLD_MOM_KEEP_AFFECTION) ? 1 : 0;
}

void _vlkMomBase::_setMomentumControlId(int32_t id, int32_t a, int32_t b)
{
    // A module without a record compares as control id 0, because the empty record is all zero.
    if (_pMomData->controlId == id)
        ControlCallback(a, b);
}

float _vlkMomBase::GetMyCounter() const
{
    const float start = _pMomData->start;
    // With start 10 and local time 12 the counter is 2; with start -5 and local time 3 it stays 3,
    // as the module is not treated as having begun before time 0.
    return _localTime - (start < 0.0f ? 0.0f : start);
}

float _vlkMomBase::GetBranchCounter() const
{
    return _pBranchStatus ? _pBranchStatus->time : 0.0f;
}

float _vlkMomBase::GetLeafGTCounter() const
{
    return GetBranchCounter() - (_pLeafControl ? _pLeafControl->start : 0.0f);
}

float _vlkMomBase::GetMomGTCounter() const
{
    // The start is subtracted as it stands, unlike in GetMyCounter. Branch time 50, leaf start 20
    // and window start 10 give 20, while a window start of -5 would give 35.
    return GetLeafGTCounter() - _pMomData->start;
}

float _vlkMomBase::GetGTCounter(GT_COUNTER kind) const
{
    using Counter = float (_vlkMomBase::*)() const;
    // Indexed by the enum's value, so the order of the entries must follow GT_COUNTER.
    static constexpr Counter kCOUNTERS[] = {
        &_vlkMomBase::GetMyCounter,     // GT_COUNTER_MY
        &_vlkMomBase::GetBranchCounter, // GT_COUNTER_BRANCH
        &_vlkMomBase::GetLeafGTCounter, // GT_COUNTER_LEAF
        &_vlkMomBase::GetMomGTCounter,  // GT_COUNTER_MOM
    };
    // The kind comes from parameter blocks of modules: an unknown one must not index past.
    const uint32_t index = static_cast<uint32_t>(kind);
    if (index >= sizeof kCOUNTERS / sizeof kCOUNTERS[0])
        return 0.0f;
    return (this->*kCOUNTERS[index])();
}

void _vlkMomBase::SetLocalTimeRate(float rate)
{
    if (!_pLeafStatus)
        return;
    _pLeafStatus->localTimeRate = rate;
    _pLeafStatus->flags |= _vlkLeafStatus::kFLAG_LOCAL_RATE;
}

void _vlkMomBase::ResetLocalTimeRate()
{
    // Clears only the flag and leaves the stored rate in place. The cast is there because ~ widens
    // its operand to int, while the flags are 16 bits.
    if (_pLeafStatus)
        _pLeafStatus->flags &= static_cast<uint16_t>(~_vlkLeafStatus::kFLAG_LOCAL_RATE);
}

void _vlkMomBase::DetachCoordinate()
{
    if (_pLeafStatus)
        _pLeafStatus->flags |= _vlkLeafStatus::kFLAG_DETACHED;
}

const OvColorReal* _vlkMomBase::SetColor(OvColorReal* out, COLOR_BLEND_MODE mode,
                                         const OvColorReal* operand, const OvColorReal* base) const
{
    if (!base)
        base = out;
    // The base is returned even when nothing is blended. It can be null when both out and base
    // are, so callers have to allow for that.
    if (!out || !operand)
        return base;
    // Read both operands before writing: out may be either of them.
    const OvColorReal b = *base;
    const OvColorReal a = *operand;
    switch (mode) {
    case COLOR_BLEND_MULTIPLY:
        *out = {b.r * a.r, b.g * a.g, b.b * a.b, b.a * a.a};
        break;
    case COLOR_BLEND_ADD:
        *out = {b.r + a.r, b.g + a.g, b.b + a.b, b.a + a.a};
        break;
    case COLOR_BLEND_SUBTRACT:
        *out = {b.r - a.r, b.g - a.g, b.b - a.b, b.a - a.a};
        break;
    default:
        break;
    }
    // When base was null or equal to out, this pointer now shows the blended colour and not the
    // one before it. Adding 0.5 to 0.8 leaves 1.3 there, as no channel is limited.
    return base;
}

void _vlkMomBase::CalcTranslateVectorMain(ZrMatrix* matrix, TRANS_VEC_TYPE type, const TzVector* v,
                                          int32_t) const
{
    if (!matrix || !v)
        return;
    switch (type) {
    case TRANS_VEC_LOCAL:
        ZrMatrixTranslate(matrix, v, nullptr);
        return;
    case TRANS_VEC_WORLD_ADD:
        // The translation is the fourth column, so adding to it moves the matrix along world axes
        // whatever its rotation; the local type goes through ZrMatrixTranslate instead.
        matrix->m[0][3] += v->x;
        matrix->m[1][3] += v->y;
        matrix->m[2][3] += v->z;
        return;
    case TRANS_VEC_WORLD_SET:
        ZrMatrixSetTranslate(matrix, v);
        return;
    case TRANS_VEC_VIEW_ADD:
    case TRANS_VEC_VIEW_SET: {
        const OvCamera* camera = g_pEnv ? g_pEnv->GetCurrentCamera() : nullptr;
        const _sCamera* engine = camera ? camera->GetEngineCamera() : nullptr;
        // Without a current camera the view types leave the matrix untouched.
        if (!engine)
            return;
        // View to world: the transpose of the view's rotation (its translation left out).
        ZrMatrix turn;
        ZrMatrixInit(&turn);
        // Transposing inverts the 3x3 part only while it is a pure rotation; a scale in the view
        // matrix would carry over into the result. The vector (0, 0, -1) becomes the negated third
        // row of the view.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                turn.m[c][r] = engine->mView.m[r][c];
        TzVector world;
        ZrMatrixCalcVector(&world, &turn, v);
        if (type == TRANS_VEC_VIEW_ADD) {
            matrix->m[0][3] += world.x;
            matrix->m[1][3] += world.y;
            matrix->m[2][3] += world.z;
        } else {
            ZrMatrixSetTranslate(matrix, &world);
        }
        return;
    }
    default:
        return;
    }
}

void _vlkMomBase::CalcTranslateVectorDraw(ZrMatrix*, TRANS_VEC_TYPE, const TzVector*, int32_t) const
{}

bool _vlkMomBase::HasMomRecord() const
{
    return _pMomData != &kNO_RECORD;
}

int _vlkMomBase::searchMomentumListID(int32_t* outId) const
{
    // The empty record belongs to no module list, so the search is skipped and outId is not
    // written.
    if (!_pDataInst || _pMomData == &kNO_RECORD)
        return 0;
    return _pDataInst->searchMomentumListID(_pMomData, outId);
}

uint32_t _vlkMomBase::getSarithTextTableResourceNumber() const
{
    // The leaf kind is tested before the list is read, so leaves of other kinds report 0 even if
    // their control has entries in that list.
    if (!_pLeafStatus || !_pLeafControl || _pLeafStatus->kind != VlkDataInst::kKIND_OSFT)
        return 0;
    return _pLeafControl->list[VLD_RESOURCE_LIST_A].num;
}

uint32_t _vlkMomBase::IsDebug() const
{
    // Needs both the trunk's switch and the record's flag, so a module without a record always
    // gives 0.
    return _pTrunkStatus && _pTrunkStatus->diagnosticDraw && (_pMomData->flags & VLD_MOM_DEBUG) ? 1
                                                                                                : 0;
}
