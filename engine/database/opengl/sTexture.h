#pragma once
// One use of a texture in a scene: the texture image it samples, how it samples it (filters,
// wraps, anisotropy, level-of-detail bias), which texture-coordinate set it reads with which
// scale and offset, and the GL texture object it binds.
//
// The texture is a _sTextureGL: the sampling fields that GL reads (size, format, wraps, filters,
// mip settings, anisotropy, bias, type and id) are stored fields of the scene file and, at the
// same time, the members of the GL-side record, so the engine's texture services
// (_sScene::createTexture, createRenderTexture, destroyTexture, destroyRenderTexture), the
// render state cache and the render targets take a scene texture as it is.
//
// A scene texture's GL object belongs to its image (textureImage, a weak pointer): initialize
// takes the image's GL name and target, terminate leaves them to the image. A texture without an
// image, or with TEXTURE_FLAG_OWN_GL_TEXTURE, owns its GL object and terminate deletes it.
// Whoever holds the image keeps it alive while the texture points at it; to move a texture to
// another image (texture sharing), use replaceTextureImage, which also drops a GL name taken from
// the old image so that the next initialize takes the new one.

#include <cstdint>

#include "engine/database/sParameter.h"
#include "engine/database/sResource.h"
#include "engine/render/gl/sTextureGL.h"
#include "engine/scene/math/sMathReflection.h"

namespace _sSerial {

class Lib_sSerial;
class _sTextureImage;
struct _sRect;

// Stored order. GL(...) entries are members of _sTextureGL; OWN(...) entries are declared here.
#define STEXTURE_FIELD_LIST(OWN, GL)                                                               \
    OWN(VALUE, unsigned char, alphaRef, "u8", 0, 0)                                                \
    GL(VALUE, unsigned short, height, "u16", 0, 0)                                                 \
    GL(VALUE, unsigned short, width, "u16", 0, 0)                                                  \
    GL(VALUE, unsigned char, format, "u8", 0, 0)                                                   \
    OWN(VALUE, unsigned char, alphaMode, "u8", 0, 0)                                               \
    GL(VALUE, unsigned char, wrapU, "u8", 0, 0)                                                    \
    GL(VALUE, unsigned char, wrapV, "u8", 0, 0)                                                    \
    GL(VALUE, unsigned char, minFilter, "u8", 0, 1)                                                \
    GL(VALUE, unsigned char, magFilter, "u8", 0, 1)                                                \
    GL(VALUE, unsigned char, mipFilter, "u8", 0, 1)                                                \
    GL(VALUE, unsigned char, useMipmap, "u8", 0, 0)                                                \
    GL(VALUE, unsigned char, maxMipmapLevel, "u8", 0, 0)                                           \
    GL(VALUE, unsigned char, anisoNumber, "u8", 0, 1)                                              \
    OWN(VALUE, unsigned char, preserveFormat, "u8", 0, 0)                                          \
    GL(VALUE, float, lodBias, "f32", 0, 0.0f)                                                      \
    OWN(TEXT, fileName, 0)                                                                         \
    OWN(TEXT, plugName, 0)                                                                         \
    OWN(TEXT, normalMapCompressMode, 0)                                                            \
    OWN(VALUE, _sSerial::_sVector2d, uvScale, "_sVector2d", 0, (_sSerial::_sVector2d(1.0f, 1.0f))) \
    OWN(VALUE, _sSerial::_sVector2d, uvOffset, "_sVector2d", 0,                                    \
        (_sSerial::_sVector2d(0.0f, 0.0f)))                                                        \
    OWN(VALUE, unsigned char, uvSetIndex, "u8", 0, 0)                                              \
    GL(VALUE, unsigned char, textureType, "u8", 0, 1)                                              \
    GL(VALUE, unsigned char, textureID, "u8", 0, 0)                                                \
    OWN(WEAK_REF, _sTextureImage, textureImage, 0)                                                 \
    OWN(ARRAY, morvane::String, mipmapFileName, "morvane::String", 0)                              \
    OWN(ARRAY, _sSerial::_sParameter, userParameter, "_sParameter", 0)

#define STEXTURE_SKIP_(...)
// Every field, for the field classes and their registration (sTexture.cpp).
#define _sTexture_FIELDS(F) STEXTURE_FIELD_LIST(F, F)
// The members this class declares; the others are inherited from _sTextureGL.
#define _sTexture_OWN_MEMBERS(F) STEXTURE_FIELD_LIST(F, STEXTURE_SKIP_)

class _sTexture : public _sResource, public _sTextureGL
{
    MORVANE_CLASS_FIELDS(_sSerial, _sTexture, _sResource, Lib_sSerial, _sTexture_OWN_MEMBERS)

public:
    // textureFlags 0, no GL texture, no target, no lock buffer, no image, parameters pending.
    void postCreate() override;

    // Takes the GL texture of the image (main thread). False only without an image. A separate
    // image still loading leaves the texture unbound and answers true; the database calls this
    // again when the image has arrived.
    bool initialize();
    // Deletes the GL texture when the texture owns it (own flag, or no image) and clears its
    // name; clears the render-target bit. The image's GL object and the lock buffer stay.
    void terminate() override;
    // Does nothing; game code calls it after changing a texture.
    void refresh() {}

    // The lock buffer; rectangle and level are ignored (the whole image is the buffer).
    void* lockImage(const _sRect* rect, uint32_t level) const;
    // Uploads the lock buffer as the whole image of a level (width by height pixels of the
    // format's size). A format-0 buffer has its red and blue fields exchanged in place.
    void unlockImage(uint32_t level) const;
    void setLockBuffer(void* buffer) { lockBuffer = buffer; }
    void* getLockBuffer() const { return lockBuffer; }
    // Inherited from _sTextureGL: initializeRenderTexture(width, height, format, flags).

    // Texture sharing. When the texture samples from, it samples to afterwards; a GL name taken
    // from the old image is dropped (and the cube-map bit with it) so that initialize takes the
    // new image's. No link counts change (the link is weak). True when the texture was re-pointed.
    bool replaceTextureImage(const _sTextureImage* from, _sTextureImage* to);
    // Whether the texture's GL name is the one of its image (not one of its own).
    bool isBoundToImage() const;
};

} // namespace _sSerial
