/*
 * Collects the draw requests of one pass as packets, gives each a 64-bit key and sorts them into
 * drawing order. beginPacketList copies the attached camera into the manager; the add methods then
 * work out depths with that copied view, take packets from a shared pool through takePacket and
 * fill them in, and sortPacket orders the list. So the camera has to be attached, and begin
 * called, before anything is queued. Viewport, clears, fog, attachments and the occlusion query
 * are kept beside the list as state of the pass. Managers are found through a shared table in
 * _sScene and through the engine hooks filled here.
 */
#include "engine/scene/scene/sSceneManager.h"

#include <algorithm>
#include <new>

#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sState.h"
#include "engine/render/gl/sSceneFrameBuffer.h"
#include "engine/render/gl/sSceneView.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sLight.h"
#include "engine/scene/scene/sModel.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/system/sEngineHooks.h"
#include "engine/system/sSystem.h"

namespace {

// Depths are kept inside [2^-23, 1 - 2^-23] so that d x 2^27 and (1 - d) x 2^27 both fit their
// 27 bits and never reach into the state id or the group.
constexpr float kDepthMin = 1.0f / 8388608.0f;
// At the two limits the scaled depth is 16 and 134217712, so it is never 0 and stays below 2^27.
constexpr float kDepthMax = 1.0f - 1.0f / 8388608.0f;
constexpr float kDepthScale = 134217728.0f; // 2^27
// 17 bits. A key is 4 bits of kind from bit 60, 16 bits of group from bit 44, and 44 bits below
// that shared by the 17-bit state id and the 27-bit depth.
constexpr uint32_t kStateIdMask = 0x1FFFF;
constexpr uint32_t kDefaultColor = 0xFF204080u;
// One bit per kind: 2, 5, 8, 11 and 14, the kinds that sort far to near.
constexpr uint32_t kTransparentKinds = (1u << 2) | (1u << 5) | (1u << 8) | (1u << 11) | (1u << 14);

// Fixed keys of addCallBack, by type.
struct CallbackKey
{
    uint32_t type;
    uint64_t key;
};
// The "start of kind" keys have all lower bits 0. Since a clamped depth never scales to 0, such a
// callback sorts ahead of every model and primitive packet of its kind, even in group 0.
constexpr CallbackKey kCallbackKeys[] = {
    {_sSceneManager::kCALLBACK_2D, 0x3000000000000000ull},          // start of kind 3
    {_sSceneManager::kCALLBACK_KIND6, 0x6000000000000000ull},       // start of kind 6
    {_sSceneManager::kCALLBACK_KIND9, 0x9000000000000000ull},       // start of kind 9
    {_sSceneManager::kCALLBACK_KIND12, 0xC000000000000000ull},      // start of kind 12
    {_sSceneManager::kCALLBACK_KIND15, 0xF000000000000000ull},      // start of kind 15
    {_sSceneManager::kCALLBACK_TRANSPARENT, 0x2000000000000000ull}, // start of kind 2
    // Kind 0, group 0xFFFF, depth part 2^27: after every opaque packet of a lower group.
    {_sSceneManager::kCALLBACK_AFTER_OPAQUE, 0x0FFFF00008000000ull},
    {_sSceneManager::kCALLBACK_2D_ALT, 0x3000000000000000ull}, // as type 0
};

// NaN fails both comparisons and ends at the low bound.
float clampDepth(float d, float lo, float hi)
{
    if (!(d > lo))
        return lo;
    if (d > hi)
        return hi;
    return d;
}

bool isTransparentKind(uint32_t kind)
{
    // The bound comes first because shifting a 32-bit value by 32 or more is undefined.
    return kind < 16 && ((kTransparentKinds >> kind) & 1u) != 0;
}

// The model's depth before clamping: world z of a screen shape, else
// (bias - view z of the bounding-sphere centre) / far.
float modelDepth(const _sModel* model, const _sSerial::_sShapeHeader* header,
                 const _sSerial::_sMatrix34& view, float far)
{
    const _sSerial::_sMatrix34* world = model->getWorldMatrix();
    // A model without a world matrix is taken to stand at the origin.
    const _sSerial::_sMatrix34& w = world ? *world : _sSerial::_sMatrix34::unit;
    if (header->flag & _sSerial::_sShapeHeader::kFLAG_SCREEN)
        return w.m[2][3];
    const _sSerial::_sVector3d centre{header->BSphere.x, header->BSphere.y, header->BSphere.z};
    const _sSerial::_sVector3d p = w.transformPoint(centre);
    const float z = view.m[2][0] * p.x + view.m[2][1] * p.y + view.m[2][2] * p.z + view.m[2][3];
    // View z is negative in front of the camera, so the result grows with distance. At z -50 and
    // far 200 it is 0.25 without bias; a bias of 10 gives 60 / 200 = 0.3, so a positive bias sorts
    // the model as if it were farther away.
    return (model->getOrderingTableBias() - z) / far;
}

// The index has to lie within the shape list; queueModelPacket checks that first. A shape without
// a state gets 0, the same id that getQueueKey uses when state sorting is off.
uint32_t shapeStateId(const _sSerial::_sShapeHeader* header, int index)
{
    const _sSerial::_sShape* shape = header->shape[index];
    if (!shape || !shape->state)
        return 0;
    return static_cast<uint32_t>(shape->state->stateId) & kStateIdMask;
}

// A free function, so that its address can go into a hook; terminateManager below serves the same
// purpose.
bool isBegun(const _sSceneManager* manager)
{
    return manager->isBeginPacketList();
}

void terminateManager(_sSceneManager* manager)
{
    manager->terminate();
}

// The draw phase lives under this layer and reaches the managers and the pool through the engine
// hooks; pExecutePacketList is filled with the GL side of the managers.
[[maybe_unused]] const bool g_managerHooksFilled = [] {
    g_engineHooks.pInitializePacket = &scenePacket::rewind;
    g_engineHooks.pIsPacketListBegun = &isBegun;
    g_engineHooks.pTerminateSceneManager = &terminateManager;
    return true;
}();

} // namespace

