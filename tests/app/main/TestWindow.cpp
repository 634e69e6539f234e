#include "tests/app/main/TestWindow.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

namespace appmaintest {

void resizeTestWindow(uint32_t width, uint32_t height)
{
    Display* display = glXGetCurrentDisplay();
    const GLXDrawable window = glXGetCurrentDrawable();
    if (display == nullptr || window == 0)
        return;
    XResizeWindow(display, window, width, height);
    XSync(display, False);
    // The driver takes the drawable's new size at a swap.
    glXSwapBuffers(display, window);
    glXSwapBuffers(display, window);
    glViewport(0, 0, GLsizei(width), GLsizei(height));
}

} // namespace appmaintest
