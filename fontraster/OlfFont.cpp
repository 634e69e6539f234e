#include "fontraster/OlfFont.h"

#include "fontraster/CfAccessor.h"
#include "fontraster/CfGlyphData.h"
#include "fontraster/FcChar.h"
#include "fontraster/PIHooks.h"

#include "core/nuvoset/ByteOrder.h"

#include <cstring>

const sfFontTable sfOlfFont = {
    ffFont_dt,        ffFontRecordEncoding,  ffFontGetFontName,
    ffFontGet,        fOlfFontGet_2,         fOlfFontHasEncoding,
    fOlfFontGetCodes, fOlfFontGetGlyphIndex, fOlfFontGetEncodingRun,
};

// The 1K font answers through the same functions: they tell the variants apart by the record.
const sfFontTable sfOlf1KFont = {
    ffFont_dt,        ffFontRecordEncoding,  ffFontGetFontName,
    ffFontGet,        fOlfFontGet_2,         fOlfFontHasEncoding,
    fOlfFontGetCodes, fOlfFontGetGlyphIndex, fOlfFontGetEncodingRun,
};

namespace {

constexpr uint32_t kTextBuffer = 256; // the Shift-JIS form of a Unicode name or notice

fOlfFont* asOlf(tagCfFont* font)
{
    return reinterpret_cast<fOlfFont*>(font);
}

fFcChar* glyphDataOf(tagCfFont* font)
{
    return reinterpret_cast<fFcChar*>(font->glyphData);
}

// The font's own encoding index: 2 for Shift-JIS, 1 (1K: 3) for Unicode.
int32_t ownEncoding(const fOlfFont* font)
{
    if (font->headerEncoding == 0)
        return kEncodingSjis;
    return font->is1K ? kEncodingUnicode1K : kEncodingUnicode;
}

void swapUnitsInPlace(uint8_t* field, uint32_t maxUnits)
{
    for (uint32_t i = 0; i < maxUnits; ++i) {
        const uint16_t unit = nuvo::loadBE<uint16_t>(field + 2 * i);
        std::memcpy(field + 2 * i, &unit, 2);
        if (unit == 0)
            break;
    }
}

// Stores a text field; a field without its terminator is cut at its end rather than read past.
void storeTexts(fOlfFont* font)
{
    char name[kOlfNameFieldSize + 1];
    char notice[kOlfNoticeFieldSize + 1];
    if (font->headerEncoding == 0) {
        std::memcpy(name, font->header + kOlfNameOffset, kOlfNameFieldSize);
        name[kOlfNameFieldSize] = 0;
        std::memcpy(notice, font->header + kOlfNoticeOffset, kOlfNoticeFieldSize);
        notice[kOlfNoticeFieldSize] = 0;
    } else {
        uint16_t units[kOlfNoticeFieldSize / 2];
        int32_t result = 0;
        std::memcpy(units, font->header + kOlfNameOffset, kOlfNameFieldSize);
        PIUnicodeToSJIS(units, kOlfNameFieldSize, 0, name, kTextBuffer, &result);
        name[kTextBuffer - 1] = 0;
        // A text whose Shift-JIS form does not fit the buffer is left empty.
        if (result < 0)
            name[0] = 0;
        std::memcpy(units, font->header + kOlfNoticeOffset, kOlfNoticeFieldSize);
        PIUnicodeToSJIS(units, kOlfNoticeFieldSize, 0, notice, kTextBuffer, &result);
        notice[kTextBuffer - 1] = 0;
        if (result < 0)
            notice[0] = 0;
    }
    // Too long a name or notice leaves it empty.
    ffFontSetFontName(&font->base, name);
    ffFontSetNotice(&font->base, notice);
}

int32_t constructFont(fOlfFont* font, tagCfAccessor* accessor, bool is1K)
{
    ffFont_ct(&font->base, accessor);
    font->base.vt = is1K ? &sfOlf1KFont : &sfOlfFont;
    std::memset(font->header, 0, sizeof font->header);
    font->headerEncoding = 0;
    font->is1K = is1K ? 1 : 0;
    fFcChar* gd = static_cast<fFcChar*>(PIAlloc(sizeof(fFcChar)));
    if (!gd) {
        font->base.vt->dt(&font->base);
        return kFgErrNoMemory;
    }
    const int32_t error =
        is1K ? fF1cChar_ct(gd, font->base.accessor) : fFcChar_ct(gd, font->base.accessor);
    font->base.glyphData = &gd->base;
    if (error != kFgErrNone) {
        font->base.vt->dt(&font->base);
        return error;
    }
    return kFgErrNone;
}

int32_t parse(fOlfFont* font, tagCfAccessor* accessor)
{
    tagCfFont* base = &font->base;
    if (!base->glyphData)
        return kFgErrGeneral;
    if (!accessor)
        accessor = base->accessor;
    if (!accessor || !base->accessor)
        return kFgErrGeneral;
    int32_t error = ffAcOpen(accessor, 0);
    if (error != kFgErrNone)
        return error;
    ffFontStartRecord();
    tagCfGlyphData* gd = &base->glyphData->base;
    gd->vt->StartRecord(gd, accessor);

    int32_t count = kOlfHeaderSize;
    error = ffAcRead(accessor, &count, font->header);
    for (uint32_t offset = 0; offset <= 12; offset += 4) {
        const uint32_t word = nuvo::loadBE<uint32_t>(font->header + offset);
        std::memcpy(font->header + offset, &word, 4);
    }
    font->headerEncoding = fOlfFontHeaderWord(font, 12);
    if (error == kFgErrNone && font->headerEncoding == 1) {
        swapUnitsInPlace(font->header + kOlfNameOffset, kOlfNameFieldSize / 2);
        swapUnitsInPlace(font->header + kOlfNoticeOffset, kOlfNoticeFieldSize / 2);
    }
    if (error == kFgErrNone) {
        if (font->headerEncoding == 0) {
            base->nativeEncoding = kEncodingSjis;
            base->scriptCode = 3;
        } else if (font->headerEncoding == 1) {
            base->nativeEncoding = font->is1K ? kEncodingUnicode1K : kEncodingUnicode;
        } else {
            error = kFgErrGeneral;
        }
    }
    if (error == kFgErrNone) {
        storeTexts(font);
        const uint32_t section = fOlfFontHeaderWord(font, 8);
        error = section > INT32_MAX ? kFgErrEndOfData
                                    : ffAcSeek(accessor, static_cast<int32_t>(section));
    }
    if (error == kFgErrNone)
        error = fFcCharParse(glyphDataOf(base), accessor);

    gd->vt->EndRecord(gd);
    ffFontEndRecord(base);
    if (error == kFgErrNone)
        base->headerValue = fOlfFontHeaderWord(font, 4);
    ffAcClose(accessor);
    if (error != kFgErrNone) {
        gd->vt->dt(gd);
        PIFree(base->glyphData);
        base->glyphData = nullptr;
    }
    return error;
}

} // namespace

