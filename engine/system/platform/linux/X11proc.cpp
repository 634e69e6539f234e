/*
 * Opens the X display, makes the one window, as a plain window or in a switched video mode, and
 * turns X events into the engine's key, button and flag state. sWinProc_MakeWindow fills the
 * display globals first, because both window paths read them, then goes through the visual choice
 * to sWinProc_MakeWindowSub. The full-screen path records the desktop's mode, viewport and pointer
 * position before it changes them, and sWinProc_ChangeNormalScreen puts them back from those
 * globals. That call needs an open display, so it has to come before sWinProc_CloseDisplay.
 * Failures leave their reason in one shared string pointer.
 */
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/xf86vmode.h>
#include <GL/glx.h>

#include <cstdio>
#include <cstring>

#include "core/dravik/Thread.h"
#include "core/nuvoset/Platform.h"
#include "engine/system/platform/linux/X11procVisual.h"
#include "engine/system/sSystem.h"

_XDisplay* g_pDisplay = nullptr;
unsigned long g_hWin = 0;
__GLXcontextRec* g_hGLContext = nullptr;
int g_Screen = 0;
unsigned long g_hRootWin = 0;
int g_ScreenWidth = 0;
int g_ScreenHeight = 0;
int g_ScreenWidthMM = 0;
int g_ScreenHeightMM = 0;
int g_Connection = 0;
unsigned long g_Atom_wm_protocols = 0;
unsigned long g_Atom_wm_delete_window = 0;

int g_GameModeSizeX = 0;
int g_GameModeSizeY = 0;
int g_GameModeDepth = 0;
int g_GameModeRefresh = 0;
// Set once the desktop mode has been read; sWinProc_ChangeNormalScreen looks for a mode to return
// to only when this is true.
bool g_DisplayModeValid = false;
int g_DisplayViewPortX = 0;
int g_DisplayViewPortY = 0;
int g_DisplayPointerX = 0;
int g_DisplayPointerY = 0;

// The video-mode calls below go through this table, so changing an entry redirects them. The
// entries are positional and must keep the order of the struct's fields.
sWinProc_VideoModeCalls g_sWinProcVideoModeCalls = {
    &XF86VidModeQueryExtension,  &XF86VidModeGetViewPort,  &XF86VidModeGetModeLine,
    &XF86VidModeGetAllModeLines, &XF86VidModeSwitchToMode, &XF86VidModeSetViewPort,
};

namespace {

XF86VidModeModeLine g_DisplayMode;
// Full screen was asked for on a display that cannot switch modes: a plain window stands in.
bool g_windowStandsIn = false;
// The mode line structure has no dot clock, so the clock is kept beside it; the two together
// identify the desktop mode on the way back.
int g_DisplayModeClock = 0;
XErrorHandler sOldXErrorHandler = nullptr;
bool g_errorHookInstalled = false;
unsigned long g_xErrorCount = 0;
// Errors of GLX requests and about windows and drawables; the GLX major opcode of the display
// (0 before it is open).
unsigned long g_xDrawableErrorCount = 0;
// While this is 0 the error hook leaves out its request code test, and only bad windows and
// drawables count as drawable errors.
int g_glxOpcode = 0;
const char* g_lastError = "";

// 16 by 16 pixels, all bits 0.
const char kInvisibleCursorBits[32] = {};

// A pointer grab that never succeeds gives up after this many tries of 100 microseconds (1 s),
// rather than hanging the start-up.
const int kPointerGrabTries = 10000;
const long kPointerGrabPauseMicroSec = 100;

// Asks for more than sWinProc_HandleEvent acts on; the other types are taken from the queue and
// dropped there. The close request is a client message, which arrives without any mask bit.
const long kEventMask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask
                        | EnterWindowMask | LeaveWindowMask | PointerMotionMask | ButtonMotionMask
                        | ExposureMask | VisibilityChangeMask | StructureNotifyMask
                        | SubstructureNotifyMask;

bool isFullScreen()
{
    return (_sSystem::ulFlags & _sSystem::kFLAG_FULLSCREEN) != 0;
}

// Keeps the pointer, not a copy, so the reason must outlive the call, as a string literal does.
void fail(const char* reason)
{
    g_lastError = reason;
}

sWinProc_ModeSize sizeOf(const XF86VidModeModeInfo& mode)
{
    return {mode.hdisplay, mode.vdisplay, mode.dotclock};
}

} // namespace

