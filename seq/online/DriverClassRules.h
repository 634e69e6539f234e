#pragma once
// The driver-class result's rules: the battle's outcome for updateClass, and what the class
// layout ("Z000_class_m") shows for a class and its points: the emblem, the gauge's patterns,
// length and colour, the class ladder with its marker, the gauge's fill over time, and the
// dialog and cue of each updateClass code.
#include <cstddef>
#include <cstdint>

struct sDialogMsg;

namespace driver_class {

// -1 a loss (an abort reason, or the player not first), 1 a win, 0 a win against a computer
// driver that took over the opponent's car (no contest).
int32_t outcome(int32_t abortReason, int32_t playerRank, bool opponentByComputer);

// Classes outside 0..16 take their nearest bound in every figure below.
// eventBase's emblem (module 8): 0 for class 0, class - 1 for 1..16.
int32_t eventEmblem(int32_t driverClass);
// gauge's pattern lists 1 and 3: 15 - class and 17 - class (14 and 16 for class 0).
int32_t gaugePatternTop(int32_t driverClass);
int32_t gaugePatternBottom(int32_t driverClass);
// gauge's layer 0 (module 4): V = points x 484 / 100 in integers, then as a float; the colour id
// of the class before: (class - 1) / 4 truncated, held to 0..4.
float gaugeV(int32_t points);
int32_t gaugeColour(int32_t driverClass);

// The class ladder of promote (modules 5, 6, 7) for the effect's value v: v - 1 lit steps.
struct sLadder
{
    static constexpr int32_t kSTEPS = 16;
    static constexpr int32_t kUNLIT = 8;
    int32_t step[kSTEPS];
    int32_t markerRow;
    int32_t markerPattern;
};
sLadder ladder(int32_t v);

// The gauge's first sub-step, e ms after it began: the old points for the first 500 ms, then a
// straight run to the new points over 3,000 ms (integer arithmetic).
constexpr int32_t kGAUGE_HOLD_MS = 500;
constexpr int32_t kGAUGE_RUN_MS = 3000;
int32_t gaugePoints(int32_t oldPoints, int32_t newPoints, int32_t elapsedMs);
// A full gauge blinks for 500 ms: full when bit 1 of the frames drawn is set.
int32_t blinkingPoints(int32_t newPoints, int32_t elapsedMs, int32_t drawFrames);
// The pride counter spins by this much a frame.
constexpr int32_t kPRIDE_SPIN = 11111;

// The dialog of an updateClass code: a record of rscDialogMessages, the two literal texts of a
// challenge (codes 1 and 3), or nothing; and the cue played with it.
struct sClassDialog
{
    const sDialogMsg* record = nullptr;
    int32_t literalKind = 0; // 4 promotion challenge, 3 demotion challenge, 0 none
    const char* cue = nullptr;
    bool waits = false; // the scene waits for it to close (codes 7 to 10 and 0 do not)
};
sClassDialog dialogFor(int32_t result);
// The challenge texts of codes 1 and 3 with the class after the update: line 1 and line 2, each
// cut to size bytes. False for other codes.
bool challengeTexts(int32_t result, int32_t driverClass, bool english, char* line1, char* line2, size_t size);

} // namespace driver_class
