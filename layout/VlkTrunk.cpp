/*
 * Plays one trunk record of a layout by owning a table of branch slots and stepping the branches
 * in them. Start and Restart both go through startOn, which sizes the tables and makes the
 * branches flagged to begin with the trunk. In a frame ServerExec runs the branches and stores the
 * clip results that ServerDraw uses, and ServerPostExec advances the clock, may end the trunk and
 * sends timed messages. The data instance keeps one current trunk, branch and leaf, so a record is
 * selected before it is read or its branch is run. After _end the slot table is null until Restart
 * builds a new one.
 */
#include "layout/VlkTrunk.h"

#include <new>

#include "core/nuvoset/Platform.h"
#include "layout/SarithTextTable.h"
#include "layout/VlkBranch.h"
#include "layout/VlkDataInst.h"
#include "layout/VlkLightServer.h"
#include "layout/VlkMomServer.h"
#include "layout/adaptor/OvAttribute.h"
#include "layout/adaptor/OvCamera.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvSarithFont.h"
#include "layout/adaptor/OvScreen.h"

namespace {

// Bits of a branch record's flags the trunk reads.
constexpr uint32_t kBRANCH_STARTS_WITH_TRUNK = 0x01;
constexpr uint32_t kBRANCH_NOTIFY = 0x20;
// Bits of a chain entry's flags.
constexpr uint32_t kCHAIN_RESTART_ALIVE = 0x01;
// The target starts from the ended branch's base matrix instead of none.
constexpr uint32_t kCHAIN_HAND_MATRIX = 0x02;
constexpr uint32_t kLEAF_KIND_CAMERA = 5;

} // namespace

VlkTrunk::VlkTrunk(float baseStep)
{
    _status.baseStep = baseStep;
    // Stands in as the frame step until the first ServerExec that gets past the start delay stores
    // a real one.
    _status.frameStep = baseStep;
}

VlkTrunk::~VlkTrunk()
{
    // Branches are deleted while the status record they were given is still whole. _end leaves
    // dataInst set, and the next call needs it to find the text tables.
    _end();
    eraseTextTableUserData();
}

// Start and restart
// ------------------------------------------------------------------------------------------------

int VlkTrunk::Start(VlkDataInst* inst, uint32_t trunkIndex, OvObject3D* coordinate,
                    VlkMomServer* moms, VlkLightServer* lights)
{
    // A trunk starts once; playing it again, even after it ended, goes through Restart. A refusal
    // here or for a wrong trunk index leaves the state bits alone, so Start can be tried again
    // with other arguments.
    if ((_state & (kTRUNK_STARTED | kTRUNK_RUNNING | kTRUNK_ENDED)) != 0 || inst == nullptr)
        return 0;
    if (!inst->SetCurrentTrunkData(trunkIndex) || inst->_pCurrentTrunk == nullptr) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                  "[Vlk][Err] VlkTrunk::Start : the layout holds no trunk %u.\n",
                                  trunkIndex);
        return 0;
    }
    _state |= kTRUNK_STARTED;
    if (!startOn(inst, trunkIndex, coordinate, moms, lights))
        return 0;
    return 1;
}

int VlkTrunk::Restart()
{
    if ((_state & (kTRUNK_STARTED | kTRUNK_RUNNING)) == 0)
        return 0;
    // Does nothing when the trunk has already ended, as its tables were released then. Either way
    // both table pointers are null before startOn allocates new ones.
    _end();
    // Drops the ended and failed bits too, so a trunk whose last start failed can be tried again.
    _state = 0;
    _clock = 0.0f;
    // The timed messages are sent again from the first: the new run's clock starts at 0.
    _nextMessage = 0;
    VlkDataInst* inst = _status.dataInst;
    if (inst == nullptr)
        return 1;
    _state |= kTRUNK_STARTED;
    // A failed restart is reported as one: the trunk stays failed and plays nothing.
    if (!startOn(inst, _trunkIndex, _status.coordObject, _status.momServer, _status.lightServer))
        return 0;
    return 1;
}

