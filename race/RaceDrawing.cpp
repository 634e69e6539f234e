// How the race's cars and course are drawn each frame: shadows and specular maps by distance
// from the viewer, the back-mirror and specular cameras, drawing priority, and on night courses
// the shadow light of each car from the street lights and the other car's headlights.
#include <cmath>
#include <cstdlib>
#include <set>

#include "app/cPathUtil.h"
#include "car/cActor.h"
#include "carmodel/model/cCarModel.h"
#include "carmodel/model/cTextureCombiner.h"
#include "course/cCourseLight.h"
#include "course/model/cCourseModel.h"
#include "engine/scene/math/sVector4d.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "race/RaceContext.h"
#include "race/RaceLighting.h"
#include "race/camera/cCamera.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cCameraInterface.h"
#include "render/cRenderer.h"
#include "render/cShaderParamBlender.h"

using _sSerial::_sVector3d;

namespace {

// Inclusive limit in centre-path points, not units of length: a car 34 points from the camera
// still gets its shadow in the mirror pass, one at 35 does not.
constexpr int32_t kMIRROR_NEAR_POINTS = 34;
constexpr float kVISIBLE_DEPTH = 70.0f;
constexpr float kCAR_RADIUS = 2.5f;
constexpr float kSPECULAR_OFFSET_Y = 0.26f;
constexpr float kMIRROR_EYE_HEIGHT = 0.7f;
// In radians: -0.018 x pi is about -0.0565, or -3.24 degrees.
constexpr float kMIRROR_PITCH = -0.018f * 3.14159265358979f;
constexpr float kWARM_UP_REACH = 6.0f;
constexpr unsigned short kATLAS_WIDTH = 960;
constexpr unsigned short kATLAS_HEIGHT = 728;
constexpr unsigned short kATLAS_MARGIN = 2;

// Sort keys of the mirror pass's callbacks around the course.
constexpr uint32_t kMIRROR_BEGIN_KEY = 256;
constexpr uint32_t kMIRROR_END_KEY = 259;

const cShaderParamBlender* currentBlender(const cRace& race)
{
    const cCourse* course = race.getCourse();
    const cCourseModel* model = course != nullptr ? course->getModel() : nullptr;
    return model != nullptr ? model->getShaderParamBlenderInstance(model->getCurrentShaderParamBlender())
                            : nullptr;
}

// The drawn position when there is a model, else the simulated one. The nearest-car search asks
// only for cars with a model, but the night lighting also asks for cars without one.
_sVector3d modelPosition(const cActor& actor)
{
    return actor.carModel != nullptr ? actor.carModel->carMatrix.getTranslation() : actor.carState.position;
}

// Null when there is no camera interface, main channel or current camera; updateCarDrawingState
// then returns early and every drawing flag keeps its last value.
const cCamera* currentCamera()
{
    cCameraInterface* cameras = cCameraInterface::_pInstance;
    cCameraChannel* channel = cameras != nullptr ? cameras->getMainChannel() : nullptr;
    return channel != nullptr ? channel->getCurrent() : nullptr;
}

} // namespace

// Dry days and all nights use the draw-shadow switch; only a wet day (time 0, weather 1) uses the
// clip-shadow switch. Just one of the two is written per call, the other keeps its value.
void cRace::setEnableProcessShadow(cCarModel* model, bool enable, uint32_t timeOfDay, uint32_t weather)
{
    if (model == nullptr)
        return;
    if (timeOfDay == 0 && weather == 1)
        model->setEnableClipShadow(enable);
    else
        model->setEnableDrawShadow(enable);
}

