#pragma once
// A scene manager: one render pass. A camera, a viewport on the window or on an off-screen frame
// buffer, clear settings, fog, a packet list and the switches that decide how its packets are
// keyed, sorted and drawn. The engine keeps 48 of them in _sScene::pSceneManagerList; during a
// frame's update phase the game begins a manager's list and queues models, primitives and
// callbacks; in the next frame's draw phase managers 47 down to 0 that were begun sort and draw
// their packets.
//
// Queueing and sorting never touch GL, so a manager can be filled and sorted without a context.
// The members marked "GL side" are defined with the renderer (engine/scene/scene/opengl/).
// Main thread only.
#include <cstdint>

#include "engine/render/gl/sViewport.h"
#include "engine/render/sScene.h"
#include "engine/scene/math/sColor8.h"
#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sMatrix44.h"
#include "engine/scene/math/sVector3d.h"
#include "engine/scene/scene/sScenePacket.h"

namespace _sSerial {
class _sTexture;
}
class _sCamera;
class _sModel;
class _sPrimitive;
class _sSceneFrameBuffer;
class _sShadowMapSceneManager;
struct _sSceneView;

class _sSceneManager
{
public:
    enum : uint32_t {
        kFLAG_REGISTERED = 0x1,
        kFLAG_BEGUN = 0x2,
        kFLAG_FOG = 0x8, // set exactly when the fog kind is not 0
        kFLAG_DITHER = 0x10,
        kFLAG_WIREFRAME = 0x20,
        kFLAG_CLEAR_COLOR = 0x40,
        kFLAG_CLEAR_DEPTH = 0x80,
        kFLAG_COPY_CLEAR = 0x100,
        kFLAG_DEPTH_ONLY = 0x200, // colour writes off while drawing
        kFLAG_NO_DEPTH_BUFFER = 0x800,
        kFLAG_NO_EXECUTE = 0x1000,
        kFLAG_NO_SORT = 0x2000,
        kFLAG_ALL_BACK_TO_FRONT = 0x4000,
        kFLAG_ORTHO_SCALE = 0x8000,
        kFLAG_CLEAR_STENCIL = 0x10000,
        kFLAG_STATE_SORT = 0x20000, // one packet per shape, keyed by material state
        kFLAG_OCCLUSION_QUERY = 0x40000,
        kFLAG_2D_IN_LAYER_0 = 0x80000,
    };
    enum : uint32_t { kDEFAULT_LIST_PACKETS = 1024 };
    // Key kinds: 3 x layer + pass.
    enum : uint32_t {
        kKIND_OPAQUE = 0,
        kKIND_PUNCH_THROUGH = 1,
        kKIND_TRANSPARENT = 2,
        kKIND_2D_OPAQUE = 3,
        kKIND_2D_TRANSPARENT = 5,
        kKINDS = 16,
    };
    // addCallBack types with a key of their own; every other type sorts first of all.
    enum : uint32_t {
        kCALLBACK_2D = 0,
        kCALLBACK_KIND6 = 1,
        kCALLBACK_KIND9 = 2,
        kCALLBACK_KIND12 = 3,
        kCALLBACK_KIND15 = 4,
        kCALLBACK_TRANSPARENT = 0x101,
        kCALLBACK_AFTER_OPAQUE = 0x102,
        kCALLBACK_2D_ALT = 0x103,
        kCALLBACK_TYPE_KEY_ZERO = 0xFFFFFFFF, // outside the table: key 0, first of all
    };

    typedef void (*CallbackProc)(void* data);

    _sSceneManager();
    // Neither destructor frees the packet list: owners call terminate first.
    virtual ~_sSceneManager();
    _sSceneManager(const _sSceneManager&) = delete;
    _sSceneManager& operator=(const _sSceneManager&) = delete;

    // ---- Table ----
    // Null for an index outside the table.
    static _sSceneManager* get(uint32_t index)
    {
        return index < _sScene::kSCENE_MANAGERS ? _sScene::pSceneManagerList[index] : nullptr;
    }
    static _sSceneManager* getCurrent() { return _sScene::pCurrentSceneManager; }
    // An index outside the table changes nothing.
    static void entrySceneManager(uint32_t index, _sSceneManager* manager);
    static void eraseSceneManager(uint32_t index);

