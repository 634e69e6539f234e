// The course model's frame: update keeps the parts' state and applies a changed draw mode; draw
// queues every part into its scene manager, follows the camera along the centre path for the
// shadow, mirrored and specular parts, and drives the shader-parameter blender.
#include "app/cPathUtil.h"
#include "course/cPathModelIndexer.h"
#include "course/model/cCourseModel.h"
#include "course/model/cCourseObjectEx.h"
#include "course/model/cNavimapHooks.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "player/database/cCourseDB.h"
#include "race/camera/cCamera.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cCameraInterface.h"
#include "render/cRenderer.h"
#include "render/cShaderParamBlender.h"
#include "render/objects/cCourseObject.h"

namespace {

// The main channel's current camera, or null.
const cCamera* currentCamera()
{
    // Each link may be missing, so a null anywhere ends as a null camera, which draw treats as not
    // tracking.
    const cCameraInterface* cameras = cCameraInterface::_pInstance;
    const cCameraChannel* channel = cameras ? cameras->getMainChannel() : nullptr;
    return channel ? channel->getCurrent() : nullptr;
}

void updateObject(cCourseObject* object)
{
    if (object)
        object->update(nullptr);
}

void drawWhole(cCourseObject* object)
{
    if (object)
        object->draw(nullptr);
}

// The set names its own scene manager, looked up at each call, so the same helper serves the main
// view's sets and the back mirror's.
void drawSet(cCourseObjectEx* set)
{
    if (set)
        set->draw(_sSceneManager::get(set->eSceneManager), nullptr);
}

} // namespace

// Until _bPostLoaded is set only the flag is kept and no part is touched. The normal and mountain
// sets, the trees and the gallery are not switched here.
void cCourseModel::setEnableCulling(bool on)
{
    _bEnableCulling = on;
    if (!_bPostLoaded)
        return;
    for (cCourseObject* object : {_pscoShadow, _pcoSpecular, _pcoMirrored})
        if (object)
            object->m_bCulling = on;
    // Skies are never culled.
    for (cCourseObject* object : {_pcoDetailedSky, _pcoBackMirrorSky, _pcoMirroredSky,
                                  _apcoSpecularSky[0], _apcoSpecularSky[1]})
        if (object)
            object->m_bCulling = false;
}

void cCourseModel::update()
{
    // The call whose creation step finishes the model still returns here, so the parts get their
    // first update on the next call.
    if (!_bCreated) {
        createPolling();
        return;
    }
    if (!_bPostLoaded)
        return;
    // setDrawMode only stores a number; the shader work is done here, once per change, before the
    // parts update.
    if (_nDrawMode != _nAppliedDrawMode)
        updateDrawMode();
    for (cCourseObject* object : {_pscoShadow, _pcoDetailedSky, _pcoSpecular, _pcoBackMirrorSky,
                                  _pcoMirroredSky, _pcoMirrored})
        updateObject(object);
    if (_pNavimap && g_navimapHooks.pUpdate)
        g_navimapHooks.pUpdate(_pNavimap);
    updateObject(_apcoSpecularSky[0]);
    updateObject(_apcoSpecularSky[1]);
}

void cCourseModel::updateDrawMode()
{
    const auto mode = cCourseObjectEx::DRAW_MODE(_nDrawMode);
    for (cCourseObjectEx* set : {_pcoNormal, _pcoNormalBM}) {
        if (!set)
            continue;
        // Both steps cover every database of the set. The reset must come first: the new mode's
        // removals then start from the reset shaders instead of piling on top of what the previous
        // mode detached.
        for (cSceneDatabasePtr& pointer : set->pSceneDatabase)
            pointer.resetShader();
        for (const std::string& prefix : cCourseObjectEx::getRemoveStateNames(mode))
            for (cSceneDatabasePtr& pointer : set->pSceneDatabase)
                pointer.detachShader(prefix);
    }
    // Recorded even when both sets are absent, so the work is not repeated until the mode changes
    // again.
    _nAppliedDrawMode = _nDrawMode;
}