// Decides per car whether shadow and specular map are drawn. The mirror pass judges by distance
// along the centre path, the main pass by the frame camera's view. updateBackMirrorAndSpecular
// calls this before it reads enableDrawSpecularMap, so the renderer gets this frame's answer.
void cRace::updateCarDrawingState()
{
    const cCamera* camera = currentCamera();
    cRenderer* r = race_ctx::renderer();
    if (camera == nullptr || r == nullptr)
        return;
    const _sVector3d E = camera->position;
    const _sVector3d T = camera->interest;
    const cCourse* course = getCourse();
    const cPathUtil* path = course != nullptr ? course->getCenterPath() : nullptr;
    const bool circuit = race_ctx::isCircuit(*this);
    if (path != nullptr && path->pointCount > 0) {
        // The stored point and direction go into the search and are replaced below, so each
        // frame's search is given the result of the one before.
        const long point = path->searchPoint(E, getCameraPathPoint(), getCameraPathDirection());
        _sVector3d view = T - E;
        // Eye and interest can coincide; the zero vector is then left alone, as it has no
        // direction to normalise.
        if (view.lengthSquared() > 0.0f)
            view.normalize();
        const long direction = point >= 0 ? path->getPathDirection(uint32_t(point), view, circuit)
                                          : getCameraPathDirection();
        // A negative point means the search failed: point 0 is stored, because the value is used
        // as a path index, while the direction keeps its previous value.
        setCameraPath(int32_t(point < 0 ? 0 : point), int32_t(direction));
    }
    const uint32_t tod = race_ctx::timeOfDay(*this);
    const uint32_t wet = race_ctx::weather(*this);
    const bool mirror = r->isEnableDrawBackMirror();
    _sCamera* frameCamera = nullptr;
    if (!mirror) {
        _sSceneManager* frame = _sSceneManager::get(race_ctx::kSCENE_MANAGER_FRAME);
        frameCamera = frame != nullptr ? frame->getAttachedCamera() : nullptr;
        if (frameCamera != nullptr) {
            // Shadows only for cars within 70 units of the near plane; the frustum stays cut.
            const float far = frameCamera->fFar;
            // The order matters: the frustum is rebuilt while the far plane is short, then fFar
            // gets its value back without another rebuild. With a near plane at 0.5 the visibility
            // tests below reach to 70.5, while the camera's own far distance ends up unchanged.
            frameCamera->fFar = frameCamera->fNear + kVISIBLE_DEPTH;
            frameCamera->updateViewFrustum();
            frameCamera->fFar = far;
        }
    }
    const int32_t L = path != nullptr ? path->pointCount : 0;
    for (int32_t slot = 0; slot < kMAX_ACTORS; ++slot) {
        cActor* actor = getActor(slot);
        if (actor == nullptr || actor->carModel == nullptr)
            continue;
        cCarModel* model = actor->carModel;
        const bool own = slot == playerSlot();
        if (mirror) {
            if (own) {
                // The player's car casts no shadow in the mirror pass. Its specular flag is
                // cleared only when it races alone; with a second car the flag stays as it was
                // last set.
                setEnableProcessShadow(model, false, tod, wet);
                if (getActorCount() == 1)
                    model->enableDrawSpecularMap = false;
                continue;
            }
            int32_t d = std::abs(getCameraPathPoint() - int32_t(actor->pathPosition));
            // On a circuit the shorter way round counts. With 1000 points, the camera at 990 and
            // the car at 10, d is 980; the other way is 999 - 980 = 19, so the car is near
            // although the indices are far apart.
            if (circuit && L > 0 && L - 1 - d < d)
                d = L - 1 - d;
            const bool near = d <= kMIRROR_NEAR_POINTS;
            setEnableProcessShadow(model, near, tod, wet);
            model->enableDrawSpecularMap = near;
            continue;
        }
        // Without a frame camera there is nothing to test against, so the car counts as visible
        // and keeps its shadow.
        bool visible = true;
        if (frameCamera != nullptr) {
            const _sVector3d p = actor->carState.position;
            const _sSerial::_sVector4d sphere(p.x, p.y, p.z, kCAR_RADIUS);
            visible = frameCamera->isVisible(&sphere);
        }
        setEnableProcessShadow(model, visible, tod, wet);
        // The main pass writes only the player's specular flag; the other car's flag is set in the
        // mirror branch above.
        if (own)
            model->enableDrawSpecularMap = visible;
    }
    // -1 means no car measured yet, so the first one with a model is taken at any distance. The
    // comparison is strict, so at equal distance the lower slot wins.
    int32_t nearest = -1;
    float best = 0.0f;
    for (int32_t slot = 0; slot < kMAX_ACTORS; ++slot) {
        cActor* actor = getActor(slot);
        if (actor == nullptr || actor->carModel == nullptr)
            continue;
        actor->carModel->setEnableDrawBackMirrorModel(slot != playerSlot() && mirror);
        const float d2 = (modelPosition(*actor) - E).lengthSquared();
        if (nearest < 0 || d2 < best) {
            nearest = slot;
            best = d2;
        }
    }
    // A second loop is needed because the nearest car is known only once all have been measured.
    // It gets priority 1 and the rest 0, which also clears last frame's choice.
    for (int32_t slot = 0; slot < kMAX_ACTORS; ++slot)
        if (cActor* actor = getActor(slot); actor != nullptr && actor->carModel != nullptr)
            actor->carModel->setDrawingPriority(slot == nearest ? 1 : 0);
}

