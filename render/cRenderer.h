#pragma once
// The game's frame renderer, as far as the drawing code of every pass shares it: the ids of the
// nineteen passes (each an engine scene manager reached by id), the fixed 1360 x 768 layout space
// in which screen rectangles are given, the matrices the pass being executed hands to the shader
// callbacks, the shader group manager and the primitive presets, and the renderer's diagnostic
// output, which shows nothing (a sink set by tests sees every message). One instance through
// tSingletonSupport; main thread only.
#include <cstdint>

#include "app/base/tSingletonSupport.h"
#include "engine/scene/math/sColor8.h"
#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sMatrix44.h"

class cShaderGroupManager;
class cPrimitiveShaderPreset;

class cRenderer : public tSingletonSupport<cRenderer>
{
public:
    // Pass ids; 7 is the reduced-size pass, which has no name.
    enum SCENE_MANAGER_ID : uint32_t {
        kSCENE_MANAGER_BACKBUFFER = 1,
        kSCENE_MANAGER_NAVIMAP = 2,
        kSCENE_MANAGER_SCREEN_POSTEFFECT = 3,
        kSCENE_MANAGER_SCREEN = 4,
        kSCENE_MANAGER_BACKMIRROR = 5,
        kSCENE_MANAGER_FRAME_AFTERPOSTEFFECT = 6,
        kSCENE_MANAGER_COURSESPECULARMAP = 8,
        kSCENE_MANAGER_FRAME_BLENDED = 9,
        kSCENE_MANAGER_FRAME_PARTS_WINDOW = 10,
        kSCENE_MANAGER_FRAME_AFTERBORE = 11,
        kSCENE_MANAGER_FRAME = 12,
        kSCENE_MANAGER_SPECULARMAP_0 = 13,
        kSCENE_MANAGER_SPECULARMAP_1 = 14,
        kSCENE_MANAGER_CHARACTERSHADOWMAP = 15,
        kSCENE_MANAGER_SHADOWMAP_0 = 16,
        kSCENE_MANAGER_SHADOWMAP_1 = 17,
        kSCENE_MANAGER_PROJECTIVESHADOWMAP_0 = 18,
        kSCENE_MANAGER_PROJECTIVESHADOWMAP_1 = 19,
    };

    // Layout space.
    static constexpr uint32_t s_ulResourceBufferWidth = 1360;
    static constexpr uint32_t s_ulResourceBufferHeight = 768;
    static constexpr uint32_t s_ulBackMirrorViewportPosX = 424;
    static constexpr uint32_t s_ulBackMirrorViewportPosY = 32;
    static constexpr uint32_t s_ulBackMirrorViewportWidth = 512;
    static constexpr uint32_t s_ulBackMirrorViewportHeight = 102;
    static constexpr uint32_t s_ulNavimapViewportPosX = 73;
    static constexpr uint32_t s_ulNavimapViewportPosY = 513;
    static constexpr uint32_t s_ulNavimapViewportWidth = 190;
    static constexpr uint32_t s_ulNavimapViewportHeight = 190;
    static constexpr uint32_t s_ulGlareBlurNumber = 2;
    static constexpr uint16_t s_usResolutionScale = 1;

    // Valid only while a pass is executed: its projection x view, the world matrix combined last
    // (compared by address) and the view-projection x that world matrix.
    static _sSerial::_sMatrix44 s_m4ViewProj;
    static const _sSerial::_sMatrix34* s_pm3World;
    static _sSerial::_sMatrix44 s_m4WorldViewProj;
    // Clip space to texture space: 0.5 x + 0.5 on x, y and z.
    static const _sSerial::_sMatrix44 s_m4Proj2Texture;

    // The enumerator's text; "UNKNOWN" for 0, 7 and ids above 19.
    static const char* getSceneManagerName(uint32_t id);
    static uint32_t getUISceneManagerID() { return kSCENE_MANAGER_SCREEN; }

    cShaderGroupManager* getShaderGroupManager() const { return m_pShaderGroupManager; }
    void setShaderGroupManager(cShaderGroupManager* manager) { m_pShaderGroupManager = manager; }
    cPrimitiveShaderPreset* getPrimitiveShaderPreset() const { return m_pPrimitiveShaderPreset; }
    void setPrimitiveShaderPreset(cPrimitiveShaderPreset* preset)
    {
        m_pPrimitiveShaderPreset = preset;
    }
    // The instance's manager and presets; null without an instance.
    static cShaderGroupManager* shaderGroupManager()
    {
        return _pInstance ? _pInstance->m_pShaderGroupManager : nullptr;
    }
    static cPrimitiveShaderPreset* primitiveShaderPreset()
    {
        return _pInstance ? _pInstance->m_pPrimitiveShaderPreset : nullptr;
    }

    // Diagnostic output: formatted (cut at 1023 bytes) and handed to the sink, if any; nothing
    // is shown or written.
    typedef void (*DebugSink)(const char* text);
    static void outputDebugString(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void setDebugSink(DebugSink sink) { s_pDebugSink = sink; }

    // Covers the current viewport with colour (alpha included), under the current stencil test;
    // no programs, no depth test, no blending. The render state cache is told of every change.
    static void fillRenderTarget(const _sSerial::_sColor8& colour);

private:
    cShaderGroupManager* m_pShaderGroupManager = nullptr;
    cPrimitiveShaderPreset* m_pPrimitiveShaderPreset = nullptr;
    static inline DebugSink s_pDebugSink = nullptr;
};