void cCourseModel::modelIndexOf(long point, unsigned long& index, float& weight) const
{
    // These defaults stand when there is no indexer or the point is negative. A negative point
    // must not reach the cast below, where -1 would become a huge unsigned index.
    index = 0;
    weight = 0.0f;
    if (_pPathModelIndexer && point >= 0)
        _pPathModelIndexer->getModelIndex((unsigned long)point, index, weight);
}

void cCourseModel::draw()
{
    if (!_bPostLoaded)
        return;
    cRenderer* renderer = cRenderer::_pInstance;
    if (renderer) {
        uint32_t combiner = renderer->getCombinerFlag();
        uint32_t stretch = renderer->getStretchCombinerFlag();
        // Only the named bits change; the renderer's others are kept. From a combiner of 0x8, wet
        // weather (1) gives 0x3; from 0x1, any other weather gives 0xA. The stretch flag gains
        // 0x10 either way, but 0x4 is cleared when wet and set otherwise.
        if (_nWeather == 1) {
            combiner = (combiner | 0x1u | 0x2u) & ~0x8u;
            stretch = (stretch | 0x10u) & ~0x4u;
        } else {
            combiner = (combiner & ~0x1u) | 0x2u | 0x8u;
            stretch |= 0x4u | 0x10u;
        }
        renderer->setCombinerFlag(combiner);
        renderer->setStretchCombinerFlag(stretch);
    }
    if (_pNavimap && g_navimapHooks.pDraw)
        g_navimapHooks.pDraw(_pNavimap);

    bool tracking = false;
    if (_pCenterPath && _pPathModelIndexer) {
        if (const cCamera* camera = currentCamera()) {
            // The search starts from the point found last time, so the member carries state
            // between frames. Without a camera it keeps its old value, and the blender at the end
            // of draw still uses that.
            _nCurrentPathPoint =
                int32_t(_pCenterPath->searchPoint(camera->position, _nCurrentPathPoint, _nDirection));
            tracking = _nCurrentPathPoint >= 0;
        }
    }
    const bool backMirror = renderer && renderer->isEnableDrawBackMirror();

    drawSet(_pcoNormal);
    if (backMirror) {
        drawSet(_pcoNormalBM);
        drawWhole(_pcoBackMirrorSky);
    }
    drawSet(_pcoMountain);
    if (backMirror)
        drawSet(_pcoMountainBM);
    drawWhole(_pcoDetailedSky);

    unsigned long index = 0;
    float weight = 0.0f;
    if (tracking)
        modelIndexOf(_nCurrentPathPoint, index, weight);
    // Without a tracked point there is no index to select by, so the part is drawn through the
    // plain overload instead. The mirrored part below follows the same rule.
    if (_pscoShadow) {
        if (tracking)
            _pscoShadow->draw(index, weight);
        else
            _pscoShadow->draw(nullptr);
    }
    drawSpecular(tracking);
    drawWhole(_pcoMirroredSky);
    if (_pcoMirrored) {
        if (tracking)
            _pcoMirrored->draw(index, weight);
        else
            _pcoMirrored->draw(nullptr);
    }
    drawWhole(_apcoSpecularSky[0]);
    drawWhole(_apcoSpecularSky[1]);
    drawTrees();
    drawGallery();

    if (_pspbCurrent && _bEnableShaderParamBlender)
        updateCurrentParamBlender(_nCurrentPathPoint);
}

