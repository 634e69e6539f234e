#pragma once
// The synthetic italic and bold modifiers. The caller builds them on its stack and hands them to
// fgRasterizerDraw; the converters apply them to each straight piece as they rasterise it, so
// the outline is never changed and curves are flattened upright.
//
//     tagCgItalicBlues italic;
//     fgiBlue_ct(&italic, 2);                 // 15 degrees
//     tagCgBoldBlues bold;
//     fgBBlue_ct(&bold, 24);                  // strength 23 units
//     fgRasterizerDraw(&outline, &store, &sink, 9, &italic, &bold);
#include <cstdint>

struct tagCgItalicBlues;
struct tagCgBoldBlues;

struct sgItalicBluesTable
{
    void (*dt)(tagCgItalicBlues* italic);                                // 0
    int32_t (*GetShiftValue)(const tagCgItalicBlues* italic, int32_t y); // 1
};
extern const sgItalicBluesTable sgItalicBlues;

struct sgBoldBluesTable
{
    void (*dt)(tagCgBoldBlues* bold); // 0
};
extern const sgBoldBluesTable sgBoldBlues;

struct tagCgItalicBlues
{
    const sgItalicBluesTable* vt;
    int32_t factor; // F: F / 250 is the tangent of the slant
};

struct tagCgBoldBlues
{
    const sgBoldBluesTable* vt;
    int32_t strength; // 26.6: how far the grey converter moves upward edges to the right
    // Pixels the one-bit sweep adds to its set runs toward smaller x, larger x, larger y and
    // smaller y.
    int32_t leftExtension;
    int32_t rightExtension;
    int32_t upExtension;
    int32_t downExtension;
};

// Types 0 and 1 slant by 10 and 12 degrees, any other by 15.
void fgiBlue_ct(tagCgItalicBlues* italic, int32_t type);
void fgiBlue_dt(tagCgItalicBlues* italic);
// (y * F + 125) / 250, truncated toward zero; 26.6 in, 26.6 out.
int32_t fgiBlueGetShiftValue(const tagCgItalicBlues* italic, int32_t y);

// strength = weight * 960 / 1000 (truncated), extensions 0, 1, 0, 0.
void fgBBlue_ct(tagCgBoldBlues* bold, int32_t weight);
void fgBBlue_dt(tagCgBoldBlues* bold);
