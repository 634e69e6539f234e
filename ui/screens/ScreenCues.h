#pragma once
// The screens' sound cues ("SE:CURSOR_MOVE", "SE:BUTTON02", ...): on the application's two
// effect players in turn, at the sound-effect level of the current scene. Without the cue sheet
// or its players nothing plays. Main thread only.

namespace screen_cues {

void play(const char* cue);

} // namespace screen_cues
