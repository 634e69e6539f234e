/*
 * Gives controllers their shared clean-up and clock: destruction frees the owned engine sound, and
 * the base tick copies the race time into the bound car state.
 */
#include "car/cCarProgram.h"

#include "app/base/cTimer.h"
#include "car/EngineSound.h"
#include "carmodel/state/cCarState.h"
#include "player/cGameSession.h"
#include "race/base/cRace.h"

cCarProgram::~cCarProgram()
{
    delete engineSound;
    engineSound = nullptr;
}

void cCarProgram::tick(unsigned long clockMs)
{
    (void)clockMs;
    cCarState* state = getCarState();
    const cGameSession* session = cGameSession::_pInstance;
    if (state == nullptr || session == nullptr || session->getRace() == nullptr)
        return;
    state->raceTime = session->getRace()->getRaceTime();
}
