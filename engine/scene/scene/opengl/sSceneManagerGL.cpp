#define GL_GLEXT_PROTOTYPES 1
// The GL side of a scene manager's pass: setting the pass up, drawing its sorted packets, finishing
// it, and the draw-phase entries the scene front calls through the engine hooks.
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdint>

#include "engine/database/opengl/sTexture.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sSceneFrameBuffer.h"
#include "engine/render/gl/sSceneView.h"
#include "engine/render/sScene.h"
#include "engine/scene/math/sVector4d.h"
#include "engine/scene/scene/sAttribute.h"
#include "engine/scene/scene/sModel.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/scene/scene/sScenePacket.h"
#include "engine/scene/scene/opengl/sRenderModel.h"
#include "engine/system/sEngineHooks.h"
#include "engine/system/sSystem.h"

namespace {

// Every executed list gets three pass-mode callbacks: opaque from key 0 on, transparent from the
// 3D transparent kind, opaque again from the 2D kinds. addCallBack keys every type without a key
// of its own at 0.
constexpr uint32_t kCALLBACK_TYPE_KEY_ZERO = 0xFFFFFFFFu;

// What the GL side reads of the manager being drawn; refreshed on every manager switch, so it
// never shows a manager other than the current one.
_sSceneView g_drawnManagerView;

float unitFromColorByte(uint8_t value)
{
    return float(value) / 255.0f;
}

long viewportTargetHeight(const _sViewport& viewport)
{
    return viewport.targetHeight < 0 ? long(_sSystem::ulWindowSizeY) : long(viewport.targetHeight);
}

long viewportTargetWidth(const _sViewport& viewport)
{
    return viewport.targetWidth < 0 ? long(_sSystem::ulWindowSizeX) : long(viewport.targetWidth);
}

// Makes manager the one the GL side reads.
void makeManagerCurrent(_sSceneManager* manager)
{
    _sScene::pCurrentSceneManager = manager;
    g_drawnManagerView = _sSceneView{};
    manager->fillSceneView(&g_drawnManagerView);
    _sScene::pCurrentSceneView = &g_drawnManagerView;
}

void hookExecutePacketList(_sSceneManager* manager)
{
    if (!manager)
        return;
    makeManagerCurrent(manager);
    manager->executePacketList();
    manager->initializePacketList();
}

} // namespace

void _sSceneManager::executePacketListStart()
{
    _sRender::setRenderTarget(pFrameBuffer, true, true);
    _sRender::setViewport(&viewport);

    const bool clearColor = (ulFlags & kFLAG_CLEAR_COLOR) != 0;
    const bool clearDepth = (ulFlags & kFLAG_CLEAR_DEPTH) != 0;
    const bool clearStencil = (ulFlags & kFLAG_CLEAR_STENCIL) != 0;
    if (clearColor || clearDepth || clearStencil) {
        // glClear ignores the viewport: without a box a manager drawing into part of the target
        // would wipe what the managers before it drew elsewhere.
        const long height = viewportTargetHeight(viewport);
        const bool inset = ulScissor[0] || ulScissor[1] || ulScissor[2] || ulScissor[3];
        const bool partial = viewport.x != 0 || viewport.y != 0
                             || long(viewport.width) != viewportTargetWidth(viewport)
                             || long(viewport.height) != height;
        if (inset || partial) {
            // Worked in signed 64 bits and clamped, so an inset larger than the viewport gives an
            // empty box rather than a wrapped one.
            const int64_t x = int64_t(viewport.x) + ulScissor[0];
            const int64_t y =
                int64_t(height) + ulScissor[1] - int64_t(viewport.y) - int64_t(viewport.height);
            const int64_t w = std::max<int64_t>(0, int64_t(viewport.width) - ulScissor[2]);
            const int64_t h = std::max<int64_t>(0, int64_t(viewport.height) - ulScissor[3]);
            _sRender::setScissor(long(x), long(y), static_cast<unsigned long>(w),
                                 static_cast<unsigned long>(h));
            _sRender::setEnableScissorTest(true);
            _sRender::clear(clearColor, clearDepth, clearStencil, cBackgroundColor,
                            _sScene::fZBufferFar, ulClearStencilValue);
            _sRender::setEnableScissorTest(false);
        } else {
            _sRender::clear(clearColor, clearDepth, clearStencil, cBackgroundColor,
                            _sScene::fZBufferFar, ulClearStencilValue);
        }
    }

    // Direct: the cached fog flag follows the models' own fog switch, not the pass.
    if (ulFlags & kFLAG_FOG) {
        glEnable(GL_FOG);
        const GLfloat color[4] = {
            unitFromColorByte(cFogColor.getR()), unitFromColorByte(cFogColor.getG()),
            unitFromColorByte(cFogColor.getB()), unitFromColorByte(cFogColor.getA())};
        glFogfv(GL_FOG_COLOR, color);
    } else {
        glDisable(GL_FOG);
    }
    if (ulFlags & kFLAG_DITHER)
        glEnable(GL_DITHER);
    else
        glDisable(GL_DITHER);
    glPolygonMode(GL_FRONT_AND_BACK, (ulFlags & kFLAG_WIREFRAME) ? GL_LINE : GL_FILL);
    if (ulFlags & kFLAG_DEPTH_ONLY)
        _sRender::setColorMask(false, false, false, false);
}

