#include "fontraster/FcChar.h"

#include "fontraster/CfAccessor.h"
#include "fontraster/CfEncodingRun.h"
#include "fontraster/CfFont.h"
#include "fontraster/CgOutline.h"
#include "fontraster/PIHooks.h"
#include "fontraster/fFcInterpreter.h"
#include "fontraster/fFcPort.h"
#include "fontraster/ffSH.h"
#include "fontraster/fsSHr.h"

#include "core/nuvoset/ByteOrder.h"

#include <climits>
#include <cstring>

const sfGlyphDataTable sFcCharGlyphData = {
    fFcChar_dt, ffGlDatStartRecord, ffGlDatRecord, ffOutGlDatEndRecord, ffGlDatLoad,
};
const sfOutlineGlyphDataTable sFcCharOutlineGlyphData = {
    fFcCharTranslate,   ffOutGlDat_new_Outline,   fFcChar_new_Hint,
    fFcChar_new_Scaler, fFcCharGetHintDescriptor, fFcCharGet,
};
const sfGlyphDataTable sF1cCharGlyphData = {
    fFcChar_dt, ffGlDatStartRecord, ffGlDatRecord, ffOutGlDatEndRecord, ffGlDatLoad,
};
const sfOutlineGlyphDataTable sF1cCharOutlineGlyphData = {
    fF1cCharTranslate,  ffOutGlDat_new_Outline,   fFcChar_new_Hint,
    fFcChar_new_Scaler, fFcCharGetHintDescriptor, fFcCharGet,
};

