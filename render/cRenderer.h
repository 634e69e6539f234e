#pragma once
// The game's frame renderer, as far as the drawing code of every pass shares it: the ids of the
// nineteen passes (each an engine scene manager reached by id), the fixed 1360 x 768 layout space
// in which screen rectangles are given, the matrices the pass being executed hands to the shader
// callbacks, the shader group manager and the primitive presets, and the renderer's diagnostic
// output, which shows nothing (a sink set by tests sees every message). One instance through
// tSingletonSupport; main thread only.
#include <cstdint>

#include <vector>

#include "app/base/tSingletonSupport.h"
#include "engine/render/gl/sViewport.h"
#include "engine/scene/math/sColor8.h"
#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sMatrix44.h"
#include "engine/scene/math/sVector2d.h"
#include "engine/scene/math/sVector3d.h"
#include "engine/scene/math/sVector4d.h"
#include "engine/scene/scene/sCamera.h"

class cShaderGroupManager;
class cPrimitiveShaderPreset;
class cCarShader;
class cCourseShader;
class cEdgeShader;
class cEffectShader;
class cShadowMapShader;
class cSorvelShader;
class cShadowCamera;
class cShadowClipper;
class cFrameSceneManager;
class cOcclusionCuller;
class cSun;
class cPostEffect;
class _sSceneManager;
class _sSceneFrameBuffer;
class _sModel;
namespace _sSerial {
class _sDisplayList;
class _sTexture;
class _sSceneDatabase;
} // namespace _sSerial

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
    // Draw a texture, or a display list with the engine shader "constant2", once into the primary
    // frame buffer with only the alpha channel written, so that the driver uploads it before a
    // frame needs it: culling off, no blending, no punch-through, the whole viewport. Null, or no
    // renderer instance (no frame to draw for, as in tools without GL), draws nothing; the
    // counts below count every call. (cRendererCache.cpp)
    static void cacheTexture(_sSerial::_sTexture* texture);
    static void cacheDisplayList(_sSerial::_sDisplayList* displayList);
    // Textures and display lists handed to the two, for the tests.
    static uint64_t s_ulCachedTextures;
    static uint64_t s_ulCachedDisplayLists;

    // ---- The frame (cRendererFrame.cpp) ----

    // The light cameras that appendShadowClipper and removeShadowClipper act on.
    enum SHADOW_CLIPPER : uint32_t {
        kSHADOW_CLIPPER_SHADOWMAP_0 = 0,
        kSHADOW_CLIPPER_SHADOWMAP_1 = 1,
        kSHADOW_CLIPPER_CHARACTER = 2,
        kSHADOW_CLIPPERS = 3,
    };
    // The render targets, in the order initialize makes them.
    enum FRAME_BUFFER : uint32_t {
        kFB_FRAME_0,
        kFB_FRAME_1,
        kFB_AFTER_EFFECT_0,
        kFB_AFTER_EFFECT_1,
        kFB_COURSE_SPECULAR,
        kFB_SHADOWMAP_0,
        kFB_SHADOWMAP_1,
        kFB_CHARACTER_SHADOWMAP,
        kFB_SPECULAR_WORK,
        kFB_SPECULAR_WORK_SMALL,
        kFB_SPECULAR_0,
        kFB_SPECULAR_1,
        kFB_GLARE_0,
        kFB_GLARE_1,
        kFB_REDUCED,
        kFB_SCREEN,
        kFB_SNAPSHOT,
        kFRAME_BUFFERS,
    };
    static constexpr uint32_t kPASSES = 20; // ids 1 to 19
    static constexpr uint32_t kDIAGNOSTIC_QUEUE = 128;

    cRenderer();
    ~cRenderer();
    cRenderer(const cRenderer&) = delete;
    cRenderer& operator=(const cRenderer&) = delete;

    // Takes over the engine's scene manager as pass 1, makes the frame buffers, fixed textures,
    // passes, cameras and shader groups. False (after terminate) when a pass cannot be made.
    bool initialize(_sSceneManager* engineSceneManager, _sCamera* mainCamera);
    // Releases everything initialize made; pass 1 is left to the engine.
    void terminate();
    bool isInitialized() const { return m_bInitialized; }

    // The frame cycle, once each per frame in this order.
    void beginUpdate();
    void endUpdate();
    void beginDraw();
    void endDraw();

    _sSceneFrameBuffer* createFrameBuffer(uint16_t width, uint16_t height, uint32_t samples,
                                          uint32_t second, uint32_t colourFormat,
                                          uint32_t depthBits, uint32_t stencilBits, bool object,
                                          _sSerial::_sTexture* colour, _sSerial::_sTexture* depth);
    // A rectangle of the layout mapped onto a target of a screen (centred, cropped or padded at
    // the sides).
    void getScaledViewport(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom,
                           uint32_t layoutWidth, uint32_t layoutHeight, uint32_t targetWidth,
                           uint32_t targetHeight, uint32_t screenWidth, uint32_t screenHeight,
                           _sViewport& out) const;

    _sSceneManager* getPass(uint32_t id) const { return id < kPASSES ? m_apPass[id] : nullptr; }
    _sSceneFrameBuffer* getFrameBuffer(FRAME_BUFFER which) const
    {
        return which < kFRAME_BUFFERS ? m_apFrameBuffer[which] : nullptr;
    }
    _sSerial::_sTexture* getColorTexture(FRAME_BUFFER which) const;
    _sSerial::_sTexture* getDepthTexture(FRAME_BUFFER which) const;
    uint32_t getFrameIndex() const { return m_ulFrameIndex; }
    _sSerial::_sTexture* getPreviousFrameBuffer() const { return m_pPreviousFrame; }
    _sSerial::_sTexture* getSnapshotTexture() const { return getColorTexture(kFB_SNAPSHOT); }
    const std::vector<_sSerial::_sTexture*>& getCreatedTextures() const { return m_textures; }

    _sCamera* getMainCamera() const { return m_pMainCamera; }
    _sCamera* getBackMirrorCamera() const { return m_pBackMirrorCamera; }
    _sCamera* getNavimapCamera() const { return m_pNavimapCamera; }
    _sCamera* getSpecularCamera(uint32_t index) { return &m_specularCamera[index & 1]; }
    cShadowCamera* getShadowCamera(uint32_t clipper) const
    {
        return clipper < kSHADOW_CLIPPERS ? m_apShadowClipperCamera[clipper] : nullptr;
    }
    cCarShader* getCarShader() const { return m_pCarShader; }
    cCourseShader* getCourseShader() const { return m_pCourseShader; }
    cEffectShader* getEffectShader() const { return m_pEffectShader; }
    cSorvelShader* getSorvelShader() const { return m_pSorvelShader; }
    cOcclusionCuller* getOcclusionCuller() const { return m_pOcclusionCuller; }
    cSun* getSun() const { return m_pSun; }
    cPostEffect* getPostEffect() const { return m_pPostEffect; }
    // Fills the current target with the post effect's fill shader (nothing without it).
    void fillRenderTarget(const _sSerial::_sVector4d& colour);
    bool isEnableDrawSun() const;
    void setEnableDrawSun(bool on);

    // Clippers of one light camera; values above 2 are refused and logged.
    bool appendShadowClipper(uint32_t which, cShadowClipper* clipper);
    bool removeShadowClipper(uint32_t which);
    void setShadowCasterPosition(uint8_t index, const _sSerial::_sVector3d& position);
    bool setLightmapCamera(uint32_t index, const _sCamera* camera);
    const _sSerial::_sMatrix44& getWorld2LightMapMatrix(uint32_t index) const
    {
        return m_m4World2LightMap[index & 1];
    }
    void setProperUpVector(_sCamera* camera, const _sSerial::_sVector3d& up) const;
    void resetBackMirrorViewport();
    const _sViewport& getBackMirrorDefaultViewport() const { return m_backMirrorViewport; }
    void setStretchViewport(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom);
    const _sViewport& getStretchViewport() const { return m_stretchViewport; }
    void setPartsWindowViewPort(const _sViewport& rect, const _sViewport* layout);

    // ---- Settings ----
    bool setEnableDrawSpecularMap(uint8_t index, bool on);
    bool isEnableDrawSpecularMap(uint8_t index) const { return index < 2 && m_bSpecular[index]; }
    void setEnableDrawBackMirror(bool on) { m_bBackMirror = on; }
    bool isEnableDrawBackMirror() const { return m_bBackMirror; }
    void setEnableGammaControl(bool on) { m_bGammaControl = on; }
    bool isEnableGammaControl() const { return m_bGammaControl; }
    void setEnableSunGammaControl(bool on) { m_bSunGammaControl = on; }
    bool isEnableSunGammaControl() const { return m_bSunGammaControl; }
    void setEnableScreenPostEffect(bool on) { m_bScreenPostEffect = on; }
    bool isEnableScreenPostEffect() const { return m_bScreenPostEffect; }
    void setEnableDrawNavimap(bool on) { m_bNavimap = on; }
    bool isEnableDrawNavimap() const { return m_bNavimap; }
    void setEnableDrawPartsWindow(bool on) { m_bPartsWindow = on; }
    bool isEnableDrawPartsWindow() const { return m_bPartsWindow; }
    void resetSunVisibility() { m_bResetSunVisibility = true; }
    void setEnableDOF(bool on) { m_bDOF = on; }
    bool isEnableDOF() const { return m_bDOF; }
    void setDOFDepthScale(float f) { m_fDOFDepthScale = f; }
    float getDOFDepthScale() const { return m_fDOFDepthScale; }
    void setDOFDepthBias(float f) { m_fDOFDepthBias = f; }
    float getDOFDepthBias() const { return m_fDOFDepthBias; }
    void setDOFBlurOffset(float f) { m_fDOFBlurOffset = f; }
    float getDOFBlurOffset() const { return m_fDOFBlurOffset; }
    void setCombinerFlag(uint32_t flag) { m_ulCombinerFlag = flag; }
    uint32_t getCombinerFlag() const { return m_ulCombinerFlag; }
    void setStretchCombinerFlag(uint32_t flag) { m_ulStretchCombinerFlag = flag; }
    uint32_t getStretchCombinerFlag() const { return m_ulStretchCombinerFlag; }
    // The name is kept (cut at 259 characters); at the end of the next drawn frame the window
    // is written whole to that file as a 32-bit DDS image (a temporary file renamed), or a
    // debug line says it was not.
    void snapshotToFile(const char* name);
    const char* getSnapshotFileName() const { return m_szSnapshotFile; }
    bool isSnapshotToFileRequested() const { return m_bSnapshotToFile; }
    void snapshotToTexture() { m_bSnapshotToTexture = true; }
    bool isSnapshotToTextureRequested() const { return m_bSnapshotToTexture; }
    // In pixels of the 1360-wide layout, kept divided by 1360.
    void setScreenMargin(const _sSerial::_sVectorStruct2d& v);
    void setScreenOffset(const _sSerial::_sVectorStruct2d& v);
    const _sSerial::_sVector2d& getScreenMargin() const { return m_v2ScreenMargin; }
    const _sSerial::_sVector2d& getScreenOffset() const { return m_v2ScreenOffset; }
    void setEnableUseReducedPass(bool on, bool late)
    {
        m_bReduced = on;
        m_bReducedLate = late;
    }
    bool isEnableUseReducedPass() const { return m_bReduced; }
    bool isReducedPassLate() const { return m_bReducedLate; }
    void setEnableCSG(bool on) { m_bCSG = on; }
    bool isEnableCSG() const { return m_bCSG; }
    void setEnableBlendFrame(bool on) { m_bBlendFrame = on; }
    bool isEnableBlendFrame() const { return m_bBlendFrame; }
    void setBlendFrameRatio(uint8_t ratio) { m_ucBlendFrameRatio = ratio; }
    uint8_t getBlendFrameRatio() const { return m_ucBlendFrameRatio; }
    void setEnableShowCursor(bool on) { m_bShowCursor = on; }
    bool isEnableShowCursor() const { return m_bShowCursor; }
    void setScreenBrightness(uint8_t brightness) { m_ucBrightness = brightness; }
    uint8_t getScreenBrightness() const { return m_ucBrightness; }
    bool setSpecularCameraPosition(uint8_t index, const _sSerial::_sVector3d& position);
    _sSerial::_sVector3d getSpecularCameraPosition(uint8_t index) const
    {
        return m_v3SpecularCameraPosition[index & 1];
    }
    bool setShadowMapLightVector(uint8_t index, const _sSerial::_sVector3d& v);
    _sSerial::_sVector3d getShadowMapLightVector(uint8_t index) const
    {
        return m_v3ShadowMapLight[index & 1];
    }
    void setLightScatteringLightVector(const _sSerial::_sVector3d& v);
    const _sSerial::_sVector3d& getLightScatteringLightVector() const { return m_v3Scattering; }
    void setCharacterLightVector(const _sSerial::_sVector3d& v) { m_v3CharacterLight = v; }
    const _sSerial::_sVector3d& getCharacterLightVector() const { return m_v3CharacterLight; }
    void setCharacterShadowDepthBias(float f) { m_fCharacterShadowDepthBias = f; }
    float getCharacterShadowDepthBias() const { return m_fCharacterShadowDepthBias; }
    static void setStartingDirectory(const char* path);
    static const char* getStartingDirectory() { return s_szStartingDirectory; }

    // The shader groups' settings files (false when the group is missing or the file does not
    // read or write). Loading the course settings takes its light vectors into the renderer.
    bool saveLightScatteringSetting(const char* path) const;
    bool loadLightScatteringSetting(const char* path);
    bool saveCarFogSetting(const char* path) const;
    bool loadCarFogSetting(const char* path);
    bool saveSorvelShaderSetting(const char* path) const;
    bool loadSorvelShaderSetting(const char* path);
    bool saveEffectShaderSetting(const char* path) const;
    bool loadEffectShaderSetting(const char* path);
    void setRayleighColor(const _sSerial::_sVector3d& colour);

    // Proxy textures: the light-map proxies show projected light map i or the dummy light.
    bool setEnableProjectionLightmap(uint32_t index, bool on);
    bool isEnableProjectionLightmap(uint32_t index) const;
    bool setLightMap(uint32_t index, _sSerial::_sTexture* texture);
    bool resetLightMap(uint32_t index);
    _sSerial::_sTexture* getLightMapProxy(uint32_t index) const
    {
        return index < 2 ? m_apLightMapProxy[index] : nullptr;
    }
    _sSerial::_sTexture* getDummyLight() const { return m_apFixed[kFIX_DUMMY]; }
    _sSerial::_sTexture* getMorphMap() const { return m_apFixed[kFIX_MORPH]; }
    _sSerial::_sTexture* getStrokeMap() const { return m_apFixed[kFIX_STROKE]; }
    _sSerial::_sTexture* getProjectedLightMap(uint32_t index) const
    {
        return index < 2 ? m_apLightMap[index] : nullptr;
    }
    // "_user_padding", the dummy light's image; the instance's (null without one or before
    // initialize) is what header copies put into empty texture slots.
    _sSerial::_sTexture* getSpareTexture() const { return m_pSpareTexture; }
    static _sSerial::_sTexture* spareTexture()
    {
        return _pInstance ? _pInstance->m_pSpareTexture : nullptr;
    }
    // The diffuse-map proxy takes texture `index` of the file; a file that does not load, or has
    // no such texture, leaves the proxy as it was (false).
    bool loadDiffuseMap(const char* path, uint32_t index);
    _sSerial::_sTexture* getDiffuseMapProxy() const { return m_pDiffuseProxy; }
    void setGammaMap(_sSerial::_sTexture* texture);
    void resetGammaMap() { setGammaMap(m_apFixed[kFIX_GAMMA]); }
    _sSerial::_sTexture* getGammaMap() const { return m_pGammaMap; }
    // For a renderer that is not initialised (tests, tools): the groups it forwards to.
    void setShaderGroups(cCourseShader* course, cCarShader* car, cEffectShader* effect,
                         cSorvelShader* sorvel)
    {
        m_pCourseShader = course;
        m_pCarShader = car;
        m_pEffectShader = effect;
        m_pSorvelShader = sorvel;
    }

    // Diagnostic vectors for pass 12; false when the frame's 128 are taken.
    bool drawVector(const _sSerial::_sVector3d& from, const _sSerial::_sVector3d& to,
                    const _sSerial::_sColor8* colour, bool arrowHead);
    uint32_t getQueuedVectorNumber() const { return m_ulVectorNumber; }

    // ---- Diagnostics (cRendererDiagnostic.cpp) ----

    // The next of the 128 models of "./data/RENDERER/Sphere.efo" placed at (x, y, z), scaled by
    // w, for pass 12 this frame; false when the 128 are taken, or the file did not load.
    bool drawBoundingSphere(const _sSerial::_sVector4d* sphere);
    uint32_t getQueuedSphereNumber() const { return m_ulSphereNumber; }
    bool hasDiagnosticSpheres() const { return !m_diagnosticSpheres.empty(); }
    _sSerial::_sSceneDatabase* getSphereDatabase() const { return m_pSphereDatabase; }
    // The buffer's current image into its own colour texture (a pbuffer's; a frame-buffer object
    // draws into its texture already) and the stencil of its depth texture written as the BMP
    // file "<name>_stencil.bmp". False when no file was written.
    static bool writeToFile(_sSceneFrameBuffer* buffer, const char* name);
    // The developer display of this frame's draw: the buffer drawn over the window at the start
    // of the screen pass's 2D group (null: none), and whether the text overlay is cleared.
    _sSerial::_sTexture* getDiagnosticTexture() const { return m_pDiagnosticTexture; }
    bool isTextOverlayCleared() const { return m_bClearTextOverlay; }
    static void onDrawDiagnosticTexture(void* renderer);

    // Draws a colour texture over the whole current viewport with the current blend, depth and
    // mask state; fixed function, programs off (the state cache is told).
    static void drawTexture(const _sSerial::_sTexture* texture);

    // ---- Pass callbacks (run inside the engine's draw phase) ----
    static void onBeginFrame(void* renderer);
    static void onSun(void* renderer);
    static void onBeginFrameAfterPostEffect(void* renderer);
    static void onBeginScreen(void* renderer);
    static void onEndScreen(void* renderer);
    // The snapshot texture's top width x height texels to the requested snapshot file.
    void writeSnapshotFile(uint32_t width, uint32_t height);
    static void onEndFrameBlended(void* renderer);
    static void onBeginNavimap(void* renderer);
    static void onBeginBackMirror(void* renderer);
    static void onEndAfterBore(void* renderer);
    static void onBeginReduced(void* renderer);
    static void onEndFrameAfterPostEffect(void* renderer);
    static void onEndSpecularMap(void* renderer);
    static void setColorMaskRed(void*);
    static void setColorMaskGreen(void*);
    static void setColorMaskNone(void*);
    static void setColorMaskAll(void*);

