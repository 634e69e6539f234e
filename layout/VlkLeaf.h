#pragma once
// One element of a playing layout: a world matrix, the status record its modules read and write,
// an optional drawable of its own chosen by the leaf control's kind (a model instance, a bound
// text-table font, a camera binding or a textured quad of the branch's batch) and the chain of
// modules built from one module list of its control through the trunk's module registry.
//
// The branch makes a leaf right after selecting its leaf control on the data instance, and
// selects that control again before each of the three per-frame steps:
//
//     data->SetCurrentLeafData(index);
//     _vlkLeaf* leaf = new (std::nothrow) _vlkLeaf(trunk, &branch->status, setup);
//     ... every frame: leaf->ServerExec(&parent); leaf->ServerPostExec(); leaf->ServerDraw();
//     if (leaf->IsFinished()) delete leaf;   // a failed leaf (IsFailed) goes the same way
//
// A leaf whose module chain cannot be built (an unknown module id, a set-up that refuses its
// record) or that was made without a current leaf control is failed: its steps do nothing.
// Resource choices outside their lists and resource slots of another kind than the leaf needs
// are skipped, so that bad layout data leaves the leaf without that drawable. Main thread only.
#include <cstdint>

#include "layout/VlkBase.h"
#include "layout/VlkStatus.h"

struct _vldMomList;

class _vlkLeaf : public _vlkBase
{
public:
    // "OSFT": the kind word of a leaf bound to a text-table font.
    static constexpr uint32_t kKIND_BOUND_FONT = 0x4F534654u;
    // Bits of the leaf control's flags word.
    enum : uint32_t {
        kCTRL_NO_OWN_DRAW = 0x002,
        kCTRL_EXEC_SCREEN = 0x004, // skip exec outside the screen
        kCTRL_DRAW_SCREEN = 0x008, // skip drawing outside the screen
        kCTRL_EXEC_DISTANCE = 0x010,
        kCTRL_DRAW_DISTANCE = 0x020,
        kCTRL_BLEND = 0x100,   // blend mode from the control
        kCTRL_HANGING = 0x200, // drawn with the model it hangs on, not by itself
    };
    // Model draw modes of a kind-0 leaf's control.
    enum : uint32_t { kDRAW_NORMAL = 0, kDRAW_VOLUME = 1, kDRAW_VOLUME_EFFECTOR = 2 };

    // Builds the leaf from the data instance's current leaf control (see above).
    _vlkLeaf(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, const _vlkLeafSetup& setup);
    ~_vlkLeaf() override;
    _vlkLeaf(const _vlkLeaf&) = delete;
    _vlkLeaf& operator=(const _vlkLeaf&) = delete;

    // The per-frame steps; nothing once finished or failed. parent null stands for the identity.
    void ServerExec(const ZrMatrix* parent);
    void ServerPostExec();
    void ServerDraw(const ZrMatrix* unused = nullptr);
    // Back to a fresh clock: flags, colours, clocks and life time anew, every module restarted.
    void initializeState(float time);

    bool IsFinished() const { return (_state & kSTATE_ENDED) != 0; }
    bool IsFailed() const { return (_state & kSTATE_FAILED) != 0; }

    // Module chain.
    // 1 after switching to list id of the current leaf control (a failed chain build sets the
    // failed bit); 0 when failed before, when the control has no such list, when the id does not
    // fit the 16-bit momlistId (-1, the first list, does), or when the module-list matrix cannot
    // be allocated (the old chain is gone then).
    int _setCurrentMomlistId(uint32_t id);
    // _swapCallback(param) on every module, at most the list's module count.
    void _setMomentumListParam(uint32_t param);
    void _setMomentumControlId(int32_t id, int32_t a, int32_t b);
    void _makeMomentumList();
    void _eraseMomentumList();
    uint32_t _countMomentums() const;

    // Steps.
    float _getTimeRate() const; // trunk frame step, times localTimeRate while that is in use
    // The trunk's base step for a current module record with the fixed-step flag, else the above.
    float _getTimeRateForMomCall() const;

    // On-demand matrices, identity when made; null when the allocation fails.
    ZrMatrix* _getMlsMatrixPtr();
    ZrMatrix* _getCoordMatrixPtr();

    // The leaf control's first word: read as 16 bits, written zero-extended over all 32.
    uint16_t getControlFlag() const;
    void setControlFlag(uint16_t flags);

    // Own resources. The model setup does nothing when the leaf has a model instance already.
    void _setupObjectiveResource(int8_t modelIndex, int8_t textureIndex);
    int _releaseObjectiveResource();
    void _setupSpriteResource(int8_t unused);
    void _releaseSpriteResource();
    void _serverObjectiveDraw();
    void _serverSpriteDraw();

    ZrMatrix matrix; // world matrix: what the modules transform and the leaf draws with
    _vlkLeafStatus status;

private:
    uint32_t controlFlags() const;
    uint32_t controlKind() const;
    // The current module list of the current leaf control, or null.
    _vldMomList* currentMomList() const;
    uint32_t momListKey() const;
    float stepFor(const _vlkMomBase* mom) const;
    void drawLifeTime();
    void buildChain();
    // Resource slot of entry n of one of the control's lists when it holds an object of the
    // kind, else null.
    void* listResource(uint32_t list, int32_t n, uint32_t kind) const;
    bool cameraDistance(float* squared, const TzVector& position) const;
    ZrMatrix* onDemand(ZrMatrix** slot);
    void applyAttribute();
};
