#pragma once
// The program's single X11 window: display connection, visual choice, window or full-screen video
// mode, the engine's X error hook and the event pump of the main loop. X types stay out of this
// header: the X11 side lives in platform/linux/, whose X11procVisual.h has the operations that
// take them. Main thread only.

#include <cstdint>

struct _XDisplay;
struct __GLXcontextRec;

// X connection and window (process-wide).
extern _XDisplay* g_pDisplay;
extern unsigned long g_hWin;
extern __GLXcontextRec* g_hGLContext; // the window's GL context, owned by the primary frame buffer
extern int g_Screen;
extern unsigned long g_hRootWin;
extern int g_ScreenWidth;
extern int g_ScreenHeight;
extern int g_ScreenWidthMM;
extern int g_ScreenHeightMM;
extern int g_Connection;
extern unsigned long g_Atom_wm_protocols;
extern unsigned long g_Atom_wm_delete_window;

// Full-screen bookkeeping.
extern int g_GameModeSizeX;
extern int g_GameModeSizeY;
extern int g_GameModeDepth;
extern int g_GameModeRefresh;
extern bool g_DisplayModeValid;
extern int g_DisplayViewPortX;
extern int g_DisplayViewPortY;
extern int g_DisplayPointerX;
extern int g_DisplayPointerY;

// Opens the display and creates and maps the window (full screen with engine flag 0x40); false on
// failure, with the reason in sWinProc_GetLastError(). The display stays open for shut-down.
bool sWinProc_MakeWindow(uint32_t fsaaSamples);
// Gives up the grabs and restores the desktop mode, viewport and pointer position; returns 1.
int sWinProc_ChangeNormalScreen();
// Gives the window an invisible cursor.
void sWinProc_OffPointerCursor();
// X errors the engine's error hook has seen; a call that raises one failed even when it returned
// success (errors reach the client after the call).
unsigned long sWinProc_GetXErrorCount();
// Of those, the errors of GLX requests and about windows and drawables. Drivers raise others of
// their own while a context switch runs (a software renderer mirroring a pbuffer into the server
// with shared-memory images, which a pbuffer of another depth than the window refuses), and they
// say nothing about the switch.
unsigned long sWinProc_GetXDrawableErrorCount();
// Why the last sWinProc_MakeWindow failed ("" after a success).
const char* sWinProc_GetLastError();

// Main-loop support: takes and handles one pending X event; false when none was pending (or no
// display is open).
bool sWinProc_HandlePendingEvent();
// Swaps the window's buffers (nothing without a window).
void sWinProc_SwapBuffers();
// End of main: restores the X error handler installed before the engine's, destroys the window
// and closes the display.
void sWinProc_CloseDisplay();

// The visual attributes for the current settings, terminated by 0: RGBA, double buffer, 8 bits a
// colour channel, stencil 8 (left out with engine flag 0x80000), depth 24, then sample buffers and
// samples when fsaaSamples is not 0. Returns the number of entries before the 0, or -1
// when capacity is too small.
int sWinProc_BuildVisualAttributes(int* attributes, int capacity, uint32_t fsaaSamples);

// A video mode as the full-screen switch compares it.
struct sWinProc_ModeSize
{
    int hdisplay;
    int vdisplay;
    unsigned int dotclock;
};
// Index of the first mode of that display size, or -1.
int sWinProc_FindMode(const sWinProc_ModeSize* modes, int count, int width, int height);
// Index of the first mode equal in size and dot clock to the desktop mode, or -1.
int sWinProc_FindDesktopMode(const sWinProc_ModeSize* modes, int count,
                             const sWinProc_ModeSize& desktop);