// Builds the whole list locally and copies it only if it fits, so a capacity that is too small
// leaves the caller's array untouched. The longest list has 18 entries, with stencil and samples,
// and needs capacity 19 for the closing 0; without both it has 12.
int sWinProc_BuildVisualAttributes(int* attributes, int capacity, uint32_t fsaaSamples)
{
    int list[20];
    int n = 0;
    list[n++] = GLX_RGBA;
    list[n++] = GLX_DOUBLEBUFFER;
    list[n++] = GLX_RED_SIZE;
    list[n++] = 8;
    list[n++] = GLX_GREEN_SIZE;
    list[n++] = 8;
    list[n++] = GLX_BLUE_SIZE;
    list[n++] = 8;
    list[n++] = GLX_ALPHA_SIZE;
    list[n++] = 8;
    if (!(_sSystem::ulFlags & _sSystem::kFLAG_NO_STENCIL_VISUAL)) {
        list[n++] = GLX_STENCIL_SIZE;
        list[n++] = 8;
    }
    list[n++] = GLX_DEPTH_SIZE;
    list[n++] = 24;
    if (fsaaSamples != 0) {
        list[n++] = GLX_SAMPLE_BUFFERS_ARB;
        list[n++] = 1;
        list[n++] = GLX_SAMPLES_ARB;
        list[n++] = int(fsaaSamples);
    }
    list[n] = 0;
    if (capacity < n + 1)
        return -1;
    std::memcpy(attributes, list, sizeof(int) * size_t(n + 1));
    return n;
}

int sWinProc_FindMode(const sWinProc_ModeSize* modes, int count, int width, int height)
{
    for (int i = 0; i < count; ++i)
        if (modes[i].hdisplay == width && modes[i].vdisplay == height)
            return i;
    return -1;
}

int sWinProc_FindDesktopMode(const sWinProc_ModeSize* modes, int count,
                             const sWinProc_ModeSize& desktop)
{
    for (int i = 0; i < count; ++i)
        if (modes[i].hdisplay == desktop.hdisplay && modes[i].vdisplay == desktop.vdisplay
            && modes[i].dotclock == desktop.dotclock)
            return i;
    return -1;
}

// The array of 20 holds the longest list with its terminator, so the builder's -1 cannot occur
// here. The result belongs to the caller.
XVisualInfo* fgChooseVisual(uint32_t fsaaSamples)
{
    if (!g_pDisplay)
        return nullptr;
    int attributes[20];
    sWinProc_BuildVisualAttributes(attributes, 20, fsaaSamples);
    return glXChooseVisual(g_pDisplay, g_Screen, attributes);
}

int sHookXErrorHandler(Display* display, XErrorEvent* event)
{
    // Counting comes before the event is handed on, because the earlier handler is free not to
    // return.
    ++g_xErrorCount;
    if (event->error_code == BadWindow || event->error_code == BadDrawable
        || (g_glxOpcode != 0 && event->request_code == g_glxOpcode))
        ++g_xDrawableErrorCount;
    if (sOldXErrorHandler)
        sOldXErrorHandler(display, event);
    return event->error_code;
}