uint32_t _sSceneManager::executePacketListEnd()
{
    _sRender::setColorMask(true, true, true, true);
    if (!pFrameBuffer)
        return 0;
    uint32_t result = 0;
    if (pColorTexture)
        result = pFrameBuffer->copyFrameToTexture(pColorTexture, 0, 0, 0, 0, pColorTexture->width,
                                                  pColorTexture->height, true)
                     ? 1u
                     : 0u;
    if (pDepthTexture)
        result = pFrameBuffer->copyFrameToTexture(pDepthTexture, 0, 0, 0, 0, pDepthTexture->width,
                                                  pDepthTexture->height, true)
                     ? 1u
                     : 0u;
    return result;
}

void _sSceneManager::drawShape(_sModel* model, uint16_t first, uint16_t count)
{
    if (!model || !model->getShapeHeader())
        return;
    const _sSerial::_sShapeHeader& header = *model->getShapeHeader();
    const _sSerial::_sMatrix34& world =
        model->getWorldMatrix() ? *model->getWorldMatrix() : _sSerial::_sMatrix34::unit;

    if (ulFlags & kFLAG_FOG)
        _sRenderModel::setFog(model, fFogScale, fFogOffset);
    // The flag alone does not make a model skinned: the blend matrices live in the derived class.
    if (model->isVertexBlendModel())
        if (const auto* blend = dynamic_cast<const _sVertexBlendModel*>(model))
            _sRenderModel::setVertexBlend(blend);

    if (header.flag & _sSerial::_sShapeHeader::kFLAG_SCREEN) {
        // Pixels of the viewport, top-left origin.
        const float l = float(viewport.x);
        const float r = float(viewport.x) + float(viewport.width);
        const float t = float(viewport.y);
        const float b = float(viewport.y) + float(viewport.height);
        _sSerial::_sMatrix44 projection = _sSerial::_sMatrix44::unit;
        if (r != l && t != b) {
            projection.m[0][0] = 2.0f / (r - l);
            projection.m[0][3] = -(r + l) / (r - l);
            projection.m[1][1] = 2.0f / (t - b);
            projection.m[1][3] = -(t + b) / (t - b);
            projection.m[2][2] = 2.0f;
            projection.m[2][3] = -1.0f;
        }
        const _sSerial::_sMatrix34 screenWorld =
            (ulFlags & kFLAG_ORTHO_SCALE) ? mOrthoScaleOffset * world : world;
        _sRenderModel::setMatrix(screenWorld, _sSerial::_sMatrix34::unit, projection);
    } else if (!model->isEnableUseViewMatrix()) {
        _sRenderModel::setMatrix(world, _sSerial::_sMatrix34::unit, mProjection);
    } else {
        const bool scaled = (ulFlags & kFLAG_ORTHO_SCALE) && isOrthoProjectionCamera();
        _sRenderModel::setMatrix(scaled ? mOrthoScale * world : world, mView, mProjection);
    }
    _sRenderModel::setCamera(vEye, vViewDirection);
    _sRenderModel::setLight(model);

    // A packet's range comes from its queueing; the header may have been rebound since, so the
    // range is held to the shapes it has now.
    const uint32_t shapes = header.shape.getSize() > 0 ? uint32_t(header.shape.getSize()) : 0;
    const uint32_t end = std::min<uint32_t>(uint32_t(first) + count, shapes);
    for (uint32_t i = first; i < end; ++i) {
        const _sSerial::_sShape* shape = header.shape[int(i)];
        if (!shape)
            continue;
        _sRenderModel::drawShapeOnes(model, shape->state, shape->displayList, long(i));
    }
}

