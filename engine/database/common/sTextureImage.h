#pragma once
// One texture image of a scene: its DDS data and the GL texture object made from it. Textures
// (_sTexture) sample an image and take its GL object; several textures may share one image and
// with it one GL object, so the image also remembers the sampling parameters last sent to that
// object (the isReset* queries the renderer asks before sending one).
//
// The data comes one of two ways:
//   embedded  the whole DDS file is the "file" field; initialize makes the GL texture at once.
//   separate  the DDS data lies after the object stream, separateImageSize bytes of the block of
//             all separate data starting at separateImageOffset. The scene database hands it over
//             in pieces (readSeparateImage): the 128-byte header makes an empty texture, then each
//             level of each face follows, tightly packed, and is sent with sub-image uploads.
//
// Ownership: the image owns glTextureName; terminate and preDestroy delete it. Textures hold the
// image by a weak pointer, so whoever keeps an image in a list must keep it alive while a texture
// points at it. In particular the scene database's texture sharing, which replaces images of its
// own list by images of another database, has to (a) re-point every texture of its own that uses a
// replaced image (_sTexture::replaceTextureImage) before it unlinks that image, or keep the image
// when a texture that stays on it remains, and (b) hold a link in its own list on every image its
// textures point at, since the other database may be released first. A texture that took the GL
// name of a terminated image keeps a stale name until it is initialized again.
//
// Outside data is checked: the DDS header of a separate image goes through the checked DDS reader
// (dimensions, mip and face counts, formats), an image never consumes more than its own
// separateImageSize (isSeparateRangeInside lets the caller check offset and size against the
// block), level sizes are computed in 64 bits, and a refused image leaves no GL object behind.

#include <cstdint>

#include "engine/database/sFile.h"
#include "engine/database/sResource.h"

namespace _sSerial {

class Lib_sSerial;

#define _sTextureImage_FIELDS(F)                                                                   \
    F(STRUCT, _sSerial::_sFile, file, "_sFile", 1)                                                 \
    F(VALUE, unsigned char, maxMipmapLevel, "u8", 0, 0)                                            \
    F(TEXT, fileName, 0)                                                                           \
    F(VALUE, uint32_t, separateImageSize, "u32", 0, 0)                                             \
    F(VALUE, uint32_t, separateImageOffset, "u32", 0, 0)

class _sTextureImage : public _sResource
{
    MORVANE_CLASS(_sSerial, _sTextureImage, _sResource, Lib_sSerial)

public:
    enum : uint32_t {
        kDDS_HEADER_SIZE = 128,
        kFACES = 6,
    };

    // Run-time members (not stored); postCreate sets them.
    bool initialized = false;
    bool cubemap = false;
    uint32_t separateReadSize = 0; // bytes of the separate data consumed, header included
    uint32_t levelReadSize = 0;    // bytes of the current level consumed
    uint32_t currentLevel = 0;
    uint32_t currentFace = 0; // +X, -X, +Y, -Y, +Z, -Z
    uint32_t unitSize = 0;    // bytes of a 4x4 block, or of a pixel times 16
    uint32_t mipCount = 1;
    uint32_t width = 0;
    uint32_t height = 0;
    bool compressed = false;
    uint32_t glFormat = 0; // pixel format of uploads; compressed internal format if compressed
    uint32_t glType = 0;
    uint32_t glTextureName = 0;
    uint32_t glTarget = 0; // GL_TEXTURE_2D or GL_TEXTURE_CUBE_MAP
    uint32_t lastMagFilter = 0xFFFFFFFFu;
    uint32_t lastMinFilter = 0xFFFFFFFFu;
    uint32_t lastMipFilter = 0xFFFFFFFFu;
    uint32_t lastWrapU = 0xFFFFFFFFu;
    uint32_t lastWrapV = 0xFFFFFFFFu;
    uint32_t lastAnisoNumber = 0xFFFFFFFFu;
    float lastLODBias = -1.0f;

    void postCreate() override;
    // terminate(true).
    void preDestroy() override;

