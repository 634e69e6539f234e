/*
 * Keeps a set of owned cameras, updates the active ones each frame and copies the current one into
 * the engine camera attached to a scene manager. initialize adds a default camera, the fallback
 * whenever the current or target slot turns out empty, and a blend camera in a fixed slot. A blend
 * makes that camera current until its rate reads idle, when endBlend passes the view on to the
 * target slot. The slot table holds the cameras, while a separate update list gives the order in
 * which they run; the blend camera is kept out of that list and runs after it.
 */
#include "race/camera/cCameraChannel.h"

#include <cmath>

#include "core/nuvoset/Platform.h"
#include "engine/render/sScene.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"
#include "race/camera/cCamera.h"
#include "race/camera/cInterpolateCamera.h"

using _sSerial::_sVector3d;

namespace {

// The slot a caller's long names, or -1: the long is checked before it is narrowed, so that a
// large value cannot wrap into a valid slot.
int32_t slotOf(long slot)
{
    return slot >= 0 && slot < cCameraChannel::kSLOT_COUNT ? int32_t(slot) : -1;
}

// What the engine's perspective can be built from without an infinite or NaN matrix.
bool usablePerspective(float fov, float aspect, float nearClip, float farClip)
{
    // The projection divides by tan(fov / 2), by the aspect and by the distance between the clip
    // planes, so a field of view of 0 or PI, a zero aspect or equal planes are refused. The
    // default lens passes: PI / 4, near 0.1, far 10000.
    return std::isfinite(fov) && std::isfinite(aspect) && std::isfinite(nearClip)
           && std::isfinite(farClip) && fov > 0.0f && fov < _sMath::PI && aspect > 0.0f
           && nearClip > 0.0f && farClip > nearClip;
}

} // namespace

// An id outside the table is stored as -1, which update takes as having no scene manager: the
// cameras still run, but nothing reaches an engine camera.
cCameraChannel::cCameraChannel(long sceneManager, float aspectRatio)
    : sceneManagerId(sceneManager >= 0 && sceneManager < long(_sScene::kSCENE_MANAGERS)
                         ? int32_t(sceneManager)
                         : -1),
      aspect(aspectRatio)
{
    if (sceneManagerId < 0)
        nuvo::Platform::printf("[cCameraChannel] scene manager %ld is outside the table; the "
                               "channel drives no engine camera\n",
                               sceneManager);
}

// The base deletes every camera of the slots, the default and blend cameras among them.
cCameraChannel::~cCameraChannel() = default;

void cCameraChannel::initialize()
{
    if (initialized)
        return;
    // Set before anything is made, so a second call can neither add another pair of cameras nor
    // retry a slot that was refused.
    initialized = true;
    cCamera* camera = new cCamera;
    const long slot = add(camera);
    if (slot < 0) {
        nuvo::Platform::printf("[cCameraChannel] every slot is taken: no default camera\n");
        delete camera;
    } else {
        defaultCamera = camera;
        defaultSlot = int32_t(slot);
        currentSlot = defaultSlot;
    }
    cInterpolateCamera* blend = new cInterpolateCamera;
    if (setInterporateCamera(blend) < 0) {
        nuvo::Platform::printf("[cCameraChannel] slot %d is taken: no blend camera; blends "
                               "switch at once\n",
                               int(kBLEND_SLOT));
        delete blend;
    }
    // An aspect of 0 asks for the window's own. Both sizes become float before the division: 1280
    // by 720 gives about 1.78, where whole numbers would give 1.
    if (aspect == 0.0f) {
        // A window without height has no aspect; 1 keeps the perspective finite.
        aspect = _sSystem::ulWindowSizeY == 0
                     ? 1.0f
                     : float(_sSystem::ulWindowSizeX) / float(_sSystem::ulWindowSizeY);
    }
}

// On success the channel owns the camera; on -1 it stays with the caller, which is why initialize
// deletes a refused one. A camera already held is refused because two slots with one pointer would
// delete it twice.
long cCameraChannel::add(cCamera* camera)
{
    if (!camera || findInList(camera) >= 0 || camera == blendCamera)
        return -1;
    const int32_t slot = tPointerManager<cCamera, 4>::add(camera);
    if (slot < 0)
        return -1;
    updateList[updateCount++] = camera;
    return slot;
}

// Returns 1 when the camera was removed and 0 when the slot is empty, out of range or holds the
// default or blend camera.
long cCameraChannel::remove(long slot)
{
    const int32_t at = slotOf(slot);
    cCamera* camera = get(at);
    if (!camera)
        return 0;
    if (at == defaultSlot || at == blendSlot) {
        nuvo::Platform::printf("[cCameraChannel] slot %d holds the channel's %s camera, which "
                               "stays\n",
                               int(at), at == defaultSlot ? "default" : "blend");
        return 0;
    }
    // The blend must not read the camera once it is deleted.
    if (blending && blendCamera && (blendCamera->from == camera || blendCamera->to == camera))
        endBlend();
    const int32_t index = findInList(camera);
    if (index >= 0) {
        // Closes the gap and keeps the update order: removing B from A, B, C moves C to index 1,
        // clears index 2 and leaves a count of 2.
        for (int32_t i = index; i + 1 < updateCount; ++i)
            updateList[i] = updateList[i + 1];
        updateList[--updateCount] = nullptr;
    }
    erase(at);
    if (at == currentSlot) {
        previousSlot = at;
        currentSlot = defaultSlot;
        changed = true;
    }
    return 1;
}