// Aims the cameras for the pass being drawn, refreshes the per-car flags, then hands the specular
// flag to the renderer. In the mirror pass specular map 0 is centred on the other car, in the main
// pass on the player's.
void cRace::updateBackMirrorAndSpecular()
{
    cRenderer* r = race_ctx::renderer();
    if (r == nullptr)
        return;
    cActor* own = race_ctx::player(*this);
    cActor* other = race_ctx::other(*this);
    if (r->isEnableDrawBackMirror()) {
        if (_sCamera* camera = r->getBackMirrorCamera()) {
            // While the warm-up is pending the mirror camera looks at the other car instead of
            // behind the player: the eye sits 6 units along the car's Z axis and the target 6
            // units on the opposite side, so the car lies in the middle of the view.
            if (drawingFlags().mirrorWarmUpPending && getActorCount() >= 2 && other != nullptr) {
                const _sSerial::_sMatrix34& M = other->carState.bodyMatrix;
                _sVector3d z(M.m[0][2], M.m[1][2], M.m[2][2]);
                if (z.lengthSquared() > 0.0f)
                    z.normalize();
                camera->vEye = M.getTranslation() + z * kWARM_UP_REACH;
                camera->vTarget = M.getTranslation() - z * kWARM_UP_REACH;
            } else if (own != nullptr) {
                const _sVector3d P = own->carState.position;
                const _sVector3d eye(P.x, P.y + kMIRROR_EYE_HEIGHT, P.z);
                // N = body rotation x rotation about X; its third column looks back and down.
                const _sSerial::_sMatrix34& B = own->carState.bodyMatrix;
                const float c = std::cos(kMIRROR_PITCH);
                const float s = std::sin(kMIRROR_PITCH);
                // For an unrotated body n2 is about (0, 0.057, 0.998). The target is the eye minus
                // n2, so the view runs along -Z, to the rear, and drops by about 3.24 degrees.
                const _sVector3d n2(B.m[0][1] * -s + B.m[0][2] * c, B.m[1][1] * -s + B.m[1][2] * c,
                                    B.m[2][1] * -s + B.m[2][2] * c);
                camera->vEye = eye;
                camera->vTarget = eye - n2;
            }
            camera->vUp = _sVector3d(0.0f, 1.0f, 0.0f);
            camera->setLookAt();
        }
        // Must come before the specular switches below, which read the flag this call writes.
        updateCarDrawingState();
        r->setEnableDrawSpecularMap(1, false);
        cActor* second = getActor(1);
        r->setEnableDrawSpecularMap(0, getActorCount() >= 2 && second != nullptr && second->carModel != nullptr
                                           && second->carModel->enableDrawSpecularMap);
        if (getActorCount() == 2 && other != nullptr)
            r->setSpecularCameraPosition(0, other->carState.position + _sVector3d(0.0f, kSPECULAR_OFFSET_Y, 0.0f));
        return;
    }
    updateCarDrawingState();
    r->setEnableDrawSpecularMap(1, false);
    r->setEnableDrawSpecularMap(0, own != nullptr && own->carModel != nullptr && own->carModel->enableDrawSpecularMap);
    if (own != nullptr)
        r->setSpecularCameraPosition(0, own->carState.position + _sVector3d(0.0f, kSPECULAR_OFFSET_Y, 0.0f));
}

