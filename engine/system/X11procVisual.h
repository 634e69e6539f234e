#pragma once
// The window operations that take X types; for the window and GLX files only.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "engine/system/X11proc.h"

// The visual for the current settings (the attribute list of window creation) on the default
// screen, or null; the caller frees it with XFree.
XVisualInfo* fgChooseVisual();
// Creates, describes and maps the window for a visual; returns 1.
int sWinProc_MakeWindowSub(XVisualInfo* visual);
// The full-screen path: switch the video mode, create the window and take the input; false when no
// mode fits or the input cannot be taken.
bool sWinProc_ChangeFullScreen(XVisualInfo* visual);
// The engine's X error hook: hands the error to the handler installed before it.
int sHookXErrorHandler(Display* display, XErrorEvent* event);
// Handles one X event as the main loop does.
void sWinProc_HandleEvent(XEvent& event);