bool VlkTrunk::startOn(VlkDataInst* inst, uint32_t trunkIndex, OvObject3D* coordinate,
                       VlkMomServer* moms, VlkLightServer* lights)
{
    inst->SetCurrentTrunkData(trunkIndex);
    _status.dataInst = inst;
    _trunkIndex = trunkIndex;
    _pTrunkControl = inst->_pCurrentTrunk;
    if (_pTrunkControl == nullptr) {
        _state |= kTRUNK_FAILED;
        return false;
    }
    // Both counts read _status.dataInst and _pTrunkControl, which therefore have to be set before
    // this point.
    _branchNum = readableBranchNum();
    _messageNum = readableMessageNum();
    _status.coordObject = coordinate;
    // A start takes an object coordinate or none, so a sprite coordinate has to be set after it.
    _status.coordSprite = nullptr;
    _status.diagnosticDraw = (_pTrunkControl->flags & kFLAG_DEBUG) != 0 ? 1 : 0;
    // The resolved registry is stored, and Restart passes it back in. A trunk that found a default
    // once therefore keeps it when the default is changed later.
    _status.momServer = moms != nullptr ? moms : _vlkGetDefaultMomentumServer();
    _status.lightServer = lights != nullptr ? lights : _vlkGetDefaultLightServer();

    // At least one entry each, so that a trunk without branch records still has its tables.
    const uint32_t entries = _branchNum > 0 ? _branchNum : 1;
    // The empty parentheses value-initialise the array, so each slot begins null, which the rest
    // of the code reads as "no branch here".
    _ppBranch = new (std::nothrow) _vlkBranch*[entries]();
    _pChain = new (std::nothrow) ChainRequest[entries]();
    // One table without the other is of no use, so both are released; delete[] accepts the one
    // that is null.
    if (_ppBranch == nullptr || _pChain == nullptr) {
        _releaseBranchArray();
        _releaseBranchChainArray();
        _state |= kTRUNK_FAILED;
        nuvo::Platform::diagnosis(
            nuvo::LEVEL_ERROR,
            "[Vlk][Err] VlkTrunk::Start : no memory for the tables of %u branches.\n", _branchNum);
        return false;
    }
    for (uint32_t i = 0; i < _branchNum; ++i) {
        const _vldBranchControl* record = selectBranch(i);
        // Branches without this bit leave their slot empty until a chain entry or StartBranch asks
        // for them.
        if (record != nullptr && (record->flags & kBRANCH_STARTS_WITH_TRUNK) != 0)
            _newBranch(i, nullptr);
    }
    return true;
}

uint32_t VlkTrunk::readableBranchNum() const
{
    const VlkDataInst* inst = _status.dataInst;
    const uint32_t n = _pTrunkControl->branchNum;
    // The table is checked as a whole, at one 32-bit word per record, and taken whole or not at
    // all: if 10 records are claimed and the table does not fit, the count becomes 0, not the
    // number that would fit. Later loops rely on this count as their bound.
    if (n == 0 || inst->NativeRecord<uint32_t>(_pTrunkControl->branchTable, n) != nullptr)
        return n;
    nuvo::Platform::diagnosis(
        nuvo::LEVEL_ERROR,
        "[Vlk][Err] VlkTrunk : the table of %u branch records lies outside the layout; the "
        "trunk plays no branch.\n",
        n);
    return 0;
}

uint32_t VlkTrunk::readableMessageNum() const
{
    const VlkDataInst* inst = _status.dataInst;
    const uint32_t n = _pTrunkControl->messageNum;
    // The same all-or-nothing check for the messages. A count of 0 needs no table, so its offset
    // is not looked at.
    if (n == 0 || inst->NativeRecord<uint32_t>(_pTrunkControl->messageTable, n) != nullptr)
        return n;
    nuvo::Platform::diagnosis(
        nuvo::LEVEL_ERROR,
        "[Vlk][Err] VlkTrunk : the table of %u timed messages lies outside the layout; the "
        "trunk sends none.\n",
        n);
    return 0;
}

// Branch slots
// ------------------------------------------------------------------------------------------------

bool VlkTrunk::selectTrunk() const
{
    // The selection lives in the data instance, not in the trunk, so another user of the same
    // instance may have moved it. Selecting again before use is what keeps this trunk on its own
    // records.
    VlkDataInst* inst = _status.dataInst;
    return inst != nullptr && inst->SetCurrentTrunkData(_trunkIndex)
           && inst->_pCurrentTrunk != nullptr;
}

_vldBranchControl* VlkTrunk::selectBranch(uint32_t index) const
{
    // Works by side effect as well as by result: the branch stays current in the data instance,
    // and callers that drop the result still count on that. The trunk comes first because branch
    // indices are looked up within the current trunk.
    if (index >= _branchNum || !selectTrunk())
        return nullptr;
    VlkDataInst* inst = _status.dataInst;
    return inst->SetCurrentBranchData(index) ? inst->_pCurrentBranch : nullptr;
}

bool VlkTrunk::matches(uint32_t index, int32_t id) const
{
    const _vldBranchControl* record = selectBranch(index);
    // An id of -1 matches whatever the record's id is, but the record still has to be readable.
    return record != nullptr && (id == -1 || record->branchId == id);
}

_vlkBranch* VlkTrunk::GetBranchAt(uint32_t index) const
{
    return _ppBranch != nullptr && index < _branchNum ? _ppBranch[index] : nullptr;
}

void VlkTrunk::_newBranch(uint32_t index, const ZrMatrix* matrix)
{
    // An occupied slot is left as it is, so a caller that wants a fresh branch calls _deleteBranch
    // first.
    if (_ppBranch == nullptr || index >= _branchNum || _ppBranch[index] != nullptr)
        return;
    // The constructor below is not given an index; the selection made here is what tells it which
    // record is meant.
    if (selectBranch(index) == nullptr)
        return;
    // A branch that cannot be made leaves its slot empty; the others go on.
    _ppBranch[index] = new (std::nothrow) _vlkBranch(&_status, _ppBranch, matrix);
    if (_ppBranch[index] == nullptr) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                  "[Vlk][Err] VlkTrunk : no memory for branch %u.\n", index);
        return;
    }
    // Sent after the slot is filled, so the callback can already find the branch through the
    // trunk.
    notifyBranchMade(index);
}

