// Brings the OpenGL window and context up and down, drives the drawing of a frame, and makes the
// textures and occlusion queries other code draws with. The frame loop enters through
// g_engineHooks, which a static initializer at the bottom fills; the methods here reach scene
// managers, packets and the text overlay through other entries of that table and skip those left
// null. initializeGraph has to run first, since shader, texture and wait code tests the extension
// flags it loads. In a frame, execute draws and waitFrame then paces, swaps and takes the times.
// Much GL state is mirrored in the _sRender cache, so a direct GL call must leave cache and GL in
// agreement.
#define GL_GLEXT_PROTOTYPES 1
#include "engine/render/sScene.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>

#include "core/nuvoset/Platform.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/common/sTextureImage.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/render/gl/glh_helper.h"
#include "engine/render/gl/glh_helper_glx.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sSceneFrameBuffer.h"
#include "engine/render/gl/sSceneView.h"
#include "engine/render/gl/sShaderManager.h"
#include "engine/render/gl/sTextureGL.h"
#include "engine/system/X11proc.h"
#include "engine/system/sEngineHooks.h"
#include "engine/system/sSystem.h"

// execute walks the slots from the highest index down to 0, so the manager in slot 0 draws last.
_sSceneManager* _sScene::pSceneManagerList[kSCENE_MANAGERS] = {};
_sLight* _sScene::pLightList[kLIGHTS] = {};
// Set while execute runs and null again once it has finished drawing; code outside the draw phase
// must expect null.
_sSceneManager* _sScene::pCurrentSceneManager = nullptr;
bool _sScene::bPacketOverflow = false;
bool _sScene::bPacketOverflowIgnore = false;
_sScene::CallbackProc _sScene::pPreSceneCallbackProc = nullptr;
void* _sScene::pPreSceneCallbackData = nullptr;
_sScene::CallbackProc _sScene::pPostSceneCallbackProc = nullptr;
void* _sScene::pPostSceneCallbackData = nullptr;
uint32_t _sScene::ulFSAASampleQuality = 0;
// Added to a texture's own bias in applySampling. A new value reaches a texture only when its
// sampling is applied again.
float _sScene::fTextureLODBiasBase = 0.0f;
float _sScene::fZBufferFar = 1.0f;

namespace ko {
// True: the program waits for the display itself before it swaps. False: the swap interval given
// to the driver does the waiting. initializeGraph decides, waitMain follows.
bool g_bUseUserVideoSyncControl = false;
}

namespace {

// The swap interval last applied in swap-interval mode (0 = none yet).
uint32_t g_appliedInterval = 0;

// Only prints and raises flags, then returns, so the caller has to return at once itself.
void failGraphics(const char* reason)
{
    // The start-up stops here; _sSystem::initialize sees flag 0x2 and main ends the program.
    nuvo::Platform::printf("[_sScene] err: graphics start-up failed: %s\n", reason);
    _sSystem::ulFlags |=
        _sSystem::kFLAG_ABORTED | _sSystem::kFLAG_TERMINATED | _sSystem::kFLAG_TERMINATE_REQUEST;
}

// Quality 0 asks for the fastest filter, 1 for the nicest, and a higher value leaves the choice to
// the driver. Without the extension the hint name would be a GL error, hence the early return.
void applyMultisampleHint(uint32_t quality)
{
    if (!ko::g_glh_helper.bMultisampleFilterHint)
        return;
    const GLenum hint = quality == 0 ? GL_FASTEST : quality == 1 ? GL_NICEST : GL_DONT_CARE;
    glHint(GL_MULTISAMPLE_FILTER_HINT_NV, hint);
}

bool isDepthFormat(uint8_t format)
{
    return format == 14 || format == 15 || format == 24 || format == 25;
}

} // namespace