int sWinProc_MakeWindowSub(XVisualInfo* visual)
{
    Display* dpy = g_pDisplay;
    XSetWindowAttributes attributes;
    std::memset(&attributes, 0, sizeof(attributes));
    // The border pixel and colormap are given explicitly because the chosen visual may differ from
    // the root window's; inheriting the parent's values could then make XCreateWindow fail with
    // BadMatch.
    attributes.background_pixmap = None;
    attributes.border_pixel = 0;
    attributes.colormap = XCreateColormap(dpy, g_hRootWin, visual->visual, AllocNone);
    attributes.event_mask = kEventMask;

    g_hWin = XCreateWindow(dpy, g_hRootWin, 0, 0, _sSystem::ulWindowSizeX, _sSystem::ulWindowSizeY,
                           0, visual->depth, InputOutput, visual->visual,
                           CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask, &attributes);

    g_Atom_wm_protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    g_Atom_wm_delete_window = XInternAtom(dpy, "WM_DELETE_WINDOW", False);

    XTextProperty name;
    char* title = _sSystem::strTitleName;
    XStringListToTextProperty(&title, 1, &name);

    XSizeHints sizeHints;
    std::memset(&sizeHints, 0, sizeof(sizeHints));
    sizeHints.x = 0;
    sizeHints.y = 0;
    sizeHints.width = int(_sSystem::ulWindowSizeX);
    sizeHints.height = int(_sSystem::ulWindowSizeY);
    // With flags 0 a window manager ignores the position and size above and places a plain window
    // itself; full screen claims both as the user's choice.
    sizeHints.flags = isFullScreen() ? (USPosition | USSize) : 0;

    XWMHints wmHints;
    std::memset(&wmHints, 0, sizeof(wmHints));
    wmHints.flags = StateHint;
    wmHints.initial_state = NormalState;

    // Title, hints and protocols are set before the window is mapped, since a window manager reads
    // them at that moment. The property's text was allocated by Xlib and is freed once it has been
    // stored on the window.
    XSetWMProperties(dpy, g_hWin, &name, &name, nullptr, 0, &sizeHints, &wmHints, nullptr);
    XFree(name.value);

    // Taking part in this protocol makes the window manager send a message when the user closes
    // the window, instead of cutting the connection.
    Atom protocols = g_Atom_wm_delete_window;
    XSetWMProtocols(dpy, g_hWin, &protocols, 1);
    XMapWindow(dpy, g_hWin);
    XStoreName(dpy, g_hWin, _sSystem::strTitleName);
    // Waits until the server has handled the requests, so errors they raise have reached the hook
    // before this returns.
    XSync(dpy, False);
    return 1;
}

void sWinProc_OffPointerCursor()
{
    if (!g_pDisplay || !g_hWin)
        return;
    Display* dpy = g_pDisplay;
    Pixmap pixmap = XCreateBitmapFromData(dpy, g_hRootWin, kInvisibleCursorBits, 16, 16);
    XColor black;
    XColor exact;
    XAllocNamedColor(dpy, DefaultColormap(dpy, g_Screen), "black", &black, &exact);
    // One blank bitmap serves as both shape and mask; a mask bit of 0 draws nothing, so the cursor
    // is invisible whatever its colour. Cursor and pixmap can be freed at once, because the server
    // keeps the cursor for as long as the window uses it.
    Cursor cursor = XCreatePixmapCursor(dpy, pixmap, pixmap, &black, &black, 0, 0);
    XDefineCursor(dpy, g_hWin, cursor);
    XFreeCursor(dpy, cursor);
    XFreePixmap(dpy, pixmap);
}

namespace {

// Chooses the visual and makes the window of it; false, with the reason, when no visual fits.
bool sWinProc_MakeWindowOfVisual(uint32_t fsaaSamples)
{
    XVisualInfo* visual = fgChooseVisual(fsaaSamples);
    if (!visual) {
        fail("no GLX visual with the requested buffers");
        return false;
    }
    sWinProc_MakeWindowSub(visual);
    XFree(visual);
    return true;
}

} // namespace

