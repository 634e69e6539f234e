/*
 * Runs one branch of the layout runtime: makes leaves from the data's leaf controls, steps and
 * draws them, and removes them when they are done. ServerExec places the branch, tests clipping,
 * makes new batches and runs the leaves; ServerPostExec then deletes finished leaves and advances
 * the clocks; ServerDraw draws the leaves and the quads they queued. Leaves hang in linked lists,
 * one per control in a flat branch, or as a tree below the first list in a hierarchical one. A
 * null leaf table marks a branch that has ended or could not be set up.
 */
#include "layout/VlkBranch.h"

#include <cmath>
#include <new>

#include "engine/scene/math/sRandom.h"
#include "layout/VlkDataInst.h"
#include "layout/VlkLeaf.h"
#include "layout/adaptor/OvAttribute.h"
#include "layout/adaptor/OvCamera.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvObject3D.h"
#include "layout/adaptor/OvPrimitive.h"
#include "layout/adaptor/OvScreen.h"
#include "layout/adaptor/ZrVector.h"

namespace {

// Branch record flags.
constexpr uint32_t kRECORD_KEEP_COORDINATE = 0x002;
constexpr uint32_t kRECORD_KEEP_ATTRIBUTE = 0x004;
// The skip bits form two pairs, one bit for exec and one for draw. Either bit of a pair turns its
// clip test on, so a branch can keep running off screen without being drawn.
constexpr uint32_t kRECORD_XY_SKIP_EXEC = 0x008;
constexpr uint32_t kRECORD_XY_SKIP_DRAW = 0x010;
constexpr uint32_t kRECORD_Z_SKIP_EXEC = 0x040;
constexpr uint32_t kRECORD_Z_SKIP_DRAW = 0x080;
constexpr uint32_t kRECORD_HIERARCHICAL = 0x100;
constexpr uint32_t kRECORD_ATTRIBUTE_BIT = 0x200;
constexpr int32_t kCOORDINATE_BRANCH = 2;

// Leaf control flags.
constexpr uint32_t kCONTROL_MESSAGE = 0x001;
constexpr uint32_t kCONTROL_BLEND = 0x100;
constexpr uint32_t kCONTROL_HANG = 0x200;
constexpr uint32_t kCHILD_ON_NODE = 1;

constexpr uint32_t kQUAD_BLEND = 3;
// Must stay a power of two, since ServerDraw rounds the list capacity with a bit mask built from
// it.
constexpr uint32_t kLIST_STEP = 32;

// Shared by every branch: the runtime is single-threaded.
ZrMatrix g_nodeMatrix;
_vlkLeafSetup g_leafSetup;

// The entries start at zero, which the callers read as no leaf, no time gathered and no batch
// made. failed is set but never cleared, so one flag can gather the result of several calls.
template <class T>
T* allocTable(uint32_t n, bool* failed)
{
    // Zero entries still give a table, so that "no table" keeps meaning a failed or ended branch.
    T* table = new (std::nothrow) T[n > 0 ? n : 1]();
    if (table == nullptr)
        *failed = true;
    return table;
}

ZrMatrix* worldOf(_vlkLeaf* leaf)
{
    return &leaf->matrix;
}

bool isGone(const _vlkLeaf* leaf)
{
    // A failed leaf never finishes by time; it goes like a finished one, or a repeating control
    // naming an unknown module would grow its list without end.
    return (leaf->_state & (_vlkBase::kSTATE_ENDED | _vlkBase::kSTATE_FAILED)) != 0;
}

// A data float that becomes a leaf count: NaN and negatives make none, a huge value the most a
// batch holds.
int32_t toMakeNum(float value)
{
    // Written as a negated comparison so that NaN, which fails every comparison, ends here too.
    // 0.9 gives 0, and 2.7 passes on to give 2.
    if (!(value >= 1.0f))
        return 0;
    if (value >= float(_vlkBranch::kMAX_MAKE_NUM))
        return _vlkBranch::kMAX_MAKE_NUM;
    return int32_t(value);
}

// minimum + an offset drawn from [0, maximum - minimum + 1), signed by a second draw.
int32_t drawSpread(float minimum, float maximum)
{
    // For 2 to 5 s is 4; draws of u1 0.3 and u2 0.6 give an offset of floor(2.4), so the count is
    // 4. With a positive s, the offset turns negative only when u1 is not above 0.
    const float s = maximum - minimum + 1.0f;
    const float u1 = _sRandom::getRandMT_F32();
    const float u2 = _sRandom::getRandMT_F32();
    float offset = std::floor(std::fabs(s * u2));
    if (s * u1 <= 0.0f)
        offset = -offset;
    return toMakeNum(minimum + offset);
}

bool cameraPosition(TzVector* eye)
{
    const OvCamera* camera = g_pEnv != nullptr ? g_pEnv->GetCurrentCamera() : nullptr;
    if (camera == nullptr || camera->GetEngineCamera() == nullptr)
        return false;
    camera->GetPosition(eye);
    return true;
}

// No root is taken, so a limit compared with this result has to be a square: 2500 stands for 50
// units.
float squaredDistance(const TzVector& a, const ZrMatrix* matrix)
{
    TzVector b;
    ZrMatrixGetTranslate(&b, matrix);
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

uint32_t channel8(float value)
{
    const float v = value * 255.0f;
    if (!(v > 0.0f))
        return 0;
    return v >= 255.0f ? 255u : uint32_t(v);
}

} // namespace

_vlkBranch::_vlkBranch(_vlkTrunkStatus* trunk, _vlkBranch** branchTable,
                       const ZrMatrix* baseMatrixOrNull)
{
    status.trunkStatus = trunk;
    status.dataInst = trunk != nullptr ? trunk->dataInst : nullptr;
    // The record is whatever the data instance's branch cursor points at now, so the cursor has to
    // be set before a branch is constructed.
    status.branchData = status.dataInst != nullptr ? status.dataInst->_pCurrentBranch : nullptr;
    status.branchTable = branchTable;
    const _vldBranchControl* record = status.branchData;
    if (record == nullptr) {
        // No table is allocated on this path; the failed bit and the null leaf table keep the run,
        // post and draw steps from doing anything.
        _state |= kSTATE_FAILED;
        ZrMatrixInit(&baseMatrix);
        return;
    }
    // A leaf table that does not lie in the chunk holds no leaf controls.
    const bool tableReadable =
        record->leafNum == 0
        || status.dataInst->NativeRecord<uint32_t>(record->leafTable, record->leafNum) != nullptr;
    // Later loops use this count, not record->leafNum, because it is 0 when the table cannot be
    // read.
    status.leafControlNum = tableReadable ? record->leafNum : 0;

    bool failed = false;
    const uint32_t n = status.leafControlNum;
    status.leafTable = allocTable<_vlkLeaf*>(n, &failed);
    status.makeTimer = allocTable<float>(n, &failed);
    status.madeFirst = allocTable<uint32_t>(n, &failed);
    _pMadeForGood = allocTable<uint8_t>(n, &failed);
    status.modelIndex = allocTable<int8_t>(n, &failed);
    status.textureIndex = allocTable<int8_t>(n, &failed);
    if (failed)
        _state |= kSTATE_FAILED;
    // Without this bit _isMakeLeaf grants a control its first batch but no repeats.
    status.state = _vlkBranchStatus::kSTATE_MAKE_REPEAT;

    if (baseMatrixOrNull != nullptr) {
        baseMatrix = *baseMatrixOrNull;
        status.state |= _vlkBranchStatus::kSTATE_BASE_MATRIX;
    } else {
        ZrMatrixInit(&baseMatrix);
    }
    status.repeatCount = record->repeatCount;
    status.keepAttribute = (record->flags & kRECORD_KEEP_ATTRIBUTE) != 0 ? 1 : 0;
    status.attributeBit = (record->flags & kRECORD_ATTRIBUTE_BIT) != 0 ? 1 : 0;
    status.coordObject = trunk->coordObject;
    status.coordSprite = trunk->coordSprite;
}

_vlkBranch::~_vlkBranch()
{
    _end();
    // A failed construction may leave some tables behind without the ended bit's release.
    releaseTables();
}

// Frees the arrays alone: the leaves they point at have to be deleted first. The nulls turn a
// second call into a no-op and let leafTable serve as the sign that the branch can still run.
void _vlkBranch::releaseTables()
{
    delete[] status.primitiveList;
    delete[] status.makeTimer;
    delete[] status.madeFirst;
    delete[] _pMadeForGood;
    delete[] status.leafTable;
    delete[] status.modelIndex;
    delete[] status.textureIndex;
    status.primitiveList = nullptr;
    status.makeTimer = nullptr;
    status.madeFirst = nullptr;
    _pMadeForGood = nullptr;
    status.leafTable = nullptr;
    status.modelIndex = nullptr;
    status.textureIndex = nullptr;
    status.primitiveCapacity = 0;
    status.primitiveCount = 0;
}

bool _vlkBranch::hierarchical() const
{
    return status.branchData != nullptr && (status.branchData->flags & kRECORD_HIERARCHICAL) != 0;
}

// Moves the data instance's shared leaf cursor although the method is const, so _pCurrentLeaf can
// be relied on only until the next call that moves it.
bool _vlkBranch::selectLeafControl(uint32_t level) const
{
    return status.dataInst != nullptr && status.dataInst->SetCurrentLeafData(level) != 0;
}

// ---- Exec ----

void _vlkBranch::ServerExec()
{
    if ((_state & (kSTATE_ENDED | kSTATE_FAILED)) != 0 || status.leafTable == nullptr)
        return;
    const _vldBranchControl* record = status.branchData;
    const _vlkTrunkStatus* trunk = status.trunkStatus;
    if ((_state & kSTATE_RUNNING) == 0) {
        // With a start of 3 and steps of 1 from 0, three calls only count and the fourth runs. A
        // start of 0 runs on the first call.
        if (status.startTimer < record->start) {
            status.startTimer += trunk->frameStep;
            return;
        }
        _state |= kSTATE_RUNNING;
    }
    // Tested after the delay, so a sleeping branch still counts down to its start.
    if ((_state & kSTATE_SLEEPING) != 0)
        return;

    // Comes before the clip tests and the making of leaves, which measure from coordMatrix.
    _coordinate();

    status.state &= ~uint32_t(_vlkBranchStatus::kSTATE_OUT_SCREEN);
    if (_isXYClipOut() != 0)
        status.state |= _vlkBranchStatus::kSTATE_OUT_SCREEN;
    // No leaf is made or run on this path, but ServerPostExec still moves the branch's time on.
    // The distance bit keeps its value from the last run that got further.
    if ((record->flags & kRECORD_XY_SKIP_EXEC) != 0
        && (status.state & _vlkBranchStatus::kSTATE_OUT_SCREEN) != 0)
        return;
    status.state &= ~uint32_t(_vlkBranchStatus::kSTATE_OUT_DISTANCE);
    if (_isZClipOut() != 0)
        status.state |= _vlkBranchStatus::kSTATE_OUT_DISTANCE;
    if ((record->flags & kRECORD_Z_SKIP_EXEC) != 0
        && (status.state & _vlkBranchStatus::kSTATE_OUT_DISTANCE) != 0)
        return;

    if (status.leafControlNum > 0)
        _makeLeaf(&status.leafTable[0], 0, nullptr);
    if (status.leafTable == nullptr)
        return;

    status.primitiveCount = 0;
    for (uint32_t i = 0; i < status.leafControlNum; ++i) {
        _vlkLeaf* head = status.leafTable[i];
        if (head == nullptr)
            continue;
        // Applied to a whole list and its children before that list runs, so none of its leaves
        // takes this step with the old id.
        if ((status.state & _vlkBranchStatus::kSTATE_MOMLIST_CHANGE) != 0) {
            for (_vlkLeaf* leaf = head; leaf != nullptr; leaf = leaf->status.next) {
                if (leaf->status.child != nullptr)
                    _rsetCurrentMomlistId(leaf->status.child, status.momlistLeafControl,
                                          status.momlistId, i + 1);
                if (selectLeafControl(i) && leaf->status.leafControl != nullptr
                    && leaf->status.leafControl->leafId == status.momlistLeafControl)
                    leaf->_setCurrentMomlistId(uint32_t(status.momlistId));
            }
            head->_setMomentumListParam(1);
        }
        _execLeafServerExec(head, &status.coordMatrix, i);
    }
    // Cleared after every list has seen the request. The early returns above leave it set, so a
    // request made while the branch sleeps or is clipped waits for a full run.
    status.state &= ~uint32_t(_vlkBranchStatus::kSTATE_MOMLIST_CHANGE);
}

// Starts from the trunk's matrix, or the previous run's if the record keeps its coordinate; a base
// matrix wins over both. The coordinate mode may then replace the result with another branch's top
// leaf or multiply a node's matrix onto it.
void _vlkBranch::_coordinate()
{
    const _vldBranchControl* record = status.branchData;
    const _vlkTrunkStatus* trunk = status.trunkStatus;
    if (record == nullptr || trunk == nullptr)
        return;
    if ((record->flags & kRECORD_KEEP_COORDINATE) == 0)
        status.coordMatrix = trunk->coordMatrix;
    if ((status.state & _vlkBranchStatus::kSTATE_BASE_MATRIX) != 0)
        status.coordMatrix = baseMatrix;
    const bool keepRotation = record->keepNodeRotation != 0;

    if (record->coordinateMode == kCOORDINATE_BRANCH) {
        // The other branch is named by index; one outside the trunk's table is no attachment.
        const _vldTrunkControl* trunkRecord =
            status.dataInst != nullptr ? status.dataInst->_pCurrentTrunk : nullptr;
        const int32_t other = record->coordinateBranch;
        if (trunkRecord == nullptr || other < 0 || uint32_t(other) >= trunkRecord->branchNum
            || status.branchTable == nullptr)
            return;
        const _vlkBranch* target = status.branchTable[other];
        const ZrMatrix* top = target != nullptr ? target->_getTopMatrixPtr() : nullptr;
        if (top == nullptr)
            return;
        OvObject3D* object = target->_getTopObjectPtr();
        status.coordObject = object;
        status.coordSprite = target->_getTopSpritePtr();
        // Discards the matrix chosen above. The attachment follows whichever leaf is on top at the
        // moment, so it moves to the next leaf when that one is deleted.
        status.coordMatrix = *top;
        if (!keepRotation)
            ZrMatrixUnitRotate(&status.coordMatrix);
        // A sprite object gives no node matrix: the coordinate stays at the top leaf.
        if (record->nodeIndex == -1 || object == nullptr
            || object->GetNodeMatrix(&g_nodeMatrix, record->nodeIndex) == 0)
            return;
        if (!keepRotation)
            ZrMatrixUnitRotate(&g_nodeMatrix);
        ZrMatrixMul(&status.coordMatrix, &status.coordMatrix, &g_nodeMatrix);
    } else if (record->coordinateMode != 0) {
        status.coordObject = trunk->coordObject;
        status.coordSprite = trunk->coordSprite;
        if (record->nodeIndex < 0 || trunk->coordObject == nullptr)
            return;
        if (keepRotation) {
            trunk->coordObject->GetNodeConverted(&status.coordMatrix, &status.coordMatrix,
                                                 record->nodeIndex);
        } else if (trunk->coordObject->GetNodeMatrix(&g_nodeMatrix, record->nodeIndex) != 0) {
            ZrMatrixUnitRotate(&g_nodeMatrix);
            ZrMatrixMul(&status.coordMatrix, &status.coordMatrix, &g_nodeMatrix);
        }
    }
}

int _vlkBranch::_isXYClipOut() const
{
    const _vldBranchControl* record = status.branchData;
    if (record == nullptr || (record->flags & (kRECORD_XY_SKIP_EXEC | kRECORD_XY_SKIP_DRAW)) == 0)
        return 0;
    const OvCamera* camera = g_pEnv != nullptr ? g_pEnv->GetCurrentCamera() : nullptr;
    const _sCamera* engineCamera = camera != nullptr ? camera->GetEngineCamera() : nullptr;
    if (engineCamera == nullptr)
        return 0;
    TzVector centre;
    ZrMatrixGetTranslate(&centre, &status.coordMatrix);
    return OvScreen::CheckInnerSphere(&engineCamera->mView, &centre, record->radius) ? 0 : 1;
}

// farDistance is compared with a squared distance: 10000 clips beyond 100 units. Zero, negative
// and NaN values turn the test off, as does a missing camera.
int _vlkBranch::_isZClipOut() const
{
    const _vldBranchControl* record = status.branchData;
    if (record == nullptr || (record->flags & (kRECORD_Z_SKIP_EXEC | kRECORD_Z_SKIP_DRAW)) == 0
        || !(record->farDistance > 0.0f))
        return 0;
    TzVector eye;
    if (!cameraPosition(&eye))
        return 0;
    return squaredDistance(eye, &status.coordMatrix) > record->farDistance ? 1 : 0;
}

// In a hierarchical branch a leaf has to run before its children, because they are given its
// matrix as their parent matrix.
void _vlkBranch::_execLeafServerExec(_vlkLeaf* list, const ZrMatrix* parentMatrix, uint32_t level)
{
    for (_vlkLeaf* leaf = list; leaf != nullptr; leaf = leaf->status.next) {
        // Set for each leaf, since the walk through the previous leaf's children may have moved
        // the cursor to a deeper level.
        selectLeafControl(level);
        leaf->ServerExec(parentMatrix);
        _vlkLeaf* child = leaf->status.child;
        if (child == nullptr)
            continue;
        if (!hierarchical()) {
            _execLeafServerExec(child, &status.coordMatrix, level + 1);
            continue;
        }
        // The first child speaks for its whole list, because makeBatch fills a list from a single
        // control.
        const _vldLeafControl* childControl = child->status.leafControl;
        if (childControl == nullptr || childControl->childCoordinateMode != kCHILD_ON_NODE) {
            _execLeafServerExec(child, worldOf(leaf), level + 1);
            continue;
        }
        ZrMatrix* coord = leaf->_getCoordMatrixPtr();
        if (coord == nullptr)
            continue;
        OvObject3D* object = leaf->status.object;
        // For a leaf that is no model, or when the node yields no matrix, the children get what
        // coord already holds.
        if (leaf->status.kind == _vlkLeafStatus::kKIND_MODEL && object != nullptr) {
            const int32_t node = childControl->childNodeIndex;
            if (childControl->childKeepRotation != 0) {
                object->GetNodeConverted(coord, worldOf(leaf), node);
            } else if (object->GetNodeMatrix(&g_nodeMatrix, node) != 0) {
                ZrMatrixUnitRotate(&g_nodeMatrix);
                ZrMatrixMul(coord, worldOf(leaf), &g_nodeMatrix);
            }
        }
        _execLeafServerExec(child, coord, level + 1);
    }
}

void _vlkBranch::_rsetCurrentMomlistId(_vlkLeaf* list, int32_t leafId, int32_t momlistId,
                                       uint32_t level)
{
    for (_vlkLeaf* leaf = list; leaf != nullptr; leaf = leaf->status.next) {
        if (leaf->status.child != nullptr)
            _rsetCurrentMomlistId(leaf->status.child, leafId, momlistId, level + 1);
        if (selectLeafControl(level) && leaf->status.leafControl != nullptr
            && leaf->status.leafControl->leafId == leafId)
            leaf->_setCurrentMomlistId(uint32_t(momlistId));
    }
}

// ---- Leaf making ----

bool _vlkBranch::_isMakeLeaf(_vldLeafControl* control, uint32_t level, _vlkLeaf* parent)
{
    if (control == nullptr || level >= status.leafControlNum || status.madeFirst == nullptr)
        return false;
    float clock;
    if (level > 0 && hierarchical() && parent != nullptr) {
        _vlkLeafStatus& p = parent->status;
        clock = p.time;
        if (clock < control->start)
            return false;
        if ((p.controlFlags & _vlkLeafStatus::kCONTROL_CHILD_MADE) == 0) {
            p.controlFlags |= _vlkLeafStatus::kCONTROL_CHILD_MADE;
            return true;
        }
        // On a parent's clock a negative interval means no repeats; 0 does not.
        if (control->interval < 0.0f || control->interval > p.makeTimer)
            return false;
        // The remainder is kept so that the rhythm does not drift: interval 10 against a timer of
        // 12 leaves 2. The interval is spent even if a test below then refuses the batch.
        p.makeTimer -= control->interval;
    } else {
        clock = status.time;
        if (control->start > clock)
            return false;
        if (status.madeFirst[level] == 0) {
            status.madeFirst[level] = 1;
            return true;
        }
        // On the branch's clock an interval of 0 means a single batch, which makeBatch relies on
        // to retire the control.
        if (control->interval == 0.0f || control->interval > status.makeTimer[level])
            return false;
        status.makeTimer[level] -= control->interval;
    }
    if ((status.state & _vlkBranchStatus::kSTATE_MAKE_REPEAT) == 0)
        return false;
    // The limit counts from start: with start 10 and limit 30, repeats stop once the clock reaches
    // 40. A negative limit sets no end.
    if (control->limit >= 0.0f && control->limit <= clock - control->start)
        return false;
    // The gate takes the probability unscaled against [0, 1]: 1 or more always passes.
    return control->probability > _sRandom::getRandMT_F32();
}

// Draws the size of a batch by the camera's squared distance from the branch: the near values
// apply below nearDistance, the far values beyond farDistance, and a blend in between. Each path
// first draws against a percentage and may give 0. A negative maximum makes the minimum a fixed
// count.
int32_t _vlkBranch::_getLeafMakeNum(const _vldLeafControl* control)
{
    if (control == nullptr)
        return 0;
    const float nearDistance = control->nearDistance;
    const float farDistance = control->farDistance;
    bool nearBand = nearDistance < 0.0f || farDistance < 0.0f;
    float d2 = 0.0f;
    if (!nearBand) {
        TzVector eye;
        // Without a camera there is no distance: the near band applies.
        if (cameraPosition(&eye))
            d2 = squaredDistance(eye, &status.coordMatrix);
        else
            nearBand = true;
    }
    if (nearBand || d2 < nearDistance) {
        // With a probability of 30, a draw of 0.25 counts as 25 and passes, while 0.4 counts as 40
        // and makes no leaves.
        if (_sRandom::getRandMT_F32() * 100.0f > control->probability)
            return 0;
        if (control->nearMax < 0.0f)
            return toMakeNum(control->nearMin);
        return drawSpread(control->nearMin, control->nearMax);
    }
    // A far distance at or below the near one has no band between them: the far band applies.
    if (d2 > farDistance || !(farDistance > nearDistance)) {
        if (_sRandom::getRandMT_F32() * 100.0f > control->farProbability)
            return 0;
        if (control->farMax < 0.0f)
            return toMakeNum(control->farMin);
        // Unlike in drawSpread, the minimum is added before rounding. With farMin 1, farMax 3, u1
        // 0.2 and u2 0.5, s is 3 and floor(2.5) gives 2.
        const float s = control->farMax - control->farMin + 1.0f;
        const float u1 = _sRandom::getRandMT_F32();
        const float u2 = _sRandom::getRandMT_F32();
        float v = std::floor(std::fabs(s * u2 + control->farMin));
        if (s * u1 + control->farMin <= 0.0f)
            v = -v;
        return toMakeNum(v);
    }
    // The divisor is above 0, as equal distances took the far band. For distances 100 and 400 and
    // d2 250, t is 0.5, so probabilities of 100 and 50 blend to 75.
    const float t = (d2 - nearDistance) / (farDistance - nearDistance);
    const auto lerp = [t](float nearValue, float farValue) {
        return nearValue - (nearValue - farValue) * t;
    };
    if (_sRandom::getRandMT_F32() * 100.0f > lerp(control->probability, control->farProbability))
        return 0;
    const float minimum = lerp(control->nearMin, control->farMin);
    if (control->farMax < 0.0f)
        return toMakeNum(minimum);
    return drawSpread(minimum, lerp(control->nearMax, control->farMax));
}

// Finds the leaf whose object a hanging leaf attaches to. In a hierarchical branch it is the
// ancestor made from the target control; in a flat one it is whichever leaf heads the target's
// list at the time of the call.
_vlkLeaf* _vlkBranch::hangTarget(const _vlkLeaf* leaf) const
{
    const _vldLeafControl* control = leaf->status.leafControl;
    if (control == nullptr)
        return nullptr;
    const uint32_t target = control->target;
    if (hierarchical()) {
        if (target >= leaf->status.leafControlIndex)
            return nullptr;
        for (_vlkLeaf* p = leaf->status.parent; p != nullptr; p = p->status.parent)
            if (p->status.leafControlIndex == target)
                return p;
        return nullptr;
    }
    if (target >= status.leafControlNum || status.leafTable == nullptr)
        return nullptr;
    return status.leafTable[target];
}

// Appends one batch from the control at level if it is due. The batch can end up shorter than the
// drawn count: a leaf whose resource check fails is left out, and the live-leaf cap or a failed
// allocation ends the batch early.
void _vlkBranch::makeBatch(_vlkLeaf** list, uint32_t level, _vlkLeaf* parent)
{
    // Below the top of a hierarchical branch each parent keeps its own making clock.
    const bool ownClock = !(level > 0 && hierarchical() && parent != nullptr);
    // The order matters: level is checked before it indexes _pMadeForGood, and the cursor moves
    // only for a control that may still make leaves.
    if (level >= status.leafControlNum
        || (ownClock && _pMadeForGood != nullptr && _pMadeForGood[level] != 0)
        || !selectLeafControl(level))
        return;
    VlkDataInst* data = status.dataInst;
    _vldLeafControl* control = data->_pCurrentLeaf;
    if (!_isMakeLeaf(control, level, parent)) {
        // A control with interval 0 whose first batch is made would be refused in every later run,
        // so it is marked here and skipped from then on.
        if (ownClock && control != nullptr && control->interval == 0.0f
            && status.madeFirst != nullptr && status.madeFirst[level] != 0
            && _pMadeForGood != nullptr)
            _pMadeForGood[level] = 1;
        return;
    }
    _vlkTrunkStatus* trunk = status.trunkStatus;
    // Called once per due batch, before the count is drawn, so the host also hears of batches that
    // turn out empty.
    if ((control->flags & kCONTROL_MESSAGE) != 0 && trunk->messageCallBack != nullptr)
        trunk->messageCallBack(2, status.time, control->message[0], control->message[1]);
    // The host may have ended the branch from its callback: the tables are gone then.
    if (status.leafTable == nullptr || !selectLeafControl(level))
        return;
    const int32_t count = _getLeafMakeNum(control);

    // New leaves go to the tail, which keeps the oldest leaf at the head, where the top-leaf
    // queries look.
    _vlkLeaf* last = *list;
    while (last != nullptr && last->status.next != nullptr)
        last = last->status.next;
    for (int32_t i = 0; i < count; ++i) {
        // The leaf and its modules move the cursors; each leaf starts from its own control.
        if (trunk->liveLeaves >= kMAX_LIVE_LEAVES)
            return;
        if (!selectLeafControl(level) || data->CheckVirtualResourceAttached(control) == 0)
            continue;
        // makeNum stays the count that was drawn, and makeIndex has gaps where leaves were left
        // out.
        g_leafSetup.makeNum = uint32_t(count);
        g_leafSetup.makeIndex = uint32_t(i);
        g_leafSetup.leafControlIndex = level;
        g_leafSetup.modelIndex = status.modelIndex[level];
        g_leafSetup.textureIndex = status.textureIndex[level];
        _vlkLeaf* leaf = new (std::nothrow) _vlkLeaf(trunk, &status, g_leafSetup);
        if (leaf == nullptr)
            return;
        if (control->leafId == status.momlistLeafControl)
            leaf->_setCurrentMomlistId(uint32_t(status.momlistId));
        leaf->_setMomentumListParam(0);

        // Linked in before the hang step, because hangTarget climbs the parent pointers or reads a
        // list head.
        leaf->status.prev = last;
        leaf->status.next = nullptr;
        leaf->status.parent = parent;
        if (last != nullptr)
            last->status.next = leaf;
        else
            *list = leaf;
        last = leaf;

        if ((control->flags & kCONTROL_HANG) != 0
            && leaf->status.kind == _vlkLeafStatus::kKIND_MODEL) {
            _vlkLeaf* target = hangTarget(leaf);
            if (target != nullptr && target->status.kind == _vlkLeafStatus::kKIND_MODEL
                && target->status.object != nullptr)
                target->status.object->Attach(leaf->status.object);
        }
    }
}

// Feeds the whole branch from one call on the first list. A hierarchical branch recurses into
// every leaf's child list, with the depth bounded by kMAX_LEVEL; a flat one loops over the
// remaining lists.
void _vlkBranch::_makeLeaf(_vlkLeaf** list, uint32_t level, _vlkLeaf* parent)
{
    if (level >= status.leafControlNum || list == nullptr)
        return;
    makeBatch(list, level, parent);
    if (status.leafTable == nullptr)
        return;
    if (hierarchical()) {
        // Every leaf of this level, old and new, gets its children's batch, depth first.
        if (level + 1 >= status.leafControlNum || level + 1 >= kMAX_LEVEL)
            return;
        for (_vlkLeaf* leaf = *list; leaf != nullptr; leaf = leaf->status.next) {
            _makeLeaf(&leaf->status.child, level + 1, leaf);
            if (status.leafTable == nullptr)
                return;
        }
        return;
    }
    // Flat: the following levels each into their own list (a loop: the count comes from data).
    if (parent == nullptr && level == 0)
        for (uint32_t a = 1; a < status.leafControlNum && status.leafTable != nullptr; ++a)
            makeBatch(&status.leafTable[a], a, nullptr);
}

// ---- Post ----

void _vlkBranch::ServerPostExec()
{
    if ((_state & kSTATE_RUNNING) == 0
        || (_state & (kSTATE_ENDED | kSTATE_FAILED | kSTATE_SLEEPING)) != 0
        || status.leafTable == nullptr)
        return;
    for (uint32_t i = 0; i < status.leafControlNum; ++i)
        _execLeafServerPostExec(status.leafTable[i], i);

    // The ended top leaf's matrix is saved before the loop below can free that leaf.
    _vlkLeaf* top = status.leafControlNum > 0 ? status.leafTable[0] : nullptr;
    if (top != nullptr && (top->_state & kSTATE_ENDED) != 0)
        baseMatrix = *worldOf(top);

    for (uint32_t i = 0; i < status.leafControlNum; ++i)
        _deleteFinishedLeafs(&status.leafTable[i]);

    const float step = status.trunkStatus->frameStep;
    // A refresh run (step about 0) moves no clock.
    if (!(step >= 0.01f))
        return;
    for (uint32_t i = 0; i < status.leafControlNum; ++i) {
        // A control gathers time only once the branch clock has reached its start, so the wait
        // before that does not count towards its first interval.
        if (!selectLeafControl(i) || status.dataInst->_pCurrentLeaf->start > status.time)
            continue;
        const _vlkLeaf* head = status.leafTable[i];
        // While a list has leaves, its head's time rate drives the making timer; an empty list
        // falls back to the frame step.
        status.makeTimer[i] += head != nullptr ? head->_getTimeRate() : step;
    }
    // Moved after the timers, so they compared start with the time of the run just done. With end
    // 10 and steps of 1 from 0, the tenth call ends the branch; a negative end sets no limit. _end
    // comes last because it frees the tables used above.
    status.time += step;
    const _vldBranchControl* record = status.branchData;
    if (record->end >= 0.0f && status.time >= record->end)
        _end();
}

void _vlkBranch::_execLeafServerPostExec(_vlkLeaf* list, uint32_t level)
{
    for (_vlkLeaf* leaf = list; leaf != nullptr; leaf = leaf->status.next) {
        selectLeafControl(level);
        leaf->ServerPostExec();
        if (leaf->status.child != nullptr)
            _execLeafServerPostExec(leaf->status.child, level + 1);
    }
}

// Removes leaves that are done, children before parents. A finished leaf that still has children
// stays, because they point at it as their parent.
void _vlkBranch::_deleteFinishedLeafs(_vlkLeaf** list)
{
    _vlkLeaf* leaf = *list;
    while (leaf != nullptr) {
        _vlkLeaf* next = leaf->status.next;
        if (leaf->status.child != nullptr)
            _deleteFinishedLeafs(&leaf->status.child);
        if (leaf->status.child == nullptr && isGone(leaf)) {
            if (leaf->status.prev != nullptr)
                leaf->status.prev->status.next = next;
            else
                *list = next;
            if (next != nullptr)
                next->status.prev = leaf->status.prev;
            const _vldLeafControl* control = leaf->status.leafControl;
            if (control != nullptr && (control->flags & kCONTROL_HANG) != 0
                && leaf->status.kind == _vlkLeafStatus::kKIND_MODEL) {
                // Both leaves still exist here, and the parent pointers hangTarget may climb are
                // valid because parents go after their children.
                _vlkLeaf* target = hangTarget(leaf);
                if (target != nullptr && target != leaf
                    && target->status.kind == _vlkLeafStatus::kKIND_MODEL
                    && target->status.object != nullptr)
                    target->status.object->Detach(leaf->status.object);
            }
            // Puts the cursor on the leaf's own control for its destructor, as the recursion above
            // may have moved it.
            selectLeafControl(leaf->status.leafControlIndex);
            delete leaf;
        }
        leaf = next;
    }
}

// Deletes every leaf, finished or not. The caller's pointer is nulled first, so the list already
// reads as empty while its leaves are destroyed, and no links need repair because the whole list
// goes.
void _vlkBranch::_deleteAllLeafs(_vlkLeaf** list, uint32_t level)
{
    _vlkLeaf* leaf = *list;
    *list = nullptr;
    while (leaf != nullptr) {
        _vlkLeaf* next = leaf->status.next;
        if (leaf->status.child != nullptr)
            _deleteAllLeafs(&leaf->status.child, level + 1);
        selectLeafControl(level);
        delete leaf;
        leaf = next;
    }
}

// ---- Draw ----

void _vlkBranch::ServerDraw()
{
    if ((_state & kSTATE_RUNNING) == 0
        || (_state & (kSTATE_ENDED | kSTATE_FAILED | kSTATE_SLEEPING)) != 0
        || status.leafTable == nullptr || g_pEnv == nullptr)
        return;
    const _vldBranchControl* record = status.branchData;
    OvAttribute* attribute = g_pEnv->GetAttribute();
    const uint32_t keptFlags = attribute != nullptr ? attribute->flags : 0;
    if (attribute != nullptr && status.keepAttribute == 0) {
        g_pEnv->_stackAttribute();
        if (status.attributeBit != 0)
            attribute->flags |= OvAttribute::kFLAG_BRANCH;
        else
            attribute->flags &= ~uint32_t(OvAttribute::kFLAG_BRANCH);
    }
    g_pEnv->SetSortGroup(record->sortGroup > 0 ? uint32_t(record->sortGroup) : 0u);

    // Relies on the clip bits the last ServerExec left; nothing is tested again here.
    const bool clipped = ((record->flags & kRECORD_XY_SKIP_DRAW) != 0
                          && (status.state & _vlkBranchStatus::kSTATE_OUT_SCREEN) != 0)
                         || ((record->flags & kRECORD_Z_SKIP_DRAW) != 0
                             && (status.state & _vlkBranchStatus::kSTATE_OUT_DISTANCE) != 0);
    if (!clipped) {
        if (status.primitiveCount != 0) {
            const uint32_t wanted = status.primitiveCount;
            // Rounds up to a multiple of 32: 33 becomes 64 and 32 stays. Above 0xFFFFFFE0 the
            // addition would wrap, so that largest multiple is taken instead.
            const uint32_t c = wanted > 0xFFFFFFFFu - (kLIST_STEP - 1)
                                   ? 0xFFFFFFFFu & ~(kLIST_STEP - 1)
                                   : (wanted + kLIST_STEP - 1) & ~(kLIST_STEP - 1);
            if (c > status.primitiveCapacity) {
                // Old entries are not carried over, since the count restarts at 0 for this draw.
                // If the allocation fails, the capacity becomes 0 and drawQuadBatch returns on the
                // null list.
                delete[] status.primitiveList;
                status.primitiveList = new (std::nothrow) _vlkPrimitiveControl[c]();
                status.primitiveCapacity = status.primitiveList != nullptr ? c : 0;
            }
            status.primitiveCount = 0;
        }
        for (uint32_t i = 0; i < status.leafControlNum; ++i)
            _execLeafServerDraw(status.leafTable[i], i);
        // Has to follow the leaf walk, during which the list is filled, and to come before the
        // sort group is reset.
        drawQuadBatch();
    }

    g_pEnv->SetSortGroup(0);
    // Puts back the branch bit as it was before this draw and leaves the other flag bits as they
    // are now.
    if (OvAttribute* now = g_pEnv->GetAttribute()) {
        now->flags = (now->flags & ~uint32_t(OvAttribute::kFLAG_BRANCH))
                     | (keptFlags & OvAttribute::kFLAG_BRANCH);
    }
}

void _vlkBranch::_execLeafServerDraw(_vlkLeaf* list, uint32_t level)
{
    for (_vlkLeaf* leaf = list; leaf != nullptr; leaf = leaf->status.next) {
        selectLeafControl(level);
        leaf->ServerDraw(&status.coordMatrix);
        if (leaf->status.child != nullptr)
            _execLeafServerDraw(leaf->status.child, level + 1);
    }
}

void _vlkBranch::drawQuadBatch()
{
    if (status.primitiveList == nullptr || status.primitiveCount == 0)
        return;
    // The leaves append only within the capacity; a count past it is not trusted.
    const uint32_t count = status.primitiveCount < status.primitiveCapacity
                               ? status.primitiveCount
                               : status.primitiveCapacity;
    const bool pushed = g_pEnv->PushMatrix();
    // Identity, because each quad is submitted with its own leaf's world matrix.
    ZrMatrix identity;
    ZrMatrixInit(&identity);
    g_pEnv->SetCurrentMatrix(&identity);
    OvPrimitiveBegin();
    OvPrimitiveSetBlendMode(OvBlendMode(kQUAD_BLEND));

    const OvTexture* lastTexture = nullptr;
    int32_t lastSurface = -1;
    for (uint32_t e = 0; e < count; ++e) {
        _vlkLeaf* leaf = status.primitiveList[e].leaf;
        if (leaf == nullptr)
            continue;
        const _vlkLeafStatus& l = leaf->status;
        const _vldLeafControl* control = l.leafControl;
        if (control == nullptr)
            continue;
        if (l.texture != lastTexture || l.textureSurface != lastSurface) {
            lastTexture = l.texture;
            lastSurface = l.textureSurface;
            if (l.texture == nullptr)
                continue;
            OvPrimitiveSetTexture(l.texture, l.textureSurface);
        } else if (l.texture != nullptr) {
            OvPrimitiveSetTexture(l.texture, l.textureSurface);
        }
        const uint32_t blend =
            (control->flags & kCONTROL_BLEND) != 0 ? control->blendMode : kQUAD_BLEND;
        OvPrimitiveSetBlendMode(OvBlendMode(blend));

        // Packed as alpha, red, green and blue from the top byte down: alpha 1 and red 0.5 with
        // the rest 0 give 0xFF7F0000.
        const _sSerial::_sColor8 colour(channel8(l.color.a) << 24 | channel8(l.color.r) << 16
                                        | channel8(l.color.g) << 8 | channel8(l.color.b));
        const float left = control->quad[0];
        const float bottom = control->quad[1];
        const float right = control->quad[2];
        const float top = control->quad[3];
        // The left edge comes first, then the right, each with its top before its bottom. uvRect
        // is read as left, top, right, bottom, whereas quad holds bottom before top, so the two
        // must not be indexed alike.
        const OvTextureVertex corners[4] = {
            {left, top, 0.0f, l.uvRect[0], l.uvRect[1], colour},
            {left, bottom, 0.0f, l.uvRect[0], l.uvRect[3], colour},
            {right, top, 0.0f, l.uvRect[2], l.uvRect[1], colour},
            {right, bottom, 0.0f, l.uvRect[2], l.uvRect[3], colour},
        };
        OvPrimitiveSetTextureVertex(corners, 4, 4, worldOf(leaf));
    }
    OvPrimitiveEnd();
    if (pushed)
        g_pEnv->PopMatrix();
}

// ---- Restart and end ----

void _vlkBranch::initializeState(float time)
{
    status.reserved = 0;
    status.state = 0;
    status.startTimer = 0.0f;
    ZrMatrixInit(&status.coordMatrix);
    status.time = 0.0f;
    if (status.leafTable == nullptr)
        return;
    // A local struct can call itself and has the same access to the branch as the enclosing
    // method.
    struct Walk
    {
        static void run(_vlkBranch* branch, _vlkLeaf* list, uint32_t level, float t)
        {
            for (_vlkLeaf* leaf = list; leaf != nullptr; leaf = leaf->status.next) {
                if (leaf->status.child != nullptr)
                    run(branch, leaf->status.child, level + 1, t);
                branch->selectLeafControl(level);
                leaf->initializeState(t);
            }
        }
    };
    for (uint32_t i = 0; i < status.leafControlNum; ++i)
        Walk::run(this, status.leafTable[i], i, time);
}

// Frees the leaves and tables at once, so code that may trigger this has to test leafTable again
// before using it. Further calls return immediately.
void _vlkBranch::_end()
{
    if ((_state & kSTATE_ENDED) != 0)
        return;
    if (status.leafTable != nullptr) {
        const _vldBranchControl* record = status.branchData;
        _vlkLeaf* top = status.leafControlNum > 0 ? status.leafTable[0] : nullptr;
        // A branch whose record has a chain count keeps its top leaf's last matrix, copied before
        // the leaf is deleted.
        if (record != nullptr && record->chainNum > 0 && top != nullptr)
            baseMatrix = *worldOf(top);
        for (uint32_t i = 0; i < status.leafControlNum; ++i)
            _deleteAllLeafs(&status.leafTable[i], i);
    }
    releaseTables();
    _state |= kSTATE_ENDED;
}

// ---- Host requests ----

void _vlkBranch::_setCurrentMomlistId(uint32_t leafId, uint32_t momlistId)
{
    // Only recorded here; ServerExec hands the id to the leaves later. Another request before that
    // replaces this one.
    status.momlistLeafControl = int32_t(leafId);
    status.momlistId = int32_t(momlistId);
    status.state |= _vlkBranchStatus::kSTATE_MOMLIST_CHANGE;
}

void _vlkBranch::_setMomentumControlId(int32_t controlId, int32_t a, int32_t b)
{
    // Reaches the present leaves at once and is not stored in the branch, so makeBatch does not
    // pass it on to leaves made later.
    if (status.leafTable == nullptr)
        return;
    struct Walk
    {
        static void run(_vlkBranch* branch, _vlkLeaf* list, uint32_t level, int32_t id, int32_t x,
                        int32_t y)
        {
            for (_vlkLeaf* leaf = list; leaf != nullptr; leaf = leaf->status.next) {
                if (leaf->status.child != nullptr)
                    run(branch, leaf->status.child, level + 1, id, x, y);
                branch->selectLeafControl(level);
                leaf->_setMomentumControlId(id, x, y);
            }
        }
    };
    for (uint32_t i = 0; i < status.leafControlNum; ++i)
        Walk::run(this, status.leafTable[i], i, controlId, a, b);
}

void _vlkBranch::_changeCurrertModel(int32_t index, int8_t choice)
{
    // index is a leaf control index, and one out of range is ignored. makeBatch hands the choice
    // to the leaves it builds from that control afterwards.
    if (status.modelIndex != nullptr && index >= 0 && uint32_t(index) < status.leafControlNum)
        status.modelIndex[index] = choice;
}

void _vlkBranch::_changeCurrertTexture(int32_t index, int8_t choice)
{
    if (status.textureIndex != nullptr && index >= 0 && uint32_t(index) < status.leafControlNum)
        status.textureIndex[index] = choice;
}

// ---- Queries ----

bool _vlkBranch::_isLeafsRunning() const
{
    // Looking at the list heads is enough, as children exist only below a listed leaf. A finished
    // leaf still counts until ServerPostExec removes it.
    if (status.leafTable == nullptr)
        return false;
    for (uint32_t i = 0; i < status.leafControlNum; ++i)
        if (status.leafTable[i] != nullptr)
            return true;
    return false;
}

// The top leaf is the oldest one left in the first list. The pointer leads into the leaf itself
// and dangles once that is deleted, so a caller has to copy the matrix to keep it.
ZrMatrix* _vlkBranch::_getTopMatrixPtr() const
{
    _vlkLeaf* top =
        status.leafTable != nullptr && status.leafControlNum > 0 ? status.leafTable[0] : nullptr;
    return top != nullptr ? worldOf(top) : nullptr;
}

_vlkSprite* _vlkBranch::_getTopSpritePtr() const
{
    const _vlkLeaf* top =
        status.leafTable != nullptr && status.leafControlNum > 0 ? status.leafTable[0] : nullptr;
    return top != nullptr ? top->status.sprite : nullptr;
}

OvObject3D* _vlkBranch::_getTopObjectPtr() const
{
    const _vlkLeaf* top =
        status.leafTable != nullptr && status.leafControlNum > 0 ? status.leafTable[0] : nullptr;
    return top != nullptr ? top->status.object : nullptr;
}

namespace {

// Depth first, with children tested before their parent, so a match deeper in the tree wins over
// the leaf above it.
template <class Pred>
const _vlkLeaf* findLeaf(const _vlkLeaf* list, const Pred& pred)
{
    for (const _vlkLeaf* leaf = list; leaf != nullptr; leaf = leaf->status.next) {
        if (const _vlkLeaf* found = findLeaf(leaf->status.child, pred))
            return found;
        if (pred(leaf))
            return leaf;
    }
    return nullptr;
}

} // namespace

OvObject3D* _vlkBranch::_searchLeafObject(int32_t leafId) const
{
    if (status.leafTable == nullptr)
        return nullptr;
    for (uint32_t i = 0; i < status.leafControlNum; ++i) {
        const _vlkLeaf* found = findLeaf(status.leafTable[i], [leafId](const _vlkLeaf* leaf) {
            // A leaf without an object does not match, so the search goes on to another leaf with
            // the same id.
            return leaf->status.object != nullptr && leaf->status.leafControl != nullptr
                   && leaf->status.leafControl->leafId == leafId;
        });
        if (found != nullptr)
            return found->status.object;
    }
    return nullptr;
}

bool _vlkBranch::_hasCameraLeaf() const
{
    if (status.leafTable == nullptr)
        return false;
    for (uint32_t i = 0; i < status.leafControlNum; ++i)
        if (findLeaf(status.leafTable[i],
                     [](const _vlkLeaf* leaf) {
                         return leaf->status.kind == _vlkLeafStatus::kKIND_CAMERA;
                     })
            != nullptr)
            return true;
    return false;
}

// ---- Helpers ----

void _vlkBranch::_spriteConvertMatrix(ZrMatrix* result, const float* s)
{
    // s is read in steps of four: s[0], s[4] and s[8] become entries 0, 1 and 3, and the next two
    // rows start at s[1] and s[2]. The third entry of each row is 0, s[3] and s[7] are not read,
    // and s must reach index 10.
    const float values[16] = {
        s[0], s[4], 0.0f, s[8],  s[1], s[5], 0.0f, s[9],
        s[2], s[6], 0.0f, s[10], 0.0f, 0.0f, 0.0f, 1.0f,
    };
    ZrMatrixSet(result, values);
}

void _vlkBranch::_quickSort(_vlkPrimitiveControl* list, uint32_t count)
{
    // Sorts by key, largest first. The indices are signed, so entries past the first 0x7FFFFFFF
    // are left where they are.
    if (list != nullptr && count >= 2)
        _rquickSort(list, 0, int32_t(count > 0x7FFFFFFFu ? 0x7FFFFFFFu : count) - 1);
}

void _vlkBranch::_rquickSort(_vlkPrimitiveControl* list, int32_t first, int32_t last)
{
    // Recurse into the smaller part and loop over the larger, so that the depth stays logarithmic.
    while (list != nullptr && first < last) {
        // The mean of the two end keys is the pivot. For keys 1, 3, 2 it is 1.5: 1 and 2 swap to
        // give 2, 3, 1, then the part 2, 3 is split at 2.5 and the result is 3, 2, 1.
        const float pivot = (list[first].key + list[last].key) * 0.5f;
        int32_t i = first;
        int32_t j = last;
        while (i <= j) {
            // The strict tests stop at keys equal to the pivot, so equal entries may trade places
            // and the sort is not stable. The index tests keep both scans inside the range.
            while (i <= last && list[i].key > pivot)
                ++i;
            while (j >= first && list[j].key < pivot)
                --j;
            if (i <= j) {
                const _vlkPrimitiveControl swap = list[i];
                list[i] = list[j];
                list[j] = swap;
                ++i;
                --j;
            }
        }
        if (j - first < last - i) {
            _rquickSort(list, first, j);
            first = i;
        } else {
            _rquickSort(list, i, last);
            last = j;
        }
    }
}
