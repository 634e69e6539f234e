/*
 * Runs a car model from a recorded clip. initialize sets the model, course and resting car state,
 * start sets the play position, and then each tick poses carState, which update hands to the
 * model. The clip is loaded separately through its own member, and ticking with an empty clip ends
 * the play at once.
 */
#include "media/attract/cAdvCarPlayer.h"

#include <cmath>

#include "app/cPathUtil.h"
#include "carmodel/model/cCarModel.h"
#include "carmodel/spec/cCarSpec.h"
#include "course/cCourse.h"
#include "player/database/cCarDB.h"
#include "player/database/cCarData.h"

namespace {

// Car database parameters: front and rear half treads, front and rear axle distances.
constexpr int kFRONT_TREAD = 4, kREAR_TREAD = 5, kFRONT_AXLE = 6, kREAR_AXLE = 7;

// A NaN or infinite database value becomes 0, so it cannot spread into the wheel matrices.
float parameter(const cCarData& record, int i)
{
    return std::isfinite(record.parameters[i]) ? record.parameters[i] : 0.0f;
}

} // namespace

cAdvCarPlayer::cAdvCarPlayer()
{
    carState.init();
}

void cAdvCarPlayer::initialize(cCourse* courseIn, cCarModel* modelIn)
{
    course = courseIn;
    model = modelIn;
    carState.init();
    if (model != nullptr && model->carSpec != nullptr && cCarDB::_pInstance != nullptr) {
        if (const cCarData* record = cCarDB::_pInstance->getCar(model->carSpec->carId)) {
            const float tf = parameter(*record, kFRONT_TREAD), tr = parameter(*record, kREAR_TREAD);
            const float af = parameter(*record, kFRONT_AXLE), ar = parameter(*record, kREAR_AXLE);
            // Wheels go front pair then rear pair, with positive x first in each; the rear axle
            // distance is negated because z points forward.
            carState.tireMountOffset[0] = {tf, 0.0f, af};
            carState.tireMountOffset[1] = {-tf, 0.0f, af};
            carState.tireMountOffset[2] = {tr, 0.0f, -ar};
            carState.tireMountOffset[3] = {-tr, 0.0f, -ar};
            carState.updateMatrix();
        }
    }
    carState.position = {0.0f, 0.0f, 0.0f};
    carState.pitch = carState.yaw = carState.roll = 0.0f;
    // Needed again because the pose was just zeroed, and it also covers the case where no database
    // record was found.
    carState.updateMatrix();
}

void cAdvCarPlayer::start(long frame, float frameStep)
{
    if (model == nullptr)
        return;
    playing = true;
    position = float(frame);
    step = frameStep;
}

void cAdvCarPlayer::tick()
{
    if (!playing || model == nullptr)
        return;
    clip.update(position, &carState);
    if (course != nullptr && course->getCenterPath() != nullptr) {
        // The last point found is passed back in to the search, and a failed search falls back to
        // point 0.
        const long found = course->getCenterPath()->searchPoint(carState.position, pathPoint, 1);
        pathPoint = found < 0 ? 0 : found;
    }
    // This must follow clip.update, which sets or clears the same headlamp flag from the
    // recording.
    if (headLight & kLIGHT_OVERRIDE) {
        const bool on = (headLight & kLIGHT_ON) != 0;
        if (on)
            carState.flags |= cCarState::kFLAG_HEADLAMP;
        else
            carState.flags &= ~cCarState::kFLAG_HEADLAMP;
        if (!(headLight & kLIGHT_LEAVE_RETRACTABLE))
            model->setRetracLightOpeningRate(on ? 1.0f : 0.0f);
    }
    position += step;
    // The pose comes before the move, so the starting frame is itself posed. With 10 frames and
    // step 1, the tick that poses frame 9 moves to 10, is held back to 9 and stops. An empty clip
    // gives last = -1, so the position becomes 0.
    const float last = float(clip.frameCount() - 1);
    // Written negated so that a NaN step ends the play too.
    if (!(position <= last)) {
        position = last < 0.0f ? 0.0f : last;
        playing = false;
    }
}

void cAdvCarPlayer::update()
{
    if (playing && model != nullptr)
        model->update(&carState);
}

void cAdvCarPlayer::draw()
{
    if (!playing || model == nullptr)
        return;
    // Nothing is drawn until the model has loaded and has no commands left to process.
    if (!model->isCompletedLoading() || model->getUnprocessedCommandNumber() != 0)
        return;
    model->draw(nullptr);
    model->drawSpecularObject(nullptr);
}

void cAdvCarPlayer::terminate()
{
    clip.terminate();
    // Model and course are not owned, so they are only let go; the clip's frames are freed.
    model = nullptr;
    course = nullptr;
    position = 0.0f;
    step = 0.0f;
    pathPoint = 0;
    playing = false;
    headLight = 0;
}