// Each step rests on the one before: window, GL context, extension flags, cached render state,
// then the checks and the frame wait. A failure returns early with kFLAG_GRAPHICS_UP still clear,
// which keeps waitFrame idle; whatever was made by then stays until terminateGraph.
void _sScene::initializeGraph(_sSceneInitParam*)
{
    if (!sWinProc_MakeWindow(ulFSAASample)) {
        failGraphics(sWinProc_GetLastError());
        return;
    }

    // Cleared first, so that a non-null handle after the frame buffer's initialize proves that
    // this call made the context.
    g_hGLContext = nullptr;
    _pPrimaryFrameBuffer = new _sSceneFrameBuffer();
    _sSceneFrameBufferDef::_sSceneFrameBufferParam param;
    param.ulWidth = _sSystem::ulWindowSizeX;
    param.ulHeight = _sSystem::ulWindowSizeY;
    param.ulFSAASample = ulFSAASample;
    param.ulFSAASampleQuality = 0;
    param.format = kTEXFORMAT_ARGB8;
    param.depthBits = 24;
    param.stencilBits = 8;
    param.isUseFBO = false;
    if (!_pPrimaryFrameBuffer->initialize(&param) || !g_hGLContext) {
        failGraphics("the window's GL context cannot be created");
        return;
    }

    // Extensions can be queried only with a current context, so this cannot move above the frame
    // buffer's initialize. The tests below and in the texture code read the flags it sets.
    ko::g_glh_helper.init_extensions();
    _sRender::initializeRenderStatus();

    for (int i = 0; i < 2; ++i) {
        glClearDepth(1.0);
        if (_sSystem::ulFlags & _sSystem::kFLAG_NO_STENCIL) {
            glClear(GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT);
        } else {
            glClearStencil(0);
            glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_COLOR_BUFFER_BIT);
        }
    }

    if (!ko::g_glh_helper.bShaderObjects || !ko::g_glh_helper.bVertexShader
        || !ko::g_glh_helper.bFragmentShader) {
        failGraphics("the GL lacks the shader-object extensions");
        return;
    }

    if (ulFSAASample != 0)
        applyMultisampleHint(ulFSAASampleQuality);

    // __GL_SYNC_TO_VBLANK is a setting of the NVIDIA driver. Unset, the program takes over the
    // waiting; set, the wait is left to the swap and the interval is handed to the driver here,
    // provided the swap-control extension exists.
    if (!std::getenv("__GL_SYNC_TO_VBLANK")) {
        ko::g_bUseUserVideoSyncControl = true;
    } else if (!ko::g_bUseUserVideoSyncControl && ko::g_glh_helper_glx.bSwapControl) {
        ko::g_glh_helper_glx.swapInterval(_sSystem::ulIntervalCount);
    }
    const bool videoSync = ko::g_bUseUserVideoSyncControl && ko::g_glh_helper_glx.bVideoSync;
    const bool swapControl = !ko::g_bUseUserVideoSyncControl && ko::g_glh_helper_glx.bSwapControl;
    nuvo::Platform::printf("[_sScene] frame wait: %s\n",
                           videoSync     ? "video sync"
                           : swapControl ? "swap interval"
                                         : "1 ms sleep (no GLX frame synchronisation)");

    // From here on, index 0xFFFF ends a strip and starts the next one, so it can no longer name a
    // vertex: 16-bit indices reach vertices 0 to 65534.
    if ((_sSystem::ulFlags & _sSystem::kFLAG_PRIMITIVE_RESTART)
        && ko::g_glh_helper.bPrimitiveRestart) {
        glEnableClientState(GL_PRIMITIVE_RESTART_NV);
        glPrimitiveRestartIndexNV(0xFFFF);
    }
    // Raised last, after every check has passed; waitFrame counts and swaps only while it is set.
    _sSystem::ulFlags |= _sSystem::kFLAG_GRAPHICS_UP;
}

// The tables are overwritten, not released, so whatever they held must have been terminated before
// a second call. The database map is the exception: the old one is deleted (null at the first call
// is harmless) and a new one made.
void _sScene::initialize()
{
    for (auto& slot : pSceneDatabaseList)
        slot = nullptr;
    for (auto& slot : pSceneManagerList)
        slot = nullptr;
    for (auto& slot : pLightList)
        slot = nullptr;
    pCurrentSceneManager = nullptr;
    pCurrentSceneView = nullptr;
    delete pMapSceneDatabase;
    pMapSceneDatabase = new SceneDatabaseMap();
    initializePacket();
}

