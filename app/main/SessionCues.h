#pragma once
// The cues of a player's visit on the application's players: effects on the two effect players
// in turn, music on the music player, each at an output level of the audio volume table (the
// single volumes of the application's volume tables unless a cue names its own). Silent without
// the cue sheet or the players. Main thread only.
#include <cstdint>

namespace session_cues {

// The single volumes the visit's cues play at.
enum SINGLE : int {
    SINGLE_SELECT_MUSIC = 0,
    SINGLE_EFFECT = 1,
    SINGLE_GAME_OVER = 2,
};

// The level of a single volume, at most 255; 0 without the application.
uint8_t singleLevel(int index);
// An effect at the effect single volume, or at `level`.
void effect(const char* cue);
void effectAt(const char* cue, uint8_t level);
void music(const char* cue, uint8_t level);
void stopMusic();

} // namespace session_cues