void VlkTrunk::notifyBranchMade(uint32_t index)
{
    // Selected again, so that the message does not depend on what the constructor left current.
    const _vldBranchControl* record = selectBranch(index);
    if (record == nullptr || (record->flags & kBRANCH_NOTIFY) == 0
        || _status.messageCallBack == nullptr)
        return;
    _status.messageCallBack(kMESSAGE_BRANCH_MADE, _clock, record->message[0], record->message[1]);
}

void VlkTrunk::_deleteBranch(uint32_t index)
{
    if (_ppBranch == nullptr || index >= _branchNum || _ppBranch[index] == nullptr)
        return;
    // Makes the branch's own record current for its destructor. The result is not tested, because
    // the branch has to be deleted even when its record cannot be selected.
    selectBranch(index);
    delete _ppBranch[index];
    _ppBranch[index] = nullptr;
}

void VlkTrunk::_releaseBranchArray()
{
    delete[] _ppBranch;
    _ppBranch = nullptr;
}

void VlkTrunk::_releaseBranchChainArray()
{
    delete[] _pChain;
    _pChain = nullptr;
}

void VlkTrunk::_end()
{
    if ((_state & kTRUNK_ENDED) != 0)
        return;
    // Set before the work, so that a second call, such as the destructor's after the clock ran
    // out, returns at once.
    _state |= kTRUNK_ENDED;
    if (_status.dataInst == nullptr)
        return;
    if (_ppBranch != nullptr)
        for (uint32_t i = 0; i < _branchNum; ++i)
            _deleteBranch(i);
    // _branchNum keeps its value, so code that can run after the end has to test _ppBranch before
    // it touches a slot.
    _releaseBranchArray();
    _releaseBranchChainArray();
}

void VlkTrunk::eraseTextTableUserData()
{
    // The text boxes key their variables by this trunk's status record; a later trunk at the
    // same address must not find them.
    VlkDataInst* inst = _status.dataInst;
    if (inst == nullptr || inst->_ppResource == nullptr || inst->_pResourceKind == nullptr)
        return;
    for (uint32_t slot = 0; slot < inst->GetResourceNum(); ++slot) {
        if (inst->GetResourceKind(slot) != VlkDataInst::kKIND_OSFT)
            continue;
        auto* container = static_cast<OvContainer*>(inst->GetResourcePtr(slot));
        // A resource of this kind that is not an OvSarithFont, or a null pointer, gives null here
        // and is passed over.
        auto* font = dynamic_cast<OvSarithFont*>(container);
        auto* table = font != nullptr ? font->GetTextTable() : nullptr;
        if (table == nullptr)
            continue;
        if (table->_mapUserData != nullptr)
            table->_mapUserData->erase(&_status);
        if (table->_mapUserDataCount != nullptr)
            table->_mapUserDataCount->erase(&_status);
    }
}

// Per frame
// ------------------------------------------------------------------------------------------------

float VlkTrunk::GetLength() const
{
    // -1 before a trunk record is bound. A negative length in the record itself means that the
    // clock never ends the trunk.
    return _pTrunkControl != nullptr ? _pTrunkControl->length : -1.0f;
}

bool VlkTrunk::isActive() const
{
    // The running bit is left out on purpose of the test: a trunk still waiting for its start
    // delay is active, and ServerExec must get through to count that delay.
    return (_state & kTRUNK_STARTED) != 0 && (_state & (kTRUNK_ENDED | kTRUNK_FAILED)) == 0;
}

void VlkTrunk::selectEnvironment() const
{
    // Headless use (no layout system) has no environments to choose from.
    if (OvEnv::_pEnvMap == nullptr)
        return;
    // An override of 0 means none, and the manager then comes from the camera table. A camera id
    // past the table's end leaves the current environment as it was.
    uint32_t manager = uint32_t(_sceneManagerOverride);
    if (manager == 0) {
        if (_status.cameraId >= OvEnv::kCAMERA_GROUPS)
            return;
        manager = OvEnv::_cameraID2SceneManIDTable[_status.cameraId];
    }
    OvEnv::setCurrent(manager);
}

