/*
 * Plays one trunk of a loaded layout: starts it, advances it by a scaled step, draws it into the
 * scene manager it resolves to and deletes it again. Module-list switches reach the trunk either
 * at once or through a queue that is filtered against a memo of what was last applied per branch
 * and leaf, and emptied just before the trunk runs. Both routes first remove the soft-control
 * packets tied to the trunk's status. The static formatters at the end are independent of the
 * trunk and write into buffers the caller provides.
 */
#include "ui/layout/cVeloObject.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

#include "app/base/cFileUtil.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/scene/scene/sSceneManager.h"
#include "layout/VlkDataInst.h"
#include "layout/VlkTrunk.h"
#include "layout/adaptor/OvEnv.h"
#include "render/cFrameSceneManager.h"
#include "render/cRenderer.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloGlobalSpace.h"

uint8_t* cVeloObject::s_pMaskFlag = nullptr;

cVeloObject::cVeloObject() : _matrix(_sSerial::_sMatrix34::unit) {}

cVeloObject::~cVeloObject() = default;

void cVeloObject::initialize(cVeloData* data, long trunkIndex)
{
    _pData = data;
    VlkDataInst* inst = data ? data->getDataInst() : nullptr;
    if (!inst)
        return;
    // An object can be initialised again without an explicit destroy(): the old trunk and its
    // soft-control packets go before the new trunk replaces the pointer.
    if (_pTrunk)
        destroy();
    _pTrunk = new (std::nothrow) VlkTrunk(1.0f);
    if (!_pTrunk)
        return;
    _pTrunk->Start(inst, uint32_t(trunkIndex), nullptr, nullptr, nullptr);
    _trunkIndexObject = trunkIndex;
    startTrunkCommon();
}

void cVeloObject::startTrunkCommon()
{
    if (loaded)
        setMatrix(_sSerial::_sMatrix34::unit);
    timeScale = 1.0f;
    _currentMomlistId = _currentBranchId = _currentLeafId = 0;
    // Queue and memo describe the previous trunk. A memo left over would make IsSwap() reject a
    // first switch that the new trunk has not seen.
    _swapQueue.clear();
    _swapMemo.clear();
    loaded = 1;
}

void cVeloObject::eraseSoftCtrl()
{
    if (loaded && _pTrunk)
        cVeloGlobalSpace::eraseSoftCtrlPacket(_pTrunk->GetStatus());
}

void cVeloObject::destroy()
{
    if (!loaded)
        return;
    // Has to come before the delete, because the packets are looked up by the trunk's status, and
    // before loaded is cleared, because eraseSoftCtrl() does nothing on an unloaded object.
    eraseSoftCtrl();
    delete _pTrunk;
    _pTrunk = nullptr;
    loaded = 0;
}

void cVeloObject::onUpdate(float step)
{
    if (!_pTrunk)
        return;
    clearMaskState();
    ExecuteSwap();
    // A timeScale of 0.5 plays at half speed; with 0 the trunk still executes, but by a zero step.
    // Switches were applied just above, so the new module lists already run in this frame.
    _pTrunk->ServerExec(step * timeScale);
}

long cVeloObject::getTargetSceneManager() const
{
    if (!_pTrunk)
        return 0;
    // Zero means that the trunk has no manager of its own, and the choice falls to the camera
    // table.
    const int32_t own = _pTrunk->GetSceneManagerOverride();
    if (own != 0)
        return own;
    const uint8_t camera = _pTrunk->GetStatus()->cameraId;
    return camera < OvEnv::kCAMERA_GROUPS ? long(OvEnv::_cameraID2SceneManIDTable[camera]) : 0;
}

// Callers must have checked _pTrunk; it is used here without a test.
void cVeloObject::drawInto(long target)
{
    _sSceneManager* manager = _sSceneManager::get(uint32_t(target));
    // A scene manager that draws nothing this frame: the layout neither draws nor advances.
    if (!manager || !manager->isBeginPacketList())
        return;
    // Only the renderer's frame scene managers preset the layout primitives' states.
    auto* frame = dynamic_cast<cFrameSceneManager*>(manager);
    if (frame)
        frame->beginEntryVelotraPrimitive();
    _pTrunk->ServerDraw();
    // The post step belongs to the draw, so a layout whose manager has not begun skips both and
    // holds its state.
    _pTrunk->ServerPostExec();
    if (frame)
        frame->endEntryVelotraPrimitive();
}

void cVeloObject::onDraw()
{
    if (!_pTrunk)
        return;
    const long target = getTargetSceneManager();
    // Targets up to 2, including the 0 for an unresolved one, are drawn directly, without looking
    // up a scene manager or asking whether it has begun.
    if (target <= 2) {
        _pTrunk->ServerDraw();
        _pTrunk->ServerPostExec();
        return;
    }
    drawInto(target);
}

void cVeloObject::onDrawBackMirror()
{
    // Goes to scene manager 5 whatever getTargetSceneManager() would answer.
    if (_pTrunk)
        drawInto(5);
}

