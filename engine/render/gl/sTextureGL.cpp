// Records fixed sampling settings for a texture that is rendered into, and deletes the GL object
// at the end if the ownership bit is set.
#define GL_GLEXT_PROTOTYPES 1
#include "engine/render/gl/sTextureGL.h"

#include <GL/gl.h>

#include "engine/render/gl/sRender.h"

void _sTextureGL::initializeRenderTexture(uint16_t w, uint16_t h, uint8_t fmt, uint8_t flags)
{
    width = w;
    height = h;
    format = fmt;
    textureFlags = flags;
    wrapU = 2;
    wrapV = 2;
    minFilter = 1;
    magFilter = 1;
    mipFilter = 3;
    useMipmap = 0;
    maxMipmapLevel = 0;
    anisoNumber = 1;
    lodBias = 0.0f;
    textureType = 0;
    textureID = 0;
}

void _sTextureGL::terminate()
{
    if (textureFlags & TEXTURE_FLAG_OWN_GL_TEXTURE) {
        GLuint name = glTextureName;
        glDeleteTextures(1, &name);
        // GL may give a deleted name to a new texture, so _sRender must not keep it.
        _sRender::forgetTexture(name);
        glTextureName = 0;
    }
    textureFlags &= uint8_t(~TEXTURE_FLAG_RENDER_TARGET);
}
