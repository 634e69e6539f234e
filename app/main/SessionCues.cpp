/*
 * Plays a visit's cues on the application's audio players; effect looks up its level and passes
 * through effectAt, which picks the player.
 */
#include "app/main/SessionCues.h"

#include "app/main/cApplication.h"
#include "media/audio/caAppAudio.h"
#include "race/RaceSound.h"

namespace session_cues {
namespace {

int s_nextEffectPlayer = 0;

} // namespace

uint8_t singleLevel(int index)
{
    const cApplication* app = cApplication::pInst;
    if (!app || index < 0 || index >= sVolumeTables::kSINGLE_ENTRIES)
        return 0;
    return app->volumes.single[index];
}

void effectAt(const char* cue, uint8_t level)
{
    const int player = s_nextEffectPlayer;
    // The index flips between 0 and 1, so a cue does not take the player of the effect just before
    // it.
    s_nextEffectPlayer ^= 1;
    race_sound::play(race_sound::effectPlayer(player), cue, level);
}

void effect(const char* cue)
{
    effectAt(cue, singleLevel(SINGLE_EFFECT));
}

void music(const char* cue, uint8_t level)
{
    race_sound::play(g_caAppAudio.musicPlayer, cue, level);
}

void stopMusic()
{
    race_sound::stopMusic();
}

} // namespace session_cues
