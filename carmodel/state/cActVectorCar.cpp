/*
 * Recomputes a car-fixed point in world space on each update.
 */
#include "carmodel/state/cActVectorCar.h"

#include "carmodel/state/cCarState.h"

void cActVectorCar::update()
{
    if (car)
        value = car->bodyMatrix.transformPoint(offset);
}
