// Backs a render target with one of two things: a framebuffer object wrapped around the record's
// textures, or a platform surface with its own GL context. Initialisation tries the framebuffer
// object first and falls back to the surface, and the first surface made without a shared context
// becomes the window's context that later pbuffers share with. Copies into a texture make this
// target current, transfer the rectangle and then give back what was current before. The code
// shares the binding cache of _sRender and the global context with the rest of the renderer, so
// each path either goes through that cache or leaves GL matching it. Teardown releases whichever
// backing exists and clears its field, so a repeated call finds nothing to do.
#define GL_GLEXT_PROTOTYPES 1
#include "engine/render/gl/sSceneFrameBuffer.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "core/nuvoset/Allocate.h"
#include "core/nuvoset/Platform.h"
#include "engine/render/gl/glh_helper.h"
#include "engine/render/gl/glh_helper_glx.h"
#include "engine/render/gl/platform/linux/PlatformSurface.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sSceneState.h"
#include "engine/render/gl/sTextureGL.h"
#include "engine/system/X11proc.h"

namespace {

// Colour bits requested for a pbuffer, by format.
struct ColourBits
{
    int red, green, blue, alpha;
    // When set, createPBuffer clears the record's sample count before asking for the surface.
    bool floating;
};

// Formats not listed get 8 bits per channel, alpha included. Format 19, for example, yields 16
// bits each of red and green, no blue or alpha, and the floating flag.
ColourBits colourBitsOf(uint32_t format)
{
    switch (format) {
    case 0:
        return {5, 6, 5, 0, false};
    case 3:
        return {5, 5, 5, 1, false};
    case 16:
        return {8, 8, 8, 0, false};
    case 18:
        return {16, 0, 0, 0, true};
    case 19:
        return {16, 16, 0, 0, true};
    case 20:
        return {16, 16, 16, 16, true};
    case 21:
        return {32, 0, 0, 0, true};
    case 22:
        return {32, 32, 0, 0, true};
    case 23:
        return {32, 32, 32, 32, true};
    default:
        return {8, 8, 8, 8, false};
    }
}

// Binds a texture on unit 0 through the cache, so that the cache keeps describing GL.
void bindOnUnit0(const _sTextureGL& texture)
{
    _sRender::setActiveTexture(0);
    _sRender::setTexture(0, texture.glTarget ? texture.glTarget : GL_TEXTURE_2D,
                         texture.glTextureName);
}

// In a context the copy switched to for the moment, past the state cache: the cache describes
// the context that was current before, which the switch back finds as it left it.
void bindOnUnit0Directly(const _sTextureGL& texture)
{
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glBindTexture(texture.glTarget ? texture.glTarget : GL_TEXTURE_2D, texture.glTextureName);
}

// True when [offset, offset + length) lies inside [0, extent), without the sum wrapping round.
bool fitsIn(unsigned long offset, unsigned long length, unsigned long extent)
{
    // The first test keeps extent - length from wrapping below zero. With extent 256, offset 200
    // and length 100, it compares 200 with 156 and refuses. An offset near the top of the range is
    // refused too, although offset + length would wrap to a small number.
    return length <= extent && offset <= extent - length;
}

// Gives back the render target, or the GL context, that was current before a copy.
void restoreAfterCopy(bool frameBufferObject, _sSceneFrameBuffer* previousTarget, bool switched,
                      const ko::platform::CurrentSurface& previous)
{
    if (frameBufferObject) {
        _sRender::setRenderTarget(previousTarget, true, true);
        return;
    }
    // Only a real switch is undone. A failure here is logged and does not change the copy's
    // result, since the pixels have already been transferred.
    if (switched && previous.context && previous.display && !ko::platform::makeCurrent(previous))
        nuvo::Platform::printf(
            "[_sSceneFrameBuffer] err: the previous GL context cannot be made current again\n");
}

} // namespace

// Asks about whichever framebuffer is bound at the moment, so the object to be tested must still
// be bound when this is called.
bool checkFrameBufferStatus()
{
    return glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
}

