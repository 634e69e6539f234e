// The renderer's developer aids: the bounding spheres queued into the frame, the display of one
// of the renderer's buffers over the window while the developer holds Control, the switch that
// keeps the text overlay empty, and the stencil dump of a frame buffer.
#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/base/cFileUtil.h"
#include "cabinet/sInterface.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sSceneFrameBuffer.h"
#include "engine/render/gl/sSceneState.h"
#include "engine/render/sFix.h"
#include "engine/scene/scene/sModel.h"
#include "engine/scene/scene/sSceneManager.h"
#include "render/cRenderer.h"
#include "render/cRendererUtility.h"
#include "render/shaders/cShaderGroupManager.h"
#include "render/shaders/cShaderUtility.h"

namespace {

constexpr const char* kSPHERE_FILE = "./data/RENDERER/Sphere.efo";
constexpr uint32_t kDISPLAY_CALLBACK = 259; // the start of the screen pass's 2D group

// Port 1 (keyboard and mouse): Control holds the display, F1 and F2 choose the specular maps
// and F1 alone toggles the text overlay.
constexpr unsigned long kBIT_DISPLAY = 0x80;
constexpr unsigned long kBIT_SPECULAR_0 = 0x1000000;
constexpr unsigned long kBIT_SPECULAR_1 = 0x2000000;

} // namespace

void cRenderer::initializeDiagnostics()
{
    m_ulSphereNumber = 0;
    m_pDiagnosticTexture = nullptr;
    _sSerial::_sSceneDatabase* db = cFileUtil::createSceneDatabaseFromFile(kSPHERE_FILE);
    _sSerial::_sShapeHeader* header = db ? db->getShapeHeader(0) : nullptr;
    if (header == nullptr) {
        if (db != nullptr)
            db->destroy();
        // Missing data must not stop start-up: the spheres are simply never drawn.
        std::fprintf(stderr, "renderer: %s did not load; no diagnostic spheres\n", kSPHERE_FILE);
        return;
    }
    if (m_pShaderGroupManager != nullptr)
        m_pShaderGroupManager->attachShaderGroup(db, nullptr);
    m_pSphereDatabase = db;
    // Sized once: each model keeps the address of its own matrix.
    m_diagnosticSpheres.resize(kDIAGNOSTIC_QUEUE);
    for (DiagnosticSphere& sphere : m_diagnosticSpheres) {
        sphere.world = _sSerial::_sMatrix34::unit;
        sphere.model = new _sModel();
        sphere.model->initialize(header);
        sphere.model->entryWorldMatrix(&sphere.world);
    }
}

void cRenderer::terminateDiagnostics()
{
    for (DiagnosticSphere& sphere : m_diagnosticSpheres)
        delete sphere.model;
    m_diagnosticSpheres.clear();
    m_ulSphereNumber = 0;
    if (m_pSphereDatabase != nullptr) {
        if (m_pShaderGroupManager != nullptr)
            m_pShaderGroupManager->detachShaderGroup(m_pSphereDatabase);
        m_pSphereDatabase->destroy();
    }
    m_pSphereDatabase = nullptr;
    m_pDiagnosticTexture = nullptr;
}

bool cRenderer::drawBoundingSphere(const _sSerial::_sVector4d* sphere)
{
    if (sphere == nullptr || m_ulSphereNumber >= m_diagnosticSpheres.size())
        return false;
    _sSerial::_sMatrix34& world = m_diagnosticSpheres[m_ulSphereNumber++].world;
    world = _sSerial::_sMatrix34::unit;
    world.m[0][0] = world.m[1][1] = world.m[2][2] = sphere->w;
    world.setTranslation({sphere->x, sphere->y, sphere->z});
    return true;
}

void cRenderer::queueDiagnostics()
{
    _sSceneManager* frame = m_apPass[kSCENE_MANAGER_FRAME];
    for (uint32_t i = 0; i < m_ulSphereNumber; ++i)
        if (frame->isBeginPacketList())
            frame->addModel(m_diagnosticSpheres[i].model);
    m_ulSphereNumber = 0;

    using I = _sInterface;
    m_pDiagnosticTexture = nullptr;
    if (I::checkStsOn(I::PORT_KEYBOARD_MOUSE, kBIT_DISPLAY)) {
        // First match wins.
        const struct
        {
            bool chosen;
            FRAME_BUFFER buffer;
        } choices[] = {
            {I::checkStsOn(I::PORT_KEYBOARD_MOUSE, kBIT_SPECULAR_0), kFB_SPECULAR_0},
            {I::checkStsOn(I::PORT_KEYBOARD_MOUSE, kBIT_SPECULAR_1), kFB_SPECULAR_1},
            {I::checkKeyboardSts('1'), kFB_SHADOWMAP_0},
            {I::checkKeyboardSts('2'), kFB_SHADOWMAP_1},
            {I::checkKeyboardSts('3'), kFB_COURSE_SPECULAR},
            {I::checkKeyboardSts('4'), kFB_GLARE_0},
            {I::checkKeyboardSts('5'), kFB_GLARE_1},
        };
        for (const auto& choice : choices)
            if (choice.chosen) {
                m_pDiagnosticTexture = getColorTexture(choice.buffer);
                break;
            }
        _sSceneManager* screen = m_apPass[kSCENE_MANAGER_SCREEN];
        if (m_pDiagnosticTexture != nullptr && screen->isBeginPacketList())
            screen->addCallBack(kDISPLAY_CALLBACK, &onDrawDiagnosticTexture, this);
    } else if (I::checkTrgOn(I::PORT_KEYBOARD_MOUSE, kBIT_SPECULAR_0)) {
        m_bClearTextOverlay = !m_bClearTextOverlay;
    }
    if (m_bClearTextOverlay)
        _sFix::clear();
}

void cRenderer::onDrawDiagnosticTexture(void* data)
{
    const cRenderer* self = static_cast<const cRenderer*>(data);
    if (self->m_pDiagnosticTexture == nullptr)
        return;
    _sRender::setDepthMode(_sSceneState::kDEPTHBUFFER_NONE, _sSceneState::kCMP_ALWAYS, false);
    _sRender::setColorMask(true, true, true, true);
    _sRender::setEnableAlphaBlend(false);
    _sRender::setEnablePunchThrough(false, 0);
    _sRender::setEnableBlendModeSeparate(false);
    _sRender::setEnableStencil(false);
    cShaderUtility::setCullMode(_sSceneState::kCULLMODE_NONE);
    drawTexture(self->m_pDiagnosticTexture);
}

bool cRenderer::writeToFile(_sSceneFrameBuffer* buffer, const char* name)
{
    if (buffer == nullptr || name == nullptr)
        return false;
    _sSerial::_sTexture* colour = static_cast<_sSerial::_sTexture*>(buffer->param.pColorTexture);
    // A frame-buffer object's colour texture is its image; copying into it would read and write
    // the same texture.
    if (colour != nullptr && !buffer->isFrameBufferObject()) {
        const uint32_t width = std::min(buffer->getWidth(), uint32_t(colour->width));
        const uint32_t height = std::min(buffer->getHeight(), uint32_t(colour->height));
        buffer->copyFrameToTexture(colour, 0, 0, 0, 0, width, height, false);
    }
    // The dump reads a packed depth-stencil texture; a buffer without stencil has none.
    if (buffer->param.stencilBits != 8)
        return false;
    const std::string path = std::string(name) + "_stencil.bmp";
    return cRendererUtility::writeStencilToFile(
        static_cast<_sSerial::_sTexture*>(buffer->param.pZBufferTexture), path.c_str());
}
