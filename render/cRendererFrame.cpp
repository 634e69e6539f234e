// The renderer's frame: the frame buffers, fixed textures and passes made at start-up, the
// cameras placed each update, the passes begun each draw, the pass callbacks that bring the frame
// through the after-effect buffer to the window, and the settings behind them.
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/base/cFileUtil.h"
#include "core/nuvoset/HostFile.h"
#include "engine/render/gl/DdsImage.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sSceneFrameBuffer.h"
#include "engine/render/gl/sSceneState.h"
#include "engine/render/gl/sShaderManager.h"
#include "engine/render/sScene.h"
#include "engine/scene/math/sMath.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"
#include "render/cFrameSceneManager.h"
#include "render/cOcclusionCuller.h"
#include "render/cPostEffect.h"
#include "render/cRendererUtility.h"
#include "render/cSun.h"
#include "render/objects/cModelObject.h"
#include "render/objects/cResourceDuplicator.h"
#include "render/cRenderer.h"
#include "render/shaders/cCarShader.h"
#include "render/shaders/cCourseShader.h"
#include "render/shaders/cEdgeShader.h"
#include "render/shaders/cEffectShader.h"
#include "render/shaders/cPrimitiveShaderPreset.h"
#include "render/shaders/cShaderGroupManager.h"
#include "render/shaders/cShaderUtility.h"
#include "render/shaders/cShadowMapShader.h"
#include "render/shaders/cSorvelShader.h"
#include "render/shadow/cShadowCamera.h"

using _sSerial::_sColor8;
using _sSerial::_sMatrix44;
using _sSerial::_sTexture;
using _sSerial::_sVector3d;

namespace {

// Engine callback positions.
constexpr uint32_t kCALLBACK_FIRST = 256;   // before every packet
// The values do not sort in the order in which the positions run: 3 comes after the 2D group that
// 259 opens. Choose a position by its name, not by comparing numbers.
constexpr uint32_t kCALLBACK_TRANSPARENT_START = 257;
constexpr uint32_t kCALLBACK_2D_START = 259; // start of the 2D group
constexpr uint32_t kCALLBACK_2D_END = 3;     // after the 2D group
constexpr uint32_t kCALLBACK_LAST = 4;

// Texture sampling numbers of the engine.
constexpr uint8_t kFILTER_POINT = 0;
// drawTexture compares only with kFILTER_POINT, so any other filter number is drawn as GL_LINEAR
// there.
constexpr uint8_t kFILTER_LINEAR = 1;
constexpr uint8_t kMIP_NONE = 3;
constexpr uint8_t kWRAP_REPEAT = 0;
constexpr uint8_t kTYPE_RENDERER = 14;

void setSampling(_sTexture* texture, uint8_t filter)
{
    if (texture == nullptr)
        return;
    texture->minFilter = filter;
    texture->magFilter = filter;
    texture->mipFilter = kMIP_NONE;
    texture->textureType = kTYPE_RENDERER;
    texture->refresh();
}

// Compares component by component, not by distance. endUpdate uses it to keep coinciding eye and
// target points away from a division by their distance and from setLookAt, where no direction
// could be formed.
bool nearlyEqual(const _sVector3d& a, const _sVector3d& b)
{
    return std::fabs(a.x - b.x) <= _sMath::EPSILON && std::fabs(a.y - b.y) <= _sMath::EPSILON &&
           std::fabs(a.z - b.z) <= _sMath::EPSILON;
}

// Before a primary frame buffer exists the system's window size answers instead, so layout code
// gets a usable size either way.
uint32_t primaryWidth()
{
    _sSceneFrameBuffer* primary = _sSceneState::_pPrimaryFrameBuffer;
    return primary ? primary->getWidth() : _sSystem::ulWindowSizeX;
}

uint32_t primaryHeight()
{
    _sSceneFrameBuffer* primary = _sSceneState::_pPrimaryFrameBuffer;
    return primary ? primary->getHeight() : _sSystem::ulWindowSizeY;
}

// A null buffer stands for the window. Only the sizes are set; the origin is whatever a fresh
// _sViewport holds.
_sViewport wholeOf(const _sSceneFrameBuffer* buffer)
{
    _sViewport v;
    v.width = buffer ? buffer->getWidth() : primaryWidth();
    v.height = buffer ? buffer->getHeight() : primaryHeight();
    v.targetWidth = int32_t(v.width);
    v.targetHeight = int32_t(v.height);
    return v;
}

// The state every full-target draw of the callbacks starts from.
void screenDrawState()
{
    // Alpha blending is left as the caller set it. onEndFrameBlended switches blending on before
    // it calls this, so a blend reset added here would turn its mix of two frames into a plain
    // copy.
    _sRender::setDepthMode(_sSceneState::kDEPTHBUFFER_NONE, _sSceneState::kCMP_ALWAYS, false);
    _sRender::setColorMask(true, true, true, true);
    _sRender::setEnablePunchThrough(false, 0);
    _sRender::setEnableBlendModeSeparate(false);
    _sRender::setEnableStencil(false);
    cShaderUtility::setCullMode(_sSceneState::kCULLMODE_NONE);
}

// A pass of the renderer. The light cameras are fitted at the end of the draw, after their
// passes were begun (which takes the camera's matrices): those passes take them again.
class cRendererPass : public cFrameSceneManager
{
public:
    // Copies the attached camera into the pass's own fields. endDraw calls it after the shadow
    // cameras were updated and before the lists are drawn; without it the shadow passes would draw
    // with the matrices taken in beginDraw.
    void takeCamera()
    {
        if (pCamera == nullptr)
            return;
        mView = pCamera->mView;
        mProjection = pCamera->mProjection;
        vEye = pCamera->vEye;
        fNear = pCamera->fNear;
        fFar = pCamera->fFar;
        vViewDirection = pCamera->vDirection;
        // Derived again from the two matrices just copied, so that it cannot disagree with them.
        // The order means that a point goes through the view first and the projection second.
        mViewProjection.setMul(mProjection, mView);
    }
};

} // namespace

cRenderer::cRenderer() = default;

cRenderer::~cRenderer()
{
    // terminate returns at once when the renderer is not initialized, so an explicit call before
    // destruction does no harm.
    terminate();
}

// ---- Textures and frame buffers ----

_sTexture* cRenderer::newTexture(const char* name)
{
    // The new texture has no GL storage and is not entered in m_textures. createFrameBuffer and
    // loadFixedTexture enter the ones they give storage; the proxies stay out of the list and
    // leave through releaseProxy.
    _sTexture::registerClass();
    _sTexture* texture = _sTexture::_create();
    if (texture != nullptr && name != nullptr)
        texture->name.set(name);
    return texture;
}

// Null when the buffer has not been made, which lets shaders and callbacks ask without a check of
// their own.
_sTexture* cRenderer::getColorTexture(FRAME_BUFFER which) const
{
    _sSceneFrameBuffer* buffer = getFrameBuffer(which);
    return buffer ? static_cast<_sTexture*>(buffer->param.pColorTexture) : nullptr;
}

_sTexture* cRenderer::getDepthTexture(FRAME_BUFFER which) const
{
    _sSceneFrameBuffer* buffer = getFrameBuffer(which);
    return buffer ? static_cast<_sTexture*>(buffer->param.pZBufferTexture) : nullptr;
}

// Makes a render target around the given colour and depth textures, and creates those that are
// null. Created textures belong to m_textures, passed ones stay with whoever made them, and the
// returned buffer belongs to the caller. Null means failure.
_sSceneFrameBuffer* cRenderer::createFrameBuffer(uint16_t width, uint16_t height, uint32_t samples,
                                                 uint32_t second, uint32_t colourFormat,
                                                 uint32_t depthBits, uint32_t stencilBits,
                                                 bool object, _sTexture* colour, _sTexture* depth)
{
    // With depthBits 0 and no depth given, no depth texture is made and the buffer is set up
    // without one, as for the glare buffers.
    if (depth == nullptr && depthBits != 0) {
        depth = newTexture("");
        if (depth == nullptr)
            return nullptr;
        // Only a stencil of exactly 8 bits selects the packed depth-stencil format; with 0 the
        // texture holds depth alone.
        _sScene::createRenderTexture(depth, width, height,
                                     stencilBits == 8 ? _sSceneState::kTEXFORMAT_DEPTH24_STENCIL8
                                                      : _sSceneState::kTEXFORMAT_DEPTH24);
        // Entered before the buffer itself is tried, so that terminate still releases the texture
        // if a later step fails.
        m_textures.push_back(depth);
    }
    if (colour == nullptr) {
        colour = newTexture("");
        if (colour == nullptr)
            return nullptr;
        _sScene::createRenderTexture(colour, width, height, uint8_t(colourFormat));
        m_textures.push_back(colour);
    }
    _sSceneFrameBuffer::Param param;
    param.ulWidth = width;
    param.ulHeight = height;
    param.ulFSAASample = samples;
    param.ulFSAASampleQuality = second;
    param.format = colourFormat;
    param.depthBits = uint8_t(depthBits);
    param.stencilBits = uint8_t(stencilBits);
    param.isUseFBO = object;
    param.pColorTexture = colour;
    param.pZBufferTexture = depth;
    _sSceneFrameBuffer* buffer = new _sSceneFrameBuffer();
    if (!buffer->initialize(&param)) {
        outputDebugString("renderer: a %ux%u render target could not be made\n", unsigned(width),
                          unsigned(height));
        // Only the buffer object goes here. Textures created above stay in m_textures until
        // terminate.
        delete buffer;
        return nullptr;
    }
    return buffer;
}

_sTexture* cRenderer::loadFixedTexture(const char* path, bool black,
                                       _sSerial::_sSceneDatabase** database)
{
    _sSerial::_sSceneDatabase* db = cFileUtil::createSceneDatabaseFromFile(path);
    _sTexture* texture = db ? db->getTexture(0) : nullptr;
    if (texture != nullptr) {
        db->deleteTextureFile();
        *database = db;
        return texture;
    }
    // The file can load and still hold no texture; its database is then of no use and must go.
    if (db != nullptr)
        db->destroy();
    *database = nullptr;
    // Missing data must not stop start-up: a 1 x 1 texture of our own stands in.
    std::fprintf(stderr, "renderer: %s did not load; a plain %s texture stands in\n", path,
                 black ? "black" : "white");
    texture = newTexture(path);
    if (texture == nullptr)
        return nullptr;
    _sScene::createRenderTexture(texture, 1, 1, _sSceneState::kTEXFORMAT_ARGB8);
    const uint8_t pixel[4] = {uint8_t(black ? 0 : 255), uint8_t(black ? 0 : 255),
                              uint8_t(black ? 0 : 255), 255};
    // glTexSubImage2D writes to the bound texture and needs existing storage, so the order is
    // create, bind, upload.
    _sRender::setTexture(0, GL_TEXTURE_2D, texture->glTextureName);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    m_textures.push_back(texture);
    return texture;
}