bool sWinProc_ChangeFullScreen(uint32_t fsaaSamples)
{
    Display* dpy = g_pDisplay;
    g_GameModeSizeX = int(_sSystem::ulWindowSizeX);
    g_GameModeSizeY = int(_sSystem::ulWindowSizeY);
    // Depth and refresh rate are only recorded here; the mode is picked by width and height, and
    // the first match in the server's list wins.
    g_GameModeDepth = 32;
    g_GameModeRefresh = 60;

    int eventBase = 0;
    int errorBase = 0;
    if (!g_sWinProcVideoModeCalls.queryExtension(dpy, &eventBase, &errorBase)) {
        // A display without the extension (a virtual X server) cannot switch modes; the game
        // still runs there, in a window of the mode's size, with nothing grabbed.
        g_DisplayModeValid = false;
        g_windowStandsIn = true;
        nuvo::Platform::printf("[_sWinProc] the display has no video-mode extension: a %dx%d "
                               "window stands in for full screen\n",
                               g_GameModeSizeX, g_GameModeSizeY);
        return sWinProc_MakeWindowOfVisual(fsaaSamples);
    }
    // Viewport, pointer position and mode line are saved before anything is switched; read later,
    // they would describe the game's mode and the desktop could not be restored.
    g_sWinProcVideoModeCalls.getViewPort(dpy, g_Screen, &g_DisplayViewPortX, &g_DisplayViewPortY);
    {
        Window root;
        Window child;
        int winX;
        int winY;
        unsigned int mask;
        XQueryPointer(dpy, g_hRootWin, &root, &child, &g_DisplayPointerX, &g_DisplayPointerY, &winX,
                      &winY, &mask);
    }
    // Cleared first so that a failed read leaves no stray private pointer for the test below to
    // free.
    std::memset(&g_DisplayMode, 0, sizeof(g_DisplayMode));
    g_DisplayModeValid =
        g_sWinProcVideoModeCalls.getModeLine(dpy, g_Screen, &g_DisplayModeClock, &g_DisplayMode)
        != 0;
    if (g_DisplayMode.privsize > 0 && g_DisplayMode.c_private)
        XFree(g_DisplayMode.c_private);
    g_DisplayMode.c_private = nullptr;
    if (!g_DisplayModeValid) {
        fail("the desktop video mode cannot be read");
        return false;
    }

    int count = 0;
    XF86VidModeModeInfo** modes = nullptr;
    if (!g_sWinProcVideoModeCalls.getAllModeLines(dpy, g_Screen, &count, &modes) || count <= 0
        || !modes) {
        if (modes)
            XFree(modes);
        fail("the display lists no video modes");
        return false;
    }
    int chosen = -1;
    for (int i = 0; i < count && chosen < 0; ++i) {
        // The server returns an array of pointers, while sWinProc_FindMode takes plain sizes, so
        // each mode is offered as a list of one and index 0 means it fits.
        sWinProc_ModeSize size = sizeOf(*modes[i]);
        if (sWinProc_FindMode(&size, 1, g_GameModeSizeX, g_GameModeSizeY) == 0)
            chosen = i;
    }
    if (chosen < 0) {
        XFree(modes);
        fail("no full-screen video mode of the window size");
        return false;
    }
    // The visual is chosen only once a mode fits, so that no mode is switched without a window
    // to show, and a display without a fitting mode fails before the GL driver is loaded.
    XVisualInfo* visual = fgChooseVisual(fsaaSamples);
    if (!visual) {
        XFree(modes);
        fail("no GLX visual with the requested buffers");
        return false;
    }
    g_sWinProcVideoModeCalls.switchToMode(dpy, g_Screen, modes[chosen]);
    XFree(modes);

    sWinProc_MakeWindowSub(visual);
    XFree(visual);
    XMoveWindow(dpy, g_hWin, 0, 0);
    XSync(dpy, False);
    // Puts the pointer in the middle of the new mode, at 320, 240 for 640 by 480.
    XWarpPointer(dpy, None, g_hRootWin, 0, 0, 0, 0, g_GameModeSizeX / 2, g_GameModeSizeY / 2);

    bool grabbed = false;
    // A grab fails while the window is not yet viewable, and mapping may still be under way here,
    // hence the repeated tries with a pause between them.
    for (int tries = 0; tries < kPointerGrabTries; ++tries) {
        int result =
            XGrabPointer(dpy, g_hWin, True,
                         ButtonPressMask | ButtonReleaseMask | PointerMotionMask | ButtonMotionMask,
                         GrabModeAsync, GrabModeAsync, g_hWin, None, CurrentTime);
        if (result == GrabSuccess) {
            grabbed = true;
            break;
        }
        dravik::sleep(kPointerGrabPauseMicroSec);
    }
    if (!grabbed) {
        // The mode is already switched at this point, so it is put back before failing. The window
        // stays in g_hWin until sWinProc_CloseDisplay destroys it.
        sWinProc_ChangeNormalScreen();
        fail("the pointer cannot be grabbed for the full-screen window");
        return false;
    }

    XSetInputFocus(dpy, g_hWin, RevertToNone, CurrentTime);
    g_sWinProcVideoModeCalls.setViewPort(dpy, g_Screen, 0, 0);
    {
        int x = 0;
        int y = 0;
        Window child;
        // Finds where the window's inner corner really landed on the root and moves by the
        // opposite amount: a corner at 4, 24 gives a move to -4, -24.
        XTranslateCoordinates(dpy, g_hWin, g_hRootWin, 0, 0, &x, &y, &child);
        XMoveWindow(dpy, g_hWin, -x, -y);
    }
    XGrabKeyboard(dpy, g_hWin, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    sWinProc_OffPointerCursor();
    return true;
}

bool sWinProc_MakeWindow(uint32_t fsaaSamples)
{
    g_lastError = "";
    // Xlib requires this before its other calls when several threads use it, so it precedes even
    // the hook and the opening of the display.
    if (_sSystem::ulFlags & _sSystem::kFLAG_XLIB_THREADS)
        XInitThreads();
    // Installed once only: a second installation would save the hook as its own predecessor, and
    // the first X error would recurse without end.
    if (!g_errorHookInstalled) {
        sOldXErrorHandler = XSetErrorHandler(sHookXErrorHandler);
        g_errorHookInstalled = true;
    }

    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        fail("no X display can be opened");
        return false;
    }
    // Published before the steps that can still fail, so that sWinProc_CloseDisplay can close the
    // connection after a failure.
    g_pDisplay = dpy;
    // The keys are read as held or not once a frame. The server's auto-repeat of a held key
    // sends a release with each repeated press; a frame that reads between the two sees the key
    // let go and the next one a new press: a held direction steps a menu twice, a held pedal
    // drops out. Without the releases the key stays held until it is let go.
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(dpy, True, &detectable);
    if (!detectable)
        std::fputs("[X11proc] this X server repeats a held key with releases\n", stderr);
    int glxEvent = 0, glxError = 0;
    if (!XQueryExtension(dpy, "GLX", &g_glxOpcode, &glxEvent, &glxError))
        g_glxOpcode = 0;
    g_Screen = DefaultScreen(dpy);
    g_hRootWin = RootWindow(dpy, g_Screen);
    g_ScreenWidth = DisplayWidth(dpy, g_Screen);
    g_ScreenHeight = DisplayHeight(dpy, g_Screen);
    g_ScreenWidthMM = DisplayWidthMM(dpy, g_Screen);
    g_ScreenHeightMM = DisplayHeightMM(dpy, g_Screen);
    g_Connection = ConnectionNumber(dpy);

    if (!isFullScreen())
        return sWinProc_MakeWindowOfVisual(fsaaSamples);
    return sWinProc_ChangeFullScreen(fsaaSamples);
}

