#pragma once
// A layout camera: a runtime object with the deferred-deletion protocol that wraps an engine
// camera for the scene manager its resource's camera group names. In the default environment it
// adopts the camera the game already attached to that scene manager and changes nothing of it;
// elsewhere it creates and owns its own engine camera, built from the resource's eye, target, up
// and projection and sized to the scene manager's viewport. Camera modules move its position and
// target and roll it; billboard and particle code read them back.
//
// An owned engine camera lives until the deletion check deletes the layout camera, because the
// scene manager may still draw with it in the frame it was given up; the destructor detaches it
// first and puts the default camera back. Main thread only.
#include <cstdint>

#include "engine/scene/scene/sCamera.h"
#include "layout/adaptor/ZrBase.h"
#include "layout/adaptor/ZrVector.h"

struct OvCameraMotion;
namespace velotra_nuvo {
class VelotraCameraResource;
}

// The engine cameras that layout cameras create; adds nothing to the engine camera.
class OvDummyCamera : public _sCamera
{
public:
    OvDummyCamera() = default;
    ~OvDummyCamera() override;
};

class OvCamera : public OvContainer
{
public:
    // Null resource: the default environment's default camera over the camera attached to its
    // scene manager. A resource whose camera group (48 or more) or scene manager does not exist
    // leaves the camera without an engine camera; use Create to refuse such a resource instead.
    explicit OvCamera(velotra_nuvo::VelotraCameraResource* resource);
    ~OvCamera() override;

    // A camera for the resource, or null (with a diagnosis) when its _cameraID is 48 or more or
    // names no scene manager. The camera takes over the caller's reference to the resource; a
    // refused resource stays the caller's.
    static OvCamera* Create(velotra_nuvo::VelotraCameraResource* resource);

    // Unregisters the camera from its environment, drops the resource and lists the camera for
    // deletion (delay 1). Always 1.
    int Destroy();

    // Positions read and written through the engine camera; w of a copied vector is 0. The
    // pointer forms return a copy held in the camera, refreshed at every call (read it, move the
    // camera with the setters). Without an engine camera they return null and the copies give
    // zero vectors.
    TzVector* GetPosition();
    void GetPosition(TzVector* out) const;
    TzVector* GetTarget();
    void GetTarget(TzVector* out) const;
    void GetUpVector(TzVector* out) const;
    void SetPosition(const TzVector* p);
    void SetTarget(const TzVector* p);
    // Absolute roll (16-bit angle) of the world up about the view direction.
    void SetRoll(int32_t angle);
    int32_t GetRoll() const { return 0; }
    void GetRoll(int32_t*) const {}
    void AddRoll(int32_t) {}
    int ExecMotion(OvCameraMotion*) { return 1; }
    int ExecOffsetMotion(OvCameraMotion*) { return 1; }

    _sCamera* GetEngineCamera() const { return pEngineCamera; }
    velotra_nuvo::VelotraCameraResource* GetResource() const { return pResource; }
    // Scene manager id the camera belongs to.
    uint32_t GetSceneManagerID() const { return ulSceneManagerID; }
    // Whether it created (and so owns) its engine camera.
    bool OwnsEngineCamera() const { return bOwnsEngineCamera; }

private:
    // Keeps position and target apart before the look-at is recomputed.
    void updateLookAt();

    _sCamera* pEngineCamera = nullptr;
    TzVector tPositionView = {}; // what the pointer forms hand out
    TzVector tTargetView = {};
    velotra_nuvo::VelotraCameraResource* pResource = nullptr;
    uint32_t ulSceneManagerID = 0;
    bool bOwnsEngineCamera = false;
    bool bValidGroup = true; // false for a camera id outside the camera group table
    bool bDestroyed = false; // Destroy ran: a second one lists nothing
};
