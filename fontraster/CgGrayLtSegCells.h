#pragma once
// The grey converter: exact area coverage to 1/64 pixel, levels 0..4095 through the sink. Render
// cuts every edge of the flattened, modified outline into pieces inside one pixel and records per
// pixel the signed height of its pieces (cover) and the area between them and the pixel's left
// side (area); Sweep orders the cells and accumulates cover along each row. Non-zero winding with
// saturation: holes must run against their outer contour.
#include "fontraster/CgSegCells.h"

#include <cstdint>

struct tagCgItalicBlues;
struct tagCgBoldBlues;

extern const sgSegCellsTable sgGrayLtSegCells;

struct tagCgGrayLtSegCells
{
    tagCgSegCells base;
    const tagCgItalicBlues* italic; // or null
    const tagCgBoldBlues* bold;     // or null
};

// A grey cell; several may carry one key, the Sweep adds them up (the 16-bit sums wrap).
struct tagCgGrayLtCell
{
    int16_t pixel;
    int16_t line;
    int16_t cover; // sum of piece heights, 1/64 pixel, up positive
    int16_t area;  // sum of ((fx1 + fx2) * (fy2 - fy1)) >> 1
};
static_assert(sizeof(tagCgGrayLtCell) == 8, "the 8-byte cell of the store");

// The working record of one Render pass.
struct tagCgGrayLtRenderer
{
    tagCgRenderer base;
    // Contributions to one pixel merge here before they reach the store.
    int32_t pendingPixel;
    int32_t pendingLine;
    int32_t pendingCover;
    int32_t pendingArea;
    uint8_t pendingInUse;
    // The row piece being rasterised: x in 26.6, y inside the row (0..64).
    int32_t line;
    int32_t startX;
    int32_t endX;
    int32_t startY;
    int32_t endY;
    tagCgGrayLtSegCells* cells;
};

void fgGrayLtSCel_ct(tagCgGrayLtSegCells* cells, tagCStaticArray* store,
                     const tagCgItalicBlues* italic, const tagCgBoldBlues* bold);
int32_t fgGrayLtSCelRender(tagCgSegCells* cells, tagCgOutline* outline, tagCgRenBounds* bounds);
void fgGrayLtSCelSweep(tagCgSegCells* cells, tagCgSweptPixelMap* sink);
void fgGrayLtSCelSwap(tagCgSegCells* cells, void* a, void* b);
// -1 without contiguous storage (the base ordering then ran), else 0.
int32_t fgGrayLtSCelQSort(tagCgSegCells* cells);
void fgGrayLtSCelRecordSegmentCell(tagCgGrayLtSegCells* cells, const tagCgGrayLtCell* cell);

tagCgRenderer* fgGrayLtRen_ct(tagCgGrayLtRenderer* renderer, tagCgGrayLtSegCells* cells);
// 0, -108 when the store could not grow, -1 for an outline beyond the coordinate limit.
int32_t fgGrayLtRenRender(tagCgGrayLtRenderer* renderer, tagCgOutline* outline,
                          tagCgGrayLtSegCells* cells, tagCgRenBounds* bounds,
                          const tagCgItalicBlues* italic, const tagCgBoldBlues* bold);
void fgGrayLtRenRenderLine(tagCgGrayLtRenderer* renderer, int32_t x1, int32_t y1, int32_t x2,
                           int32_t y2);
// The row piece in the work fields; flush appends what it leaves pending (not after a vertical
// piece).
void fgGrayLtRenRenderSubLine(tagCgGrayLtRenderer* renderer, uint8_t flush);
