#pragma once
// Small readings the race frame makes of its surroundings: the session's mode and option, the
// course code's fields, the player's actor, the system clock (a test may replace it).
#include <cstdint>

#include "car/cActor.h"
#include "player/cGameSession.h"
#include "race/base/cRace.h"
#include "render/cRenderer.h"

namespace race_ctx {

// Scene managers the race touches: the back mirror, the main frame, the first projective
// shadow map.
constexpr uint32_t kSCENE_MANAGER_MIRROR = 5;
constexpr uint32_t kSCENE_MANAGER_FRAME = 12;
constexpr uint32_t kSCENE_MANAGER_SHADOW_MAP = 18;

// Null in headless races: every renderer call is skipped.
inline cRenderer* renderer()
{
    return cRenderer::_pInstance;
}

inline int32_t sessionMode()
{
    cGameSession* s = cGameSession::_pInstance;
    return s != nullptr ? int32_t(s->getMode()) : 0;
}

inline int32_t gameOption()
{
    cGameSession* s = cGameSession::_pInstance;
    return s != nullptr ? int32_t(s->getOption()) : 0;
}

inline uint32_t courseCode(const cRace& race)
{
    const cCourse* c = race.getCourse();
    return c != nullptr ? uint32_t(c->getCourseCode()) : cCourse::kEMPTY_CODE;
}

// Fields of a created course's code; an empty course counts as day, dry, not a circuit.
inline uint32_t timeOfDay(const cRace& race)
{
    const cCourse* c = race.getCourse();
    return c != nullptr && c->isCreated() ? (uint32_t(c->getCourseCode()) >> 20) & 0xF : 0;
}

inline uint32_t weather(const cRace& race)
{
    const cCourse* c = race.getCourse();
    return c != nullptr && c->isCreated() ? (uint32_t(c->getCourseCode()) >> 24) & 0xF : 0;
}

inline bool isNight(const cRace& race)
{
    return timeOfDay(race) == 1;
}

inline bool isWet(const cRace& race)
{
    return weather(race) == 1;
}

inline bool isCircuit(const cRace& race)
{
    const cCourse* c = race.getCourse();
    return c != nullptr && c->isCreated() && c->isCircuit();
}

inline cActor* player(const cRace& race)
{
    return race.getActor(race.playerSlot());
}

inline cActor* other(const cRace& race)
{
    return race.getActor(race.otherSlot());
}

// Milliseconds of the time of day (_sSystem::getTime unless a test installed another clock).
extern uint32_t (*systemTime)();
// The microsecond clock (cMicroTimer::current unless a test installed another).
extern int64_t (*microTime)();

} // namespace race_ctx