namespace {

// Bounds on what a file may claim. A charstring lies within its page's 20-bit offsets, so no
// glyph buffer needs more than that; a page holds at most one glyph per code low byte; glyph
// indices are 16 bits with 0xFFFF meaning none.
constexpr uint32_t kMaxCharstring = kOlfEntryOffsetMask + 1;
constexpr uint32_t kMaxPageGlyphs = 256;
constexpr uint32_t kMaxGlyphs = 0xFFFF;

fFcChar* asFcChar(tagCfOutlineGlyphData* gd)
{
    return reinterpret_cast<fFcChar*>(gd);
}

tagCfAccessor* accessorOf(fFcChar* gd)
{
    return gd->base.base.accessor;
}

int32_t readBytes(tagCfAccessor* ac, void* destination, int32_t size)
{
    int32_t count = size;
    return ffAcRead(ac, &count, destination);
}

// Seeks to a section-relative offset; an offset that lands beyond 32 bits is past the data.
int32_t seekSection(const fFcChar* gd, tagCfAccessor* ac, uint32_t offset)
{
    const uint64_t target = uint64_t(gd->sectionBase) + offset;
    if (target > INT32_MAX)
        return kFgErrEndOfData;
    return ffAcSeek(ac, static_cast<int32_t>(target));
}

int32_t seekSection(fFcChar* gd, uint32_t offset)
{
    return seekSection(gd, accessorOf(gd), offset);
}

int32_t loadPageIntoCache(fFcChar* gd, tagCfAccessor* ac, uint32_t page)
{
    const uint32_t words = gd->directory[page].count + 1;
    // The cache is the page-start area: a page of 256 glyphs has 257 words and cannot be read.
    if (words > kOlfCacheWords)
        return kFgErrGeneral;
    int32_t error = seekSection(gd, ac, gd->directory[page].offset);
    if (error == kFgErrNone)
        error = readBytes(ac, gd->pageStart, static_cast<int32_t>(words * 4));
    if (error != kFgErrNone)
        return error;
    gd->cachedPage = static_cast<uint16_t>(page);
    return kFgErrNone;
}

// Word j (0 to count) of page p, in machine order.
int32_t entryWord(fFcChar* gd, uint32_t page, uint32_t j, uint32_t* word)
{
    uint32_t stored;
    if (gd->entryWords) {
        stored = gd->entryWords[gd->pageStart[page] + j];
    } else {
        if (gd->cachedPage != page) {
            const int32_t error = loadPageIntoCache(gd, accessorOf(gd), page);
            if (error != kFgErrNone)
                return error;
        }
        stored = gd->pageStart[j];
    }
    *word = nuvo::loadBE<uint32_t>(&stored);
    return kFgErrNone;
}

// Position of the code's low byte in its page, or -1; a read failure is returned as well.
int32_t findInPage(fFcChar* gd, uint16_t code, int32_t* position)
{
    *position = -1;
    const uint32_t page = code >> 8;
    const uint32_t low = code & 0xFF;
    uint32_t lo = 0;
    uint32_t hi = gd->directory[page].count;
    while (lo < hi) {
        const uint32_t mid = (lo + hi) / 2;
        uint32_t word = 0;
        const int32_t error = entryWord(gd, page, mid, &word);
        if (error != kFgErrNone)
            return error;
        const uint32_t top = word >> 24;
        if (low < top) {
            hi = mid;
        } else if (low > top) {
            lo = mid + 1;
        } else {
            *position = static_cast<int32_t>(mid);
            return kFgErrNone;
        }
    }
    return kFgErrNone;
}

uint32_t glyphsBefore(const fFcChar* gd, uint32_t page)
{
    uint32_t total = 0;
    for (uint32_t p = 0; p < page; ++p)
        total += gd->directory[p].count;
    return total;
}

// Finds the page and position of a glyph index; false beyond the last glyph.
bool locateIndex(const fFcChar* gd, uint32_t index, uint32_t* page, uint32_t* position)
{
    for (uint32_t p = 0; p < kOlfPageCount; ++p) {
        if (index < gd->directory[p].count) {
            *page = p;
            *position = index;
            return true;
        }
        index -= gd->directory[p].count;
    }
    return false;
}

// Reads the charstring of entry `position` of `page` into the glyph buffer and sets the hint
// class; the accessor is open.
int32_t loadCharstring(fFcChar* gd, uint32_t page, uint32_t position, tagSfOutGlDatGlyphInfo* info,
                       int32_t* length)
{
    uint32_t first = 0;
    uint32_t next = 0;
    int32_t error = entryWord(gd, page, position, &first);
    if (error == kFgErrNone)
        error = entryWord(gd, page, position + 1, &next);
    if (error != kFgErrNone)
        return error;
    const uint32_t start = first & kOlfEntryOffsetMask;
    const uint32_t end = next & kOlfEntryOffsetMask;
    // A charstring that ends before it starts, or outgrows the buffer the header announced,
    // marks a corrupt file.
    if (end < start || end - start > static_cast<uint32_t>(gd->base.base.largestSize))
        return kFgErrGeneral;
    *length = static_cast<int32_t>(end - start);
    error = seekSection(gd, gd->directory[page].offset + start);
    if (error == kFgErrNone && *length > 0)
        error = readBytes(accessorOf(gd), gd->base.base.buffer, *length);
    if (error != kFgErrNone)
        return error;
    ffSH* store = info ? ffSHFromHint(info->hints) : nullptr;
    if (store) {
        if (gd->is1K)
            store->hintClass = *length > 0 ? gd->base.base.buffer[0] : 0;
        else
            store->hintClass = static_cast<int32_t>((first >> 20) & 0xF);
    }
    return kFgErrNone;
}

int32_t fetch(fFcChar* gd, uint16_t glyph, uint32_t page, uint32_t position,
              tagSfOutGlDatGlyphInfo* info, tagCgOutline* outline)
{
    tagCfGlyphData* base = &gd->base.base;
    if (!base->buffer) {
        base->buffer =
            static_cast<uint8_t*>(PIAlloc(base->largestSize > 0 ? size_t(base->largestSize) : 1));
        if (!base->buffer)
            return kFgErrNoMemory;
    }
    if (!accessorOf(gd))
        return kFgErrGeneral;
    int32_t error = ffAcOpen(accessorOf(gd), 0);
    if (error != kFgErrNone)
        return error;
    int32_t length = 0;
    error = loadCharstring(gd, page, position, info, &length);
    ffAcClose(accessorOf(gd));
    if (error != kFgErrNone)
        return error;
    return gd->base.ovt->Translate(&gd->base, glyph, base->buffer, length, info, outline);
}

int32_t constructGlyphData(fFcChar* gd, tagCfAccessor* accessor, bool is1K)
{
    ffOutGlDat_ct(&gd->base, accessor);
    gd->base.base.vt = is1K ? &sF1cCharGlyphData : &sFcCharGlyphData;
    gd->base.ovt = is1K ? &sF1cCharOutlineGlyphData : &sFcCharOutlineGlyphData;
    gd->ascender = 0;
    std::memset(gd->stemWidths, 0, sizeof gd->stemWidths);
    std::memset(gd->directory, 0, sizeof gd->directory);
    gd->cachedPage = 0;
    gd->entryWords = nullptr;
    std::memset(gd->pageStart, 0, sizeof gd->pageStart);
    gd->sectionBase = 0;
    gd->zoneCount = is1K ? kOlfZones1K : kOlfZonesNormal;
    std::memset(gd->zones, 0, sizeof gd->zones);
    gd->totalGlyphs = 0;
    gd->is1K = is1K ? 1 : 0;
    return kFgErrNone;
}

int32_t zoneValue(int32_t fontUnits)
{
    // x 64 without overflow: a zone beyond the 26.6 range is held at its limit.
    constexpr int32_t kLimit = INT32_MAX / 64;
    if (fontUnits > kLimit)
        return kLimit * 64;
    if (fontUnits < -kLimit)
        return -kLimit * 64;
    return fontUnits * 64;
}

int32_t translate(tagCfOutlineGlyphData* data, const uint8_t* charstring, int32_t length,
                  tagSfOutGlDatGlyphInfo* info, tagCgOutline* outline, bool is1K)
{
    fFcChar* gd = asFcChar(data);
    ffSH* store = info ? ffSHFromHint(info->hints) : nullptr;
    if (outline)
        outline->points->error = kFgErrNone;
    if (store)
        store->base.status = kFgErrNone;
    fFcPort port;
    int32_t result;
    if (is1K) {
        fF1cPort_ct(&port, outline, store);
        result = fF1cInterpreterShowChar(charstring, length, &port, fFcCharVerticalOffset(gd),
                                         gd->stemWidths);
    } else {
        fFcPort_ct(&port, outline, store);
        result = fFcInterpreterShowChar(charstring, length, &port, fFcCharVerticalOffset(gd),
                                        gd->stemWidths);
    }
    if (result == kFgErrNone && outline)
        result = outline->points->error;
    if (result == kFgErrNone && store)
        result = store->base.status;
    if (outline)
        outline->advanceWidth = port.width * 64;
    return result;
}

} // namespace

