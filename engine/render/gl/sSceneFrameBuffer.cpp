#define GL_GLEXT_PROTOTYPES 1
#define GLX_GLXEXT_PROTOTYPES 1
#include "engine/render/gl/sSceneFrameBuffer.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>
#include <GL/glxext.h>

#include "core/nuvoset/Platform.h"
#include "engine/render/gl/glh_helper.h"
#include "engine/render/gl/glh_helper_glx.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sSceneState.h"
#include "engine/render/gl/sTextureGL.h"
#include "engine/system/X11procVisual.h"

namespace {

// Colour bits requested for a pbuffer, by format.
struct ColourBits
{
    int red, green, blue, alpha;
    bool floating;
};

ColourBits colourBitsOf(uint32_t format)
{
    switch (format) {
    case 0: return {5, 6, 5, 0, false};
    case 3: return {5, 5, 5, 1, false};
    case 16: return {8, 8, 8, 0, false};
    case 18: return {16, 0, 0, 0, true};
    case 19: return {16, 16, 0, 0, true};
    case 20: return {16, 16, 16, 16, true};
    case 21: return {32, 0, 0, 0, true};
    case 22: return {32, 32, 0, 0, true};
    case 23: return {32, 32, 32, 32, true};
    default: return {8, 8, 8, 8, false};
    }
}

Display* windowDisplay()
{
    return g_pDisplay;
}

void reportNoPixelFormat(const ColourBits& bits, const _sSceneFrameBuffer::Param& record)
{
    nuvo::Platform::printf("can't Find PBuffer pixelformat\n R=%d, G=%d, B=%d, A=%d, Depth=%d, Stencil=%d",
                           bits.red, bits.green, bits.blue, bits.alpha, int(record.depthBits),
                           int(record.stencilBits));
}

// Binds a texture on unit 0 through the cache, so that the cache keeps describing GL.
void bindOnUnit0(const _sTextureGL& texture)
{
    _sRender::setActiveTexture(0);
    _sRender::setTexture(0, texture.glTarget ? texture.glTarget : GL_TEXTURE_2D, texture.glTextureName);
}

} // namespace

bool checkFrameBufferStatus()
{
    return glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
}

_sSceneFrameBuffer::_sSceneFrameBuffer() : param()
{
}

_sSceneFrameBuffer::~_sSceneFrameBuffer()
{
    terminate();
}

bool _sSceneFrameBuffer::createFrameBuffer(Param* record)
{
    if (!record || !ko::g_glh_helper.bFramebufferObject)
        return false;
    GLuint name = 0;
    glGenFramebuffersEXT(1, &name);
    if (name == 0)
        return false;
    // The creation binds the new object and then gives GL back the binding the cache records.
    const uint32_t bound = _sRender::getBoundFrameBufferObject();
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, name);
    if (_sTextureGL* colour = record->pColorTexture; colour && colour->glTextureName) {
        bindOnUnit0(*colour);
        glTexParameteri(colour->glTarget, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(colour->glTarget, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, colour->glTarget,
                                  colour->glTextureName, 0);
    }
    if (_sTextureGL* depth = record->pZBufferTexture; depth && depth->glTextureName) {
        bindOnUnit0(*depth);
        glTexParameteri(depth->glTarget, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(depth->glTarget, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, depth->glTarget,
                                  depth->glTextureName, 0);
        if (record->stencilBits != 0 && ko::g_glh_helper.bPackedDepthStencil)
            glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, depth->glTarget,
                                      depth->glTextureName, 0);
    }
    const bool complete = checkFrameBufferStatus();
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, bound);
    if (!complete) {
        glDeleteFramebuffersEXT(1, &name);
        return false;
    }
    fbo = name;
    return true;
}