// Has the signature addCallBack takes, so it can be queued among the packets to switch the pass
// flag at a point in the sorted list. The flag is system-wide and is not restored afterwards.
void callbackOpaqueProc(void*)
{
    _sSystem::ulFlags &= ~static_cast<uint32_t>(_sSystem::kFLAG_TRANSPARENT_PASS);
}

void callbackTransparentProc(void*)
{
    _sSystem::ulFlags |= _sSystem::kFLAG_TRANSPARENT_PASS;
}

_sSceneManager::_sSceneManager() = default;

_sSceneManager::~_sSceneManager()
{
    // The list is the owner's to free through terminate; the table entry is not, because the
    // draw phase would otherwise call into a destroyed manager.
    if (ulIndex < _sScene::kSCENE_MANAGERS && _sScene::pSceneManagerList[ulIndex] == this)
        _sScene::pSceneManagerList[ulIndex] = nullptr;
    if (_sScene::pCurrentSceneManager == this)
        _sScene::pCurrentSceneManager = nullptr;
}

// ---- Table ----

void _sSceneManager::entrySceneManager(uint32_t index, _sSceneManager* manager)
{
    // Only the table changes, not the manager's ulIndex or kFLAG_REGISTERED. An entry made here at
    // another index is therefore the caller's to take out again with eraseSceneManager.
    if (index < _sScene::kSCENE_MANAGERS)
        _sScene::pSceneManagerList[index] = manager;
}

void _sSceneManager::eraseSceneManager(uint32_t index)
{
    if (index < _sScene::kSCENE_MANAGERS)
        _sScene::pSceneManagerList[index] = nullptr;
}

// ---- Life ----

bool _sSceneManager::initialize(uint32_t index)
{
    // Index 0 asks for the first slot from 1 up that is empty or already this manager's. With
    // slots 1 and 2 held by others the result is 3; with no such slot the call fails before
    // anything is changed.
    if (index == 0) {
        for (uint32_t n = 1; n < _sScene::kSCENE_MANAGERS && index == 0; ++n)
            if (!_sScene::pSceneManagerList[n] || _sScene::pSceneManagerList[n] == this)
                index = n;
        if (index == 0)
            return false;
    }
    if (index >= _sScene::kSCENE_MANAGERS)
        return false;
    // A slot held by another manager is never taken over.
    if (_sScene::pSceneManagerList[index] && _sScene::pSceneManagerList[index] != this)
        return false;
    // A list made earlier is kept, so a size chosen through createPacketList survives. This is the
    // last step that can fail, and it comes before the table is touched, so a failed call leaves
    // an earlier registration in place.
    if (!ppPacketList && !createPacketList(kDEFAULT_LIST_PACKETS))
        return false;

    // On a move to another slot the old entry has to go, or the manager would stand in the table
    // twice while terminate clears only the slot at ulIndex.
    if ((ulFlags & kFLAG_REGISTERED) && ulIndex != index && ulIndex < _sScene::kSCENE_MANAGERS
        && _sScene::pSceneManagerList[ulIndex] == this)
        _sScene::pSceneManagerList[ulIndex] = nullptr;
    ulIndex = index;
    _sScene::pSceneManagerList[index] = this;
    ulFlags |= kFLAG_REGISTERED;

    setViewport(0, 0, _sSystem::ulWindowSizeX, _sSystem::ulWindowSizeY);
    setScissor(0, 0, 0, 0);
    ulFlags |= kFLAG_CLEAR_COLOR | kFLAG_CLEAR_DEPTH | kFLAG_CLEAR_STENCIL;
    cBackgroundColor = _sSerial::_sColor8(kDefaultColor);
    eFogKind = _sScene::kFOG_NONE;
    fFogDensity = 0.0f;
    fFogNear = 0.0f;
    fFogFar = 1.0f;
    cFogColor = _sSerial::_sColor8(kDefaultColor);
    // The values updateFog would compute for near 0 and far 1: 1 / (1 - 0) and -1 / (1 - 0).
    fFogScale = 1.0f;
    fFogOffset = -1.0f;
    ulFlags &= ~(kFLAG_FOG | kFLAG_DITHER);
    // The attached camera, frame buffer, depth texture and callbacks are not reset by initialize.
    pShadowMapSceneManager = nullptr;
    bForcedPunchThrough = false;
    ulForcedPunchThroughThreshold = 0;
    for (bool& s : bSwitch)
        s = false;
    lOrthoWindowWidth = static_cast<int32_t>(_sSystem::ulWindowSizeX);
    lOrthoWindowHeight = static_cast<int32_t>(_sSystem::ulWindowSizeY);
    return true;
}

