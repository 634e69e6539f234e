/*
 * Scales a glyph outline by fitting it to the pixel grid with the help of its stem hints.
 * fsSHrScaleGlyph hands over to the plain scaler when there is no stem store or no contiguous
 * outline, and otherwise runs the fitting passes. Rounding steps and standard widths are derived
 * per hint class and cached; a new scale or new parameters drop that cache, and the next fitted
 * glyph rebuilds it. The passes work in one buffer owned by the scaler and reused from glyph to
 * glyph, so a scaler can fit only one glyph at a time.
 */
#include "fontraster/fsSHr.h"

#include "fontraster/CgOutline.h"
#include "fontraster/PIHooks.h"
#include "fontraster/ffSH.h"
#include "fontraster/fsSHrGlyph.h"

#include <cstddef>

const ssScalerTable ssSHScaler = {
    fsSHr_dt, fsSHrPrepare, fsSHrModifyScalingParams, fsSHrSetScale, fsSHrScaleGlyph,
};

// The step is the largest power of two not above value, held between 1 and 64: 40 gives step 32,
// half 16 and mask -32. Only a power of two lets the negated step serve as a bit mask.
void fsSHrRounder_ct(fsSHrRounder* rounder, int32_t value)
{
    if (value >= 64) {
        *rounder = fsSHrRounder{64, 32, -64};
        return;
    }
    if (value <= 0) {
        *rounder = fsSHrRounder{1, 0, -1};
        return;
    }
    int32_t step = 1;
    while (step * 2 <= value)
        step *= 2;
    *rounder = fsSHrRounder{step, step / 2, -step};
}

// Rounds to the nearest multiple of the step, with ties going up for negative values too: at step
// 32, 47 gives 32, 48 gives 64 and -48 gives -32. The sum is 64 bits wide so that adding half
// cannot overflow.
int32_t fsSHrRound(const fsSHrRounder* rounder, int32_t value)
{
    return int32_t((int64_t(value) + rounder->half) & rounder->mask);
}

int32_t fsSHr_ct(fsSHr* scaler, int16_t unitsPerEm, int16_t ascender, const int32_t* zones,
                 int32_t zoneCount)
{
    const int32_t error = fsScaler_ct(&scaler->base, unitsPerEm);
    scaler->base.vt = &ssSHScaler;
    scaler->ascender = ascender;
    // Zones arrive as a flat list of pairs. Classes beyond zoneCount, or all of them when zones is
    // null, get 0, and pairs beyond kSHrZoneMax are ignored.
    for (int32_t c = 0; c < kSHrZoneMax; ++c) {
        const bool given = zones != nullptr && c < zoneCount;
        scaler->zones[c][0] = given ? zones[2 * c] : 0;
        scaler->zones[c][1] = given ? zones[2 * c + 1] : 0;
    }
    scaler->fineStepDivisor = 1;
    scaler->coarseStepDivisor = 1;
    scaler->outputOffset = 0;
    // Scales with the em and rounds up to a multiple of 64: 1000 units give 320, 2048 units give
    // 655 and then 704.
    scaler->nearTolerance = ((int32_t(unitsPerEm) * 320) / 1000 + 63) & ~63;
    scaler->handleLimit = 256;
    scaler->chordChangeLimit = 16;
    scaler->chordDistanceLimit = 256;
    // No real class is -1, so the first fitted glyph computes its class values.
    scaler->cachedClass = -1;
    for (int32_t a = 0; a < 2; ++a) {
        fsSHrRounder_ct(&scaler->coarse[a], 64);
        fsSHrRounder_ct(&scaler->fine[a], 64);
        scaler->standardWidth[a] = 0;
        scaler->roundedStandardWidth[a] = 0;
    }
    scaler->workSize = 0;
    scaler->work = nullptr;
    return error;
}

void fsSHr_dt(tagCsScaler* base)
{
    fsSHr* scaler = reinterpret_cast<fsSHr*>(base);
    PIFree(scaler->work);
    scaler->work = nullptr;
    // Size and pointer are reset together because layOut decides by the size alone whether to
    // allocate.
    scaler->workSize = 0;
}

// Allocates the first buffer ahead of time and keeps one that exists. A failure is not reported
// here: workSize stays 0, so layOut tries again and returns the error itself.
int32_t fsSHrPrepare(tagCsScaler* base)
{
    fsSHr* scaler = reinterpret_cast<fsSHr*>(base);
    if (scaler->work != nullptr)
        return kFgErrNone;
    scaler->work = PIAlloc(kSHrWorkStep);
    if (scaler->work != nullptr)
        scaler->workSize = kSHrWorkStep;
    return kFgErrNone;
}

