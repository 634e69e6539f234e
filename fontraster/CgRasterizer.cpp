/*
 * Turns an outline into swept pixels: the caller's store is reformatted, one converter is built on
 * it, and Render, Sweep and dt are then called through that converter's table.
 */
#include "fontraster/CgRasterizer.h"

#include "fontraster/CArray.h"
#include "fontraster/CgGrayLtSegCells.h"
#include "fontraster/CgMonoSegCells.h"
#include "fontraster/PIHooks.h"

int32_t fgRasterizerDraw(tagCgOutline* outline, tagCStaticArray* store, tagCgSweptPixelMap* sink,
                         uint32_t flags, const tagCgItalicBlues* italic, const tagCgBoldBlues* bold)
{
    tagCArray* array = &store->base;
    const int32_t formatted = array->vt->format(array, 8);
    if (formatted != kFgErrNone)
        return formatted;
    // Both records are small enough to sit side by side; only one is built.
    tagCgGrayLtSegCells grey;
    tagCgMonoSegCells mono;
    tagCgSegCells* cells;
    // The grey flag wins: drop-out bits set beside it are ignored.
    if (flags & kRasterGray) {
        fgGrayLtSCel_ct(&grey, store, italic, bold);
        cells = &grey.base;
    } else {
        const uint32_t mode = flags & kRasterDropOutMask;
        fgMonSCel_ct(&mono, store, mode == 3 ? 0 : static_cast<int32_t>(mode), italic, bold);
        cells = &mono.base;
    }
    const int32_t status = cells->vt->Render(cells, outline, nullptr);
    // Sweep depends on a completed Render, so a failure sends nothing to the sink; dt runs either
    // way.
    if (status == kFgErrNone)
        cells->vt->Sweep(cells, sink);
    cells->vt->dt(cells);
    return status;
}
