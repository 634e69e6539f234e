// The cache helpers: a texture or display list drawn once, alpha only, so that the driver has
// uploaded it before the first frame that needs it.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sSceneState.h"
#include "engine/render/gl/sShaderManager.h"
#include "engine/render/sScene.h"
#include "render/cRenderer.h"
#include "render/cRendererUtility.h"
#include "render/shaders/cShaderUtility.h"

uint64_t cRenderer::s_ulCachedTextures = 0;
uint64_t cRenderer::s_ulCachedDisplayLists = 0;

namespace {

// The primary frame buffer with alpha writes only, and the state the two helpers share; the
// previous target and colour mask come back when it goes.
class CacheScope
{
public:
    CacheScope()
    {
        m_pTarget = _sRender::getCurrentFrameBuffer();
        _sRender::setRenderTarget(nullptr, true, true);
        _sRender::getColorMask(&m_mask[0], &m_mask[1], &m_mask[2], &m_mask[3]);
        _sRender::setColorMask(false, false, false, true);
        _sRender::setEnableAlphaBlend(false);
        _sRender::setEnablePunchThrough(false, 0);
        cShaderUtility::setCullMode(_sSceneState::kCULLMODE_NONE);
    }
    ~CacheScope()
    {
        _sRender::setColorMask(m_mask[0], m_mask[1], m_mask[2], m_mask[3]);
        _sRender::setRenderTarget(m_pTarget, true, true);
    }
    CacheScope(const CacheScope&) = delete;
    CacheScope& operator=(const CacheScope&) = delete;

private:
    _sSceneFrameBuffer* m_pTarget = nullptr;
    bool m_mask[4] = {true, true, true, true};
};

} // namespace

void cRenderer::cacheTexture(_sSerial::_sTexture* texture)
{
    ++s_ulCachedTextures;
    if (!texture || !_pInstance)
        return;
    CacheScope scope;
    glDisable(GL_VERTEX_PROGRAM_ARB);
    glDisable(GL_FRAGMENT_PROGRAM_ARB);
    _sRender::bk_vertexProgram = false;
    _sRender::bk_fragmentProgram = false;
    _sShaderManager::clearShadowingShader();
    _sRender::setDepthMode(_sSceneState::kDEPTHBUFFER_NONE, _sSceneState::kCMP_ALWAYS, false);
    _sRender::loadTexture(0, texture);
    cRendererUtility::drawViewportQuad(true);
    _sRender::loadTexture(0, nullptr);
}

void cRenderer::cacheDisplayList(_sSerial::_sDisplayList* displayList)
{
    ++s_ulCachedDisplayLists;
    if (!displayList || !_pInstance)
        return;
    auto* shaders = static_cast<_sShaderManager*>(_sScene::pShaderManager);
    _sShader* shader = shaders ? shaders->getShaderByName("constant2") : nullptr;
    if (!shader) {
        outputDebugString("renderer: no \"constant2\" to cache a display list\n");
        return;
    }
    CacheScope scope;
    _sRender::loadShader(shader, 0);
    _sRender::setCurrentModel(nullptr);
    _sRender::loadDisplayList(displayList, nullptr);
}
