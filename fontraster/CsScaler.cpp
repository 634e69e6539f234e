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

void scalePlainPoint(const tagCsScaler* scaler, tagCgPoint* p)
{
    const int32_t upem = scaler->unitsPerEm;
    const int32_t sx = scaler->xPixelsPerEm;
    const int32_t sy = scaler->yPixelsPerEm;
    switch (p->type) {
    case kGlPtCubic:
        p->c2x = fsScalerScaleValue(p->c2x, sx, upem);
        p->c2y = fsScalerScaleValue(p->c2y, sy, upem);
        [[fallthrough]];
    case kGlPtQuadratic:
        p->c1x = fsScalerScaleValue(p->c1x, sx, upem);
        p->c1y = fsScalerScaleValue(p->c1y, sy, upem);
        [[fallthrough]];
    case kGlPtMove:
    case kGlPtLine:
        p->x = fsScalerScaleValue(p->x, sx, upem);
        p->y = fsScalerScaleValue(p->y, sy, upem);
        break;
    default: // no segment: nothing to scale
        break;
    }
}

} // namespace

int32_t fsScalerScaleGlyph(tagCsScaler* scaler, tagCgOutline* source, tagCgOutline* destination,
                           tagCfHint*)
{
    if (destination == nullptr) {
        for (uint32_t c = 0; c < source->contourCount; ++c) {
            const uint32_t n = fgOutSize(source, c);
            if (n == 0)
                continue;
            tagCgOutlineCursor cursor;
            fgOutBegin(source, c, &cursor);
            for (uint32_t i = 0; i < n; ++i) {
                scalePlainPoint(scaler, fgOutAt(source, &cursor));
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
        tagCgOutlineCursor from;
        fgOutBegin(source, c, &from);
        for (uint32_t i = 0; i < n; ++i) {
            // Copied before the insert: growing the destination may not move the source, but
            // the same outline given twice would.
            const tagCgPoint point = *fgOutAt(source, &from);
            fgOutSeek(source, &from, 1);
            tagCgOutlineCursor to;
            // A refused contour index (beyond 72) fails here with -1, as the store answers.
            status = fgOutInsertPoint(destination, uint32_t(target), 0xFFFFFFFF, &point, &to);
            if (status != kFgErrNone)
                break; // the rest of this contour is skipped
            scalePlainPoint(scaler, fgOutAt(destination, &to));
        }
    }
    return status;
}
