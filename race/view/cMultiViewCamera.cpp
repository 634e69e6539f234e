/*
 * Drives one camera by whichever mode the owner has set. Each update raises modeChanged when the
 * mode differs from the last one, runs that mode's step and then lowers the flag, so a step can
 * tell its first frame, when the chases snap to the car or reload their offsets. The car modes
 * film only a pose that passes filmable and otherwise fall back to the inherited update. Operators
 * installed through the attach calls drive the custom mode alone.
 */
#include "race/view/cMultiViewCamera.h"

#include <cmath>

#include "app/cActionParam.h"
#include "app/cPathUtil.h"
#include "carmodel/state/cCarState.h"
#include "course/cCourse.h"
#include "race/view/RaceCameraMath.h"

using _sSerial::_sMatrix34;
using _sSerial::_sVector3d;

// Indexed by MODE, so the strings must keep the order of the enum; kMODES fixes the length, and a
// missing string would be null.
const char* const cMultiViewCamera::modeName[kMODES] = {
    "STILL", "XSI", "BACKVIEW", "GAME_BACKVIEW", "GAME_ONBARD", "CUSTOM", "ANIMATION",
};

namespace {

// Reinstalling the operator already in the slot with deleteOld keeps it alive, since the slot
// still points at it.
template <class T>
T* exchange(T*& slot, T* op, bool deleteOld)
{
    T* old = slot;
    slot = op;
    if (deleteOld && old != op) {
        delete old;
        return nullptr;
    }
    return deleteOld ? nullptr : old;
}

// The car state when its pose can be filmed.
const cCarState* filmable(const cCarState* state)
{
    // The back view eases on from its previous position, so a non-finite pose let through would
    // carry into the following frames.
    if (state == nullptr || !racecam::finite(state->position) || !std::isfinite(state->yaw)
        || !racecam::finite(state->bodyMatrix))
        return nullptr;
    return state;
}

} // namespace

cMultiViewCamera::cMultiViewCamera() = default;

cMultiViewCamera::~cMultiViewCamera()
{
    // Each slot deletes its own operator, so one object must not sit in both the position and the
    // interest slot.
    delete _pPositionOperator;
    delete _pInterestOperator;
    delete _pFovOperator;
    delete _pRollOperator;
}

cActVector* cMultiViewCamera::attachPositionOperator(cActVector* op, bool deleteOld)
{
    return exchange(_pPositionOperator, op, deleteOld);
}

cActVector* cMultiViewCamera::attachInterestOperator(cActVector* op, bool deleteOld)
{
    return exchange(_pInterestOperator, op, deleteOld);
}

cActFloat* cMultiViewCamera::attachFovOperator(cActFloat* op, bool deleteOld)
{
    return exchange(_pFovOperator, op, deleteOld);
}

cActFloat* cMultiViewCamera::attachRollOperator(cActFloat* op, bool deleteOld)
{
    return exchange(_pRollOperator, op, deleteOld);
}

void cMultiViewCamera::update(bool skip)
{
    if (mode != previousMode)
        modeChanged = true;
    switch (mode) {
    case MODE_XSI:
        cXsiCamera::update(skip);
        break;
    case MODE_BACKVIEW:
        updateBackView(skip);
        break;
    case MODE_GAME_BACKVIEW:
        updateGameBackView(skip);
        break;
    case MODE_GAME_ONBOARD:
        updateGameOnboard(skip);
        break;
    case MODE_CUSTOM:
        updateCustom(skip);
        break;
    case MODE_ANIMATION:
        updateAnimation(skip);
        break;
    default:
        cCamera::update(skip);
        break;
    }
    previousMode = mode;
    modeChanged = false;
}

void cMultiViewCamera::updateAnimation(bool skip)
{
    if (!clip.isLoaded())
        return;
    const float last = float(clip.frameCount() - 1);
    // The frame stays within the clip whatever the owner set: the clip is played at the frame
    // shown, and a step never carries it past either end.
    if (!std::isfinite(clipFrame))
        clipFrame = 0.0f;
    clipFrame = std::fmin(std::fmax(clipFrame, 0.0f), last);
    // Showing comes before stepping, so a skipped update still shows its frame but does not
    // advance. In a clip of 100 frames, a step of 30 from frame 80 ends at 99.
    clip.update(clipFrame, this);
    if (skip)
        return;
    const float next = clipFrame + (std::isfinite(clipStep) ? clipStep : 0.0f);
    clipFrame = std::fmin(std::fmax(next, 0.0f), last);
}