bool cRenderer::initializeFrameBuffers()
{
    using S = _sSceneState;
    const uint32_t rgba = S::kTEXFORMAT_ARGB8;
    char name[64];
    for (uint32_t i = 0; i < 2; ++i) {
        // A reference to the array slot, so the buffer is already in the member when
        // getColorTexture looks it up below.
        _sSceneFrameBuffer*& buffer = m_apFrameBuffer[kFB_FRAME_0 + i];
        buffer = createFrameBuffer(962, 768, 0, 0, rgba, 24, 8, true, nullptr, nullptr);
        if (buffer == nullptr)
            return false;
        std::snprintf(name, sizeof name, "_user_Frame%1u", unsigned(i));
        _sTexture* colour = getColorTexture(FRAME_BUFFER(kFB_FRAME_0 + i));
        colour->name.set(name);
        setSampling(colour, kFILTER_LINEAR);
        colour->wrapV = 1;
        _sTexture* depth = getDepthTexture(FRAME_BUFFER(kFB_FRAME_0 + i));
        // Depth is read unfiltered: a mean of two depths at an edge would belong to neither
        // surface.
        depth->minFilter = depth->magFilter = kFILTER_POINT;
        depth->refresh();
    }
    // The post effect writes the colour of the other frame with the depth of this one.
    for (uint32_t i = 0; i < 2; ++i) {
        // Buffer 0 takes the colour of frame 1 and the depth of frame 0; buffer 1 takes the colour
        // of frame 0 and the depth of frame 1. This needs a second loop because frame 1 must exist
        // before buffer 0 can borrow from it. No texture is created here, so none enters
        // m_textures twice.
        m_apFrameBuffer[kFB_AFTER_EFFECT_0 + i] =
            createFrameBuffer(962, 768, 0, 0, rgba, 24, 8, true,
                              getColorTexture(FRAME_BUFFER(kFB_FRAME_1 - i)),
                              getDepthTexture(FRAME_BUFFER(kFB_FRAME_0 + i)));
        if (m_apFrameBuffer[kFB_AFTER_EFFECT_0 + i] == nullptr)
            return false;
    }
    // The settings that differ between the simpler targets. They share the colour format and have
    // no multisampling and no stencil.
    struct Plain
    {
        FRAME_BUFFER which;
        uint16_t width, height;
        uint32_t depthBits;
        const char* colourName;
        uint8_t filter;
    };
    const Plain courseSpecular = {kFB_COURSE_SPECULAR, 64, 64, 24, "_user_CourseSpecular",
                                  kFILTER_LINEAR};
    // Stores the buffer in its slot first and then names and filters its colour texture, which is
    // reached through that slot. A depth texture, if any, is left for the caller to name.
    auto make = [&](const Plain& p, bool object) {
        m_apFrameBuffer[p.which] = createFrameBuffer(p.width, p.height, 0, 0, rgba, p.depthBits,
                                                     0, object, nullptr, nullptr);
        if (m_apFrameBuffer[p.which] == nullptr)
            return false;
        _sTexture* colour = getColorTexture(p.which);
        colour->name.set(p.colourName);
        setSampling(colour, p.filter);
        return true;
    };
    if (!make(courseSpecular, true))
        return false;
    // Two maps of 512 x 512. Their colour textures go to the car shader and their depth textures
    // to the course shader, which is why the two get different filters.
    for (uint32_t i = 0; i < 2; ++i) {
        std::snprintf(name, sizeof name, "_user_ShadowMapColor%1u", unsigned(i));
        if (!make({FRAME_BUFFER(kFB_SHADOWMAP_0 + i), 512, 512, 24, name, kFILTER_POINT}, true))
            return false;
        std::snprintf(name, sizeof name, "_user_ShadowMapDepth%1u", unsigned(i));
        _sTexture* depth = getDepthTexture(FRAME_BUFFER(kFB_SHADOWMAP_0 + i));
        depth->name.set(name);
        setSampling(depth, kFILTER_LINEAR);
    }
    _sSceneFrameBuffer* shadow0 = m_apFrameBuffer[kFB_SHADOWMAP_0];
    // Borrows the colour texture of shadow map 0 and gets a depth texture of its own. Size and
    // format are read from that map because the shared attachment has to match. Pass 15 draws with
    // colour writes off, so its packets leave the borrowed texture alone.
    m_apFrameBuffer[kFB_CHARACTER_SHADOWMAP] =
        createFrameBuffer(uint16_t(shadow0->getWidth()), uint16_t(shadow0->getHeight()), 0, 0,
                          shadow0->param.format, 24, 0, true, getColorTexture(kFB_SHADOWMAP_0),
                          nullptr);
    if (m_apFrameBuffer[kFB_CHARACTER_SHADOWMAP] == nullptr)
        return false;
    getDepthTexture(kFB_CHARACTER_SHADOWMAP)->name.set("_user_CharacterShadowMapDepth");
    setSampling(getDepthTexture(kFB_CHARACTER_SHADOWMAP), kFILTER_LINEAR);
    // The two targets handed to morphSpherically in onEndSpecularMap. They have no depth, as they
    // are filled by full-target draws.
    if (!make({kFB_SPECULAR_WORK, 512, 256, 0, "_user_SpecularWork", kFILTER_LINEAR}, true) ||
        !make({kFB_SPECULAR_WORK_SMALL, 64, 32, 0, "_user_SpecularWorkSmall", kFILTER_LINEAR},
              true))
        return false;
    for (uint32_t i = 0; i < 2; ++i) {
        std::snprintf(name, sizeof name, "_user_Specular%1u", unsigned(i));
        // Twice as wide as high, which matches the aspect of 2.0 given to the specular cameras in
        // initializeSceneManager.
        if (!make({FRAME_BUFFER(kFB_SPECULAR_0 + i), 512, 256, 24, name, kFILTER_LINEAR}, true))
            return false;
    }
    m_apFixed[kFIX_MORPH] = loadFixedTexture("./data/CAR/morphmap.efo", false,
                                             &m_apFixedDatabase[kFIX_MORPH]);
    setSampling(m_apFixed[kFIX_MORPH], kFILTER_POINT);
    // Empty until initialize points it at the diffuse texture. The car shader is given this proxy,
    // so loadDiffuseMap can change the picture later without calling the shader.
    m_pDiffuseProxy = newTexture("_user_DiffuseMap");
    m_apFixed[kFIX_DIFFUSE] = loadFixedTexture("./data/RENDERER/diffuse.efo", false,
                                               &m_apFixedDatabase[kFIX_DIFFUSE]);
    for (uint32_t i = 0; i < 2; ++i) {
        std::snprintf(name, sizeof name, "_user_Glare%1u", unsigned(i));
        if (!make({FRAME_BUFFER(kFB_GLARE_0 + i), 400, 300, 0, name, kFILTER_LINEAR}, true))
            return false;
    }
    const _sSceneFrameBuffer* frame0 = m_apFrameBuffer[kFB_FRAME_0];
    // A quarter of the frame in both directions, in whole numbers: 962 / 4 gives 240 and 768 / 4
    // gives 192. It has depth of its own because onBeginReduced scales the frame's depth into it.
    if (!make({kFB_REDUCED, uint16_t(frame0->getWidth() / 4), uint16_t(frame0->getHeight() / 4),
               24, "_user_ReducedColor", kFILTER_LINEAR},
              true))
        return false;
    getDepthTexture(kFB_REDUCED)->name.set("_user_ReducedDepth");
    // The screen entry is the one made without a frame-buffer object. Its texture is used as a
    // destination for copies from the window in onEndScreen.
    if (!make({kFB_SCREEN, 1360, 768, 0, "_user_Screen", kFILTER_LINEAR}, false) ||
        !make({kFB_SNAPSHOT, 1360, 768, 0, "_user_SnapshotedTexture", kFILTER_LINEAR}, true))
        return false;
    m_apFixed[kFIX_GAMMA] = loadFixedTexture("./data/RENDERER/GammaTable.efo", false,
                                             &m_apFixedDatabase[kFIX_GAMMA]);
    m_apFixed[kFIX_LIGHT] = loadFixedTexture("./data/CAR/hdlit2.efo", false,
                                             &m_apFixedDatabase[kFIX_LIGHT]);
    // Both slots start with the same light picture, but it is not shown yet: initialize points the
    // proxies at the dummy, so the projected lights start switched off.
    m_apLightMap[0] = m_apLightMap[1] = m_apFixed[kFIX_LIGHT];
    m_apFixed[kFIX_DUMMY] = loadFixedTexture("./data/CAR/dummyLight.efo", true,
                                             &m_apFixedDatabase[kFIX_DUMMY]);
    for (uint32_t i = 0; i < 2; ++i) {
        std::snprintf(name, sizeof name, "_user_LightMap%1u", unsigned(i));
        m_apLightMapProxy[i] = newTexture(name);
    }
    m_apFixed[kFIX_STROKE] = loadFixedTexture("./data/CHARACTER/drawline.efo", false,
                                              &m_apFixedDatabase[kFIX_STROKE]);
    // The outline repeats its stroke along the edge, whatever the file or the stand-in says.
    if (_sTexture* stroke = m_apFixed[kFIX_STROKE]) {
        stroke->wrapU = stroke->wrapV = kWRAP_REPEAT;
        stroke->mipFilter = kMIP_NONE;
        stroke->textureType = kTYPE_RENDERER;
        stroke->refresh();
    }
    m_pSpareTexture = newTexture("_user_padding");
    return true;
}

namespace {

// A proxy samples another texture's GL object; it never owns it.
void takeOver(_sTexture* proxy, const _sTexture* source)
{
    // With a null source the proxy goes on sampling what it had before.
    if (proxy == nullptr || source == nullptr)
        return;
    // Only the description is copied, so the proxy's address stays the same for the shaders that
    // were given it. The source has to outlive this link; whoever destroys it must point the proxy
    // elsewhere first.
    proxy->glTextureName = source->glTextureName;
    // A source with no target recorded is treated as a plain 2D texture.
    proxy->glTarget = source->glTarget ? source->glTarget : GL_TEXTURE_2D;
    proxy->width = source->width;
    proxy->height = source->height;
    proxy->format = source->format;
    proxy->wrapU = proxy->wrapV = 2;
    // Mipmapping is switched off whatever the source has, while the min and mag filters stay the
    // proxy's own.
    proxy->mipFilter = kMIP_NONE;
    proxy->textureType = kTYPE_RENDERER;
    proxy->refresh();
}

// Takes the member by reference and nulls it, so a second call does nothing. The GL name is
// cleared before unlink, or letting go of the proxy could take the source's GL object with it.
void releaseProxy(_sTexture*& proxy)
{
    if (proxy == nullptr)
        return;
    proxy->glTextureName = 0; // the source owns the GL object
    proxy->unlink();
    proxy = nullptr;
}

} // namespace

// ---- Passes ----

cFrameSceneManager* cRenderer::makePass(uint32_t id, uint32_t packets, FRAME_BUFFER target,
                                        _sCamera* camera)
{
    // Makes a pass, stores it under its id and aims it at a target with a viewport over the whole
    // of it. The target kFRAME_BUFFERS means no buffer of the renderer, and the sizes are then the
    // window's. On failure nothing is stored and null comes back.
    cFrameSceneManager* pass = new cRendererPass();
    // A packet count of 0 skips createPacketList. When a count is given, the list is made before
    // initialize runs.
    if ((packets != 0 && !pass->createPacketList(packets)) || !pass->initialize(id)) {
        outputDebugString("renderer: pass %u could not be made\n", unsigned(id));
        pass->destroyPacketList();
        delete pass;
        return nullptr;
    }
    // From here on terminate owns the pass. It deletes ids from 2 up to kPASSES, so id 1, the
    // engine's manager, must not be made through this function.
    m_apPass[id] = pass;
    if (target != kFRAME_BUFFERS)
        pass->attachFrameBuffer(m_apFrameBuffer[target]);
    pass->attachCamera(camera);
    const _sViewport whole = wholeOf(target != kFRAME_BUFFERS ? m_apFrameBuffer[target] : nullptr);
    pass->setViewport(&whole);
    // Stencil clearing starts off; callers turn it on for the passes that need it.
    pass->setEnableClearStencil(false);
    return pass;
}

