// The GL side of the texture image: creation from DDS data, the sub-image uploads of separate
// data, and release.
#define GL_GLEXT_PROTOTYPES 1
#include "engine/database/common/sTextureImage.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "engine/database/common/sSceneDatabase.h"
#include "engine/render/glh_helper.h"
#include "engine/render/glh_util.h"
#include "engine/render/sRender.h"

namespace _sSerial {

namespace {

// The texture services bind the new texture on the active unit behind the state cache's back.
// Unbinding unit 0 in the cache first makes the cache's record (none) true again afterwards: the
// next bind through the cache binds for real.
void prepareCreation()
{
    _sRender::setActiveTexture(0);
    _sRender::setTexture(0, GL_TEXTURE_2D, 0);
}

} // namespace

void _sTextureImage::applyPoolMode() const
{
    if (_sSceneDatabase::poolModeTexture != 0 && ko::g_glh_helper.bVolatileTexture && glTextureName)
        glTexParameteri(glTarget, GLenum(_sSceneDatabase::poolModeTexture), 1);
}

void _sTextureImage::deleteGLTexture()
{
    if (glTextureName == 0)
        return;
    GLuint glName = glTextureName;
    glDeleteTextures(1, &glName);
    _sRender::forgetTexture(glName);
    glTextureName = 0;
}

bool _sTextureImage::initialize()
{
    if (initialized)
        return true;
    if (!file.getBuffer() || file.getFileSize() == 0)
        return false;
    if (!createFromMemory(file.getBuffer(), file.getFileSize()))
        return false;
    initialized = true;
    return true;
}

bool _sTextureImage::createFromMemory(const void* data, unsigned long size)
{
    if (!data || size == 0)
        return false;
    // A second creation replaces the GL object instead of losing it.
    deleteGLTexture();
    prepareCreation();
    unsigned target = 0;
    unsigned glName = 0;
    const bool made = sGetGLU()->createTextureFromMem(data, size, 0, 0, target, glName);
    glTarget = target;
    glTextureName = glName;
    if (!made) {
        // The service reports a name also for refused data; a refused image keeps no GL object.
        deleteGLTexture();
        cubemap = false;
        return false;
    }
    cubemap = glTarget == GL_TEXTURE_CUBE_MAP;
    applyPoolMode();
    return true;
}

bool _sTextureImage::createEmptyImage(const void* header)
{
    if (!header)
        return false;
    deleteGLTexture();
    prepareCreation();
    unsigned target = 0;
    unsigned glName = 0;
    unsigned long blockSize = 0;
    unsigned long levels = 1;
    unsigned long w = 0;
    unsigned long h = 0;
    bool isCompressed = false;
    unsigned format = 0;
    int type = 0;
    const bool made = sGetGLU()->createEmptyTextureFromMem(header, kDDS_HEADER_SIZE, target, glName, blockSize,
                                                           levels, w, h, isCompressed, format, type);
    glTarget = target;
    glTextureName = glName;
    if (!made) {
        deleteGLTexture();
        cubemap = false;
        return false;
    }
    // The checked reader keeps these within 4096 pixels and 32 levels.
    unitSize = static_cast<uint32_t>(blockSize);
    mipCount = levels ? static_cast<uint32_t>(levels) : 1;
    width = static_cast<uint32_t>(w);
    height = static_cast<uint32_t>(h);
    compressed = isCompressed;
    glFormat = format;
    glType = static_cast<uint32_t>(type);
    cubemap = glTarget == GL_TEXTURE_CUBE_MAP;
    applyPoolMode();
    return true;
}

long _sTextureImage::copySeparateSubImage(const void* data, unsigned long len)
{
    if (!data || len == 0 || unitSize == 0)
        return 0;
    // Without its GL texture the data would land in whatever texture unit 0 holds.
    if (glTextureName == 0)
        return -1;
    unsigned long w = 0;
    unsigned long h = 0;
    unsigned long size = 0;
    calcSeparateImageLODSize(&w, &h, &size);
    if (w == 0 || h == 0)
        return 0;
    if (len > 0x7FFFFFFFul)
        len = 0x7FFFFFFFul;

    _sRender::setActiveTexture(0);
    _sRender::setTexture(0, glTarget, glTextureName);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLenum target = cubemap ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + currentFace) : GLenum(glTarget);
    const GLint level = GLint(currentLevel);
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    unsigned long sent = 0;

    if (compressed) {
        if (w > 3 && h > 3) {
            // Partial blocks at the right edge are stored, so a row holds (w + 3) / 4 blocks; an
            // upload that reaches the edge is cut to the level's width (and height).
            const unsigned long perRow = (w + 3) / 4;
            unsigned long block = levelReadSize / unitSize;
            while (sent < len) {
                const unsigned long x = block % perRow;
                const unsigned long r = len - sent;
                unsigned long count = 0;
                unsigned long rows = 1;
                if (x != 0) {
                    count = perRow - x;
                    if (r < count * unitSize)
                        count = r / unitSize;
                } else if (r < perRow * unitSize) {
                    count = r / unitSize;
                } else {
                    count = perRow;
                    rows = r / (perRow * unitSize);
                }
                const unsigned long y = block / perRow;
                const unsigned long rowsLeft = (h + 3) / 4 > y ? (h + 3) / 4 - y : 0;
                if (rows > rowsLeft)
                    rows = rowsLeft;
                if (count == 0 || rows == 0)
                    break;
                const unsigned long k = count * rows * unitSize;
                const unsigned long px = 4 * x;
                const unsigned long py = 4 * y;
                const unsigned long pw = px + 4 * count > w ? w - px : 4 * count;
                const unsigned long ph = py + 4 * rows > h ? h - py : 4 * rows;
                glCompressedTexSubImage2DARB(target, level, GLint(px), GLint(py), GLsizei(pw), GLsizei(ph),
                                             GLenum(glFormat), GLsizei(k), bytes + sent);
                sent += k;
                block += count * rows;
            }
        }
    } else {
        const unsigned long bpp = unitSize / 16;
        if (bpp != 0) {
            unsigned long pixel = levelReadSize / bpp;
            while (sent < len) {
                const unsigned long x = pixel % w;
                const unsigned long r = len - sent;
                unsigned long count = 0;
                unsigned long rows = 1;
                if (x != 0) {
                    count = w - x;
                    if (r < count * bpp)
                        count = r / bpp;
                } else if (r < w * bpp) {
                    count = r / bpp;
                } else {
                    count = w;
                    rows = r / (w * bpp);
                }
                const unsigned long y = pixel / w;
                const unsigned long rowsLeft = h > y ? h - y : 0;
                if (rows > rowsLeft)
                    rows = rowsLeft;
                if (count == 0 || rows == 0)
                    break;
                glTexSubImage2D(target, level, GLint(x), GLint(y), GLsizei(count), GLsizei(rows),
                                GLenum(glFormat), GLenum(glType), bytes + sent);
                sent += count * rows * bpp;
                pixel += count * rows;
            }
        }
    }

    applyPoolMode();
    _sRender::disableTextureUnits();
    return static_cast<long>(sent);
}

void _sTextureImage::terminate(bool deleteFile)
{
    deleteGLTexture();
    if (deleteFile)
        file.destroy();
    initialized = false;
}

} // namespace _sSerial