int sWinProc_ChangeNormalScreen()
{
    Display* dpy = g_pDisplay;
    if (!dpy)
        return 1;
    if (g_windowStandsIn) {
        // Nothing was switched or grabbed, and the pointer stays where the user left it.
        g_windowStandsIn = false;
        return 1;
    }
    XUngrabPointer(dpy, CurrentTime);
    XUngrabKeyboard(dpy, CurrentTime);
    XWarpPointer(dpy, None, g_hRootWin, 0, 0, 0, 0, g_DisplayPointerX, g_DisplayPointerY);
    if (g_DisplayModeValid) {
        int count = 0;
        XF86VidModeModeInfo** modes = nullptr;
        if (g_sWinProcVideoModeCalls.getAllModeLines(dpy, g_Screen, &count, &modes) && modes) {
            const sWinProc_ModeSize desktop = {g_DisplayMode.hdisplay, g_DisplayMode.vdisplay,
                                               unsigned(g_DisplayModeClock)};
            // Size alone does not settle the mode: of two 1024 by 768 entries with clocks 65000
            // and 75000, only the one with the desktop's clock is taken. When none matches, the
            // current mode stays.
            for (int i = 0; i < count; ++i) {
                sWinProc_ModeSize size = sizeOf(*modes[i]);
                if (sWinProc_FindDesktopMode(&size, 1, desktop) == 0) {
                    g_sWinProcVideoModeCalls.switchToMode(dpy, g_Screen, modes[i]);
                    g_sWinProcVideoModeCalls.setViewPort(dpy, g_Screen, g_DisplayViewPortX,
                                                         g_DisplayViewPortY);
                    // Sends the switch out now rather than leaving it in Xlib's output buffer
                    // until some later call.
                    XFlush(dpy);
                    break;
                }
            }
            XFree(modes);
        }
    }
    return 1;
}

