#pragma once
// The drawing window's resize (gltest::resizeWindow of GlTestSupport.h), defined here for the one
// file of a program that opens the window: the drawing tests' main, or a benchmark on their rigs.
// Include it in that file only, after GoogleTest's headers, which the X headers' macros (None,
// Bool) would break.
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstdint>

namespace gltest {

void resizeWindow(uint32_t width, uint32_t height)
{
    Display* display = glXGetCurrentDisplay();
    const GLXDrawable window = glXGetCurrentDrawable();
    if (display != nullptr && window != 0) {
        XResizeWindow(display, window, width, height);
        XSync(display, False);
        // The driver takes the drawable's new size at a swap.
        glXSwapBuffers(display, window);
        glXSwapBuffers(display, window);
    }
    glViewport(0, 0, GLsizei(width), GLsizei(height));
}

} // namespace gltest
