/*
 * Lets held buttons orbit, turn or shift a camera whose two points are stored in the player car's
 * frame. Each update first runs the selected tool on the local points, then carries them into the
 * world through the car's body matrix and hands over to the base camera. The tools therefore work
 * even while no car can be filmed, and their effect shows once one can.
 */
#include "race/view/cAroundCarCamera.h"

#include "car/cActor.h"
#include "player/cGameSession.h"
#include "race/base/cRace.h"
#include "race/view/RaceCameraMath.h"

using _sSerial::_sVector3d;

const cAroundCarCamera::UiFunction cAroundCarCamera::fnUiTbl[kTOOLS] = {
    &cAroundCarCamera::fnUiMovePosition,
    &cAroundCarCamera::fnUiMoveInterest,
    &cAroundCarCamera::fnUiMoveAll,
};

namespace {

constexpr float kDEG = 0.017453292f;
constexpr float kSHIFT = 0.1f;

// The axis of a vertical turn of o: (o normalised) x Y, normalised; none for a vertical o.
_sVector3d tiltAxis(const _sVector3d& o)
{
    const _sVector3d n = racecam::normalizedOr(o, _sVector3d::zero);
    return racecam::normalizedOr(n.cross(_sVector3d::unitPY), _sVector3d::zero);
}

// Turns o about the vertical by -a, then tilts it by -b. Both are rotations, so its length is
// kept; a vertical o has no tilt axis and gets the first turn alone.
_sVector3d turned(const _sVector3d& o, float a, float b)
{
    const _sVector3d k = tiltAxis(o);
    const _sVector3d flat = cPellCamera::rotate(o, _sVector3d::unitPY, -a);
    return k == _sVector3d::zero ? flat : cPellCamera::rotate(flat, k, -b);
}

} // namespace

cAroundCarCamera::cAroundCarCamera() = default;

cAroundCarCamera::~cAroundCarCamera() = default;

void cAroundCarCamera::fnUiMovePosition()
{
    const float a = heldButtons & kBUTTON_LEFT ? kDEG : heldButtons & kBUTTON_RIGHT ? -kDEG : 0.0f;
    const float b = heldButtons & kBUTTON_UP ? -kDEG : heldButtons & kBUTTON_DOWN ? kDEG : 0.0f;
    localPosition = localInterest + turned(localPosition - localInterest, a, b);
}

// The offset runs opposite to the one in fnUiMovePosition, which also reverses the tilt axis;
// hence the left and right signs are swapped here while up and down keep theirs.
void cAroundCarCamera::fnUiMoveInterest()
{
    const float a = heldButtons & kBUTTON_LEFT ? -kDEG : heldButtons & kBUTTON_RIGHT ? kDEG : 0.0f;
    const float b = heldButtons & kBUTTON_UP ? -kDEG : heldButtons & kBUTTON_DOWN ? kDEG : 0.0f;
    localInterest = localPosition + turned(localInterest - localPosition, a, b);
}

// With the default points the side axis is +X, so left and up together move both points by (0.1,
// 0.1, 0).
void cAroundCarCamera::fnUiMoveAll()
{
    const float a =
        heldButtons & kBUTTON_LEFT ? kSHIFT : heldButtons & kBUTTON_RIGHT ? -kSHIFT : 0.0f;
    const float b = heldButtons & kBUTTON_UP ? kSHIFT : heldButtons & kBUTTON_DOWN ? -kSHIFT : 0.0f;
    const _sVector3d s = tiltAxis(localPosition - localInterest);
    const _sVector3d shift = s * a + _sVector3d::unitPY * b;
    localPosition += shift;
    localInterest += shift;
}

void cAroundCarCamera::doUi()
{
    // The bit is not cleared here, so one left set switches the tool again on the next update.
    if (pressedButtons & kBUTTON_TOOL)
        tool = (tool + 1) % kTOOLS;
    if (tool < 0 || tool >= kTOOLS)
        tool = 0;
    // Through a pointer: g++ 12's bounds check misreads an index into an array of
    // member-function pointers.
    const UiFunction* entry = fnUiTbl + tool;
    (this->**entry)();
}

void cAroundCarCamera::update(bool paused)
{
    doUi();
    const cGameSession* session = cGameSession::_pInstance;
    const cRace* race = session != nullptr ? session->getRace() : nullptr;
    const cActor* actor = race != nullptr ? race->getActor(race->getPlayerIndex()) : nullptr;
    cCarState* const* reference = actor != nullptr ? &actor->currentCarState : nullptr;
    const cCarState* state = racecam::poseOf(reference);
    if (state == nullptr)
        return;
    position = state->bodyMatrix.transformPoint(localPosition);
    interest = state->bodyMatrix.transformPoint(localInterest);
    cPellCamera::update(paused);
}