int32_t fOlfFont_ct(fOlfFont* font, tagCfAccessor* accessor)
{
    return constructFont(font, accessor, false);
}

int32_t fOlf1KFont_ct(fOlf1KFont* font, tagCfAccessor* accessor)
{
    return constructFont(font, accessor, true);
}

int32_t fOlfFontParse(fOlfFont* font, tagCfAccessor* accessor)
{
    return parse(font, accessor);
}

int32_t fOlf1KFontParse(fOlf1KFont* font, tagCfAccessor* accessor)
{
    return parse(font, accessor);
}

int32_t fOlfFontHasEncoding(tagCfFont* font, int32_t encoding)
{
    return encoding == ownEncoding(asOlf(font)) ? 1 : 0;
}

tagCfEncodingRun* fOlfFontGetEncodingRun(tagCfFont* font, int32_t encoding)
{
    tagCfEncodingRun* run = ffFontGetEncodingRun(font, encoding);
    if (run && font->glyphData && fOlfFontHasEncoding(font, encoding) && ffEncRunCount(run) == 0)
        fFcCharMakeEncodingRun(glyphDataOf(font), run);
    return run;
}

uint16_t fOlfFontGetGlyphIndex(tagCfFont* font, uint16_t code, int32_t encoding)
{
    if (!fOlfFontHasEncoding(font, encoding) || !font->glyphData)
        return kNoGlyph;
    return fFcCharGetGlyphIndex(glyphDataOf(font), code);
}

int32_t fOlfFontGetCodes(tagCfFont* font, uint16_t glyph, int32_t encoding, tagSfCodeList* list)
{
    list->count = 0;
    if (!fOlfFontHasEncoding(font, encoding) || !font->glyphData)
        return kFgErrGeneral;
    fFcCharGetCodes(glyphDataOf(font), glyph, list);
    return kFgErrNone;
}

int32_t fOlfFontGet_2(tagCfFont* font, int32_t encoding, uint16_t code,
                      tagSfOutGlDatGlyphInfo* info, tagCgOutline* outline)
{
    const fOlfFont* olf = asOlf(font);
    const int32_t unicodeIndex = olf->is1K ? kEncodingUnicode1K : kEncodingUnicode;
    if (encoding == unicodeIndex && olf->headerEncoding != 1)
        return kFgErrGeneral;
    if (encoding == kEncodingSjis && olf->headerEncoding != 0)
        return kFgErrGeneral;
    if (!font->glyphData)
        return kFgErrGeneral;
    return fFcCharGet2(glyphDataOf(font), code, info, outline);
}
