/*
 * Supplies test modules and the descriptors that place them in a layout. RecordingMom writes every
 * hook it receives into one log shared by all its instances, which tests read through
 * recordedCalls or recordedHooks; MovingMom shifts its matrix and fades its leaf as a function of
 * time. The two descriptor builders write parameter words in exactly the order the module methods
 * read them by index, so both ends must change together. registerTestModules has to run on a
 * server before it can create these modules by id.
 */
#include "tools/layoutgen/LayoutGenModules.h"

#include <cstring>

#include "layout/VlkMomServer.h"
#include "layout/VldRecords.h"

namespace layoutgen {

namespace {

// Grows with each recorded call and is not emptied in this code; a test clears it through the
// reference from recordedCalls.
std::vector<MomCall> s_calls;
bool s_recording = true;

// Row names of MomHook, in its order.
constexpr const char* kHOOK_NAMES[] = {
    "Created",
    "Destroyed",
    "InitializeState",
    "SwapCallback",
    "ExecCalling1st",
    "ExecCallingNow",
    "ExecCallingFinished",
    "ExecCallingAfter",
    "Exec",
    "DrawCalling1st",
    "DrawCallingNow",
    "DrawCallingFinished",
    "DrawCallingAfter",
    "Draw",
    "ControlCallback",
    "SetExternControlParam",
    "ClearExternControlParam",
};
// Catches a hook added without a name: 17 names need ClearExternControlParam to be 16. Two names
// in the wrong order would still pass.
static_assert(sizeof kHOOK_NAMES / sizeof kHOOK_NAMES[0]
              == size_t(MomHook::ClearExternControlParam) + 1);

} // namespace

const char* momHookName(MomHook hook)
{
    const size_t index = size_t(hook);
    return index < sizeof kHOOK_NAMES / sizeof kHOOK_NAMES[0] ? kHOOK_NAMES[index] : "?";
}

std::vector<MomCall>& recordedCalls()
{
    return s_calls;
}

void setCallRecording(bool on)
{
    s_recording = on;
}

// Gives the hooks in call order, for one control id or, with a negative argument, for all modules.
// Entries whose own id is negative can therefore not be picked out alone.
std::vector<MomHook> recordedHooks(int32_t controlId)
{
    std::vector<MomHook> hooks;
    for (const MomCall& call : s_calls) {
        if (controlId < 0 || call.controlId == controlId)
            hooks.push_back(call.hook);
    }
    return hooks;
}

_vlkMomBase* RecordingMom::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                 _vlkLeafStatus* leaf)
{
    return VlkMomCreate<RecordingMom>(trunk, branch, leaf);
}

RecordingMom::RecordingMom(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf)
    : _vlkMomBase(trunk, branch, leaf)
{
    // Word 0 holds the option bits that recordingMomDesc writes. The state bit is set before the
    // record call.
    if (param().u32(0) & kRECORDING_DRAWS)
        _stateBits |= kDRAW;
    record(MomHook::Created);
}

RecordingMom::~RecordingMom()
{
    // Runs before the base destructor, so the base members that record reads still exist. The
    // module pointer in this entry and in earlier ones is afterwards good only for comparing, not
    // for following.
    record(MomHook::Destroyed);
}

void RecordingMom::record(MomHook hook, const ZrMatrix* matrix, float step, int32_t a, int32_t b,
                          float value)
{
    if (!s_recording)
        return;
    MomCall call;
    call.hook = hook;
    call.module = this;
    call.controlId = _pMomData->controlId;
    call.leaf = _pLeafStatus;
    // The matrix is copied, because the caller's matrix can change after the hook, as it does in
    // Exec below. Hooks without a matrix get an initialized one in its place.
    if (matrix)
        call.matrix = *matrix;
    else
        ZrMatrixInit(&call.matrix);
    call.step = step;
    call.localTime = _localTime;
    call.a = a;
    call.b = b;
    call.value = value;
    s_calls.push_back(call);
}

void RecordingMom::initializeState(float time)
{
    // The base goes first, so the entry's local time is the one the base leaves behind; the time
    // passed in is kept as the entry's value.
    _vlkMomBase::initializeState(time);
    record(MomHook::InitializeState, nullptr, 0.0f, 0, 0, time);
}

void RecordingMom::_swapCallback(uint32_t swapped)
{
    record(MomHook::SwapCallback, nullptr, 0.0f, int32_t(swapped));
}

void RecordingMom::ExecCalling1st(ZrMatrix* matrix, float step)
{
    record(MomHook::ExecCalling1st, matrix, step);
}

void RecordingMom::ExecCallingNow(ZrMatrix* matrix, float step)
{
    record(MomHook::ExecCallingNow, matrix, step);
}

void RecordingMom::ExecCallingFinished(ZrMatrix* matrix, float step)
{
    record(MomHook::ExecCallingFinished, matrix, step);
}

void RecordingMom::ExecCallingAfter(ZrMatrix* matrix, float step)
{
    record(MomHook::ExecCallingAfter, matrix, step);
}