// A second call does nothing while a manager exists. Unlike failGraphics, which leaves the ending
// to the main program, a failure here ends the process on the spot with status 1.
void _sScene::initializeShader()
{
    if (!ko::g_glh_helper.bShaderObjects || pShaderManager)
        return;
    pShaderManager = new _sShaderManager();
    if (!pShaderManager->initialize()) {
        nuvo::Platform::printf("[_sScene] err: the shader manager cannot start: its programs "
                               "under \"%s/shader/Cg/\" cannot be read, compiled or loaded "
                               "(NUVO_DIR names the folder that holds shader/, the source "
                               "tree's engine/; unset, the working folder)\n",
                               _sShaderManager::getShaderFilePath());
        std::exit(1);
    }
}

// Managers go first, then the databases, then the map. The manager slots are not cleared here;
// initialize does that.
void _sScene::terminate()
{
    if (g_engineHooks.pTerminateSceneManager)
        for (int n = 0; n < kSCENE_MANAGERS; ++n)
            if (pSceneManagerList[n])
                g_engineHooks.pTerminateSceneManager(pSceneManagerList[n]);
    if (g_engineHooks.pTerminateSceneDatabases)
        g_engineHooks.pTerminateSceneDatabases();
    delete pMapSceneDatabase;
    pMapSceneDatabase = nullptr;
}

// Nulling the pointer makes a repeated call harmless and lets initializeShader build a new manager
// later.
void _sScene::terminateShader()
{
    if (!pShaderManager)
        return;
    pShaderManager->terminate();
    delete pShaderManager;
    pShaderManager = nullptr;
}

// Also cleans up after a start-up that stopped halfway: the frame buffer may be null, and the flag
// may never have been set.
void _sScene::terminateGraph()
{
    if (_pPrimaryFrameBuffer) {
        _pPrimaryFrameBuffer->terminate();
        delete _pPrimaryFrameBuffer;
        _pPrimaryFrameBuffer = nullptr;
    }
    if (_sSystem::ulFlags & _sSystem::kFLAG_FULLSCREEN)
        sWinProc_ChangeNormalScreen();
    ko::g_glh_helper.term_extensions();
    // The cached pointer may still name the frame buffer deleted above; null keeps later code from
    // comparing with it or following it.
    _sRender::bk_pFrameBuffer = nullptr;
    _sSystem::ulFlags &= ~_sSystem::kFLAG_GRAPHICS_UP;
}

// No GL work happens at the begin or the end of a frame: both calls just report the engine flags.
uint32_t _sScene::beginGraph()
{
    return _sSystem::ulFlags;
}

uint32_t _sScene::endGraph()
{
    return _sSystem::ulFlags;
}

// Draws what the update phase queued: pre-scene callback, managers, overlay, clean-up, post-scene
// callback. The packets are reset only after all drawing, because the managers' lists are still
// being read until then.
void _sScene::execute()
{
    if (pPreSceneCallbackProc)
        pPreSceneCallbackProc(pPreSceneCallbackData);
    bPacketOverflow = false;

    for (int n = kSCENE_MANAGERS - 1; n >= 0; --n) {
        // Zeroed before the skips below, so a manager that draws nothing shows 0 and not the time
        // of an earlier frame.
        _sSystem::ulSceneGraphTime[n] = 0;
        _sSceneManager* manager = pSceneManagerList[n];
        if (!manager || !g_engineHooks.pIsPacketListBegun || !g_engineHooks.pExecutePacketList)
            continue;
        if (!g_engineHooks.pIsPacketListBegun(manager))
            continue;
        // Measures the time spent issuing the commands; GL may carry them out later, so it is not
        // the drawing time on the graphics hardware.
        const uint32_t start = _sSystem::getTimeHighPrec();
        pCurrentSceneManager = manager;
        g_engineHooks.pExecutePacketList(manager);
        _sSystem::ulSceneGraphTime[n] = _sSystem::getTimeHighPrec() - start;
    }

    // Runs after the managers so that the text lies over their picture. pCurrentSceneManager still
    // names the last manager drawn, if there was one.
    if (g_engineHooks.pFixExecute)
        g_engineHooks.pFixExecute();

    pCurrentSceneManager = nullptr;
    pCurrentSceneView = nullptr;
    if (g_engineHooks.pResetPrimitive)
        g_engineHooks.pResetPrimitive();
    executeEnd();
    initializePacket();

    if (pPostSceneCallbackProc)
        pPostSceneCallbackProc(pPostSceneCallbackData);
}

