#pragma once
// The race's sound cues on the application's players (g_caAppAudio): the two effect players in
// turn, the first or second one, the music player; output volume = the kit's level table at
// min(level, 255). Missing sheets or players play nothing.
#include <cstdint>

class cRace;
struct caPlayADX;

namespace race_sound {

void play(caPlayADX* player, const char* cue, uint8_t level, bool loop = false);
// On the effect player whose turn it is.
void playAlternating(cRace& race, const char* cue, uint8_t level);
caPlayADX* effectPlayer(int index);
uint8_t effectLevel();
uint8_t musicLevel();
uint8_t environmentLevel();
uint8_t alertLevel();
void stopMusic();

} // namespace race_sound
