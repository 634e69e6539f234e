#pragma once
// The time attack's rules that its selection, race and result screens apply: the course code
// of a choice and the packed choice its layouts show, the decide lock, the extra start time by
// difficulty, the record of a run and when it is stored, and the rank of a run against the
// course's two thresholds.
#include <cstdint>

struct cRecordData;
struct sCourseTimeSetting;

namespace ta_rules {

// The steps of the choice, in the order they are entered.
enum Step : int32_t { STEP_COURSE = 0, STEP_DIRECTION = 1, STEP_WEATHER = 2, STEP_TIME = 3 };
// Bits 0-7 course index, 16-19 the low four bits of the course type, 20-23 time, 24-27 weather,
// 28-31 direction.
uint32_t courseCode(uint32_t courseIndex, int32_t courseType, uint32_t time, uint32_t weather,
                    uint32_t direction);
// The choice as the layouts show it: each step not yet entered reads 0xF.
uint32_t packedChoice(Step entered, uint32_t courseIndex, uint32_t direction, uint32_t weather,
                      uint32_t time);
// The course step takes a decision only after its lock: the first second, and the frame of a
// cursor move.
inline bool decideAllowed(int32_t now, int32_t decideLock) { return int32_t(now - decideLock) > 0; }
// Milliseconds added to the race's start time for an operator difficulty (0 to 4), held within
// an int.
int32_t extraStartTimeMs(const sCourseTimeSetting& setting, int32_t difficulty);

// 0 best (at most S seconds), 1, 2 worst (no time, or above A seconds); thresholds in seconds.
int32_t runRank(int32_t runMs, int32_t thresholdS, int32_t thresholdA);
// The index of a variant's thresholds: 2 for the reverse direction plus 1 for rain.
int32_t thresholdIndex(uint32_t courseCode);

// The record of a run: total of the sections, the first min(3, sections - 1) splits; flags bit 0
// for a night course, bit 1 the automatic gearbox, bits 4 and 6 always (0x50).
void buildRunRecord(cRecordData& record, uint16_t carId, bool automatic, uint32_t courseCode,
                    const uint32_t* sectionMs, int32_t sections);
// A run is recorded only at the goal with a card.
inline bool isRecordedRun(bool hasCard, int32_t raceEndReason) { return hasCard && raceEndReason == 0; }

} // namespace ta_rules
