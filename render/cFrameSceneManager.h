#pragma once
// The scene manager of every game pass. It replaces the engine's packet-list execution with the
// game's: opaque and transparent state switches placed into the sorted list, punch-through
// shapes optionally merged into the opaque group, model, callback and primitive packets drawn
// with the shader groups (one world-view-projection per change of world matrix), an optional
// depth pre-pass of the opaque shapes and depth pass of the transparent ones, and the begin and
// end callbacks. Layout primitives entered into it get their preset shader states.
// Main thread only, inside the engine's draw phase.
#include <cstdint>
#include <vector>

#include "engine/scene/scene/sSceneManager.h"

class _sShader;
struct scenePacket;

class cFrameSceneManager : public _sSceneManager
{
public:
    cFrameSceneManager() = default;
    ~cFrameSceneManager() override = default;

    // Registers under id and installs the game's execution.
    bool initialize(uint32_t id);
    void terminate() { _sSceneManager::terminate(); }

    void setExecutePacketListBeginCallback(CallbackProc proc, void* data)
    {
        m_pBeginCallback = proc;
        m_pBeginCallbackData = data;
    }
    void setEnableWriteAlphaDepth(bool on) { m_bWriteAlphaDepth = on; }
    bool isEnableWriteAlphaDepth() const { return m_bWriteAlphaDepth; }
    void setEnablePrerenderOpaqueDepth(bool on) { m_bPrerenderOpaqueDepth = on; }
    bool isEnablePrerenderOpaqueDepth() const { return m_bPrerenderOpaqueDepth; }
    void setEnablePostrenderPunchThrough(bool on) { m_bPostrenderPunchThrough = on; }
    bool isEnablePostrenderPunchThrough() const { return m_bPostrenderPunchThrough; }
    void setDepthShader(_sShader* shader) { m_pDepthShader = shader; }
    void setExcludedMaterialID(uint32_t id) { m_ulExcludedMaterialID = id; }
    uint32_t getInternalFlag() const { return ulFlags; }
    void setInternalFlag(uint32_t flags) { ulFlags = flags; }

    void beginEntryVelotraPrimitive() { m_ulEntryStart = ulPacketNumber; }
    // Preset states for the primitives queued since the begin: a texture named "!dd" with two
    // ASCII digits giving an id of the preset table selects that preset; no texture clears it.
    void endEntryVelotraPrimitive();
    // The preset id a texture name selects, or -1.
    static int32_t getPresetIdOfName(const char* name);

    bool hasInvalidPrimitvePacket() const;
    void snapshotPrimitivePacket();
    bool isPrimitivePacketChange() const;
    void dumpPrimitivePacket() const;
    void dumpOnChangeShader() const {}

    // The execution installed by initialize.
    void executeFramePacketList();
    // World-view-projection products made by the passes since the last reset (each change of
    // world matrix between consecutive shapes makes one).
    static uint32_t getWorldViewProjNumber() { return s_ulWorldViewProjNumber; }
    static void resetWorldViewProjNumber() { s_ulWorldViewProjNumber = 0; }

private:
    static void executeCallback(void* manager);
    void drawModelShapes(scenePacket* packet);
    void drawPrimitive(scenePacket* packet, bool writeColor);
    void writeTransparentDepth();
    void prerenderOpaqueDepth(const _sSerial::_sMatrix44& viewProjection);

    struct PrimitiveSnapshot
    {
        const scenePacket* packet;
        const void* texture;
    };

    bool m_bPrerenderOpaqueDepth = false;
    CallbackProc m_pBeginCallback = nullptr;
    void* m_pBeginCallbackData = nullptr;
    uint32_t m_ulEntryStart = 0;
    bool m_bPostrenderPunchThrough = true;
    bool m_bWriteAlphaDepth = false;
    _sShader* m_pDepthShader = nullptr;
    uint32_t m_ulExcludedMaterialID = 0;
    std::vector<PrimitiveSnapshot> m_snapshots;
    static inline uint32_t s_ulWorldViewProjNumber = 0;
};
