// The GL side of the texture image: creation from DDS data, the sub-image uploads of separate
// data, and release.
#define GL_GLEXT_PROTOTYPES 1
#include "engine/database/common/sTextureImage.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "engine/database/common/sSceneDatabase.h"
#include "engine/render/gl/glh_helper.h"
#include "engine/render/gl/glh_util.h"
#include "engine/render/gl/sRender.h"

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

bool _sTextureImage::adoptGLTexture(bool made, unsigned target, unsigned glName)
{
    glTarget = target;
    glTextureName = glName;
    if (!made) {
        deleteGLTexture();
        cubemap = false;
        return false;
    }
    cubemap = glTarget == GL_TEXTURE_CUBE_MAP;
    applyPoolMode();
    return true;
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
    return adoptGLTexture(made, target, glName);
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
    const bool made =
        sGetGLU()->createEmptyTextureFromMem(header, kDDS_HEADER_SIZE, target, glName, blockSize,
                                             levels, w, h, isCompressed, format, type);
    if (!adoptGLTexture(made, target, glName))
        return false;
    // The checked reader keeps these within 4096 pixels and 32 levels.
    unitSize = static_cast<uint32_t>(blockSize);
    mipCount = levels ? static_cast<uint32_t>(levels) : 1;
    width = static_cast<uint32_t>(w);
    height = static_cast<uint32_t>(h);
    compressed = isCompressed;
    glFormat = format;
    glType = static_cast<uint32_t>(type);
    return true;
}

namespace {

// One sub-image upload of a separate image: count units from column x of row y, over rows rows.
struct UploadPiece
{
    unsigned long x = 0;
    unsigned long y = 0;
    unsigned long count = 0;
    unsigned long rows = 1;
};

// The next piece from unit onwards that the remaining bytes fill: the rest of a started row, or
// as many whole rows as there are bytes for, or the start of a row; false when nothing fits.
bool nextUploadPiece(unsigned long unit, unsigned long perRow, unsigned long rowsTotal,
                     unsigned long unitBytes, unsigned long remaining, UploadPiece& piece)
{
    piece.x = unit % perRow;
    piece.y = unit / perRow;
    if (piece.x != 0) {
        piece.count = perRow - piece.x;
        if (remaining < piece.count * unitBytes)
            piece.count = remaining / unitBytes;
    } else if (remaining < perRow * unitBytes) {
        piece.count = remaining / unitBytes;
    } else {
        piece.count = perRow;
        piece.rows = remaining / (perRow * unitBytes);
    }
    const unsigned long rowsLeft = rowsTotal > piece.y ? rowsTotal - piece.y : 0;
    if (piece.rows > rowsLeft)
        piece.rows = rowsLeft;
    return piece.count != 0 && piece.rows != 0;
}

} // namespace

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
    const GLenum target =
        cubemap ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + currentFace) : GLenum(glTarget);
    const GLint level = GLint(currentLevel);
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    unsigned long sent = 0;

    // The level is a grid of units, 4x4 blocks when compressed (partial blocks at the right and
    // bottom edges are stored, so a row holds (w + 3) / 4 of them), else pixels.
    const unsigned long unitPixels = compressed ? 4 : 1;
    const unsigned long unitBytes = compressed ? unitSize : unitSize / 16;
    // Levels below one block take nothing.
    const bool takes = unitBytes != 0 && !(compressed && (w < 4 || h < 4));
    const unsigned long perRow = (w + unitPixels - 1) / unitPixels;
    const unsigned long rowsTotal = (h + unitPixels - 1) / unitPixels;
    unsigned long unit = takes ? levelReadSize / unitBytes : 0;
    while (takes && sent < len) {
        UploadPiece piece;
        if (!nextUploadPiece(unit, perRow, rowsTotal, unitBytes, len - sent, piece))
            break;
        // An upload that reaches the edge is cut to the level's width and height.
        const unsigned long px = unitPixels * piece.x;
        const unsigned long py = unitPixels * piece.y;
        const unsigned long spanX = unitPixels * piece.count;
        const unsigned long spanY = unitPixels * piece.rows;
        const GLsizei pw = GLsizei(px + spanX > w ? w - px : spanX);
        const GLsizei ph = GLsizei(py + spanY > h ? h - py : spanY);
        const unsigned long k = piece.count * piece.rows * unitBytes;
        if (compressed) {
            glCompressedTexSubImage2DARB(target, level, GLint(px), GLint(py), pw, ph,
                                         GLenum(glFormat), GLsizei(k), bytes + sent);
        } else {
            glTexSubImage2D(target, level, GLint(px), GLint(py), pw, ph, GLenum(glFormat),
                            GLenum(glType), bytes + sent);
        }
        sent += k;
        unit += piece.count * piece.rows;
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
