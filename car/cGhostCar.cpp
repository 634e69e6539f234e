/*
 * Plays one car of a ghost through the controller interface. init works out the body corners and
 * writes the pose at time 0; customUpdate then rewrites the car state at the race clock and runs
 * the course checks from that pose. The ghost is borrowed and has to stay alive until exit drops
 * the pointer, after which customUpdate returns at once.
 */
#include "car/cGhostCar.h"

#include <cmath>

#include "car/cActor.h"
#include "car/cGhostResource.h"
#include "carmodel/state/cCarState.h"
#include "course/cCourse.h"
#include "course/cCourseCollision.h"
#include "player/cGameSession.h"
#include "player/database/cCarData.h"
#include "race/base/cRace.h"

cGhostCar::cGhostCar(cGhostResource* resource, int32_t carInGhost) : ghost(resource), ghostSlot(carInGhost)
{
    kind = KIND_GHOST;
}

void cGhostCar::init(unsigned long raceClockMs)
{
    (void)raceClockMs;
    const cCarSpec* spec = ghost != nullptr && ghostSlot >= 0 && ghostSlot < 2 ? &ghost->header.spec[ghostSlot] : nullptr;
    const cCarData* record = cActor::findCarRecord(spec != nullptr ? spec->carId : 0);
    // A missing record or a non-finite parameter counts as 0, so the corners stay finite whatever
    // the database holds.
    float g[13] = {};
    if (record != nullptr)
        for (int i = 0; i < 13; ++i)
            g[i] = std::isfinite(record->parameters[i]) ? record->parameters[i] : 0.0f;
    const float h = -(g[9] + g[12]);
    const float corners[4][3] = {{g[4], h, g[6]}, {-g[4], h, g[6]}, {g[5], h, -g[7]}, {-g[5], h, -g[7]}};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
            corner[i][k] = corners[i][k];
    if (cCarState* cs = getCarState(); cs != nullptr && ghost != nullptr)
        ghost->get(ghostSlot, 0, *cs);
}

void cGhostCar::customUpdate()
{
    cCarState* cs = getCarState();
    const cGameSession* session = cGameSession::_pInstance;
    if (cs == nullptr || ghost == nullptr || session == nullptr || session->getRace() == nullptr)
        return;
    ghost->get(ghostSlot, session->getRace()->getRaceTime(), *cs);
    cCourseCollision* colli = course != nullptr ? course->getCollision() : nullptr;
    if (colli == nullptr)
        return;
    // Read after get has rewritten the body matrix, so the checks use this frame's pose; the same
    // point is also the reference for the four corner wall checks.
    const _sSerial::_sVector3d body = cs->bodyMatrix.getTranslation();
    colli->check(&cs->colliResult[cCarState::kCOLLI_BODY], body);
    for (int i = 0; i < 4; ++i) {
        const _sSerial::_sVector3d local(corner[i][0], corner[i][1], corner[i][2]);
        colli->checkWall(&cs->colliResult[cCarState::kCOLLI_CORNER + i], cs->bodyMatrix.transformPoint(local), body);
    }
    for (int i = 0; i < 4; ++i)
        colli->check(&cs->colliResult[cCarState::kCOLLI_TIRE + i], cs->tireMatrix[i].getTranslation());
}

void cGhostCar::exit()
{
    ghost = nullptr;
    ghostSlot = -1;
}
