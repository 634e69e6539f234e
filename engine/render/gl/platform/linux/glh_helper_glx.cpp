// Looks up GLX entry points by name and decides which optional GLX features may be used.
// create_glx fills the table of core entries with whatever the lookup returns, and
// init_glx_extensions, which needs g_pDisplay to be open, reads the server, client and screen
// strings and derives a flag for each extension group. A flag is true only when the addresses of
// its group were found and the screen's extension string names the extension. waitVideoSync and
// swapInterval test their flag before calling GLX, so until the flags are set they just return
// false.
#define GLX_GLXEXT_PROTOTYPES 1
#include "engine/render/gl/glh_helper_glx.h"

#include <GL/glx.h>
#include <GL/glxext.h>

#include <cstring>

#include "engine/system/X11proc.h"

namespace ko {
namespace {

void* defaultGetProcAddress(const char* name)
{
    return reinterpret_cast<void*>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

const char* orEmpty(const char* text)
{
    return text ? text : "";
}

bool allFound(void* const* slots, int count)
{
    for (int i = 0; i < count; ++i)
        if (!slots[i])
            return false;
    return true;
}

const char* const kFBConfigNames[6] = {
    "glXGetFBConfigAttribSGIX",         "glXChooseFBConfigSGIX",
    "glXCreateGLXPixmapWithConfigSGIX", "glXCreateContextWithConfigSGIX",
    "glXGetVisualFromFBConfigSGIX",     "glXGetFBConfigFromVisualSGIX",
};
const char* const kPBufferNames[5] = {
    "glXCreateGLXPbufferSGIX", "glXDestroyGLXPbufferSGIX", "glXQueryGLXPbufferSGIX",
    "glXSelectEventSGIX",      "glXGetSelectedEventSGIX",
};

} // namespace

// Initialised with a constant, so it is already valid when constructors that run before main look
// up entries through it.
GetProcAddressProc g_pGetProcAddress = defaultGetProcAddress;
// Plain storage, zero before any constructor runs: the GL helper's constructor fills it before main.
glh_helper_glx g_glh_helper_glx;

const char* const glh_helper_glx::kCoreEntryNames[kCORE_ENTRY_POINTS] = {
    "glXChooseVisual",
    "glXCopyContext",
    "glXCreateContext",
    "glXCreateGLXPixmap",
    "glXDestroyContext",
    "glXDestroyGLXPixmap",
    "glXGetConfig",
    "glXGetCurrentContext",
    "glXGetCurrentDrawable",
    "glXIsDirect",
    "glXMakeCurrent",
    "glXQueryExtension",
    "glXQueryVersion",
    "glXSwapBuffers",
    "glXWaitGL",
    "glXWaitX",
    "glXGetClientString",
    "glXQueryServerString",
    "glXQueryExtensionsString",
    "glXGetFBConfigs",
    "glXChooseFBConfig",
    "glXGetFBConfigAttrib",
    "glXGetVisualFromFBConfig",
    "glXCreateWindow",
    "glXDestroyWindow",
    "glXCreatePixmap",
    "glXDestroyPixmap",
    "glXCreatePbuffer",
    "glXDestroyPbuffer",
    "glXQueryDrawable",
    "glXCreateNewContext",
    "glXMakeContextCurrent",
    "glXGetCurrentReadDrawable",
    "glXGetCurrentDisplay",
    "glXQueryContext",
    "glXSelectEvent",
    "glXGetSelectedEvent",
};

// Tries name with ARB, then EXT, then bare, and keeps the first address found; glXSwapIntervalSGI
// is therefore asked for as glXSwapIntervalSGIARB first. The slot is cleared up front, so a failed
// lookup leaves null and not an old address.
void sGLH_GET_EXTPROC_notype(void** slot, const char* name)
{
    if (!slot || !name)
        return;
    *slot = nullptr;
    char work[128];
    const size_t length = std::strlen(name);
    // Four bytes cover the three-letter suffix and the terminator, so names of up to 124
    // characters fit; a longer one leaves the slot null.
    if (length + 4 > sizeof(work))
        return;
    static const char* const kSuffixes[3] = {"ARB", "EXT", ""};
    for (const char* suffix : kSuffixes) {
        std::memcpy(work, name, length);
        std::strcpy(work + length, suffix);
        if (void* address = g_pGetProcAddress(work)) {
            *slot = address;
            return;
        }
    }
}

// Matches whole words in a space-separated list: a search for GLX_SGIX_pbuffer must not succeed on
// a longer name that merely begins with it. After a partial hit the search resumes one byte
// further on.
bool hasExtension(const char* list, const char* name)
{
    if (!list || !name || !*name)
        return false;
    const size_t length = std::strlen(name);
    for (const char* p = std::strstr(list, name); p; p = std::strstr(p + 1, name)) {
        const bool startsWord = p == list || p[-1] == ' ';
        const bool endsWord = p[length] == '\0' || p[length] == ' ';
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

void glh_helper_glx::create_glx()
{
    for (int i = 0; i < kCORE_ENTRY_POINTS; ++i)
        apCoreEntry[i] = g_pGetProcAddress(kCoreEntryNames[i]);
}

void glh_helper_glx::destroy_glx()
{
    for (void*& entry : apCoreEntry)
        entry = nullptr;
}

void glh_helper_glx::init_glx_extensions()
{
    Display* dpy = g_pDisplay;
    // Empty strings rather than null: with no display they stay empty, hasExtension finds nothing
    // and all four flags end up false.
    strServerVendor = strServerVersion = strServerExtensions = "";
    strClientVendor = strClientVersion = strClientExtensions = strScreenExtensions = "";
    if (dpy) {
        strServerVendor = orEmpty(glXQueryServerString(dpy, g_Screen, GLX_VENDOR));
        strServerVersion = orEmpty(glXQueryServerString(dpy, g_Screen, GLX_VERSION));
        strServerExtensions = orEmpty(glXQueryServerString(dpy, g_Screen, GLX_EXTENSIONS));
        strClientVendor = orEmpty(glXGetClientString(dpy, GLX_VENDOR));
        strClientVersion = orEmpty(glXGetClientString(dpy, GLX_VERSION));
        strClientExtensions = orEmpty(glXGetClientString(dpy, GLX_EXTENSIONS));
        strScreenExtensions = orEmpty(glXQueryExtensionsString(dpy, g_Screen));
    }
    const char* usable = strScreenExtensions;

    bSwapControl = false;
    sGLH_GET_EXTPROC_notype(&pglXSwapIntervalSGI, "glXSwapIntervalSGI");
    // An address is no proof of support, because glXGetProcAddressARB may return one for a
    // function the display cannot serve; the extension string has to agree.
    bSwapControl = pglXSwapIntervalSGI && hasExtension(usable, "GLX_SGI_swap_control");

    bVideoSync = false;
    sGLH_GET_EXTPROC_notype(&pglXGetVideoSyncSGI, "glXGetVideoSyncSGI");
    sGLH_GET_EXTPROC_notype(&pglXWaitVideoSyncSGI, "glXWaitVideoSyncSGI");
    bVideoSync =
        pglXGetVideoSyncSGI && pglXWaitVideoSyncSGI && hasExtension(usable, "GLX_SGI_video_sync");

    bFBConfig = false;
    for (int i = 0; i < 6; ++i)
        sGLH_GET_EXTPROC_notype(&apFBConfigEntry[i], kFBConfigNames[i]);
    bFBConfig = allFound(apFBConfigEntry, 6) && hasExtension(usable, "GLX_SGIX_fbconfig");

    bPBuffer = false;
    for (int i = 0; i < 5; ++i)
        sGLH_GET_EXTPROC_notype(&apPBufferEntry[i], kPBufferNames[i]);
    bPBuffer = allFound(apPBufferEntry, 5) && hasExtension(usable, "GLX_SGIX_pbuffer");
}

void glh_helper_glx::term_glx_extensions() {}

bool glh_helper_glx::waitVideoSync(uint32_t interval)
{
    if (!bVideoSync)
        return false;
    // The exported entry is called: a looked-up address may be a loader's stand-in.
    unsigned int counter = 0;
    // Returns once the retrace counter is a multiple of interval, so 2 waits for an even count; a
    // non-zero result is a GLX error.
    return glXWaitVideoSyncSGI(int(interval), 0, &counter) == 0;
}

bool glh_helper_glx::swapInterval(uint32_t interval)
{
    if (!bSwapControl)
        return false;
    return glXSwapIntervalSGI(int(interval)) == 0;
}

} // namespace ko