void _sScene::executeStart() {}

// A manager may leave an off-screen target or a partial viewport behind. This puts the window back
// at full size before the post-scene callback and the swap. Without a primary frame buffer there
// is nothing to restore.
void _sScene::executeEnd()
{
    if (!_pPrimaryFrameBuffer)
        return;
    _sRender::setRenderTarget(nullptr, true, true);
    _sRender::setViewport(0, 0, _sSystem::ulWindowSizeX, _sSystem::ulWindowSizeY);
}

// Uses one of three waits: video sync, swap interval or a short sleep. When the program is to wait
// itself but the video-sync extension is missing, it falls through to the sleep, even if swap
// control exists.
void _sScene::waitMain()
{
    if (ko::g_bUseUserVideoSyncControl) {
        if (ko::g_glh_helper_glx.bVideoSync) {
            // An interval of 0 is refused by the extension: no wait.
            ko::g_glh_helper_glx.waitVideoSync(_sSystem::ulIntervalCount);
            return;
        }
    } else if (ko::g_glh_helper_glx.bSwapControl) {
        // The interval is sent only on a change. The raw count is remembered, not the clamped one:
        // going from 2 to 0 sends 1 and stores 0, so the next frames at 0 send nothing. The clamp
        // is needed because the SGI extension refuses an interval of 0.
        if (_sSystem::ulIntervalCount != g_appliedInterval) {
            const uint32_t interval = _sSystem::ulIntervalCount ? _sSystem::ulIntervalCount : 1;
            ko::g_glh_helper_glx.swapInterval(interval);
            g_appliedInterval = _sSystem::ulIntervalCount;
        }
        return;
    }
    // Software wait.
    const uint32_t flags = _sSystem::ulFlags;
    if ((flags & (_sSystem::kFLAG_FULLSCREEN | _sSystem::kFLAG_NO_FRAME_WAIT)) != 0
        || _sSystem::ulIntervalCount == 0)
        return;
    // One millisecond whatever the interval: it gives up some processor time but does not pace the
    // frame to the display.
    if (!(flags & _sSystem::kFLAG_SOFT_WAIT_NO_SLEEP))
        _sSystem::sleepMilliSec(1);
}

// Both times count from the end of the previous call. If that was at 1000, this call starts at
// 1012 and the swap returns at 1016, ulPrevCPUTime is 12 and ulPrevGPUTime is 16: the second
// covers the whole frame, waiting included.
void _sScene::waitFrame()
{
    if (!(_sSystem::ulFlags & _sSystem::kFLAG_GRAPHICS_UP))
        return;
    _sSystem::ulCount += 1;
    // Has to be taken before waitMain, or the wait would count as work.
    _sSystem::ulPrevCPUTime = _sSystem::getTimeHighPrec() - _sSystem::ulWaitFrameEndTime;
    waitMain();
    sWinProc_SwapBuffers();
    const uint32_t now = _sSystem::getTimeHighPrec();
    _sSystem::ulPrevGPUTime = now - _sSystem::ulWaitFrameEndTime;
    _sSystem::ulWaitFrameEndTime = now;
}

void _sScene::initializePacket()
{
    if (g_engineHooks.pInitializePacket)
        g_engineHooks.pInitializePacket();
}

// Runs first in execute, before any manager draws. A null proc switches it off; data is handed
// over untouched and must stay valid for as long as the callback is set.
void _sScene::setPreSceneCallBack(CallbackProc proc, void* data)
{
    pPreSceneCallbackProc = proc;
    pPreSceneCallbackData = data;
}

// Runs last in execute, when the window is the render target again and the packets have been
// reset.
void _sScene::setPostSceneCallBack(CallbackProc proc, void* data)
{
    pPostSceneCallbackProc = proc;
    pPostSceneCallbackData = data;
}

void _sScene::setIsUseFBO(bool use)
{
    _bIsUseFBO = use;
}

// Takes effect at once where the extension exists; the stored value is also what initializeGraph
// applies when multisampling is on.
void _sScene::setFSAASampleQuality(uint32_t quality)
{
    ulFSAASampleQuality = quality;
    applyMultisampleHint(quality);
}

