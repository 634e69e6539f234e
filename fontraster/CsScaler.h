#pragma once
// Scalers turn an outline in font units (26.6 design units) into one in device pixels (26.6
// pixels) for a number of pixels per em. Every scaler starts its record with tagCsScaler and is
// used through the five slots of its table; the plain scaler here scales linearly, the
// hint-based scaler (fsSHr.h) fits stems to the grid and keeps the plain set-up.
//
//     tagCsScaler scaler;
//     fsScaler_ct(&scaler, 1000);
//     scaler.vt->SetScale(&scaler, tagCsScale{16, 16});
//     scaler.vt->ScaleGlyph(&scaler, &fontUnits, &pixels, nullptr);
//     scaler.vt->dt(&scaler);
#include <cstdint>

struct tagCgOutline;
struct tagCfHint;
struct tagCsScaler;

// Pixels per em, x (horizontal) then y (vertical).
struct tagCsScale
{
    int16_t x;
    int16_t y;
};

// The stem-fitting parameters: grid divisors and an offset added to every fitted coordinate.
struct tagSStemHintParams
{
    int32_t fineStepDivisor;
    int32_t coarseStepDivisor;
    int32_t outputOffset;
};

struct ssScalerTable
{
    void (*dt)(tagCsScaler* scaler);                                                       // 0
    int32_t (*Prepare)(tagCsScaler* scaler);                                               // 1
    int32_t (*ModifyScalingParams)(tagCsScaler* scaler, const tagSStemHintParams* params); // 2
    int32_t (*SetScale)(tagCsScaler* scaler, tagCsScale scale);                            // 3
    // destination null scales source in place; hints null scales without fitting.
    int32_t (*ScaleGlyph)(tagCsScaler* scaler, tagCgOutline* source, tagCgOutline* destination,
                          tagCfHint* hints); // 4
};
extern const ssScalerTable ssScaler;

struct tagCsScaler
{
    const ssScalerTable* vt;
    int16_t unitsPerEm;
    int16_t xPixelsPerEm;
    int16_t yPixelsPerEm;
};

int32_t fsScaler_ct(tagCsScaler* scaler, int16_t unitsPerEm);
void fsScaler_dt(tagCsScaler* scaler);
int32_t fsScalerPrepare(tagCsScaler* scaler);
int32_t fsScalerModifyScalingParams(tagCsScaler* scaler, const tagSStemHintParams* params);
int32_t fsScalerSetScale(tagCsScaler* scaler, tagCsScale scale);
int32_t fsScalerScaleGlyph(tagCsScaler* scaler, tagCgOutline* source, tagCgOutline* destination,
                           tagCfHint* hints);

// ppem * v / unitsPerEm truncated toward zero; the product is taken wide, and a quotient beyond
// 32 bits saturates, so coordinates from a file cannot wrap.
int32_t fsScalerScaleValue(int32_t v, int32_t ppem, int32_t unitsPerEm);