// Creates the passes and the renderer's own cameras. The frame buffers must exist already and the
// main camera must be set. Cameras go into their members as soon as they are made, so that
// terminate can delete them after a false return halfway.
bool cRenderer::initializeSceneManager()
{
    _sSceneManager* pass1 = m_apPass[1];
    // The engine's own pass clears the stencil but neither colour nor depth.
    pass1->setViewportClearMode(false, false, pass1->getBackgroundColor());
    pass1->setEnableClearStencil(true);
    pass1->setClearStencilValue(0);
    _sSceneFrameBuffer* window = pass1->getFrameBuffer();
    // Without a buffer on pass 1, the size of the primary buffer or of the system window is used.
    const uint32_t W = window ? window->getWidth() : primaryWidth();
    const uint32_t H = window ? window->getHeight() : primaryHeight();
    const _sViewport screen = {0, 0, W, H, int32_t(W), int32_t(H)};
    const _sColor8 frameColour(0xE6000040u);

    // Passes that draw to the window rather than to a target of the renderer. makePass attaches no
    // buffer for them, so the window's buffer and viewport are set here.
    auto onWindow = [&](uint32_t id, uint32_t packets, _sCamera* camera) {
        cFrameSceneManager* pass = makePass(id, packets, kFRAME_BUFFERS, camera);
        if (pass != nullptr) {
            pass->attachFrameBuffer(window);
            pass->setViewport(&screen);
        }
        return pass;
    };
    cFrameSceneManager* pass4 = onWindow(4, 2048, m_pMainCamera);
    if (pass4 == nullptr)
        return false;
    // Colour is not cleared, because onBeginScreen paints the composed frame or, if there is none,
    // black.
    pass4->setViewportClearMode(false, true, pass4->getBackgroundColor());
    pass4->setEnableClearStencil(true);
    pass4->setInternalFlag(pass4->getInternalFlag() | 0x80000u);

    m_pNavimapCamera = new _sCamera(*m_pMainCamera);
    // The view is a square of 266 units, and its viewport below is a square of 190 layout pixels,
    // so the map keeps its proportions. Changing one without the other would stretch it.
    m_pNavimapCamera->setOrtho(-133.0f, 133.0f, -133.0f, 133.0f, m_pMainCamera->fNear,
                               m_pMainCamera->fFar);
    cFrameSceneManager* pass2 = onWindow(2, 1024, m_pNavimapCamera);
    cFrameSceneManager* pass3 = onWindow(3, 1024, m_pMainCamera);
    if (pass2 == nullptr || pass3 == nullptr)
        return false;
    _sViewport navimap;
    // Layout edges to window pixels. In a 1360 x 768 window the scale is 1, which gives x 73, y
    // 513 and a size of 190 x 190.
    getScaledViewport(73, 513, 263, 703, 1360, 768, W, H, W, H, navimap);
    pass2->setViewport(&navimap);
    pass2->setViewportClearMode(false, false, pass2->getBackgroundColor());
    pass3->setViewportClearMode(false, false, pass3->getBackgroundColor());
    pass3->setEnableClearStencil(true);

    // m_ulFrameIndex is 0 at start-up, so these passes begin on frame 0. beginUpdate attaches them
    // to the right buffer again on every update.
    const FRAME_BUFFER frame = FRAME_BUFFER(kFB_FRAME_0 + m_ulFrameIndex);
    cFrameSceneManager* pass12 = makePass(12, 2048, frame, m_pMainCamera);
    cFrameSceneManager* pass10 = makePass(10, 512, frame, m_pMainCamera);
    cFrameSceneManager* pass11 = makePass(11, 512, frame, m_pMainCamera);
    // The blended pass draws into the other frame, whose picture onEndFrameBlended then mixes into
    // the frame of pass 12.
    cFrameSceneManager* pass9 =
        makePass(9, 512, FRAME_BUFFER(kFB_FRAME_1 - m_ulFrameIndex), m_pMainCamera);
    cFrameSceneManager* pass7 = makePass(7, 512, kFB_REDUCED, m_pMainCamera);
    cFrameSceneManager* pass6 =
        makePass(6, 512, FRAME_BUFFER(kFB_AFTER_EFFECT_0 + m_ulFrameIndex), m_pMainCamera);
    if (!pass12 || !pass10 || !pass11 || !pass9 || !pass7 || !pass6)
        return false;
    // Starts without a colour clear. The callbacks onBeginFrameAfterPostEffect and onBeginScreen
    // switch it on and leave the depth setting and the colour as they are.
    pass12->setViewportClearMode(false, true, _sColor8(0xE6000000u));
    pass12->setEnableClearStencil(true);
    pass12->setEnablePostrenderPunchThrough(false);
    pass10->setViewportClearMode(false, true, frameColour);
    pass11->setViewportClearMode(false, false, frameColour);
    pass9->setViewportClearMode(true, true, frameColour);
    pass9->setEnableClearStencil(true);
    pass7->setViewportClearMode(false, false, frameColour);
    pass6->setViewportClearMode(false, false, frameColour);

    m_pBackMirrorCamera = new _sCamera();
    m_pBackMirrorCamera->vEye = _sVector3d::zero;
    m_pBackMirrorCamera->vTarget = _sVector3d::unitPZ;
    m_pBackMirrorCamera->vUp = _sVector3d::unitPY;
    m_pBackMirrorCamera->vDirection = _sVector3d::unitPZ;
    m_pBackMirrorCamera->setLookAt();
    // A main camera without a field of view yet would give the mirror a degenerate projection, so
    // 1.0 stands in.
    const float fov = m_pMainCamera->fFovY > 0.0f ? m_pMainCamera->fFovY : 1.0f;
    // The aspect 512 / 102 is the size of the mirror's layout rectangle below, 936 - 424 by 134 -
    // 32. Keep the two in step or the picture is stretched.
    m_pBackMirrorCamera->setPerspective(0.3f * fov, 512.0f / 102.0f, m_pMainCamera->fNear,
                                        m_pMainCamera->fFar);
    _sMatrix44 mirror = _sMatrix44::unit;
    // Negating x swaps left and right as a mirror does. It also reverses the winding of triangles
    // on the screen, which matters to anything that culls by facing in this pass.
    mirror.m[0][0] = -1.0f;
    m_pBackMirrorCamera->mProjection = m_pBackMirrorCamera->mProjection * mirror;
    cFrameSceneManager* pass5 = makePass(5, 2048, frame, m_pBackMirrorCamera);
    if (pass5 == nullptr)
        return false;
    const _sSceneFrameBuffer* fb = m_apFrameBuffer[frame];
    // The target is the frame buffer, not the window. With a 1360 x 768 window and a 962 x 768
    // frame, sx is 0.7074: the left edge 424 becomes 300.4 and is cut to 300, the width 512
    // becomes 362, and y 32 and height 102 stay.
    getScaledViewport(424, 32, 936, 134, 1360, 768, fb->getWidth(), fb->getHeight(), W, H,
                      m_backMirrorViewport);
    pass5->setViewport(&m_backMirrorViewport);
    pass5->setViewportClearMode(false, true, _sColor8(0xE60000FFu));

    cFrameSceneManager* pass8 = makePass(8, 0, kFB_COURSE_SPECULAR, m_pMainCamera);
    if (pass8 == nullptr)
        return false;
    pass8->setViewportClearMode(false, true, frameColour);
    pass8->setEnableClearStencil(true);

    const _sColor8 white(0xFFFFFFFFu);
    for (uint32_t i = 0; i < 2; ++i) {
        cShadowCamera* light = new cShadowCamera();
        // Stored before its passes are tried. The pose copied from the main camera is only a
        // start: endUpdate sets eye, direction and projection again.
        m_apShadowCamera[i] = light;
        light->vEye = m_pMainCamera->vEye;
        light->vTarget = m_pMainCamera->vTarget;
        light->vUp = m_pMainCamera->vUp;
        light->mView = m_pMainCamera->mView;
        light->setPerspective(fov, 1.0f, m_pMainCamera->fNear, m_pMainCamera->fFar);
        light->setDistanceToNear(1.0f);
        light->initialize(512, 4096);
        const FRAME_BUFFER map = FRAME_BUFFER(kFB_SHADOWMAP_0 + i);
        // Passes 16 and 17 hold the casters and 18 and 19 the receivers, in pairs on the same
        // buffer and camera. They share one texture by channel: registerCallbacks limits casters
        // to red and receivers to green.
        cFrameSceneManager* casters = makePass(16 + i, 0, map, light);
        light->setShadowMapSize(m_apFrameBuffer[map]->getWidth(),
                                m_apFrameBuffer[map]->getHeight());
        cFrameSceneManager* receivers = makePass(18 + i, 0, map, light);
        if (casters == nullptr || receivers == nullptr)
            return false;
        // Casters start with fresh depth and stencil but leave the shared colour alone; only the
        // receivers' pass below clears it to white.
        casters->setViewportClearMode(false, true, white);
        casters->setEnableClearStencil(true);
        receivers->setViewportClearMode(true, true, white);
        receivers->setEnableClearStencil(true);
    }
    m_pCharacterShadowCamera = new cShadowCamera();
    m_pCharacterShadowCamera->setOrtho(-0.5f, 0.5f, -0.5f, 0.5f, 0.1f, 0.5f);
    m_pCharacterShadowCamera->setDistanceToNear(0.0001f);
    m_pCharacterShadowCamera->initialize(256, 2048);
    // The size is taken from shadow map 0, from which the character's buffer was sized too.
    m_pCharacterShadowCamera->setShadowMapSize(m_apFrameBuffer[kFB_SHADOWMAP_0]->getWidth(),
                                               m_apFrameBuffer[kFB_SHADOWMAP_0]->getHeight());
    cFrameSceneManager* pass15 =
        makePass(15, 0, kFB_CHARACTER_SHADOWMAP, m_pCharacterShadowCamera);
    if (pass15 == nullptr)
        return false;
    // No colour clear: the colour texture of this buffer is the one of shadow map 0 and holds that
    // map's red and green.
    pass15->setViewportClearMode(false, true, white);
    pass15->setEnableClearStencil(true);
    const _sViewport shadowSize = wholeOf(m_apFrameBuffer[kFB_SHADOWMAP_0]);
    pass15->setViewport(&shadowSize);

    for (uint32_t i = 0; i < 2; ++i) {
        _sCamera& camera = m_specularCamera[i];
        // The aspect of 2.0 matches the 512 x 256 specular targets. The eye and target of these
        // cameras come later, from endUpdate.
        camera.setPerspective(2.443461f, 2.0f, m_pMainCamera->fNear, m_pMainCamera->fFar);
        cFrameSceneManager* pass =
            makePass(13 + i, 0, FRAME_BUFFER(kFB_SPECULAR_0 + i), &camera);
        if (pass == nullptr)
            return false;
        pass->setViewportClearMode(false, true, _sColor8(0xE6004000u));
        pass->setEnableClearStencil(true);
        pass->setEnablePostrenderPunchThrough(false);
    }
    return true;
}

// Creates the shader groups and hands them their textures and matrices. It runs after
// initializeSceneManager because it takes the addresses of matrices inside the shadow cameras, and
// after initializeFrameBuffers because it takes their textures.
void cRenderer::initializeShader()
{
    m_pShaderGroupManager = new cShaderGroupManager();
    // Tells terminate that the manager and the primitive preset were made here and are its to
    // delete.
    m_bOwnsGroups = true;
    m_pShaderGroupManager->initialize();

    m_pCarShader = new cCarShader();
    m_pCarShader->initialize();
    for (uint8_t i = 0; i < 2; ++i) {
        m_pCarShader->setSpecularMap(i, getColorTexture(FRAME_BUFFER(kFB_SPECULAR_0 + i)));
        m_pCarShader->setDiffuseMap(i, m_pDiffuseProxy);
        // The car shader reads the colour of the shadow maps with the matrix for false; the course
        // shader below reads their depth with the matrix for true. Texture and matrix have to be
        // changed together.
        m_pCarShader->setShadowMap(i, getColorTexture(FRAME_BUFFER(kFB_SHADOWMAP_0 + i)));
        m_pCarShader->setWorld2ShadowMapMatrix(
            i, const_cast<_sMatrix44*>(m_apShadowCamera[i]->getWorld2ShadowMapMatrix(false)));
    }
    // The renderer keeps its shader pointers only for access. terminate destroys the manager they
    // are registered with and then just nulls them.
    m_pShaderGroupManager->addShaderGroup(m_pCarShader);

    m_pShadowMapShader = new cShadowMapShader();
    m_pShadowMapShader->initialize();
    m_pShaderGroupManager->addShaderGroup(m_pShadowMapShader);

    m_pCourseShader = new cCourseShader();
    m_pCourseShader->initialize();
    for (uint8_t i = 0; i < 2; ++i) {
        m_pCourseShader->setShadowMap(i, getDepthTexture(FRAME_BUFFER(kFB_SHADOWMAP_0 + i)));
        m_pCourseShader->setWorld2ShadowMapMatrix(
            i, const_cast<_sMatrix44*>(m_apShadowCamera[i]->getWorld2ShadowMapMatrix(true)));
        // The proxy is passed, not the light picture, so setEnableProjectionLightmap and
        // setLightMap can switch pictures without calling the shader.
        m_pCourseShader->setLightMap(i, m_apLightMapProxy[i]);
        // The address of a member is passed. endUpdate writes new values into that member and does
        // not call the shader again.
        m_pCourseShader->setWorld2LightMapMatrix(i, &m_m4World2LightMap[i]);
    }
    m_pShaderGroupManager->addShaderGroup(m_pCourseShader);

    m_pSorvelShader = new cSorvelShader();
    m_pSorvelShader->initialize();
    m_pSorvelShader->setShadowMap(getDepthTexture(kFB_CHARACTER_SHADOWMAP));
    m_pSorvelShader->setWorld2ShadowMapMatrix(
        const_cast<_sMatrix44*>(m_pCharacterShadowCamera->getWorld2ShadowMapMatrix(true)));
    m_pShaderGroupManager->addShaderGroup(m_pSorvelShader);

    m_pEdgeShader = new cEdgeShader();
    m_pEdgeShader->initialize();
    m_pEdgeShader->setStrokeMap(m_apFixed[kFIX_STROKE]);
    m_pShaderGroupManager->addShaderGroup(m_pEdgeShader);

    m_pEffectShader = new cEffectShader();
    m_pEffectShader->initialize();
    cEffectShader::setScreenMap(getColorTexture(kFB_SCREEN));
    m_pShaderGroupManager->addShaderGroup(m_pEffectShader);

    m_pPrimitiveShaderPreset = new cPrimitiveShaderPreset();
    // Built on the group manager, so it comes last here and is destroyed before the manager in
    // terminate.
    m_pPrimitiveShaderPreset->initialize(m_pShaderGroupManager);
}

