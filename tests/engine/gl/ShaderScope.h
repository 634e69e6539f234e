#pragma once
// The engine's shipped programs for one test, as the engine starts them, and the render state
// they leave put back for the next test.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sShaderManager.h"
#include "engine/render/sScene.h"
#include "tests/engine/gl/ShippedShaders.h"

namespace gltest {

class ShaderScope
{
public:
    ShaderScope()
    {
        started = shaders.started;
        _sScene::pShaderManager = shaders.manager;
        _sRender::initializeRenderStatus();
    }
    ~ShaderScope()
    {
        glDisable(GL_VERTEX_PROGRAM_ARB);
        glDisable(GL_FRAGMENT_PROGRAM_ARB);
        _sRender::bk_vertexProgram = false;
        _sRender::bk_fragmentProgram = false;
        _sShaderManager::clearShadowingShader();
        _sShaderManager::setVertexAttr(nullptr);
        _sRender::disableTextureUnits();
        _sRender::initializeRenderStatus();
        _sScene::pShaderManager = nullptr;
    }
    ShaderScope(const ShaderScope&) = delete;
    ShaderScope& operator=(const ShaderScope&) = delete;

    bool started = false;

private:
    ShippedShaders shaders; // started before the body above, ended after the destructor's
};

} // namespace gltest