// By day only the shadow backgrounds are reset. At night this sets the scattering light, blends
// the course shaders with the player's headlights, registers the mirror callbacks and moves each
// car's shadow light towards its target.
void cRace::updateCourseDrawingState()
{
    cRenderer* r = race_ctx::renderer();
    if (r == nullptr)
        return;
    if (race_ctx::timeOfDay(*this) == 0) {
        // Both shadow maps go back to full alpha, since the night branch leaves its own alpha in
        // the same background colour. The other colour channels are kept.
        for (uint32_t k = 0; k < 2; ++k)
            if (_sSceneManager* shadow = _sSceneManager::get(race_ctx::kSCENE_MANAGER_SHADOW_MAP + k)) {
                _sSerial::_sColor8 c = shadow->getBackgroundColor();
                c.setA(255);
                shadow->setBackgroundColor(c);
            }
        return;
    }
    cActor* own = race_ctx::player(*this);
    if (own != nullptr && own->carModel != nullptr && drawingFlags().lightScatteringFromPlayer) {
        const _sSerial::_sMatrix34& R = own->carModel->carMatrix;
        // This reads the matrix's third row, not a column: the world's Z axis expressed in the
        // car's own axes, with x negated and y lowered by 0.1. It therefore changes as the car
        // turns.
        _sVector3d v(-R.m[2][0], R.m[2][1] - 0.1f, R.m[2][2]);
        if (v.lengthSquared() > 0.0f)
            r->setLightScatteringLightVector(v.normalized());
    }
    const cCourse* course = getCourse();
    // The blender follows the player's headlights, and so does the screen's brightness; the
    // mirror pass draws with the blender's end parameters.
    cCourseModel* courseModel = course != nullptr ? course->getModel() : nullptr;
    const bool blender = courseModel != nullptr && courseModel->isEnableShaderParamBlender();
    if (blender && own != nullptr && own->carModel != nullptr) {
        const float o = own->carModel->getHeadLightOpacity();
        courseModel->updateCurrentParamBlenderDirectly(o);
        // Brightness runs from half to full: opacity 0 gives 127 (127.5 cut), 0.5 gives 191 and 1
        // gives 255.
        r->setScreenBrightness(uint8_t(int((o * 0.5f + 0.5f) * 255.0f) & 255));
    }
    // The callbacks are added only while the mirror's packet list is open and a blender is in use.
    // They receive this race as a plain pointer, so it must still exist when the list is drawn.
    if (_sSceneManager* mirror = _sSceneManager::get(race_ctx::kSCENE_MANAGER_MIRROR);
        blender && mirror != nullptr && mirror->isBeginPacketList()) {
        mirror->addCallBack(kMIRROR_BEGIN_KEY, &cRace::_onBeginDrawBackMirror, this);
        mirror->addCallBack(kMIRROR_END_KEY, &cRace::_onEndDrawBackMirror, this);
    }
    const cCourseLight* lights = course != nullptr ? course->getLight() : nullptr;
    const cPathUtil* path = course != nullptr ? course->getCenterPath() : nullptr;
    const bool circuit = race_ctx::isCircuit(*this);
    for (int32_t j = 0; j < kMAX_ACTORS; ++j) {
        cActor* actor = getActor(j);
        if (actor == nullptr)
            continue;
        // The two cars light each other: slot 0 looks at slot 1 and the reverse. In a solo race
        // this is null and no headlights count.
        const cActor* other = getActor(1 - j);
        const _sVector3d P = modelPosition(*actor);
        const cCourseLight::Light* light = nullptr;
        _sVector3d lightPos;
        if (lights != nullptr && path != nullptr) {
            light = lights->getNearestLight(uint32_t(cLapShot::toPathPoint(actor->pathPosition)),
                                            circuit, uint32_t(path->pointCount));
            if (light != nullptr)
                lightPos = path->getPoint(long(light->ulPathPoint)) + light->vOffset;
        }
        const bool otherLit = other != nullptr && (other->carState.flags & cCarState::kFLAG_HEADLAMP) != 0;
        // The unit matrix only fills the argument when the other car or its model is absent.
        const _sSerial::_sMatrix34 Q = other != nullptr && other->carModel != nullptr
                                           ? other->carModel->carMatrix
                                           : _sSerial::_sMatrix34::unit;
        const race_light::sTarget t = race_light::target(P, actor->pathPosition, light, lightPos, otherLit, Q);
        const uint8_t slot = uint8_t(j);
        // The previous direction is read back from the renderer and the previous alpha from the
        // shadow scene's background, so the state carried between frames lives there and not in
        // the race.
        r->setShadowMapLightVector(slot, race_light::relax(r->getShadowMapLightVector(slot), t.direction));
        // The light vector is indexed by slot, but the background belongs to the map the model
        // actually uses, which need not equal the slot. The slot serves only for a car without a
        // model.
        const uint32_t map = actor->carModel != nullptr ? actor->carModel->getShadowMapIndex() : uint32_t(j);
        if (_sSceneManager* shadow = _sSceneManager::get(race_ctx::kSCENE_MANAGER_SHADOW_MAP + map)) {
            _sSerial::_sColor8 c = shadow->getBackgroundColor();
            c.setA(race_light::shadowAlpha(c.getA(), t.darkness));
            shadow->setBackgroundColor(c);
        }
    }
}

