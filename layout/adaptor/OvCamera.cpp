#include "layout/adaptor/OvCamera.h"

#include <cmath>

#include "core/nuvoset/Platform.h"
#include "engine/scene/scene/sSceneManager.h"
#include "layout/VelotraCameraResource.h"
#include "layout/adaptor/OvEnv.h"

namespace {

constexpr float kCameraDegreeToRadian = 0.017453292f;
constexpr float kCameraAngleToRadian = 6.283185307f / 65536.0f;
// Below this squared distance eye and target are one point for the look-at.
constexpr float kCameraMinLookDistance2 = 1.1920929e-7f;

TzVector cameraToTz(const _sSerial::_sVector3d& v)
{
    return {v.x, v.y, v.z, 0.0f};
}

// The scene manager id a camera group names, or false for a group outside the table.
bool cameraGroupSceneManager(const velotra_nuvo::VelotraCameraResource* resource, uint32_t* id)
{
    if (resource->_cameraID >= OvEnv::kCAMERA_GROUPS)
        return false;
    *id = OvEnv::_cameraID2SceneManIDTable[resource->_cameraID];
    return true;
}

} // namespace

OvDummyCamera::~OvDummyCamera() = default;

OvCamera* OvCamera::Create(velotra_nuvo::VelotraCameraResource* resource)
{
    if (!resource) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR, "[Vlk][Err] OvCamera : no resource.\n");
        return nullptr;
    }
    uint32_t id = 0;
    if (!cameraGroupSceneManager(resource, &id)) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                  "[Vlk][Err] OvCamera : camera id %u is outside the %u camera "
                                  "groups.\n",
                                  uint32_t(resource->_cameraID), uint32_t(OvEnv::kCAMERA_GROUPS));
        return nullptr;
    }
    if (!_sSceneManager::get(id)) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                  "[Vlk][Err] OvCamera : camera id %u names scene manager %u, "
                                  "which does not exist.\n",
                                  uint32_t(resource->_cameraID), id);
        return nullptr;
    }
    return new OvCamera(resource);
}

OvCamera::OvCamera(velotra_nuvo::VelotraCameraResource* resource)
    : OvContainer(nullptr), pResource(resource)
{
    if (!resource) {
        // The default camera: the game's camera of the default scene manager, adopted as it is.
        ulSceneManagerID = OvEnv::_defaultID;
        if (_sSceneManager* manager = _sSceneManager::get(ulSceneManagerID))
            pEngineCamera = manager->getAttachedCamera();
        return;
    }
    if (!cameraGroupSceneManager(resource, &ulSceneManagerID)) {
        bValidGroup = false;
        return;
    }
    _sSceneManager* manager = _sSceneManager::get(ulSceneManagerID);
    if (!manager)
        return;
    if (ulSceneManagerID == OvEnv::_defaultID) {
        pEngineCamera = manager->getAttachedCamera();
        return;
    }

    OvDummyCamera* camera = new OvDummyCamera;
    pEngineCamera = camera;
    bOwnsEngineCamera = true;
    camera->vEye = resource->_position;
    camera->vTarget = resource->_target;
    const _sSerial::_sVector3d toTarget = camera->vTarget - camera->vEye;
    // Eye on the target: the direction stays the engine's default.
    if (toTarget.dot(toTarget) >= kCameraMinLookDistance2)
        camera->vDirection = toTarget.normalized();
    camera->vUp = resource->_upVector;
    updateLookAt();

    uint32_t vx = 0, vy = 0, vw = 0, vh = 0;
    manager->getViewport(&vx, &vy, &vw, &vh);
    const float width = static_cast<float>(vw);
    const float height = static_cast<float>(vh);
    const OvEnv* env = OvEnv::get(ulSceneManagerID);
    const bool perPixel = env && env->IsAutoPerPixel();

    if (resource->_bPerspective) {
        float fovY = resource->_fFovY * kCameraDegreeToRadian;
        if (perPixel && (resource->_width != vw || resource->_height != vh))
            // One world unit per pixel vertically at the plane z = 0.
            fovY = 2.0f * std::atan((height * 0.5f) / camera->vEye.z);
        // An unset viewport has no aspect; square rather than dividing by zero.
        const float aspect = vh != 0 ? width / height : 1.0f;
        camera->setPerspective(fovY, aspect, resource->_fNear, resource->_fFar);
    } else {
        camera->setOrtho(-height / 2.0f, height / 2.0f, -width / 2.0f, width / 2.0f,
                         resource->_fNear, resource->_fFar);
        manager->setOrthoScaleWindowSize(static_cast<int32_t>(resource->_width),
                                         static_cast<int32_t>(resource->_height));
        manager->enableOrthoScale(!perPixel);
    }
}

