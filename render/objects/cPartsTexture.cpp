/*
 * Composes texture images in a caller's pixel buffer, four bytes per pixel with no row padding,
 * from TGA sheets, and creates or finds the textures involved. Drawing narrows step by step:
 * drawNumber splits a value into digits, drawRectangle turns a digit into a cell of the sheet, and
 * the tinting copyToTexture blends that cell through copyBlock. copyBlock does the clipping for
 * both copy variants, so they differ just in how one pixel is written. The pixel functions touch
 * nothing but the buffer, which the caller must size as width * height * 4.
 */
#include "render/objects/cPartsTexture.h"

#include "app/base/cTGAImage.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/render/sScene.h"
#include "engine/scene/math/sColor8.h"

namespace {
// The first byte of source pixel (sx, sy), rows stored bottom-up; null outside the image.
const uint8_t* sourcePixel(const cTGAImage* image, unsigned long sx, unsigned long sy)
{
    // Flips the row, since callers count from the top: in an image 4 high, sy 0 reads stored row
    // 3. The pixel's end is also checked against the buffer size, so a header promising more
    // pixels than were read gives null.
    const cTGAImage::FileHeader& header = image->getFileHeader();
    const unsigned long bytes = header.pixelDepth / 8;
    if (bytes == 0 || sx >= header.width || sy >= header.height || !image->getImageDataBuffer())
        return nullptr;
    const unsigned long offset = ((header.height - 1 - sy) * header.width + sx) * bytes;
    if (offset + bytes > static_cast<unsigned long>(image->getImageDataBufferBytes()))
        return nullptr;
    return image->getImageDataBuffer() + offset;
}

// Clips at the right and bottom edges of the destination. A source pixel outside the image is
// skipped, leaving the destination pixel as it was. put receives the destination, the source and
// the source's bytes per pixel.
template <typename Put>
void copyBlock(uint8_t* pixels, unsigned long width, unsigned long height, unsigned long x,
               unsigned long y, const cTGAImage* image, unsigned long srcX, unsigned long srcY,
               unsigned long w, unsigned long h, Put put)
{
    if (!pixels || !image)
        return;
    const unsigned long bytes = image->getFileHeader().pixelDepth / 8;
    for (unsigned long r = 0; r < h && y + r < height; ++r)
        for (unsigned long c = 0; c < w && x + c < width; ++c)
            if (const uint8_t* src = sourcePixel(image, srcX + c, srcY + r))
                put(pixels + ((y + r) * width + (x + c)) * 4, src, bytes);
}
} // namespace

void cPartsTexture::destroy()
{
    if (!m_pTexture)
        return;
    // The texture is released from the scene while the object is still held, then unlinked.
    // Clearing the pointer makes a second call do nothing.
    _sScene::destroyTexture(m_pTexture);
    m_pTexture->unlink();
    m_pTexture = nullptr;
}

_sSerial::_sTexture* cPartsTexture::createCompatibleTexture(const _sSerial::_sTexture* source,
                                                            uint8_t format)
{
    // Takes over name, size, filters, wrapping and type from the source but not its pixels; the
    // format is the caller's choice. Null when the source is missing or has a zero side.
    if (!source || source->width == 0 || source->height == 0)
        return nullptr;
    _sSerial::_sTexture::registerClass();
    _sSerial::_sTexture* texture = _sSerial::_sTexture::_create();
    if (!texture)
        return nullptr;
    texture->name.set(source->name.getText());
    _sScene::createTexture(texture, source->width, source->height, format);
    texture->minFilter = source->minFilter;
    texture->magFilter = source->magFilter;
    texture->wrapU = source->wrapU;
    texture->wrapV = source->wrapV;
    texture->textureType = source->textureType;
    texture->resetParameter = 1;
    return texture;
}

_sSerial::_sTexture* cPartsTexture::getReplacedTexture(_sSerial::_sSceneDatabase* database) const
{
    if (!database || database->texture.getSize() == 0)
        return nullptr;
    // The first texture accepted by isReplacedTexture wins; without one the last entry is the
    // fallback, so a database with a single texture needs no match. Empty slots are passed over in
    // the search, but the fallback returns the last slot as it is, which can be null.
    for (int32_t t = 0; t < database->texture.getSize(); ++t)
        if (database->texture[t] && isReplacedTexture(database->texture[t]))
            return database->texture[t];
    return database->texture[database->texture.getSize() - 1];
}

void cPartsTexture::clearTexture(uint8_t* pixels, unsigned long width, unsigned long height,
                                 const _sSerial::_sColor8& color)
{
    if (!pixels)
        return;
    // Splits the colour from its low byte up, so 0xFF102030 is stored as 30 20 10 FF whatever the
    // byte order of the machine.
    const uint8_t bgra[4] = {uint8_t(color.color), uint8_t(color.color >> 8),
                             uint8_t(color.color >> 16), uint8_t(color.color >> 24)};
    for (unsigned long i = 0; i < width * height; ++i)
        for (int b = 0; b < 4; ++b)
            pixels[i * 4 + b] = bgra[b];
}