int32_t fFcChar_ct(fFcChar* gd, tagCfAccessor* accessor)
{
    return constructGlyphData(gd, accessor, false);
}

int32_t fF1cChar_ct(fF1cChar* gd, tagCfAccessor* accessor)
{
    return constructGlyphData(gd, accessor, true);
}

void fFcChar_dt(tagCfGlyphData* data)
{
    fFcChar* gd = reinterpret_cast<fFcChar*>(data);
    PIFree(gd->entryWords);
    gd->entryWords = nullptr;
    ffGlDat_dt(data);
}

int32_t fFcCharParse(fFcChar* gd, tagCfAccessor* accessor)
{
    int32_t position = 0;
    int32_t error = ffAcPosition(accessor, &position);
    if (error != kFgErrNone)
        return error;
    gd->sectionBase = static_cast<uint32_t>(position);

    uint8_t header[kOlfSectionHeaderSize];
    error = readBytes(accessor, header, sizeof header);
    if (error != kFgErrNone)
        return error;
    uint32_t words[kOlfSectionHeaderSize / 4];
    for (uint32_t i = 0; i < kOlfSectionHeaderSize / 4; ++i)
        words[i] = nuvo::loadBE<uint32_t>(header + 4 * i);
    const int16_t unitsPerEm = static_cast<int16_t>(words[2]);
    // The scalers divide by the units per em; none or a negative one cannot scale.
    if (unitsPerEm <= 0)
        return kFgErrGeneral;
    if (words[20] > kMaxCharstring)
        return kFgErrGeneral;
    gd->base.unitsPerEm = unitsPerEm;
    gd->ascender = static_cast<int16_t>(words[3]);
    gd->base.base.largestSize = static_cast<int32_t>(words[20]);
    gd->base.base.glyphCount =
        static_cast<int32_t>(words[19] > kMaxGlyphs ? kMaxGlyphs : words[19]);
    for (uint32_t i = 0; i < kOlfStemWidthCount; ++i)
        gd->stemWidths[i] = static_cast<int32_t>(words[4 + i]);

    // Zones.
    const uint32_t zonePairs = gd->is1K ? kOlfZones1K : kOlfZonesNormal;
    gd->zoneCount = static_cast<int32_t>(zonePairs);
    uint8_t zoneBytes[kOlfZones1K * 8];
    error = seekSection(gd, accessor, words[0]);
    if (error == kFgErrNone)
        error = readBytes(accessor, zoneBytes, static_cast<int32_t>(zonePairs * 8));
    if (error != kFgErrNone)
        return error;
    for (uint32_t z = 0; z < zonePairs; ++z) {
        gd->zones[z][0] = zoneValue(nuvo::loadBE<int32_t>(zoneBytes + 8 * z));
        gd->zones[z][1] = zoneValue(nuvo::loadBE<int32_t>(zoneBytes + 8 * z + 4));
    }

    // Page directory.
    uint8_t directory[kOlfPageDirectorySize];
    error = seekSection(gd, accessor, words[1]);
    if (error == kFgErrNone)
        error = readBytes(accessor, directory, sizeof directory);
    if (error != kFgErrNone)
        return error;
    uint32_t total = 0;
    for (uint32_t p = 0; p < kOlfPageCount; ++p) {
        gd->directory[p].offset = nuvo::loadBE<uint32_t>(directory + 8 * p);
        gd->directory[p].count = nuvo::loadBE<uint32_t>(directory + 8 * p + 4);
        if (gd->directory[p].count > kMaxPageGlyphs)
            return kFgErrGeneral;
        total += gd->directory[p].count;
    }
    if (total > kMaxGlyphs)
        return kFgErrGeneral;
    gd->totalGlyphs = total;

    // Entry tables: every page's in one block, or page 0's in the cache when memory is short.
    gd->entryWords = static_cast<uint32_t*>(PIAlloc((size_t(total) + kOlfPageCount) * 4));
    if (!gd->entryWords) {
        gd->cachedPage = 0xFFFF;
        return loadPageIntoCache(gd, accessor, 0);
    }
    uint32_t running = 0;
    for (uint32_t p = 0; p < kOlfPageCount; ++p) {
        gd->pageStart[p] = running;
        const uint32_t words1 = gd->directory[p].count + 1;
        error = seekSection(gd, accessor, gd->directory[p].offset);
        if (error == kFgErrNone)
            error = readBytes(accessor, gd->entryWords + running, static_cast<int32_t>(words1 * 4));
        if (error != kFgErrNone)
            return error;
        running += words1;
    }
    return kFgErrNone;
}