void VlkTrunk::ServerExec(float step)
{
    if (!isActive())
        return;
    // Also refuses a not-a-number step.
    if (!(step >= 0.0f))
        step = 0.0f;
    if ((_state & kTRUNK_RUNNING) == 0) {
        // The delay is tested before the step is added. With a delay of 1.0 and steps of 0.5 the
        // counter reaches 0.5 and then 1.0 in the first two calls, and the third call is the first
        // to run branches. A delay of 0 runs in the first call.
        if (_delayCounter >= _pTrunkControl->startDelay)
            _state |= kTRUNK_RUNNING;
        else
            _delayCounter += step;
        if ((_state & kTRUNK_RUNNING) == 0)
            return;
    }
    selectEnvironment();
    selectTrunk();
    // Comes before the clip tests, so ended branches are still replaced while a clipped trunk
    // skips its exec.
    _serverBranchChainPreExec();
    // Stored before the clip tests can return, so ServerPostExec advances the clock by this step
    // even in a frame whose branches were skipped.
    _status.frameStep = step;

    // Kept in a member because ServerDraw uses the result without testing again.
    _xyClipped = _isXYClipOut();
    if ((_pTrunkControl->flags & kFLAG_XY_SKIP_EXEC) != 0 && _xyClipped)
        return;
    _zClipped = _isZClipOut();
    if ((_pTrunkControl->flags & kFLAG_Z_SKIP_EXEC) != 0 && _zClipped)
        return;
    for (uint32_t i = 0; i < _branchNum; ++i) {
        if (_ppBranch[i] == nullptr || selectBranch(i) == nullptr)
            continue;
        _ppBranch[i]->ServerExec();
    }
}

void VlkTrunk::_serverBranchChainPreExec()
{
    // Starting targets is put off to a second pass so that each ended branch is seen first. If
    // branch 0 restarted branch 3 at once and branch 3 had ended too, branch 3 would be replaced
    // before its own chain entries were read.
    if (_ppBranch == nullptr || _pChain == nullptr)
        return;
    VlkDataInst* inst = _status.dataInst;
    // First pass: ended branches leave requests for their chain targets and come back by their
    // repeat count.
    for (uint32_t i = 0; i < _branchNum; ++i) {
        _vlkBranch* ended = _ppBranch[i];
        if (ended == nullptr || (ended->_state & kSTATE_ENDED) == 0)
            continue;
        const _vldBranchControl* record = selectBranch(i);
        // A chain table that does not fit the layout counts as empty; the branch is still deleted
        // and repeated below.
        const uint32_t chainNum =
            record != nullptr && inst->NativeRecord<uint32_t>(record->chainTable, record->chainNum)
                ? record->chainNum
                : 0;
        for (uint32_t e = 0; e < chainNum; ++e) {
            const auto* entry =
                inst->NativeTableEntry<_vldChainEntry>(record->chainTable, record->chainNum, e);
            if (entry == nullptr || entry->target < 0 || uint32_t(entry->target) >= _branchNum)
                continue;
            ChainRequest& target = _pChain[entry->target];
            // A live target is restarted only if the entry's flag asks for it. The ended branch
            // still fills its own slot here, so a chain entry that names its own branch needs the
            // flag too.
            if (_ppBranch[entry->target] == nullptr || (entry->flags & kCHAIN_RESTART_ALIVE) != 0)
                target.startRequest = 1;
            // Cleared for each entry, so when several name one target the last of them decides
            // whether a matrix is handed over and which.
            target.useMatrix = 0;
            if (target.startRequest != 0 && (entry->flags & kCHAIN_HAND_MATRIX) != 0) {
                // Copied, because the ended branch is deleted before the second pass uses the
                // matrix.
                target.matrix = ended->baseMatrix;
                target.useMatrix = 1;
                if (entry->keepRotation == 0)
                    ZrMatrixUnitRotate(&target.matrix);
            }
        }
        // Read before the delete. A count of 3 is carried on as 2 and then 1, and a branch that
        // ends with 1 is not made again: three runs in all. 0 and 1 both give a single run, and a
        // negative count repeats without end.
        const int32_t loop = ended->status.repeatCount;
        _deleteBranch(i);
        if (loop < 0) {
            _newBranch(i, nullptr);
        } else if (loop >= 2) {
            _newBranch(i, nullptr);
            if (_ppBranch[i] != nullptr)
                _ppBranch[i]->status.repeatCount = loop - 1;
        }
    }
    // Second pass: every requested target starts once, however many chains named it.
    for (uint32_t i = 0; i < _branchNum; ++i) {
        ChainRequest& request = _pChain[i];
        if (request.startRequest == 0)
            continue;
        // Also removes a branch that the first pass has just made for a repeat, so the chain's
        // start wins over the repeat.
        _deleteBranch(i);
        _newBranch(i, request.useMatrix != 0 ? &request.matrix : nullptr);
        // Cleared whether or not the branch could be made; a failed start is not tried again in
        // the next frame.
        request.startRequest = 0;
    }
}