bool _sSceneFrameBuffer::createPBuffer(Param* record)
{
    if (!record)
        return false;
    destroyPBuffer();
    const ColourBits bits = colourBitsOf(record->format);
    if (bits.floating)
        record->ulFSAASample = 0;

    Display* dpy = windowDisplay();
    if (!dpy)
        return false;
    PBuffer* surface = new PBuffer();
    surface->width = record->ulWidth;
    surface->height = record->ulHeight;

    if (!g_hGLContext) {
        // The window's own context, the engine's primary GL context.
        XVisualInfo* visual = fgChooseVisual(_sSceneState::ulFSAASample);
        if (!visual) {
            delete surface;
            return false;
        }
        GLXContext context = glXCreateContext(dpy, visual, nullptr, True);
        XFree(visual);
        if (!context) {
            delete surface;
            return false;
        }
        if (!glXMakeCurrent(dpy, g_hWin, context)) {
            glXDestroyContext(dpy, context);
            delete surface;
            return false;
        }
        surface->drawable = g_hWin;
        surface->display = nullptr;
        surface->context = context;
        g_hGLContext = context;
        pPBuffer = surface;
        return true;
    }

    if (!ko::g_glh_helper_glx.bFBConfig || !ko::g_glh_helper_glx.bPBuffer) {
        nuvo::Platform::printf("[_sSceneFrameBuffer] err: the display offers no pbuffers\n");
        delete surface;
        return false;
    }
    Display* current = glXGetCurrentDisplay();
    if (current)
        dpy = current;
    const int samples = int(record->ulFSAASample);
    int attributes[] = {
        GLX_DRAWABLE_TYPE_SGIX, GLX_PBUFFER_BIT_SGIX,
        GLX_RENDER_TYPE_SGIX,   bits.floating ? GLX_RGBA_FLOAT_BIT_ARB : GLX_RGBA_BIT_SGIX,
        GLX_DOUBLEBUFFER,       False,
        GLX_RED_SIZE,           bits.red,
        GLX_GREEN_SIZE,         bits.green,
        GLX_BLUE_SIZE,          bits.blue,
        GLX_ALPHA_SIZE,         bits.alpha,
        GLX_DEPTH_SIZE,         int(record->depthBits),
        GLX_STENCIL_SIZE,       int(record->stencilBits),
        GLX_SAMPLE_BUFFERS_SGIS, samples ? 1 : 0,
        GLX_SAMPLES_SGIS,       samples,
        None,
    };
    int count = 0;
    GLXFBConfigSGIX* configs = glXChooseFBConfigSGIX(dpy, DefaultScreen(dpy), attributes, &count);
    if (!configs || count <= 0) {
        // The target cannot be made; the caller hears it from the result rather than the process
        // ending under it.
        reportNoPixelFormat(bits, *record);
        nuvo::Platform::printf("\n");
        if (configs)
            XFree(configs);
        delete surface;
        return false;
    }
    GLXFBConfigSGIX chosen = nullptr;
    for (int i = 0; i < count && !chosen; ++i) {
        auto value = [&](int attribute) {
            int v = 0;
            glXGetFBConfigAttribSGIX(dpy, configs[i], attribute, &v);
            return v;
        };
        const int visualType = value(GLX_X_VISUAL_TYPE);
        if (value(GLX_RED_SIZE) == bits.red && value(GLX_GREEN_SIZE) == bits.green
            && value(GLX_BLUE_SIZE) == bits.blue && value(GLX_ALPHA_SIZE) == bits.alpha
            && value(GLX_DEPTH_SIZE) == record->depthBits
            && value(GLX_STENCIL_SIZE) == record->stencilBits && value(GLX_SAMPLES_SGIS) == samples
            && (visualType == GLX_TRUE_COLOR || visualType == GLX_DIRECT_COLOR))
            chosen = configs[i];
    }
    if (!chosen) {
        reportNoPixelFormat(bits, *record);
        nuvo::Platform::printf("\n");
        chosen = configs[0];
    }
    GLXContext context = glXCreateContextWithConfigSGIX(
        dpy, chosen, bits.floating ? GLX_RGBA_FLOAT_TYPE_ARB : GLX_RGBA_TYPE_SGIX, g_hGLContext, True);
    int pbufferAttributes[] = {GLX_LARGEST_PBUFFER_SGIX, True, GLX_PRESERVED_CONTENTS_SGIX, True, None};
    GLXPbufferSGIX pbuffer = context ? glXCreateGLXPbufferSGIX(dpy, chosen, record->ulWidth,
                                                               record->ulHeight, pbufferAttributes)
                                     : 0;
    XFree(configs);
    if (!context || !pbuffer) {
        nuvo::Platform::printf("[_sSceneFrameBuffer] err: the pbuffer cannot be created\n");
        if (context)
            glXDestroyContext(dpy, context);
        delete surface;
        return false;
    }
    surface->drawable = pbuffer;
    surface->display = dpy;
    surface->context = context;
    pPBuffer = surface;
    return true;
}

bool _sSceneFrameBuffer::initialize(Param* record)
{
    if (!record)
        return false;
    if (record->isUseFBO) {
        const bool allowed = ko::g_glh_helper.bPackedDepthStencil && _sSceneState::_bIsUseFBO
                          && record->ulFSAASample == 0;
        if (allowed && createFrameBuffer(record)) {
            param = *record;
            return true;
        }
        record->isUseFBO = false;
    }
    if (!createPBuffer(record))
        return false;
    param = *record;
    return true;
}

bool _sSceneFrameBuffer::isCurrent() const
{
    if (!pPBuffer)
        return false;
    return glXGetCurrentContext() == pPBuffer->context
        && glXGetCurrentDrawable() == GLXDrawable(pPBuffer->drawable);
}