// Refuses null arguments and a second call without a terminate in between. The steps depend on
// each other: buffers, passes, shaders, proxies, then the helpers and the diagnostics. The
// engine's scene manager becomes pass 1 and stays the caller's, like the main camera.
bool cRenderer::initialize(_sSceneManager* engineSceneManager, _sCamera* mainCamera)
{
    if (m_bInitialized || engineSceneManager == nullptr || mainCamera == nullptr)
        return false;
    m_bInitialized = true; // terminate undoes whatever a failed start-up made
    m_pMainCamera = mainCamera;
    m_ulFrameIndex = 0;
    // The manager may already be in use, so it is shut down before being set up again as pass 1.
    engineSceneManager->terminate();
    if (!engineSceneManager->initialize(1)) {
        terminate();
        return false;
    }
    m_apPass[1] = engineSceneManager;
    if (!initializeFrameBuffers()) {
        terminate();
        return false;
    }
    // The test is a plain substring search, so the option counts wherever it stands in the command
    // line. A null command line is read as empty, since strstr needs a string.
    if (std::strstr(_sSystem::getCommandLine() ? _sSystem::getCommandLine() : "",
                    "-notexvolatile") == nullptr)
        _sSerial::_sSceneDatabase::setTexturePool(36332);
    if (!initializeSceneManager()) {
        terminate();
        return false;
    }
    initializeShader();
    _sScene::fTextureLODBiasBase = -1.03125f;
    // The proxies were created without a GL object and already handed to the shaders; they get
    // something to sample here, before the first frame.
    takeOver(m_pDiffuseProxy, m_apFixed[kFIX_DIFFUSE]);
    for (uint32_t i = 0; i < 2; ++i)
        takeOver(m_apLightMapProxy[i], m_apFixed[kFIX_DUMMY]);
    // Header copies fill their empty texture slots with it while they make their lists.
    takeOver(m_pSpareTexture, m_apFixed[kFIX_DUMMY]);
    cResourceDuplicator::s_pSpareTextureHook = &spareTexture;
    // Model objects hand every texture they load to the renderer to be uploaded before use.
    cModelObject::s_pCacheTextureHook = &cRenderer::cacheTexture;
    m_pGammaMap = m_apFixed[kFIX_GAMMA];
    // A second set of pointers to the same three cameras, indexed by clipper slot. They own
    // nothing: terminate nulls them and deletes the cameras through the other members.
    m_apShadowClipperCamera[kSHADOW_CLIPPER_SHADOWMAP_0] = m_apShadowCamera[0];
    m_apShadowClipperCamera[kSHADOW_CLIPPER_SHADOWMAP_1] = m_apShadowCamera[1];
    m_apShadowClipperCamera[kSHADOW_CLIPPER_CHARACTER] = m_pCharacterShadowCamera;
    for (cShadowCamera* camera : m_apShadowClipperCamera)
        camera->removeClippers();
    m_pPostEffect = new cPostEffect();
    m_pPostEffect->initialize();
    m_pSun = new cSun();
    m_pSun->initialize(nullptr); // the probe draws with fixed function
    m_pOcclusionCuller = new cOcclusionCuller();
    m_pOcclusionCuller->initialize(64, 64, 1024);
    m_bGammaControl = false;
    m_ulVectorNumber = 0;
    // Comes after initializeShader because the sphere's database is attached to the shader group
    // manager.
    initializeDiagnostics();
    // Until setStretchViewport is called, the composed frame covers the whole window.
    m_stretchViewport = {0, 0, primaryWidth(), primaryHeight(), int32_t(primaryWidth()),
                         int32_t(primaryHeight())};
    return true;
}

// Undoes initialize, complete or broken off halfway, so anything here may still be null. The order
// matters: users of a resource go before the resource itself.
void cRenderer::terminate()
{
    if (!m_bInitialized)
        return;
    // Cleared first, so that a second call, such as the one from the destructor, returns at once.
    m_bInitialized = false;
    m_ulVectorNumber = 0;
    // Must come before the shader group manager is deleted, as the sphere's database is detached
    // from it.
    terminateDiagnostics();
    // Starts at 2 because pass 1 belongs to the engine; below it is only forgotten. Passes from 2
    // up came from makePass, which is what makes the cast valid.
    for (uint32_t id = 2; id < kPASSES; ++id) {
        if (m_apPass[id] != nullptr) {
            static_cast<cFrameSceneManager*>(m_apPass[id])->terminate();
            delete m_apPass[id];
        }
        m_apPass[id] = nullptr;
    }
    m_apPass[1] = nullptr;
    delete m_pOcclusionCuller;
    m_pOcclusionCuller = nullptr;
    delete m_pSun;
    m_pSun = nullptr;
    if (m_pPostEffect != nullptr)
        m_pPostEffect->destroy();
    delete m_pPostEffect;
    m_pPostEffect = nullptr;
    delete m_pNavimapCamera;
    delete m_pBackMirrorCamera;
    m_pNavimapCamera = m_pBackMirrorCamera = nullptr;
    if (m_bOwnsGroups) {
        // The preset was initialized with the manager, so it is destroyed while the manager still
        // exists.
        if (m_pPrimitiveShaderPreset != nullptr)
            m_pPrimitiveShaderPreset->destroy();
        delete m_pPrimitiveShaderPreset;
        if (m_pShaderGroupManager != nullptr)
            m_pShaderGroupManager->destroy();
        delete m_pShaderGroupManager;
        m_pPrimitiveShaderPreset = nullptr;
        m_pShaderGroupManager = nullptr;
        m_bOwnsGroups = false;
    }
    m_pCarShader = nullptr;
    m_pCourseShader = nullptr;
    m_pSorvelShader = nullptr;
    m_pEffectShader = nullptr;
    m_pShadowMapShader = nullptr;
    m_pEdgeShader = nullptr;
    // These two pointers are static and would outlive the renderer, still naming textures that are
    // destroyed further down.
    cEffectShader::setScreenMap(nullptr);
    cEffectShader::setPreviousFrameBuffer(nullptr);
    m_pPreviousFrame = nullptr;
    // Proxies are released before the databases and textures whose GL objects they borrow.
    releaseProxy(m_pDiffuseProxy);
    // Set only when loadDiffuseMap has replaced the start-up picture; that one lives in
    // m_apFixedDatabase.
    if (m_pDiffuseDatabase != nullptr)
        m_pDiffuseDatabase->destroy();
    m_pDiffuseDatabase = nullptr;
    m_pGammaMap = nullptr;
    for (_sTexture*& proxy : m_apLightMapProxy)
        releaseProxy(proxy);
    // The hooks are static. They are cleared only while they still hold this renderer's function,
    // so a hook that someone else has installed meanwhile is left in place.
    if (cResourceDuplicator::s_pSpareTextureHook == &spareTexture)
        cResourceDuplicator::s_pSpareTextureHook = nullptr;
    if (cModelObject::s_pCacheTextureHook == &cRenderer::cacheTexture)
        cModelObject::s_pCacheTextureHook = nullptr;
    releaseProxy(m_pSpareTexture);
    for (uint32_t i = 0; i < kFIXED; ++i) {
        if (m_apFixedDatabase[i] != nullptr)
            m_apFixedDatabase[i]->destroy();
        m_apFixedDatabase[i] = nullptr;
        m_apFixed[i] = nullptr;
    }
    m_apLightMap[0] = m_apLightMap[1] = nullptr;
    // The window becomes the target first, so that no buffer is deleted while it is the current
    // one.
    _sRender::setRenderTarget(nullptr, true, true);
    for (int32_t i = int32_t(kFRAME_BUFFERS) - 1; i >= 0; --i) {
        if (m_apFrameBuffer[i] != nullptr) {
            m_apFrameBuffer[i]->terminate();
            delete m_apFrameBuffer[i];
        }
        m_apFrameBuffer[i] = nullptr;
    }
    // Only after the buffers are gone, because several textures serve two of them: a frame's
    // colour is also the colour of an after-effect buffer. The list holds such a texture once, so
    // it is destroyed once.
    for (_sTexture* texture : m_textures) {
        _sScene::destroyRenderTexture(texture);
        texture->unlink();
    }
    m_textures.clear();
    for (cShadowCamera*& camera : m_apShadowClipperCamera)
        camera = nullptr;
    // Last, since the passes held these cameras and the shaders were given addresses of matrices
    // inside them.
    delete m_pCharacterShadowCamera;
    delete m_apShadowCamera[0];
    delete m_apShadowCamera[1];
    m_pCharacterShadowCamera = m_apShadowCamera[0] = m_apShadowCamera[1] = nullptr;
    // The main camera came from the caller and is not deleted.
    m_pMainCamera = nullptr;
}

// ---- Layout ----

void cRenderer::getScaledViewport(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom,
                                  uint32_t layoutWidth, uint32_t layoutHeight,
                                  uint32_t targetWidth, uint32_t targetHeight,
                                  uint32_t screenWidth, uint32_t screenHeight,
                                  _sViewport& out) const
{
    // Scales the layout by height alone, so its shapes keep their proportions on a wider or
    // narrower screen. Layout height and both screen sizes are divisors and must not be 0.
    const float r = float(screenHeight) / float(layoutHeight);
    // The shift, in layout pixels, that centres the layout across the screen. A 1920 x 1080 screen
    // with a 1360 x 768 layout has r = 1.40625; the screen is then 1365.33 layout pixels wide and
    // t is 2.67. On 1024 x 768 t is -168.
    const float t = -(float(layoutWidth) - float(screenWidth) / r) / 2.0f;
    // From layout to screen by r, and from screen to target by the ratio of their widths. The
    // target may have another shape than the window: 962 / 1360 gives 0.7074 across and 1 down.
    const float sx = float(targetWidth) / float(screenWidth) * r;
    const float sy = float(targetHeight) / float(screenHeight) * r;
    // The added half turns the later truncation into rounding for positive values. On the 1920 x
    // 1080 screen, drawn straight to the window, a left edge of 73 gives 0.5 + 1.40625 * 75.67 =
    // 106.9, so x is 106.
    const float x0 = 0.5f + sx * (float(left) + t);
    const float y0 = 0.5f + sy * float(top);
    const float x1 = 0.5f + sx * (float(right) + t);
    const float y1 = 0.5f + sy * float(bottom);
    // Truncated as signed values: on a screen narrower than the layout the left edge lies left
    // of the target (x below 0), kept as its two's complement as the viewport's GL side reads it;
    // a negative float converted straight to an unsigned type is undefined.
    out.x = uint32_t(int32_t(x0));
    out.y = uint32_t(int32_t(y0));
    // Taken from the unrounded edges, where the halves cancel, and then cut down: a width of 190
    // at 0.7074 is 134.4 and becomes 134.
    out.width = uint32_t(int32_t(x1 - x0));
    out.height = uint32_t(int32_t(y1 - y0));
    out.targetWidth = int32_t(targetWidth);
    out.targetHeight = int32_t(targetHeight);
}

