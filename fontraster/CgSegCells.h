#pragma once
// The rasteriser's common ground: segment cells (the object a converter works on, five slots),
// the renderer base (bounding box and the curve stacks of one Render pass), the base ordering of
// cells by key, and the export of a contour as a flattened polyline.
//
// A cell is 8 bytes in a caller's store (a static or dynamic array): word 0 is the key, pixel in
// the low signed 16-bit half and scan line in the high half, so that read as a signed 32-bit
// integer it orders cells by line and then pixel once the pixels are biased non-negative; word 1
// belongs to the converter. Coordinates are 26.6 with y up; pixel index = coordinate >> 6.
#include <cstdint>

struct tagCArray;
struct tagCStaticArray;
struct tagCgOutline;
struct tagCgSegCells;
struct tagCgSweptPixelMap;

// An optional record a Render pass fills with the box of the pieces it rasterised.
struct tagCgRenBounds
{
    int16_t top;    // largest row boundary reached, rounded up
    int16_t left;   // smallest column, rounded down
    int16_t bottom; // smallest row, rounded down
    int16_t right;  // largest column boundary, rounded up
};

struct sgSegCellsTable
{
    void (*dt)(tagCgSegCells* cells);                                                       // 0
    int32_t (*Render)(tagCgSegCells* cells, tagCgOutline* outline, tagCgRenBounds* bounds); // 1
    void (*Sweep)(tagCgSegCells* cells, tagCgSweptPixelMap* sink);                          // 2
    // first and last are store indices of a run of cells with one key.
    void (*SortInPixel)(tagCgSegCells* cells, tagCStaticArray* store, uint32_t first,
                        uint32_t last);                   // 3
    void (*Swap)(tagCgSegCells* cells, void* a, void* b); // 4
};
extern const sgSegCellsTable sgSegCells;

struct tagCgSegCells
{
    const sgSegCellsTable* vt;
    tagCStaticArray* store; // the caller's; keeps the ordered cells after a draw
    int32_t elementSize;    // 4 in the base, 8 in both converters
};

void fgSgCell_ct(tagCgSegCells* cells, tagCStaticArray* store);
void fgSgCell_dt(tagCgSegCells* cells);
int32_t fgSgCellRender(tagCgSegCells* cells, tagCgOutline* outline, tagCgRenBounds* bounds); // -1
void fgSgCellSweep(tagCgSegCells* cells, tagCgSweptPixelMap* sink);
void fgSgCellSortInPixel(tagCgSegCells* cells, tagCStaticArray* store, uint32_t first,
                         uint32_t last);
void fgSgCellSwap(tagCgSegCells* cells, void* a, void* b); // the first 4 bytes

// Binary partitioning of the key values, exchanging through slot 4 and handing each run of equal
// keys to slot 3. The whole store, or count elements from first.
void fgSgCellSort(tagCgSegCells* cells);
void fgSgCellSort_int(tagCgSegCells* cells, tagCStaticArray* store, uint32_t first, uint32_t count);

// Renderer base.

struct tagCgRenderer;
struct sgRendererTable
{
    void (*dt)(tagCgRenderer* renderer); // 0
};
extern const sgRendererTable sgRenderer;

struct tagCgRenPoint
{
    int32_t x;
    int32_t y;
};

enum : int32_t {
    kRenCurveStackPoints = 192,
    kRenLevelStackEntries = 64,
    kRenSubdivisionDepth = 5, // a curve gives at most 32 pieces
    // Outline coordinates beyond 16384 pixels are refused (-1): with the italic shift and the
    // bold strength added they would leave the 16-bit pixel range of the cell key and wrap.
    kRenCoordinateLimit = 1 << 20,
    kRenStrengthLimit = 1 << 18,
};

struct tagCgRenderer
{
    const sgRendererTable* vt;
    tagCgRenPoint curve[kRenCurveStackPoints]; // pending curve halves
    int16_t levels[kRenLevelStackEntries];     // their parameter marks
    tagCgRenBounds box;                        // empty: -32768, 32767, 32767, -32768
    int32_t depth;
};

tagCgRenderer* fgRen_ct(tagCgRenderer* renderer);
void fgRen_dt(tagCgRenderer* renderer);
void fgRenRecordBounds(tagCgRenderer* renderer, const tagCgRenPoint* point);

// The flattened polyline of one contour as 8-byte (x, y) elements of points (cleared first).
// 0, -1 for a contour that does not exist, or -108 when points could not grow.
int32_t fgRenComputeSegments(tagCgRenderer* renderer, tagCgOutline* outline, uint32_t contour,
                             tagCArray* points);