void _sSceneManager::drawPrimitivePacket(const scenePacket* packet)
{
    if (!packet || !packet->pAttribute || !packet->pVertexData)
        return;
    // The type indexes the GL primitive table, which has no range check of its own.
    if (packet->usPrimitiveType > _sScene::kPRIMITIVE_QUAD_STRIP)
        return;
    const _sAttribute& attribute = *packet->pAttribute;
    const _sSerial::_sColor8& c = attribute.Color;
    _sRender::setMaterialColor(
        _sSerial::_sVector4d{unitFromColorByte(c.getR()), unitFromColorByte(c.getG()),
                             unitFromColorByte(c.getB()), unitFromColorByte(c.getA())});
    attribute.exec();
    _sRender::drawVerticesUP(_sScene::PRIMITIVE_TYPE(packet->usPrimitiveType),
                             packet->ulVertexCount, packet->pVertexData, attribute.ulVertexFormat);
}

void _sSceneManager::executePacketList()
{
    const bool query = (ulFlags & kFLAG_OCCLUSION_QUERY) != 0 && ulOcclusionQuery != 0;
    if (query)
        _sScene::startOcclusionQuery(ulOcclusionQuery);
    // The game's own pass: it ends the query itself.
    if (pUserExecuteProc) {
        pUserExecuteProc(pUserExecuteData);
        return;
    }

    const uint32_t queued = ulPacketNumber;
    addCallBack(kCALLBACK_TYPE_KEY_ZERO, &callbackOpaqueProc, nullptr);
    addCallBack(kCALLBACK_TRANSPARENT, &callbackTransparentProc, nullptr);
    addCallBack(kCALLBACK_2D, &callbackOpaqueProc, nullptr);
    if (!(ulFlags & kFLAG_NO_SORT)) {
        bringPacketsToFront(queued);
        sortPacket();
    }
    if (ulFlags & kFLAG_NO_EXECUTE) {
        // A query left running would count the samples of the managers drawn after this one and
        // make the next start fail.
        if (query) {
            _sScene::endOcclusionQuery(ulOcclusionQuery);
            ullOcclusionResult = _sScene::getOcclusionResult(ulOcclusionQuery);
        }
        return;
    }

    executePacketListStart();
    if (pStartCallbackProc)
        pStartCallbackProc(pStartCallbackData);

    // The count is read on every step: a callback may queue further packets, drawn in turn.
    for (uint32_t i = 0; i < ulPacketNumber && i < ulPacketListSize; ++i) {
        scenePacket* packet = ppPacketList[i];
        if (!packet || packet->ignore != 0)
            continue;
        switch (packet->type) {
        case scenePacket::kTYPE_MODEL:
            if (!packet->pModel)
                break;
            drawShape(packet->pModel, packet->usFirstShape, packet->usShapeCount);
            packet->pModel->setFlags(packet->pModel->getFlags() & ~_sModel::kFLAG_QUEUED);
            break;
        case scenePacket::kTYPE_CALLBACK:
            _sScene::initializeDirectRender();
            if (packet->pCallback)
                packet->pCallback(packet->pCallbackData);
            break;
        case scenePacket::kTYPE_PRIMITIVE:
            drawPrimitivePacket(packet);
            break;
        default:
            break;
        }
    }

    _sScene::terminateDirectRender();
    executePacketListEnd();
    if (pEndCallbackProc)
        pEndCallbackProc(pEndCallbackData);

    if (query) {
        _sScene::endOcclusionQuery(ulOcclusionQuery);
        ullOcclusionResult = _sScene::getOcclusionResult(ulOcclusionQuery);
    }
}

namespace {

// The draw phase sits in the scene front under this layer and reaches a begun manager's pass
// through this hook; the packet list's own hooks are filled with the managers, the primitive
// buffer's with the primitives.
[[maybe_unused]] const bool g_drawPhaseHooksFilled = [] {
    g_engineHooks.pExecutePacketList = &hookExecutePacketList;
    return true;
}();

} // namespace