// Puts back the rectangle that start-up worked out, after someone has given pass 5 another
// viewport. Does nothing while the pass does not exist.
void cRenderer::resetBackMirrorViewport()
{
    if (m_apPass[5] != nullptr)
        m_apPass[5]->setViewport(&m_backMirrorViewport);
}

void cRenderer::setStretchViewport(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom)
{
    // Right and bottom are edges, not sizes, and lie just outside the rectangle. The values are
    // unsigned, so right must not be less than left, nor bottom less than top, or the size wraps
    // to a huge number.
    m_stretchViewport.x = left;
    m_stretchViewport.y = top;
    m_stretchViewport.width = right - left;
    m_stretchViewport.height = bottom - top;
    const _sSceneFrameBuffer* frame = m_apFrameBuffer[kFB_FRAME_0];
    if (frame == nullptr)
        return;
    // At the frame's own size texels meet pixels one to one and point sampling keeps them sharp.
    // So 0, 0, 962, 768 gives point sampling, and 0, 0, 1360, 768 gives linear.
    const bool same = m_stretchViewport.width == frame->getWidth() &&
                      m_stretchViewport.height == frame->getHeight();
    for (uint32_t i = 0; i < 2; ++i) {
        // Setting the two frame textures is enough, because the after-effect buffers that
        // onBeginScreen stretches use the same two as their colour.
        _sTexture* colour = getColorTexture(FRAME_BUFFER(kFB_FRAME_0 + i));
        colour->minFilter = colour->magFilter = same ? kFILTER_POINT : kFILTER_LINEAR;
        colour->refresh();
    }
}

void cRenderer::setPartsWindowViewPort(const _sViewport& rect, const _sViewport* layout)
{
    // The rectangle is worked out from the viewports of passes 4 and 12 and given to pass 10, so
    // the call has no effect before initialize.
    if (m_apPass[10] == nullptr || m_apPass[4] == nullptr || m_apPass[12] == nullptr)
        return;
    _sViewport screen, frame;
    m_apPass[4]->getViewport(&screen);
    m_apPass[12]->getViewport(&frame);
    // Without a layout the rectangle counts in window pixels. For a 1360 x 768 window and a 962
    // wide frame, x 100 with width 400 becomes x 71 with width 282.
    const uint32_t W = layout ? layout->width : screen.width;
    const uint32_t H = layout ? layout->height : screen.height;
    _sViewport v;
    getScaledViewport(rect.x, rect.y, rect.x + rect.width, rect.y + rect.height, W, H,
                      frame.width, frame.height, screen.width, screen.height, v);
    m_apPass[10]->setViewport(&v);
}

// ---- Settings ----

bool cRenderer::setEnableDrawSpecularMap(uint8_t index, bool on)
{
    if (index >= 2) {
        outputDebugString("renderer: specular map %u refused\n", unsigned(index));
        return false;
    }
    // Read by beginDraw, which decides there whether pass 13 or 14 is begun; a change after that
    // waits for the next draw.
    m_bSpecular[index] = on;
    return true;
}

void cRenderer::snapshotToFile(const char* name)
{
    // snprintf cuts a long name to the buffer and still terminates it. A null name is stored as
    // empty, and onEndScreen then drops the request without writing.
    std::snprintf(m_szSnapshotFile, sizeof m_szSnapshotFile, "%s", name ? name : "");
    // Also makes beginDraw begin pass 1. The request lasts until the next onEndScreen, whether or
    // not a file was written.
    m_bSnapshotToFile = true;
}

void cRenderer::setScreenMargin(const _sSerial::_sVectorStruct2d& v)
{
    // Both axes are divided by the layout width of 1360, so equal distances in pixels stay equal
    // as fractions: 13.6 by 13.6 becomes 0.01 by 0.01.
    m_v2ScreenMargin = {v.x / 1360.0f, v.y / 1360.0f};
}

void cRenderer::setScreenOffset(const _sSerial::_sVectorStruct2d& v)
{
    m_v2ScreenOffset = {v.x / 1360.0f, v.y / 1360.0f};
}

bool cRenderer::setSpecularCameraPosition(uint8_t index, const _sVector3d& position)
{
    if (index >= 2) {
        outputDebugString("renderer: specular camera %u refused\n", unsigned(index));
        return false;
    }
    m_v3SpecularCameraPosition[index] = position;
    return true;
}

bool cRenderer::setShadowMapLightVector(uint8_t index, const _sVector3d& v)
{
    if (index >= 2) {
        outputDebugString("renderer: shadow-map light vector %u refused\n", unsigned(index));
        return false;
    }
    // endUpdate places shadow camera index by this vector. Only light 0 is also passed to the
    // course shader.
    m_v3ShadowMapLight[index] = v;
    if (index == 0 && m_pCourseShader != nullptr)
        m_pCourseShader->setShadowMapLightVector(v);
    return true;
}

void cRenderer::setLightScatteringLightVector(const _sVector3d& v)
{
    // Stored even when there is no course shader, because endUpdate uses it for the sun's
    // direction and for the effect shader.
    m_v3Scattering = v;
    if (m_pCourseShader != nullptr)
        m_pCourseShader->setLightScatteringLightVector(v);
}

void cRenderer::setStartingDirectory(const char* path)
{
    std::snprintf(s_szStartingDirectory, sizeof s_szStartingDirectory, "%s", path ? path : "");
}

bool cRenderer::saveLightScatteringSetting(const char* path) const
{
    // Answers false while the shader does not exist. The save and load pairs for the car,
    // character and effect shaders below follow the same rule.
    return m_pCourseShader != nullptr && m_pCourseShader->saveShaderSetting(path);
}

bool cRenderer::loadLightScatteringSetting(const char* path)
{
    if (m_pCourseShader == nullptr || !m_pCourseShader->loadShaderSetting(path))
        return false;
    // The file is read by the shader, so the renderer's copies are fetched back from it. Otherwise
    // endUpdate would go on placing the shadow cameras and the sun by the old vectors. Both shadow
    // lights receive the one vector the shader holds.
    _sVector3d light, scattering;
    m_pCourseShader->getShadowMapLightVector(light);
    m_pCourseShader->getLightScatteringLightVector(scattering);
    m_v3ShadowMapLight[0] = m_v3ShadowMapLight[1] = light;
    m_v3Scattering = scattering;
    return true;
}

bool cRenderer::saveCarFogSetting(const char* path) const
{
    return m_pCarShader != nullptr && m_pCarShader->saveShaderSetting(path);
}

bool cRenderer::loadCarFogSetting(const char* path)
{
    return m_pCarShader != nullptr && m_pCarShader->loadShaderSetting(path);
}

bool cRenderer::saveSorvelShaderSetting(const char* path) const
{
    return m_pSorvelShader != nullptr && m_pSorvelShader->saveShaderSetting(path);
}

bool cRenderer::loadSorvelShaderSetting(const char* path)
{
    return m_pSorvelShader != nullptr && m_pSorvelShader->loadShaderSetting(path);
}

bool cRenderer::saveEffectShaderSetting(const char* path) const
{
    return m_pEffectShader != nullptr && m_pEffectShader->saveShaderSetting(path);
}

bool cRenderer::loadEffectShaderSetting(const char* path)
{
    return m_pEffectShader != nullptr && m_pEffectShader->loadShaderSetting(path);
}

bool cRenderer::setEnableProjectionLightmap(uint32_t index, bool on)
{
    if (index >= 2 || m_apLightMapProxy[index] == nullptr) {
        outputDebugString("renderer: light map %u refused\n", unsigned(index));
        return false;
    }
    // Switching off means sampling the dummy texture, so the shader needs no second path. The
    // picture chosen by setLightMap stays remembered for switching on again.
    takeOver(m_apLightMapProxy[index], on ? m_apLightMap[index] : m_apFixed[kFIX_DUMMY]);
    return true;
}

bool cRenderer::isEnableProjectionLightmap(uint32_t index) const
{
    // There is no separate flag: a light counts as on when its proxy names another GL texture than
    // the dummy. Giving the dummy itself as the light picture therefore reads as off.
    const _sTexture* dummy = m_apFixed[kFIX_DUMMY];
    return index < 2 && m_apLightMapProxy[index] != nullptr && dummy != nullptr &&
           m_apLightMapProxy[index]->glTextureName != dummy->glTextureName;
}

bool cRenderer::setLightMap(uint32_t index, _sTexture* texture)
{
    if (index >= 2) {
        outputDebugString("renderer: light map %u refused\n", unsigned(index));
        return false;
    }
    // Asked before the slot changes. An active light shows the new picture at once; an inactive
    // one only remembers it for the next switch-on. The texture stays the caller's and must live
    // as long as it is in use.
    const bool enabled = isEnableProjectionLightmap(index);
    m_apLightMap[index] = texture;
    if (enabled)
        takeOver(m_apLightMapProxy[index], texture);
    return true;
}

bool cRenderer::resetLightMap(uint32_t index)
{
    return setLightMap(index, m_apFixed[kFIX_LIGHT]);
}

bool cRenderer::loadDiffuseMap(const char* path, uint32_t index)
{
    _sSerial::_sSceneDatabase* db = path ? cFileUtil::createSceneDatabaseFromFile(path) : nullptr;
    // getTexture takes a signed index, so larger values are refused before the conversion could
    // make them negative.
    _sTexture* texture = db && index < 0x7FFFFFFFu ? db->getTexture(int32_t(index)) : nullptr;
    if (texture == nullptr) {
        outputDebugString("renderer: diffuse map %s (%u) did not load\n", path ? path : "",
                          unsigned(index));
        // The file may have loaded without a texture at that index. Its database goes, and the
        // picture in use so far stays.
        if (db != nullptr)
            db->destroy();
        return false;
    }
    db->deleteTextureFile();
    // The proxy moves to the new texture before the old database is destroyed, so it does not name
    // a deleted GL object in between. The new database is then kept, because it owns what the
    // proxy samples.
    takeOver(m_pDiffuseProxy, texture);
    if (m_pDiffuseDatabase != nullptr)
        m_pDiffuseDatabase->destroy();
    m_pDiffuseDatabase = db;
    return true;
}

void cRenderer::setGammaMap(_sTexture* texture)
{
    // Only the pointer is kept; terminate does not delete it. The map is used by
    // onBeginFrameAfterPostEffect, and only while gamma control is on.
    m_pGammaMap = texture;
    if (texture != nullptr) {
        texture->textureType = kTYPE_RENDERER;
        texture->refresh();
    }
}

void cRenderer::setRayleighColor(const _sVector3d& colour)
{
    if (m_pCourseShader != nullptr)
        m_pCourseShader->setRayleighColor(colour);
}

bool cRenderer::appendShadowClipper(uint32_t which, cShadowClipper* clipper)
{
    if (which >= kSHADOW_CLIPPERS || m_apShadowClipperCamera[which] == nullptr) {
        outputDebugString("renderer: shadow clipper camera %u refused\n", unsigned(which));
        return false;
    }
    // Success is read from the clipper count: 3 before and 4 returned is true, while 3 returned
    // means that the camera took nothing. beginUpdate empties the lists, so clippers have to be
    // appended again after it.
    const uint32_t before = m_apShadowClipperCamera[which]->getAppendedClipperNumber();
    return m_apShadowClipperCamera[which]->appendClipper(clipper) != before;
}

bool cRenderer::removeShadowClipper(uint32_t which)
{
    if (which >= kSHADOW_CLIPPERS || m_apShadowClipperCamera[which] == nullptr) {
        outputDebugString("renderer: shadow clipper camera %u refused\n", unsigned(which));
        return false;
    }
    m_apShadowClipperCamera[which]->removeClippers();
    return true;
}

void cRenderer::setShadowCasterPosition(uint8_t index, const _sVector3d& position)
{
    // Sets the point the shadow camera looks at; endUpdate derives the eye from it by stepping
    // back along the light. A bad index is ignored without a message.
    if (index < 2 && m_apShadowCamera[index] != nullptr)
        m_apShadowCamera[index]->vTarget = position;
}

