#pragma once
// The engine's shipped programs for one test, as the engine starts them, and the render state
// they leave put back for the next test.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sShaderConstant.h"
#include "engine/render/gl/sShaderManager.h"
#include "engine/render/sScene.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/ShippedShaders.h"

namespace gltest {

// Leaves no program bound nor enabled, and the render state cache as GL has it, for the next
// test.
inline void releaseShaderState()
{
    glDisable(GL_VERTEX_PROGRAM_ARB);
    glDisable(GL_FRAGMENT_PROGRAM_ARB);
    _sRender::bk_vertexProgram = false;
    _sRender::bk_fragmentProgram = false;
    _sShaderManager::clearShadowingShader();
    _sShaderManager::setVertexAttr(nullptr);
    _sRender::disableTextureUnits();
    _sRender::initializeRenderStatus();
}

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
        releaseShaderState();
        _sScene::pShaderManager = nullptr;
    }
    ShaderScope(const ShaderScope&) = delete;
    ShaderScope& operator=(const ShaderScope&) = delete;

    bool started = false;

private:
    ShippedShaders shaders; // started before the body above, ended after the destructor's
};

// The shipped programs of a suite of drawing tests, started once for the suite (startSuite in
// SetUpTestSuite, endSuite in TearDownTestSuite) and lent to each of its tests: lend() in SetUp
// makes them the engine's with fresh constants; giveBack() at the end of TearDown, after the
// test's own clean-up, leaves no program bound and puts back what the engine had.
class SuiteShaders
{
public:
    static void startSuite() { s_shaders = new ShippedShaders(); }
    static void endSuite()
    {
        delete s_shaders;
        s_shaders = nullptr;
    }
    static bool started() { return s_shaders && s_shaders->started; }
    static _sShaderManager* manager() { return s_shaders ? s_shaders->manager : nullptr; }

    void lend()
    {
        m_oldManager = _sScene::pShaderManager;
        m_oldConstant = _sRender::pShaderConstant;
        _sScene::pShaderManager = s_shaders->manager;
        _sRender::pShaderConstant = s_shaders->manager->getShaderConstant();
        *_sRender::pShaderConstant = _sShaderConstant();
        _sShaderManager::clearShadowingShader();
        _sRender::initializeRenderStatus();
        clearGlErrors();
    }
    void giveBack()
    {
        glDisable(GL_VERTEX_PROGRAM_ARB);
        glDisable(GL_FRAGMENT_PROGRAM_ARB);
        glBindProgramARB(GL_VERTEX_PROGRAM_ARB, 0);
        glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, 0);
        _sShaderManager::clearShadowingShader();
        _sShaderManager::setVertexAttr(nullptr);
        _sRender::initializeRenderStatus();
        _sRender::pShaderConstant = m_oldConstant;
        _sScene::pShaderManager = m_oldManager;
    }

private:
    _sShaderManager* m_oldManager = nullptr;
    _sShaderConstant* m_oldConstant = nullptr;
    static inline ShippedShaders* s_shaders = nullptr;
};

} // namespace gltest
