/*
 * Loads an outline font image from a file or from caller memory, picks one of two parsers by the
 * image's first four bytes, and answers glyph queries through the parsed font's function table.
 * Both load paths set pImage and ulImageSize and then run createFont, which builds the memory
 * accessor first and the font object over it. Teardown goes the other way: font, accessor, then
 * image. Index lookups first bring the character code into the font's native code system. open and
 * close act on the accessor the glyph data reads through, which need not be pAccessor.
 */
#include "text/OlfFont.h"

#include "fontraster/CfAccessor.h"
#include "fontraster/CfFont.h"
#include "fontraster/CfGlyphData.h"
#include "fontraster/CsScaler.h"
#include "fontraster/FcChar.h"
#include "fontraster/OlfFont.h"
#include "fontraster/PIHooks.h"
#include "text/CodeUtils.h"

#include <cstdio>
#include <cstring>

namespace sarith {
namespace olf {

namespace {

// The accessor through which the parsed font reads its glyph data: the font's own duplicate of
// the memory accessor (the glyph data shares it).
tagCfAccessor* glyphAccessor(tagCfFont* font)
{
    if (!font)
        return nullptr;
    // The glyph data's accessor comes first because glyph reads depend on its open count; the
    // font's own stands in while there is no glyph data.
    if (font->glyphData && font->glyphData->base.accessor)
        return font->glyphData->base.accessor;
    return font->accessor;
}

bool isUnicodeId(int32_t encoding)
{
    return encoding == kEncodingUnicode || encoding == kEncodingUnicode1K;
}

} // namespace

Font::~Font()
{
    destroy();
}

void Font::releaseObjects()
{
    // The font goes before the accessor it was built over. dt only destroys the object, so the
    // block from PIAlloc is freed separately. Nulling both pointers lets the failure paths call
    // this twice in a row.
    if (pFontObject) {
        pFontObject->vt->dt(pFontObject);
        PIFree(pFontObject);
        pFontObject = nullptr;
    }
    if (pAccessor) {
        pAccessor->base.vt->dt(&pAccessor->base);
        PIFree(pAccessor);
        pAccessor = nullptr;
    }
}

void Font::destroy()
{
    if (pFontObject) {
        // Balance every open the caller left, so the font's destructor meets a closed accessor.
        tagCfAccessor* accessor = glyphAccessor(pFontObject);
        // The break on a failed close keeps this from looping forever when the count no longer
        // falls.
        while (accessor && accessor->openCount > 0)
            if (ffAcClose(accessor) != kFgErrNone)
                break;
    }
    releaseObjects();
    // The image is freed after the accessor that reads from it, and only if loadFromFile allocated
    // it; a buffer given to loadFromMemory stays with the caller.
    if (pImage && (ulFlags & FLAG_OWN_IMAGE))
        PIFree(pImage);
    pImage = nullptr;
    ulImageSize = 0;
    PIFree(pName);
    pName = nullptr;
    ulFlags = 0;
    lType = TYPE_NONE;
    lEncoding = -1;
}

bool Font::loadFromFile(const char* path, bool mark)
{
    // The previous font is dropped before the path is looked at, so a failed load does not bring
    // it back.
    destroy();
    if (!path)
        return false;
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    // Stays -1 when the seek fails, so the single range test below also covers that case.
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    // The engine addresses the image with signed 32-bit offsets; an empty or unmeasurable file
    // holds no font.
    if (size <= 0 || static_cast<unsigned long>(size) > MAX_FILE_SIZE
        || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return false;
    }
    uint8_t* image = static_cast<uint8_t*>(PIAlloc(static_cast<size_t>(size)));
    if (!image) {
        std::fclose(file);
        return false;
    }
    const size_t read = std::fread(image, 1, static_cast<size_t>(size), file);
    std::fclose(file);
    if (read != static_cast<size_t>(size)) {
        PIFree(image);
        return false;
    }
    pImage = image;
    ulImageSize = static_cast<uint32_t>(size);
    // FLAG_OWN_IMAGE is set only after success, so this branch has to free the image itself;
    // destroy would not.
    if (!createFont()) {
        PIFree(pImage);
        pImage = nullptr;
        ulImageSize = 0;
        return false;
    }
    ulFlags |= FLAG_OWN_IMAGE;
    if (mark)
        ulFlags |= FLAG_MARK;
    return true;
}

bool Font::loadFromMemory(void* data, unsigned int size, bool mark)
{
    destroy();
    if (!data || size == 0 || size > MAX_FILE_SIZE)
        return false;
    // The buffer is used in place, without a copy. FLAG_OWN_IMAGE stays clear, and on failure the
    // pointer is merely forgotten.
    pImage = static_cast<uint8_t*>(data);
    ulImageSize = size;
    if (!createFont()) {
        pImage = nullptr;
        ulImageSize = 0;
        return false;
    }
    if (mark)
        ulFlags |= FLAG_MARK;
    return true;
}

bool Font::createFont()
{
    if (!pImage || ulImageSize == 0 || ulImageSize > MAX_FILE_SIZE)
        return false;
    releaseObjects();
    pAccessor = static_cast<tagCfMemoryAccessor*>(PIAlloc(sizeof(tagCfMemoryAccessor)));
    if (!pAccessor)
        return false;
    if (ffMemAc_ct(pAccessor, pImage, static_cast<int32_t>(ulImageSize)) != kFgErrNone
        || ffAcOpen(&pAccessor->base, 0) != kFgErrNone) {
        PIFree(pAccessor);
        pAccessor = nullptr;
        return false;
    }
    uint32_t tag = 0;
    // Goes in as the number of bytes wanted and is checked afterwards as the number read, so an
    // image shorter than the tag matches neither type.
    int32_t count = sizeof tag;
    const int32_t readError = ffAcRead(&pAccessor->base, &count, &tag);
    // Rewinds and closes the accessor so that the parser starts at offset 0 with no open left over
    // from the tag check.
    ffAcSeek(&pAccessor->base, 0);
    ffAcClose(&pAccessor->base);
    bool made = false;
    if (readError == kFgErrNone && count == sizeof tag && tag == kOlfTag1K) {
        lType = TYPE_1K;
        made = createFont_1K();
    } else if (readError == kFgErrNone && count == sizeof tag && tag == kOlfTagNormal) {
        lType = TYPE_NORMAL;
        made = createFont_Normal();
    } else {
        lType = TYPE_NONE;
    }
    // The variant builders have already released everything when they fail; an unknown tag still
    // leaves the accessor, which is released here.
    if (!made) {
        releaseObjects();
        lType = TYPE_NONE;
        return false;
    }
    pName = static_cast<char*>(PIAlloc(NAME_SIZE));
    if (!pName) {
        releaseObjects();
        lType = TYPE_NONE;
        return false;
    }
    // Zero fill and the forced last byte keep the name terminated at no more than 255 characters,
    // whatever GetFontName writes within the buffer.
    std::memset(pName, 0, NAME_SIZE);
    pFontObject->vt->GetFontName(pFontObject, pName);
    pName[NAME_SIZE - 1] = '\0';
    lEncoding = pFontObject->nativeEncoding;
    return true;
}

bool Font::createFont_1K()
{
    if (!pAccessor)
        return false;
    fOlf1KFont* font = static_cast<fOlf1KFont*>(PIAlloc(sizeof(fOlf1KFont)));
    if (!font) {
        releaseObjects();
        return false;
    }
    const int32_t built = fOlf1KFont_ct(font, &pAccessor->base);
    if (built != kFgErrNone) {
        // A failed construction leaves nothing to destroy but the block itself.
        PIFree(font);
        releaseObjects();
        return false;
    }
    // Set between construction and parsing, so a failed parse goes through releaseObjects and runs
    // the destructor. The block is later freed through this pointer, which requires base to lie at
    // the very start of fOlf1KFont.
    pFontObject = &font->base;
    if (fOlf1KFontParse(font, &pAccessor->base) != kFgErrNone) {
        releaseObjects();
        return false;
    }
    return true;
}

bool Font::createFont_Normal()
{
    if (!pAccessor)
        return false;
    fOlfFont* font = static_cast<fOlfFont*>(PIAlloc(sizeof(fOlfFont)));
    if (!font) {
        releaseObjects();
        return false;
    }
    if (fOlfFont_ct(font, &pAccessor->base) != kFgErrNone) {
        PIFree(font);
        releaseObjects();
        return false;
    }
    // Same ownership step as in createFont_1K: from here on releaseObjects destroys and frees the
    // font, and base must be at the start of the block.
    pFontObject = &font->base;
    if (fOlfFontParse(font, &pAccessor->base) != kFgErrNone) {
        releaseObjects();
        return false;
    }
    return true;
}

bool Font::open()
{
    tagCfAccessor* accessor = glyphAccessor(pFontObject);
    return accessor && ffAcOpen(accessor, 0) == kFgErrNone;
}

void Font::close()
{
    tagCfAccessor* accessor = glyphAccessor(pFontObject);
    // The count test keeps a surplus close from reaching the engine.
    if (accessor && accessor->openCount > 0)
        ffAcClose(accessor);
}

int Font::getGlyphCount() const
{
    if (!pFontObject || !pFontObject->glyphData)
        return -1;
    return pFontObject->glyphData->base.glyphCount;
}

int Font::getUnitsPerEM() const
{
    if (!pFontObject || !pFontObject->glyphData)
        return -1;
    return pFontObject->glyphData->unitsPerEm;
}

int Font::getAscender() const
{
    if (!pFontObject || !pFontObject->glyphData || lType == TYPE_NONE)
        return -1;
    // Both layouts keep the ascender in the Olf glyph data record once parsed.
    return reinterpret_cast<const fFcChar*>(pFontObject->glyphData)->ascender;
}

bool Font::getGlyphOutline(unsigned short index, tagSfOutGlDatGlyphInfo& info,
                           tagCgOutline& outline)
{
    if (!pFontObject)
        return false;
    return pFontObject->vt->Get(pFontObject, index, &info, &outline) == kFgErrNone;
}

bool Font::isUnicode() const
{
    return pFontObject && isUnicodeId(lEncoding);
}

unsigned short Font::getGlyphIndexByUNICODE(unsigned short code) const
{
    if (!pFontObject)
        return NO_GLYPH;
    // Passing lEncoding on, not a fixed id, serves both Unicode ids with one call.
    if (isUnicodeId(lEncoding))
        return pFontObject->vt->GetGlyphIndex(pFontObject, code, lEncoding);
    if (lEncoding != kEncodingSjis)
        return NO_GLYPH;
    const uint16_t sjis = CodeUtils::convertCharUCS2toSJIS(code);
    // A conversion result of 0 means no Shift-JIS counterpart, except for code 0 itself, which is
    // looked up as 0.
    if (sjis == 0 && code != 0)
        return NO_GLYPH;
    return pFontObject->vt->GetGlyphIndex(pFontObject, sjis, kEncodingSjis);
}

unsigned short Font::getGlyphIndexBySJIS(unsigned short code) const
{
    if (!pFontObject)
        return NO_GLYPH;
    if (lEncoding == kEncodingSjis)
        return pFontObject->vt->GetGlyphIndex(pFontObject, code, kEncodingSjis);
    if (!isUnicodeId(lEncoding))
        return NO_GLYPH;
    // The mirror of the Unicode lookup: a Unicode font gets the converted code under its own id,
    // and 0 again counts as unmapped unless the input was 0.
    const uint16_t ucs = CodeUtils::convertCharSJIStoUCS2(code);
    if (ucs == 0 && code != 0)
        return NO_GLYPH;
    return pFontObject->vt->GetGlyphIndex(pFontObject, ucs, lEncoding);
}

tagCsScaler* Font::createScaler(const tagSStemHintParams* params)
{
    if (!pFontObject || !pFontObject->glyphData)
        return nullptr;
    tagCfOutlineGlyphData* data = pFontObject->glyphData;
    tagCsScaler* scaler = data->ovt->new_Scaler(data);
    if (!scaler)
        return nullptr;
    // Prepare runs before the parameters are changed. Null params skip the second step and keep
    // what Prepare set up.
    if (scaler->vt->Prepare(scaler) != kFgErrNone
        || (params && scaler->vt->ModifyScalingParams(scaler, params) != kFgErrNone)) {
        destroyScaler(scaler);
        return nullptr;
    }
    return scaler;
}

void Font::destroyScaler(tagCsScaler* scaler)
{
    if (!scaler)
        return;
    // Uses no member of the font, so a scaler can be released after destroy; Rasterizer::reset
    // repeats these two steps itself.
    scaler->vt->dt(scaler);
    PIFree(scaler);
}

} // namespace olf
} // namespace sarith
