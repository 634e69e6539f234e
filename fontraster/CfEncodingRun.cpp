#include "fontraster/CfEncodingRun.h"

#include "fontraster/PIHooks.h"

namespace {

tagCArray* arrayOf(tagCfEncodingRun* table)
{
    return &table->runs.base.base;
}

tagSfEncodingRange* runAt(tagCfEncodingRun* table, uint32_t index)
{
    return static_cast<tagSfEncodingRange*>(f_stat_ar_get_array(arrayOf(table))) + index;
}

// Ends are one past the last code, taken in 32 bits so that a run reaching 0xFFFF does not wrap.
uint32_t endOf(const tagSfEncodingRange* run)
{
    return uint32_t(run->firstCode) + run->countMinusOne + 1;
}

int32_t insertRun(tagCfEncodingRun* table, uint32_t position, uint16_t code, uint16_t glyph)
{
    const tagSfEncodingRange run = {code, glyph, 0, 0};
    tagCArray* array = arrayOf(table);
    return array->vt->insert(array, position, &run, nullptr);
}

} // namespace

int32_t ffEncRun_ct(tagCfEncodingRun* table)
{
    return f_dy_ar_ct(&table->runs, sizeof(tagSfEncodingRange), 8, 128, 0);
}

void ffEncRun_dt(tagCfEncodingRun* table)
{
    tagCArray* array = arrayOf(table);
    array->vt->dt(array);
}

int32_t ffEncRunAdd(tagCfEncodingRun* table, uint16_t code, uint16_t glyph)
{
    const uint32_t count = ffEncRunCount(table);
    for (uint32_t i = count; i-- > 0;) {
        tagSfEncodingRange* r = runAt(table, i);
        const uint32_t runCount = uint32_t(r->countMinusOne) + 1;
        const uint32_t end = endOf(r);
        if (code > end)
            return insertRun(table, i + 1, code, glyph);
        if (code == end) {
            if (glyph == uint32_t(r->firstGlyph) + runCount && runCount < 0x10000) {
                ++r->countMinusOne;
                return kFgErrNone;
            }
            return insertRun(table, i + 1, code, glyph);
        }
        if (r->firstCode == uint32_t(code) + 1 && r->firstGlyph == uint32_t(glyph) + 1) {
            r->firstCode = code;
            r->firstGlyph = glyph;
            ++r->countMinusOne;
            if (i > 0) {
                tagSfEncodingRange* p = runAt(table, i - 1);
                const uint32_t pCount = uint32_t(p->countMinusOne) + 1;
                if (endOf(p) == code && uint32_t(p->firstGlyph) + pCount == glyph) {
                    p->countMinusOne = static_cast<uint16_t>(pCount + r->countMinusOne);
                    f_stat_ar_erase(arrayOf(table), i, nullptr);
                }
            }
            return kFgErrNone;
        }
        if (code >= r->firstCode)
            return kFgErrNone; // already mapped
    }
    return insertRun(table, 0, code, glyph);
}

uint16_t ffEncRunGetGlyphIndexFromCode(tagCfEncodingRun* table, uint16_t code)
{
    tagCArray* array = arrayOf(table);
    uint32_t lo = 0;
    uint32_t hi = array->count;
    while (lo < hi) {
        const uint32_t mid = (lo + hi) / 2;
        tagSfEncodingRange r;
        array->vt->at(array, mid, &r);
        if (r.firstCode > code)
            hi = mid;
        else if (code <= uint32_t(r.firstCode) + r.countMinusOne)
            return static_cast<uint16_t>(r.firstGlyph + (code - r.firstCode));
        else
            lo = mid + 1;
    }
    return kNoGlyph;
}

uint32_t ffEncRunGetCodeFromGlyphIndex(tagCfEncodingRun* table, uint16_t glyph, uint16_t* codes)
{
    uint32_t found = 0;
    const uint32_t count = ffEncRunCount(table);
    for (uint32_t i = 0; i < count; ++i) {
        const tagSfEncodingRange* r = runAt(table, i);
        if (glyph < r->firstGlyph || glyph > uint32_t(r->firstGlyph) + r->countMinusOne)
            continue;
        if (codes)
            codes[found] = static_cast<uint16_t>(r->firstCode + (glyph - r->firstGlyph));
        ++found;
    }
    return found;
}
