#pragma once
// One view of the game: up to 16 cameras, owned in the slots of the table, driving the engine
// camera of one scene manager. Once per frame `update` moves the active cameras, steps a timed
// blend when one runs, and hands the current camera's view, eye, interest and perspective to the
// engine camera attached to the scene manager. Slot 15 holds the channel's blend camera, which is
// the current camera while a blend runs; the default camera, created with the channel, is shown
// when nothing else is. Main thread only.
//
// Every slot a caller passes is checked: -1, a slot outside the table or an empty slot names no
// camera.
#include <cstdint>

#include "app/base/tPointerManager.h"

class cCamera;
class cInterpolateCamera;
class _sCamera;

class cCameraChannel : public tPointerManager<cCamera, 4>
{
public:
    static constexpr int32_t kBLEND_SLOT = kSLOT_COUNT - 1;

    // ---- Data ----
    int32_t sceneManagerId;
    int32_t currentSlot = -1;
    int32_t previousSlot = -1; // the slot current before the last switch
    int32_t defaultSlot = -1;
    cCamera* defaultCamera = nullptr; // owned through its slot
    int32_t blendSlot = -1;
    cInterpolateCamera* blendCamera = nullptr; // owned through its slot
    int32_t blendTargetSlot = -1;
    bool blending = false;
    // Set on every switch, aspect change, blend step and blend end; never cleared, so the
    // perspective is refreshed on every update.
    bool changed = true;
    float aspect; // width / height; 0 until initialize takes the window's
    // The cameras in the order they were added, the blend camera not among them. Each one sits
    // in a slot, so 16 entries always suffice.
    cCamera* updateList[kSLOT_COUNT] = {};
    int32_t updateCount = 0;

    cCameraChannel(long sceneManager, float aspectRatio);
    // Deletes every camera of its slots.
    ~cCameraChannel() override;

    // ---- Set-up ----
    // The default camera into the first free slot (slot 0 on a new channel), made current, and
    // the blend camera into slot 15; an aspect of exactly 0 becomes the window's. Runs once; a
    // channel whose slots are all taken gets no default camera (reported).
    void initialize();
    // Takes ownership: the first free slot by the table rule, appended to the update list. -1
    // when no slot is free, and for null or a camera this channel already holds; the camera then
    // stays with the caller.
    long add(cCamera* camera);
    // Deletes the camera of a slot. 0 and nothing changes for a slot that names no camera and for
    // the default and blend slots, which the channel keeps for its whole life. A camera that is
    // an end of the running blend ends the blend first; removing the current camera falls back
    // to the default camera (previous slot = the removed slot). 1 when removed.
    long remove(long slot);
    // Replaces the blend camera in slot 15 (the one installed before is deleted) and returns
    // 15. -1, and the camera stays with the caller, for null, a camera this channel holds in
    // another slot, or when slot 15 holds a camera that is not the blend camera.
    long setInterporateCamera(cInterpolateCamera* camera);

    // ---- Switches ----
    // Immediate switch: previous = current, current = slot, changed. A slot that names no camera
    // is refused (reported) and nothing changes. During a blend the blend goes on, and its end
    // makes its target current again.
    void setCurrent(long slot);
    // Blends from the current camera to the camera in the target slot over durationMs of game
    // time; the blend camera becomes current. A blend that cannot run (a target that names no
    // camera or is the blend camera itself, no current camera to start from, a duration of 0 or
    // less, no free timer) ends at once, as a finished blend ends: the target current, or the
    // default camera when the target names no camera. A channel without its blend camera
    // switches at once.
    void interpolate(long targetSlot, long durationMs);
    void setAspect(float aspectRatio)
    {
        aspect = aspectRatio;
        changed = true;
    }

    // ---- Queries ----
    cCamera* getCurrent() const { return getCamera(currentSlot); }
    cCamera* getCamera(long slot) const;
    bool isInterpolating() const { return blending; }
    // The blend's fraction while blending, otherwise 0.
    float getInterpolateRate() const;

    // ---- Frame ----
    // Updates the active cameras in list order, steps the blend, then hands the current camera
    // to the engine camera of the scene manager. Without that manager or its attached camera the
    // hand-over is skipped (reported once until both are back); a perspective that would not be
    // finite is not set (reported once until a usable one comes).
    void update(bool paused);

private:
    // The blend's end: the blend camera idle with its timer released, the target current (the
    // default camera when the target names no camera).
    void endBlend();
    int32_t findInList(const cCamera* camera) const;
    void handTo(_sCamera& engine, const cCamera& camera);

    bool initialized = false;
    bool reportedNoEngineCamera = false;
    bool reportedBadProjection = false;
};