_sSceneFrameBuffer::_sSceneFrameBuffer() : param() {}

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
        // A minifying filter without mipmaps lets the texture count as complete with level 0
        // alone, the only level attached here.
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
        // One packed texture serves both attachments: the same name is attached a second time to
        // supply the stencil.
        if (record->stencilBits != 0 && ko::g_glh_helper.bPackedDepthStencil)
            glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT,
                                      depth->glTarget, depth->glTextureName, 0);
    }
    // The status has to be read before the old binding returns, or it would describe the other
    // framebuffer.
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
    // Released first because destroying the window's own surface can null g_hGLContext, which
    // decides below whether a window context or a pbuffer is made.
    const ColourBits bits = colourBitsOf(record->format);
    if (bits.floating)
        record->ulFSAASample = 0;
    if (!g_pDisplay)
        return false;
    // The first context made is the window's own, the engine's primary GL context; every later
    // one is a pbuffer's and shares objects with it.
    const bool window = !g_hGLContext;
    if (!window && (!ko::g_glh_helper_glx.bFBConfig || !ko::g_glh_helper_glx.bPBuffer)) {
        nuvo::Platform::printf("[_sSceneFrameBuffer] err: the display offers no pbuffers\n");
        return false;
    }
    PBuffer* surface = nuvo::create<PBuffer>();
    if (!surface)
        return false;
    surface->width = record->ulWidth;
    surface->height = record->ulHeight;
    const ko::platform::SurfaceFormat format = {
        bits.red,
        bits.green,
        bits.blue,
        bits.alpha,
        bits.floating,
        int(record->depthBits),
        int(record->stencilBits),
        int(record->ulFSAASample),
    };
    // The window context takes its sample count from the scene state and ignores the format built
    // above; only a pbuffer uses that format, and it gets the shared context as well.
    const bool made = window
                          ? ko::platform::createWindowContext(surface, _sSceneState::ulFSAASample)
                          : ko::platform::createPbuffer(surface, format, g_hGLContext);
    if (!made) {
        nuvo::destroy(surface);
        return false;
    }
    if (window)
        g_hGLContext = surface->context;
    pPBuffer = surface;
    return true;
}

bool _sSceneFrameBuffer::initialize(Param* record)
{
    if (!record)
        return false;
    if (record->isUseFBO) {
        // A record that asks for multisampling never gets a framebuffer object, and goes on to the
        // surface path.
        const bool allowed = ko::g_glh_helper.bPackedDepthStencil && _sSceneState::_bIsUseFBO
                             && record->ulFSAASample == 0;
        if (allowed && createFrameBuffer(record)) {
            param = *record;
            return true;
        }
        // Written into the caller's record, so that both the caller and the copy kept in param
        // tell which backing was really made.
        record->isUseFBO = false;
    }
    if (!createPBuffer(record))
        return false;
    param = *record;
    return true;
}

bool _sSceneFrameBuffer::isCurrent() const
{
    // Without a surface this is false, so a target backed by a framebuffer object never reports
    // itself current here.
    return pPBuffer && ko::platform::isCurrent(*pPBuffer);
}