void _sSceneManager::terminate()
{
    // Can be repeated: by then the list is null, the query id 0 and the table entry gone. The slot
    // is compared with this first, so that another manager's entry is not cleared.
    destroyPacketList();
    setOcclusionQuery(false);
    if (ulIndex < _sScene::kSCENE_MANAGERS && _sScene::pSceneManagerList[ulIndex] == this)
        _sScene::pSceneManagerList[ulIndex] = nullptr;
    ulIndex = 0;
    ulFlags &= ~kFLAG_REGISTERED;
}

bool _sSceneManager::createPacketList(uint32_t n)
{
    destroyPacketList();
    // Size 0 counts as success and leaves no list; takePacket then refuses each request and sets
    // the overflow flag.
    if (n == 0)
        return true;
    // The trailing parentheses set all entries to null, which clearQueuedPackets relies on for the
    // entries past the count.
    ppPacketList = new (std::nothrow) scenePacket*[n]();
    if (!ppPacketList)
        return false;
    ulPacketListSize = n;
    return true;
}

void _sSceneManager::destroyPacketList()
{
    delete[] ppPacketList;
    ppPacketList = nullptr;
    ulPacketListSize = 0;
    ulPacketNumber = 0;
}

// Only the queued entries are cleared: nothing writes past the count, so the rest of the list
// is empty already, and clearing all of every pass's list twice a frame is a cost on each frame.
void _sSceneManager::clearQueuedPackets()
{
    if (ppPacketList)
        std::fill_n(ppPacketList, std::min(ulPacketNumber, ulPacketListSize), nullptr);
}

void _sSceneManager::initializePacketList()
{
    // Empties the entries and lets the next beginPacketList copy the camera again. The packet
    // count stays as it was until that call sets it to 0, so begin has to come before new packets
    // are queued.
    clearQueuedPackets();
    ulFlags &= ~kFLAG_BEGUN;
}

void _sSceneManager::beginPacketList()
{
    // Has to come before the count is set to 0, since the count tells how many entries to clear.
    clearQueuedPackets();
    ulPacketNumber = 0;
    // A second begin in the same frame only drops what was queued since the first.
    if (ulFlags & kFLAG_BEGUN)
        return;
    // Without a camera there is nothing to key or draw the pass with: the list stays empty and
    // the manager is not drawn this frame.
    if (!pCamera)
        return;

    // Copies, so that moving the camera later in the frame does not change the view used for the
    // depths of this pass.
    mView = pCamera->mView;
    mProjection = pCamera->mProjection;
    vEye = pCamera->vEye;
    fNear = pCamera->fNear;
    fFar = pCamera->fFar;
    vViewDirection = pCamera->vDirection;
    mViewProjection.setMul(mProjection, mView);

    // The virtual 2D screen fitted to the viewport height and centred horizontally. An empty
    // viewport or virtual screen keeps the scale at 1 rather than dividing by zero.
    float s = 1.0f;
    // Example: a virtual screen of 640 x 480 in a viewport of 1280 x 720 gives s = 1.5 and t =
    // -(640 - 853.33) / 2 = 106.67. The offset s x t is then 160, the margin left on each side of
    // a picture 960 wide.
    if (lOrthoWindowHeight > 0 && viewport.height > 0)
        s = static_cast<float>(viewport.height) / static_cast<float>(lOrthoWindowHeight);
    const float t =
        -(static_cast<float>(lOrthoWindowWidth) - static_cast<float>(viewport.width) / s) / 2.0f;
    mOrthoScale = _sSerial::_sMatrix34::unit;
    mOrthoScale.m[0][0] = s;
    mOrthoScale.m[1][1] = s;
    // Two matrices are kept: the scale alone, which fillSceneView hands on for 3D, and the scale
    // with the centring offset for 2D.
    mOrthoScaleOffset = mOrthoScale;
    mOrthoScaleOffset.m[0][3] = s * t;

    ulFlags |= kFLAG_BEGUN;
}

