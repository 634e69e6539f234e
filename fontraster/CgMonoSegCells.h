#pragma once
// The one-bit converter. Render records a crossing cell wherever an edge of the flattened,
// slanted outline crosses the centre line of a pixel row (horizontal scan) or of a pixel column
// (vertical scan), and marks pairs of crossings that form a stub, the tip of a spike thinner than
// a pixel. Sweep orders the cells and sets every pixel whose centre lies inside (non-zero
// winding), completes the ends of vertical runs, and with drop-out control sets one pixel
// beside each gap that holds no pixel centre, so thin strokes do not vanish.
#include "fontraster/CgSegCells.h"

#include <cstdint>

struct tagCgItalicBlues;
struct tagCgBoldBlues;
struct tagCgSweptPixelMap;

extern const sgSegCellsTable sgMonoSegCells;

enum : uint16_t {
    kMonoCellHorizontal = 0x8000, // a row centre line crossed: pixel is x, line is y
    kMonoCellStub = 0x0001,
};
enum : int32_t { kMonoPixelBufferEntries = 64 };

// A crossing cell. For vertical-scan cells pixel is the row and line the column.
struct tagCgMonoCell
{
    int16_t pixel;
    int16_t line;
    int8_t frac; // 0..63 inside the pixel
    int8_t dir;  // +1 toward larger scan coordinate, -1 toward smaller
    uint16_t flags;
};
static_assert(sizeof(tagCgMonoCell) == 8, "the 8-byte cell of the store");

struct tagCgMonoPixelEntry
{
    int8_t frac;
    int8_t dir;
    uint16_t flags;
};

struct tagCgMonoSegCells
{
    tagCgSegCells base;
    int32_t horizontalCount; // set by the Sweep's partition
    const tagCgItalicBlues* italic;
    const tagCgBoldBlues* bold; // used by the Sweep only
    uint8_t dropOutControl;     // 1: gaps that hold no pixel centre get a pixel
    uint8_t stubHandling;       // 1: stubs are marked and get no drop-out pixel
    tagCgMonoPixelEntry buffer[kMonoPixelBufferEntries]; // one pixel's crossings in the Sweep
};

struct tagCgMonoRenderer
{
    tagCgRenderer base;
    uint8_t stubMarking;
};

// What Render keeps per scan direction.
struct tagCgMonoLineState
{
    tagCStaticArray* store;
    int32_t count;        // crossings made since Render began, stored or not
    int32_t contourFirst; // store index of the contour's first cell; -1 before it
    int32_t last;         // store index of the last cell appended
    tagCgMonoCell lastCell;
    uint16_t newCellFlags; // kMonoCellHorizontal or 0
};

// mode: 0 drop-out control without stub handling, 1 both, 2 neither (3 as 1).
void fgMonSCel_ct(tagCgMonoSegCells* cells, tagCStaticArray* store, int32_t mode,
                  const tagCgItalicBlues* italic, const tagCgBoldBlues* bold);
int32_t fgMonSCelRender(tagCgSegCells* cells, tagCgOutline* outline, tagCgRenBounds* bounds);
void fgMonSCelSwap(tagCgSegCells* cells, void* a, void* b);

void fgMonRen_ct(tagCgMonoRenderer* renderer, uint8_t stubFlag);
// 0, -108 when the store could not grow, -1 for an outline beyond the coordinate limit.
int32_t fgMonRenRender(tagCgMonoRenderer* renderer, tagCgOutline* outline, tagCgMonoSegCells* cells,
                       tagCgRenBounds* bounds, const tagCgItalicBlues* italic);
// The crossings of one piece; b is the scan axis, a the axis along the centre lines.
void fgMonRenRenderLine(tagCgMonoRenderer* renderer, int32_t a0, int32_t b0, int32_t a1, int32_t b1,
                        uint8_t checkStub, tagCgMonoLineState* state);
bool fgMonRenIsStub(const tagCgMonoCell* a, const tagCgMonoCell* b);

// The Sweep (CgMonoSweep.cpp).
void fgMonSCelSweep(tagCgSegCells* cells, tagCgSweptPixelMap* sink);
void fgMonSCelQSort(tagCgMonoSegCells* cells);
// false without contiguous storage or when the range stack filled (the range is then partly
// ordered and the base ordering takes over).
bool fgMonSCelQSort_int(tagCgMonoSegCells* cells, tagCStaticArray* store, uint32_t first,
                        uint32_t count);
void fgMonSCelSweep_int(tagCgMonoSegCells* cells, tagCgSweptPixelMap* sink, uint8_t horizontal,
                        tagCStaticArray* store, uint32_t first, int32_t count);
// Sets the lower of pixels q-1 and q of a scan line unless one of them is on.
void fgMonSCelControlDrop_out(tagCgMonoSegCells* cells, tagCgSweptPixelMap* sink,
                              uint8_t horizontal, int32_t q, int32_t line);
