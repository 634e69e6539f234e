#include "cabinet/InterfacePointer.h"

#include <X11/Xlib.h>

#include "engine/system/X11proc.h"

bool interfaceQueryWindowPointer(int32_t* x, int32_t* y)
{
    if (!g_pDisplay || !g_hWin)
        return false;
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int winX = 0;
    int winY = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(g_pDisplay, g_hWin, &root, &child, &rootX, &rootY, &winX, &winY, &mask))
        return false; // the pointer is on another screen
    *x = winX;
    *y = winY;
    return true;
}
