// Ties a scene texture to a GL object, usually one borrowed from its image, and uploads pixels
// from a client lock buffer. A glTextureName of 0 means no GL object is attached. After
// replaceTextureImage drops a borrowed name, initialize has to run again before the texture can be
// drawn with the new image. Binds and deletions are reported to _sRender so that its cached
// bindings stay true.
#define GL_GLEXT_PROTOTYPES 1
#include "engine/database/opengl/sTexture.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "core/morvane/ReflectionImpl.h"
#include "engine/serial/Lib_sSerial.h"
#include "engine/database/common/sTextureImage.h"
#include "engine/render/gl/sRender.h"

namespace _sSerial {

MORVANE_CLASS_IMPLEMENT_FIELDS(_sTexture, _sTexture_FIELDS)

namespace {

struct ClientFormat
{
    uint32_t pixelBytes;
    GLenum format;
    GLenum type;
};

// Client layout of a lock buffer by texture format; every format not listed is 32-bit RGBA bytes.
ClientFormat clientFormatOf(uint8_t format)
{
    switch (format) {
    case 0:
        return {2, GL_RGB, GL_UNSIGNED_SHORT_5_6_5_REV};
    case 1:
        return {4, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
    case 2:
        return {2, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
    case 3:
        return {2, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
    case 16:
        return {4, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
    default:
        return {4, GL_RGBA, GL_UNSIGNED_BYTE};
    }
}

} // namespace

void _sTexture::postCreate()
{
    _sResource::postCreate();
    textureFlags = 0;
    glTextureName = 0;
    glTarget = 0;
    lockBuffer = nullptr;
    textureImage = nullptr;
    resetParameter = 1;
}

bool _sTexture::initialize()
{
    if (!textureImage)
        return false;
    // Answering false here would make updateDatabase release everything it had uploaded;
    // readSeparateImage calls again once the images are complete.
    if (textureImage->isSeparateImage() && !textureImage->isSeparateImageLoadFinish())
        return true;
    // Two names of 0 also match, so an image without a GL object changes nothing here.
    if (glTextureName == textureImage->glTextureName)
        return true;
    if (anisoNumber == 0) {
        anisoNumber = 1;
        resetParameter = 1;
    }
    if (textureImage->isCubemap()) {
        textureFlags |= TEXTURE_FLAG_CUBEMAP;
        wrapU = 2;
        wrapV = 2;
    }
    glTextureName = textureImage->glTextureName;
    glTarget = textureImage->glTarget;
    return true;
}

void _sTexture::terminate()
{
    if ((textureFlags & TEXTURE_FLAG_OWN_GL_TEXTURE) || !textureImage) {
        GLuint glName = glTextureName;
        glDeleteTextures(1, &glName);
        // GL may hand a deleted name out again, and a cache still listing it could then skip a
        // needed bind.
        _sRender::forgetTexture(glName);
        glTextureName = 0;
    }
    textureFlags &= uint8_t(~TEXTURE_FLAG_RENDER_TARGET);
}

void* _sTexture::lockImage(const _sRect*, uint32_t) const
{
    return lockBuffer;
}

void _sTexture::unlockImage(uint32_t level) const
{
    if (!lockBuffer || format >= _sSceneState::kTEXFORMAT_COUNT)
        return;
    // Rows are tightly packed: at GL's default alignment of 4, three 16-bit pixels (6 bytes) would
    // be read as 8.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Bound through the state cache so that the cache still tells what unit 0 holds.
    _sRender::setActiveTexture(0);
    _sRender::setTexture(0, glTarget, glTextureName);
    const GLint internal = GLint(_sRender::convertFormat(_sSceneState::TEXTURE_FORMAT(format)));
    const ClientFormat client = clientFormatOf(format);
    if (format == 0) {
        // The stored 5:6:5 pixels have red and blue the other way round.
        uint16_t* pixels = static_cast<uint16_t*>(lockBuffer);
        // Widened before multiplying, since 65535 by 65535 overflows int.
        const size_t count = size_t(width) * height;
        for (size_t i = 0; i < count; ++i) {
            const uint32_t p = pixels[i];
            // 0xF800 becomes 0x001F; the mask drops what the left shift pushes past bit 15.
            pixels[i] = uint16_t(((p << 11) | (p & 0x07E0u) | (p >> 11)) & 0xFFFFu);
        }
    }
    glTexImage2D(glTarget, GLint(level), internal, width, height, 0, client.format, client.type,
                 lockBuffer);
}

bool _sTexture::replaceTextureImage(const _sTextureImage* from, _sTextureImage* to)
{
    // A null from matches a texture without an image, which is how sharing can give it one.
    if (textureImage != from || from == to)
        return false;
    // Tested before textureImage changes, because the test compares against the current image; an
    // owned name is kept.
    if (isBoundToImage()) {
        // The name belongs to the old image, which may be about to be released.
        glTextureName = 0;
        glTarget = 0;
        textureFlags &= uint8_t(~TEXTURE_FLAG_CUBEMAP);
    }
    textureImage = to;
    return true;
}

bool _sTexture::isBoundToImage() const
{
    // Without the zero test, two unset names would count as bound.
    return textureImage && !(textureFlags & TEXTURE_FLAG_OWN_GL_TEXTURE) && glTextureName != 0
           && glTextureName == textureImage->glTextureName;
}

} // namespace _sSerial