    // ---- Life ----
    // Registers at index (0 = the first free slot from 1 upward) and sets the defaults. False,
    // and nothing changes, for an index outside the table, a slot held by another manager, or
    // no free slot; a manager already registered is moved to the new slot.
    bool initialize(uint32_t index = 0);
    // Frees the list, destroys the occlusion query, clears the table entry and the index.
    void terminate();
    // A zeroed list of n entries with count 0, replacing any list. False (and no list) when it
    // cannot be allocated.
    bool createPacketList(uint32_t n);
    void destroyPacketList();
    // Zeroes the entries and clears the begun flag; the count stays.
    void initializePacketList();
    void beginPacketList();
    bool isBeginPacketList() const { return (ulFlags & kFLAG_BEGUN) != 0; }

    uint32_t getIndex() const { return ulIndex; }
    uint32_t getFlags() const { return ulFlags; }
    scenePacket** getPacketList() const { return ppPacketList; }
    uint32_t getPacketListSize() const { return ulPacketListSize; }
    uint32_t getPacketNumber() const { return ulPacketNumber; }

    // ---- Queueing ----
    void addModel(_sModel* model);
    void addShapeList(_sModel* model, uint16_t first, uint16_t count, float depth, uint32_t kind);
    void addPrimitive(_sPrimitive* primitive);
    void addCallBack(uint32_t type, CallbackProc proc, void* data);

    // kind in bits 63-60, group x 2^44, then depth and state by kind. depth in
    // [2^-23, 1 - 2^-23]; callers clamp it.
    uint64_t getSortKey(float depth, uint32_t kind, uint32_t group, uint32_t stateId) const;
    void sortPacket();
    // Moves the packets queued from list entry `first` on ahead of all the earlier ones, keeping
    // the order within each part. A pass's own state callbacks are queued at execution, after
    // the packets; moved ahead, they start their kinds before the packets of the same key, which
    // the stable sort then keeps behind them.
    void bringPacketsToFront(uint32_t first);
    static uint32_t getPacketSortAttr(const scenePacket* packet)
    {
        return uint32_t(packet->key >> 60);
    }
    static void enablePacketIgnore(scenePacket* packet, bool ignore)
    {
        packet->ignore = ignore ? 1 : 0;
    }
    // The depth a model is keyed with: world translation z for screen shapes, otherwise
    // (ordering-table bias - view z of its bounding-sphere centre) / far; clamped to [0, 1].
    float getCameraDistance(const _sModel* model) const;

    // ---- Attachments ----
    void attachCamera(_sCamera* camera) { pCamera = camera; }
    _sCamera* getAttachedCamera() const { return pCamera; }
    void attachColorBuffer(_sSerial::_sTexture* texture) { pColorTexture = texture; }
    _sSerial::_sTexture* getColorBuffer() const { return pColorTexture; }
    void attachDepthBuffer(_sSerial::_sTexture* texture, bool depthOnly);
    _sSerial::_sTexture* getDepthBuffer() const { return pDepthTexture; }
    void attachFrameBuffer(_sSceneFrameBuffer* frameBuffer);
    _sSceneFrameBuffer* getFrameBuffer() const { return pFrameBuffer; }
    void attachShadowMapSceneManager(_sShadowMapSceneManager* m) { pShadowMapSceneManager = m; }
    _sShadowMapSceneManager* getShadowMapSceneManager() const { return pShadowMapSceneManager; }

