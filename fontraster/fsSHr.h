#pragma once
// The hint-based scaler: scales a glyph outline to 26.6 pixels and, given the glyph's stem-hint
// store, fits it to the grid. Stem edges land on the coarse grid, stem widths are rounded on the
// fine grid and snap to the standard width of the glyph's hint class, stems that touch or share
// an edge in font units keep doing so, no stem gets narrower than one fine step, and every other
// point moves with the fitted edges around it. Axis 0 is vertical (y, horizontal stems, the
// vertical size), axis 1 horizontal (x, vertical stems, the horizontal size).
//
//     tagCsScaler* s = ...PIAlloc(sizeof(fsSHr))...; fsSHr_ct((fsSHr*)s, 1000, 800, zones, 16);
//     s->vt->Prepare(s);
//     tagSStemHintParams params{64, 32, 16};
//     s->vt->ModifyScalingParams(s, &params);
//     s->vt->SetScale(s, tagCsScale{24, 24});
//     s->vt->ScaleGlyph(s, &outline, &fitted, &stems.base);   // stems: an ffSH
#include "fontraster/CsScaler.h"

#include <cstdint>

enum : int32_t {
    kSHrZoneMax = 256,
    kSHrWorkStep = 20480, // the work buffer grows in steps of this many bytes
};

extern const ssScalerTable ssSHScaler;

// Rounding to a power-of-two step: (x + half) & mask.
struct fsSHrRounder
{
    int32_t step;
    int32_t half;
    int32_t mask;
};

struct fsSHr
{
    tagCsScaler base; // units per em; x (horizontal) and y (vertical) pixels per em
    int16_t ascender;
    int32_t zones[kSHrZoneMax][2]; // standard stem width per class: axis 0, axis 1 (26.6 units)
    int32_t fineStepDivisor;       // parameter 1
    int32_t coarseStepDivisor;     // parameter 2
    int32_t outputOffset;          // parameter 3
    int32_t nearTolerance;         // font units x 64
    int32_t handleLimit;           // squared length, 1/64 pixels
    int32_t chordChangeLimit;
    int32_t chordDistanceLimit;
    int32_t cachedClass; // -1: the per-axis values below are stale
    fsSHrRounder coarse[2];
    fsSHrRounder fine[2];
    int32_t standardWidth[2];        // 1/64 pixels
    int32_t roundedStandardWidth[2]; // standardWidth rounded with the fine rounder
    int32_t workSize;
    void* work;
};

// zones: zoneCount pairs {axis 0, axis 1} in font units x 64 (at most 256 are kept).
int32_t fsSHr_ct(fsSHr* scaler, int16_t unitsPerEm, int16_t ascender, const int32_t* zones,
                 int32_t zoneCount);
void fsSHr_dt(tagCsScaler* scaler);
int32_t fsSHrPrepare(tagCsScaler* scaler);
int32_t fsSHrModifyScalingParams(tagCsScaler* scaler, const tagSStemHintParams* params);
int32_t fsSHrSetScale(tagCsScaler* scaler, tagCsScale sizes);
// output null fits in place; hints null (or not a stem-hint store) scales plainly.
int32_t fsSHrScaleGlyph(tagCsScaler* scaler, tagCgOutline* outline, tagCgOutline* output,
                        tagCfHint* hints);
void fsSHrRounder_ct(fsSHrRounder* rounder, int32_t value);
int32_t fsSHrRound(const fsSHrRounder* rounder, int32_t value);
