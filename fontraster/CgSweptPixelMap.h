#pragma once
// The pixel sink the rasteriser writes through: the caller's record, whose first member points
// at its six operations. Pixels are signed indices in the y-up grid of the outline (pixel (i, j)
// spans 64i..64i+64 in x and 64j..64j+64 in y); the converters pass them unclipped, so a sink
// ignores whatever lies outside its own box. The converters learn nothing about pixels except
// through isOn, so a caller clears its map before drawing.
#include <cstdint>

struct tagCgSweptPixelMap;

struct sgSweptPixelMapTable
{
    void (*dt)(tagCgSweptPixelMap* sink);                               // 0, never called here
    void (*pointPixel)(tagCgSweptPixelMap* sink, int32_t x, int32_t y); // 1: current pixel
    void (*skipPixels)(tagCgSweptPixelMap* sink, int32_t n);            // 2: n toward larger x
    void (*setGrayScale)(tagCgSweptPixelMap* sink, uint16_t level);     // 3: 0..4095 (full)
    void (*onPixel)(tagCgSweptPixelMap* sink);                          // 4: fully on
    int32_t (*isOn)(tagCgSweptPixelMap* sink);                          // 5: non-zero: already on
};

enum : uint16_t { kCgGrayFull = 4095 };

struct tagCgSweptPixelMap
{
    const sgSweptPixelMapTable* vt;
};