void cMultiViewCamera::updateCustom(bool skip)
{
    if (_pPositionOperator != nullptr) {
        _pPositionOperator->update();
        position = _pPositionOperator->value;
    }
    if (_pInterestOperator != nullptr) {
        _pInterestOperator->update();
        interest = _pInterestOperator->value;
    }
    if (_pFovOperator != nullptr) {
        _pFovOperator->update();
        fov = _pFovOperator->value;
        projectionChanged = true;
    }
    if (_pRollOperator != nullptr) {
        _pRollOperator->update();
        roll = _pRollOperator->value;
    } else {
        // Position, interest and fov keep their last values without an operator, but roll returns
        // to level.
        roll = 0.0f;
    }
    cPellCamera::update(skip);
}

void cMultiViewCamera::updateBackView(bool skip)
{
    const cCarState* state = filmable(carState);
    if (course != nullptr && state != nullptr) {
        const _sMatrix34& m = state->bodyMatrix;
        const _sVector3d p = m.transformPoint({0.0f, 1.3f, -5.0f});
        const _sVector3d i = m.transformPoint({0.0f, 0.4f, 4.0f});
        if (modeChanged) {
            position = p;
            interest = i;
        } else {
            // The camera closes a fifth of the gap per update, then slides along the car's z axis
            // until it is 5 behind the car's origin. If easing leaves it at -7, g is -2 and the
            // point moves 2 forward; only sideways and vertical lag remain.
            const _sVector3d moved = position + (p - position) * 0.2f;
            const _sVector3d z = racecam::column(m, 2);
            const float g = (moved - m.getTranslation()).dot(z) + 5.0f;
            position = moved - z * g;
            interest += (i - interest) * 0.5f;
        }
        fov = 0.9599311f;
        projectionChanged = true;
    }
    cPellCamera::update(skip);
}

void cMultiViewCamera::updateGameBackView(bool skip)
{
    const cCarState* state = filmable(carState);
    if (course == nullptr || state == nullptr) {
        cPellCamera::update(skip);
        return;
    }
    if (modeChanged) {
        setDefaultCameraSetting();
        fov = 1.0035644f;
        projectionChanged = true;
        chaseDistance = -5.0f;
        chaseInterestOffset = 0.0f;
        chaseInterestHeight = 1.25f;
        chaseCameraHeight = 0.2f;
    }
    const float s = std::sin(state->yaw);
    const float c = std::cos(state->yaw);
    const _sVector3d& car = state->position;
    interest = {car.x + s * chaseInterestOffset, car.y + chaseInterestHeight,
                car.z + c * chaseInterestOffset};
    // At yaw 0 the car faces +z: by default the interest is 1.25 above it, the camera 5 back and
    // 1.45 up.
    position = interest + _sVector3d{s, 0.0f, c} * chaseDistance
               + _sVector3d{0.0f, chaseCameraHeight, 0.0f};
    updateView();
}

void cMultiViewCamera::updateGameOnboard(bool skip)
{
    const cCarState* state = filmable(carState);
    if (course == nullptr || state == nullptr) {
        cPellCamera::update(skip);
        return;
    }
    if (modeChanged) {
        setDefaultCameraSetting();
        fov = 0.87266463f;
        projectionChanged = true;
        onboardEyeSide = 0.0f;
        onboardEyeForward = 0.7f;
        onboardInterestSide = 0.0f;
        onboardInterestForward = 1.0f;
        onboardEyeHeight = 0.6f;
        onboardInterestLift = 0.0f;
    }
    const float s = std::sin(state->yaw);
    const float c = std::cos(state->yaw);
    const _sVector3d forward{s, 0.0f, c};
    const _sVector3d side{-c, 0.0f, s};
    const _sVector3d& car = state->position;
    position = car + forward * onboardEyeForward + side * onboardEyeSide
               + _sVector3d{0.0f, onboardEyeHeight, 0.0f};
    // With the defaults the sight line is level and only 0.3 long, so a lift of 0.03 already tilts
    // it by about 5.7 degrees.
    interest = car + forward * onboardInterestForward + side * onboardInterestSide
               + _sVector3d{0.0f, onboardEyeHeight + onboardInterestLift, 0.0f};
    updateView();
}

void cMultiViewCamera::moveOnPath(float t)
{
    const cPathUtil* path = course != nullptr ? course->getCenterPath() : nullptr;
    // The negated comparisons refuse a NaN t as well. Ten points allow t below 9, which leaves a
    // following point to blend with.
    if (path == nullptr || !(t >= 0.0f) || !(t < float(path->pointCount - 1)))
        return;
    _sVector3d p;
    path->getPointByLerp(t, p);
    position += p - interest;
    interest = p;
}