int32_t fsSHrSetScale(tagCsScaler* base, tagCsScale sizes)
{
    fsScalerSetScale(base, sizes);
    // The rounders and standard widths depend on the pixel sizes, so they are stale even if the
    // next glyph has the same class.
    reinterpret_cast<fsSHr*>(base)->cachedClass = -1;
    return kFgErrNone;
}

int32_t fsSHrModifyScalingParams(tagCsScaler* base, const tagSStemHintParams* params)
{
    fsSHr* scaler = reinterpret_cast<fsSHr*>(base);
    if (params == nullptr)
        return kFgErrNone;
    // Divisors are stored as given; updateClassValues replaces those of 0 or below.
    scaler->fineStepDivisor = params->fineStepDivisor;
    scaler->coarseStepDivisor = params->coarseStepDivisor;
    scaler->outputOffset = params->outputOffset;
    scaler->cachedClass = -1;
    return kFgErrNone;
}

namespace fsshr {

namespace {

// ---- class values and the work buffer

void updateClassValues(fsSHr* s, int32_t hintClass)
{
    // hintClass indexes zones unchecked, so the caller must pass one within the table, as fitGlyph
    // does.
    if (hintClass == s->cachedClass)
        return;
    // Index 0 stands for horizontal stems, which are measured along y, hence the y size comes
    // first.
    const int32_t sizes[2] = {s->base.yPixelsPerEm, s->base.xPixelsPerEm};
    // A divisor of 0 or below from a caller would divide by zero; it means one step a pixel.
    const int32_t coarseDiv = s->coarseStepDivisor > 0 ? s->coarseStepDivisor : 1;
    const int32_t fineDiv = s->fineStepDivisor > 0 ? s->fineStepDivisor : 1;
    for (int32_t a = 0; a < 2; ++a) {
        // At 12 pixels per em a divisor of 1 gives 768 and so step 64, while a divisor of 16 gives
        // 48 and so step 32.
        fsSHrRounder_ct(&s->coarse[a], sizes[a] * 64 / coarseDiv);
        fsSHrRounder_ct(&s->fine[a], sizes[a] * 64 / fineDiv);
        // A zone value of 5120 at 12 pixels and 1000 units per em gives 61, which a fine step of
        // 64 rounds to 64.
        s->standardWidth[a] =
            s->base.unitsPerEm != 0
                ? saturate(int64_t(sizes[a]) * s->zones[hintClass][a] / s->base.unitsPerEm)
                : 0;
        s->roundedStandardWidth[a] = fsSHrRound(&s->fine[a], s->standardWidth[a]);
    }
    s->cachedClass = hintClass;
}

// Rounds up to a multiple of 8, so 13 becomes 16, which keeps the section that follows aligned for
// its type.
size_t alignUp(size_t v)
{
    return (v + 7) & ~size_t(7);
}

// Cuts the buffer into contours, stems, order bytes and points, in that order. The pointers set in
// g hold only until the next call, which may free the buffer or clear it for another glyph.
int32_t layOut(Glyph& g)
{
    fsSHr* s = g.scaler;
    const size_t contourBytes = alignUp(sizeof(Contour) * g.contourCount);
    const size_t stemBytes = alignUp(sizeof(Stem) * (g.stemCount[0] + g.stemCount[1]));
    // The 4 extra bytes also keep the total above 0 for an empty glyph, so a missing buffer is
    // always allocated.
    const size_t orderBytes = alignUp(size_t(g.stemCount[0] + g.stemCount[1] + 4));
    const size_t pointBytes = sizeof(Point) * size_t(g.pointCount);
    const size_t needed = contourBytes + stemBytes + orderBytes + pointBytes;
    // The size is kept in 32 bits; an outline needing more cannot be worked on.
    if (needed > size_t(INT32_MAX) - kSHrWorkStep)
        return kFgErrNoMemory;
    if (size_t(s->workSize) < needed) {
        // The old content is not needed, so it is freed before the larger block is requested. Size
        // 0 then stays correct if that request fails.
        PIFree(s->work);
        s->workSize = 0;
        // Growing in whole steps spares a new allocation for each slightly larger glyph. The limit
        // above leaves room for this rounding within 32 bits.
        const size_t grown = (needed + kSHrWorkStep - 1) / kSHrWorkStep * kSHrWorkStep;
        s->work = PIAlloc(grown);
        if (s->work == nullptr)
            return kFgErrNoMemory;
        s->workSize = int32_t(grown);
    }
    uint8_t* w = static_cast<uint8_t*>(s->work);
    // The buffer still holds the last glyph's data, and the passes must start from zeroed records.
    PIBlockSet(w, 0, uint32_t(needed));
    g.contours = reinterpret_cast<Contour*>(w);
    w += contourBytes;
    g.stems[0] = reinterpret_cast<Stem*>(w);
    g.stems[1] = g.stems[0] + g.stemCount[0];
    w += stemBytes;
    g.order[0] = w;
    g.order[1] = w + g.stemCount[0];
    w += orderBytes;
    g.points = reinterpret_cast<Point*>(w);
    return kFgErrNone;
}

// Fits a glyph with its stems, in the order of the passes: classify the points against the
// stems, fit the stems, place every point by the edges it is on or between, fit the curves.
int32_t fitGlyph(fsSHr* s, tagCgOutline* outline, tagCgOutline* output, ffSH* store)
{
    // A class outside the zone table (a store filled by hand) falls back to class 0.
    const int32_t hintClass =
        store->hintClass >= 0 && store->hintClass < kSHrZoneMax ? store->hintClass : 0;
    updateClassValues(s, hintClass);

    Glyph g{};
    g.scaler = s;
    g.outline = outline;
    g.hints = store;
    g.contourCount =
        outline->contourCount < kOutlineMaxContours ? outline->contourCount : kOutlineMaxContours;
    // The point total has to be known before layOut, which sizes the buffer by it.
    for (uint32_t c = 0; c < g.contourCount; ++c)
        g.pointCount += fgOutSize(outline, c);
    const int32_t h = store->horizontalCount < 0 ? 0 : store->horizontalCount;
    const int32_t v = store->verticalCount < 0 ? 0 : store->verticalCount;
    // Horizontal stems have first claim on the kStemMax places: counts of 40 and 40 become 40 and
    // 24.
    g.stemCount[0] = h < kStemMax ? h : kStemMax;
    g.stemCount[1] = v < kStemMax - g.stemCount[0] ? v : kStemMax - g.stemCount[0];
    g.size[0] = s->base.yPixelsPerEm;
    g.size[1] = s->base.xPixelsPerEm;
    g.upem = s->base.unitsPerEm;

    // A failure here leaves both outline and output untouched.
    int32_t error = layOut(g);
    if (error != kFgErrNone)
        return error;
    buildStems(g);
    buildPoints(g);
    if (output != nullptr) {
        error = copyOutline(outline, output);
        if (error != kFgErrNone)
            return error;
    }
    for (int32_t a = 0; a < 2; ++a)
        attachDirect(g, a);
    for (int32_t a = 0; a < 2; ++a) {
        defineEndoSkeletons(g, a);
        findExoSkeletons(g, a);
    }
    // Each loop completes its passes for both axes before the next begins, so points are placed
    // only once the stems of both directions are fitted.
    for (int32_t a = 0; a < 2; ++a) {
        fitHint(g, a);
        interpolateSetUp(g, a);
        findLimitStems(g, a);
    }
    for (uint32_t i = 0; i < g.pointCount; ++i)
        for (int32_t a = 0; a < 2; ++a)
            placePoint(g, a, g.points[i]);
    writeOut(g, output != nullptr ? output : outline);
    return kFgErrNone;
}

} // namespace

} // namespace fsshr

// An outline without contours skips the contiguity test and still goes through fitGlyph.
int32_t fsSHrScaleGlyph(tagCsScaler* base, tagCgOutline* outline, tagCgOutline* output,
                        tagCfHint* hints)
{
    fsSHr* s = reinterpret_cast<fsSHr*>(base);
    ffSH* store = ffSHFromHint(hints);
    if (store == nullptr)
        return fsScalerScaleGlyph(base, outline, output, nullptr);
    // The converters and this pass walk contours as contiguous runs.
    if (outline->contourCount > 0 && fgOutGetArray(outline, 0) == nullptr)
        return fsScalerScaleGlyph(base, outline, output, nullptr);

    return fsshr::fitGlyph(s, outline, output, store);
}