    // ---- Viewport and clears ----
    void setViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height);
    void setViewport(const _sViewport* viewport);
    void getViewport(_sViewport* viewport) const;
    // y measured from the bottom of the render target (or window).
    void getViewport(uint32_t* x, uint32_t* y, uint32_t* width, uint32_t* height) const;
    void setScissor(uint32_t x, uint32_t y, uint32_t width, uint32_t height);
    void getScissor(uint32_t* x, uint32_t* y, uint32_t* width, uint32_t* height) const;
    void setViewportClearMode(bool clearColor, bool clearDepth, const _sSerial::_sColor8& color);
    void setCopyClearMode(bool on, const _sSerial::_sColor8& color);
    _sSceneManager* setEnableClearColor(bool on) { return setFlag(kFLAG_CLEAR_COLOR, on); }
    _sSceneManager* setEnableClearDepth(bool on) { return setFlag(kFLAG_CLEAR_DEPTH, on); }
    _sSceneManager* setEnableClearStencil(bool on) { return setFlag(kFLAG_CLEAR_STENCIL, on); }
    bool isEnableClearColor() const { return (ulFlags & kFLAG_CLEAR_COLOR) != 0; }
    bool isEnableClearDepth() const { return (ulFlags & kFLAG_CLEAR_DEPTH) != 0; }
    bool isEnableClearStencil() const { return (ulFlags & kFLAG_CLEAR_STENCIL) != 0; }
    void setClearStencilValue(uint32_t value) { ulClearStencilValue = value; }
    uint32_t getClearStencilValue() const { return ulClearStencilValue; }
    void setBackgroundColor(const _sSerial::_sColor8& c) { cBackgroundColor = c; }
    const _sSerial::_sColor8& getBackgroundColor() const { return cBackgroundColor; }
    const _sSerial::_sColor8& getCopyClearColor() const { return cCopyClearColor; }
    void setOrthoScaleWindowSize(int32_t width, int32_t height);
    _sSceneManager* enableOrthoScale(bool on) { return setFlag(kFLAG_ORTHO_SCALE, on); }
    bool isEnableOrthoScale() const { return (ulFlags & kFLAG_ORTHO_SCALE) != 0; }
    bool isOrthoProjectionCamera() const;

    // ---- Switches (the negative bits take the positive sense) ----
    _sSceneManager* enableDither(bool on) { return setFlag(kFLAG_DITHER, on); }
    _sSceneManager* enableWireFrame(bool on) { return setFlag(kFLAG_WIREFRAME, on); }
    _sSceneManager* enableDepthBuffer(bool on) { return setFlag(kFLAG_NO_DEPTH_BUFFER, !on); }
    _sSceneManager* enableSortAttr(bool on) { return setFlag(kFLAG_ALL_BACK_TO_FRONT, !on); }
    _sSceneManager* setEnableStateSort(bool on) { return setFlag(kFLAG_STATE_SORT, on); }
    _sSceneManager* setEnableDivide2DSort(bool on) { return setFlag(kFLAG_2D_IN_LAYER_0, !on); }
    _sSceneManager* setEnableExecutePacket(bool on) { return setFlag(kFLAG_NO_EXECUTE, !on); }
    _sSceneManager* setEnableSortPacket(bool on) { return setFlag(kFLAG_NO_SORT, !on); }
    void setEnableForcedPunchThrough(bool on) { bForcedPunchThrough = on; }
    bool getEnableForcedPunchThrough() const { return bForcedPunchThrough; }
    void setForcedPunchThroughThresholdNumber(uint32_t n) { ulForcedPunchThroughThreshold = n; }
    uint32_t getForcedPunchThroughThresholdNumber() const { return ulForcedPunchThroughThreshold; }
    // Stored and returned only; the engine's own drawing does not read them.
    void setDisableAlphaTestOpaque(bool on) { bSwitch[kSW_ALPHA_OPAQUE] = on; }
    void setDisableAlphaTestPunchThrough(bool on) { bSwitch[kSW_ALPHA_PUNCH] = on; }
    void setDisableAlphaTestTransparent(bool on) { bSwitch[kSW_ALPHA_TRANSPARENT] = on; }
    void setDisableDepthTestOpaque(bool on) { bSwitch[kSW_DEPTH_OPAQUE] = on; }
    void setDisableDepthTestPunchThrough(bool on) { bSwitch[kSW_DEPTH_PUNCH] = on; }
    void setDisableDepthTestTransparent(bool on) { bSwitch[kSW_DEPTH_TRANSPARENT] = on; }
    void setDisableDepthWriteOpaque(bool on) { bSwitch[kSW_WRITE_OPAQUE] = on; }
    void setDisableDepthWritePunchThrough(bool on) { bSwitch[kSW_WRITE_PUNCH] = on; }
    bool getDisableAlphaTestOpaque() const { return bSwitch[kSW_ALPHA_OPAQUE]; }
    bool getDisableAlphaTestPunchThrough() const { return bSwitch[kSW_ALPHA_PUNCH]; }
    bool getDisableAlphaTestTransparent() const { return bSwitch[kSW_ALPHA_TRANSPARENT]; }
    bool getDisableDepthTestOpaque() const { return bSwitch[kSW_DEPTH_OPAQUE]; }
    bool getDisableDepthTestPunchThrough() const { return bSwitch[kSW_DEPTH_PUNCH]; }
    bool getDisableDepthTestTransparent() const { return bSwitch[kSW_DEPTH_TRANSPARENT]; }
    bool getDisableDepthWriteOpaque() const { return bSwitch[kSW_WRITE_OPAQUE]; }
    bool getDisableDepthWritePunchThrough() const { return bSwitch[kSW_WRITE_PUNCH]; }

    // ---- Fog ----
    // Each setter stores its value and then updates the linear coefficients and the fog flag.
    void setFog(_sScene::FOG_KIND kind, float density, float fogNear, float fogFar,
                const _sSerial::_sColor8& color);
    void setFogNear(float value);
    void setFogFar(float value);
    void setFogDensity(float value);
    void setFogType(_sScene::FOG_KIND kind);
    void setFogColor(const _sSerial::_sColor8& color);
    // far equal to near becomes 0.1 (no division by zero); scale = far / (far - near),
    // offset = -1 / (far - near); flag 0x8 follows the kind.
    void updateFog();
    void getFog(_sScene::FOG_KIND* kind, float* density, float* fogNear, float* fogFar,
                _sSerial::_sColor8* color) const;
    // The pointer is not written.
    _sScene::FOG_KIND getFogType(_sScene::FOG_KIND* kind = nullptr) const;
    float getFogDensity() const { return fFogDensity; }
    float getFogNear() const { return fFogNear; }
    float getFogFar() const { return fFogFar; }
    float getFogScale() const { return fFogScale; }
    float getFogOffset() const { return fFogOffset; }
    const _sSerial::_sColor8& getFogColor() const { return cFogColor; }

    // ---- Camera state copied at begin ----
    const _sSerial::_sMatrix34& getViewMatrix() const { return mView; }
    const _sSerial::_sMatrix44& getProjectionMatrix() const { return mProjection; }
    const _sSerial::_sMatrix44& getViewProjectionMatrix() const { return mViewProjection; }
    const _sSerial::_sMatrix34& getOrthoScaleMatrix() const { return mOrthoScale; }
    const _sSerial::_sMatrix34& getOrthoScaleOffsetMatrix() const { return mOrthoScaleOffset; }
    const _sSerial::_sVector3d& getEye() const { return vEye; }
    const _sSerial::_sVector3d& getViewDirection() const { return vViewDirection; }
    float getNear() const { return fNear; }
    float getFar() const { return fFar; }
    int32_t getOrthoWindowWidth() const { return lOrthoWindowWidth; }
    int32_t getOrthoWindowHeight() const { return lOrthoWindowHeight; }
    // What the GL side reads of this manager while it is drawn.
    void fillSceneView(_sSceneView* view) const;

    // ---- Callbacks ----
    void setUserExecutePacketList(CallbackProc proc, void* data);
    void setExecutePacketListStartCallback(CallbackProc proc, void* data);
    void setExecutePacketListEndCallback(CallbackProc proc, void* data);

    // ---- Occlusion ----
    // true creates the query when none exists (needs GL); false destroys it.
    void setOcclusionQuery(bool on);
    uint64_t getOcclusionResult() const;
    uint32_t getOcclusionQuery() const { return ulOcclusionQuery; }

    // ---- Geometry helpers ----
    void getProject(_sSerial::_sVector3d* out, const _sSerial::_sVector3d& point,
                    const _sSerial::_sMatrix34& matrix) const;
    // The matrix is not read; the attached camera's own matrices and eye are used.
    void getUnProject(_sSerial::_sVector3d* out, const _sSerial::_sVector3d& screen,
                      const _sSerial::_sMatrix34& matrix) const;

    // ---- Depth lists: kept for callers, they do nothing ----
    void createDepthList(uint32_t) {}
    void destroyDepthList() {}
    void initializeDepthList() {}
    void setDepthSortNumber(uint32_t) {}
    uint32_t getDepthSortNumber() const { return 0; }

    // ---- Drawing (GL side) ----
    // Sorts, sets the pass up, draws every packet not ignored, finishes the pass; the user
    // execute callback replaces all of it when set.
    void executePacketList();
    // Render target, viewport, clears, fog, dither, wireframe, colour mask.
    void executePacketListStart();
    // Colour writes back on; the target copied into the attached textures. The result of the
    // last copy, 0 when nothing was copied.
    uint32_t executePacketListEnd();
    // Shapes first to first + count - 1 of the model's shape header.
    void drawShape(_sModel* model, uint16_t first, uint16_t count);
    // The primitive step of execution for one packet.
    static void drawPrimitivePacket(const scenePacket* packet);

