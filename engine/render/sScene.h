#pragma once
// The static front of the engine's graphics: graphics start-up and shut-down, the scene tables, the
// draw phase of each frame, the frame wait, and helpers for textures, render textures, occlusion
// queries and immediate 2D drawing. Main thread only.
#include <cstdint>

#include "engine/render/gl/sSceneState.h"

namespace _sSerial {
class _sSceneDatabase;
class _sTexture;
class _sTextureImage;
} // namespace _sSerial
class _sSceneManager;
class _sLight;
class _sSceneFrameBuffer;
struct _sSceneInitParam;
struct _sSceneView;
struct _sTextureGL;

class _sScene : public _sSceneState
{
public:
    enum { kSCENE_MANAGERS = 48, kLIGHTS = 256 };

    struct MemoryInfo
    {
        uint32_t ulWords[4];
    };

    typedef void (*CallbackProc)(void* data);

    // Tables.
    static _sSceneManager* pSceneManagerList[kSCENE_MANAGERS];
    static _sLight* pLightList[kLIGHTS];
    static _sSceneManager* pCurrentSceneManager;
    static bool bPacketOverflow;
    static bool bPacketOverflowIgnore;

    static CallbackProc pPreSceneCallbackProc;
    static void* pPreSceneCallbackData;
    static CallbackProc pPostSceneCallbackProc;
    static void* pPostSceneCallbackData;

    static uint32_t ulFSAASampleQuality;
    static float fTextureLODBiasBase;
    static float fZBufferFar;

    // Life cycle, in the order _sSystem::initialize and _sSystem::terminate call them.
    static void initializeGraph(_sSceneInitParam* param);
    static void initialize();
    static void initializeShader();
    static void terminate();
    static void terminateShader();
    static void terminateGraph();

    // Per frame.
    static uint32_t beginGraph();
    static uint32_t endGraph();
    static void execute();
    static void executeStart();
    static void executeEnd();
    static void waitFrame();
    static void waitMain();
    static void initializePacket();

    // Tables and settings.
    static void setPreSceneCallBack(CallbackProc proc, void* data);
    static void setPostSceneCallBack(CallbackProc proc, void* data);
    static void setIsUseFBO(bool use);
    static void setFSAASampleQuality(uint32_t quality);
    static uint32_t getFSAASampleQuality();
    static MemoryInfo getMemoryInfo();

    // Textures (GL_TEXTURE_2D, unpack alignment 1). A scene texture (_sSerial::_sTexture) is a
    // _sTextureGL and is passed as it is; destroying calls its own terminate.
    static _sTextureGL* createTexture(_sTextureGL* texture, uint16_t width, uint16_t height,
                                      uint8_t format);
    static void createRenderTexture(_sTextureGL* texture, uint16_t width, uint16_t height,
                                    uint8_t format);
    static void destroyTexture(_sTextureGL* texture);
    static void destroyRenderTexture(_sTextureGL* texture);
    // A texture with an image of its own from an image file (DDS, or raw 32-bit pixels) or a
    // memory block: on success both are stored through the out-pointers with one link each (the
    // caller unlinks the texture, then the image); on failure neither is kept and nothing is
    // left in GL.
    static bool createTextureFromFile(const char* path, _sSerial::_sTexture** texture,
                                      _sSerial::_sTextureImage** image);
    static bool createTextureFromMemory(const void* data, unsigned long size,
                                        _sSerial::_sTexture** texture,
                                        _sSerial::_sTextureImage** image);

    // Occlusion queries (samples passed).
    static bool createOcclusionQuery(unsigned* id);
    static void destroyOcclusionQuery(unsigned id);
    static void startOcclusionQuery(unsigned id);
    static void endOcclusionQuery(unsigned id);
    static unsigned getOcclusionResult(unsigned id);

    // Immediate 2D drawing.
    static void initializeDirectRender();
    static void terminateDirectRender();

private:
    static void applySampling(const _sTextureGL& texture, bool lockTexture);
};

namespace ko {
// The frame synchronisation chosen at graphics start-up: true video-sync waits, false swap interval.
extern bool g_bUseUserVideoSyncControl;
} // namespace ko
