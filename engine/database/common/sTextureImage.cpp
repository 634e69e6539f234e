/*
 * Consumes the DDS data of a separate texture image piece by piece and remembers which sampling
 * parameters were last sent. readSeparateImage takes the header first, then calls
 * readSeparateSubImage until the piece, the image's share or the level walk ends. Progress lives
 * in separateReadSize, levelReadSize, currentLevel and currentFace, so a piece may end inside a
 * level and the next call resumes there. The header has to be accepted before any level, because
 * the level sizes come from the description it yields.
 */
#include "engine/database/common/sTextureImage.h"

#include <cmath>

#include "core/morvane/ReflectionImpl.h"
#include "engine/serial/Lib_sSerial.h"

namespace _sSerial {

MORVANE_CLASS_IMPLEMENT(_sTextureImage)

void _sTextureImage::postCreate()
{
    _sResource::postCreate();
    initialized = false;
    cubemap = false;
    separateReadSize = 0;
    levelReadSize = 0;
    currentLevel = 0;
    currentFace = 0;
    unitSize = 0;
    mipCount = 1;
    width = 0;
    height = 0;
    compressed = false;
    glFormat = 0;
    glType = 0;
    glTextureName = 0;
    glTarget = 0;
    lastMagFilter = 0xFFFFFFFFu;
    lastMinFilter = 0xFFFFFFFFu;
    lastMipFilter = 0xFFFFFFFFu;
    lastWrapU = 0xFFFFFFFFu;
    lastWrapV = 0xFFFFFFFFu;
    lastAnisoNumber = 0xFFFFFFFFu;
    lastLODBias = -1.0f;
}

void _sTextureImage::preDestroy()
{
    terminate(true);
    _sResource::preDestroy();
}

uint64_t _sTextureImage::levelBytes(uint32_t level, uint32_t* w, uint32_t* h) const
{
    // The checked DDS reader limits the level count to 32, so the shifts stay defined; a level
    // past the count has no bytes.
    if (level >= mipCount || level >= 32) {
        *w = 0;
        *h = 0;
        return 0;
    }
    // A shift can bring the shorter side to 0, so each side is held at 1 or more: 8x2 at level 2
    // gives 2x0 and becomes 2x1.
    const uint32_t lw = width >> level;
    const uint32_t lh = height >> level;
    *w = lw ? lw : 1;
    *h = lh ? lh : 1;
    if (compressed)
        return uint64_t(unitSize) * ((uint64_t(*w) + 3) / 4) * ((uint64_t(*h) + 3) / 4);
    // unitSize covers 16 pixels here, so the division comes last: 4-byte pixels give unitSize 64,
    // and a 3x2 level takes 64 * 3 * 2 / 16 = 24 bytes.
    return uint64_t(unitSize) * *w * *h / 16;
}

bool _sTextureImage::calcSeparateImageLODSize(unsigned long* w, unsigned long* h,
                                              unsigned long* size) const
{
    uint32_t lw = 0;
    uint32_t lh = 0;
    const uint64_t bytes = levelBytes(currentLevel, &lw, &lh);
    if (w)
        *w = lw;
    if (h)
        *h = lh;
    if (size)
        *size = static_cast<unsigned long>(bytes);
    if (lw == 0 || lh == 0)
        return false;
    return !compressed || (lw > 3 && lh > 3);
}

bool _sTextureImage::separateDone() const
{
    if (separateReadSize == separateImageSize)
        return true;
    // A cube map sets currentLevel back to 0 after each face, so only currentFace can show that
    // its walk has ended.
    return cubemap ? currentFace > 5 : currentLevel >= mipCount;
}

bool _sTextureImage::isSeparateImageLoadFinish() const
{
    return separateDone();
}

unsigned long _sTextureImage::getSeprateImageNextOffset() const
{
    return separateImageSize > separateReadSize ? separateImageSize - separateReadSize : 0;
}

bool _sTextureImage::isSeparateRangeInside(uint64_t blockSize) const
{
    // The sum is formed in 64 bits: offset 0xFFFFFFF0 with size 0x20 gives 0x100000010, where 32
    // bits would wrap to 0x10. A range ending exactly at blockSize is inside.
    return uint64_t(separateImageOffset) + separateImageSize <= blockSize;
}

long _sTextureImage::readSeparateSubImage(const void* data, long len)
{
    if (len < 0 || (!data && len > 0))
        return -1;
    unsigned long w = 0;
    unsigned long h = 0;
    unsigned long size = 0;
    const bool uploadable = calcSeparateImageLODSize(&w, &h, &size);
    const uint64_t rest = size > levelReadSize ? size - levelReadSize : 0;
    long n = rest < uint64_t(len) ? static_cast<long>(rest) : len;
    // A level too small to upload is still consumed, since the next level's bytes follow it
    // directly: in a compressed 16x16 image the 2x2 and 1x1 levels are counted but not sent.
    if (uploadable && n > 0)
        n = copySeparateSubImage(data, static_cast<unsigned long>(n));
    if (n < 0)
        return -1;
    levelReadSize += static_cast<uint32_t>(n);
    separateReadSize += static_cast<uint32_t>(n);
    if (levelReadSize >= size) {
        levelReadSize = 0;
        ++currentLevel;
        if (cubemap && currentLevel >= mipCount) {
            ++currentFace;
            currentLevel = 0;
        }
    }
    return n;
}

long _sTextureImage::readSeparateImage(const void* data, unsigned long len)
{
    if (!data && len > 0)
        return -1;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    unsigned long result = 0;
    if (separateReadSize == 0) {
        if (!isSeparateImage())
            return 0;
        // A share smaller than the header would make the image read into the next one's data.
        if (separateImageSize < kDDS_HEADER_SIZE)
            return -1;
        // The header has to arrive whole in one call; a shorter piece is not consumed, so the
        // caller has to offer those bytes again with more behind them.
        if (len < kDDS_HEADER_SIZE)
            return 0;
        if (!createEmptyImage(data))
            return -1;
        separateReadSize = kDDS_HEADER_SIZE;
        result = kDDS_HEADER_SIZE;
    } else if (separateDone()) {
        return 0;
    }
    // Never past the image's own share: the bytes after it belong to the next image.
    unsigned long limit = len;
    // A header taken in this call is already missing from getSeprateImageNextOffset, so result
    // adds it back: with a share of 1000 bytes and len 5000, 128 + 872 limits the call to 1000.
    const unsigned long share = result + getSeprateImageNextOffset();
    if (share < limit)
        limit = share;
    while (result < limit && !separateDone()) {
        // long can be 32 bits wide and readSeparateSubImage refuses a negative length, so a larger
        // piece is cut here and the loop takes the rest.
        const unsigned long piece = limit - result;
        const long step =
            readSeparateSubImage(bytes + result, piece > 0x7FFFFFFFul ? 0x7FFFFFFFl : long(piece));
        if (step < 0)
            return -1;
        if (step == 0)
            break;
        result += static_cast<unsigned long>(step);
    }
    return static_cast<long>(result);
}

namespace {

// Keeps value as the last one sent; true when it differs from what was kept.
bool remember(uint32_t& last, unsigned value)
{
    const bool changed = value != last;
    last = value;
    return changed;
}

} // namespace

bool _sTextureImage::isResetMagFilter(unsigned value)
{
    return remember(lastMagFilter, value);
}

bool _sTextureImage::isResetMinMipFilter(unsigned minFilter, unsigned mipFilter)
{
    const bool minChanged = remember(lastMinFilter, minFilter);
    // remember stands first so that it runs even when minChanged is true; in the other order the
    // short circuit would leave lastMipFilter stale.
    return remember(lastMipFilter, mipFilter) || minChanged;
}

bool _sTextureImage::isResetWrapU(unsigned value)
{
    return remember(lastWrapU, value);
}

bool _sTextureImage::isResetWrapV(unsigned value)
{
    return remember(lastWrapV, value);
}

bool _sTextureImage::isResetAnisoNumber(unsigned value)
{
    return remember(lastAnisoNumber, value);
}

bool _sTextureImage::isResetLODBias(float value)
{
    // An unordered comparison (a NaN on either side) counts as a change.
    const bool changed = !(value == lastLODBias);
    lastLODBias = value;
    return changed;
}

} // namespace _sSerial
