#include "fontraster/CfGlyphData.h"

#include "fontraster/CfAccessor.h"
#include "fontraster/CgOutline.h"
#include "fontraster/CsScaler.h"
#include "fontraster/PIHooks.h"

#include <cstring>

const sfGlyphDataTable sfGlyphData = {
    ffGlDat_dt, ffGlDatStartRecord, ffGlDatRecord, ffGlDatEndRecord, ffGlDatLoad,
};

const sfGlyphDataTable sfGlyphDataOutline = {
    ffGlDat_dt, ffGlDatStartRecord, ffGlDatRecord, ffOutGlDatEndRecord, ffGlDatLoad,
};

const sfOutlineGlyphDataTable sfOutlineGlyphData = {
    ffOutGlDatTranslate,   ffOutGlDat_new_Outline,      ffOutGlDat_new_Hint,
    ffOutGlDat_new_Scaler, ffOutGlDatGetHintDescriptor, ffOutGlDatGet,
};

namespace {

const tagSfGlyphLocation* locationOf(const tagCfGlyphData* gd, uint16_t glyph)
{
    const tagSfGlyphLocation* page = gd->pages[glyph / kGlyphPageSize];
    return page ? &page[glyph % kGlyphPageSize] : nullptr;
}

int32_t ensureBuffer(tagCfGlyphData* gd)
{
    if (gd->buffer)
        return kFgErrNone;
    // At least one byte, so that a font of empty glyphs still has its buffer.
    const size_t size = gd->largestSize > 0 ? static_cast<size_t>(gd->largestSize) : 1;
    gd->buffer = static_cast<uint8_t*>(PIAlloc(size));
    return gd->buffer ? kFgErrNone : kFgErrNoMemory;
}

} // namespace

int32_t ffGlDat_ct(tagCfGlyphData* gd, tagCfAccessor* accessor)
{
    gd->vt = &sfGlyphData;
    for (tagSfGlyphLocation*& page : gd->pages)
        page = nullptr;
    gd->accessor = accessor;
    gd->buffer = nullptr;
    gd->largestSize = 0;
    gd->glyphCount = 0;
    std::memset(gd->name, 0, sizeof gd->name);
    return kFgErrNone;
}

int32_t ffOutGlDat_ct(tagCfOutlineGlyphData* gd, tagCfAccessor* accessor)
{
    ffGlDat_ct(&gd->base, accessor);
    gd->base.vt = &sfGlyphDataOutline;
    gd->ovt = &sfOutlineGlyphData;
    gd->unitsPerEm = 1000;
    return kFgErrNone;
}

void ffGlDat_dt(tagCfGlyphData* gd)
{
    gd->accessor = nullptr;
    PIFree(gd->buffer);
    gd->buffer = nullptr;
    for (tagSfGlyphLocation*& page : gd->pages) {
        PIFree(page);
        page = nullptr;
    }
}

int32_t ffGlDatStartRecord(tagCfGlyphData* gd, tagCfAccessor* accessor)
{
    // A name longer than the area would overrun it: the accessor writes into a path-sized
    // block, of which the area keeps the first 255 bytes.
    char name[kPIPathSize];
    name[0] = 0;
    const int32_t result = accessor ? accessor->vt->GetName(accessor, name) : kFgErrGeneral;
    name[kPIPathSize - 1] = 0;
    std::memset(gd->name, 0, sizeof gd->name);
    const size_t length = strnlen(name, sizeof gd->name - 1);
    std::memcpy(gd->name, name, length);
    return result;
}

int32_t ffGlDatRecord(tagCfGlyphData* gd, uint16_t glyph, int32_t offset, int32_t size)
{
    tagSfGlyphLocation*& page = gd->pages[glyph / kGlyphPageSize];
    if (!page) {
        page = static_cast<tagSfGlyphLocation*>(
            PIAllocClear(sizeof(tagSfGlyphLocation) * kGlyphPageSize));
        if (!page)
            return kFgErrNoMemory;
    }
    page[glyph % kGlyphPageSize] = {offset, size < 0 ? 0 : size};
    if (size > gd->largestSize)
        gd->largestSize = size;
    ++gd->glyphCount;
    return kFgErrNone;
}

int32_t ffGlDatEndRecord(tagCfGlyphData*)
{
    return kFgErrNone;
}

int32_t ffOutGlDatEndRecord(tagCfGlyphData* gd)
{
    return ensureBuffer(gd);
}

int32_t ffGlDatLoad(tagCfGlyphData* gd, uint16_t glyph, void* destination)
{
    const tagSfGlyphLocation* location = locationOf(gd, glyph);
    if (!location || location->size == 0)
        return 0;
    if (!destination)
        return location->size;
    if (!gd->accessor)
        return kFgErrGeneral;
    // An accessor that cannot be opened or positioned reads nothing: its error is the result,
    // so that the caller never interprets a buffer that was not filled.
    int32_t error = ffAcOpen(gd->accessor, 0);
    if (error != kFgErrNone)
        return error;
    error = ffAcSeek(gd->accessor, location->offset);
    if (error != kFgErrNone) {
        ffAcClose(gd->accessor);
        return error;
    }
    int32_t count = location->size;
    ffAcRead(gd->accessor, &count, destination);
    ffAcClose(gd->accessor);
    return count;
}

int32_t ffOutGlDatTranslate(tagCfOutlineGlyphData*, uint16_t, const uint8_t*, int32_t,
                            tagSfOutGlDatGlyphInfo*, tagCgOutline*)
{
    return kFgErrNone;
}

tagCgOutline* ffOutGlDat_new_Outline(tagCfOutlineGlyphData* gd, tagCStaticArray* points)
{
    tagCgOutline* outline = static_cast<tagCgOutline*>(PIAlloc(sizeof(tagCgOutline)));
    if (!outline)
        return nullptr;
    if (fgOut_ct(outline, gd->unitsPerEm, points) != kFgErrNone) {
        PIFree(outline);
        return nullptr;
    }
    return outline;
}

tagCfHint* ffOutGlDat_new_Hint(tagCfOutlineGlyphData*)
{
    return nullptr;
}

tagCsScaler* ffOutGlDat_new_Scaler(tagCfOutlineGlyphData* gd)
{
    tagCsScaler* scaler = static_cast<tagCsScaler*>(PIAlloc(sizeof(tagCsScaler)));
    if (!scaler)
        return nullptr;
    if (fsScaler_ct(scaler, gd->unitsPerEm) != kFgErrNone) {
        PIFree(scaler);
        return nullptr;
    }
    return scaler;
}

uint32_t ffOutGlDatGetHintDescriptor(tagCfOutlineGlyphData*)
{
    return 0;
}

int32_t ffOutGlDatGet(tagCfOutlineGlyphData* gd, uint16_t glyph, tagSfOutGlDatGlyphInfo* info,
                      tagCgOutline* outline)
{
    if (glyph == 0xFFFF)
        return 1;
    const int32_t error = ensureBuffer(&gd->base);
    if (error != kFgErrNone)
        return error;
    const int32_t size = gd->base.vt->Load(&gd->base, glyph, gd->base.buffer);
    if (size <= 0)
        return size;
    return gd->ovt->Translate(gd, glyph, gd->base.buffer, size, info, outline);
}