bool cRenderer::setLightmapCamera(uint32_t index, const _sCamera* camera)
{
    if (index >= 2 || camera == nullptr) {
        outputDebugString("renderer: light-map camera %u refused\n", unsigned(index));
        return false;
    }
    // Only the two matrices are copied, so the caller's camera need not outlive the call.
    // endUpdate builds the light map's texture matrix from them.
    m_lightMapCamera[index].mView = camera->mView;
    m_lightMapCamera[index].mProjection = camera->mProjection;
    return true;
}

void cRenderer::setProperUpVector(_sCamera* camera, const _sVector3d& up) const
{
    if (camera == nullptr)
        return;
    // For unit vectors d is the cosine of the angle between up and view direction. Above 0.9
    // squared they lie within about 18 degrees of one line, in either sense, and a look-at matrix
    // becomes unstable; only then is up replaced.
    const float d = _sVector3d(camera->vUp).dot(camera->vDirection);
    if (d * d > 0.9f)
        camera->vUp = up;
}

bool cRenderer::drawVector(const _sVector3d& from, const _sVector3d& to, const _sColor8* colour,
                           bool arrowHead)
{
    // Queues a vector for endDraw, which draws the queue into pass 12 and empties it. False means
    // the queue is full and the vector is dropped.
    if (m_ulVectorNumber >= kDIAGNOSTIC_QUEUE)
        return false;
    m_aVector[m_ulVectorNumber++] = {from, to, colour ? *colour : _sColor8(0xFFFFFFFFu),
                                     arrowHead};
    return true;
}

// ---- Frame cycle ----

void cRenderer::beginUpdate()
{
    if (!m_bInitialized)
        return;
    for (cShadowCamera* camera : m_apShadowClipperCamera)
        camera->removeClippers();
    const uint32_t old = m_ulFrameIndex;
    // Alternates between 0 and 1, so the frame drawn last stays readable while the next one is
    // made.
    m_ulFrameIndex = 1 - old;
    // With old 0, pass 12 now draws into frame 1 and the previous picture is the colour of frame
    // 0. Pass 6 later overwrites that texture through after-effect buffer 1, so it must be read
    // before then.
    m_pPreviousFrame = getColorTexture(FRAME_BUFFER(kFB_FRAME_0 + old));
    cEffectShader::setPreviousFrameBuffer(m_pPreviousFrame);
    _sSceneFrameBuffer* frame = m_apFrameBuffer[kFB_FRAME_0 + m_ulFrameIndex];
    // No null checks are needed: m_bInitialized stays set only if the passes were all made.
    for (uint32_t id : {12u, 10u, 11u})
        m_apPass[id]->attachFrameBuffer(frame);
    m_apPass[9]->attachFrameBuffer(m_apFrameBuffer[kFB_FRAME_0 + old]);
    // The mirror goes to the after-effect buffer with pass 6, so it is drawn over the combined
    // picture rather than into the frame that feeds the glare.
    for (uint32_t id : {6u, 5u})
        m_apPass[id]->attachFrameBuffer(m_apFrameBuffer[kFB_AFTER_EFFECT_0 + m_ulFrameIndex]);
}

// Derives this frame's secondary cameras, light matrices and sun values. The main camera and the
// settings must be final by now, since nothing here is worked out again in the draw, except for
// the fitting of the shadow cameras in endDraw.
void cRenderer::endUpdate()
{
    if (!m_bInitialized)
        return;
    _sCamera* camera = m_apPass[12]->getAttachedCamera();
    if (camera == nullptr)
        return;
    _sVector3d direction = _sVector3d(camera->vTarget) - camera->vEye;
    // When the target coincides with the eye there is no direction to form, and the previous one
    // is kept.
    if (direction.lengthSquared() > _sMath::EPSILON)
        camera->vDirection = direction.normalized();
    m_v3ViewDirection = camera->vDirection;
    // The passes that overlay the frame have to see it through the same camera as pass 12. Pass 10
    // is not in the list and keeps its own.
    for (uint32_t id : {9u, 11u, 6u, 7u})
        m_apPass[id]->attachCamera(camera);

    const _sVector3d eye = m_pMainCamera->vEye;
    for (uint32_t i = 0; i < 2; ++i) {
        _sCamera& specular = m_specularCamera[i];
        const _sVector3d p = m_v3SpecularCameraPosition[i];
        // A specular camera in the same place as the main eye has nothing to look along; without
        // the skip the division by d below would be by almost 0.
        if (nearlyEqual(p, eye)) {
            specular.vDirection = _sVector3d::unitPZ;
            continue;
        }
        const float d = (eye - p).length();
        const _sVector3d n = (eye - p) / d;
        const _sVector3d up = _sVector3d::unitPY;
        specular.vEye = p;
        // Aims at the main eye, raised by a fifth of the distance along the part of up that is
        // square to the line of sight. From the origin to an eye at 0, 0, 10, d is 10 and the
        // target is 0, 2, 10, which tilts the view up by about 11 degrees.
        specular.vTarget = eye + (up - n * n.dot(up)) * (0.2f * d);
        specular.vUp = up;
        specular.vDirection = (_sVector3d(specular.vTarget) - p).normalized();
        specular.setLookAt();
    }

    const _sSerial::_sMatrix34& view = m_pMainCamera->mView;
    // The rows of a view matrix's rotation are the camera's axes in the world: u is its up axis
    // and w points backwards, away from the view.
    const _sVector3d u(view.m[1][0], view.m[1][1], view.m[1][2]);
    const _sVector3d w(view.m[2][0], view.m[2][1], view.m[2][2]);
    cShadowCamera& character = *m_pCharacterShadowCamera;
    // The same line as from the eye to the target set below: the light sits 0.3 above the main eye
    // and looks at a point one unit in front of it. With u = 0, 1, 0 and w = 0, 0, 1 the direction
    // is about 0, -0.29, -0.96.
    character.vDirection = (-(w + u * 0.3f)).normalized();
    if (!nearlyEqual(eye + u * 0.3f, eye - w)) {
        character.vEye = eye + u * 0.3f;
        character.vTarget = eye - w;
        character.vUp = _sVector3d::unitPY;
        character.setLookAt();
        // A provisional box. The update in endDraw fits the camera to the view afterwards.
        character.setOrtho(-0.5f, 0.5f, -0.5f, 0.5f, 0.1f, 0.5f);
    }

    for (uint32_t i = 0; i < 2; ++i) {
        cShadowCamera& light = *m_apShadowCamera[i];
        light.vUp = _sVector3d::unitPY;
        // The light vector points from the light to the scene, so the eye is found by going back
        // along it from the target that setShadowCasterPosition sets.
        light.vEye = _sVector3d(light.vTarget) - m_v3ShadowMapLight[i];
        light.vDirection = m_v3ShadowMapLight[i];
        // A light that falls almost straight down is nearly parallel to the Y axis, and Z then
        // serves as up. For 0, -1, 0 the square is 1 and up changes; for 0.6, -0.8, 0 it is 0.64
        // and up stays. The test takes the light vector to be of unit length.
        const float d = _sVector3d(light.vUp).dot(light.vDirection);
        if (d * d > 0.9f)
            light.vUp = _sVector3d::unitPZ;
        light.setLookAt();
        light.setOrtho(-0.5f, 0.5f, -0.5f, 0.5f, 0.1f, 0.5f);
    }

    // Takes clip coordinates from -1..1 to texture coordinates 0..1 and turns y over: x -1 becomes
    // 0, y 1 becomes 0 and y -1 becomes 1. The offsets stand in the fourth column, so they are
    // multiplied by w and still hold after the perspective division.
    _sMatrix44 bias = _sMatrix44::unit;
    bias.m[0][0] = 0.5f;
    bias.m[0][3] = 0.5f;
    bias.m[1][1] = -0.5f;
    bias.m[1][3] = 0.5f;
    for (uint32_t i = 0; i < 2; ++i) {
        _sMatrix44 pv;
        pv.setMul(m_lightMapCamera[i].mProjection, m_lightMapCamera[i].mView);
        m_m4World2LightMap[i] = bias * pv;
    }
    if (m_pSun != nullptr)
        m_pSun->setDirection(m_v3Scattering);
    if (m_pSun != nullptr && m_pCourseShader != nullptr) {
        const float measured = m_pSun->getVisibility();
        const float old = m_pCourseShader->getSunVisibilityFactor();
        // Follows the measured visibility slowly so that the brightness does not jump when the sun
        // is covered. From 0 with a measured 1 it goes to 0.035 and then to about 0.069. The step
        // is per update, not per second. A pending reset takes the measured value at once, and
        // without sun gamma control the factor is 0.
        m_pCourseShader->setSunVisibilityFactor(
            !m_bSunGammaControl ? 0.0f
                                : (m_bResetSunVisibility ? measured
                                                         : 0.965f * old + 0.035f * measured));
    }
    // The reset counts for one update only.
    m_bResetSunVisibility = false;
    if (m_pSorvelShader != nullptr)
        m_pSorvelShader->setAmbientLightVector(m_v3CharacterLight);

    // Turns the scattering vector into view space with the rotation part alone; a direction must
    // not pick up the camera's position.
    const _sSerial::_sMatrix34& v12 = camera->mView;
    _sVector3d sun(v12.m[0][0] * m_v3Scattering.x + v12.m[0][1] * m_v3Scattering.y +
                       v12.m[0][2] * m_v3Scattering.z,
                   v12.m[1][0] * m_v3Scattering.x + v12.m[1][1] * m_v3Scattering.y +
                       v12.m[1][2] * m_v3Scattering.z,
                   v12.m[2][0] * m_v3Scattering.x + v12.m[2][1] * m_v3Scattering.y +
                       v12.m[2][2] * m_v3Scattering.z);
    // A vector of almost no length is passed on as it is, since normalizing it would divide by
    // nearly 0.
    if (sun.lengthSquared() > _sMath::EPSILON)
        sun.normalize();
    cEffectShader::setSunVectorView(sun);
}

// Opens the packet lists of the passes this frame needs, according to the switches as they stand
// now. A pass that is not begun gets no callbacks in registerCallbacks, so a switch thrown later
// in the draw waits for the next one.
void cRenderer::beginDraw()
{
    if (!m_bInitialized)
        return;
    auto begin = [&](uint32_t id, bool when) {
        // A pass that is already open is left alone, which keeps packets that were queued before
        // this call.
        if (when && m_apPass[id] != nullptr && !m_apPass[id]->isBeginPacketList())
            m_apPass[id]->beginPacketList();
    };
    // The engine's pass is needed only for a snapshot or the navigation map.
    begin(1, m_bSnapshotToFile || m_bSnapshotToTexture || m_bNavimap);
    begin(4, true);
    begin(2, m_bNavimap);
    begin(3, m_bScreenPostEffect);
    begin(10, m_bPartsWindow);
    begin(12, true);
    begin(11, m_bCSG);
    begin(6, true);
    begin(9, m_bBlendFrame);
    begin(13, m_bSpecular[0]);
    begin(14, m_bSpecular[1]);
    begin(5, m_bBackMirror);
    // The shadow passes and the course specular pass have no switch.
    for (uint32_t id : {15u, 16u, 17u, 18u, 19u, 8u})
        begin(id, true);
    begin(7, m_bReduced);
}

