// Holds the renderer's shared matrices and three static helpers that work without a renderer
// instance: a pass-name lookup, a formatted message handed to the debug sink, and a fixed-function
// colour fill. The matrices are plain shared state with neutral starting values. The fill switches
// programs off directly in GL, so it also updates the engine's cached state by hand before it
// draws its quad.
#define GL_GLEXT_PROTOTYPES 1
#include "render/cRenderer.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdarg>
#include <cstdio>

#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sShaderManager.h"
#include "render/cRendererUtility.h"

_sSerial::_sMatrix44 cRenderer::s_m4ViewProj = _sSerial::_sMatrix44::unit;
const _sSerial::_sMatrix34* cRenderer::s_pm3World = nullptr;
_sSerial::_sMatrix44 cRenderer::s_m4WorldViewProj = _sSerial::_sMatrix44::unit;
// The offsets sit in the w column, so the mapping holds before the perspective divide: x = -2 with
// w = 4 gives 1, and 1 / 4 = 0.25, the same as 0.5 * -0.5 + 0.5.
const _sSerial::_sMatrix44 cRenderer::s_m4Proj2Texture = {{{0.5f, 0.0f, 0.0f, 0.5f},
                                                           {0.0f, 0.5f, 0.0f, 0.5f},
                                                           {0.0f, 0.0f, 0.5f, 0.5f},
                                                           {0.0f, 0.0f, 0.0f, 1.0f}}};

namespace {

// Index = pass id; null where the id has no enumerator.
const char* const kSceneManagerNames[20] = {
    nullptr,
    "kSCENE_MANAGER_BACKBUFFER",
    "kSCENE_MANAGER_NAVIMAP",
    "kSCENE_MANAGER_SCREEN_POSTEFFECT",
    "kSCENE_MANAGER_SCREEN",
    "kSCENE_MANAGER_BACKMIRROR",
    "kSCENE_MANAGER_FRAME_AFTERPOSTEFFECT",
    nullptr,
    "kSCENE_MANAGER_COURSESPECULARMAP",
    "kSCENE_MANAGER_FRAME_BLENDED",
    "kSCENE_MANAGER_FRAME_PARTS_WINDOW",
    "kSCENE_MANAGER_FRAME_AFTERBORE",
    "kSCENE_MANAGER_FRAME",
    "kSCENE_MANAGER_SPECULARMAP_0",
    "kSCENE_MANAGER_SPECULARMAP_1",
    "kSCENE_MANAGER_CHARACTERSHADOWMAP",
    "kSCENE_MANAGER_SHADOWMAP_0",
    "kSCENE_MANAGER_SHADOWMAP_1",
    "kSCENE_MANAGER_PROJECTIVESHADOWMAP_0",
    "kSCENE_MANAGER_PROJECTIVESHADOWMAP_1",
};

} // namespace

const char* cRenderer::getSceneManagerName(uint32_t id)
{
    const char* name = id < 20 ? kSceneManagerNames[id] : nullptr;
    // Never null, so callers can pass the result straight to a %s.
    return name ? name : "UNKNOWN";
}

void cRenderer::outputDebugString(const char* format, ...)
{
    if (!s_pDebugSink || !format)
        return;
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The text lives on this stack frame, so a sink that keeps a message must copy it.
    s_pDebugSink(text);
}

void cRenderer::fillRenderTarget(const _sSerial::_sColor8& colour)
{
    // Fixed function: whatever programs the pass had bound are off for the fill and the cache
    // forgets them, so the next shader bind reaches GL again.
    glDisable(GL_VERTEX_PROGRAM_ARB);
    glDisable(GL_FRAGMENT_PROGRAM_ARB);
    _sRender::bk_vertexProgram = false;
    _sRender::bk_fragmentProgram = false;
    _sShaderManager::clearShadowingShader();
    _sRender::disableTextureUnits();
    _sRender::setEnableAlphaBlend(false);
    _sRender::setEnablePunchThrough(false, 0);
    _sRender::setDepthMode(_sSceneState::kDEPTHBUFFER_NONE, _sSceneState::kCMP_ALWAYS, false);
    glColor4ub(colour.getR(), colour.getG(), colour.getB(), colour.getA());
    cRendererUtility::drawViewportQuad(false);
    // The current colour outlives the draw in GL; without white here, later fixed-function drawing
    // that sets no colour would be tinted.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}