bool _sSceneFrameBuffer::makeCurrent() const
{
    if (!pPBuffer)
        return false;
    if (isCurrent())
        return true;
    return ko::platform::makeCurrent(*pPBuffer);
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
    if (width == 0 || height == 0 || !fitsIn(dstX, width, texture->width)
        || !fitsIn(dstY, height, texture->height) || !fitsIn(srcX, width, param.ulWidth)
        || !fitsIn(srcY, height, param.ulHeight)) {
        nuvo::Platform::printf(
            "[_sSceneFrameBuffer] err: copy rectangle outside the target or texture\n");
        return false;
    }

    const bool frameBufferObject = !pPBuffer;
    // Read before setRenderTarget below replaces it, since this is the target the copy has to give
    // back.
    _sSceneFrameBuffer* const previousTarget = _sRender::bk_pFrameBuffer;
    ko::platform::CurrentSurface previous = {nullptr, 0, nullptr};
    bool switched = false;
    if (frameBufferObject) {
        if (!_sRender::setRenderTarget(this, true, true))
            return false;
    } else {
        previous = ko::platform::currentSurface();
        if (!isCurrent()) {
            if (!makeCurrent())
                return false;
            switched = true;
        }
    }

    // GL counts rows from the bottom, the arguments from the top. In a texture 256 high, dstY 16
    // and height 64 give 256 - 16 - 64 = 176, the rectangle's lowest row. The bounds check above
    // keeps both results from going negative.
    const GLint texY = GLint(texture->height - dstY - height);
    const GLint frameY = GLint(param.ulHeight - srcY - height);
    bool copied = true;
    // After a switch the cache describes another context, so going through it could skip a bind
    // this context needs or record one the previous context never had.
    const auto bind = switched ? bindOnUnit0Directly : bindOnUnit0;
    if (ko::g_glh_helper.bTextureCopy) {
        bind(*texture);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, GLint(dstX), texY, GLint(srcX), frameY,
                            GLsizei(width), GLsizei(height));
    } else if (unsigned char* pixels =
                   nuvo::createArray<unsigned char>(size_t(width) * height * 4)) {
        // Without texture copies the rectangle travels through client memory.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Alignment 1 packs the rows tightly, to match the width * height * 4 bytes allocated. At
        // width 3 a row is 12 bytes, which an alignment of 8 would pad to 16.
        glReadPixels(GLint(srcX), frameY, GLsizei(width), GLsizei(height), GL_RGBA,
                     GL_UNSIGNED_BYTE, pixels);
        bind(*texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, GLint(dstX), texY, GLsizei(width), GLsizei(height),
                        GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        nuvo::destroyArray(pixels);
    } else {
        nuvo::Platform::printf(
            "[_sSceneFrameBuffer] err: no memory for the copy's %lu by %lu pixels\n", width,
            height);
        copied = false;
    }

    restoreAfterCopy(frameBufferObject, previousTarget, switched, previous);
    return copied;
}

void _sSceneFrameBuffer::destroyFrameBuffer()
{
    if (!fbo)
        return;
    const uint32_t bound = _sRender::getBoundFrameBufferObject();
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, 0, 0);
    // If this object was the bound one, GL goes back to framebuffer 0 instead of a name about to
    // be deleted.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, bound == fbo ? 0 : bound);
    // GL may hand out a deleted name again, so the cache must not go on referring to this target.
    _sRender::forgetFrameBuffer(this);
    GLuint name = fbo;
    glDeleteFramebuffersEXT(1, &name);
    fbo = 0;
}

void _sSceneFrameBuffer::destroyPBuffer()
{
    if (!pPBuffer)
        return;
    // A surface with a display is a pbuffer; one without is the window's context and is released
    // by the other branch.
    if (pPBuffer->display) {
        // A pbuffer that is the current target hands the drawing back to the window first.
        if (_sRender::bk_pFrameBuffer == this)
            _sRender::setRenderTarget(nullptr, true, true);
        // A pbuffer on a display that is closed went with it.
        if (g_pDisplay && pPBuffer->display == g_pDisplay) {
            // Moves to the primary target's context before this one is destroyed, so that later GL
            // calls still have a current context. The primary itself has nothing to move to and is
            // skipped.
            if (ko::platform::isContextCurrent(*pPBuffer) && _sSceneState::_pPrimaryFrameBuffer
                && _sSceneState::_pPrimaryFrameBuffer != this)
                _sSceneState::_pPrimaryFrameBuffer->makeCurrent();
            ko::platform::destroyPbuffer(*pPBuffer);
        }
    } else {
        ko::platform::destroyWindowContext(*pPBuffer);
        // Clearing the shared handle makes the next createPBuffer build a window context again
        // rather than share with a destroyed one.
        if (g_hGLContext == pPBuffer->context)
            g_hGLContext = nullptr;
    }
    nuvo::destroy(pPBuffer);
    pPBuffer = nullptr;
}

void _sSceneFrameBuffer::terminate()
{
    // initialize stops at the first backing that succeeds, so a target with a framebuffer object
    // has no surface to release.
    if (fbo) {
        destroyFrameBuffer();
        return;
    }
    destroyPBuffer();
}