uint32_t _sScene::getFSAASampleQuality()
{
    return ulFSAASampleQuality;
}

_sScene::MemoryInfo _sScene::getMemoryInfo()
{
    return MemoryInfo{{0, 0, 0, 0}};
}

// glTexParameter acts on the texture bound to the active unit, so the caller must have bound this
// one first. A field outside its handled range leaves that GL parameter as it was.
void _sScene::applySampling(const _sTextureGL& texture, bool lockTexture)
{
    const GLenum target = GL_TEXTURE_2D;
    if (texture.magFilter <= 2)
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER,
                        GLint(_sRender::filter_table[texture.magFilter]));
    // GL has one minification setting for two choices, so the filter within a level and the one
    // between levels are combined. Values 1 and 2 both count as linear; mipFilter 3 means no
    // mipmaps.
    const bool linear = texture.minFilter == 1 || texture.minFilter == 2;
    switch (texture.mipFilter) {
    case 0:
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER,
                        linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST);
        break;
    case 1:
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER,
                        linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR);
        break;
    case 3:
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR : GL_NEAREST);
        break;
    default:
        break;
    }
    // The range test guards the table lookup; a zero entry stands for a mode without a GL value
    // and is skipped.
    if (texture.wrapU <= 3 && _sRender::wrap_table[texture.wrapU] != 0)
        glTexParameteri(target, GL_TEXTURE_WRAP_S, GLint(_sRender::wrap_table[texture.wrapU]));
    if (texture.wrapV <= 3 && _sRender::wrap_table[texture.wrapV] != 0)
        glTexParameteri(target, GL_TEXTURE_WRAP_T, GLint(_sRender::wrap_table[texture.wrapV]));
    if (ko::g_glh_helper.bAnisotropic)
        glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, float(texture.anisoNumber));
    glTexParameterf(target, GL_TEXTURE_LOD_BIAS, texture.lodBias + fTextureLODBiasBase);
    // Limits the texture to its base level. GL's default limit is 1000, and with a mipmapping
    // filter a texture lacking the smaller levels would count as incomplete and not be sampled.
    if (lockTexture)
        glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, 0);
}

// Returns the given texture even when no image is made: for the two depth formats and for an
// unknown one just glTarget is set, with no GL name and no lock buffer. A non-null result
// therefore does not prove that there is an image.
_sTextureGL* _sScene::createTexture(_sTextureGL* texture, uint16_t width, uint16_t height,
                                    uint8_t format)
{
    if (!texture)
        return nullptr;
    texture->glTarget = GL_TEXTURE_2D;
    if (format == kTEXFORMAT_DEPTH16 || format == kTEXFORMAT_DEPTH32)
        return texture;
    if (format >= kTEXFORMAT_COUNT) {
        nuvo::Platform::printf("[_sScene] err: texture format %u unknown\n", unsigned(format));
        return texture;
    }

    // Generated and bound on unit 0 through the cache, so that the cache and GL agree.
    GLuint name = 0;
    _sRender::setActiveTexture(0);
    glGenTextures(1, &name);
    _sRender::setTexture(0, GL_TEXTURE_2D, name);
    texture->glTextureName = name;
    // Four bytes per pixel whatever the internal format, because the upload is RGBA bytes: 256 x
    // 128 takes 131072 bytes. The cast to size_t comes first so that large sizes do not overflow
    // int. The texture keeps the buffer until destroyTexture.
    unsigned char* buffer = new unsigned char[size_t(width) * height * 4];
    texture->lockBuffer = buffer;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(_sRender::convertFormat(_sScene::TEXTURE_FORMAT(format))),
                 width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, buffer);

    texture->format = format;
    texture->width = width;
    texture->height = height;
    texture->wrapU = 2;
    texture->wrapV = 2;
    // With mipFilter 3 this comes out as plain GL_LINEAR in applySampling, which suits a texture
    // with a single level.
    texture->minFilter = 1;
    texture->magFilter = 1;
    texture->mipFilter = 3;
    texture->textureFlags |= _sTextureGL::TEXTURE_FLAG_OWN_GL_TEXTURE;
    applySampling(*texture, true);
    texture->resetParameter = 0;
    return texture;
}

