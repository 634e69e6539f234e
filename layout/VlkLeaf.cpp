/*
 * Drives one layout element from construction to its end. The constructor takes the current leaf
 * control from the trunk's data instance, resolves the resources its kind asks for and builds a
 * linked chain of modules that share one status record. In a frame, ServerExec rebuilds the world
 * matrix and resets the per-frame values before the modules run, ServerPostExec advances the
 * clocks and may end the leaf, and ServerDraw runs the drawing modules and then the leaf's own
 * drawable. Those loops select each module's record on the data instance by its place in the
 * chain, so chain order and list order have to match.
 */
#include "layout/VlkLeaf.h"

#include <cmath>
#include <cstdint>
#include <new>

#include "engine/scene/math/sMatrixStack.h"
#include "engine/scene/math/sRandom.h"
#include "layout/VelotraCameraResource.h"
#include "layout/VlkDataInst.h"
#include "layout/VlkMomBase.h"
#include "layout/VlkMomServer.h"
#include "layout/adaptor/OvCamera.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvModel.h"
#include "layout/adaptor/OvObject3D.h"
#include "layout/adaptor/OvPrimitive.h"
#include "layout/adaptor/OvScreen.h"
#include "layout/adaptor/OvTexture.h"
#include "text/sFontManager.h"

