#pragma once
// The layout adaptor's environment: one per engine scene manager that layouts draw into. It
// holds what the layout modules need to draw there during a frame: the layout cameras registered
// for it and the one attached to the scene manager, the attribute working copy and its stack, the
// current texture and sort group, a pool of engine immediate primitives that the draw functions
// fill, a staging store for vertices emitted one at a time, and a vertex budget counter. Its
// release step (queued on the scene manager by every trunk draw) empties the pool once the scene
// manager has drawn the frame.
//
// One environment is the default one (the main scene manager's); its cameras adopt the engine
// camera the game attached instead of creating their own. Every `Ov` draw function works on the
// current environment, g_pEnv. The matrix operations act on the engine's single _sMatrixStack,
// whichever environment they are called on.
//
// All per-frame storage is allocated once at creation; a frame's drawing allocates nothing.
// Misuse that would run past a fixed table (a ninth camera, pushes past 16 matrices or 256
// attributes, pops below the base, a store run past its bytes) is refused with a diagnosis.
// Main thread only; the registry, the current environment and the stacks are unsynchronised.
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "layout/adaptor/ZrMatrix.h"

struct OvAttribute;
class OvCamera;
class OvScreen;
class OvTexture;
class _sCamera;
class _sFontManager;
class _sPrimitive;
class _sSceneManager;
struct OvParticleVertex;
struct OvPrimitive;
namespace _sSerial {
class _sSceneDatabase;
}

class OvEnv
{
public:
    enum : uint32_t {
        kPOOL_SIZE = 1024,            // primitives queued per frame
        kCAMERA_TABLE = 8,            // cameras per environment
        kCAMERA_GROUPS = 48,          // entries of the camera group table (= scene managers)
        kATTRIBUTE_STACK = 256,       // attribute levels: the base and 255 pushes
        kSTORE_BYTES = 204800,        // staging store: 8533 texture or 4266 particle vertices
        kVERTEX_BUDGET = 10240,       // vertices per frame, counted only
        kBUDGET_VERTEX_BYTES = 24,    // bytes counted per vertex whatever its layout
        kRELEASE_CALLBACK_TYPE = 259, // the scene manager's fixed key for the release step
        kDEFAULT_PARTICLE_VERTICES = 512,
    };

    // ---- Shared state ----
    static uint32_t _currentIndex;               // scene manager id of the current environment
    static std::map<uint32_t, OvEnv*>* _pEnvMap; // the registry; null before the first creation
    static uint32_t _defaultID;                  // 0 before a default environment exists
    static OvCamera* _pDefaultCamera;            // the default environment's adopted camera
    static uint8_t _cameraResourceIndex;         // camera table index each environment attaches
    static uint32_t _cameraID2SceneManIDTable[kCAMERA_GROUPS]; // camera group -> scene manager id
    // Scene databases whose imports were incomplete when loaded; the resource loading keeps it.
    static std::set<_sSerial::_sSceneDatabase*>* g_pSceneDatabaseMap;
    static OvParticleVertex* _pParticleVertexBuffer; // shared by the particle-billboard drawers
    static uint32_t _particleVtxBufSize;             // vertices; read at the first creation
    static uint32_t _particleVtxBufHeld;             // vertices the shared buffer holds now
    // Automatic camera attachment after a registration. The layout system binding owns the
    // switch; until it exists this is where it is kept. On by default.
    static bool _bAutoAttachCamera;

    // ---- Registry and lifetime ----
    // Creates and registers the environment of a scene manager. A null manager, or one whose id
    // already has an environment, creates nothing (the existing environment stays). A second
    // default is made an ordinary environment, so that the first default camera is kept.
    static void createOvEnv(_sSceneManager* manager, bool isDefault, uint32_t cameraGroup);
    static void TerminateOvEnv();
    static OvEnv* get(uint32_t id);
    // 0 selects the default environment. An id without an environment keeps the current one.
    static void setCurrent(uint32_t id);
    static void setCameraResourceIndex(uint8_t index);

    // ---- Per environment ----
    void SetSceneManager(_sSceneManager* manager) { pSceneManager = manager; }
    _sSceneManager* GetSceneManager() const { return pSceneManager; }
    int SetTexture(OvTexture* texture, int32_t surface);
    OvTexture* GetTexture() const { return pCurrentTexture; }
    int32_t GetSurface() const { return lCurrentSurface; }
    void SetSortGroup(uint32_t group) { usSortGroup = static_cast<uint16_t>(group); }
    uint16_t GetSortGroup() const { return usSortGroup; }
    void SetAutoPerPixel(bool on) { ucAutoPerPixel = on ? 1 : 0; }
    bool IsAutoPerPixel() const { return ucAutoPerPixel != 0; }
    void SetFontManager(_sFontManager* manager) { pFontManager = manager; }
    _sFontManager* GetFontManager() const { return pFontManager; }
    // The current screen: a screen object a module installed (the environment does not own it;
    // the module clears it before freeing it), null when none.
    OvScreen* GetScreen() const { return pScreen; }
    void SetScreen(OvScreen* screen) { pScreen = screen; }

    // ---- Cameras ----
    // A name already registered, or a full table, registers nothing (the latter with a
    // diagnosis). Null cameras are ignored.
    void registCamera(const std::string& name, OvCamera* camera);
    OvCamera* getCamera(const std::string& name) const;
    bool isRegisted(const _sCamera* engineCamera) const;
    // Takes the camera out of the table and the name map; the cameras after it move down one
    // entry so that the table stays packed in registration order. When it was the current camera,
    // the current camera becomes the one the attach rule chooses among those left (null when none);
    // the scene manager's attachment is left alone (the removed camera's engine camera lives until
    // its deletion check). A camera not in the table changes nothing.
    void removeCamera(OvCamera* camera);
    void SetCamera(OvCamera* camera);
    void SetCameraByIndex(uint8_t index);
    OvCamera* GetCurrentCamera() const { return pCurrentCamera; }
    uint8_t GetCameraCount() const { return ucCameraCount; }
    // Table entry, null at or beyond the count.
    OvCamera* GetCameraAt(uint32_t index) const;