// ---- Queueing ----

scenePacket* _sSceneManager::takePacket(uint32_t type)
{
    // The list is checked before the pool, so a full list does not use up a packet that other
    // managers could take.
    if (!ppPacketList || ulPacketNumber >= ulPacketListSize) {
        _sScene::bPacketOverflow = true;
        return nullptr;
    }
    scenePacket* packet = scenePacket::take();
    if (!packet) {
        _sScene::bPacketOverflow = true;
        return nullptr;
    }
    packet->type = type;
    // The packet is in the list before the caller has filled it, so key and contents have to be
    // set before the list is sorted.
    ppPacketList[ulPacketNumber++] = packet;
    return packet;
}

uint64_t _sSceneManager::getSortKey(float depth, uint32_t kind, uint32_t group,
                                    uint32_t stateId) const
{
    // Wider values would be shifted out at the top or run into the next field, so kind, group and
    // state id are each cut to their width.
    kind &= 0xF;
    const float d = clampDepth(depth, kDepthMin, kDepthMax);
    const uint64_t s = stateId & kStateIdMask;
    uint64_t key = static_cast<uint64_t>(kind) << 60 | static_cast<uint64_t>(group & 0xFFFF) << 44;
    // Transparent kinds put the inverted depth above the state id, so far packets come first:
    // depth 0.75 gives 0.25 x 2^27 and depth 0.25 gives 0.75 x 2^27. The other kinds put the state
    // id on top, which keeps equal states together, and sort near to far within a state. Kind 0,
    // group 1, state 5, depth 0.5 gives 0x000010002C000000.
    if (isTransparentKind(kind))
        key += static_cast<uint64_t>(static_cast<uint32_t>((1.0f - d) * kDepthScale)) << 17 | s;
    else
        key += s << 27 | static_cast<uint64_t>(static_cast<uint32_t>(d * kDepthScale));
    return key;
}

uint64_t _sSceneManager::getQueueKey(float depth, uint32_t kind, uint32_t group,
                                     uint32_t stateId) const
{
    // With this flag the caller's kind is replaced, so opaque and 2D packets are mixed with the
    // transparent ones by depth alone within their group. Callbacks keep their fixed keys, because
    // addCallBack does not come through here.
    if (ulFlags & kFLAG_ALL_BACK_TO_FRONT)
        return getSortKey(depth, kKIND_TRANSPARENT, group, 0);
    return getSortKey(depth, kind, group, (ulFlags & kFLAG_STATE_SORT) ? stateId : 0);
}

void _sSceneManager::queueModelPacket(_sModel* model, uint16_t first, uint16_t count, float depth,
                                      uint32_t kind)
{
    const _sSerial::_sShapeHeader* header = model->getShapeHeader();
    uint32_t stateId = 0;
    // The first shape's state stands for the whole range. addModel queues one shape per packet
    // when state sorting is on, so there the id is exact.
    if ((ulFlags & kFLAG_STATE_SORT) && header && first < header->shape.getSize())
        stateId = shapeStateId(header, first);
    scenePacket* packet = takePacket(scenePacket::kTYPE_MODEL);
    if (!packet)
        return;
    packet->key = getQueueKey(depth, kind, model->getSortGroup(), stateId);
    packet->pModel = model;
    packet->usFirstShape = first;
    packet->usShapeCount = count;
    packet->fDepth = depth;
}

void _sSceneManager::addModel(_sModel* model)
{
    if (!model || (model->getFlags() & _sModel::kFLAG_HIDE))
        return;
    const _sSerial::_sShapeHeader* header = model->getShapeHeader();
    if (!header)
        return;

    // Set before the packets are taken, so it is also set when the list turns out to be full.
    model->setFlags(model->getFlags() | _sModel::kFLAG_QUEUED);
    // The model gets its own copy of the light state at this moment; lights changed later in the
    // frame do not alter it.
    model->getLightInfo() = _sLight::LightInfo;

    const float far = pCamera ? pCamera->fFar : fFar;
    const float d = clampDepth(clampDepth(modelDepth(model, header, mView, far), 0.0f, 1.0f),
                               kDepthMin, kDepthMax);

    // The group counts come from the header; a count past its shape list (a header changed after
    // it was counted) is cut at the list's end so that no index reaches past it.
    const uint32_t total = static_cast<uint32_t>(header->shape.getSize());
    // The shape list holds the three groups one after another, and the group number doubles as the
    // kind. Counts 3, 1 and 2 give shapes 0 to 2 as kind 0, shape 3 as kind 1 and shapes 4 and 5
    // as kind 2. If the list holds only 5 shapes, the last group is cut to one.
    const uint16_t counts[3] = {header->opaqueShapeNumber, header->punchThroughShapeNumber,
                                header->transparentShapeNumber};
    const bool forcedAlpha = (model->getFlags() & _sModel::kFLAG_FORCED_ALPHA) != 0;
    uint32_t first = 0;
    for (uint32_t g = 0; g < 3; ++g) {
        uint32_t n = counts[g];
        if (first + n > total)
            n = total > first ? total - first : 0;
        if (n == 0)
            continue;
        // Forced alpha moves every group to the transparent kind, so the whole model sorts far to
        // near.
        const uint32_t kind = forcedAlpha ? kKIND_TRANSPARENT : g;
        // State sorting needs one key per shape. The example above then takes six packets instead
        // of three, which matters for the list size and the pool.
        if (ulFlags & kFLAG_STATE_SORT) {
            for (uint32_t i = first; i < first + n; ++i)
                queueModelPacket(model, static_cast<uint16_t>(i), 1, d, kind);
        } else {
            queueModelPacket(model, static_cast<uint16_t>(first), static_cast<uint16_t>(n), d,
                             kind);
        }
        first += n;
        if (first >= total)
            break;
    }
}