int VlkTrunk::_isXYClipOut()
{
    // Without a flag that uses the result, or without a camera to test against, the trunk counts
    // as inside and is not clipped.
    if ((_pTrunkControl->flags & (kFLAG_XY_SKIP_EXEC | kFLAG_XY_SKIP_DRAW)) == 0)
        return 0;
    const OvCamera* camera = g_pEnv != nullptr ? g_pEnv->GetCurrentCamera() : nullptr;
    const _sCamera* engineCamera = camera != nullptr ? camera->GetEngineCamera() : nullptr;
    if (engineCamera == nullptr)
        return 0;
    TzVector centre;
    ZrMatrixGetTranslate(&centre, &_status.coordMatrix);
    // The sphere lies at the translation of the trunk's coordinate matrix. The call gives non-zero
    // for a visible sphere, which is turned round here into 0 for "not clipped".
    return OvScreen::CheckInnerSphere(&engineCamera->mView, &centre, _pTrunkControl->xyRadius) ? 0
                                                                                               : 1;
}

int VlkTrunk::_isZClipOut()
{
    // A far distance of 0 or less turns the test off, as does a not-a-number value, for which the
    // comparison is false.
    if ((_pTrunkControl->flags & (kFLAG_Z_SKIP_EXEC | kFLAG_Z_SKIP_DRAW)) == 0
        || !(_pTrunkControl->farDistance > 0.0f))
        return 0;
    const OvCamera* camera = g_pEnv != nullptr ? g_pEnv->GetCurrentCamera() : nullptr;
    if (camera == nullptr || camera->GetEngineCamera() == nullptr)
        return 0;
    TzVector eye;
    TzVector centre;
    camera->GetPosition(&eye);
    ZrMatrixGetTranslate(&centre, &_status.coordMatrix);
    const float dx = eye.x - centre.x;
    const float dy = eye.y - centre.y;
    const float dz = eye.z - centre.z;
    // The record's value is compared with the squared distance directly, which saves a square
    // root. An eye 30 units away gives 900, so a record value of 900 still counts as inside and
    // 899 is clipped.
    return dx * dx + dy * dy + dz * dz > _pTrunkControl->farDistance ? 1 : 0;
}

void VlkTrunk::ServerDraw()
{
    if (!isActive() || (_state & kTRUNK_RUNNING) == 0)
        return;
    selectTrunk();
    selectEnvironment();
    // Made before the clip tests below, so a running trunk makes this call even when it draws
    // nothing.
    if (g_pEnv != nullptr)
        g_pEnv->AddCallback();
    const uint32_t flags = _pTrunkControl->flags;
    if (((flags & kFLAG_XY_SKIP_DRAW) != 0 && _xyClipped)
        || ((flags & kFLAG_Z_SKIP_DRAW) != 0 && _zClipped))
        return;
    // The push is the last operand, so it runs only when the flag and the environment are both
    // there. The result is true only if the push took place, which keeps the pop at the end paired
    // with it.
    const bool keepAttribute =
        (flags & kFLAG_KEEP_ATTRIBUTE) != 0 && g_pEnv != nullptr && g_pEnv->PushAttribute();
    VlkLightServer* lights = (flags & kFLAG_PUSH_LIGHTS) != 0 ? _status.lightServer : nullptr;
    if (lights != nullptr)
        lights->Push();
    for (uint32_t i = 0; i < _branchNum; ++i) {
        if (_ppBranch[i] == nullptr || selectBranch(i) == nullptr)
            continue;
        _ppBranch[i]->ServerDraw();
    }
    // Undone in reverse order of the pushes: lights first, then the attributes.
    if (lights != nullptr)
        lights->Pop();
    if (keepAttribute)
        g_pEnv->PopAttribute();
}

void VlkTrunk::ServerPostExec()
{
    if (!isActive() || (_state & kTRUNK_RUNNING) == 0)
        return;
    selectTrunk();
    for (uint32_t i = 0; i < _branchNum; ++i) {
        if (_ppBranch[i] == nullptr || selectBranch(i) == nullptr)
            continue;
        _ppBranch[i]->ServerPostExec();
    }
    // A step of 0 moves no clock and so cannot end the trunk, but messages already due are still
    // sent below.
    if (_status.frameStep != 0.0f) {
        _clock += _status.frameStep;
        if (_pTrunkControl->length >= 0.0f && _clock >= _pTrunkControl->length) {
            // Ending returns before the message loop, so the frame in which the clock reaches the
            // length sends no timed message.
            _end();
            return;
        }
    }
    // _nextMessage does not move without a callback; messages that fell due meanwhile are sent
    // once one is set.
    if (_status.messageCallBack == nullptr)
        return;
    const VlkDataInst* inst = _status.dataInst;
    while (_nextMessage < _messageNum) {
        const auto* message = inst->NativeTableEntry<_vldMessage>(_pTrunkControl->messageTable,
                                                                  _messageNum, _nextMessage);
        // A message record outside the layout is passed over.
        if (message != nullptr) {
            // The loop stops at the first message not yet due, so the table has to be in order of
            // time. With times 10, 20 and 30 and a clock of 25, the first two go out in one call
            // and _nextMessage stays at 2.
            if (!(_clock >= message->time))
                break;
            _status.messageCallBack(kMESSAGE_TIMED, _clock, message->value[0], message->value[1]);
        }
        ++_nextMessage;
    }
}