// Reserves storage without pixels (the null pointers below); the contents are undefined until
// something is drawn into it. An unknown format returns before a GL name is made.
void _sScene::createRenderTexture(_sTextureGL* texture, uint16_t width, uint16_t height,
                                  uint8_t format)
{
    if (!texture)
        return;
    if (format >= kTEXFORMAT_COUNT) {
        nuvo::Platform::printf("[_sScene] err: texture format %u unknown\n", unsigned(format));
        return;
    }
    GLuint name = 0;
    _sRender::setActiveTexture(0);
    glGenTextures(1, &name);
    _sRender::setTexture(0, GL_TEXTURE_2D, name);
    texture->glTextureName = name;

    switch (format) {
    case kTEXFORMAT_DEPTH16:
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, width, height, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        break;
    case kTEXFORMAT_DEPTH32:
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32, width, height, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        break;
    case kTEXFORMAT_DEPTH24:
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        break;
    case kTEXFORMAT_DEPTH24_STENCIL8:
        // Without the packed format the texture gets 24 bits of depth and no stencil, although the
        // format recorded below stays the same.
        if (ko::g_glh_helper.bPackedDepthStencil)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8_EXT, width, height, 0,
                         GL_DEPTH_STENCIL_EXT, GL_UNSIGNED_INT_24_8_EXT, nullptr);
        else
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0,
                         GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        break;
    default:
        glTexImage2D(GL_TEXTURE_2D, 0,
                     GLint(_sRender::convertFormat(_sScene::TEXTURE_FORMAT(format))), width, height,
                     0, GL_RGBA, GL_UNSIGNED_INT, nullptr);
        break;
    }

    texture->glTarget = GL_TEXTURE_2D;
    // Depth formats get the bits 0x18 on top of 0x24, which makes 0x3C. The record is filled
    // before applySampling, which reads the texture's fields.
    texture->initializeRenderTexture(width, height, format, isDepthFormat(format) ? 0x3C : 0x24);
    applySampling(*texture, false);
    // The level limit is 0 here, so the maximum level of detail is 12.
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_LOD,
                    texture->maxMipmapLevel ? float(texture->maxMipmapLevel - 1) : 12.0f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // The pool mode is a texture parameter name chosen by the loader; only a driver with
    // volatile textures knows it.
    if (_sSerial::_sSceneDatabase::poolModeTexture != 0 && ko::g_glh_helper.bVolatileTexture)
        glTexParameteri(GL_TEXTURE_2D, GLenum(_sSerial::_sSceneDatabase::poolModeTexture), 1);
    texture->resetParameter = 0;
}

void _sScene::destroyTexture(_sTextureGL* texture)
{
    if (!texture)
        return;
    texture->terminate();
    // Cast back to the type createTexture allocated; delete[] on null does nothing, so a texture
    // without a buffer passes through. Nulling the pointer prevents a second delete.
    delete[] static_cast<unsigned char*>(texture->lockBuffer);
    texture->lockBuffer = nullptr;
}

// Has no lock buffer to free, since createRenderTexture does not allocate one.
void _sScene::destroyRenderTexture(_sTextureGL* texture)
{
    if (texture)
        texture->terminate();
}

namespace {

// A new texture with a new image of its own; false (nothing kept) when either cannot be made.
bool createTexturePair(_sSerial::_sTexture** texture, _sSerial::_sTextureImage** image)
{
    *texture = _sSerial::_sTexture::_create();
    *image = _sSerial::_sTextureImage::_create();
    if (*texture && *image)
        return true;
    // At most one of the two exists here; it is released so that the caller gets both or neither.
    if (*texture)
        (*texture)->unlink();
    if (*image)
        (*image)->unlink();
    *texture = nullptr;
    *image = nullptr;
    return false;
}

// Uploads the image and lets the texture take it; on failure both are released, the image with
// its GL texture.
bool finishTexturePair(_sSerial::_sTexture* texture, _sSerial::_sTextureImage* image, bool read,
                       _sSerial::_sTexture** textureOut, _sSerial::_sTextureImage** imageOut)
{
    // A failed read skips the upload and goes straight to the release below. The image must
    // initialize before the texture, which takes it over in its own initialize.
    if (read && image->initialize()) {
        texture->textureImage = image;
        if (texture->initialize()) {
            *textureOut = texture;
            *imageOut = image;
            return true;
        }
    }
    // The texture goes first: it points at the image without a link.
    texture->textureImage = nullptr;
    // The GL name belongs to the image. Zeroed here, the texture's release cannot touch it, and
    // the image deletes it once.
    texture->glTextureName = 0;
    texture->unlink();
    image->unlink();
    return false;
}

} // namespace