long cCameraChannel::setInterporateCamera(cInterpolateCamera* camera)
{
    // Must come before the erase below, which would otherwise delete the very camera about to be
    // stored.
    if (camera && camera == blendCamera)
        return kBLEND_SLOT;
    cCamera* holder = get(kBLEND_SLOT);
    // A camera that add has placed in the blend slot is not displaced; only an earlier blend
    // camera may be replaced.
    if (!camera || findInList(camera) >= 0 || (holder && holder != blendCamera))
        return -1;
    if (blendCamera) {
        // The current blend cannot go on without its camera; its target takes over.
        if (blending)
            endBlend();
        erase(kBLEND_SLOT);
        blendCamera = nullptr;
    }
    // Written straight into the table, not through add, so the camera stays out of the update list
    // and is not updated twice in a frame.
    slots[kBLEND_SLOT] = camera;
    blendCamera = camera;
    blendSlot = kBLEND_SLOT;
    return kBLEND_SLOT;
}

void cCameraChannel::setCurrent(long slot)
{
    const int32_t at = slotOf(slot);
    if (!get(at)) {
        nuvo::Platform::printf("[cCameraChannel] slot %ld holds no camera; the current camera "
                               "stays\n",
                               slot);
        return;
    }
    previousSlot = currentSlot;
    currentSlot = at;
    changed = true;
}

// Without a blend camera this is a plain switch, and an empty target leaves the current camera
// alone. With one, an empty target ends the blend at once and endBlend falls back to the default
// slot.
void cCameraChannel::interpolate(long targetSlot, long durationMs)
{
    const int32_t target = slotOf(targetSlot);
    if (!blendCamera) {
        if (get(target))
            setCurrent(target);
        return;
    }
    cCamera* fromCamera = getCurrent();
    cCamera* toCamera = get(target);
    if (toCamera == blendCamera)
        toCamera = nullptr;
    // Stored before the checks below, because endBlend reads it to choose the next current slot.
    blendTargetSlot = target;
    blendCamera->start(fromCamera, toCamera, durationMs);
    blending = true;
    previousSlot = currentSlot;
    currentSlot = blendSlot;
    changed = true;
    // The blend step would wait for ever without both ends, and a blend without its timer cannot
    // be timed.
    if (!fromCamera || !toCamera || durationMs <= 0 || !blendCamera->holdsTimer())
        endBlend();
}

cCamera* cCameraChannel::getCamera(long slot) const
{
    return get(slotOf(slot));
}

float cCameraChannel::getInterpolateRate() const
{
    return blending && blendCamera ? blendCamera->rate : 0.0f;
}

void cCameraChannel::update(bool paused)
{
    _sSceneManager* manager =
        sceneManagerId >= 0 ? _sSceneManager::get(uint32_t(sceneManagerId)) : nullptr;
    _sCamera* engine = manager ? manager->getAttachedCamera() : nullptr;
    if (!engine && !reportedNoEngineCamera) {
        nuvo::Platform::printf("[cCameraChannel] scene manager %d has %s; its view is not set\n",
                               int(sceneManagerId),
                               manager ? "no attached camera" : "not been created");
        // Reported once per outage; the flag drops when an engine camera is found again, so a
        // later loss is reported too.
        reportedNoEngineCamera = true;
    } else if (engine) {
        reportedNoEngineCamera = false;
    }

    // By index and against the live count: a camera's update may remove another camera.
    for (int32_t i = 0; i < updateCount; ++i) {
        cCamera* camera = updateList[i];
        if (camera->active)
            camera->update(paused);
    }

    if (blending && blendCamera) {
        // The blended lens can differ on each step, so the perspective has to be handed over every
        // frame of the blend.
        changed = true;
        blendCamera->update(paused);
        if (blendCamera->rate == cInterpolateCamera::kIDLE_RATE)
            endBlend();
    }

    // Read after the blend step, so a blend that has just ended already shows its target in this
    // frame. An inactive current camera is still handed over, with the view it last had.
    const cCamera* current = getCurrent();
    if (!current || !engine)
        return;
    handTo(*engine, *current);
}

// Makes the target current and the slot shown until now the previous one. If the target was
// removed during the blend, its slot becomes the previous one and the default takes over.
void cCameraChannel::endBlend()
{
    if (blendCamera)
        blendCamera->finish();
    blending = false;
    previousSlot = currentSlot;
    currentSlot = blendTargetSlot;
    changed = true;
    if (!get(blendTargetSlot)) {
        previousSlot = blendTargetSlot;
        currentSlot = defaultSlot;
    }
}

int32_t cCameraChannel::findInList(const cCamera* camera) const
{
    for (int32_t i = 0; i < updateCount; ++i) {
        if (updateList[i] == camera)
            return i;
    }
    return -1;
}

void cCameraChannel::handTo(_sCamera& engine, const cCamera& camera)
{
    if (camera.projectionChanged || changed) {
        // A refused lens leaves only the projection as it was; the view, eye and target below are
        // still copied.
        if (usablePerspective(camera.fov, aspect, camera.nearClip, camera.farClip)) {
            engine.setPerspective(camera.fov, aspect, camera.nearClip, camera.farClip);
            reportedBadProjection = false;
        } else if (!reportedBadProjection) {
            nuvo::Platform::printf("[cCameraChannel] scene manager %d: field of view %g, aspect "
                                   "%g, near %g, far %g make no perspective; the last one "
                                   "stays\n",
                                   int(sceneManagerId), double(camera.fov), double(aspect),
                                   double(camera.nearClip), double(camera.farClip));
            reportedBadProjection = true;
        }
    }
    engine.mView = camera.view;
    engine.vEye = camera.position;
    engine.vTarget = camera.interest;
    const _sVector3d line = camera.interest - camera.position;
    // An eye on its target has no direction: the engine keeps the one it had.
    if (line.lengthSquared() > _sMath::EPSILON && std::isfinite(line.lengthSquared()))
        engine.vDirection = line.normalized();
}