private:
    struct DiagnosticVector
    {
        _sSerial::_sVector3d from, to;
        _sSerial::_sColor8 colour;
        bool arrowHead;
    };

    bool initializeFrameBuffers();
    bool initializeSceneManager();
    void initializeShader();
    _sSerial::_sTexture* newTexture(const char* name);
    _sSerial::_sTexture* loadFixedTexture(const char* path, bool black,
                                          _sSerial::_sSceneDatabase** database);
    cFrameSceneManager* makePass(uint32_t id, uint32_t packets, FRAME_BUFFER target,
                                 _sCamera* camera);
    void registerCallbacks();
    void composeReduced();
    void initializeDiagnostics();
    void terminateDiagnostics();
    void queueDiagnostics();

    cShaderGroupManager* m_pShaderGroupManager = nullptr;
    cPrimitiveShaderPreset* m_pPrimitiveShaderPreset = nullptr;
    static inline DebugSink s_pDebugSink = nullptr;

    bool m_bInitialized = false;
    bool m_bOwnsGroups = false;
    cCourseShader* m_pCourseShader = nullptr;
    cSorvelShader* m_pSorvelShader = nullptr;
    cCarShader* m_pCarShader = nullptr;
    cEffectShader* m_pEffectShader = nullptr;
    cShadowMapShader* m_pShadowMapShader = nullptr;
    cEdgeShader* m_pEdgeShader = nullptr;
    cOcclusionCuller* m_pOcclusionCuller = nullptr;
    cSun* m_pSun = nullptr;
    cPostEffect* m_pPostEffect = nullptr;
    _sSceneManager* m_apPass[kPASSES] = {};
    _sSceneFrameBuffer* m_apFrameBuffer[kFRAME_BUFFERS] = {};
    std::vector<_sSerial::_sTexture*> m_textures;
    // Fixed textures and their databases (null when the file did not load: the texture then is a
    // 1 x 1 stand-in of the renderer's own).
    enum FIXED : uint32_t { kFIX_MORPH, kFIX_GAMMA, kFIX_LIGHT, kFIX_DUMMY, kFIX_STROKE,
                            kFIX_DIFFUSE, kFIXED };
    _sSerial::_sTexture* m_apFixed[kFIXED] = {};
    _sSerial::_sSceneDatabase* m_apFixedDatabase[kFIXED] = {};
    _sSerial::_sTexture* m_apLightMap[2] = {};
    _sSerial::_sTexture* m_pDiffuseProxy = nullptr;
    _sSerial::_sTexture* m_pGammaMap = nullptr;
    _sSerial::_sSceneDatabase* m_pDiffuseDatabase = nullptr; // a later loadDiffuseMap's
    _sSerial::_sTexture* m_apLightMapProxy[2] = {};
    _sSerial::_sTexture* m_pSpareTexture = nullptr;
    _sCamera* m_pMainCamera = nullptr;
    _sCamera* m_pBackMirrorCamera = nullptr;
    _sCamera* m_pNavimapCamera = nullptr;
    _sCamera m_specularCamera[2];
    _sCamera m_lightMapCamera[2];
    cShadowCamera* m_apShadowCamera[2] = {};
    cShadowCamera* m_pCharacterShadowCamera = nullptr;
    cShadowCamera* m_apShadowClipperCamera[kSHADOW_CLIPPERS] = {};
    _sSerial::_sMatrix44 m_m4World2LightMap[2] = {_sSerial::_sMatrix44::unit,
                                                  _sSerial::_sMatrix44::unit};
    _sSerial::_sVector3d m_v3ViewDirection = _sSerial::_sVector3d::unitNZ;

    // Settings, with their defaults.
    bool m_bSpecular[2] = {true, true};
    bool m_bBackMirror = false;
    bool m_bGammaControl = false;
    bool m_bSunGammaControl = false;
    bool m_bScreenPostEffect = true;
    bool m_bNavimap = false;
    bool m_bPartsWindow = false;
    bool m_bResetSunVisibility = false;
    bool m_bDOF = false;
    float m_fDOFDepthScale = -33.54f;
    float m_fDOFDepthBias = -1.027f;
    float m_fDOFBlurOffset = 0.0015f;
    uint32_t m_ulCombinerFlag = 10;
    uint32_t m_ulStretchCombinerFlag = 20;
    char m_szSnapshotFile[260] = {};
    bool m_bSnapshotToFile = false;
    bool m_bSnapshotToTexture = false;
    _sSerial::_sVector2d m_v2ScreenMargin = {0.0f, 0.0f};
    _sSerial::_sVector2d m_v2ScreenOffset = {0.0f, 0.0f};
    bool m_bReduced = false;
    bool m_bReducedLate = false;
    bool m_bCSG = false;
    bool m_bBlendFrame = false;
    uint8_t m_ucBlendFrameRatio = 255;
    bool m_bShowCursor = false;
    uint8_t m_ucBrightness = 255;
    _sSerial::_sVector3d m_v3SpecularCameraPosition[2] = {_sSerial::_sVector3d::zero,
                                                          _sSerial::_sVector3d::zero};
    _sSerial::_sVector3d m_v3ShadowMapLight[2] = {{0.0f, -0.70710677f, -0.70710677f},
                                                  {0.0f, -0.70710677f, -0.70710677f}};
    _sSerial::_sVector3d m_v3Scattering = {0.0f, -1.0f, 0.0f};
    _sSerial::_sVector3d m_v3CharacterLight = {0.0f, -1.0f, 0.0f};
    float m_fCharacterShadowDepthBias = 0.0f;
    _sViewport m_backMirrorViewport = {0, 0, 1360, 768, 1360, 768};
    _sViewport m_stretchViewport = {0, 0, 1360, 768, 1360, 768};
    _sSerial::_sTexture* m_pPreviousFrame = nullptr;
    uint32_t m_ulFrameIndex = 0;
    bool m_bComposed = false; // the after-effect buffer holds this frame
    DiagnosticVector m_aVector[kDIAGNOSTIC_QUEUE] = {};
    uint32_t m_ulVectorNumber = 0;
    struct DiagnosticSphere
    {
        _sSerial::_sMatrix34 world;
        _sModel* model;
    };
    _sSerial::_sSceneDatabase* m_pSphereDatabase = nullptr;
    std::vector<DiagnosticSphere> m_diagnosticSpheres; // 128 once made, never resized
    uint32_t m_ulSphereNumber = 0;
    _sSerial::_sTexture* m_pDiagnosticTexture = nullptr;
    bool m_bClearTextOverlay = false;
    static inline char s_szStartingDirectory[260] = {};
};