// Seek
// ------------------------------------------------------------------------------------------------

void VlkTrunk::initializeStatus(float time)
{
    // Winds the trunk's own counters back to the beginning. Existing branches are reset in their
    // slots; none is made or deleted here.
    _status.colorEnable = 0;
    _status.color = {1.0f, 1.0f, 1.0f, 1.0f};
    _xyClipped = 0;
    _zClipped = 0;
    _delayCounter = 0.0f;
    _clock = 0.0f;
    _nextMessage = 0;
    _seenRunning = 0;
    if (_ppBranch == nullptr)
        return;
    for (uint32_t i = 0; i < _branchNum; ++i) {
        _vlkBranch* branch = _ppBranch[i];
        const _vldBranchControl* record = branch != nullptr ? selectBranch(i) : nullptr;
        if (record == nullptr)
            continue;
        branch->initializeState(time);
        // Stops a branch whose record does not cover the sought time. Both ends of the span belong
        // to it, and a negative end leaves it open: with start 10 and end 20, times 10 and 20 keep
        // running and 21 does not.
        if (time < record->start || (record->end >= 0.0f && time > record->end))
            branch->_state &= ~uint32_t(kSTATE_RUNNING);
    }
}

void VlkTrunk::setFrame(float time)
{
    if (_pTrunkControl == nullptr || time < _pTrunkControl->startDelay)
        return;
    // For a running trunk the clock goes back to 0 and the whole time is then taken as one step.
    // The post pass moves the clock to that time and sends the messages due by then, and the last
    // call runs the branches once more without moving it. A time that reaches the length ends the
    // trunk, and the last call then does nothing.
    initializeStatus(time);
    ServerExec(time);
    ServerPostExec();
    ServerExec(0.0f);
}

// Branch control by the host
// ------------------------------------------------------------------------------------------------

template <class Visit>
bool VlkTrunk::forEachNamed(int32_t id, Reach reach, Visit visit)
{
    // Calls visit with the slot index while that branch's record is selected. With kEVERY_SLOT the
    // slot may be empty, so the visitor has to test it. The result says that a record matched, not
    // that the visitor changed something.
    if (_ppBranch == nullptr)
        return false;
    bool named = false;
    for (uint32_t i = 0; i < _branchNum; ++i) {
        // An empty slot out of reach is passed over before its record is selected.
        if ((reach == Reach::kLIVE_BRANCHES && _ppBranch[i] == nullptr) || !matches(i, id))
            continue;
        named = true;
        visit(i);
    }
    return named;
}

template <class Change>
int VlkTrunk::changeLeaves(int32_t branchId, int32_t leafId, Change change)
{
    // 0 means only that no data instance is bound. A branch or leaf id that matches nothing still
    // gives 1.
    VlkDataInst* inst = _status.dataInst;
    if (inst == nullptr)
        return 0;
    if (_ppBranch == nullptr)
        return 1;
    for (uint32_t i = 0; i < _branchNum; ++i) {
        _vlkBranch* branch = _ppBranch[i];
        // No -1 form here: the id names one branch record.
        const _vldBranchControl* record = branch != nullptr ? selectBranch(i) : nullptr;
        if (record == nullptr || record->branchId != branchId)
            continue;
        // Leaf controls are looked up within the branch selected above. The search goes on after a
        // hit, so controls that share a leaf id are all changed, and the change receives the
        // control's index rather than its id.
        for (uint32_t leaf = 0; leaf < branch->status.leafControlNum; ++leaf)
            if (inst->SetCurrentLeafData(leaf) && inst->_pCurrentLeaf->leafId == leafId)
                change(*branch, int32_t(leaf));
    }
    return 1;
}

int VlkTrunk::StartBranch(int32_t id, uint32_t restart)
{
    if ((_state & kTRUNK_FAILED) != 0)
        return 0;
    int made = 0;
    forEachNamed(id, Reach::kEVERY_SLOT, [&](uint32_t i) {
        if (_ppBranch[i] != nullptr) {
            // A live branch left alone does not count as made: without restart, a call that finds
            // only live branches returns 0.
            if (restart == 0)
                return;
            _deleteBranch(i);
        }
        _newBranch(i, nullptr);
        if (_ppBranch[i] != nullptr)
            made = 1;
    });
    return made;
}

int VlkTrunk::SleepBranch(int32_t id)
{
    if ((_state & kTRUNK_FAILED) != 0)
        return 0;
    // Gives 1 when at least one live branch matched, even if it was asleep already.
    return forEachNamed(id, Reach::kLIVE_BRANCHES,
                        [&](uint32_t i) { _ppBranch[i]->_state |= kSTATE_SLEEPING; });
}

int VlkTrunk::ResumeBranch(int32_t id)
{
    if ((_state & kTRUNK_FAILED) != 0)
        return 0;
    return forEachNamed(id, Reach::kLIVE_BRANCHES,
                        [&](uint32_t i) { _ppBranch[i]->_state &= ~uint32_t(kSTATE_SLEEPING); });
}

