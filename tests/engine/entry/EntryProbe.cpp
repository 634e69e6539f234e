// A program on the engine's entry for the entry tests, which run it as a child process. Its hooks
// report, one line each on standard output, what main has set up when they run: the work
// directory and command line, the engine's state after start-up, every frame with the frame waits
// made so far, the state at and after shut-down, the closing of main's display (from a close
// hook of Xlib's extension interface) and (from a handler run after main returns) the state main
// leaves behind and the pause before its return. The display-closed line tells the tests that the
// run has ended its X work: the next run may start while this one takes main's pause.
//
// The virtual X server offers no GLX frame synchronisation, so the probe defines the two GLX
// calls of the frame wait itself (its definitions take the GL library's place in this program)
// and turns on the capability of the synchronisation mode the start-up chose: the frames of main
// then wait through these recorders.
//
// The virtual X server has no video-mode extension either. With PROBE_VIDMODE the probe puts its
// own video-mode calls in place of the library's: they offer the listed modes and the desktop mode
// of PROBE_DESKTOP, and report every mode switch and viewport change; the rest of the full-screen
// path (window, pointer warp, grabs, focus, cursor) runs on the X server for real, and the probe
// reports the pointer and the grabs as another client of the server sees them.
//
// Environment:
//     PROBE_FULLSCREEN=1                          full screen at the virtual screen's size
//     PROBE_VIDMODE=1024x768:65000,1280x1024:...  the modes listed, each size and dot clock
//     PROBE_DESKTOP=1280x1024:135000              the desktop mode
//     PROBE_KILLED=1                              prints one line without flushing it, then is
//                                                 killed at once (the log's line buffering)
#include <X11/Xlib.h>
#include <signal.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/morvane/System.h"
#include "core/nuvoset/Platform.h"
#include "engine/render/gl/glh_helper_glx.h"
#include "engine/render/sScene.h"
#include "engine/system/platform/linux/X11procVisual.h"
#include "engine/system/sSystem.h"
// Xlib's extension interface, for the display's close hook. It defines min and max as macros,
// which would break the standard headers: it comes last, and they go.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace {

void line(const char* format, ...) __attribute__((format(printf, 1, 2)));

const uint32_t kFrames = 3;
uint32_t g_frame = 0;
uint32_t g_waits = 0;
uint32_t g_intervals = 0;
uint32_t g_terminatedAt = 0;

void line(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::printf("\n");
    std::fflush(stdout);
}

const char* yesNo(bool value)
{
    return value ? "yes" : "no";
}

struct ModeSize
{
    unsigned width, height, clock;
};
std::vector<ModeSize> g_modes;
ModeSize g_desktop = {0, 0, 0};
// The desktop viewport origin the fake calls report, so that its restoring shows.
const int kDesktopViewPortX = 16;
const int kDesktopViewPortY = 8;
// Where the pointer is put before start-up, so that its warp and its restoring show.
const int kPointerX = 10;
const int kPointerY = 20;

// "WxH:clock" entries separated by commas.
std::vector<ModeSize> parseModes(const char* text)
{
    std::vector<ModeSize> out;
    while (text && *text) {
        ModeSize mode = {0, 0, 0};
        int used = 0;
        if (std::sscanf(text, "%ux%u:%u%n", &mode.width, &mode.height, &mode.clock, &used) != 3)
            break;
        out.push_back(mode);
        text += used;
        if (*text == ',')
            ++text;
    }
    return out;
}

Bool fakeQueryExtension(Display*, int* eventBase, int* errorBase)
{
    *eventBase = 0;
    *errorBase = 0;
    return True;
}

Bool fakeGetViewPort(Display*, int, int* x, int* y)
{
    *x = kDesktopViewPortX;
    *y = kDesktopViewPortY;
    return True;
}

Bool fakeGetModeLine(Display*, int, int* dotclock, XF86VidModeModeLine* modeLine)
{
    std::memset(modeLine, 0, sizeof(*modeLine));
    modeLine->hdisplay = static_cast<unsigned short>(g_desktop.width);
    modeLine->vdisplay = static_cast<unsigned short>(g_desktop.height);
    *dotclock = int(g_desktop.clock);
    return g_desktop.width != 0;
}

