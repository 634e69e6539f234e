#pragma once
// Module classes of the host kind (ids from 9000, clear of the game's own 2000 to 2065) for the
// layout runtime's tests, fuzz target and benchmark, kept beside the writer so that all of them
// play the same layouts:
//
// - recording (kRECORDING_MOM_ID): appends every hook it receives, with a copy of the matrix and
//   the step, to a process-wide log. Parameter block (optional): word 0 bit 0 sets the draw bit at
//   construction; words 1 to 3, when present, a local translation applied in every Exec, so that
//   chain order is visible in the matrices later modules record.
// - moving (kMOVING_MOM_ID): inside its window translates the leaf's matrix by velocity times its
//   counter and multiplies the leaf colour's alpha by a fade. Parameter block, kMOVING_PARAM_WORDS
//   words (a shorter block fails the set-up, and so the leaf): velocity x, y, z; fade time (<= 0
//   or not a number: no fade); alpha at counter 0; alpha at the fade time (held after it).
// - refusing (kREFUSING_MOM_ID): its set-up always fails.
//
//     VlkMomServer server;
//     layoutgen::registerTestModules(&server);
//     layoutgen::recordedCalls().clear();
//     ... play ...
//     for (const layoutgen::MomCall& c : layoutgen::recordedCalls()) { c.hook, c.matrix, c.step }
//
// Main thread only.
#include <cstdint>
#include <vector>

#include "layout/VlkMomBase.h"
#include "tools/layoutgen/LayoutGen.h"

class VlkMomServer;

namespace layoutgen {

constexpr uint32_t kRECORDING_MOM_ID = 9000;
constexpr uint32_t kMOVING_MOM_ID = 9001;
constexpr uint32_t kREFUSING_MOM_ID = 9002;

constexpr uint32_t kRECORDING_DRAWS = 0x1; // word 0 of the recording module's block
constexpr uint32_t kMOVING_PARAM_WORDS = 6;

enum class MomHook : uint8_t {
    Created,
    Destroyed,
    InitializeState,
    SwapCallback,
    ExecCalling1st,
    ExecCallingNow,
    ExecCallingFinished,
    ExecCallingAfter,
    Exec,
    DrawCalling1st,
    DrawCallingNow,
    DrawCallingFinished,
    DrawCallingAfter,
    Draw,
    ControlCallback,
    SetExternControlParam,
    ClearExternControlParam,
};

const char* momHookName(MomHook hook);

// One hook call received by a recording module.
struct MomCall
{
    MomHook hook;
    const _vlkMomBase* module;
    int32_t controlId; // of the module's record, to tell modules apart
    const _vlkLeafStatus* leaf;
    ZrMatrix matrix; // identity when the hook has none or got null
    float step;      // 0 when the hook has none
    float localTime; // the module's local time at the call
    int32_t a, b;    // ControlCallback; SetExternControlParam: kind in a
    float value;     // SetExternControlParam, InitializeState (the time)
};

// The log of every recording module, in call order.
std::vector<MomCall>& recordedCalls();
// While off (it is on at start) recording modules log nothing: for long runs such as benchmarks.
void setCallRecording(bool on);
// The hooks of the log, optionally of one control id only (-1: all), in order.
std::vector<MomHook> recordedHooks(int32_t controlId = -1);

class RecordingMom : public _vlkMomBase
{
public:
    static uint32_t GetId() { return kRECORDING_MOM_ID; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    RecordingMom(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf);
    ~RecordingMom() override;

    void initializeState(float time) override;
    void _swapCallback(uint32_t swapped) override;
    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;
    void ExecCallingFinished(ZrMatrix* matrix, float step) override;
    void ExecCallingAfter(ZrMatrix* matrix, float step) override;
    void Exec(ZrMatrix* matrix, float step) override;
    void DrawCalling1st(ZrMatrix* matrix, float step) override;
    void DrawCallingNow(ZrMatrix* matrix, float step) override;
    void DrawCallingFinished(ZrMatrix* matrix, float step) override;
    void DrawCallingAfter(ZrMatrix* matrix, float step) override;
    void Draw(ZrMatrix* matrix, float step) override;
    void ControlCallback(int32_t a, int32_t b) override;
    void SetExternControlParam(uint32_t kind, float value) override;
    void ClearExternControlParam() override;

private:
    void record(MomHook hook, const ZrMatrix* matrix = nullptr, float step = 0.0f, int32_t a = 0,
                int32_t b = 0, float value = 0.0f);
};

class MovingMom : public _vlkMomBase
{
public:
    static constexpr uint32_t kPARAM_WORDS = kMOVING_PARAM_WORDS;
    static uint32_t GetId() { return kMOVING_MOM_ID; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    using _vlkMomBase::_vlkMomBase;

    void ExecCallingNow(ZrMatrix* matrix, float step) override;

    // The alpha factor at a counter value.
    float FadeAt(float counter) const;
};

struct RefusingMom
{
    static uint32_t GetId() { return kREFUSING_MOM_ID; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus*, _vlkBranchStatus*, _vlkLeafStatus*)
    {
        return nullptr;
    }
};

// Module records of the test modules for the writer: a recording module (drawing when asked,
// moving its matrix by `move` in every Exec when given) and a moving module.
MomDesc recordingMomDesc(int32_t controlId, bool draws = false, float start = 0.0f,
                         float end = -1.0f, uint32_t flags = 0, const float* move = nullptr);
MomDesc movingMomDesc(float vx, float vy, float vz, float fadeTime, float alphaFrom, float alphaTo,
                      float start = 0.0f, float end = -1.0f, int32_t controlId = 0);

// Registers the three classes; true when each is registered afterwards (by this call or before).
bool registerTestModules(VlkMomServer* server);

} // namespace layoutgen