// Draws the one specular object into up to two scene managers, each following its own camera with
// its own remembered path point, not the index draw found for the main camera.
void cCourseModel::drawSpecular(bool tracking)
{
    if (!_pcoSpecular)
        return;
    const uint32_t managers[2] = {cRenderer::kSCENE_MANAGER_SPECULARMAP_0,
                                  cRenderer::kSCENE_MANAGER_SPECULARMAP_1};
    for (int k = 0; k < 2; ++k) {
        const _sSceneManager* scene = _sSceneManager::get(managers[k]);
        if (!scene || !scene->isBeginPacketList())
            continue;
        // Must be set before each draw, since both passes share the object; afterwards it keeps
        // the last manager used.
        _pcoSpecular->m_ulSceneManagerID = managers[k];
        const _sCamera* camera = scene->getAttachedCamera();
        // tracking is true only when draw found both the centre path and the indexer, so the path
        // can be used below without another check.
        if (!tracking || !camera) {
            _pcoSpecular->draw(nullptr);
            continue;
        }
        long p = _pCenterPath->searchPoint(camera->vEye, _anSpecularPathPoint[k], _nDirection);
        _anSpecularPathPoint[k] = int32_t(p);
        const long n = _pCenterPath->pointCount;
        // On a lap course the point wraps: with n = 1000, -1 becomes 999 and 1000 becomes 0. The
        // remembered point above stays unwrapped.
        if (_pCourseData && _pCourseData->courseType == cCourseObject::kCOURSE_TYPE_LAP && n > 0)
            p = (p + n) % n;
        if (p < 0) {
            _pcoSpecular->draw(nullptr);
            continue;
        }
        unsigned long index = 0;
        float weight = 0.0f;
        modelIndexOf(p, index, weight);
        _pcoSpecular->draw(index, weight);
    }
}

// ---- Switches ----

void cCourseModel::setCurrentShaderParamBlender(SHADER_PARAM_BLENDER_ID id)
{
    // CURRENT and larger ids are ignored. Choosing a blender that was not loaded makes the current
    // one null, and the update calls then do nothing.
    if (id < kSHADER_PARAM_BLENDER_CURRENT)
        _pspbCurrent = _apspb[id];
}

cCourseModel::SHADER_PARAM_BLENDER_ID cCourseModel::getCurrentShaderParamBlender() const
{
    // The null test matters: with no current blender and an empty race slot, the two nulls would
    // compare equal and report RACE.
    if (_pspbCurrent && _pspbCurrent == _apspb[kSHADER_PARAM_BLENDER_RACE])
        return kSHADER_PARAM_BLENDER_RACE;
    if (_pspbCurrent && _pspbCurrent == _apspb[kSHADER_PARAM_BLENDER_DEMO])
        return kSHADER_PARAM_BLENDER_DEMO;
    return kSHADER_PARAM_BLENDER_CURRENT;
}

cShaderParamBlender* cCourseModel::getShaderParamBlenderInstance(SHADER_PARAM_BLENDER_ID id) const
{
    return id < kSHADER_PARAM_BLENDER_CURRENT ? _apspb[id] : _pspbCurrent;
}

void cCourseModel::updateCurrentParamBlender(long pathPoint)
{
    if (!_pspbCurrent)
        return;
    // A point of -1 (camera far from the road) blends at the path's start.
    _pspbCurrent->update(pathPoint < 0 ? 0ul : (unsigned long)pathPoint);
    applyBlender(_pspbCurrent);
}

// While blending is enabled, the next draw blends by path point again and replaces this value;
// turn it off with setEnableShaderParamBlender to let the value stand.
void cCourseModel::updateCurrentParamBlenderDirectly(float value)
{
    if (!_pspbCurrent)
        return;
    _pspbCurrent->updateDirectly(value);
    applyBlender(_pspbCurrent);
}

// Affects the main view's set only; _pcoNormalBM keeps its own draw levels.
void cCourseModel::setDrawFlagCourse(bool a, bool b, bool)
{
    if (!_pcoNormal)
        return;
    _pcoNormal->abDrawLevel[0] = a;
    _pcoNormal->abDrawLevel[1] = b;
}

// Both levels switch together, and the back mirror's mountains are left as they are.
void cCourseModel::setDrawFlagMountain(bool on)
{
    if (!_pcoMountain)
        return;
    _pcoMountain->abDrawLevel[0] = _pcoMountain->abDrawLevel[1] = on;
}

void cCourseModel::setDrawFlagTrees(bool a, bool b, bool c)
{
    setTreeLayers(a, b, c);
}

void cCourseModel::setDrawFlagGallery(bool on)
{
    setGalleryDraw(on);
}

void cCourseModel::setNavimapVisible(bool on)
{
    if (_pNavimap && g_navimapHooks.pSetVisible)
        g_navimapHooks.pSetVisible(_pNavimap, on);
}