void _sSceneManager::addShapeList(_sModel* model, uint16_t first, uint16_t count, float depth,
                                  uint32_t kind)
{
    // Unlike addModel, this does not look at the hide flag, mark the model as queued or copy the
    // lights. The depth is stored in the packet as given; getSortKey clamps it for the key alone.
    if (!model)
        return;
    queueModelPacket(model, first, count, depth, kind);
}

void _sSceneManager::addPrimitive(_sPrimitive* primitive)
{
    if (!primitive || !primitive->pVertexList || primitive->ulVertexNumber == 0)
        return;

    // A reference to the primitive's own attribute: the forced punch-through further down changes
    // the queued copy and leaves this one alone.
    const _sAttribute& attribute = primitive->attribute;
    const bool blended = attribute.isAlphaBlend;
    // The position, when the format has one, is the first element of a vertex; a format
    // without one is keyed at the origin rather than reading past a shorter vertex.
    _sSerial::_sVector3d p = _sSerial::_sVector3d::zero;
    // The first vertex alone sets the depth of the whole primitive, however far the rest extends.
    if (attribute.ulVertexFormat & _sPrimitive::kFORMAT_POSITION) {
        const float* v = static_cast<const float*>(primitive->pVertexList);
        p = {v[0], v[1], v[2]};
    }
    float d;
    uint32_t kind;
    if (attribute.ulMatrixMode == _sAttribute::kMATRIX_2D_SCREEN) {
        // For 2D the z of the vertex is the depth itself; view matrix and far distance play no
        // part.
        d = p.z;
        if (ulFlags & kFLAG_2D_IN_LAYER_0)
            kind = blended ? kKIND_TRANSPARENT : kKIND_OPAQUE;
        else
            kind = blended ? kKIND_2D_TRANSPARENT : kKIND_2D_OPAQUE;
    } else {
        const float far = pCamera ? pCamera->fFar : fFar;
        const float z =
            mView.m[2][0] * p.x + mView.m[2][1] * p.y + mView.m[2][2] * p.z + mView.m[2][3];
        // The same measure as modelDepth without the bias, so primitives and models sort against
        // each other. View z -30 with far 120 gives 0.25.
        d = -z / far;
        kind = blended ? kKIND_TRANSPARENT : kKIND_OPAQUE;
    }
    d = clampDepth(d, kDepthMin, kDepthMax);

    // Room in the list and the pool is checked before the attribute slot is used, so a dropped
    // primitive leaves the attribute buffer and the primitive as they were.
    if (!ppPacketList || ulPacketNumber >= ulPacketListSize
        || scenePacket::getUsedNumber() >= scenePacket::kPOOL_PACKETS) {
        _sScene::bPacketOverflow = true;
        return;
    }
    _sAttribute* copy = primitive->entryAttribute();
    if (!copy)
        return; // the attribute buffer is full; the primitive side has raised its own flag
    if (bForcedPunchThrough) {
        copy->isPunchThrough = true;
        copy->ulThreshold = ulForcedPunchThroughThreshold;
    }

    scenePacket* packet = takePacket(scenePacket::kTYPE_PRIMITIVE);
    if (!packet)
        return;
    packet->key = getQueueKey(d, kind, attribute.usSortGroup, 0);
    // Points into the primitive work buffer, so the packet has to be drawn before
    // _sPrimitive::reset hands that room out again.
    packet->pVertexData = primitive->pVertexList;
    packet->pAttribute = copy;
    packet->usPrimitiveType = static_cast<uint16_t>(primitive->ulPrimitiveType);
    packet->ulVertexCount = primitive->ulVertexNumber;
    packet->fDepth = d;
    // Detaching the vertices means that a second call with the same object stops at the null test
    // above instead of queueing it twice.
    primitive->terminate();
}

