#include "fontraster/CgBlues.h"

const sgItalicBluesTable sgItalicBlues = {fgiBlue_dt, fgiBlueGetShiftValue};
const sgBoldBluesTable sgBoldBlues = {fgBBlue_dt};

namespace {

// Shift factors F by italic type: tan(10, 12, 15 degrees) x 250.
constexpr int32_t kItalicFactor10 = 44;
constexpr int32_t kItalicFactor12 = 53;
constexpr int32_t kItalicFactor15 = 67;

} // namespace

void fgiBlue_ct(tagCgItalicBlues* italic, int32_t type)
{
    italic->vt = &sgItalicBlues;
    italic->factor = type == 0 ? kItalicFactor10 : type == 1 ? kItalicFactor12 : kItalicFactor15;
}

void fgiBlue_dt(tagCgItalicBlues*) {}

int32_t fgiBlueGetShiftValue(const tagCgItalicBlues* italic, int32_t y)
{
    // The rounding term is added before the truncating division, so negative y rounds toward
    // zero by one unit more than positive y. Taken wide: a far coordinate must not wrap.
    const int64_t shifted = (static_cast<int64_t>(y) * italic->factor + 125) / 250;
    return static_cast<int32_t>(shifted);
}

void fgBBlue_ct(tagCgBoldBlues* bold, int32_t weight)
{
    bold->vt = &sgBoldBlues;
    bold->strength = static_cast<int32_t>(static_cast<int64_t>(weight) * 960 / 1000);
    bold->leftExtension = 0;
    bold->rightExtension = 1;
    bold->upExtension = 0;
    bold->downExtension = 0;
}

void fgBBlue_dt(tagCgBoldBlues*) {}