// Creation is switched on records: a failed trunk and empty slots still count as matched.
int VlkTrunk::StopCreation(int32_t id)
{
    return forEachNamed(id, Reach::kEVERY_SLOT, [&](uint32_t i) {
        if (_ppBranch[i] != nullptr)
            _ppBranch[i]->status.state &= ~uint32_t(_vlkBranchStatus::kSTATE_MAKE_REPEAT);
    });
}

int VlkTrunk::ResumeCreation(int32_t id)
{
    return forEachNamed(id, Reach::kEVERY_SLOT, [&](uint32_t i) {
        if (_ppBranch[i] != nullptr)
            _ppBranch[i]->status.state |= _vlkBranchStatus::kSTATE_MAKE_REPEAT;
    });
}

int VlkTrunk::FinishBranch(int32_t id)
{
    if ((_state & kTRUNK_FAILED) != 0)
        return 0;
    return forEachNamed(id, Reach::kLIVE_BRANCHES, [&](uint32_t i) {
        // A camera leaf keeps the view of the layout; its branch runs on.
        if (!_ppBranch[i]->_hasCameraLeaf())
            _ppBranch[i]->_endForBranchChain();
    });
}

void VlkTrunk::SetCurrentMomlistId(int32_t branchId, uint32_t leafId, uint32_t momlistId)
{
    if ((_state & kTRUNK_FAILED) != 0)
        return;
    // Sets the current attribute's colour to white once, before the branches are visited and
    // whether or not one matches. The environment may be null in headless use.
    if (g_pEnv != nullptr && g_pEnv->GetAttribute() != nullptr)
        g_pEnv->GetAttribute()->color = {1.0f, 1.0f, 1.0f, 1.0f};
    forEachNamed(branchId, Reach::kLIVE_BRANCHES,
                 [&](uint32_t i) { _ppBranch[i]->_setCurrentMomlistId(leafId, momlistId); });
}

void VlkTrunk::SetMomentumControlId(int32_t branchId, int32_t controlId, int32_t a, int32_t b)
{
    if ((_state & kTRUNK_FAILED) != 0)
        return;
    forEachNamed(branchId, Reach::kLIVE_BRANCHES,
                 [&](uint32_t i) { _ppBranch[i]->_setMomentumControlId(controlId, a, b); });
}

int VlkTrunk::ChangeCurrertModel(int32_t branchId, int32_t leafId, int8_t index)
{
    return changeLeaves(branchId, leafId, [index](_vlkBranch& branch, int32_t leaf) {
        branch._changeCurrertModel(leaf, index);
    });
}

int VlkTrunk::ChangeCurrertTexture(int32_t branchId, int32_t leafId, int32_t index)
{
    return changeLeaves(branchId, leafId, [index](_vlkBranch& branch, int32_t leaf) {
        // The branch keeps its choices as int8_t, so only indices from -128 to 127 arrive
        // unchanged.
        branch._changeCurrertTexture(leaf, int8_t(index));
    });
}

void VlkTrunk::SetCoordinateObject(OvObject3D* object)
{
    // Passing null leaves the trunk with no coordinate at all, as the sprite is cleared as well.
    _status.coordObject = object;
    _status.coordSprite = nullptr;
}

void VlkTrunk::SetCoordinateSprite(_vlkSprite* sprite)
{
    _status.coordSprite = sprite;
    _status.coordObject = nullptr;
}

// Queries
// ------------------------------------------------------------------------------------------------

bool VlkTrunk::branchStillMaking(const _vlkBranch* branch, const _vldBranchControl* record) const
{
    // A branch with a positive end time counts as making for as long as it has not ended, whatever
    // its leaves do. With an end of 0 or less the answer rests on the first batches: one leaf
    // control that has made none is enough.
    if (record->end > 0.0f)
        return true;
    if (branch->status.madeFirst == nullptr)
        return false;
    for (uint32_t leaf = 0; leaf < branch->status.leafControlNum; ++leaf)
        if (branch->status.madeFirst[leaf] == 0)
            return true;
    return false;
}

int VlkTrunk::IsEnd()
{
    // An ended trunk plays nothing more, whether or not it was seen running.
    if ((_state & kTRUNK_ENDED) != 0)
        return 1;
    selectTrunk();
    // With no branches to look at, the answer is whatever earlier calls saw.
    if ((_state & kTRUNK_FAILED) != 0 || _ppBranch == nullptr || _branchNum == 0)
        return _seenRunning;
    VlkDataInst* inst = _status.dataInst;
    for (uint32_t i = 0; i < _branchNum; ++i) {
        const _vlkBranch* branch = _ppBranch[i];
        if (branch == nullptr)
            continue;
        const _vldBranchControl* record = selectBranch(i);
        if (record == nullptr)
            continue;
        if ((branch->_state & kSTATE_ENDED) != 0) {
            // An ended branch with a readable chain is about to start its targets in the next
            // ServerExec, so the trunk is not over yet.
            if (record->chainNum > 0
                && inst->NativeRecord<uint32_t>(record->chainTable, record->chainNum) != nullptr)
                return 0;
            continue;
        }
        if (branch->_isLeafsRunning()) {
            // Only this function notes that leaves were seen, so the trunk has to be polled while
            // they live. Until then a trunk without live leaves answers 0, which keeps one that
            // has not begun from being taken for one that is over.
            _seenRunning = 1;
            return 0;
        }
        if (branchStillMaking(branch, record))
            return 0;
    }
    return _seenRunning;
}