void _sSceneManager::addCallBack(uint32_t type, CallbackProc proc, void* data)
{
    // A type without a row keeps key 0, the lowest there is. Callbacks of the same type share one
    // key, so the key sets no order between them.
    uint64_t key = 0;
    for (const CallbackKey& row : kCallbackKeys)
        if (row.type == type)
            key = row.key;
    scenePacket* packet = takePacket(scenePacket::kTYPE_CALLBACK);
    if (!packet)
        return;
    packet->key = key;
    packet->pCallback = proc;
    packet->pCallbackData = data;
}

void _sSceneManager::sortPacket()
{
    // The last index is inclusive and unsigned, so an empty list has to return here before count -
    // 1 wraps.
    if (!ppPacketList || ulPacketNumber < 2)
        return;
    QuickSort(ppPacketList, 0, static_cast<int32_t>(ulPacketNumber - 1));
}

void _sSceneManager::bringPacketsToFront(uint32_t first)
{
    const uint32_t count = std::min(ulPacketNumber, ulPacketListSize);
    if (!ppPacketList || first >= count)
        return;
    // Both parts keep their inner order: A B C D with first 2 becomes C D A B. A later sortPacket
    // goes by the keys again and undoes this.
    std::rotate(ppPacketList, ppPacketList + first, ppPacketList + count);
}

float _sSceneManager::getCameraDistance(const _sModel* model) const
{
    if (!model || !model->getShapeHeader())
        return 0.0f;
    const float far = pCamera ? pCamera->fFar : fFar;
    // A fraction of the far distance from 0 to 1, with the model's bias included, not a length in
    // world units. A screen shape gives its clamped world z.
    return clampDepth(modelDepth(model, model->getShapeHeader(), mView, far), 0.0f, 1.0f);
}

// ---- Attachments ----

void _sSceneManager::attachDepthBuffer(_sSerial::_sTexture* texture, bool depthOnly)
{
    pDepthTexture = texture;
    // Without a texture the depth-only flag is cleared whatever the caller passed.
    setFlag(kFLAG_DEPTH_ONLY, texture && depthOnly);
}

void _sSceneManager::attachFrameBuffer(_sSceneFrameBuffer* frameBuffer)
{
    pFrameBuffer = frameBuffer;
    if (!frameBuffer)
        return;
    // The position and size of the viewport stay; what changes is the surface its y is measured
    // in.
    viewport.targetWidth = static_cast<int32_t>(frameBuffer->getWidth());
    viewport.targetHeight = static_cast<int32_t>(frameBuffer->getHeight());
}

// ---- Viewport and clears ----

void _sSceneManager::setViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height)
{
    viewport.x = x;
    viewport.y = y;
    viewport.width = width;
    viewport.height = height;
    // With a frame buffer attached the viewport lies in it: keep its size, so that y is still
    // measured from the bottom of the frame buffer and not of the window.
    viewport.targetWidth = pFrameBuffer ? static_cast<int32_t>(pFrameBuffer->getWidth()) : -1;
    // -1 stands for the window; getViewport below tests for a negative height.
    viewport.targetHeight = pFrameBuffer ? static_cast<int32_t>(pFrameBuffer->getHeight()) : -1;
}

void _sSceneManager::setViewport(const _sViewport* v)
{
    // Takes the target size from the given viewport too, without looking at the attached frame
    // buffer.
    if (v)
        viewport = *v;
}

void _sSceneManager::getViewport(_sViewport* v) const
{
    if (v)
        *v = viewport;
}

void _sSceneManager::getViewport(uint32_t* x, uint32_t* y, uint32_t* width, uint32_t* height) const
{
    // y is stored from the bottom of the surface and returned from its top. With a surface 720
    // high, y 100 and height 200 the result is 720 - 300 = 420, so it is not the value that was
    // passed to setViewport.
    const uint32_t surface = viewport.targetHeight < 0
                                 ? _sSystem::ulWindowSizeY
                                 : static_cast<uint32_t>(viewport.targetHeight);
    // A viewport reaching below the surface gives 0 rather than a wrapped-around value.
    const uint64_t top = static_cast<uint64_t>(viewport.y) + viewport.height;
    if (x)
        *x = viewport.x;
    if (y)
        *y = top < surface ? static_cast<uint32_t>(surface - top) : 0;
    if (width)
        *width = viewport.width;
    if (height)
        *height = viewport.height;
}

void _sSceneManager::setScissor(uint32_t x, uint32_t y, uint32_t width, uint32_t height)
{
    // Kept exactly as given; getScissor returns y unflipped, unlike getViewport.
    ulScissor[0] = x;
    ulScissor[1] = y;
    ulScissor[2] = width;
    ulScissor[3] = height;
}