    // GL side (main thread).
    // True when already initialized; false without file data or when the data is refused.
    bool initialize();
    // The GL texture from a whole DDS file of size bytes; false (no GL object left) when refused.
    bool createFromMemory(const void* data, unsigned long size);
    // An empty GL texture from a 128-byte DDS header, and the description of the data to come;
    // false (no GL object left) when the header is refused.
    bool createEmptyImage(const void* header);
    // Takes the next piece of the separate data: the bytes consumed (0 to len), or -1 when the
    // header is refused or the image's separateImageSize cannot hold its header.
    long readSeparateImage(const void* data, unsigned long len);
    // One step of the level walk for the current level: the bytes consumed, or -1.
    long readSeparateSubImage(const void* data, long len);
    // Sends up to len bytes of the current level from the current position: the bytes sent.
    long copySeparateSubImage(const void* data, unsigned long len);
    // Deletes the GL texture; with deleteFile also the file data. Description, progress and
    // parameter memory stay.
    void terminate(bool deleteFile);

    // No GL.
    // The current level's size in pixels and bytes; whether it is uploadable (a compressed level
    // narrower or lower than 4 pixels is not).
    bool calcSeparateImageLODSize(unsigned long* w, unsigned long* h, unsigned long* size) const;
    bool isSeparateImage() const { return separateImageSize != 0; }
    bool isSeparateImageLoadFinish() const;
    // Bytes of the image's share not consumed; the database skips them when the image finishes
    // early.
    unsigned long getSeprateImageNextOffset() const;
    // Whether offset + size of the separate data lies inside a block of blockSize bytes.
    bool isSeparateRangeInside(uint64_t blockSize) const;
    void setSeparateImageSize(unsigned long size)
    {
        separateImageSize = static_cast<uint32_t>(size);
    }
    unsigned long getSeparateImageSize() const { return separateImageSize; }
    void setSeparateImageOffset(unsigned long offset)
    {
        separateImageOffset = static_cast<uint32_t>(offset);
    }
    unsigned long getSeparateImageOffset() const { return separateImageOffset; }
    void setMaxMipmapLevel(unsigned char level) { maxMipmapLevel = level; }
    unsigned char getMaxMipmapLevel() const { return maxMipmapLevel; }
    // The "fileName" field, not the embedded file's own name; "" when empty.
    void setFileName(const char* text) { fileName.set(text); }
    const char* getFileName() const { return fileName.getText(); }
    _sFile& getFile() { return file; }
    const _sFile& getFile() const { return file; }
    void setFile(const _sFile& source) { file = source; }
    void setFileSize(unsigned long size) { file.setFileSize(size); }
    unsigned long getFileSize() const { return file.getFileSize(); }
    void* getTexFile() const { return file.getBuffer(); }
    bool readFile(const char* path) { return file.readFile(path); }
    bool readFileFromMemory(const void* data, unsigned long size)
    {
        return file.readFileFromMemory(data, size);
    }
    // Drops the file data; the GL texture stays.
    void deleteTextureFile() { file.destroy(); }
    bool isCubemap() const { return cubemap; }

    // Parameter memory: whether the value differs from the one remembered; the new one is
    // remembered in any case.
    bool isResetMagFilter(unsigned value);
    bool isResetMinMipFilter(unsigned minFilter, unsigned mipFilter);
    bool isResetWrapU(unsigned value);
    bool isResetWrapV(unsigned value);
    bool isResetAnisoNumber(unsigned value);
    // A NaN on either side counts as a change.
    bool isResetLODBias(float value);

private:
    // Texture pool parameter after each creation and upload, where the GL offers it.
    void applyPoolMode() const;
    // Deletes the GL texture, if any, and forgets it in the GL state cache.
    void deleteGLTexture();
    // Takes the texture the GL utilities reported: kept when made, released otherwise (they
    // report a name also for refused data, and a refused image keeps no GL object).
    bool adoptGLTexture(bool made, unsigned target, unsigned glName);
    // Level size in bytes by the current description, 64 bits.
    uint64_t levelBytes(uint32_t level, uint32_t* w, uint32_t* h) const;
    // Completion as readSeparateImage tests it.
    bool separateDone() const;
};

} // namespace _sSerial