// Negates the scattering vector for the mirror pass; onEndDrawBackMirror negates it again. The two
// must run as a pair, or the main pass would be lit from the opposite side.
void cRace::onBeginDrawBackMirror()
{
    if (const cShaderParamBlender* blender = currentBlender(*this))
        blender->setEndParamToShader(false, true);
    if (cRenderer* r = race_ctx::renderer())
        r->setLightScatteringLightVector(-r->getLightScatteringLightVector());
}

// Puts the blender's current parameters back in place of the end parameters and restores the
// vector's sign.
void cRace::onEndDrawBackMirror()
{
    if (const cShaderParamBlender* blender = currentBlender(*this))
        blender->setParamToShader(false, true);
    if (cRenderer* r = race_ctx::renderer())
        r->setLightScatteringLightVector(-r->getLightScatteringLightVector());
}

// The pointer must be the cRace given to addCallBack, as the cast does no checking.
void cRace::_onBeginDrawBackMirror(void* race)
{
    static_cast<cRace*>(race)->onBeginDrawBackMirror();
}

void cRace::_onEndDrawBackMirror(void* race)
{
    static_cast<cRace*>(race)->onEndDrawBackMirror();
}

void cRace::setEnableUseSameSpecularMap(bool same)
{
    sDrawingFlags& flags = drawingFlags();
    // More than a shortcut: a second call with true would read index 0 from the models and
    // overwrite the saved indices, and the originals could not be restored.
    if (same == flags.sameSpecularMap)
        return;
    flags.sameSpecularMap = same;
    for (int32_t slot = 0; slot < kMAX_ACTORS; ++slot) {
        cActor* actor = getActor(slot);
        if (actor == nullptr || actor->carModel == nullptr)
            continue;
        cCarModel* model = actor->carModel;
        // Commands still queued may change the specular map index, so they are run before it is
        // read. The second call below applies the new index at once instead of leaving it queued.
        model->processAllCommands();
        if (same) {
            flags.savedSpecularMap[slot] = model->getSpecularMapIndex();
            model->postCommand(cCarModel::kCOMMAND_ID_SET_SPECULAR_MAP_INDEX, 0, 0);
        } else {
            model->postCommand(cCarModel::kCOMMAND_ID_SET_SPECULAR_MAP_INDEX, flags.savedSpecularMap[slot], 0);
        }
        model->processAllCommands();
    }
}

// ---- Combining ----

void cRace::combineTexture()
{
    cTextureCombiner* combiner = getTextureCombiner();
    if (combiner == nullptr || race_ctx::renderer() == nullptr)
        return;
    // A set, so a shape that both cars share is handed to the combiner once.
    std::set<_sSerial::_sShape*> shapes;
    for (int32_t slot = 0; slot < kMAX_ACTORS; ++slot) {
        const cActor* actor = getActor(slot);
        if (actor != nullptr && actor->carModel != nullptr)
            actor->carModel->enumShape(shapes);
    }
    for (_sSerial::_sShape* shape : shapes)
        combiner->appendShape(shape);
    combiner->combine(kATLAS_WIDTH, kATLAS_HEIGHT, kATLAS_MARGIN);
}

void cRace::combineCarObject()
{
    if (race_ctx::renderer() == nullptr)
        return;
    for (int32_t slot = 0; slot < kMAX_ACTORS; ++slot) {
        cActor* actor = getActor(slot);
        if (actor == nullptr || actor->carModel == nullptr)
            continue;
        // A model still loading refuses and draws its parts singly.
        if (actor->carModel->combineCarObject(getTextureCombiner()))
            actor->carModel->cacheCombinedShapes();
    }
}

void cRace::splitTexture()
{
    if (cTextureCombiner* combiner = getTextureCombiner()) {
        // The shapes are split from the shared texture before the combiner's contents are
        // destroyed. The combiner object itself is not deleted here.
        combiner->split();
        combiner->destroy();
    }
}