void _sSceneManager::getScissor(uint32_t* x, uint32_t* y, uint32_t* width, uint32_t* height) const
{
    if (x)
        *x = ulScissor[0];
    if (y)
        *y = ulScissor[1];
    if (width)
        *width = ulScissor[2];
    if (height)
        *height = ulScissor[3];
}

void _sSceneManager::setViewportClearMode(bool clearColor, bool clearDepth,
                                          const _sSerial::_sColor8& color)
{
    // The stencil clear flag is left alone, and the colour is stored even when colour clearing is
    // off.
    setFlag(kFLAG_CLEAR_COLOR, clearColor);
    setFlag(kFLAG_CLEAR_DEPTH, clearDepth);
    cBackgroundColor = color;
}

void _sSceneManager::setCopyClearMode(bool on, const _sSerial::_sColor8& color)
{
    setFlag(kFLAG_COPY_CLEAR, on);
    cCopyClearColor = color;
}

void _sSceneManager::setOrthoScaleWindowSize(int32_t width, int32_t height)
{
    // Takes effect at the next beginPacketList that copies the camera, where the scale matrices
    // are computed.
    lOrthoWindowWidth = width;
    lOrthoWindowHeight = height;
}

bool _sSceneManager::isOrthoProjectionCamera() const
{
    // This element is 0 in a perspective projection and 1 in an orthographic one, so a small
    // threshold separates them. It reads the matrix copied by beginPacketList, not the camera's
    // current one.
    return mProjection.m[3][3] > kDepthMin;
}

// ---- Fog ----

void _sSceneManager::setFog(_sScene::FOG_KIND kind, float density, float fogNear, float fogFar,
                            const _sSerial::_sColor8& color)
{
    eFogKind = kind;
    fFogDensity = density;
    fFogNear = fogNear;
    fFogFar = fogFar;
    cFogColor = color;
    updateFog();
}

void _sSceneManager::setFogNear(float value)
{
    fFogNear = value;
    // A near value equal to the current far makes updateFog move far to 0.1. To change both ends
    // use setFog, which stores them before it updates.
    updateFog();
}

void _sSceneManager::setFogFar(float value)
{
    fFogFar = value;
    updateFog();
}

void _sSceneManager::setFogDensity(float value)
{
    fFogDensity = value;
    updateFog();
}

void _sSceneManager::setFogType(_sScene::FOG_KIND kind)
{
    eFogKind = kind;
    updateFog();
}

void _sSceneManager::setFogColor(const _sSerial::_sColor8& color)
{
    cFogColor = color;
    updateFog();
}

void _sSceneManager::updateFog()
{
    if (fFogFar == fFogNear)
        fFogFar = 0.1f;
    // Near at 0.1 itself still leaves an empty range: the coefficients keep their last finite
    // values instead of becoming infinite.
    if (fFogFar != fFogNear) {
        // Scale + offset x distance is (far - distance) / (far - near): 1 at near and 0 at far.
        // Near 10 and far 50 give 1.25 and -0.025, so distance 30 yields 0.5.
        fFogScale = fFogFar / (fFogFar - fFogNear);
        fFogOffset = -1.0f / (fFogFar - fFogNear);
    }
    setFlag(kFLAG_FOG, eFogKind != _sScene::kFOG_NONE);
}

void _sSceneManager::getFog(_sScene::FOG_KIND* kind, float* density, float* fogNear, float* fogFar,
                            _sSerial::_sColor8* color) const
{
    if (kind)
        *kind = eFogKind;
    if (density)
        *density = fFogDensity;
    if (fogNear)
        *fogNear = fFogNear;
    if (fogFar)
        *fogFar = fFogFar;
    if (color)
        *color = cFogColor;
}

_sScene::FOG_KIND _sSceneManager::getFogType(_sScene::FOG_KIND*) const
{
    return eFogKind;
}

void _sSceneManager::fillSceneView(_sSceneView* view) const
{
    // The matrices and the near and far distances are those of the last beginPacketList, while
    // hasCamera and cameraKind look at the camera attached now.
    if (!view)
        return;
    view->fogKind = static_cast<uint32_t>(eFogKind);
    view->fogDensity = fFogDensity;
    view->fogNear = fFogNear;
    view->fogFar = fFogFar;
    view->fogColor = cFogColor;
    view->mtxView = mView;
    view->mtxProjection = mProjection;
    view->cameraNear = fNear;
    view->cameraFar = fFar;
    view->hasCamera = pCamera != nullptr;
    view->cameraKind = pCamera ? static_cast<uint32_t>(pCamera->isOrtho) : 0;
    view->orthoScale = (ulFlags & kFLAG_ORTHO_SCALE) != 0;
    view->mtxOrthoScale3D = mOrthoScale;
    view->mtxOrthoScale2D = mOrthoScaleOffset;
    view->viewportWidth = viewport.width;
    view->viewportHeight = viewport.height;
    view->depthBufferDisabled = (ulFlags & kFLAG_NO_DEPTH_BUFFER) != 0;
}

