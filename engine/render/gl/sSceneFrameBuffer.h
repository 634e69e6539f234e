#pragma once
// A surface the engine draws into: the window itself (the primary frame buffer, which creates the
// window's GL context), an off-screen frame-buffer object with texture attachments, or a GLX
// pbuffer with its own context that shares objects with the window's. The GLX calls are made in
// platform/linux/PlatformSurface.cpp. Main thread only.
#include <cstdint>

struct _sTextureGL;
struct _XDisplay;
struct __GLXcontextRec;

struct _sSceneFrameBufferDef
{
    struct _sSceneFrameBufferParam
    {
        uint32_t ulWidth = 0;
        uint32_t ulHeight = 0;
        uint32_t ulFSAASample = 0;        // multisample count, 0 = none
        uint32_t ulFSAASampleQuality = 0; // kept, not used here
        uint32_t format = 0;              // _sSceneState::TEXTURE_FORMAT
        uint8_t depthBits = 0;
        uint8_t stencilBits = 0;
        bool isUseFBO = false;
        _sTextureGL* pColorTexture = nullptr;
        _sTextureGL* pZBufferTexture = nullptr;
    };
};

class _sSceneFrameBuffer
{
public:
    typedef _sSceneFrameBufferDef::_sSceneFrameBufferParam Param;

    // The GLX side of a pbuffer target, or of the window for the primary frame buffer (display
    // null there: the window's display is g_pDisplay).
    struct PBuffer
    {
        unsigned long drawable = 0;
        _XDisplay* display = nullptr;
        __GLXcontextRec* context = nullptr;
        uint32_t width = 0;
        uint32_t height = 0;
    };

    Param param; // the record it was initialised with: its first fields are width and height
    uint32_t fbo = 0;
    uint32_t depthRenderBuffer = 0;
    uint32_t stencilRenderBuffer = 0;
    PBuffer* pPBuffer = nullptr;

    _sSceneFrameBuffer();
    ~_sSceneFrameBuffer();
    _sSceneFrameBuffer(const _sSceneFrameBuffer&) = delete;
    _sSceneFrameBuffer& operator=(const _sSceneFrameBuffer&) = delete;

    // Creates the surface: a frame-buffer object when the record asks for one and the GL allows
    // it, else a pbuffer (or, while no GL context exists, the window's context). False for a null
    // record or when the surface cannot be made.
    bool initialize(Param* record);
    // A frame-buffer object alone: true when it is complete.
    bool createFrameBuffer(Param* record);
    // A pbuffer (or the window's context) alone.
    bool createPBuffer(Param* record);
    // Copies a rectangle of this target (top-left origins) into level 0 of the texture. True
    // exactly when something was copied.
    bool copyFrameToTexture(_sTextureGL* texture, unsigned long dstX, unsigned long dstY,
                            unsigned long srcX, unsigned long srcY, unsigned long width,
                            unsigned long height, bool renderTextureOnly);
    void terminate();
    void destroyFrameBuffer();
    void destroyPBuffer();

    uint32_t getWidth() const { return param.ulWidth; }
    uint32_t getHeight() const { return param.ulHeight; }
    bool isFrameBufferObject() const { return param.isUseFBO && fbo != 0; }

    // Makes this target's context current on its drawable when another is current. False when
    // that fails (the previous context stays current).
    bool makeCurrent() const;
    // True when this target's context and drawable are the current ones (false without a pbuffer
    // record).
    bool isCurrent() const;
};

// True when the bound frame buffer is complete.
bool checkFrameBufferStatus();
