#define GLX_GLXEXT_PROTOTYPES 1
#include "engine/render/gl/platform/linux/PlatformSurface.h"

#include <GL/glx.h>
#include <GL/glxext.h>
#include <dlfcn.h>
#include <link.h>

#include <cstring>

#include "core/nuvoset/Platform.h"
#include "engine/system/platform/linux/X11procVisual.h"

namespace ko::platform {

namespace {

Display* displayOf(const SurfaceRecord& surface)
{
    return surface.display ? surface.display : g_pDisplay;
}

void reportNoPixelFormat(const SurfaceFormat& format)
{
    nuvo::Platform::printf(
        "can't Find PBuffer pixelformat\n R=%d, G=%d, B=%d, A=%d, Depth=%d, Stencil=%d\n",
        format.red, format.green, format.blue, format.alpha, format.depth, format.stencil);
}

bool matches(Display* dpy, GLXFBConfigSGIX config, const SurfaceFormat& format)
{
    auto value = [&](int attribute) {
        int v = 0;
        glXGetFBConfigAttribSGIX(dpy, config, attribute, &v);
        return v;
    };
    const int visualType = value(GLX_X_VISUAL_TYPE);
    return value(GLX_RED_SIZE) == format.red && value(GLX_GREEN_SIZE) == format.green
           && value(GLX_BLUE_SIZE) == format.blue && value(GLX_ALPHA_SIZE) == format.alpha
           && value(GLX_DEPTH_SIZE) == format.depth && value(GLX_STENCIL_SIZE) == format.stencil
           && value(GLX_SAMPLES_SGIS) == format.samples
           && (visualType == GLX_TRUE_COLOR || visualType == GLX_DIRECT_COLOR);
}

// GLX 1.3 makes pbuffers of the size asked for. The extension's entry point of the same job
// makes surfaces of no pixels on some servers (Mesa's software renderer among them), so it is
// only the fallback of an older server. A display answers the same every time it is asked.
bool hasCorePbuffers(Display* dpy)
{
    int major = 0, minor = 0;
    return dpy && glXQueryVersion(dpy, &major, &minor) && (major > 1 || (major == 1 && minor >= 3));
}

// Keeps a surface that was made in the record (recordDisplay null for the window); one that was
// not gives back its context, when it got one, on dpy.
bool keepSurface(SurfaceRecord* surface, bool made, Display* dpy, GLXDrawable drawable,
                 Display* recordDisplay, GLXContext context)
{
    if (!made) {
        if (context)
            glXDestroyContext(dpy, context);
        return false;
    }
    surface->drawable = drawable;
    surface->display = recordDisplay;
    surface->context = context;
    return true;
}

// Marks one loaded module of the GL driver as never unloaded; the handle is kept on purpose.
int pinDriverModule(dl_phdr_info* info, size_t, void*)
{
    const char* path = info->dlpi_name;
    if (!path || !*path)
        return 0;
    const char* name = std::strrchr(path, '/');
    name = name ? name + 1 : path;
    const bool driver = std::strstr(path, "/dri/") || std::strncmp(name, "libgallium", 10) == 0;
    if (driver)
        dlopen(path, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

// The GL library unloads its driver when the display closes. Drivers keep process-wide state
// (executable code heaps) that they never free; unloading them strands it, and a display opened
// later would load a second copy. The driver stays loaded until the process ends.
void keepDriverLoaded()
{
    dl_iterate_phdr(pinDriverModule, nullptr);
}

} // namespace

bool createWindowContext(SurfaceRecord* surface, uint32_t fsaaSamples)
{
    Display* dpy = g_pDisplay;
    if (!dpy)
        return false;
    XVisualInfo* visual = fgChooseVisual(fsaaSamples);
    if (!visual)
        return false;
    GLXContext context = glXCreateContext(dpy, visual, nullptr, True);
    XFree(visual);
    if (!context)
        return false;
    const bool current = glXMakeCurrent(dpy, g_hWin, context) == True;
    if (current)
        keepDriverLoaded();
    return keepSurface(surface, current, dpy, g_hWin, nullptr, context);
}

bool createPbuffer(SurfaceRecord* surface, const SurfaceFormat& format, __GLXcontextRec* shareWith)
{
    Display* dpy = glXGetCurrentDisplay();
    if (!dpy)
        dpy = g_pDisplay;
    if (!dpy)
        return false;
    int attributes[] = {
        GLX_DRAWABLE_TYPE_SGIX,
        GLX_PBUFFER_BIT_SGIX,
        GLX_RENDER_TYPE_SGIX,
        format.floating ? GLX_RGBA_FLOAT_BIT_ARB : GLX_RGBA_BIT_SGIX,
        GLX_DOUBLEBUFFER,
        False,
        GLX_RED_SIZE,
        format.red,
        GLX_GREEN_SIZE,
        format.green,
        GLX_BLUE_SIZE,
        format.blue,
        GLX_ALPHA_SIZE,
        format.alpha,
        GLX_DEPTH_SIZE,
        format.depth,
        GLX_STENCIL_SIZE,
        format.stencil,
        GLX_SAMPLE_BUFFERS_SGIS,
        format.samples ? 1 : 0,
        GLX_SAMPLES_SGIS,
        format.samples,
        None,
    };
    int count = 0;
    GLXFBConfigSGIX* configs = glXChooseFBConfigSGIX(dpy, DefaultScreen(dpy), attributes, &count);
    if (!configs || count <= 0) {
        // The target cannot be made; the caller hears it from the result rather than the process
        // ending under it.
        reportNoPixelFormat(format);
        if (configs)
            XFree(configs);
        return false;
    }
    GLXFBConfigSGIX chosen = nullptr;
    for (int i = 0; i < count && !chosen; ++i)
        if (matches(dpy, configs[i], format))
            chosen = configs[i];
    if (!chosen) {
        reportNoPixelFormat(format);
        chosen = configs[0];
    }
    GLXContext context = glXCreateContextWithConfigSGIX(
        dpy, chosen, format.floating ? GLX_RGBA_FLOAT_TYPE_ARB : GLX_RGBA_TYPE_SGIX, shareWith,
        True);
    GLXDrawable pbuffer = 0;
    if (context && hasCorePbuffers(dpy)) {
        // The size is asked for exactly: a server that may shrink it ("largest") hands back a
        // surface smaller than the record says, on some servers one of no pixels at all.
        const int w = int(surface->width), h = int(surface->height);
        const int exact[] = {
            GLX_PBUFFER_WIDTH, w, GLX_PBUFFER_HEIGHT, h, GLX_PRESERVED_CONTENTS, True, None};
        pbuffer = glXCreatePbuffer(dpy, chosen, exact);
    } else if (context) {
        int preserved[] = {GLX_PRESERVED_CONTENTS_SGIX, True, None};
        pbuffer = glXCreateGLXPbufferSGIX(dpy, chosen, surface->width, surface->height, preserved);
    }
    XFree(configs);
    const bool made = context && pbuffer;
    if (!made)
        nuvo::Platform::printf("[_sSceneFrameBuffer] err: the pbuffer cannot be created\n");
    return keepSurface(surface, made, dpy, pbuffer, dpy, context);
}

void destroyPbuffer(const SurfaceRecord& surface)
{
    glXDestroyContext(surface.display, surface.context);
    if (hasCorePbuffers(surface.display))
        glXDestroyPbuffer(surface.display, surface.drawable);
    else
        glXDestroyGLXPbufferSGIX(surface.display, surface.drawable);
}

void destroyWindowContext(const SurfaceRecord& surface)
{
    Display* dpy = g_pDisplay;
    if (!dpy || !surface.context)
        return;
    if (glXGetCurrentContext() == surface.context)
        glXMakeCurrent(dpy, None, nullptr);
    glXDestroyContext(dpy, surface.context);
}

bool isContextCurrent(const SurfaceRecord& surface)
{
    return glXGetCurrentContext() == surface.context;
}

bool isCurrent(const SurfaceRecord& surface)
{
    return glXGetCurrentContext() == surface.context
           && glXGetCurrentDrawable() == GLXDrawable(surface.drawable);
}

bool makeCurrent(const SurfaceRecord& surface)
{
    Display* dpy = displayOf(surface);
    if (!dpy)
        return false;
    const CurrentSurface previous = currentSurface();
    // A drawable that is gone is reported by an X error after the call, which may itself have
    // returned success: the switch counts only when the server took it without an error about
    // the GLX request or a drawable.
    const unsigned long errors = sWinProc_GetXDrawableErrorCount();
    const bool made = glXMakeCurrent(dpy, surface.drawable, surface.context) == True;
    XSync(dpy, False);
    if (made && sWinProc_GetXDrawableErrorCount() == errors && isCurrent(surface))
        return true;
    if (previous.context && previous.display)
        makeCurrent(previous);
    else
        glXMakeCurrent(dpy, None, nullptr);
    XSync(dpy, False);
    return false;
}

CurrentSurface currentSurface()
{
    return {glXGetCurrentDisplay(), glXGetCurrentDrawable(), glXGetCurrentContext()};
}

bool makeCurrent(const CurrentSurface& surface)
{
    return glXMakeCurrent(surface.display, surface.drawable, surface.context) == True;
}

} // namespace ko::platform