// ---- Callbacks ----

void _sSceneManager::setUserExecutePacketList(CallbackProc proc, void* data)
{
    // Only the pointers are kept, so what data points to has to outlive the last use of the
    // callback.
    pUserExecuteProc = proc;
    pUserExecuteData = data;
}

void _sSceneManager::setExecutePacketListStartCallback(CallbackProc proc, void* data)
{
    pStartCallbackProc = proc;
    pStartCallbackData = data;
}

void _sSceneManager::setExecutePacketListEndCallback(CallbackProc proc, void* data)
{
    pEndCallbackProc = proc;
    pEndCallbackData = data;
}

// ---- Occlusion ----

void _sSceneManager::setOcclusionQuery(bool on)
{
    if (on) {
        ulFlags |= kFLAG_OCCLUSION_QUERY;
        // An existing query is reused. If creation fails the id stays 0 with the flag on, so the
        // next call with true tries again.
        if (ulOcclusionQuery == 0) {
            unsigned id = 0;
            if (_sScene::createOcclusionQuery(&id))
                ulOcclusionQuery = id;
        }
        return;
    }
    ulFlags &= ~kFLAG_OCCLUSION_QUERY;
    // terminate comes through here as well, which is how the query object is released.
    if (ulOcclusionQuery != 0)
        _sScene::destroyOcclusionQuery(ulOcclusionQuery);
    ulOcclusionQuery = 0;
}

uint64_t _sSceneManager::getOcclusionResult() const
{
    // 0 is also returned when the query is off or could not be created, so it does not by itself
    // mean that nothing was visible.
    if ((ulFlags & kFLAG_OCCLUSION_QUERY) && ulOcclusionQuery != 0)
        return ullOcclusionResult;
    return 0;
}

// ---- Geometry helpers ----

void _sSceneManager::getProject(_sSerial::_sVector3d* out, const _sSerial::_sVector3d& point,
                                const _sSerial::_sMatrix34& matrix) const
{
    if (!out)
        return;
    _sSerial::_sMatrix44 m;
    m.setMul(mProjection, mView * matrix);
    const _sSerial::_sVector4d c = m.transform({point.x, point.y, point.z, 1.0f});
    float w = c.w;
    // Keeps the division finite for a point level with the camera. Points behind it have a larger
    // negative w and are still divided, so their x and y come out mirrored.
    if (w <= kDepthMin && w >= -kDepthMin)
        w = kDepthMin;
    const float halfW = static_cast<float>(viewport.width) / 2.0f;
    const float halfH = static_cast<float>(viewport.height) / 2.0f;
    // In a viewport of 800 x 600, normalised (0.5, 0.5) becomes (600, 150): y counts down from the
    // top, and the viewport's own x and y are not added.
    out->x = halfW + (c.x / w) * halfW;
    out->y = halfH - (c.y / w) * halfH;
    // The scaled clip w, not a normalised depth, so it does not fit the z that getUnProject
    // expects.
    out->z = w / 16777215.0f;
}

void _sSceneManager::getUnProject(_sSerial::_sVector3d* out, const _sSerial::_sVector3d& screen,
                                  const _sSerial::_sMatrix34&) const
{
    if (!out)
        return;
    if (!pCamera || viewport.width == 0 || viewport.height == 0) {
        *out = _sSerial::_sVector3d::zero;
        return;
    }
    // The reverse of the mapping in getProject: (600, 150) in 800 x 600 gives (0.5, 0.5) again.
    // The camera's current matrices are used here, so this also works before beginPacketList.
    const float ndcX = 2.0f * screen.x / static_cast<float>(viewport.width) - 1.0f;
    const float ndcY = 1.0f - 2.0f * screen.y / static_cast<float>(viewport.height);
    _sSerial::_sMatrix44 pv;
    pv.setMul(pCamera->mProjection, pCamera->mView);
    _sSerial::_sMatrix44 inverse;
    inverse.setInverse44(pv);
    _sSerial::_sVector4d q = inverse.transform({ndcX, ndcY, 0.0f, 1.0f});
    if (q.w != 0.0f) {
        q.x /= q.w;
        q.y /= q.w;
        q.z /= q.w;
    }
    const _sSerial::_sVector3d near{q.x, q.y, q.z};
    _sSerial::_sVector3d dir = near - pCamera->vEye;
    // A point that falls on the eye has no direction; normalising it would divide by zero, so dir
    // stays zero.
    if (dir.lengthSquared() > 0.0f)
        dir.normalize();
    *out = near + dir * ((pCamera->fFar - pCamera->fNear) * screen.z);
}
