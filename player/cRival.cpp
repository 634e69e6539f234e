/*
 * Serves a rival's id, names and car from a private copy of its database entry.
 */
#include "player/cRival.h"

uint32_t cRival::getCharaID()
{
    return data.rivalId;
}

const char* cRival::getName()
{
    return data.name;
}

const char* cRival::getTeamName()
{
    return data.team;
}

void cRival::setRivalData(const cRivalData* rival, long index)
{
    if (rival == nullptr) {
        return;
    }
    data = *rival;
    // Points into the copy, not into the caller's entry.
    currentCar = (index & 1) != 0 ? &data.secondCarSpec : &data.carSpec;
}
