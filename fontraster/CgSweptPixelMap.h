#pragma once
// The pixel sink the rasteriser writes through: the caller's record, whose first member points
// at its operations. Pixels are signed indices in the y-up grid of the outline (pixel (i, j)
// spans 64i..64i+64 in x and 64j..64j+64 in y); the converters pass them unclipped, so a sink
// ignores whatever lies outside its own box. The converters learn nothing about pixels except
// through isOn, so a caller clears its map before drawing.
//
// Slot 6 is optional. A sink that leaves it null is driven pixel by pixel through slots 1-4. A
// sink that provides it receives instead runs of neighbouring pixels of one row with their
// levels, in the order the per-pixel protocol would set them: a level as setGrayScale would take
// it, kCgGrayFull exactly as onPixel. A level 0 inside a run leaves its pixel as it is, as the
// per-pixel protocol does by not setting it. The single pixels of drop-out control and of the
// one-bit column pass still come through slots 1, 4 and 5.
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
    // 6, or null: pixels x .. x + count - 1 of row y (count > 0) at levels[0 .. count - 1]; the
    // current pixel is left undefined.
    void (*putRun)(tagCgSweptPixelMap* sink, int32_t x, int32_t y, const uint16_t* levels,
                   int32_t count);
};

enum : uint16_t { kCgGrayFull = 4095 };

struct tagCgSweptPixelMap
{
    const sgSweptPixelMapTable* vt;
};