// Hooks the callbacks into the passes that were begun. Positions inside a list are given by
// number, so it does not matter that models were queued first. endDraw calls it once a frame,
// while the lists are open.
void cRenderer::registerCallbacks()
{
    auto begun = [&](uint32_t id) {
        return m_apPass[id] != nullptr && m_apPass[id]->isBeginPacketList();
    };
    cFrameSceneManager* pass4 = static_cast<cFrameSceneManager*>(m_apPass[4]);
    if (begun(2))
        m_apPass[2]->addCallBack(kCALLBACK_FIRST, &onBeginNavimap, this);
    if (begun(4)) {
        // The pair that frames the window's pass: onBeginScreen paints the composed picture before
        // the packets, and onEndScreen takes the copies and snapshots after the 2D group.
        pass4->addCallBack(kCALLBACK_2D_END, &onEndScreen, this);
        pass4->setExecutePacketListBeginCallback(&onBeginScreen, this);
    }
    if (begun(12)) {
        m_apPass[12]->addCallBack(kCALLBACK_FIRST, &onBeginFrame, this);
        // The sun is probed against the frame's opaque geometry.
        m_apPass[12]->addCallBack(kCALLBACK_TRANSPARENT_START, &onSun, this);
    }
    if (begun(6))
        m_apPass[6]->addCallBack(kCALLBACK_FIRST, &onBeginFrameAfterPostEffect, this);
    if (begun(5)) {
        // The common course state is set twice, before the first packet and again where the 2D
        // group starts.
        m_apPass[5]->addCallBack(kCALLBACK_FIRST, &onBeginBackMirror, this);
        m_apPass[5]->addCallBack(kCALLBACK_2D_START, &onBeginBackMirror, this);
    }
    if (begun(11))
        m_apPass[11]->addCallBack(kCALLBACK_LAST, &onEndAfterBore, this);
    // Set to null when the pass is not begun, so that a callback from an earlier draw does not
    // stay behind. Passes 13 and 14 are treated alike.
    m_apPass[9]->setExecutePacketListEndCallback(begun(9) ? &onEndFrameBlended : nullptr, this);
    if (begun(7))
        m_apPass[7]->addCallBack(kCALLBACK_FIRST, &onBeginReduced, this);
    // The late case of the reduced particles. The condition is the opposite of the one in
    // onBeginFrameAfterPostEffect, so the layer is composed in one place or the other, not in
    // both.
    if (begun(6) && m_bReduced && m_bReducedLate)
        m_apPass[6]->addCallBack(kCALLBACK_2D_END, &onEndFrameAfterPostEffect, this);
    for (uint32_t id : {13u, 14u})
        m_apPass[id]->setExecutePacketListEndCallback(begun(id) ? &onEndSpecularMap : nullptr,
                                                      this);
    // The receivers write green only. Full colour writes come back at the start of the 2D group,
    // so that the mask does not leak into the draws that follow.
    for (uint32_t id : {18u, 19u})
        if (begun(id)) {
            m_apPass[id]->addCallBack(kCALLBACK_FIRST, &setColorMaskGreen, nullptr);
            m_apPass[id]->addCallBack(kCALLBACK_2D_START, &setColorMaskAll, nullptr);
        }
    for (uint32_t id : {16u, 17u})
        if (begun(id)) {
            m_apPass[id]->addCallBack(kCALLBACK_FIRST, &setColorMaskRed, nullptr);
            m_apPass[id]->addCallBack(kCALLBACK_2D_START, &setColorMaskAll, nullptr);
        }
    // The character pass needs only depth. Its colour texture belongs to shadow map 0, so writing
    // colour would spoil that map.
    if (begun(15)) {
        m_apPass[15]->addCallBack(kCALLBACK_FIRST, &setColorMaskNone, nullptr);
        m_apPass[15]->addCallBack(kCALLBACK_2D_START, &setColorMaskAll, nullptr);
    }
}

// Closes the frame's preparation. First the shadow cameras are fitted to the view, then their open
// passes take them again, then the callbacks go in, and last the queued vectors and diagnostics
// are added while pass 12 can still receive packets.
void cRenderer::endDraw()
{
    if (!m_bInitialized)
        return;
    _sCamera* view = m_apPass[12]->getAttachedCamera();
    m_pCharacterShadowCamera->update(view, true, m_fCharacterShadowDepthBias);
    m_apShadowCamera[0]->update(view, true, 0.0f);
    m_apShadowCamera[1]->update(view, true, 0.0f);
    for (uint32_t id : {15u, 16u, 17u, 18u, 19u})
        if (m_apPass[id]->isBeginPacketList())
            static_cast<cRendererPass*>(m_apPass[id])->takeCamera();
    registerCallbacks();
    static_cast<cFrameSceneManager*>(m_apPass[12])->setEnableWriteAlphaDepth(m_bCSG);
    for (uint32_t i = 0; i < m_ulVectorNumber; ++i)
        cRendererUtility::drawVector(m_aVector[i].from, m_aVector[i].to, m_apPass[12],
                                     &m_aVector[i].colour, m_aVector[i].arrowHead);
    // The queue is emptied here, so a vector has to be queued again for each frame in which it
    // should show.
    m_ulVectorNumber = 0;
    queueDiagnostics();
}

// ---- Callbacks ----

void cRenderer::drawTexture(const _sTexture* texture)
{
    // Draws with the fixed function: the programs are switched off in GL directly, and the flags
    // _sRender keeps about them are set to match. With the flags left behind, its record and the
    // real GL state would differ.
    glDisable(GL_VERTEX_PROGRAM_ARB);
    glDisable(GL_FRAGMENT_PROGRAM_ARB);
    _sRender::bk_vertexProgram = false;
    _sRender::bk_fragmentProgram = false;
    _sShaderManager::clearShadowingShader();
    _sRender::disableTextureUnits();
    // Comes after the state reset, so a missing texture draws nothing but still leaves the
    // programs off.
    if (texture == nullptr || texture->glTextureName == 0)
        return;
    _sRender::setActiveTexture(0);
    _sRender::setTexture(0, GL_TEXTURE_2D, texture->glTextureName);
    glEnable(GL_TEXTURE_2D);
    // Set on the bound texture from its own fields. Neither filter uses mipmaps, so a texture with
    // only its top level is complete for GL.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    texture->minFilter == kFILTER_POINT ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                    texture->magFilter == kFILTER_POINT ? GL_NEAREST : GL_LINEAR);
    // The texel replaces the vertex colour and is not multiplied by it. GL_MODULATE, the GL
    // default, is put back after the quad for later fixed-function draws.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    cRendererUtility::drawViewportQuad(true);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisable(GL_TEXTURE_2D);
    _sRender::disableTextureUnits();
}

// Runs before the first packet of pass 12. It tests the culler's entries with the camera of the
// pass and lets the visible models into that pass. Without entries it returns before touching any
// state.
void cRenderer::onBeginFrame(void* data)
{
    cRenderer* self = static_cast<cRenderer*>(data);
    cOcclusionCuller* culler = self->m_pOcclusionCuller;
    if (culler == nullptr || culler->getEntryNumber() == 0)
        return;
    _sSceneManager* frame = self->m_apPass[12];
    culler->updateEntries(frame->getAttachedCamera());
    _sSceneFrameBuffer* target = frame->getFrameBuffer();
    // Target and viewport are set again after updateEntries, so the models and packets that follow
    // land in the frame.
    _sRender::setRenderTarget(target, true, false);
    const _sViewport whole = wholeOf(target);
    _sRender::setViewport(&whole);
    culler->pumpVisibleModels(12);
}

void cRenderer::onSun(void* data)
{
    cRenderer* self = static_cast<cRenderer*>(data);
    if (self->m_pSun != nullptr)
        self->m_pSun->update();
}

bool cRenderer::isEnableDrawSun() const
{
    return m_pSun != nullptr && m_pSun->isEnableDrawBox();
}

void cRenderer::setEnableDrawSun(bool on)
{
    if (m_pSun != nullptr)
        m_pSun->setEnableDrawBox(on);
}

void cRenderer::fillRenderTarget(const _sSerial::_sVector4d& colour)
{
    if (m_pPostEffect != nullptr) {
        m_pPostEffect->fillRenderTarget(colour);
        cPostEffect::unloadShader();
    }
}

// Builds the composed picture at the start of pass 6: bright pixels of the frame go to a small
// buffer, are blurred and finished there, and are combined with the frame into the after-effect
// buffer. onBeginScreen shows the result only if m_bComposed says that it succeeded.
void cRenderer::onBeginFrameAfterPostEffect(void* data)
{
    cRenderer* self = static_cast<cRenderer*>(data);
    _sSceneManager* frame = self->m_apPass[12];
    frame->setViewportClearMode(true, frame->isEnableClearDepth(), frame->getBackgroundColor());
    _sRender::setEnableAlphaBlend(false);
    _sRender::setEnableStencil(false);
    cPostEffect* effect = self->m_pPostEffect;
    // False until combine reports success, so every early way out leaves the window black instead
    // of showing an old picture.
    self->m_bComposed = false;
    if (effect == nullptr)
        return;
    _sSceneFrameBuffer* after = self->m_apPass[6]->getFrameBuffer();
    // The pass's own viewport covers its buffer; the cached one is given against the window.
    const _sViewport remembered = wholeOf(after);
    _sSceneFrameBuffer* glare0 = self->m_apFrameBuffer[kFB_GLARE_0];
    _sSceneFrameBuffer* glare1 = self->m_apFrameBuffer[kFB_GLARE_1];
    _sRender::setRenderTarget(glare0, true, false);
    const _sViewport glareWhole = wholeOf(glare0);
    _sRender::setViewport(&glareWhole);
    screenDrawState();
    _sRender::setEnableAlphaBlend(false);
    _sSceneFrameBuffer* frameTarget = frame->getFrameBuffer();
    _sTexture* source =
        frameTarget ? static_cast<_sTexture*>(frameTarget->param.pColorTexture) : nullptr;
    effect->pickoutGlaredPixel(source);
    // The blur passes the picture back and forth between the two buffers and returns the one that
    // holds the result. The other becomes the target of the last step, so nothing is read and
    // written at once: if glare 1 comes back, b is glare 0.
    _sSceneFrameBuffer* a = effect->blurGlareBuffer(glare0, glare1, s_ulGlareBlurNumber);
    _sSceneFrameBuffer* b = a == glare0 ? glare1 : glare0;
    _sRender::setRenderTarget(b, true, false);
    const _sViewport bWhole = wholeOf(b);
    _sRender::setViewport(&bWhole);
    cCourseShader* course = self->m_pCourseShader;
    _sTexture* finish = self->m_apFixed[kFIX_DUMMY];
    // Without gamma control the step gets the dummy texture and a factor of -1. With it, the
    // factor is 0.6 of the sun's visibility, so 0.5 gives 0.3, or 0 when the sun has no say.
    float factor = -1.0f;
    if (self->m_bGammaControl) {
        finish = self->m_pGammaMap;
        factor = self->m_bSunGammaControl && course != nullptr
                     ? 0.6f * course->getSunVisibilityFactor()
                     : 0.0f;
    }
    effect->finalizeGlareBuffer(static_cast<_sTexture*>(a->param.pColorTexture), finish, factor,
                                s_ulGlareBlurNumber);
    // The glare steps changed target and viewport; both go back to the after-effect buffer before
    // the frame is combined into it.
    _sRender::setRenderTarget(after, true, true);
    _sRender::setViewport(&remembered);
    screenDrawState();
    // Reads the colour of the current frame and writes that of the other one, the crossing set up
    // in initializeFrameBuffers. With both on one texture GL would leave the result undefined.
    self->m_bComposed = effect->combine(
        self->m_ulCombinerFlag, source, static_cast<_sTexture*>(b->param.pColorTexture),
        self->getColorTexture(kFB_COURSE_SPECULAR),
        course != nullptr ? course->getWetUVScaleFactor() : 0.0f, nullptr, nullptr);
    if (self->m_bReduced && !self->m_bReducedLate)
        self->composeReduced();
    cPostEffect::unloadShader();
}

// The reduced pass's particles over the combined frame, by their alpha.
void cRenderer::composeReduced()
{
    screenDrawState();
    // Alpha is kept out, so the layer changes the picture but not the alpha stored in the frame.
    _sRender::setColorMask(true, true, true, false);
    _sRender::setEnableAlphaBlend(true);
    _sRender::setEnablePunchThrough(true, 0);
    // Ordinary mixing by alpha: with alpha 0.25, a layer value of 0.8 over 0.4 gives 0.2 + 0.3 =
    // 0.5. Where the layer's alpha is 0 the frame stays as it was.
    _sRender::setBlendMode(_sSceneState::kBLENDMODE_ADD, _sSceneState::kBLENDFACTOR_SRCALPHA,
                           _sSceneState::kBLENDFACTOR_INVSRCALPHA);
    m_pPostEffect->drawTexture(getColorTexture(kFB_REDUCED));
    cPostEffect::unloadShader();
    // The early case runs before the packets of pass 6, so the state goes back to plain opaque
    // drawing.
    _sRender::setEnablePunchThrough(false, 0);
    _sRender::setEnableAlphaBlend(false);
    _sRender::setColorMask(true, true, true, true);
}