int VlkTrunk::IsBranchRunning(int32_t id)
{
    if ((_state & kTRUNK_FAILED) != 0 || _ppBranch == nullptr)
        return 0;
    for (uint32_t i = 0; i < _branchNum; ++i) {
        const _vlkBranch* branch = _ppBranch[i];
        if (branch == nullptr || (branch->_state & kSTATE_ENDED) != 0)
            continue;
        const _vldBranchControl* record = selectBranch(i);
        // The id has to be equal; -1 is no wildcard here. Several records may share an id, and one
        // that runs is enough.
        if (record == nullptr || record->branchId != id)
            continue;
        if (branch->_isLeafsRunning() || branchStillMaking(branch, record))
            return 1;
    }
    return 0;
}

int VlkTrunk::IsEnableRunCounter() const
{
    // Counting is the default: 1 as long as no trunk record is bound, and the flag in the record
    // turns it off.
    return _pTrunkControl == nullptr || (_pTrunkControl->flags & kFLAG_NO_RUN_COUNTER) == 0 ? 1 : 0;
}

OvObject3D* VlkTrunk::searchOvObject3D(int32_t branchId, int32_t leafId)
{
    if (_ppBranch == nullptr)
        return nullptr;
    for (uint32_t i = 0; i < _branchNum; ++i) {
        const _vlkBranch* branch = _ppBranch[i];
        const _vldBranchControl* record = branch != nullptr ? selectBranch(i) : nullptr;
        if (record == nullptr || record->branchId != branchId)
            continue;
        // A matching branch without the object does not end the search; the next branch with the
        // same id is asked, and the first object found in slot order is returned.
        if (OvObject3D* object = branch->_searchLeafObject(leafId))
            return object;
    }
    return nullptr;
}

_vlkBranch* VlkTrunk::_getBranch(int32_t id)
{
    if (_ppBranch == nullptr)
        return nullptr;
    // The first matching record decides, and its slot may be empty, so null can also mean that the
    // branch is not live at present. -1 gives the slot of the first readable record.
    for (uint32_t i = 0; i < _branchNum; ++i)
        if (matches(i, id))
            return _ppBranch[i];
    return nullptr;
}

ZrMatrix* VlkTrunk::_getTopMatrixPtr()
{
    // The top branch is the one in slot 0, whatever its id. Null when the trunk failed or has
    // ended, or when that slot is empty.
    const _vlkBranch* branch = (_state & kTRUNK_FAILED) == 0 ? GetBranchAt(0) : nullptr;
    return branch != nullptr ? branch->_getTopMatrixPtr() : nullptr;
}

_vlkSprite* VlkTrunk::_getTopSpritePtr()
{
    const _vlkBranch* branch = (_state & kTRUNK_FAILED) == 0 ? GetBranchAt(0) : nullptr;
    return branch != nullptr ? branch->_getTopSpritePtr() : nullptr;
}

OvObject3D* VlkTrunk::_getTopObjectPtr()
{
    const _vlkBranch* branch = (_state & kTRUNK_FAILED) == 0 ? GetBranchAt(0) : nullptr;
    return branch != nullptr ? branch->_getTopObjectPtr() : nullptr;
}

ZrMatrix* VlkTrunk::_getMatrixPtr(int32_t id)
{
    // Goes by branch id instead of slot, but again asks the branch for its top matrix. The failed
    // bit is tested first, so no record is selected for a failed trunk.
    const _vlkBranch* branch = (_state & kTRUNK_FAILED) == 0 ? _getBranch(id) : nullptr;
    return branch != nullptr ? branch->_getTopMatrixPtr() : nullptr;
}

_vlkSprite* VlkTrunk::_getSpritePtr(int32_t id)
{
    const _vlkBranch* branch = (_state & kTRUNK_FAILED) == 0 ? _getBranch(id) : nullptr;
    return branch != nullptr ? branch->_getTopSpritePtr() : nullptr;
}

OvObject3D* VlkTrunk::_getObjectPtr(int32_t id)
{
    // The pointer comes from the branch, so fetch it again after calls that may delete or remake
    // branches, such as ServerExec or ServerPostExec.
    const _vlkBranch* branch = (_state & kTRUNK_FAILED) == 0 ? _getBranch(id) : nullptr;
    return branch != nullptr ? branch->_getTopObjectPtr() : nullptr;
}