// Named: unity batches put other files' helpers beside these.
namespace vlkleaf {

constexpr uint32_t kLIST_RESOURCE = VLD_RESOURCE_LIST_A; // at 0x84
constexpr uint32_t kLIST_TEXTURE = VLD_RESOURCE_LIST_D;  // at 0x9C
constexpr uint32_t kATTR_NO_TRANSPARENT = 0x08000000;
// Flags that applyAttribute carries over from the current attribute; the rest of its flags word is
// built anew for the leaf.
constexpr uint32_t kATTR_KEPT = OvAttribute::kFLAG_BRANCH;

// Both bounds are tested with plain comparisons, so a NaN passes through unchanged.
float clamp01(float v)
{
    if (v < 0.0f)
        return 0.0f;
    if (v > 1.0f)
        return 1.0f;
    return v;
}

void setColor(OvColorReal* c, float v)
{
    c->r = c->g = c->b = c->a = v;
}

void resetRect(float* rect)
{
    rect[0] = 0.0f;
    rect[1] = 0.0f;
    rect[2] = 1.0f;
    rect[3] = 1.0f;
}

// No square root is taken, so anything compared with the result has to be a squared length: points
// 3 and 4 apart on two axes give 25, not 5.
float squaredDistance(const TzVector& a, const TzVector& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

TzVector positionOf(const ZrMatrix& m)
{
    TzVector v;
    ZrMatrixGetTranslate(&v, &m);
    return v;
}

} // namespace vlkleaf

_vlkLeaf::_vlkLeaf(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, const _vlkLeafSetup& setup)
{
    ZrMatrixInit(&matrix);
    status.trunkStatus = trunk;
    status.branchStatus = branch;
    // Counted before the checks that can fail the leaf, because the destructor takes one off for a
    // failed leaf too.
    if (trunk != nullptr)
        ++trunk->liveLeaves;
    // A null trunk gives a null data instance and so a null control, which means that a leaf that
    // gets past the control check below has both a trunk and a data instance.
    status.dataInst = trunk != nullptr ? trunk->dataInst : nullptr;
    status.leafControl = status.dataInst != nullptr ? status.dataInst->_pCurrentLeaf : nullptr;
    status.leafControlIndex = setup.leafControlIndex;
    status.controlFlags = _vlkLeafStatus::kCONTROL_SKIP_CLIP;
    status.makeCount = int16_t(setup.makeNum & 0xFFFFu);
    status.makeIndex = int16_t(setup.makeIndex & 0xFFFFu);
    if (status.leafControl == nullptr) {
        // Nothing to build from: a leaf of no control takes no part.
        _state |= kSTATE_FAILED;
        return;
    }
    const _vldLeafControl& control = *status.leafControl;
    // Kind and resource are set before the switch because the font case may replace both with the
    // bound font.
    status.kind = control.kind;
    status.resource = const_cast<_vldResourceList*>(&control.list[vlkleaf::kLIST_RESOURCE]);
    drawLifeTime();

    switch (control.kind) {
    case _vlkLeafStatus::kKIND_MODEL:
        _setupObjectiveResource(setup.modelIndex, setup.textureIndex);
        break;
    case _vlkLeafStatus::kKIND_FONT:
        _setupSpriteResource(0);
        break;
    case _vlkLeafStatus::kKIND_CAMERA: {
        // The slot's void pointer is first read as OvContainer and only then narrowed. A direct
        // cast from void to the derived type would skip any pointer adjustment between base and
        // derived class.
        auto* camera = static_cast<OvCamera*>(static_cast<OvContainer*>(
            listResource(vlkleaf::kLIST_RESOURCE, 0, VlkDataInst::kKIND_OCMR)));
        const velotra_nuvo::VelotraCameraResource* resource =
            camera != nullptr ? camera->GetResource() : nullptr;
        // A camera id outside the camera-to-scene-manager table names nothing to select.
        if (resource != nullptr && resource->_cameraID < OvEnv::kCAMERA_GROUPS) {
            trunk->cameraId = resource->_cameraID;
            if (OvEnv::_pEnvMap != nullptr)
                OvEnv::setCurrent(OvEnv::_cameraID2SceneManIDTable[resource->_cameraID]);
        }
        break;
    }
    case _vlkLeafStatus::kKIND_PLAIN:
        status.reserved = -1;
        break;
    case _vlkLeafStatus::kKIND_QUAD:
        status.texture = static_cast<OvTexture*>(static_cast<OvContainer*>(
            listResource(vlkleaf::kLIST_RESOURCE, setup.textureIndex, VlkDataInst::kKIND_OTXR)));
        break;
    default:
        break;
    }
    // Built last because the module set-ups receive the status record and can then find the
    // object, texture or font already in place.
    buildChain();
}

_vlkLeaf::~_vlkLeaf()
{
    if (status.trunkStatus != nullptr)
        --status.trunkStatus->liveLeaves;
    // The modules go first, while the matrices and drawables in the status record they were given
    // still exist.
    _eraseMomentumList();
    delete status.mlsMatrix;
    delete status.coordMatrixPtr;
    delete status.detachedMatrix;
    // Whatever kind made them: a model set up later on a leaf of another kind goes as well.
    _releaseObjectiveResource();
    _releaseSpriteResource();
}

// ---- Construction helpers --------------------------------------------------------------------

void _vlkLeaf::drawLifeTime()
{
    const float lo = status.leafControl->lifeMin;
    const float hi = status.leafControl->lifeMax;
    // A negative minimum means no end: ServerPostExec only ends leaves whose life time is above
    // zero.
    if (lo < 0.0f) {
        status.lifeTime = -1.0f;
        return;
    }
    // Without a maximum the minimum is the exact life time, and no random numbers are used up.
    if (hi < 0.0f) {
        status.lifeTime = lo;
        return;
    }
    // The added 1 lets the floored offset reach the maximum. With 10 and 19 the span is 10: a u2
    // of 0.57 gives floor(5.7) = 5 and, when u1 is above zero, a life time of 15; a u2 of 0.95
    // gives 19.
    const float span = hi - lo + 1.0f;
    const float u1 = _sRandom::getRandMT_F32();
    const float u2 = _sRandom::getRandMT_F32();
    const float offset = std::floor(std::fabs(span * u2));
    status.lifeTime = lo + (span * u1 > 0.0f ? offset : -offset);
}

// Goes from list entry to reference to resource slot and checks every index on the way, since all
// of them come from layout data or the set-up record. A negative n, as a signed 8-bit index can
// be, yields null like any other index outside the list.
void* _vlkLeaf::listResource(uint32_t list, int32_t n, uint32_t kind) const
{
    VlkDataInst* data = status.dataInst;
    if (data == nullptr || status.leafControl == nullptr || n < 0)
        return nullptr;
    const _vldResourceList& entries = status.leafControl->list[list];
    if (uint32_t(n) >= entries.num)
        return nullptr;
    const _vldResourceRef* ref =
        data->NativeTableEntry<_vldResourceRef>(entries.table, entries.num, uint32_t(n));
    if (ref == nullptr || ref->index < 0 || uint32_t(ref->index) >= data->GetResourceNum())
        return nullptr;
    const uint32_t slot = uint32_t(ref->index);
    // This check is what makes the callers' casts valid: they turn the void pointer into the type
    // that belongs to the kind they passed.
    if (data->GetResourceKind(slot) != kind)
        return nullptr;
    return data->GetResourcePtr(slot);
}

// Gives the list key used for counting and selecting modules; any negative momlistId stands for
// the first list.
uint32_t _vlkLeaf::momListKey() const
{
    return status.momlistId < 0 ? VlkDataInst::kFIRST_MOMLIST : uint32_t(status.momlistId);
}

_vldMomList* _vlkLeaf::currentMomList() const
{
    return status.dataInst != nullptr ? status.dataInst->GetMomlist(status.momlistId) : nullptr;
}

uint32_t _vlkLeaf::controlFlags() const
{
    return status.leafControl != nullptr ? status.leafControl->flags : 0;
}

uint32_t _vlkLeaf::controlKind() const
{
    return status.leafControl != nullptr ? status.leafControl->kind : 0;
}

// Creates the modules in list order and links each to the tail. The trunk and data instance must
// be non-null, which the callers ensure. It does not free an existing chain, so that has to be
// erased first or its modules leak.
void _vlkLeaf::buildChain()
{
    VlkDataInst* data = status.dataInst;
    VlkMomServer* server = status.trunkStatus->momServer;
    const uint32_t list = momListKey();
    const uint32_t n = data->GetMomNum(list);
    _vlkMomBase* last = nullptr;
    for (uint32_t i = 0; i < n; ++i) {
        _vlkMomBase* mom = nullptr;
        // Selecting the record comes before the set-up call because the type id is read from the
        // current record. A refused selection, a missing server, an unknown type and a set-up that
        // returns null all leave mom null.
        if (data->SetCurrentMomData(list, i) && server != nullptr) {
            if (VlkMomSetUpFunc setUp = server->_GetMomentumSetup(data->_pCurrentMom->typeId))
                mom = setUp(status.trunkStatus, status.branchStatus, &status);
        }
        // A chain is complete or absent: if the third of five modules fails, the first two are
        // deleted and the leaf is marked failed, so no step runs over part of a list.
        if (mom == nullptr) {
            _eraseMomentumList();
            _state |= kSTATE_FAILED;
            return;
        }
        if (last == nullptr)
            status.momChain = mom;
        else
            last->_pNext = mom;
        last = mom;
    }
}

// ---- Module chain ----------------------------------------------------------------------------

void _vlkLeaf::_makeMomentumList()
{
    if (status.leafControl == nullptr || status.trunkStatus == nullptr)
        return;
    _eraseMomentumList();
    buildChain();
}

void _vlkLeaf::_eraseMomentumList()
{
    _vlkMomBase* mom = status.momChain;
    // The head is cleared before the first delete, so the status record does not point at modules
    // that are being destroyed.
    status.momChain = nullptr;
    while (mom != nullptr) {
        _vlkMomBase* next = mom->_pNext;
        delete mom;
        mom = next;
    }
}

uint32_t _vlkLeaf::_countMomentums() const
{
    uint32_t n = 0;
    for (const _vlkMomBase* mom = status.momChain; mom != nullptr; mom = mom->_pNext)
        ++n;
    return n;
}

int _vlkLeaf::_setCurrentMomlistId(uint32_t id)
{
    if (IsFailed() || status.dataInst == nullptr)
        return 0;
    // momlistId holds 16 bits: a wider id would later name another list than the one built.
    const int32_t wide = int32_t(id);
    // For example, 70000 cut to 16 bits would become 4464 and name a different list, while
    // 0xFFFFFFFF reads as -1 and passes.
    if (wide < INT16_MIN || wide > INT16_MAX)
        return 0;
    _vldMomList* list = status.dataInst->GetMomlist(wide);
    if (list == nullptr)
        return 0;
    status.momlistId = int16_t(id & 0xFFFFu);
    _eraseMomentumList();
    if (list->matrixMode != 0) {
        // Lists with a matrix mode work from a matrix captured here, at the moment of the switch:
        // a copy of the leaf's world matrix, multiplied in mode 2 by the model node's matrix if
        // there is a model that has the node. ServerExec combines it with the new world matrix
        // every frame.
        ZrMatrix* mls = _getMlsMatrixPtr();
        if (mls == nullptr)
            return 0;
        ZrMatrixCopy(mls, &matrix);
        ZrMatrix node;
        if (list->matrixMode == 2 && status.object != nullptr
            && status.object->GetNodeMatrix(&node, list->nodeIndex))
            ZrMatrixMul(mls, &node);
        if (list->keepRotation == 0)
            ZrMatrixUnitRotate(mls);
    }
    // Comes after the matrix work, so module set-ups that read the module-list matrix see the new
    // list's one.
    buildChain();
    return 1;
}

void _vlkLeaf::_setMomentumListParam(uint32_t param)
{
    // The count belongs to the list named by momlistId, and the loop stops at the shorter of chain
    // and list.
    const uint32_t n = status.dataInst != nullptr ? status.dataInst->GetMomNum(momListKey()) : 0;
    uint32_t i = 0;
    for (_vlkMomBase* mom = status.momChain; mom != nullptr && i < n; mom = mom->_pNext, ++i)
        mom->_swapCallback(param);
}

void _vlkLeaf::_setMomentumControlId(int32_t id, int32_t a, int32_t b)
{
    uint32_t i = 0;
    for (_vlkMomBase* mom = status.momChain; mom != nullptr; mom = mom->_pNext, ++i) {
        status.dataInst->SetCurrentMomData(momListKey(), i);
        mom->_setMomentumControlId(id, a, b);
    }
}

// ---- Steps -----------------------------------------------------------------------------------

float _vlkLeaf::_getTimeRate() const
{
    float rate = status.trunkStatus->frameStep;
    if (status.flags & _vlkLeafStatus::kFLAG_LOCAL_RATE)
        rate *= status.localTimeRate;
    return rate;
}

float _vlkLeaf::_getTimeRateForMomCall() const
{
    const _vldMom* current = status.dataInst != nullptr ? status.dataInst->_pCurrentMom : nullptr;
    if (current != nullptr && (current->flags & VLD_MOM_FIXED_STEP))
        return status.trunkStatus->baseStep;
    return _getTimeRate();
}

// The module's own record decides, which is the current one after a successful selection and
// still the right one when a damaged list refused the selection.
float _vlkLeaf::stepFor(const _vlkMomBase* mom) const
{
    if (mom->_pMomData->flags & VLD_MOM_FIXED_STEP)
        return status.trunkStatus->baseStep;
    return _getTimeRate();
}

// Returns false and leaves the output untouched when there is no environment or camera, so callers
// preset the value they want in that case.
bool _vlkLeaf::cameraDistance(float* squared, const TzVector& position) const
{
    OvCamera* camera = g_pEnv != nullptr ? g_pEnv->GetCurrentCamera() : nullptr;
    if (camera == nullptr)
        return false;
    TzVector eye;
    camera->GetPosition(&eye);
    *squared = vlkleaf::squaredDistance(eye, position);
    return true;
}

void _vlkLeaf::ServerExec(const ZrMatrix* parent)
{
    if (IsFinished() || IsFailed())
        return;
    const _vldLeafControl& control = *status.leafControl;
    const uint32_t ctl = control.flags;
    // The tests use the matrix left by the previous exec, as this frame's is only computed further
    // down. A new or restarted leaf has no such position yet, so the skip bit suppresses them
    // until the first ServerPostExec clears it.
    if (!(status.controlFlags & _vlkLeafStatus::kCONTROL_SKIP_CLIP)) {
        const TzVector centre = vlkleaf::positionOf(matrix);
        // The result is kept as a bit because ServerDraw reads it again later: a leaf can be
        // executed but not drawn.
        status.controlFlags &= uint16_t(~_vlkLeafStatus::kCONTROL_OUT_SCREEN);
        if (ctl & (kCTRL_EXEC_SCREEN | kCTRL_DRAW_SCREEN)) {
            if (!OvScreen::CheckInnerSphere(nullptr, &centre, control.screenRadius))
                status.controlFlags |= _vlkLeafStatus::kCONTROL_OUT_SCREEN;
            if ((ctl & kCTRL_EXEC_SCREEN)
                && (status.controlFlags & _vlkLeafStatus::kCONTROL_OUT_SCREEN))
                return;
        }
        status.controlFlags &= uint16_t(~_vlkLeafStatus::kCONTROL_OUT_DISTANCE);
        if (ctl & (kCTRL_EXEC_DISTANCE | kCTRL_DRAW_DISTANCE)) {
            float d2 = 0.0f;
            if (cameraDistance(&d2, centre)) {
                // Both limits are compared with the squared distance, so a leaf 10 units from the
                // camera is tested as 100. A limit of zero or less is off, and without a camera
                // the leaf counts as in range.
                if ((control.farClip > 0.0f && d2 > control.farClip)
                    || (control.nearClip > 0.0f && d2 < control.nearClip))
                    status.controlFlags |= _vlkLeafStatus::kCONTROL_OUT_DISTANCE;
            }
            if ((ctl & kCTRL_EXEC_DISTANCE)
                && (status.controlFlags & _vlkLeafStatus::kCONTROL_OUT_DISTANCE))
                return;
        }
    }

    // A detached leaf starts from the matrix stored when it came loose and no longer follows its
    // parent.
    if (status.flags & _vlkLeafStatus::kFLAG_DETACHED) {
        if (status.detachedMatrix != nullptr)
            ZrMatrixCopy(&matrix, status.detachedMatrix);
        else
            ZrMatrixInit(&matrix);
    } else if (parent != nullptr) {
        ZrMatrixCopy(&matrix, parent);
    } else {
        ZrMatrixInit(&matrix);
    }
    if (control.keepRotation == 0)
        ZrMatrixUnitRotate(&matrix);

    const _vldMomList* list = currentMomList();
    if (list != nullptr && list->matrixMode != 0) {
        if (ZrMatrix* mls = _getMlsMatrixPtr()) {
            // The position is copied out first because the matrix it comes from is the output of
            // the next call.
            const TzVector position = vlkleaf::positionOf(matrix);
            ZrMatrixTranslate(&matrix, &position, mls);
        }
    }

    // Colour, texture rectangle and the two flags below start anew each frame, so the modules'
    // changes do not add up from one frame to the next.
    status.color = status.trunkStatus->color;
    if (control.kind == _vlkLeafStatus::kKIND_PLAIN || control.kind == _vlkLeafStatus::kKIND_QUAD)
        vlkleaf::resetRect(status.uvRect);
    else if (status.object != nullptr)
        status.object->SetUvOffset(0, 0.0f, 0.0f);

    status.flags &= uint16_t(~_vlkLeafStatus::kFLAG_COLOR_CHANGED);
    vlkleaf::setColor(&status.subColor, 1.0f);
    status.motionFrame = 0;
    status.flags &= uint16_t(~_vlkLeafStatus::kFLAG_LEAF_ATTRIBUTE);

    uint32_t i = 0;
    for (_vlkMomBase* mom = status.momChain; mom != nullptr; mom = mom->_pNext, ++i) {
        status.dataInst->SetCurrentMomData(momListKey(), i);
        mom->_serverExec(&matrix, stepFor(mom));
    }

    // A module has just detached the leaf during this exec. The parent matrix is stored, not the
    // finished world matrix, because the modules apply their own transforms again next frame on
    // top of it.
    if ((status.flags & _vlkLeafStatus::kFLAG_DETACHED) && status.detachedMatrix == nullptr) {
        status.detachedMatrix = new (std::nothrow) ZrMatrix;
        if (status.detachedMatrix != nullptr) {
            if (parent != nullptr)
                ZrMatrixCopy(status.detachedMatrix, parent);
            else
                ZrMatrixInit(status.detachedMatrix);
        }
    }
    if (control.kind == _vlkLeafStatus::kKIND_QUAD && status.branchStatus != nullptr)
        ++status.branchStatus->primitiveCount;
}

// Moves the clocks on after the modules have run, so an exec sees the time at the start of its
// step. It also runs for a leaf whose exec was clipped, which therefore still ages.
void _vlkLeaf::ServerPostExec()
{
    if (IsFinished() || IsFailed())
        return;
    uint32_t i = 0;
    for (_vlkMomBase* mom = status.momChain; mom != nullptr; mom = mom->_pNext, ++i) {
        status.dataInst->SetCurrentMomData(momListKey(), i);
        mom->ClearExternControlParam();
        // Module clocks use each module's own step, which can be the fixed base step, while the
        // leaf's clocks below use the possibly scaled rate.
        mom->_localTime += stepFor(mom);
    }
    const float rate = _getTimeRate();
    // Tested before time advances: with start 2 and a rate of 1, makeTimer stays 0 for two calls
    // and becomes 1 in the third, when time reaches 3.
    if (status.time >= status.leafControl->start)
        status.makeTimer += rate;
    status.time += rate;
    status.controlFlags &= uint16_t(~_vlkLeafStatus::kCONTROL_SKIP_CLIP);
    // A life time of 3 at rate 1 ends in the third call. A draw that follows in the same frame
    // then does nothing, as the ended bit is already set.
    if (status.lifeTime > 0.0f && status.time >= status.lifeTime)
        _state |= kSTATE_ENDED;
}

// Writes the leaf's colour, flags and blend mode into the environment's current attribute.
// ServerDraw calls it after the modules have drawn, so their last colour changes count, and pops
// the attribute afterwards.
void _vlkLeaf::applyAttribute()
{
    OvAttribute* attribute = g_pEnv != nullptr ? g_pEnv->GetAttribute() : nullptr;
    if (attribute == nullptr)
        return;
    const _vldLeafControl& control = *status.leafControl;
    const uint32_t current = attribute->flags;
    uint32_t next = 0;
    // The colour is written only when the trunk enables it or a module changed it; otherwise the
    // attribute keeps the one it had.
    if (status.trunkStatus->colorEnable != 0
        || (status.flags & _vlkLeafStatus::kFLAG_COLOR_CHANGED)) {
        status.color.r = vlkleaf::clamp01(status.color.r);
        status.color.g = vlkleaf::clamp01(status.color.g);
        status.color.b = vlkleaf::clamp01(status.color.b);
        status.color.a = vlkleaf::clamp01(status.color.a);
        attribute->color = status.color;
        next = OvAttribute::kFLAG_FILTER_COLOR_ALT | OvAttribute::kFLAG_FILTER_COLOR;
        // Alpha was clamped above, so a value such as 1.5 counts as opaque and does not force
        // alpha.
        if (status.color.a < 1.0f)
            next |= OvAttribute::kFLAG_FORCE_ALPHA;
    }
    next |= control.attributeFlags;
    next |= current & vlkleaf::kATTR_KEPT;
    if (status.flags & _vlkLeafStatus::kFLAG_LEAF_ATTRIBUTE)
        next |= OvAttribute::kFLAG_LEAF;
    if ((control.flags & kCTRL_BLEND) && control.kind != _vlkLeafStatus::kKIND_FONT) {
        next |= OvAttribute::kFLAG_FORCE_BLEND;
        if (control.blendMode != 0)
            attribute->blendMode = OvBlendMode(control.blendMode & 0xFFu);
    }
    if (next != current)
        attribute->flags = next;
}

void _vlkLeaf::ServerDraw(const ZrMatrix* /*unused*/)
{
    if (IsFinished() || IsFailed())
        return;
    const _vldLeafControl& control = *status.leafControl;
    const uint32_t ctl = control.flags;
    if (ctl & kCTRL_HANGING)
        return;
    OvEnv* env = g_pEnv;
    // Remembers whether the push succeeded, so that each way out below pops exactly when something
    // was pushed.
    const bool attributePushed = env != nullptr && env->PushAttribute();
    if (control.kind == _vlkLeafStatus::kKIND_FONT && env != nullptr) {
        if (_sFontManager* fonts = env->GetFontManager())
            fonts->usDefaultSortGroup = env->GetSortGroup();
    }
    if (((ctl & kCTRL_DRAW_SCREEN) && (status.controlFlags & _vlkLeafStatus::kCONTROL_OUT_SCREEN))
        || ((ctl & kCTRL_DRAW_DISTANCE)
            && (status.controlFlags & _vlkLeafStatus::kCONTROL_OUT_DISTANCE))) {
        if (attributePushed)
            env->PopAttribute();
        return;
    }

    // The engine's matrix stack serves every environment, and headless play too.
    // A full stack refuses the push: drawing on would overwrite the caller's matrix.
    if (!_sMatrixStack::push()) {
        if (attributePushed)
            env->PopAttribute();
        return;
    }
    // Taken after the push, so it refers to the new top entry and the caller's matrix below it
    // stays intact.
    ZrMatrix& current = _sMatrixStack::getCurrent();
    // The leaf's matrix is either combined with what the caller had on the stack or replaces it.
    if (status.trunkStatus->multiplyMatrix != 0)
        ZrMatrixMul(&current, &matrix);
    else
        ZrMatrixCopy(&current, &matrix);

    uint32_t i = 0;
    for (_vlkMomBase* mom = status.momChain; mom != nullptr; mom = mom->_pNext, ++i) {
        status.dataInst->SetCurrentMomData(momListKey(), i);
        if (mom->_stateBits & _vlkMomBase::kDRAW)
            mom->_serverDraw(&_sMatrixStack::getCurrent(), stepFor(mom));
    }

    if (!(ctl & kCTRL_NO_OWN_DRAW)) {
        applyAttribute();
        switch (control.kind) {
        case _vlkLeafStatus::kKIND_QUAD: {
            const OvAttribute* attribute = env != nullptr ? env->GetAttribute() : nullptr;
            // Read after applyAttribute has rebuilt the flags, so the control's own attribute
            // flags are already included.
            const bool opaque =
                attribute != nullptr && (attribute->flags & vlkleaf::kATTR_NO_TRANSPARENT);
            OvPrimitiveSetType(kOV_PRIMITIVE_POLYGON3D, opaque ? 0 : 1);
            // The quad is not drawn here but listed for the branch, and the stack entry is popped
            // before that. The final matrix, with the caller's transform and the modules' changes
            // in it, is therefore stored in the leaf.
            ZrMatrixCopy(&matrix, &_sMatrixStack::getCurrent());
            _vlkBranchStatus* branch = status.branchStatus;
            // A full list drops the quad. The entry holds a bare pointer to this leaf, so the leaf
            // has to outlive the list's use.
            if (branch != nullptr && branch->primitiveList != nullptr
                && branch->primitiveCount < branch->primitiveCapacity) {
                // The key is the squared camera distance and stays 0 when there is no camera.
                float key = 0.0f;
                cameraDistance(&key, vlkleaf::positionOf(matrix));
                branch->primitiveList[branch->primitiveCount] = {this, key};
                ++branch->primitiveCount;
            }
            break;
        }
        case _vlkLeafStatus::kKIND_MODEL:
            _serverObjectiveDraw();
            break;
        case _vlkLeafStatus::kKIND_FONT:
            _serverSpriteDraw();
            break;
        default:
            break;
        }
    }

    _sMatrixStack::pop();
    if (attributePushed)
        env->PopAttribute();
}

void _vlkLeaf::initializeState(float time)
{
    status.flags = 0;
    vlkleaf::setColor(&status.color, 1.0f);
    vlkleaf::resetRect(status.uvRect);
    status.reserved = -1;
    vlkleaf::setColor(&status.subColor, 0.0f);
    status.localTimeRate = 1.0f;
    // Only the child-made bit survives a restart. The skip bit is set again because the matrix
    // still holds the position from before it.
    status.controlFlags = uint16_t((status.controlFlags & _vlkLeafStatus::kCONTROL_CHILD_MADE)
                                   | _vlkLeafStatus::kCONTROL_SKIP_CLIP);
    status.time = 0.0f;
    status.makeTimer = 0.0f;
    for (_vlkMomBase* mom = status.momChain; mom != nullptr; mom = mom->_pNext)
        mom->initializeState(time);
    if (status.leafControl != nullptr)
        drawLifeTime();
    if (status.mlsMatrix != nullptr)
        ZrMatrixInit(status.mlsMatrix);
    if (status.coordMatrixPtr != nullptr)
        ZrMatrixInit(status.coordMatrixPtr);
}

// ---- Matrices and the control word -----------------------------------------------------------

ZrMatrix* _vlkLeaf::onDemand(ZrMatrix** slot)
{
    if (*slot == nullptr) {
        *slot = new (std::nothrow) ZrMatrix;
        if (*slot != nullptr)
            ZrMatrixInit(*slot);
    }
    return *slot;
}

ZrMatrix* _vlkLeaf::_getMlsMatrixPtr()
{
    return onDemand(&status.mlsMatrix);
}

ZrMatrix* _vlkLeaf::_getCoordMatrixPtr()
{
    return onDemand(&status.coordMatrixPtr);
}

uint16_t _vlkLeaf::getControlFlag() const
{
    return uint16_t(controlFlags() & 0xFFFFu);
}

void _vlkLeaf::setControlFlag(uint16_t flags)
{
    // Writes to the control record itself, not to a copy in the leaf, so every leaf that points to
    // the same record sees the change.
    if (status.leafControl != nullptr)
        status.leafControl->flags = flags;
}

// ---- Own resources ---------------------------------------------------------------------------

void _vlkLeaf::_setupObjectiveResource(int8_t modelIndex, int8_t textureIndex)
{
    if (status.object != nullptr || status.leafControl == nullptr)
        return;
    // Model and texture come from two different lists of the control. Either may be null here, and
    // the object is still created with what was found.
    auto* model = static_cast<OvModel*>(static_cast<OvContainer*>(
        listResource(vlkleaf::kLIST_RESOURCE, modelIndex, VlkDataInst::kKIND_OMDL)));
    auto* texture = static_cast<OvTexture*>(static_cast<OvContainer*>(
        listResource(vlkleaf::kLIST_TEXTURE, textureIndex, VlkDataInst::kKIND_OTXR)));
    status.object = new (std::nothrow) OvObject3D(model, texture);
}

int _vlkLeaf::_releaseObjectiveResource()
{
    if (status.object == nullptr)
        return 0;
    const int result = status.object->Destroy();
    // Clearing the pointer makes a second call return 0 and lets _setupObjectiveResource build a
    // new object.
    status.object = nullptr;
    return result;
}

void _vlkLeaf::_setupSpriteResource(int8_t /*unused*/)
{
    // Bound only to a font the slot really holds: modules read the resource as one.
    if (void* font = listResource(vlkleaf::kLIST_RESOURCE, 0, VlkDataInst::kKIND_OSFT)) {
        // Only the status record's kind changes. ServerDraw switches on the control's kind, so the
        // leaf still takes the font path there.
        status.kind = kKIND_BOUND_FONT;
        status.resource = font;
    }
}

void _vlkLeaf::_releaseSpriteResource()
{
    delete status.sprite;
    status.sprite = nullptr;
}

void _vlkLeaf::_serverObjectiveDraw()
{
    if (status.object == nullptr)
        return;
    switch (status.leafControl != nullptr ? status.leafControl->drawMode : kDRAW_NORMAL) {
    case kDRAW_NORMAL:
        status.object->Draw();
        break;
    case kDRAW_VOLUME:
        status.object->DrawVolume();
        break;
    case kDRAW_VOLUME_EFFECTOR:
        status.object->DrawVolumeEffector();
        break;
    default: // an unknown mode draws nothing
        break;
    }
}

void _vlkLeaf::_serverSpriteDraw()
{
    if (status.sprite == nullptr)
        return;
    // Same condition as in applyAttribute; when it does not hold, the sprite keeps the colour it
    // already has.
    if (status.trunkStatus->colorEnable != 0
        || (status.flags & _vlkLeafStatus::kFLAG_COLOR_CHANGED))
        status.sprite->SetColor(&status.color);
    status.sprite->Draw();
}