int32_t fFcCharGet(tagCfOutlineGlyphData* data, uint16_t glyph, tagSfOutGlDatGlyphInfo* info,
                   tagCgOutline* outline)
{
    fFcChar* gd = asFcChar(data);
    if (glyph == kNoGlyph)
        return 1;
    uint32_t page = 0;
    uint32_t position = 0;
    // No page holds an index beyond the last glyph.
    if (!locateIndex(gd, glyph, &page, &position))
        return kFgErrGeneral;
    return fetch(gd, glyph, page, position, info, outline);
}

int32_t fFcCharGet2(fFcChar* gd, uint16_t code, tagSfOutGlDatGlyphInfo* info, tagCgOutline* outline)
{
    if (!accessorOf(gd))
        return kFgErrGeneral;
    int32_t error = ffAcOpen(accessorOf(gd), 0);
    if (error != kFgErrNone)
        return error;
    int32_t position = -1;
    error = findInPage(gd, code, &position);
    ffAcClose(accessorOf(gd));
    if (error != kFgErrNone)
        return error;
    if (position < 0)
        return kFgErrNone;
    const uint32_t page = code >> 8;
    const uint32_t index = glyphsBefore(gd, page) + static_cast<uint32_t>(position);
    return fetch(gd, static_cast<uint16_t>(index), page, static_cast<uint32_t>(position), info,
                 outline);
}

