#pragma once
// Helpers of the drawing tests: GL state read back from GL itself, pixels, and a plain quad drawn
// with fixed-function GL. The window and its context are opened once by Main.cpp.
#include <GL/gl.h>

#include <cstdint>

namespace gltest {

// The shared window resized (Main.cpp, where the X headers stay): the GL drawable takes its new
// size at the two swaps it makes; the viewport follows. The engine's records of the size are the
// caller's.
void resizeWindow(uint32_t width, uint32_t height);

// The window size the tests run with.
const uint32_t kWindowWidth = 256;
const uint32_t kWindowHeight = 256;

// X errors seen since start-up (the engine's error hook hands them to the tests' handler).
extern int g_xErrors;

inline GLint getInteger(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

inline GLfloat getFloat(GLenum name)
{
    GLfloat value = 0.0f;
    glGetFloatv(name, &value);
    return value;
}

// Drops the errors earlier tests left pending, so that a test's own glGetError check sees only
// its own calls (GL keeps at most one error flag per kind).
inline void clearGlErrors()
{
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

inline bool isEnabled(GLenum capability)
{
    return glIsEnabled(capability) == GL_TRUE;
}

// 0xAARRGGBB of one pixel of the current read buffer (bottom-left origin).
inline uint32_t readPixel(int x, int y)
{
    unsigned char rgba[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return uint32_t(rgba[3]) << 24 | uint32_t(rgba[0]) << 16 | uint32_t(rgba[1]) << 8 | rgba[2];
}

// A quad in normalised device coordinates, in a flat colour, without texturing or depth test.
inline void drawQuad(float x0, float y0, float x1, float y1, uint32_t argb)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4ub(uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24));
    glBegin(GL_QUADS);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    glEnd();
}

} // namespace gltest
