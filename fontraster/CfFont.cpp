#include "fontraster/CfFont.h"

#include "fontraster/CfAccessor.h"
#include "fontraster/CfGlyphData.h"
#include "fontraster/PIHooks.h"

#include <cstring>

const sfFontTable sfFont = {
    ffFont_dt,      ffFontRecordEncoding, ffFontGetFontName,
    ffFontGet,      ffFontGet_2,          ffFontHasEncoding,
    ffFontGetCodes, ffFontGetGlyphIndex,  ffFontGetEncodingRun,
};

namespace {

bool validEncoding(int32_t encoding)
{
    return encoding >= 0 && encoding < static_cast<int32_t>(kFontEncodingCount);
}

// Adds every code of from, converted, to to; the last add's status is the result.
template <class Convert>
int32_t deriveTable(tagCfEncodingRun* from, tagCfEncodingRun* to, Convert convert)
{
    int32_t status = kFgErrNone;
    const uint32_t runs = ffEncRunCount(from);
    for (uint32_t i = 0; i < runs; ++i) {
        tagSfEncodingRange run;
        from->runs.base.base.vt->at(&from->runs.base.base, i, &run);
        for (uint32_t k = 0; k <= run.countMinusOne; ++k) {
            const uint32_t code = uint32_t(run.firstCode) + k;
            uint16_t converted = 0;
            // A code the conversion cannot map has no counterpart: it is left out.
            if (!convert(static_cast<uint16_t>(code), &converted))
                continue;
            status = ffEncRunAdd(to, converted, static_cast<uint16_t>(run.firstGlyph + k));
            if (status != kFgErrNone)
                break;
        }
    }
    return status;
}

bool sjisToUnicode(uint16_t code, uint16_t* out)
{
    char source[2];
    int32_t length = 0;
    if (code <= 0xFF) {
        source[length++] = static_cast<char>(code);
    } else {
        source[length++] = static_cast<char>(code >> 8);
        source[length++] = static_cast<char>(code & 0xFF);
    }
    uint16_t destination[4] = {};
    int32_t result = -1;
    PISJISToUnicode(source, length, 0, destination, 4, &result);
    if (result != 1 || destination[0] == 0)
        return false;
    *out = destination[0];
    return true;
}

bool unicodeToSjis(uint16_t code, uint16_t* out)
{
    const uint16_t source[1] = {code};
    char destination[4] = {};
    int32_t result = -1;
    PIUnicodeToSJIS(source, 2, 0, destination, 4, &result);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(destination);
    if (result == 1 && bytes[0] != 0) {
        *out = bytes[0];
        return true;
    }
    if (result == 2) {
        *out = static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
        return true;
    }
    return false;
}

} // namespace

int32_t ffFont_ct(tagCfFont* font, tagCfAccessor* accessor)
{
    font->vt = &sfFont;
    font->accessorHeldOpen = 0;
    font->accessor = accessor ? accessor->vt->dup(accessor) : nullptr;
    std::memset(font->name, 0, sizeof font->name);
    font->headerValue = 0;
    std::memset(font->notice, 0, sizeof font->notice);
    font->glyphData = nullptr;
    font->nativeEncoding = -1;
    for (uint32_t i = 0; i < kFontEncodingCount; ++i) {
        // The run tables allocate nothing until their first run: construction cannot fail.
        ffEncRun_ct(&font->runs[i]);
        font->derived[i] = 0;
    }
    font->scriptCode = 0;
    return kFgErrNone;
}

void ffFont_dt(tagCfFont* font)
{
    for (tagCfEncodingRun& run : font->runs)
        ffEncRun_dt(&run);
    if (font->glyphData) {
        font->glyphData->base.vt->dt(&font->glyphData->base);
        PIFree(font->glyphData);
        font->glyphData = nullptr;
    }
    if (font->accessor) {
        if (font->accessorHeldOpen) {
            ffAcClose(font->accessor);
            font->accessorHeldOpen = 0;
        }
        font->accessor->vt->dt(font->accessor);
        PIFree(font->accessor);
        font->accessor = nullptr;
    }
}

int32_t ffFontRecordEncoding(tagCfFont* font, int32_t encoding, uint16_t code, uint16_t glyph)
{
    if (!validEncoding(encoding))
        return kFgErrGeneral;
    return ffEncRunAdd(&font->runs[encoding], code, glyph);
}