uint16_t fFcCharGetGlyphIndex(fFcChar* gd, uint16_t code)
{
    if (!accessorOf(gd) || ffAcOpen(accessorOf(gd), 0) != kFgErrNone)
        return kNoGlyph;
    int32_t position = -1;
    const int32_t error = findInPage(gd, code, &position);
    ffAcClose(accessorOf(gd));
    if (error != kFgErrNone || position < 0)
        return kNoGlyph;
    return static_cast<uint16_t>(glyphsBefore(gd, code >> 8) + static_cast<uint32_t>(position));
}

// g++ 12 at -O3 takes the read of `word` below, in its own scope, for a use of a dangling pointer.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
void fFcCharGetCodes(fFcChar* gd, uint16_t glyph, tagSfCodeList* codes)
{
    uint32_t page = 0;
    uint32_t position = 0;
    if (!locateIndex(gd, glyph, &page, &position))
        return;
    if (!accessorOf(gd) || ffAcOpen(accessorOf(gd), 0) != kFgErrNone)
        return;
    uint32_t word = 0;
    if (entryWord(gd, page, position, &word) == kFgErrNone) {
        codes->derived = 0;
        codes->count = 1;
        codes->codes[0] = static_cast<uint16_t>(page << 8 | word >> 24);
    }
    ffAcClose(accessorOf(gd));
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

int32_t fFcCharMakeEncodingRun(fFcChar* gd, tagCfEncodingRun* run)
{
    if (!accessorOf(gd))
        return kFgErrGeneral;
    int32_t error = ffAcOpen(accessorOf(gd), 0);
    if (error != kFgErrNone)
        return error;
    uint32_t index = 0;
    for (uint32_t p = 0; p < kOlfPageCount && error == kFgErrNone; ++p) {
        for (uint32_t j = 0; j < gd->directory[p].count; ++j) {
            uint32_t word = 0;
            error = entryWord(gd, p, j, &word);
            if (error == kFgErrNone)
                error = ffEncRunAdd(run, static_cast<uint16_t>(p << 8 | word >> 24),
                                    static_cast<uint16_t>(index));
            if (error != kFgErrNone)
                break;
            ++index;
        }
    }
    ffAcClose(accessorOf(gd));
    return error;
}

int32_t fFcCharTranslate(tagCfOutlineGlyphData* gd, uint16_t, const uint8_t* data, int32_t length,
                         tagSfOutGlDatGlyphInfo* info, tagCgOutline* outline)
{
    return translate(gd, data, length, info, outline, false);
}

int32_t fF1cCharTranslate(tagCfOutlineGlyphData* gd, uint16_t, const uint8_t* data, int32_t length,
                          tagSfOutGlDatGlyphInfo* info, tagCgOutline* outline)
{
    return translate(gd, data, length, info, outline, true);
}

tagCsScaler* fFcChar_new_Scaler(tagCfOutlineGlyphData* data)
{
    fFcChar* gd = asFcChar(data);
    fsSHr* scaler = static_cast<fsSHr*>(PIAlloc(sizeof(fsSHr)));
    if (!scaler)
        return nullptr;
    if (fsSHr_ct(scaler, gd->base.unitsPerEm, gd->ascender, &gd->zones[0][0], gd->zoneCount)
        != kFgErrNone) {
        PIFree(scaler);
        return nullptr;
    }
    return &scaler->base;
}

tagCfHint* fFcChar_new_Hint(tagCfOutlineGlyphData*)
{
    ffSH* store = static_cast<ffSH*>(PIAlloc(sizeof(ffSH)));
    if (!store)
        return nullptr;
    if (ffSH_ct(store) != kFgErrNone) {
        PIFree(store);
        return nullptr;
    }
    return &store->base;
}

uint32_t fFcCharGetHintDescriptor(tagCfOutlineGlyphData*)
{
    return kHintTagStem;
}
