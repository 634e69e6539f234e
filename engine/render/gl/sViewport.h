#pragma once
// A viewport record as the scene managers keep it: a rectangle with a top-left origin on a surface
// of the given size. GL wants a bottom-left origin; _sRender::setViewport(_sViewport*) converts.
#include <cstdint>

struct _sViewport
{
    uint32_t x = 0;
    uint32_t y = 0; // from the top of the surface
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t targetWidth = -1;  // -1: the window's
    int32_t targetHeight = -1; // -1: the window's
};
