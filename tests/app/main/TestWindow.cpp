/*
 * Passes a requested window size on to the drawing tests' support code.
 */
#include "tests/app/main/TestWindow.h"

#include "tests/engine/gl/GlTestSupport.h"

namespace appmaintest {

void resizeTestWindow(uint32_t width, uint32_t height)
{
    gltest::resizeWindow(width, height);
}

} // namespace appmaintest