void cRenderer::onEndFrameAfterPostEffect(void* data)
{
    cRenderer* self = static_cast<cRenderer*>(data);
    if (self->m_pPostEffect != nullptr && self->m_bReduced && self->m_bReducedLate)
        self->composeReduced();
}

void cRenderer::onEndSpecularMap(void* data)
{
    cRenderer* self = static_cast<cRenderer*>(data);
    if (self->m_pPostEffect == nullptr)
        return;
    // One callback serves passes 13 and 14, and the pass being executed tells which map is
    // finished. It must be called from within one of the two; anything else is taken as the first
    // map.
    const bool second = _sSceneManager::getCurrent() == self->m_apPass[14];
    self->m_pPostEffect->morphSpherically(
        self->m_apFrameBuffer[second ? kFB_SPECULAR_1 : kFB_SPECULAR_0],
        self->m_apFrameBuffer[kFB_SPECULAR_WORK], self->m_apFrameBuffer[kFB_SPECULAR_WORK_SMALL],
        self->m_apFixed[kFIX_MORPH]);
    cPostEffect::unloadShader();
}

// Runs as pass 4 starts. It optionally applies depth of field to the composed picture and then
// stretches that picture over the window, dimmed by the brightness. The packets of the pass are
// drawn on top.
void cRenderer::onBeginScreen(void* data)
{
    cRenderer* self = static_cast<cRenderer*>(data);
    _sSceneManager* frame = self->m_apPass[12];
    frame->setViewportClearMode(true, frame->isEnableClearDepth(), frame->getBackgroundColor());
    cPostEffect* effect = self->m_pPostEffect;
    _sSceneFrameBuffer* after = self->m_apPass[6]->getFrameBuffer();
    cCourseShader* course = self->m_pCourseShader;
    if (self->m_bDOF && effect != nullptr && after != nullptr && self->m_bComposed) {
        _sSceneFrameBuffer* window = self->m_apPass[4]->getFrameBuffer();
        _sViewport remembered;
        // Read before processDOF, which draws to other buffers; afterwards window and viewport are
        // put back so that the stretch lands where it should.
        _sRender::getViewport(&remembered);
        effect->processDOF(after, self->m_apFrameBuffer[kFB_SPECULAR_0],
                           self->m_apFrameBuffer[kFB_SPECULAR_1], self->m_fDOFDepthScale,
                           self->m_fDOFDepthScale * self->m_fDOFDepthBias,
                           self->m_fDOFBlurOffset);
        cPostEffect::unloadShader();
        _sRender::setRenderTarget(window, true, true);
        _sRender::setViewport(&remembered);
    }
    screenDrawState();
    // Full brightness needs no blending. Below it the picture is multiplied by b / 255 and the old
    // window content by 0, so 128 shows it at about half.
    if (self->m_ucBrightness == 255) {
        _sRender::setEnableAlphaBlend(false);
    } else {
        const uint8_t b = self->m_ucBrightness;
        _sRender::setEnableAlphaBlend(true);
        _sRender::setBlendColor(_sColor8(b, b, b, 255));
        _sRender::setBlendMode(_sSceneState::kBLENDMODE_ADD, _sSceneState::kBLENDFACTOR_BLENDFACTOR,
                               _sSceneState::kBLENDFACTOR_ZERO);
    }
    _sViewport own;
    _sRender::getViewport(&own);
    _sViewport stretch = self->m_stretchViewport;
    // The stored rectangle may carry an older target size, so the size of the viewport in force is
    // used.
    stretch.targetWidth = own.targetWidth;
    stretch.targetHeight = own.targetHeight;
    _sRender::setViewport(&stretch);
    const _sSerial::_sVectorStruct2d offset = {self->m_v2ScreenOffset.x, self->m_v2ScreenOffset.y};
    const _sSerial::_sVectorStruct2d margin = {self->m_v2ScreenMargin.x, self->m_v2ScreenMargin.y};
    // The tests run from left to right, so combine is called only with a composed picture and an
    // effect at hand; otherwise drawn is false and the window is filled with black.
    const bool drawn =
        after != nullptr && self->m_bComposed && effect != nullptr &&
        effect->combine(self->m_ulStretchCombinerFlag,
                        static_cast<_sTexture*>(after->param.pColorTexture),
                        self->getColorTexture(kFB_GLARE_1),
                        self->getColorTexture(kFB_COURSE_SPECULAR),
                        course != nullptr ? course->getWetUVScaleFactor() : 0.0f, &offset, &margin);
    cPostEffect::unloadShader();
    if (!drawn) {
        // The window never keeps the last frame.
        _sRender::setEnableAlphaBlend(false);
        fillRenderTarget(_sColor8(0xFF000000u));
    }
    // The packets of the pass expect its own viewport, not the stretch rectangle.
    _sRender::setViewport(&own);
    _sRender::setEnableAlphaBlend(false);
}

void cRenderer::onEndScreen(void* data)
{
    cRenderer* self = static_cast<cRenderer*>(data);
    _sSceneFrameBuffer* window = _sSceneState::_pPrimaryFrameBuffer;
    const _sSceneFrameBuffer* screen = self->m_apFrameBuffer[kFB_SCREEN];
    _sSceneManager* pass3 = self->m_apPass[3];
    // Counts for one frame only. If pass 6 does not run next time, onBeginScreen must not take the
    // old buffer for a new picture.
    self->m_bComposed = false;
    if (window == nullptr || screen == nullptr)
        return;
    // A window smaller than the layout gives what it has; the copy never reads past it.
    const uint32_t width = std::min(window->getWidth(), screen->getWidth());
    const uint32_t height = std::min(window->getHeight(), screen->getHeight());
    // The copy gives the effect shaders their screen map. It is made only when pass 3 has packets
    // to draw, since a copy of the whole window is costly.
    if (pass3->isBeginPacketList() && pass3->getPacketNumber() > 0)
        window->copyFrameToTexture(screen->param.pColorTexture, 0, 0, 0, 0, width, height, false);
    if (self->m_bSnapshotToTexture) {
        window->copyFrameToTexture(self->getSnapshotTexture(), 0, 0, 0, 0, width, height, false);
        // Cleared whether or not the copy worked: a request is one attempt.
        self->m_bSnapshotToTexture = false;
    }
    if (self->m_bSnapshotToFile && self->m_szSnapshotFile[0] != '\0') {
        // The frame goes through the snapshot texture, as a texture snapshot does.
        if (window->copyFrameToTexture(self->getSnapshotTexture(), 0, 0, 0, 0, width, height,
                                       false))
            self->writeSnapshotFile(width, height);
        else
            outputDebugString("renderer: snapshot %s not taken\n", self->m_szSnapshotFile);
    }
    self->m_bSnapshotToFile = false;
}

void cRenderer::writeSnapshotFile(uint32_t width, uint32_t height)
{
    _sTexture* texture = getSnapshotTexture();
    // The copied area has to lie inside the texture, or the row arithmetic below would run out of
    // the buffer.
    if (texture == nullptr || width > texture->width || height > texture->height)
        return;
    // glGetTexImage returns the whole level and not a part of it, so room is made for the full
    // texture: 1360 * 768 * 4 bytes is 4,177,920.
    std::vector<uint8_t> whole(size_t(texture->width) * texture->height * 4);
    _sRender::setTexture(0, GL_TEXTURE_2D, texture->glTextureName);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, whole.data());
    _sRender::setTexture(0, GL_TEXTURE_2D, 0);
    // The copy put the window's top row on the texture's top row (the last in memory).
    const size_t pitch = size_t(texture->width) * 4;
    std::vector<uint8_t> frame(size_t(width) * height * 4);
    // GL stores the bottom row first and the file starts with the top one. With a texture 768
    // high, row 0 comes from row 767; for a window 720 high the last row, 719, comes from row 48.
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(frame.data() + size_t(width) * 4 * y,
                    whole.data() + pitch * (texture->height - 1 - y), size_t(width) * 4);
    const std::vector<uint8_t> dds = ko::dds::encodeA8R8G8B8(width, height, frame.data(), false);
    // The name is taken as it stands: callers keep '%' out of it, so as a format it would give
    // the same text.
    if (dds.empty() ||
        nuvo::HostFile::replace(m_szSnapshotFile, dds.data(), dds.size(), false) !=
            nuvo::HostFile::RESULT_OK)
        outputDebugString("renderer: snapshot %s not written\n", m_szSnapshotFile);
}

// Runs after the packets of pass 9 and mixes that pass's picture into the frame of pass 12.
void cRenderer::onEndFrameBlended(void* data)
{
    cRenderer* self = static_cast<cRenderer*>(data);
    _sSceneManager* pass9 = self->m_apPass[9];
    _sSceneFrameBuffer* source = pass9->getFrameBuffer();
    _sRender::setRenderTarget(self->m_apPass[12]->getFrameBuffer(), true, false);
    const uint8_t r = self->m_ucBlendFrameRatio;
    _sRender::setEnableAlphaBlend(true);
    _sRender::setBlendColor(_sColor8(r, r, r, r));
    // The result is source * r / 255 + frame * (1 - r / 255): 0 leaves the frame untouched, 255
    // replaces it, and 51 takes a fifth of the blended picture.
    _sRender::setBlendMode(_sSceneState::kBLENDMODE_ADD, _sSceneState::kBLENDFACTOR_BLENDFACTOR,
                           _sSceneState::kBLENDFACTOR_INVBLENDFACTOR);
    screenDrawState();
    // Without a source buffer drawTexture gets null and draws nothing.
    drawTexture(source ? static_cast<_sTexture*>(source->param.pColorTexture) : nullptr);
    _sRender::setEnableAlphaBlend(false);
}

void cRenderer::onBeginNavimap(void*)
{
    _sRender::setDepthMode(_sSceneState::kDEPTHBUFFER_NONE, _sSceneState::kCMP_ALWAYS, false);
}

void cRenderer::onBeginBackMirror(void*)
{
    cCourseShader::initializeCommonStatus();
}

void cRenderer::onEndAfterBore(void*)
{
    // Ends the stencil test that the pass may have left on, so that it does not cut into later
    // draws.
    _sRender::setEnableStencil(false);
}

// Prepares the small buffer before the particles of pass 7. It is cleared to nothing and then
// given the frame's colour and depth at reduced size, while its alpha stays 0.
void cRenderer::onBeginReduced(void* data)
{
    cRenderer* self = static_cast<cRenderer*>(data);
    _sRender::setEnableAlphaBlend(false);
    // Opens the colour mask before the clear, because a GL clear obeys the mask; with alpha masked
    // off the old alpha would survive.
    screenDrawState();
    _sRender::clear(true, true, true, _sColor8(0u), 1.0f, 0);
    // The copied frame must not write alpha. composeReduced mixes by that alpha, and a copied
    // value would lay the blurred small frame over the sharp one where there are no particles.
    _sRender::setColorMask(true, true, true, false);
    // GL writes depth only while the depth test is on. The buffer was cleared to 1.0, so
    // less-or-equal lets every copied depth through.
    _sRender::setDepthMode(_sSceneState::kDEPTHBUFFER_ZBUFFER, _sSceneState::kCMP_LESSEQUAL, true);
    _sSceneFrameBuffer* frame = self->m_apPass[12]->getFrameBuffer();
    if (frame != nullptr && self->m_pPostEffect != nullptr) {
        // The frame's depth too, so that the particles are tested against the scene.
        self->m_pPostEffect->stretchFrameBuffer(
            static_cast<_sTexture*>(frame->param.pColorTexture),
            static_cast<_sTexture*>(frame->param.pZBufferTexture));
        cPostEffect::unloadShader();
    }
}

void cRenderer::setColorMaskRed(void*)
{
    // For the casters of passes 16 and 17; green, written by the receivers into the same texture,
    // is left alone.
    _sRender::setColorMask(true, false, false, false);
}

void cRenderer::setColorMaskGreen(void*)
{
    _sRender::setColorMask(false, true, false, false);
}

void cRenderer::setColorMaskNone(void*)
{
    _sRender::setColorMask(false, false, false, false);
}

void cRenderer::setColorMaskAll(void*)
{
    // Ends the three masks above. It is hooked at the start of the 2D group of each pass that uses
    // one of them.
    _sRender::setColorMask(true, true, true, true);
}
