#pragma once
// The pool timer the timing tools keep and pause with End, and their clock lines. A paused timer
// keeps its elapsed time; resuming moves its start later by the paused span, so the elapsed time
// never counts a pause.
#include <cstdint>

namespace DevClock {

// Port 1 masks the tools read.
constexpr uint32_t kKEY_END = 0x20000;
constexpr uint32_t kKEY_BACKSPACE = 0x400;

// A timer of the pool started now, or -1 (no pool, or all 16 taken).
int32_t take();
// Frees the slot (nothing for -1) and sets it to -1.
void release(int32_t& slot);
// The End key's step: the count grows; odd pauses, even resumes. Nothing without a timer.
void toggle(int32_t slot, int32_t& count);
// Brought up to date and returned; 0 without a timer.
int32_t elapsed(int32_t slot);
bool isPaused(int32_t slot);
// The frame clock: the game clock of cTimer.
int32_t clock();
// "SysTimer" at (2, 2), "SeqTimer" at (2, 3) and the return prompt at (20, 16), which shows while
// bits 9 and 10 of the clock are not both 0.
void drawClocks(int32_t slot);
bool promptShown(int32_t clockMs);

} // namespace DevClock