// Loads a scene database from efoPath and puts it in place of the resource stored under key in the
// data instance. The instance belongs to the layout data rather than to this object, so other
// objects playing the same data are affected too.
void cVeloObject::switchResource(long key, const char* efoPath)
{
    VlkDataInst* inst = _pData ? _pData->getDataInst() : nullptr;
    if (!inst || !efoPath)
        return;
    _sSerial::_sSceneDatabase* db = cFileUtil::createSceneDatabaseFromFile(efoPath);
    if (!db)
        return;
    db->deleteTextureFile();
    // When the instance refuses the database, it is still owned here and must be destroyed. After
    // success it must not be deleted: the instance uses it from then on, and its textures are
    // cached below.
    if (!inst->OverwriteResourceInstance(db, int32_t(key), true, false)) {
        db->destroy();
        delete db;
        return;
    }
    for (int16_t i = 0; i < db->getTextureNumber(); ++i)
        cRenderer::cacheTexture(db->getTexture(i));
}

_vlkTrunkStatus* cVeloObject::getStatus() const
{
    return loaded && _pTrunk ? _pTrunk->GetStatus() : nullptr;
}

bool cVeloObject::IsEnd() const
{
    return loaded && _pTrunk && _pTrunk->IsEnd() != 0;
}

bool cVeloObject::CheckFinish() const
{
    return loaded && _pTrunk && (_pTrunk->_state & VlkTrunk::kTRUNK_ENDED) != 0;
}

bool cVeloObject::Restart()
{
    return loaded && _pTrunk && _pTrunk->Restart() != 0;
}

void cVeloObject::setFrame(float time)
{
    if (loaded && _pTrunk)
        _pTrunk->setFrame(time);
}

bool cVeloObject::StartBranch(unsigned short branch)
{
    return loaded && _pTrunk && _pTrunk->StartBranch(branch, 1) != 0;
}

bool cVeloObject::SleepBranch(unsigned short branch)
{
    return loaded && _pTrunk && _pTrunk->SleepBranch(branch) != 0;
}

bool cVeloObject::ResumeCreation(long id)
{
    return loaded && _pTrunk && _pTrunk->ResumeCreation(int32_t(id)) != 0;
}

bool cVeloObject::StopCreation(long id)
{
    return loaded && _pTrunk && _pTrunk->StopCreation(int32_t(id)) != 0;
}

// Keeps a copy for getMatrix() and writes the 3x4 matrix into the trunk's 4x4 one, whose fourth
// row is filled with 0, 0, 0, 1. Ignored until a trunk is loaded, so placement has to follow
// initialize().
void cVeloObject::setMatrix(const _sSerial::_sMatrix34& m)
{
    if (!loaded || !_pTrunk)
        return;
    _matrix = m;
    ZrMatrix& coord = _pTrunk->GetStatus()->coordMatrix;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            coord.m[r][c] = m.m[r][c];
    coord.m[3][0] = coord.m[3][1] = coord.m[3][2] = 0.0f;
    coord.m[3][3] = 1.0f;
}

// The override lives in the trunk, so a call before initialize() has no effect. An id of 0 hands
// the choice back to the camera.
void cVeloObject::setSceneManager(long id)
{
    if (!_pTrunk)
        return;
    _pTrunk->SetSceneManagerOverride(int32_t(id));
    _sceneManager = id;
}

// Module lists
// ------------------------------------------------------------------------------------------------

void cVeloObject::swapMomlist(unsigned long branchId, unsigned long leafId,
                              unsigned long momlistId, long execNow)
{
    if (!_pTrunk)
        return;
    _currentBranchId = uint32_t(branchId);
    _currentLeafId = uint32_t(leafId);
    _currentMomlistId = uint32_t(momlistId);
    // Before the switch, so that the modules it makes get only values pushed after it.
    eraseSoftCtrl();
    _pTrunk->SetCurrentMomlistId(int32_t(branchId), uint32_t(leafId), uint32_t(momlistId));
    // A zero step runs the new list's modules now without advancing time, for callers that cannot
    // wait for the next onUpdate().
    if (execNow >= 1)
        _pTrunk->ServerExec(0.0f);
}

void cVeloObject::swapMomlist(long packed, long execNow)
{
    // Example: 0x00010203 is branch 1, leaf 2, module list 3. Bits 24 and up are dropped.
    const uint32_t bits = uint32_t(packed);
    swapMomlist((bits >> 16) & 0xFF, (bits >> 8) & 0xFF, bits & 0xFF, execNow);
}

void cVeloObject::pushMomlistSwap(unsigned long branchId, unsigned long leafId,
                                  unsigned long momlistId)
{
    if (!loaded)
        return;
    const sMomSwap s{uint32_t(branchId), uint32_t(leafId), uint32_t(momlistId)};
    // Drops a switch only if the identical triple is already waiting. Two different lists for one
    // leaf both stay and are applied in the order they were pushed.
    for (const sMomSwap& queued : _swapQueue)
        if (queued == s)
            return;
    _swapQueue.push_back(s);
    // The current ids change at push time, so the getters report the requested list before the
    // trunk has switched to it.
    _currentBranchId = s.branchId;
    _currentLeafId = s.leafId;
    _currentMomlistId = s.momlistId;
    swapPending = 1;
}