int32_t ffFontGetFontName(tagCfFont* font, char* destination)
{
    return PICopyStringA(destination, font->name);
}

int32_t ffFontGet(tagCfFont* font, uint16_t glyph, tagSfOutGlDatGlyphInfo* info,
                  tagCgOutline* outline)
{
    if (!font->glyphData)
        return kFgErrNone;
    return font->glyphData->ovt->Get(font->glyphData, glyph, info, outline);
}

int32_t ffFontGet_2(tagCfFont* font, int32_t encoding, uint16_t code, tagSfOutGlDatGlyphInfo* info,
                    tagCgOutline* outline)
{
    tagCfEncodingRun* run = font->vt->GetEncodingRun(font, encoding);
    if (!run)
        return kFgErrGeneral;
    const uint16_t glyph = ffEncRunGetGlyphIndexFromCode(run, code);
    if (glyph == kNoGlyph)
        return kFgErrGeneral;
    return font->vt->Get(font, glyph, info, outline);
}

int32_t ffFontHasEncoding(tagCfFont* font, int32_t encoding)
{
    tagCfEncodingRun* run = font->vt->GetEncodingRun(font, encoding);
    return run && ffEncRunCount(run) > 0 ? 1 : 0;
}

int32_t ffFontGetCodes(tagCfFont* font, uint16_t glyph, int32_t encoding, tagSfCodeList* list)
{
    list->count = 0;
    tagCfEncodingRun* run = font->vt->GetEncodingRun(font, encoding);
    if (!run || ffEncRunCount(run) == 0)
        return kFgErrNone;
    const uint32_t count = ffEncRunGetCodeFromGlyphIndex(run, glyph, nullptr);
    if (count > kCodeListMax)
        return kFgErrGeneral;
    ffEncRunGetCodeFromGlyphIndex(run, glyph, list->codes);
    list->count = static_cast<uint16_t>(count);
    list->derived = font->derived[encoding];
    return kFgErrNone;
}

uint16_t ffFontGetGlyphIndex(tagCfFont* font, uint16_t code, int32_t encoding)
{
    tagCfEncodingRun* run = font->vt->GetEncodingRun(font, encoding);
    if (!run || ffEncRunCount(run) == 0)
        return kNoGlyph;
    return ffEncRunGetGlyphIndexFromCode(run, code);
}

tagCfEncodingRun* ffFontGetEncodingRun(tagCfFont* font, int32_t encoding)
{
    // Callers pass 0 to 3; anything else has no table rather than one beyond the record.
    return validEncoding(encoding) ? &font->runs[encoding] : nullptr;
}

int32_t ffFontSetFontName(tagCfFont* font, const char* name)
{
    if (PIStringLengthA(name) >= static_cast<int32_t>(kFontNameSize))
        return kFgErrGeneral;
    return PICopyStringA(font->name, name);
}

int32_t ffFontSetNotice(tagCfFont* font, const char* notice)
{
    if (PIStringLengthA(notice) >= static_cast<int32_t>(kFontNoticeSize))
        return kFgErrGeneral;
    return PICopyStringA(font->notice, notice);
}

int32_t ffFontStartRecord()
{
    return kFgErrNone;
}

int32_t ffFontRecordOutline(tagCfFont* font, uint16_t glyph, int32_t offset, int32_t size)
{
    if (!font->glyphData)
        return kFgErrGeneral;
    return font->glyphData->base.vt->Record(&font->glyphData->base, glyph, offset, size);
}

int32_t ffFontEndRecord(tagCfFont* font)
{
    tagCfEncodingRun* unicode = &font->runs[kEncodingUnicode];
    tagCfEncodingRun* sjis = &font->runs[kEncodingSjis];
    const bool hasUnicode = ffEncRunCount(unicode) > 0;
    const bool hasSjis = ffEncRunCount(sjis) > 0;
    if (hasUnicode == hasSjis)
        return kFgErrNone;
    if (hasSjis) {
        const int32_t status = deriveTable(sjis, unicode, sjisToUnicode);
        font->derived[kEncodingUnicode] = 1;
        return status;
    }
    const int32_t status = deriveTable(unicode, sjis, unicodeToSjis);
    font->derived[kEncodingSjis] = 1;
    return status;
}