// One block, the pointers first, as the library returns it: one XFree releases it all.
Bool fakeGetAllModeLines(Display*, int, int* count, XF86VidModeModeInfo*** modes)
{
    const size_t n = g_modes.size();
    void* block =
        std::calloc(1, n * (sizeof(XF86VidModeModeInfo*) + sizeof(XF86VidModeModeInfo)) + 1);
    if (!block)
        return False;
    auto** pointers = static_cast<XF86VidModeModeInfo**>(block);
    auto* infos = reinterpret_cast<XF86VidModeModeInfo*>(pointers + n);
    for (size_t i = 0; i < n; ++i) {
        infos[i].dotclock = g_modes[i].clock;
        infos[i].hdisplay = static_cast<unsigned short>(g_modes[i].width);
        infos[i].vdisplay = static_cast<unsigned short>(g_modes[i].height);
        pointers[i] = &infos[i];
    }
    *count = int(n);
    *modes = pointers;
    return True;
}

Bool fakeSwitchToMode(Display*, int, XF86VidModeModeInfo* mode)
{
    line("probe: video mode %ux%u clock=%u", unsigned(mode->hdisplay), unsigned(mode->vdisplay),
         mode->dotclock);
    return True;
}

Bool fakeSetViewPort(Display*, int, int x, int y)
{
    line("probe: viewport %d,%d", x, y);
    return True;
}

// The pointer position and which grabs hold, as a second client of the server sees them.
void reportInput(const char* when)
{
    if (g_pDisplay)
        XSync(g_pDisplay, False);
    Display* other = XOpenDisplay(nullptr);
    if (!other) {
        line("probe: input %s: no second connection", when);
        return;
    }
    const Window root = DefaultRootWindow(other);
    Window rootReturn = 0;
    Window child = 0;
    int x = -1;
    int y = -1;
    int winX = 0;
    int winY = 0;
    unsigned int mask = 0;
    XQueryPointer(other, root, &rootReturn, &child, &x, &y, &winX, &winY, &mask);
    const bool pointerHeld = XGrabPointer(other, root, False, ButtonPressMask, GrabModeAsync,
                                          GrabModeAsync, None, None, CurrentTime)
                             == AlreadyGrabbed;
    const bool keyboardHeld =
        XGrabKeyboard(other, root, False, GrabModeAsync, GrabModeAsync, CurrentTime)
        == AlreadyGrabbed;
    XUngrabPointer(other, CurrentTime);
    XUngrabKeyboard(other, CurrentTime);
    XCloseDisplay(other);
    line("probe: input %s: pointer=%d,%d pointer grab=%s keyboard grab=%s", when, x, y,
         pointerHeld ? "held" : "free", keyboardHeld ? "held" : "free");
}

void putPointer(int x, int y)
{
    Display* other = XOpenDisplay(nullptr);
    if (!other)
        return;
    XWarpPointer(other, None, DefaultRootWindow(other), 0, 0, 0, 0, x, y);
    XSync(other, False);
    XCloseDisplay(other);
}

int displayClosing(Display*, XExtCodes*)
{
    line("probe: display closed");
    return 0;
}

void afterMain()
{
    line("probe: after main display=%s window=%lu objects=%d paused=%u",
         g_pDisplay ? "open" : "closed", g_hWin, morvane::System::getInstanceCount(),
         g_terminatedAt ? _sSystem::getTime() - g_terminatedAt : 0u);
}

} // namespace

extern "C" int glXWaitVideoSyncSGI(int, int, unsigned int* count)
{
    ++g_waits;
    if (count)
        *count = 0;
    return 0;
}

extern "C" int glXSwapIntervalSGI(int)
{
    ++g_intervals;
    return 0;
}

