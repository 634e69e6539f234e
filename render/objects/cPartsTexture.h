#pragma once
// A texture that a car part shows in place of one of its scene file's textures (number plates,
// stickers): it owns the texture it hands out and says which of the scene's textures it
// replaces. The car models derive the plate and sticker textures from it; the car object only
// asks. The drawing helpers work on 32-bit pixel buffers (blue, green, red, alpha) and take glyph
// cells from TGA sheets; every copy is clipped to both the sheet and the target, so a cell or a
// position outside them draws nothing there.
#include <cstdint>

namespace _sSerial {
class _sSceneDatabase;
class _sTexture;
struct _sColor8;
} // namespace _sSerial
class cTGAImage;

class cPartsTexture
{
public:
    // How glyph cells lie in a sheet: cell n at column c, row r, with c = n % perLine and
    // r = n / perLine when rowMajor, else the other way round (cells run down columns).
    struct StorageInfo
    {
        uint32_t gapX, gapY, originX, originY, cellWidth, cellHeight, perLine, rowMajor;
    };

    cPartsTexture() = default;
    virtual ~cPartsTexture() = default;
    cPartsTexture(const cPartsTexture&) = delete;
    cPartsTexture& operator=(const cPartsTexture&) = delete;

    _sSerial::_sTexture* getTexture() const { return m_pTexture; }
    // Releases the owned texture; the part may make another.
    virtual void destroy();
    // True when this texture stands for the given texture of a scene file.
    virtual bool isReplacedTexture(const _sSerial::_sTexture* texture) const = 0;

    // A new texture of the source's size in `format` with a CPU lock buffer, named like the
    // source and with its sampling; null without a source or when it cannot be made.
    static _sSerial::_sTexture* createCompatibleTexture(const _sSerial::_sTexture* source,
                                                        uint8_t format);
    // The first texture of the database this part replaces; the last one when none is; null
    // without textures.
    _sSerial::_sTexture* getReplacedTexture(_sSerial::_sSceneDatabase* database) const;

    static void clearTexture(uint8_t* pixels, unsigned long width, unsigned long height,
                             const _sSerial::_sColor8& color);
    // A w x h block of the image from (srcX, srcY), top row first, to (x, y).
    static void copyToTexture(uint8_t* pixels, unsigned long width, unsigned long height,
                              unsigned long x, unsigned long y, const cTGAImage* image,
                              unsigned long srcX, unsigned long srcY, unsigned long w,
                              unsigned long h);
    // The same block as a glyph: the first byte of a source pixel is a level g (255 background,
    // 0 ink); the target gets (g * bg + (255 - g) * fg) / 255 per colour and alpha 0xFF.
    static void copyToTexture(uint8_t* pixels, unsigned long width, unsigned long height,
                              unsigned long x, unsigned long y, const cTGAImage* image,
                              unsigned long srcX, unsigned long srcY, unsigned long w,
                              unsigned long h, const _sSerial::_sColor8& fg,
                              const _sSerial::_sColor8& bg);
    static void drawRectangle(uint8_t* pixels, unsigned long width, unsigned long height,
                              unsigned long x, unsigned long y, const cTGAImage* image,
                              const StorageInfo& info, unsigned long cell,
                              const _sSerial::_sColor8& fg, const _sSerial::_sColor8& bg);
    // `digits` decimal digits of value, most significant first, leading zeros included.
    static void drawNumber(uint8_t* pixels, unsigned long width, unsigned long height,
                           const unsigned long* posX, unsigned long y, const cTGAImage* image,
                           const StorageInfo& info, unsigned long value, unsigned long digits,
                           const _sSerial::_sColor8& fg, const _sSerial::_sColor8& bg);

protected:
    _sSerial::_sTexture* m_pTexture = nullptr;
};
