#pragma once
// The window operations that take X types; for the X11 and GLX code of the platform folders only.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/xf86vmode.h>

#include "engine/system/X11proc.h"

// The visual for the current settings (the attribute list of window creation) on the default
// screen, or null; the caller frees it with XFree.
XVisualInfo* fgChooseVisual(uint32_t fsaaSamples);
// Creates, describes and maps the window for a visual; returns 1.
int sWinProc_MakeWindowSub(XVisualInfo* visual);
// The full-screen path: find the mode, choose the visual, switch the mode, create the window and
// take the input; false when no mode or visual fits or the input cannot be taken.
bool sWinProc_ChangeFullScreen(uint32_t fsaaSamples);
// The engine's X error hook: hands the error to the handler installed before it.
int sHookXErrorHandler(Display* display, XErrorEvent* event);
// Handles one X event as the main loop does.
void sWinProc_HandleEvent(XEvent& event);

// The video-mode calls of the full-screen switch and of the return to the desktop mode. They are
// the XF86VidMode library's; a test program may put its own in their place to offer video modes
// where its X server has no video-mode extension. Lists and mode lines they return are freed
// with XFree, as the library's are.
struct sWinProc_VideoModeCalls
{
    Bool (*queryExtension)(Display* display, int* eventBase, int* errorBase);
    Bool (*getViewPort)(Display* display, int screen, int* x, int* y);
    Bool (*getModeLine)(Display* display, int screen, int* dotclock, XF86VidModeModeLine* line);
    Bool (*getAllModeLines)(Display* display, int screen, int* count, XF86VidModeModeInfo*** modes);
    Bool (*switchToMode)(Display* display, int screen, XF86VidModeModeInfo* mode);
    Bool (*setViewPort)(Display* display, int screen, int x, int y);
};
extern sWinProc_VideoModeCalls g_sWinProcVideoModeCalls;
