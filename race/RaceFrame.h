#pragma once
// Installs the race frame: fills g_raceFrameHooks (the race's passes and its set-up and
// clean-up above the cars) and the game session's race factory (g_gameSessionRaceHooks), so
// that the session's createRace makes races of this frame. The application calls install once
// at start-up; tests call it in their set-up. Uninstall clears both tables.
#include <cstdint>

class cRace;

void installRaceFrame();
void uninstallRaceFrame();

// The race's song table: "SONG:TRACK00" to "SONG:TRACK16"; null outside 0..16.
const char* raceSongCue(int32_t index);

// The demo race's ghost files in turn, and the next one to load.
extern const char* const gstDoviName[7];
extern int32_t gstDoviIndex;

// The application's replay source: 2 keeps the ghost it holds for a ghost replay or the story
// ending. The application writes it; 0 at start.
extern int32_t g_raceReplaySource;