// The two outputs are written only on success; on failure they keep their old values, so the
// caller should test the result and not the pointers.
bool _sScene::createTextureFromFile(const char* path, _sSerial::_sTexture** texture,
                                    _sSerial::_sTextureImage** image)
{
    if (!path || !texture || !image)
        return false;
    _sSerial::_sTexture* newTexture = nullptr;
    _sSerial::_sTextureImage* newImage = nullptr;
    if (!createTexturePair(&newTexture, &newImage))
        return false;
    newImage->name.set(path);
    newImage->fullName.set(path);
    newImage->setFileName(path);
    // A failed read does not return here: the new pair still has to be released, and
    // finishTexturePair does that.
    const bool read = newImage->readFile(path);
    if (!read)
        nuvo::Platform::printf("[_sScene] err: can not open texture file[%s]\n", path);
    return finishTexturePair(newTexture, newImage, read, texture, image);
}

// Takes the same path as createTextureFromFile, but the image gets no name or file name.
bool _sScene::createTextureFromMemory(const void* data, unsigned long size,
                                      _sSerial::_sTexture** texture,
                                      _sSerial::_sTextureImage** image)
{
    if (!texture || !image)
        return false;
    _sSerial::_sTexture* newTexture = nullptr;
    _sSerial::_sTextureImage* newImage = nullptr;
    if (!createTexturePair(&newTexture, &newImage))
        return false;
    const bool read = newImage->readFileFromMemory(data, size);
    if (!read)
        nuvo::Platform::printf("[_sScene] err: can not open texture file from memory\n");
    return finishTexturePair(newTexture, newImage, read, texture, image);
}

// Needs a current context. GL never hands out 0 as a query name, so 0 left in place means that
// none was made.
bool _sScene::createOcclusionQuery(unsigned* id)
{
    if (!id)
        return false;
    *id = 0;
    glGenQueriesARB(1, id);
    return *id != 0;
}

void _sScene::destroyOcclusionQuery(unsigned id)
{
    glDeleteQueriesARB(1, &id);
}

// GL allows one samples-passed query at a time: end this one before starting another.
void _sScene::startOcclusionQuery(unsigned id)
{
    glBeginQueryARB(GL_SAMPLES_PASSED_ARB, id);
}

// The id goes unused because GL ends whichever query is active.
void _sScene::endOcclusionQuery(unsigned)
{
    glEndQueryARB(GL_SAMPLES_PASSED_ARB);
}

// Blocks until the graphics hardware has finished the query, so asking right after the end call
// stalls the frame. The count is in samples, so with multisampling one pixel can add several. On a
// GL error the result stays 0.
unsigned _sScene::getOcclusionResult(unsigned id)
{
    GLuint result = 0;
    glGetQueryObjectuivARB(id, GL_QUERY_RESULT_ARB, &result);
    return result;
}

// Puts GL into a known plain state for 2D drawing in screen coordinates; terminateDirectRender
// sets the state for scene drawing afterwards. Depth is neither tested nor written, so later draws
// cover earlier ones.
void _sScene::initializeDirectRender()
{
    _sRender::set2DScreenMatrix();
    // With no buffer bound, vertex pointers are read as memory addresses; with one bound they
    // would be taken as offsets into it.
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    _sRender::resetDepthBias();
    _sRender::disableTextureUnits();

    _sRender::setMaterialColor(_sSerial::_sVector4d{1.0f, 1.0f, 1.0f, 1.0f});
    if (_sRender::bk_CullMode != kCULLMODE_NONE) {
        glDisable(GL_CULL_FACE);
        _sRender::bk_CullMode = kCULLMODE_NONE;
    }
    _sRender::setBlendMode(kBLENDMODE_ADD, kBLENDFACTOR_SRCALPHA, kBLENDFACTOR_INVSRCALPHA);
    _sRender::setEnableFog(false);
    _sRender::setDepthMode(kDEPTHBUFFER_NONE, kCMP_LESSEQUAL, false);
    // The blend factors are chosen above, but blending stays off: code that draws something
    // see-through has to enable it.
    _sRender::setEnableAlphaBlend(false);
    _sRender::setEnablePunchThrough(false, 0);
    glDisable(GL_LIGHTING);
    if (g_engineHooks.pResetUVAnim)
        g_engineHooks.pResetUVAnim();
}

