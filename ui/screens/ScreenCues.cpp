/*
 * Plays each cue on effect player 0 or 1, alternating so that consecutive cues use different
 * players.
 */
#include "ui/screens/ScreenCues.h"

#include "race/RaceSound.h"

namespace screen_cues {
namespace {

int s_nextPlayer = 0;

} // namespace

void play(const char* cue)
{
    const int player = s_nextPlayer;
    s_nextPlayer ^= 1;
    race_sound::play(race_sound::effectPlayer(player), cue, race_sound::effectLevel());
}

} // namespace screen_cues