bool _sSceneFrameBuffer::makeCurrent() const
{
    if (!pPBuffer)
        return false;
    if (isCurrent())
        return true;
    Display* dpy = pPBuffer->display ? pPBuffer->display : windowDisplay();
    if (!dpy)
        return false;
    GLXContext previousContext = glXGetCurrentContext();
    GLXDrawable previousDrawable = glXGetCurrentDrawable();
    Display* previousDisplay = glXGetCurrentDisplay();
    // A drawable that is gone is reported by an X error after the call, which may itself have
    // returned success: the switch counts only when the server took it without an error.
    const unsigned long errors = sWinProc_GetXErrorCount();
    const bool made = glXMakeCurrent(dpy, pPBuffer->drawable, pPBuffer->context) == True;
    XSync(dpy, False);
    if (made && sWinProc_GetXErrorCount() == errors && isCurrent())
        return true;
    if (previousContext && previousDisplay)
        glXMakeCurrent(previousDisplay, previousDrawable, previousContext);
    else
        glXMakeCurrent(dpy, None, nullptr);
    XSync(dpy, False);
    return false;
}

bool _sSceneFrameBuffer::copyFrameToTexture(_sTextureGL* texture, unsigned long dstX,
                                            unsigned long dstY, unsigned long srcX,
                                            unsigned long srcY, unsigned long width,
                                            unsigned long height, bool renderTextureOnly)
{
    if (!texture || !texture->glTextureName)
        return false;
    if (renderTextureOnly && !texture->isRenderTexture())
        return false;
    // Both rectangles have a top-left origin and must lie inside their surfaces.
    if (width == 0 || height == 0 || dstX + width > texture->width || dstY + height > texture->height
        || srcX + width > param.ulWidth || srcY + height > param.ulHeight) {
        nuvo::Platform::printf("[_sSceneFrameBuffer] err: copy rectangle outside the target or texture\n");
        return false;
    }

    const bool frameBufferObject = !pPBuffer;
    _sSceneFrameBuffer* const previousTarget = _sRender::bk_pFrameBuffer;
    GLXContext previousContext = nullptr;
    GLXDrawable previousDrawable = 0;
    Display* previousDisplay = nullptr;
    bool switched = false;
    if (frameBufferObject) {
        if (!_sRender::setRenderTarget(this, true, true))
            return false;
    } else {
        previousContext = glXGetCurrentContext();
        previousDrawable = glXGetCurrentDrawable();
        previousDisplay = glXGetCurrentDisplay();
        if (!isCurrent()) {
            if (!makeCurrent())
                return false;
            switched = true;
        }
    }

    const GLint texY = GLint(texture->height - dstY - height);
    const GLint frameY = GLint(param.ulHeight - srcY - height);
    if (ko::g_glh_helper.bTextureCopy) {
        bindOnUnit0(*texture);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, GLint(dstX), texY, GLint(srcX), frameY, GLsizei(width),
                            GLsizei(height));
    } else {
        // Without texture copies the rectangle travels through client memory.
        unsigned char* pixels = new unsigned char[size_t(width) * height * 4];
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(GLint(srcX), frameY, GLsizei(width), GLsizei(height), GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels);
        bindOnUnit0(*texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, GLint(dstX), texY, GLsizei(width), GLsizei(height), GL_RGBA,
                        GL_UNSIGNED_BYTE, pixels);
        delete[] pixels;
    }

    if (frameBufferObject) {
        _sRender::setRenderTarget(previousTarget, true, true);
    } else if (switched && previousContext && previousDisplay) {
        if (!glXMakeCurrent(previousDisplay, previousDrawable, previousContext))
            nuvo::Platform::printf("[_sSceneFrameBuffer] err: the previous GL context cannot be made current again\n");
    }
    return true;
}

void _sSceneFrameBuffer::destroyFrameBuffer()
{
    if (!fbo)
        return;
    const uint32_t bound = _sRender::getBoundFrameBufferObject();
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, 0, 0);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, bound == fbo ? 0 : bound);
    _sRender::forgetFrameBuffer(this);
    GLuint name = fbo;
    glDeleteFramebuffersEXT(1, &name);
    fbo = 0;
}

void _sSceneFrameBuffer::destroyPBuffer()
{
    if (!pPBuffer)
        return;
    Display* dpy = windowDisplay();
    if (pPBuffer->display) {
        // A pbuffer that is the current target hands the drawing back to the window first.
        if (_sRender::bk_pFrameBuffer == this)
            _sRender::setRenderTarget(nullptr, true, true);
        if (dpy && pPBuffer->display == dpy) {
            if (glXGetCurrentContext() == pPBuffer->context && _sSceneState::_pPrimaryFrameBuffer
                && _sSceneState::_pPrimaryFrameBuffer != this)
                _sSceneState::_pPrimaryFrameBuffer->makeCurrent();
            glXDestroyContext(dpy, pPBuffer->context);
            glXDestroyGLXPbufferSGIX(dpy, pPBuffer->drawable);
        }
    } else {
        if (dpy && pPBuffer->context) {
            if (glXGetCurrentContext() == pPBuffer->context)
                glXMakeCurrent(dpy, None, nullptr);
            glXDestroyContext(dpy, pPBuffer->context);
        }
        if (g_hGLContext == pPBuffer->context)
            g_hGLContext = nullptr;
    }
    delete pPBuffer;
    pPBuffer = nullptr;
}

void _sSceneFrameBuffer::terminate()
{
    if (fbo) {
        destroyFrameBuffer();
        return;
    }
    destroyPBuffer();
}