// Sets fixed defaults for scene drawing and does not bring back what was in force before
// initializeDirectRender.
void _sScene::terminateDirectRender()
{
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    _sRender::resetDepthBias();
    _sRender::setMaterialColor(_sSerial::_sVector4d{1.0f, 1.0f, 1.0f, 1.0f});

    // Back faces culled, and the cache says so: GL_BACK is the counter-clockwise mode (the front
    // face is clockwise). Recorded as the clockwise mode, a later material culling clockwise
    // faces would find its mode cached and keep culling the other faces.
    if (_sRender::bk_CullMode != kCULLMODE_CCW) {
        // Culling needs enabling only if it was off; in the other mode it already runs and just
        // the face changes.
        if (_sRender::bk_CullMode == kCULLMODE_NONE)
            glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        _sRender::bk_CullMode = kCULLMODE_CCW;
    }
    _sRender::setBlendMode(kBLENDMODE_ADD, kBLENDFACTOR_SRCALPHA, kBLENDFACTOR_INVSRCALPHA);
    _sRender::setEnableFog(true);

    const _sSceneView* view = pCurrentSceneView;
    // Only a view with a camera of kind 1 gets the Z kind. No current view, as after execute has
    // finished, means the W kind.
    const DEPTHBUFFER_KIND kind = view && view->hasCamera && view->cameraKind == 1
                                      ? kDEPTHBUFFER_ZBUFFER
                                      : kDEPTHBUFFER_WBUFFER;
    // See-through surfaces are tested against depth but do not write it, so they do not hide what
    // is drawn behind them later; solid ones write depth and are not blended.
    if (_sSystem::ulFlags & _sSystem::kFLAG_TRANSPARENT_PASS) {
        _sRender::setDepthMode(kind, kCMP_LESSEQUAL, false);
        _sRender::setEnableAlphaBlend(true);
        _sRender::setEnablePunchThrough(true, 4);
    } else {
        _sRender::setDepthMode(kind, kCMP_LESSEQUAL, true);
        _sRender::setEnableAlphaBlend(false);
        _sRender::setEnablePunchThrough(true, 254);
    }
    // Has to come after the branches above, since it overrides the depth mode they set.
    if (view && view->depthBufferDisabled)
        _sRender::setDepthMode(kDEPTHBUFFER_NONE, kCMP_LESSEQUAL, false);

    _sRender::disableTextureUnits();
    glUseProgramObjectARB(0);
}

namespace {

// The frame loop sits in the system layer under the scene front and reaches it through the
// engine hooks; they are filled while the program's statics are made, before main runs.
[[maybe_unused]] const bool g_sceneHooksFilled = [] {
    // Clears the sample count that initializeGraph reads, so a multisampling choice has to be made
    // after this hook has run.
    g_engineHooks.pSceneCreate = [] { _sScene::ulFSAASample = 0; };
    g_engineHooks.pSceneInitializeGraph = &_sScene::initializeGraph;
    g_engineHooks.pSceneInitialize = &_sScene::initialize;
    g_engineHooks.pSceneInitializeShader = &_sScene::initializeShader;
    // Wrapped in a lambda to drop the returned flags, as is the end call.
    g_engineHooks.pSceneBeginGraph = [] { _sScene::beginGraph(); };
    g_engineHooks.pSceneExecute = &_sScene::execute;
    g_engineHooks.pSceneEndGraph = [] { _sScene::endGraph(); };
    g_engineHooks.pSceneWaitFrame = &_sScene::waitFrame;
    g_engineHooks.pSceneTerminate = &_sScene::terminate;
    g_engineHooks.pSceneTerminateShader = &_sScene::terminateShader;
    g_engineHooks.pSceneTerminateGraph = &_sScene::terminateGraph;
    return true;
}();

} // namespace