// Not a pure query: it records s as applied, so calling it without then switching makes
// ExecuteSwap() skip that switch. Starting empty, (0,1,2) gives true, the same again false, and
// (0,1,3) true.
bool cVeloObject::IsSwap(const sMomSwap& s)
{
    for (sBranchMemo& memo : _swapMemo) {
        if (memo.branchId != s.branchId)
            continue;
        for (sLeafID& leaf : memo.leaves) {
            if (leaf.leafId != s.leafId)
                continue;
            if (leaf.momlistId == s.momlistId)
                return false;
            leaf.momlistId = s.momlistId;
            return true;
        }
        memo.leaves.push_back({s.leafId, s.momlistId});
        return true;
    }
    _swapMemo.push_back({s.branchId, {{s.leafId, s.momlistId}}});
    return true;
}

void cVeloObject::ExecuteSwap()
{
    // Taken whole first: a setter replayed during a switch may queue again.
    std::vector<sMomSwap> queue;
    // Anything queued while the loop runs lands in the emptied member and waits for the next call,
    // and the loop's iterators stay valid.
    queue.swap(_swapQueue);
    for (const sMomSwap& s : queue) {
        // The memo outlives the queue, so game code may push the same list every frame: it is
        // applied once and does not restart the modules.
        if (!IsSwap(s))
            continue;
        eraseSoftCtrl();
        if (_pTrunk)
            _pTrunk->SetCurrentMomlistId(int32_t(s.branchId), s.leafId, s.momlistId);
        swapPending = 0;
    }
}

// Formatters
// ------------------------------------------------------------------------------------------------

const char* cVeloObject::createPointString(long value, char* buffer, unsigned int length)
{
    static const char kBLANK[] = " ";
    if (value <= 0) {
        if (buffer && length > 1) {
            buffer[0] = '0';
            buffer[1] = '\0';
            return buffer;
        }
        return kBLANK;
    }
    if (!buffer || length < 12)
        return kBLANK;
    // The cap keeps the text within the buffer: 999,999,999 takes 11 characters, exactly indices 0
    // to 10.
    long v = value > 999999999 ? 999999999 : value;
    // Right-aligned: the last digit at index 10, the terminator at 11.
    int pos = 11;
    buffer[pos] = '\0';
    int digits = 0;
    while (v > 0) {
        // The comma goes in before the fourth and seventh digit, never in front of the first.
        // 1234567 fills indices 10 down to 2 and returns buffer + 2, "1,234,567".
        if (digits > 0 && digits % 3 == 0)
            buffer[--pos] = ',';
        buffer[--pos] = char('0' + v % 10);
        v /= 10;
        ++digits;
    }
    return buffer + pos;
}

// Example: 83456 ms gives 1 minute, 23 seconds and 456 ms, written 1'23"456. The buffer must not
// be null.
char* cVeloObject::createLapTimeString(long ms, char* buffer)
{
    if (ms <= 0) {
        std::strcpy(buffer, "-'--\"---");
        return buffer;
    }
    long minutes = ms / 60000;
    long seconds = (ms % 60000) / 1000;
    long millis = ms % 1000;
    // Keeps the minutes to one digit, so the width stays constant: 600000 ms already shows as
    // 9'59"999.
    if (minutes >= 10) {
        minutes = 9;
        seconds = 59;
        millis = 999;
    }
    std::snprintf(buffer, 16, "%ld'%02ld\"%03ld", minutes, seconds, millis);
    return buffer;
}

// time is only read, despite the non-const reference. The dashes are put in first and stay when
// the conversion fails or a field is out of range.
char* cVeloObject::createLocalTimeString(long& time, char* buffer, unsigned int length)
{
    if (!buffer || length == 0)
        return buffer;
    char text[32] = "----/--/--";
    const time_t t = time_t(time);
    struct tm parts;
    // tm_year counts from 1900, so 0 to 8099 means the years 1900 to 9999, which fit the
    // four-digit field.
    if (localtime_r(&t, &parts) && parts.tm_year >= 0 && parts.tm_year <= 8099 &&
        parts.tm_mon >= 0 && parts.tm_mon <= 11 && parts.tm_mday >= 1 && parts.tm_mday <= 31)
        std::snprintf(text, sizeof text, "%04d/%02d/%02d", parts.tm_year + 1900, parts.tm_mon + 1,
                      parts.tm_mday);
    std::strncpy(buffer, text, length - 1);
    // strncpy writes no terminator when the text fills the space, so it is set here. With length 5
    // just the year's four digits remain.
    buffer[length - 1] = '\0';
    return buffer;
}