unsigned long sWinProc_GetXErrorCount()
{
    return g_xErrorCount;
}

unsigned long sWinProc_GetXDrawableErrorCount()
{
    return g_xDrawableErrorCount;
}

const char* sWinProc_GetLastError()
{
    return g_lastError;
}

void sWinProc_HandleEvent(XEvent& event)
{
    switch (event.type) {
    case KeyPress:
    case KeyRelease: {
        if (!_sSystem::g_isUse_Keyboard)
            return;
        KeySym symbol = NoSymbol;
        char text[8];
        XLookupString(&event.xkey, text, sizeof(text), &symbol, nullptr);
        // Keeps the index within 0 to 65535; media keys, for example, have symbols such as
        // 0x1008FF11 and are ignored.
        if (symbol >= 65536)
            return;
        unsigned char* keys = _sSystem::g_ucX11KeyTrgList;
        // A press marks just the symbol produced under the current modifiers. With shift, the A
        // key sets 0x41; if shift is let go first, the release arrives as 0x61, and the two masks
        // below clear 0x61 and 0x41 alike.
        if (event.type == KeyPress) {
            keys[symbol] = 1;
        } else if ((symbol >= XK_a && symbol <= XK_z) || (symbol >= XK_A && symbol <= XK_Z)) {
            // A letter is released in both cases: shift may have changed while it was held.
            keys[symbol | 0x20] = 0;
            keys[symbol & ~0x20ul] = 0;
        } else {
            keys[symbol] = 0;
        }
        return;
    }
    case ButtonPress:
    case ButtonRelease:
        if (!_sSystem::g_isUse_Mouse)
            return;
        // Buttons 1 to 5 map to entries 0 to 4, and higher buttons are ignored. The entry is 1
        // after a press and 0 after a release.
        if (event.xbutton.button >= 1 && event.xbutton.button <= 5)
            _sSystem::g_ucX11ButtonTrgList[event.xbutton.button - 1] = event.type == ButtonPress;
        return;
    case ClientMessage:
        if (event.xclient.message_type == Atom(g_Atom_wm_protocols)
            && Atom(event.xclient.data.l[0]) == Atom(g_Atom_wm_delete_window)) {
            std::fputs("get ClientMessage\n", stderr);
            // Closing only changes flags; the window and the connection stay usable until
            // sWinProc_CloseDisplay.
            _sSystem::ulFlags &= ~_sSystem::kFLAG_WINDOW_ACTIVE;
            _sSystem::ulFlags |= _sSystem::kFLAG_ABORTED;
        }
        return;
    default:
        return;
    }
}

bool sWinProc_HandlePendingEvent()
{
    // XNextEvent blocks on an empty queue, so the pending check is what keeps the main loop from
    // stalling here.
    if (!g_pDisplay || !XPending(g_pDisplay))
        return false;
    XEvent event;
    XNextEvent(g_pDisplay, &event);
    sWinProc_HandleEvent(event);
    return true;
}

void sWinProc_SwapBuffers()
{
    if (g_pDisplay && g_hWin)
        glXSwapBuffers(g_pDisplay, g_hWin);
}

void sWinProc_CloseDisplay()
{
    // The hook is removed even when no display was opened, since sWinProc_MakeWindow installs it
    // before trying to open one.
    if (g_errorHookInstalled) {
        XSetErrorHandler(sOldXErrorHandler);
        sOldXErrorHandler = nullptr;
        g_errorHookInstalled = false;
    }
    if (!g_pDisplay)
        return;
    // With this mode the server also frees what the connection still owns, such as the window's
    // colormap, when it closes.
    XSetCloseDownMode(g_pDisplay, DestroyAll);
    if (g_hWin)
        XDestroyWindow(g_pDisplay, g_hWin);
    XFlush(g_pDisplay);
    // Clearing both handles makes later calls to sWinProc_SwapBuffers, sWinProc_HandlePendingEvent
    // and this function do nothing.
    g_hWin = 0;
    XCloseDisplay(g_pDisplay);
    g_pDisplay = nullptr;
}