void cPartsTexture::copyToTexture(uint8_t* pixels, unsigned long width, unsigned long height,
                                  unsigned long x, unsigned long y, const cTGAImage* image,
                                  unsigned long srcX, unsigned long srcY, unsigned long w,
                                  unsigned long h)
{
    copyBlock(pixels, width, height, x, y, image, srcX, srcY, w, h,
              [](uint8_t* out, const uint8_t* src, unsigned long bytes) {
                  // Source bytes keep their order and missing ones become 0xFF: a 24-bit pixel
                  // gets an opaque fourth byte, and an 8-bit one fills just the first byte from
                  // the sheet.
                  for (unsigned long b = 0; b < 4; ++b)
                      out[b] = b < bytes ? src[b] : 0xFF;
              });
}

void cPartsTexture::copyToTexture(uint8_t* pixels, unsigned long width, unsigned long height,
                                  unsigned long x, unsigned long y, const cTGAImage* image,
                                  unsigned long srcX, unsigned long srcY, unsigned long w,
                                  unsigned long h, const _sSerial::_sColor8& fg,
                                  const _sSerial::_sColor8& bg)
{
    copyBlock(pixels, width, height, x, y, image, srcX, srcY, w, h,
              [&](uint8_t* out, const uint8_t* src, unsigned long) {
                  // The first source byte is the weight of the background: 0 gives pure fg, 255
                  // pure bg, so dark glyphs on a light sheet come out in fg. With g 51, bg 200 and
                  // fg 100 the result is (51 * 200 + 204 * 100) / 255 = 120. The alpha of both
                  // colours is ignored and the output is opaque.
                  const uint32_t g = src[0];
                  for (int b = 0; b < 3; ++b) {
                      const uint32_t f = (fg.color >> (8 * b)) & 0xFF;
                      const uint32_t k = (bg.color >> (8 * b)) & 0xFF;
                      out[b] = uint8_t((g * k + (255 - g) * f) / 255);
                  }
                  out[3] = 0xFF;
              });
}

void cPartsTexture::drawRectangle(uint8_t* pixels, unsigned long width, unsigned long height,
                                  unsigned long x, unsigned long y, const cTGAImage* image,
                                  const StorageInfo& info, unsigned long cell,
                                  const _sSerial::_sColor8& fg, const _sSerial::_sColor8& bg)
{
    if (info.perLine == 0)
        return;
    // Cells are numbered along rows or down columns, with perLine cells in each such line. With
    // perLine 5, cell 7 is column 2, row 1 when rowMajor is set, and column 1, row 2 otherwise.
    // The gap is added to the cell size as the step: width 10, gap 2 and origin 1 put column 2 at
    // sx 25.
    const unsigned long c = info.rowMajor ? cell % info.perLine : cell / info.perLine;
    const unsigned long r = info.rowMajor ? cell / info.perLine : cell % info.perLine;
    const unsigned long sx = c * (info.cellWidth + info.gapX) + info.originX;
    const unsigned long sy = r * (info.cellHeight + info.gapY) + info.originY;
    if (!image)
        return;
    const cTGAImage::FileHeader& header = image->getFileHeader();
    // A cell reaching past the sheet is no glyph: it draws nothing.
    if (sx + info.cellWidth > header.width || sy + info.cellHeight > header.height)
        return;
    copyToTexture(pixels, width, height, x, y, image, sx, sy, info.cellWidth, info.cellHeight, fg,
                  bg);
}

void cPartsTexture::drawNumber(uint8_t* pixels, unsigned long width, unsigned long height,
                               const unsigned long* posX, unsigned long y, const cTGAImage* image,
                               const StorageInfo& info, unsigned long value, unsigned long digits,
                               const _sSerial::_sColor8& fg, const _sSerial::_sColor8& bg)
{
    // Starts at the highest digit wanted, 10 to the power digits - 1, so 3 digits start at 100.
    // The sheet must hold the glyphs 0 to 9 in cells 0 to 9.
    unsigned long divisor = 1;
    for (unsigned long i = 1; i < digits; ++i)
        divisor *= 10;
    // posX needs one entry per digit, leftmost first. Leading zeros are drawn and higher digits
    // dropped: with 3 digits, 47 shows 0 4 7 and 1234 shows 2 3 4. The divisor reaches 0 after the
    // last digit, when the loop ends before dividing again.
    for (unsigned long i = 0; i < digits; ++i, divisor /= 10)
        drawRectangle(pixels, width, height, posX[i], y, image, info, (value / divisor) % 10, fg,
                      bg);
}
