#include "fontraster/CsScaler.h"

#include "fontraster/CgOutline.h"
#include "fontraster/PIHooks.h"

const ssScalerTable ssScaler = {
    fsScaler_dt, fsScalerPrepare, fsScalerModifyScalingParams, fsScalerSetScale, fsScalerScaleGlyph,
};

int32_t fsScaler_ct(tagCsScaler* scaler, int16_t unitsPerEm)
{
    scaler->vt = &ssScaler;
    scaler->unitsPerEm = unitsPerEm;
    scaler->xPixelsPerEm = 0;
    scaler->yPixelsPerEm = 0;
    return kFgErrNone;
}

void fsScaler_dt(tagCsScaler*) {}

int32_t fsScalerPrepare(tagCsScaler*)
{
    return kFgErrNone;
}

int32_t fsScalerModifyScalingParams(tagCsScaler*, const tagSStemHintParams*)
{
    return kFgErrNone;
}

int32_t fsScalerSetScale(tagCsScaler* scaler, tagCsScale scale)
{
    scaler->xPixelsPerEm = scale.x;
    scaler->yPixelsPerEm = scale.y;
    return kFgErrNone;
}

int32_t fsScalerScaleValue(int32_t v, int32_t ppem, int32_t unitsPerEm)
{
    // A font record with units per em 0 would divide by zero; such a scale has no size.
    if (unitsPerEm == 0)
        return 0;
    const int64_t q = int64_t(ppem) * v / unitsPerEm; // truncates toward zero
    if (q > INT32_MAX)
        return INT32_MAX;
    if (q < INT32_MIN)
        return INT32_MIN;
    return int32_t(q);
}

namespace {

__extension__ typedef unsigned __int128 tagScaleWide;

// fsScalerScaleValue's quotient by multiplication: the 64-bit division it takes for every
// coordinate costs more than the rest of the scaling. With |ppem * v| < 2^47 and |units| <= 2^15,
// m = ceil(2^64 / |units|) makes (|ppem * v| * m) >> 64 the exact truncated quotient: the excess
// of m adds less than 2^-17 to a quotient whose fraction is at most 1 - 2^-15.
struct tagScaleDivisor
{
    uint64_t reciprocal; // 0 for |units| 1
    int32_t units;
};

tagScaleDivisor scaleDivisorOf(int32_t units)
{
    const uint64_t magnitude = units < 0 ? uint64_t(-int64_t(units)) : uint64_t(units);
    return tagScaleDivisor{magnitude > 1 ? UINT64_MAX / magnitude + 1 : 0, units};
}

int32_t scaleDivided(const tagScaleDivisor& d, int32_t v, int32_t ppem)
{
    if (d.units == 0)
        return 0;
    const int64_t n = int64_t(ppem) * v;
    const uint64_t magnitude = n < 0 ? uint64_t(-n) : uint64_t(n);
    const uint64_t q =
        d.reciprocal != 0 ? uint64_t((tagScaleWide(magnitude) * d.reciprocal) >> 64) : magnitude;
    const int64_t signedQ = (n < 0) != (d.units < 0) ? -int64_t(q) : int64_t(q);
    if (signedQ > INT32_MAX)
        return INT32_MAX;
    if (signedQ < INT32_MIN)
        return INT32_MIN;
    return int32_t(signedQ);
}

void scalePlainPoint(const tagCsScaler* scaler, const tagScaleDivisor& d, tagCgPoint* p)
{
    const int32_t sx = scaler->xPixelsPerEm;
    const int32_t sy = scaler->yPixelsPerEm;
    switch (p->type) {
    case kGlPtCubic:
        p->c2x = scaleDivided(d, p->c2x, sx);
        p->c2y = scaleDivided(d, p->c2y, sy);
        [[fallthrough]];
    case kGlPtQuadratic:
        p->c1x = scaleDivided(d, p->c1x, sx);
        p->c1y = scaleDivided(d, p->c1y, sy);
        [[fallthrough]];
    case kGlPtMove:
    case kGlPtLine:
        p->x = scaleDivided(d, p->x, sx);
        p->y = scaleDivided(d, p->y, sy);
        break;
    default: // no segment: nothing to scale
        break;
    }
}

} // namespace

int32_t fsScalerScaleGlyph(tagCsScaler* scaler, tagCgOutline* source, tagCgOutline* destination,
                           tagCfHint*)
{
    const tagScaleDivisor divisor = scaleDivisorOf(scaler->unitsPerEm);
    if (destination == nullptr) {
        for (uint32_t c = 0; c < source->contourCount; ++c) {
            const uint32_t n = fgOutSize(source, c);
            if (n == 0)
                continue;
            if (tagCgPoint* points = fgOutGetArray(source, c)) {
                for (uint32_t i = 0; i < n; ++i)
                    scalePlainPoint(scaler, divisor, &points[i]);
                continue;
            }
            tagCgOutlineCursor cursor;
            fgOutBegin(source, c, &cursor);
            for (uint32_t i = 0; i < n; ++i) {
                scalePlainPoint(scaler, divisor, fgOutAt(source, &cursor));
                fgOutSeek(source, &cursor, 1);
            }
        }
        return kFgErrNone;
    }

    fgOutClear(destination);
    int32_t status = kFgErrNone;
    for (uint32_t c = 0; c < source->contourCount; ++c) {
        const int32_t target = fgOutAddContour(destination);
        const uint32_t n = fgOutSize(source, c);
        if (n == 0)
            continue;
        // A whole contour at once where both stores allow it: the reservation never grows the
        // destination, so the source stays where it is.
        const tagCgPoint* from = fgOutGetArray(source, c);
        if (tagCgPoint* to = from && target >= 0
                                 ? fgOutReservePoints(destination, uint32_t(target), n)
                                 : nullptr) {
            for (uint32_t i = 0; i < n; ++i) {
                to[i] = from[i];
                scalePlainPoint(scaler, divisor, &to[i]);
            }
            continue;
        }
        tagCgOutlineCursor cursor;
        fgOutBegin(source, c, &cursor);
        for (uint32_t i = 0; i < n; ++i) {
            // Copied before the insert: growing the destination may not move the source, but
            // the same outline given twice would.
            tagCgPoint point = *fgOutAt(source, &cursor);
            fgOutSeek(source, &cursor, 1);
            scalePlainPoint(scaler, divisor, &point);
            // A refused contour index (beyond 72) fails here with -1, as the store answers.
            status = fgOutInsertPoint(destination, uint32_t(target), 0xFFFFFFFF, &point, nullptr);
            if (status != kFgErrNone)
                break; // the rest of this contour is skipped
        }
    }
    return status;
}