protected:
    enum {
        kSW_ALPHA_OPAQUE,
        kSW_ALPHA_PUNCH,
        kSW_ALPHA_TRANSPARENT,
        kSW_DEPTH_OPAQUE,
        kSW_DEPTH_PUNCH,
        kSW_DEPTH_TRANSPARENT,
        kSW_WRITE_OPAQUE,
        kSW_WRITE_PUNCH,
        kSWITCHES,
    };

    _sSceneManager* setFlag(uint32_t bit, bool on)
    {
        ulFlags = on ? (ulFlags | bit) : (ulFlags & ~bit);
        return this;
    }
    // Empties the entries below the count (the list holds none past it).
    void clearQueuedPackets();
    // Appends the next pool packet to the list, cleared and with the type given. Null, with
    // _sScene::bPacketOverflow set, when the list is full, has no entries, or the pool is used up.
    scenePacket* takePacket(uint32_t type);
    // The key of a model or primitive packet under the back-to-front and state-sort switches.
    uint64_t getQueueKey(float depth, uint32_t kind, uint32_t group, uint32_t stateId) const;
    void queueModelPacket(_sModel* model, uint16_t first, uint16_t count, float depth,
                          uint32_t kind);

    uint32_t ulIndex = 0;
    uint32_t ulFlags = 0;
    scenePacket** ppPacketList = nullptr;
    uint32_t ulPacketListSize = 0;
    uint32_t ulPacketNumber = 0;
    _sSerial::_sTexture* pColorTexture = nullptr;
    _sSerial::_sTexture* pDepthTexture = nullptr;
    _sSceneFrameBuffer* pFrameBuffer = nullptr; // null = the window
    _sCamera* pCamera = nullptr;                // not owned
    _sSerial::_sMatrix34 mView = _sSerial::_sMatrix34::unit;
    _sSerial::_sMatrix44 mProjection = _sSerial::_sMatrix44::unit;
    _sSerial::_sMatrix44 mViewProjection = _sSerial::_sMatrix44::unit;
    _sSerial::_sMatrix34 mOrthoScale = _sSerial::_sMatrix34::unit;
    _sSerial::_sMatrix34 mOrthoScaleOffset = _sSerial::_sMatrix34::unit;
    _sSerial::_sVector3d vEye = _sSerial::_sVector3d::zero;
    float fNear = 0.0f;
    float fFar = 0.0f;
    _sSerial::_sVector3d vViewDirection = _sSerial::_sVector3d::unitNZ;
    int32_t lOrthoWindowWidth = 0;
    int32_t lOrthoWindowHeight = 0;
    _sViewport viewport{};
    uint32_t ulScissor[4] = {0, 0, 0, 0}; // x, y, width, height; all 0 = no scissor
    _sSerial::_sColor8 cBackgroundColor = _sSerial::_sColor8::zero;
    _sSerial::_sColor8 cCopyClearColor = _sSerial::_sColor8::zero;
    uint32_t ulClearStencilValue = 0;
    _sScene::FOG_KIND eFogKind = _sScene::kFOG_NONE;
    _sSerial::_sColor8 cFogColor = _sSerial::_sColor8::zero;
    float fFogNear = 0.0f;
    float fFogFar = 0.0f;
    float fFogScale = 0.0f;
    float fFogOffset = 0.0f;
    float fFogDensity = 0.0f;
    _sShadowMapSceneManager* pShadowMapSceneManager = nullptr;
    CallbackProc pUserExecuteProc = nullptr;
    void* pUserExecuteData = nullptr;
    CallbackProc pStartCallbackProc = nullptr;
    void* pStartCallbackData = nullptr;
    CallbackProc pEndCallbackProc = nullptr;
    void* pEndCallbackData = nullptr;
    uint64_t ullOcclusionResult = 0;
    uint32_t ulOcclusionQuery = 0; // GL query id, 0 = none
    bool bForcedPunchThrough = false;
    uint32_t ulForcedPunchThroughThreshold = 0;
    bool bSwitch[kSWITCHES] = {};
};

// Clear and set _sSystem::kFLAG_TRANSPARENT_PASS, which tells the GL side whether transparent
// shapes are being drawn. The argument is not read.
void callbackOpaqueProc(void* data);
void callbackTransparentProc(void* data);
