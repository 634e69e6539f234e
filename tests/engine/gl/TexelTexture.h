#pragma once
// Textures from generated scene files, uploaded: one of given texels, and a 4 x 4 one with its
// texels read back from GL (row 0 = v 0) as 0xFFRRGGBB, which the drawing tests compare what a
// textured draw shows against.
#include <GL/gl.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/render/gl/sRender.h"
#include "tools/scenegen/SceneGen.h"

namespace gltest {

// A scene database of one size x size RGBA texture without mip levels, uploaded: the given
// texels (size squared, 0xAARRGGBB), or the generator's own for none; null when it cannot be made.
inline _sSerial::_sSceneDatabase* texelScene(uint32_t size, std::vector<uint32_t> texels = {})
{
    scenegen::SceneSpec spec;
    spec.textures = 1;
    spec.textureSize = size;
    spec.mipLevels = 1;
    spec.textureFormat = scenegen::TEXTURE_RGBA8;
    if (!texels.empty())
        spec.textureTexels = {std::move(texels)};
    scenegen::Bytes bytes = scenegen::writeScene(spec);
    if (bytes.empty())
        return nullptr;
    return _sSerial::_sSceneDatabase::createFromMemory(bytes.data(), uint32_t(bytes.size()), 0, 0);
}

// The database made is stored in *database (the caller destroys it); null when any step fails.
inline _sSerial::_sTexture* loadTexelTexture(_sSerial::_sSceneDatabase** database,
                                             std::vector<uint32_t>* texels)
{
    *database = texelScene(4);
    if (!*database || (*database)->texture.getSize() < 1)
        return nullptr;
    _sSerial::_sTexture* texture = (*database)->texture[0];
    const _sTextureGL* gl = texture;
    if (!gl || gl->glTextureName == 0)
        return nullptr;
    std::vector<uint8_t> rgba(4 * 4 * 4);
    glBindTexture(GL_TEXTURE_2D, gl->glTextureName);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    _sRender::initializeRenderStatus();
    texels->resize(16);
    for (int i = 0; i < 16; ++i)
        (*texels)[i] = 0xFF000000u | uint32_t(rgba[4 * i]) << 16 | uint32_t(rgba[4 * i + 1]) << 8
                       | rgba[4 * i + 2];
    return texture;
}

} // namespace gltest
