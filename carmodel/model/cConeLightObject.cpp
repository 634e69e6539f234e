/*
 * Recomputes the world matrix from the car state at each update and keeps the last one when the
 * state is null.
 */
#include "carmodel/model/cConeLightObject.h"

#include "carmodel/state/cCarState.h"

void cConeLightObject::update(void* carState)
{
    if (carState)
        getWorldMatrix() = static_cast<const cCarState*>(carState)->bodyMatrix * localMatrix;
}
