/*
 * Answers a swap request by exchanging both cars' states, actors and path positions together
 * before the director's update; without two cars the request is dropped.
 */
#include "race/view/cLiveCamera.h"

#include <utility>

cLiveCamera::cLiveCamera()
{
    kind = KIND_LIVE;
}

cLiveCamera::~cLiveCamera() = default;

void cLiveCamera::update(bool skip)
{
    if (!skip && swapRequest) {
        swapRequest = false;
        if (carCount == 2) {
            std::swap(carStateRef[0], carStateRef[1]);
            std::swap(actors[0], actors[1]);
            std::swap(pathPositions[0], pathPositions[1]);
            newShotRequest = true;
        }
    }
    cSuperPlayCamera::update(skip);
}