OvCamera::~OvCamera()
{
    if (!bDestroyed) {
        // Deleted directly (termination, DeleteAll): leave no entry behind in the table.
        if (OvEnv* env = bValidGroup ? OvEnv::get(ulSceneManagerID) : nullptr)
            env->removeCamera(this);
    }
    if (bOwnsEngineCamera && pEngineCamera) {
        _sSceneManager* manager = _sSceneManager::get(ulSceneManagerID);
        if (manager && manager->getAttachedCamera() == pEngineCamera) {
            // Never leave the scene manager drawing with a deleted camera: put back the camera the
            // environment now chooses, else the default camera (or none).
            _sCamera* back = nullptr;
            const OvEnv* env = OvEnv::get(ulSceneManagerID);
            const OvCamera* current = env ? env->GetCurrentCamera() : nullptr;
            if (current && current != this && current->GetEngineCamera() != pEngineCamera)
                back = current->GetEngineCamera();
            else if (OvEnv::_pDefaultCamera && OvEnv::_pDefaultCamera != this)
                back = OvEnv::_pDefaultCamera->GetEngineCamera();
            manager->attachCamera(back);
        }
        delete pEngineCamera;
    }
    pEngineCamera = nullptr;
    if (pResource)
        pResource->unlink();
    pResource = nullptr;
}

int OvCamera::Destroy()
{
    if (bDestroyed)
        return 1;
    bDestroyed = true;
    if (OvEnv* env = bValidGroup ? OvEnv::get(ulSceneManagerID) : nullptr)
        env->removeCamera(this);
    // An owned engine camera stays until the deletion check: the scene manager may still draw
    // with it in this frame.
    if (pResource)
        pResource->unlink();
    pResource = nullptr;
    SetDeleteDelay(1);
    return OvContainer::Destroy();
}

// ---- Position, target, up ----

TzVector* OvCamera::GetPosition()
{
    if (!pEngineCamera)
        return nullptr;
    tPositionView = cameraToTz(pEngineCamera->vEye);
    return &tPositionView;
}

void OvCamera::GetPosition(TzVector* out) const
{
    if (out)
        *out = pEngineCamera ? cameraToTz(pEngineCamera->vEye) : TzVector{};
}

TzVector* OvCamera::GetTarget()
{
    if (!pEngineCamera)
        return nullptr;
    tTargetView = cameraToTz(pEngineCamera->vTarget);
    return &tTargetView;
}

void OvCamera::GetTarget(TzVector* out) const
{
    if (out)
        *out = pEngineCamera ? cameraToTz(pEngineCamera->vTarget) : TzVector{};
}

void OvCamera::GetUpVector(TzVector* out) const
{
    if (out)
        *out = pEngineCamera ? cameraToTz(pEngineCamera->vUp) : TzVector{};
}

void OvCamera::SetPosition(const TzVector* p)
{
    if (!p || !pEngineCamera)
        return;
    pEngineCamera->vEye = {p->x, p->y, p->z};
    updateLookAt();
}

void OvCamera::SetTarget(const TzVector* p)
{
    if (!p || !pEngineCamera)
        return;
    pEngineCamera->vTarget = {p->x, p->y, p->z};
    updateLookAt();
}

void OvCamera::SetRoll(int32_t angle)
{
    if (!pEngineCamera)
        return;
    const float a = static_cast<float>(angle) * kCameraAngleToRadian;
    const float s = std::sin(a), c = std::cos(a), t = 1.0f - c;
    const _sSerial::_sVector3d& d = pEngineCamera->vDirection;
    // The world up (0, 1, 0) turned about the direction, right-hand rule.
    pEngineCamera->vUp = {t * d.x * d.y - s * d.z, t * d.y * d.y + c, t * d.y * d.z + s * d.x};
    updateLookAt();
}

void OvCamera::updateLookAt()
{
    _sCamera& camera = *pEngineCamera;
    const _sSerial::_sVector3d apart = camera.vTarget - camera.vEye;
    if (apart.dot(apart) < kCameraMinLookDistance2)
        // The look-at needs two points: put the target one unit in front of the eye.
        camera.vTarget = camera.vEye + _sSerial::_sVector3d{0.0f, 0.0f, -1.0f};
    camera.setLookAt();
}
