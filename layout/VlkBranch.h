#pragma once
// One branch of a playing trunk: it waits for its record's start time, keeps its clock until its
// end time, computes its coordinate matrix every exec, makes leaves from its leaf controls by
// schedule, probability and camera distance, runs, posts and draws them level by level, deletes
// finished ones and draws its textured-quad leaves in one batch. The trunk creates it while the
// data instance points at its branch record and selects that record again before every call.
//
// A flat branch keeps one leaf list per leaf control; a hierarchical one (record flag 0x100)
// keeps the first list only, leaf control k + 1 making the children of every leaf of level k.
// All branches share one scratch node matrix and one leaf set-up record: main thread only.
#include <cstdint>

#include "layout/VlkBase.h"
#include "layout/VlkStatus.h"

class OvObject3D;
struct _vldLeafControl;

class _vlkBranch : public _vlkBase
{
public:
    // Deepest level a hierarchical branch makes leaves on; it bounds every walk over the tree.
    static constexpr uint32_t kMAX_LEVEL = 64;
    // Largest batch: a leaf keeps its batch size and index in 16 bits.
    static constexpr int32_t kMAX_MAKE_NUM = 0x7FFF;
    // Most leaves the branches of one trunk keep alive; batches stop making leaves beyond it.
    // Hierarchical batches multiply level by level, so a few hundred bytes of data could
    // otherwise ask for millions of leaves and stall every frame; a trunk that remakes 8,192
    // leaves of seven modules every frame still took a second a frame in the checked build.
    static constexpr uint32_t kMAX_LIVE_LEAVES = 2048;

    // Builds the branch of the data instance's current branch record; without a base matrix the
    // base matrix is the identity. A failed table allocation sets kSTATE_FAILED and the branch
    // does nothing.
    _vlkBranch(_vlkTrunkStatus* trunk, _vlkBranch** branchTable, const ZrMatrix* baseMatrix);
    ~_vlkBranch() override;
    _vlkBranch(const _vlkBranch&) = delete;
    _vlkBranch& operator=(const _vlkBranch&) = delete;

    // The three per-frame steps; the trunk selects the branch record first.
    void ServerExec();
    void ServerPostExec();
    void ServerDraw();
    // Back to the waiting state with a fresh clock; the make tables, the pending module-list
    // change and the choices keep their contents; every leaf restarts too.
    void initializeState(float time);

    // End now: leaves and tables go and kSTATE_ENDED is set; nothing when already ended.
    void _end();
    void _endForBranchChain() { _end(); }

    // Requests and choices the trunk passes on from the host.
    void _setCurrentMomlistId(uint32_t leafId, uint32_t momlistId);
    void _setMomentumControlId(int32_t controlId, int32_t a, int32_t b);
    // Ignored unless 0 <= index < leafControlNum.
    void _changeCurrertModel(int32_t index, int8_t choice);
    void _changeCurrertTexture(int32_t index, int8_t choice);

    // Queries about the leaves. The top leaf is the first leaf of the first list.
    bool _isLeafsRunning() const;
    ZrMatrix* _getTopMatrixPtr() const;
    _vlkSprite* _getTopSpritePtr() const;
    OvObject3D* _getTopObjectPtr() const;
    // The model of the first leaf (children before their parent) whose control has that leaf id
    // and which has a model, or null.
    OvObject3D* _searchLeafObject(int32_t leafId) const;
    // Whether a camera leaf (kind 5) lives among the leaves.
    bool _hasCameraLeaf() const;

    // The steps of the exec step on their own: the coordinate matrix, and the screen and far
    // tests (1 outside, else 0).
    void _coordinate();
    int _isXYClipOut() const;
    int _isZClipOut() const;

    // Rows (s0, s4, 0, s8), (s1, s5, 0, s9), (s2, s6, 0, s10), (0, 0, 0, 1) of a sprite's twelve
    // matrix floats.
    static void _spriteConvertMatrix(ZrMatrix* result, const float* sprite);
    // Sorts by key, largest (farthest) first, in place; equal keys keep no order.
    static void _quickSort(_vlkPrimitiveControl* list, uint32_t count);
    static void _rquickSort(_vlkPrimitiveControl* list, int32_t first, int32_t last);

    // Leaf making: the make decision for one leaf control (it consumes the timers it tests), the
    // batch size by camera distance, and the batch of one level into a list followed by the
    // levels below it.
    bool _isMakeLeaf(_vldLeafControl* control, uint32_t level, _vlkLeaf* parent);
    int32_t _getLeafMakeNum(const _vldLeafControl* control);
    void _makeLeaf(_vlkLeaf** list, uint32_t level, _vlkLeaf* parent);

    // Walks over a list and its children, each leaf after selecting its level's leaf control.
    void _execLeafServerExec(_vlkLeaf* list, const ZrMatrix* parentMatrix, uint32_t level);
    void _execLeafServerPostExec(_vlkLeaf* list, uint32_t level);
    void _execLeafServerDraw(_vlkLeaf* list, uint32_t level);
    void _rsetCurrentMomlistId(_vlkLeaf* list, int32_t leafId, int32_t momlistId, uint32_t level);
    // Deletes every leaf of the list, each after its children, and empties the head.
    void _deleteAllLeafs(_vlkLeaf** list, uint32_t level);
    // Deletes, depth first, the leaves that finished (or failed) and have no children left.
    void _deleteFinishedLeafs(_vlkLeaf** list);

    // The matrix handed at construction (else identity); at the end of a branch with chain
    // entries it takes the top leaf's world matrix, where the trunk starts the chained branches.
    ZrMatrix baseMatrix;
    _vlkBranchStatus status;

private:
    // Per leaf control: made once and never again (no repeat interval). Every frame's making
    // pass skips such a level without selecting its record.
    uint8_t* _pMadeForGood = nullptr;

    void releaseTables();
    bool hierarchical() const;
    bool selectLeafControl(uint32_t level) const;
    void makeBatch(_vlkLeaf** list, uint32_t level, _vlkLeaf* parent);
    _vlkLeaf* hangTarget(const _vlkLeaf* leaf) const;
    void drawQuadBatch();
};
