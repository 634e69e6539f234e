// Which ghost the application's ghost recording holds for a race: a demo ghost file in turn for
// the demo race, a fresh recording for time attack and story races, nothing otherwise.
#include "car/cActor.h"
#include "car/cGhostResource.h"
#include "race/RaceContext.h"
#include "race/RaceFrame.h"

int32_t g_raceReplaySource = 0;

namespace {

constexpr int32_t kREPLAY_SOURCE_KEEP = 2;

void releaseGhost(cGhostResource* ghost)
{
    if (ghost == nullptr)
        return;
    ghost->clear();
    ghost->destroyAvatarTexture();
}

} // namespace

void cRace::initGhostPlay()
{
    if (getGhost() == nullptr)
        setGhost(cGhostResource::pApplication);
    cGhostResource* ghost = getGhost();
    const int32_t mode = race_ctx::sessionMode();
    bool demo = mode == cGameSession::SESSION_MODE_DEMO;
    if (mode == cGameSession::SESSION_MODE_GHOST_REPLAY || mode == cGameSession::SESSION_MODE_STORY_ENDING)
        demo = g_raceReplaySource != kREPLAY_SOURCE_KEEP;
    else if (!demo)
        releaseGhost(ghost);
    if (demo && ghost != nullptr) {
        // The index is ours alone, but a wild value must not read past the table.
        if (gstDoviIndex < 0 || gstDoviIndex > 6 || gstDoviName[gstDoviIndex] == nullptr)
            gstDoviIndex = 0;
        ghost->load(gstDoviName[gstDoviIndex]);
        ++gstDoviIndex;
    }
    setGhostFrame(0);
}

void cRace::initGhostRecord()
{
    if (getGhost() == nullptr)
        setGhost(cGhostResource::pApplication);
    if (cGhostResource* ghost = getGhost())
        ghost->prepareRecording(getActorCount());
    setGhostFrame(0);
}

void cRace::termGhost()
{
    cGhostResource* ghost = getGhost();
    if (ghost == nullptr)
        return;
    if (ghost->state == cGhostResource::STATE_RECORDING) {
        ghost->closeRecording(race_ctx::courseCode(*this), getActor(0), getActor(1));
        return;
    }
    if (race_ctx::sessionMode() != cGameSession::SESSION_MODE_STORY_ENDING)
        releaseGhost(ghost);
}
