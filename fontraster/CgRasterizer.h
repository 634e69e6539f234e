#pragma once
// The rasteriser's entry point: a scaled outline (26.6 pixels, y up) to pixels through the
// caller's sink, by the grey converter or the one-bit converter with drop-out control,
// optionally slanted and emboldened. The caller's store (a static or dynamic array) holds the
// cells; it is reformatted to 8-byte elements and keeps the ordered cells after the call.
//
//     tagCDynamicArray cells;
//     f_dy_ar_ct(&cells, 8, 1024, 1024, 0);
//     fgRasterizerDraw(&scaled, &cells.base, &sink, kRasterGray, nullptr, nullptr);
#include <cstdint>

struct tagCStaticArray;
struct tagCgOutline;
struct tagCgSweptPixelMap;
struct tagCgItalicBlues;
struct tagCgBoldBlues;

enum : uint32_t {
    kRasterDropOutMask = 3, // one-bit drop-out mode: 1 and 2 as given, 0 and 3 give mode 0
    kRasterGray = 8,
};

// 0; -108 when the store could not grow (nothing is swept then); -1 for an outline with
// coordinates beyond 16384 pixels.
int32_t fgRasterizerDraw(tagCgOutline* outline, tagCStaticArray* store, tagCgSweptPixelMap* sink,
                         uint32_t flags, const tagCgItalicBlues* italic,
                         const tagCgBoldBlues* bold);
