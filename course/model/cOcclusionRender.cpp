/*
 * Decides which candidates can be seen from a position by filling a depth buffer with occluders
 * and counting the samples of each candidate that pass against it. setUp gathers target, shader,
 * cube and candidates; aOccluder is filled separately, and calcVisibleArray binds neither target
 * nor shader, so its caller does that first. For each of six views it points one reused camera,
 * lets renderOcculder store mtxViewProj and lay down depth, then asks query1 about the candidates
 * still unseen. The draw helpers reuse that matrix, so they are valid only after renderOcculder
 * for the same view.
 */
#include "course/model/cOcclusionRender.h"

#include <cmath>
#include <cstring>

#include "app/base/cFileUtil.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sState.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sShader.h"
#include "engine/render/gl/sVertexShader.h"
#include "engine/render/sScene.h"
#include "engine/scene/scene/sModel.h"
#include "render/cOcclusionCuller.h"
#include "render/cRenderer.h"
#include "render/shaders/cShaderUtility.h"

using _sSerial::_sMatrix34;
using _sSerial::_sMatrix44;
using _sSerial::_sVector3d;

namespace {

constexpr float kEyeHeight = 3.0f;
constexpr float kSideOffset = 1.5f;
constexpr float kFovY = 1.575f;
constexpr float kNear = 0.001f;
constexpr float kFar = 3000.0f;
constexpr float kNearLimit = 1.0f;
// Compared with a squared distance, so two points closer than about 0.00035 units on the ground
// count as the same place.
constexpr float kEpsilon = 1.1920929e-7f;

const char kShaderName[] = "occlusionCuller";
const char kCubePath[] = "./data/RENDERER/cube.efo";

bool startsWith(const char* text, const char* prefix)
{
    return text && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The one occlusion camera, set up by hand per view; lives for the program.
cCullingCamera& occlusionCamera()
{
    static cCullingCamera* camera = new cCullingCamera();
    return *camera;
}

} // namespace

uint64_t cOcclusionRender::s_ulQueryCount = 0;
cOcclusionRender::cSceneFrameBuffer* cOcclusionRender::s_pOcclusionMap = nullptr;
// Null while there are no users, which setUp takes as the sign that the shared target has to be
// built.
std::set<cOcclusionRender*>* cOcclusionRender::sfbOcclusionMapUsers = nullptr;

// ---- cOccuQuery ----

cOccuQuery::cOccuQuery()
{
    // A cOcclusionRender holds its cOccuQuery by value, so g_queryApi must be filled and a GL
    // context current before one is constructed, and still be so when it is destroyed.
    g_queryApi.generate(&uId);
}

cOccuQuery::~cOccuQuery()
{
    g_queryApi.destroy(uId);
}

// ---- The shared target ----

cOcclusionRender::cSceneFrameBuffer::~cSceneFrameBuffer()
{
    release();
}

void cOcclusionRender::cSceneFrameBuffer::release()
{
    if (!bInitialized)
        return;
    // The target is unbound first, so that rendering does not go on into textures that are about
    // to be destroyed.
    if (_sRender::getCurrentFrameBuffer() == this)
        _sRender::setRenderTarget(nullptr, true, true);
    for (_sSerial::_sTexture** texture : {&pColour, &pDepth}) {
        if (*texture) {
            _sScene::destroyRenderTexture(*texture);
            (*texture)->unlink();
        }
        *texture = nullptr;
    }
    terminate();
    bInitialized = false;
}

// ---- Set-up and teardown ----

cOcclusionRender::~cOcclusionRender()
{
    if (pCubeDatabase)
        pCubeDatabase->destroy();
    pCubeDatabase = nullptr;
    pCube = nullptr;
    // m_bUser is set only by setUp, so a render that was never set up leaves the set alone. With
    // two users, the first to go just leaves and the second releases the target.
    if (m_bUser && sfbOcclusionMapUsers) {
        sfbOcclusionMapUsers->erase(this);
        if (sfbOcclusionMapUsers->empty()) {
            delete sfbOcclusionMapUsers;
            sfbOcclusionMapUsers = nullptr;
            if (s_pOcclusionMap)
                s_pOcclusionMap->release();
        }
    }
}

bool cOcclusionRender::setUp(const std::vector<Geometry>& candidates, bool fullOcclude)
{
    if (!sfbOcclusionMapUsers) {
        sfbOcclusionMapUsers = new std::set<cOcclusionRender*>();
        if (!s_pOcclusionMap)
            s_pOcclusionMap = new cSceneFrameBuffer();
        cSceneFrameBuffer& map = *s_pOcclusionMap;
        // Set before anything is created, so that release also cleans up a half-made target, for
        // example when only one of the two textures could be had.
        map.bInitialized = true;
        map.pColour = _sSerial::_sTexture::dynamicCast(_sSerial::_sTexture::_create());
        map.pDepth = _sSerial::_sTexture::dynamicCast(_sSerial::_sTexture::_create());
        if (map.pColour && map.pDepth) {
            _sScene::createRenderTexture(map.pColour, kMapWidth, kMapHeight,
                                         _sSceneState::kTEXFORMAT_ARGB8);
            _sScene::createRenderTexture(map.pDepth, kMapWidth, kMapHeight,
                                         _sSceneState::kTEXFORMAT_DEPTH24_STENCIL8);
            _sSceneFrameBuffer::Param param;
            param.ulWidth = kMapWidth;
            param.ulHeight = kMapHeight;
            param.format = _sSceneState::kTEXFORMAT_ARGB8;
            param.depthBits = 8 * 3;
            param.isUseFBO = true;
            param.pColorTexture = map.pColour;
            param.pZBufferTexture = map.pDepth;
            if (!map.initialize(&param))
                cRenderer::outputDebugString("occlusion render: no %ux%u occlusion map\n",
                                             kMapWidth, kMapHeight);
        }
    }
    sfbOcclusionMapUsers->insert(this);
    m_bUser = true;

    if (!pShader) {
        pShader = cShaderUtility::createShader(
            kShaderName, "vd_P", "occlusionCuller_v", "./data/Shader/occlusionCuller_v.fx",
            "occlusionCuller_p", "./data/Shader/occlusionCuller_p.fx", CG_PROFILE_UNKNOWN,
            CG_PROFILE_UNKNOWN, false);
        if (pShader && pShader->getVertexShader()) {
            pConstTable = pShader->getVertexShader()->getShaderConstTable();
            if (pConstTable)
                pConstTable->getParameter("g_mtxWorldViewProj", &mtxParam);
        }
        if (!pShader || !pConstTable || mtxParam.index < 0)
            cRenderer::outputDebugString("occlusion render: shader \"%s\" not usable\n",
                                         kShaderName);
    }
    if (!pCubeDatabase) {
        pCubeDatabase = _sSerial::_sSceneDatabase::createFromFile(kCubePath, 0, 0);
        pCube = pCubeDatabase && pCubeDatabase->shapeHeader.getSize() > 0
                    ? pCubeDatabase->shapeHeader[0]
                    : nullptr;
        if (!pCube)
            cRenderer::outputDebugString("occlusion render: no cube in \"%s\"\n", kCubePath);
    }
    // The boxes and ids are copied but the models stay pointers, so the models must live until the
    // last calcVisibleArray of this computation.
    aGeometry = candidates;
    bFullOcclude = fullOcclude;
    // isReady does not cover the matrix parameter, so its index is tested here too. A target that
    // could not be made is logged but does not turn the result false.
    return isReady() && mtxParam.index >= 0;
}

// ---- One sample position ----

void cOcclusionRender::views(const _sVector3d& position, const _sVector3d& next, _sVector3d eyes[6],
                             _sVector3d directions[6])
{
    // Only the ground direction counts; a slope between the points does not tilt the views. From
    // (0, 0, 0) towards (0, 0, 10), d is (0, 0, 1), s is (1, 0, 0) and the eyes lie at (1.5, 3,
    // 0), (-1.5, 3, 0) and (0, 3, 0).
    const float dx = next.x - position.x, dz = next.z - position.z;
    const float d2 = dx * dx + dz * dz;
    _sVector3d d{0.0f, 0.0f, 1.0f};
    // Points that coincide on the ground keep the +z default, which avoids a division by zero.
    if (std::fabs(d2) >= kEpsilon)
        d = _sVector3d{dx, 0.0f, dz} / std::sqrt(d2);
    const _sVector3d s{d.z, 0.0f, -d.x};
    const _sVector3d e0 = position + _sVector3d{0.0f, kEyeHeight, 0.0f};
    const _sVector3d ePlus = e0 + s * kSideOffset, eMinus = e0 - s * kSideOffset;
    const _sVector3d e[6] = {ePlus, eMinus, ePlus, eMinus, e0, e0};
    const _sVector3d v[6] = {d, d, -d, -d, s, -s};
    for (int i = 0; i < 6; ++i) {
        eyes[i] = e[i];
        directions[i] = v[i];
    }
}

void cOcclusionRender::calcVisibleArray(std::set<uint16_t>& visible, const _sVector3d& position,
                                        const _sVector3d& next)
{
    // A set that already holds ids is taken as done, so a caller needs a fresh set for each
    // position.
    if (!visible.empty() || !isReady())
        return;
    _sVector3d eyes[6], directions[6];
    views(position, next, eyes, directions);
    cCullingCamera& camera = occlusionCamera();
    for (int view = 0; view < 6; ++view) {
        camera.vEye = eyes[view];
        camera.vTarget = eyes[view] + directions[view];
        camera.vUp = {0.0f, 1.0f, 0.0f};
        camera.setLookAt();
        camera.setPerspective(kFovY, 1.0f, kNear, kFar);
        camera.updateViewFrustum();
        camera.updatePlaneSign();
        renderOcculder(&camera);
        const cCullingCamera nearCamera(camera, cCullingCamera::sParam{kNearLimit});
        for (const Geometry& candidate : aGeometry) {
            // A hit in an earlier view settles the candidate, so it costs at most one query a view
            // and none once it was seen; the box test spares queries for what lies outside the
            // view.
            if (visible.count(candidate.uId) || camera.isBoxOutside(candidate.box))
                continue;
            // The near test is for boxes around or right at the eye: seen from inside, their faces
            // may all lie behind an occluder, and a query would then call the box hidden although
            // the eye is within it.
            bool seen;
            if (!candidate.apModel.empty())
                seen = query1(candidate.apModel.data(), candidate.apModel.size(), nullptr);
            else if (nearCamera.isBoxVisible(candidate.box))
                seen = true;
            else
                seen = query1(nullptr, 0, &candidate.box);
            if (seen)
                visible.insert(candidate.uId);
        }
    }
}

bool cOcclusionRender::query1(const _sModel* const* models, size_t count,
                              const cCullingCamera::sAABBox* box)
{
    ++s_ulQueryCount;
    g_queryApi.beginSamples(query.uId);
    if (box)
        drawBBox(*box);
    for (size_t i = 0; i < count; ++i)
        drawModel(models[i]);
    g_queryApi.endSamples();
    return g_queryApi.result(query.uId) != 0;
}

// ---- Drawing ----

void cOcclusionRender::renderOcculder(cCullingCamera* camera)
{
    if (!camera)
        return;
    mtxViewProj.setMul(camera->mProjection, camera->mView);
    _sRender::clear(false, true, false, _sSerial::_sColor8(0u), 1.0f, 0);
    _sRender::setEnableWriteDepth(true);
    if (!_sRender::bk_isEnableDepthTest)
        _sRender::setDepthMode(_sSceneState::kDEPTHBUFFER_ZBUFFER, _sSceneState::kCMP_LESSEQUAL,
                               true);
    // Occluders hide from both sides, so a single-sided wall also blocks the view from behind.
    cShaderUtility::setCullMode(_sSceneState::kCULLMODE_NONE);
    for (const auto& [header, world] : aOccluder) {
        if (!header)
            continue;
        const _sVector3d t = world.getTranslation();
        const _sSerial::_sVector4d sphere{header->BSphere.x + t.x, header->BSphere.y + t.y,
                                          header->BSphere.z + t.z, header->BSphere.w};
        if (!camera->isVisible(&sphere))
            continue;
        _sMatrix44 local;
        local.setMul(mtxViewProj, world);
        if (pConstTable && mtxParam.index >= 0)
            pConstTable->setMatrix44(mtxParam, false, local);
        for (int s = 0; s < header->shape.getSize(); ++s) {
            const _sSerial::_sShape* shape = header->shape[s];
            const _sSerial::_sState* state = shape ? shape->state : nullptr;
            if (!state || !shape->displayList)
                continue;
            if (startsWith(state->name.getText(), "makersign_") ||
                state->fillType == kFILL_TRANSPARENT)
                continue;
            // Opaque shapes occlude in both modes, punch-through ones only with bFullOcclude: a
            // fill type of 1 is skipped while the flag is false, so candidates behind it stay
            // visible.
            if (bFullOcclude || state->fillType == kFILL_OPAQUE) {
                _sRender::setCurrentModel(nullptr);
                _sRender::loadDisplayList(shape->displayList, nullptr);
            }
        }
    }
}

void cOcclusionRender::drawShapes(const _sSerial::_sShapeHeader* header, const _sMatrix34& world)
{
    if (!header)
        return;
    // Candidates are tested against the occluders alone: with depth writes on, one drawn earlier
    // could hide the next and the result would depend on their order.
    _sRender::setEnableWriteDepth(false);
    _sMatrix44 local;
    local.setMul(mtxViewProj, world);
    if (pConstTable && mtxParam.index >= 0)
        pConstTable->setMatrix44(mtxParam, false, local);
    if (!_sRender::bk_isEnableDepthTest)
        _sRender::setDepthMode(_sSceneState::kDEPTHBUFFER_ZBUFFER, _sSceneState::kCMP_LESSEQUAL,
                               false);
    _sRender::setCurrentModel(nullptr);
    cShaderUtility::setCullMode(_sSceneState::kCULLMODE_NONE);
    // No filter by name or fill type here, unlike for occluders: transparent shapes of a candidate
    // can make it visible too.
    for (int s = 0; s < header->shape.getSize(); ++s)
        if (const _sSerial::_sShape* shape = header->shape[s])
            if (shape->displayList)
                _sRender::loadDisplayList(shape->displayList, nullptr);
}

void cOcclusionRender::drawBBox(const cCullingCamera::sAABBox& box)
{
    // Starts from zero so that only scale and translation are set. With size (4, 2, 6) and centre
    // (10, 1, 20) the cube point (0.5, 0.5, 0.5) lands at (12, 2, 23).
    _sMatrix34 world = _sMatrix34::zero;
    world.m[0][0] = box.vSize.x;
    world.m[1][1] = box.vSize.y;
    world.m[2][2] = box.vSize.z;
    world.setTranslation(box.vCenter);
    drawShapes(pCube, world);
}

void cOcclusionRender::drawModel(const _sModel* model)
{
    if (!model || !model->getShapeHeader())
        return;
    const _sMatrix34* world = model->getWorldMatrix();
    drawShapes(model->getShapeHeader(), world ? *world : _sMatrix34::unit);
}
