#pragma once
// The GL side of a texture as the scene front, the render state cache and the render targets use
// it: its GL object and target, size and format, sampling settings and ownership bits. Textures of
// the scene database carry these same values; the engine's own textures (lock-buffer textures and
// render textures, made by _sScene::createTexture and createRenderTexture) are records of this type.
// The scene database's texture (_sSerial::_sTexture) is one too: its stored sampling fields are
// these members, so the texture services and render targets take either.
#include <cstdint>

struct _sTextureGL
{
    // Bits of textureFlags.
    enum : uint8_t {
        TEXTURE_FLAG_CUBEMAP = 0x01,
        TEXTURE_FLAG_OWN_GL_TEXTURE = 0x04, // terminate deletes the GL texture
        TEXTURE_FLAG_DEPTH = 0x08,
        TEXTURE_FLAG_DEPTH_COMPARE = 0x10, // with DEPTH: sampled with depth comparison
        TEXTURE_FLAG_RENDER_TARGET = 0x20,
    };

    _sTextureGL() = default;
    _sTextureGL(const _sTextureGL&) = default;
    _sTextureGL& operator=(const _sTextureGL&) = default;
    virtual ~_sTextureGL() = default;

    uint32_t glTextureName = 0; // 0 = none
    uint32_t glTarget = 0;
    uint8_t textureFlags = 0;
    uint8_t resetParameter = 1; // sampling parameters still to be sent at the next bind
    void* lockBuffer = nullptr; // CPU-side pixels; whoever sets it frees it

    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t format = 0; // _sSceneState::TEXTURE_FORMAT
    uint8_t wrapU = 0;  // 0 repeat, 1 mirrored repeat, 2 clamp to edge, 3 clamp to border
    uint8_t wrapV = 0;
    uint8_t minFilter = 1; // 0 nearest, 1 and 2 linear
    uint8_t magFilter = 1;
    uint8_t mipFilter = 1; // 0 nearest level, 1 linear between levels, 3 no mip mapping
    uint8_t useMipmap = 0;
    uint8_t maxMipmapLevel = 0;
    uint8_t anisoNumber = 1;
    uint8_t textureType = 1;
    uint8_t textureID = 0;
    float lodBias = 0.0f;

    bool isRenderTexture() const { return (textureFlags & TEXTURE_FLAG_OWN_GL_TEXTURE) != 0; }

    // Fixes the sampling of a texture that is rendered into: clamp wrap, linear filters, no mip
    // maps, anisotropy 1, bias 0, type 0; records size, format and flags. The GL name, target and
    // pending flag are left alone.
    void initializeRenderTexture(uint16_t w, uint16_t h, uint8_t fmt, uint8_t flags);
    // Deletes the GL texture this record owns and clears its name; clears the render-target bit.
    // The lock buffer is left alone. A scene texture also deletes it when it has no image: a
    // texture with an image samples the image's GL object.
    virtual void terminate();
};