void RecordingMom::Exec(ZrMatrix* matrix, float step)
{
    record(MomHook::Exec, matrix, step);
    // The move is optional: one option word plus three floats make four words, and a descriptor
    // built without a move has only the first. The entry above was recorded before the move, so it
    // shows the matrix as it came in.
    if (param().has(4)) {
        const TzVector move = {param().f32(1), param().f32(2), param().f32(3), 0.0f};
        CalcTranslateVectorMain(matrix, TRANS_VEC_LOCAL, &move, 0);
    }
}

void RecordingMom::DrawCalling1st(ZrMatrix* matrix, float step)
{
    record(MomHook::DrawCalling1st, matrix, step);
}

void RecordingMom::DrawCallingNow(ZrMatrix* matrix, float step)
{
    record(MomHook::DrawCallingNow, matrix, step);
}

void RecordingMom::DrawCallingFinished(ZrMatrix* matrix, float step)
{
    record(MomHook::DrawCallingFinished, matrix, step);
}

void RecordingMom::DrawCallingAfter(ZrMatrix* matrix, float step)
{
    record(MomHook::DrawCallingAfter, matrix, step);
}

void RecordingMom::Draw(ZrMatrix* matrix, float step)
{
    record(MomHook::Draw, matrix, step);
}

void RecordingMom::ControlCallback(int32_t a, int32_t b)
{
    record(MomHook::ControlCallback, nullptr, 0.0f, a, b);
}

void RecordingMom::SetExternControlParam(uint32_t kind, float value)
{
    // The kind is stored in a, b stays 0 and the number goes into value.
    record(MomHook::SetExternControlParam, nullptr, 0.0f, int32_t(kind), 0, value);
}

void RecordingMom::ClearExternControlParam()
{
    record(MomHook::ClearExternControlParam);
}

_vlkMomBase* MovingMom::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf)
{
    return VlkMomCreate<MovingMom>(trunk, branch, leaf);
}

// Linear fade held at both ends. From 1 to 0 over 10, counter 5 gives 0.5 and counter 20 gives 0.
float MovingMom::FadeAt(float counter) const
{
    const float fadeTime = param().f32(3);
    const float from = param().f32(4);
    const float to = param().f32(5);
    // Written as a negation so that a NaN fade time returns here too, along with zero and negative
    // ones, before the division.
    if (!(fadeTime > 0.0f))
        return from;
    float t = counter / fadeTime;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return from + (to - from) * t;
}

void MovingMom::ExecCallingNow(ZrMatrix* matrix, float)
{
    const float counter = GetMyCounter();
    // The offset comes from the counter, not from summed steps: speed 2 at counter 5 moves 10,
    // however uneven the steps were. This needs a matrix that does not already hold the previous
    // call's move.
    const TzVector move = {param().f32(0) * counter, param().f32(1) * counter,
                           param().f32(2) * counter, 0.0f};
    CalcTranslateVectorMain(matrix, TRANS_VEC_LOCAL, &move, 0);
    if (!_pLeafStatus)
        return;
    // Ones in the first three components keep the leaf's colour under multiplication, so only
    // alpha changes.
    const OvColorReal fade = {1.0f, 1.0f, 1.0f, FadeAt(counter)};
    SetColor(&_pLeafStatus->color, COLOR_BLEND_MULTIPLY, &fade, nullptr);
    _pLeafStatus->flags |= _vlkLeafStatus::kFLAG_COLOR_CHANGED;
}

MomDesc recordingMomDesc(int32_t controlId, bool draws, float start, float end, uint32_t flags,
                         const float* move)
{
    MomDesc desc;
    desc.flags = flags;
    desc.typeId = kRECORDING_MOM_ID;
    desc.controlId = controlId;
    desc.start = start;
    desc.end = end;
    desc.param = {draws ? kRECORDING_DRAWS : 0u};
    if (move) {
        // These land in words 1 to 3, where RecordingMom::Exec reads them; floatWord turns each
        // float into a parameter word.
        for (int i = 0; i < 3; ++i)
            desc.param.push_back(floatWord(move[i]));
    }
    return desc;
}

MomDesc movingMomDesc(float vx, float vy, float vz, float fadeTime, float alphaFrom, float alphaTo,
                      float start, float end, int32_t controlId)
{
    MomDesc desc;
    desc.typeId = kMOVING_MOM_ID;
    desc.controlId = controlId;
    desc.start = start;
    desc.end = end;
    // Words 0 to 2 are the speed read by ExecCallingNow, words 3 to 5 the fade time and the two
    // alphas read by FadeAt.
    desc.param = {floatWord(vx),       floatWord(vy),        floatWord(vz),
                  floatWord(fadeTime), floatWord(alphaFrom), floatWord(alphaTo)};
    return desc;
}

bool registerTestModules(VlkMomServer* server)
{
    if (!server)
        return false;
    server->AttachMomentum(RecordingMom::SetUp, RecordingMom::GetId);
    server->AttachMomentum(MovingMom::SetUp, MovingMom::GetId);
    server->AttachMomentum(RefusingMom::SetUp, RefusingMom::GetId);
    // Looks each id up again, so the result is true only if all three ids now lead to these setup
    // functions.
    return server->_GetMomentumSetup(kRECORDING_MOM_ID) == RecordingMom::SetUp
           && server->_GetMomentumSetup(kMOVING_MOM_ID) == MovingMom::SetUp
           && server->_GetMomentumSetup(kREFUSING_MOM_ID) == RefusingMom::SetUp;
}

} // namespace layoutgen