    // ---- Matrix stack (the engine's, shared by every environment) ----
    // Past the 16 entries or below the base: refused with a diagnosis, the stack unchanged.
    bool PushMatrix();
    bool PopMatrix();
    ZrMatrix* GetCurrentMatrix() const;
    void SetCurrentMatrix(const ZrMatrix* matrix);

    // ---- Attribute stack ----
    // The attribute in effect for drawing: the top of the stack.
    OvAttribute* GetAttribute() const { return pAttribute; }
    OvAttribute* GetWorkingAttribute() const { return pWorkingAttribute; }
    OvAttribute* GetAttributeStackEntry(uint32_t index) const;
    int32_t GetAttributeDepth() const { return lAttributeDepth; }
    // Push: the top moves up and takes a copy of the working attribute (the caller then changes
    // the top). Pop: the top moves down and the working attribute takes a copy of it. Past the
    // 256 entries or below the base: refused with a diagnosis, nothing changed.
    bool PushAttribute();
    bool PopAttribute();
    void _stackAttribute() {}

    // ---- Primitive pool ----
    uint32_t GetPoolCount() const { return uPoolCount; }
    // The slot the next submission fills, null when the frame's pool is used up.
    _sPrimitive* GetNextPrimitive() const;
    _sPrimitive* GetPoolPrimitive(uint32_t slot) const;
    OvPrimitive* GetPrimitiveRecord(uint32_t slot) const;
    // Counts a filled slot; returns the new pool count.
    uint32_t CountPrimitive() { return ++uPoolCount; }
    void AddVertexBudget(uint32_t vertices);
    // Bytes counted since the last release, 24 per vertex.
    uint32_t GetVertexBudgetBytes() const { return uVertexBudgetBytes; }
    // 10240 minus the vertices counted since the last release; negative once it is exceeded
    // (nothing is refused for it).
    int32_t GetRestVertexCount() const;

    // ---- Primitive store ----
    void SetPrimitiveStoreType(uint32_t type) { uStoreType = type; }
    uint32_t GetPrimitiveStoreType() const { return uStoreType; }
    void SetPrimitiveStoreCorner(uint32_t corners) { uStoreCorners = corners; }
    uint32_t GetPrimitiveStoreCorner() const { return uStoreCorners; }
    int32_t GetPrimitiveStoreCount() const { return lStoreCount; }
    const void* GetPrimitiveStore() const { return pStore; }
    // Appends one record of the store type's size (24 bytes for type 0, else 48). A record that
    // would run past the store's bytes is dropped; the first drop of a run is diagnosed.
    void AddPrimitiveStoreVertex(const void* vertex);
    // Submits the store in one call (particles for a non-zero type, else texture vertices with
    // the store's corner count under the current matrix) and empties it. The submission's
    // result: 1 drawn, 0 refused or the pool filled.
    int EntryPrimitiveStore();
    void ResetPrimitiveStore();

    // ---- Release step ----
    // Queues DrawAllPrimitive on the scene manager; 0 without a manager or when its packet list
    // is full.
    int AddCallback();
    // The release step: clears the records of the slots used this frame and sets the pool count
    // and the budget counter to 0. Queues and draws nothing.
    static void DrawAllPrimitive(void* env);

    // Sets the engine's render blend state for a layout blend mode (0 and above 9: unchanged).
    static void ExecBlendMode(uint32_t mode);

    ~OvEnv();
    OvEnv(const OvEnv&) = delete;
    OvEnv& operator=(const OvEnv&) = delete;

private:
    explicit OvEnv(_sSceneManager* manager);
    // The current camera becomes table entry `index` (entry 0 when beyond the count) and its
    // engine camera is attached when the scene manager draws with another.
    void attachRule(uint32_t index);
    void appendCamera(OvCamera* camera);

    uint32_t uVertexBudgetBytes = 0;
    OvPrimitive* pPrimitiveRecords = nullptr; // [kPOOL_SIZE]
    _sPrimitive* pPrimitivePool = nullptr;    // [kPOOL_SIZE]
    uint32_t uPoolCount = 0;
    uint8_t* pStore = nullptr; // [kSTORE_BYTES]
    OvTexture* pCurrentTexture = nullptr;
    int32_t lCurrentSurface = 0;
    int32_t lStoreCount = 0;
    uint32_t uStoreCorners = 0;
    uint32_t uStoreType = 0;
    bool bStoreOverrun = false; // the current run already dropped a record
    uint16_t usSortGroup = 0;
    uint8_t ucAutoPerPixel = 0;
    OvCamera* pCameraTable[kCAMERA_TABLE] = {};
    std::map<std::string, OvCamera*> cameraNameMap;
    OvCamera* pCurrentCamera = nullptr;
    uint8_t ucCameraCount = 0;
    _sSceneManager* pSceneManager = nullptr;
    _sFontManager* pFontManager = nullptr;
    OvScreen* pScreen = nullptr;
    OvAttribute* pWorkingAttribute = nullptr; // one record
    OvAttribute* pAttributeStack = nullptr;   // [kATTRIBUTE_STACK]
    OvAttribute* pAttribute = nullptr;        // top of the stack
    int32_t lAttributeDepth = 0;
};

// The current environment; every adaptor draw function works on it.
extern OvEnv* g_pEnv;
