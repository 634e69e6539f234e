#pragma once
// Scenes for the drawing tests: written by tools/scenegen, adjusted through the scene classes
// before they are serialised, then loaded and uploaded by the scene database as a file would be.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <functional>

#include "engine/database/common/sSceneDatabase.h"
#include "engine/render/gl/sRender.h"
#include "tools/scenegen/SceneGen.h"

namespace renderdrawtest {

// The database of spec after tweak ran on the built objects; null when it could not be built or
// loaded.
inline _sSerial::_sSceneDatabase*
loadScene(const scenegen::SceneSpec& spec,
          const std::function<void(_sSerial::_sSceneDatabase*)>& tweak = {})
{
    _sSerial::_sSceneDatabase* built = scenegen::buildScene(spec);
    if (!built)
        return nullptr;
    if (tweak)
        tweak(built);
    const scenegen::Bytes bytes = scenegen::serializeScene(built);
    built->unlink();
    if (bytes.empty())
        return nullptr;
    return _sSerial::_sSceneDatabase::createFromMemory((void*)bytes.data(), bytes.size(), 0, 0);
}

// Whether GL_TEXTURE_2D is enabled on a unit, asked of GL; the unit the cache has active is
// selected again afterwards so that the cache stays true.
inline bool isTextureUnitEnabled(unsigned unit)
{
    glActiveTexture(GL_TEXTURE0 + unit);
    const bool on = glIsEnabled(GL_TEXTURE_2D) == GL_TRUE;
    const int32_t active = _sRender::bk_activeTexture < 0 ? 0 : _sRender::bk_activeTexture;
    glActiveTexture(GL_TEXTURE0 + GLenum(active));
    return on;
}

inline GLint boundTexture2D(unsigned unit)
{
    glActiveTexture(GL_TEXTURE0 + unit);
    GLint name = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    const int32_t active = _sRender::bk_activeTexture < 0 ? 0 : _sRender::bk_activeTexture;
    glActiveTexture(GL_TEXTURE0 + GLenum(active));
    return name;
}

} // namespace renderdrawtest