void _sSystem::userInitialize()
{
    const char* killed = std::getenv("PROBE_KILLED");
    if (killed && killed[0] == '1') {
        nuvo::Platform::printf("probe: a line nobody flushes\n");
        raise(SIGKILL);
    }
    std::atexit(&afterMain);
    const char* argv0 = g_pCmdLineArray && g_pCmdLineArray[0] ? g_pCmdLineArray[0] : "";
    line("probe: start argv0=%s workdir=%s cmdline=[%s] objects=%d", argv0, getWorkDirectory(),
         getCommandLine(), morvane::System::getInstanceCount());
    std::snprintf(strTitleName, sizeof(strTitleName), "%s", "entry probe");
    ulWindowSizeX = 160;
    ulWindowSizeY = 120;
    const char* fullScreen = std::getenv("PROBE_FULLSCREEN");
    const bool full = fullScreen && fullScreen[0] == '1';
    if (full) {
        ulFlags |= kFLAG_FULLSCREEN;
        ulWindowSizeX = 1280;
        ulWindowSizeY = 1024;
    }
    if (const char* modes = std::getenv("PROBE_VIDMODE")) {
        g_modes = parseModes(modes);
        const std::vector<ModeSize> desktop = parseModes(std::getenv("PROBE_DESKTOP"));
        if (!desktop.empty())
            g_desktop = desktop[0];
        g_sWinProcVideoModeCalls = {&fakeQueryExtension,  &fakeGetViewPort,  &fakeGetModeLine,
                                    &fakeGetAllModeLines, &fakeSwitchToMode, &fakeSetViewPort};
    }
    if (full)
        putPointer(kPointerX, kPointerY);
    ulIntervalCount = 1;
    nWorkerThreads = 1;
    initialize(nullptr, 0x04112904);
    if (g_pDisplay) {
        if (XExtCodes* codes = XAddExtension(g_pDisplay))
            XESetCloseDisplay(g_pDisplay, codes->extension, &displayClosing);
    }
    // The mode is chosen only when the graphics come up.
    const char* mode = "none";
    if (ulFlags & kFLAG_GRAPHICS_UP) {
        if (ko::g_bUseUserVideoSyncControl)
            ko::g_glh_helper_glx.bVideoSync = true;
        else
            ko::g_glh_helper_glx.bSwapControl = true;
        mode = ko::g_bUseUserVideoSyncControl ? "video-sync" : "swap-interval";
    }
    line("probe: initialized=%s graphics=%s sync=%s", yesNo(ulFlags & kFLAG_INITIALIZED),
         yesNo(ulFlags & kFLAG_GRAPHICS_UP), mode);
    if (ulFlags & kFLAG_FULLSCREEN) {
        if (g_hWin) {
            XWindowAttributes attributes = {};
            XGetWindowAttributes(g_pDisplay, g_hWin, &attributes);
            int x = -1;
            int y = -1;
            Window child = 0;
            XTranslateCoordinates(g_pDisplay, g_hWin, g_hRootWin, 0, 0, &x, &y, &child);
            line("probe: full screen window=%dx%d at %d,%d %s", attributes.width, attributes.height,
                 x, y, attributes.map_state == IsViewable ? "viewable" : "not viewable");
        }
        reportInput("after start-up");
    }
}

void _sSystem::userExecute()
{
    ++g_frame;
    line("probe: frame %u waits=%u intervals=%u", g_frame, g_waits, g_intervals);
    if (g_frame < kFrames)
        return;
    terminate();
    g_terminatedAt = getTime();
    line("probe: terminated=%s graphics=%s pool=%s", yesNo(ulFlags & kFLAG_TERMINATED),
         yesNo(ulFlags & kFLAG_GRAPHICS_UP), yesNo(pThreadPool != nullptr));
    if (ulFlags & kFLAG_FULLSCREEN)
        reportInput("after shut-down");
}

void _sSystem::userTerminate()
{
    line("probe: terminate frames=%u graphics=%s display=%s pool=%s", g_frame,
         yesNo(ulFlags & kFLAG_GRAPHICS_UP), g_pDisplay ? "open" : "closed",
         yesNo(pThreadPool != nullptr));
}
