#pragma once
// What every mode screen shares: the lamp masks written on a step's first frame and cleared on
// a decision, the warning rings of a time limit, the found-opponent wait and the ordinal text of
// a rank.
#include <cstddef>
#include <cstdint>

namespace seq_common {

// Cues on the application's players: effects ("SE:") on the two effect players in turn at the
// effect level, music ("SONG:") on the music player at the music level.
void playEffect(const char* cue);
void playMusic(const char* cue);
// Sees every cue played through these (tests); null: none.
typedef void (*CueProbe)(const char* cue);
void setCueProbe(CueProbe probe);

// The newly pressed and the held key words of the input device (0 without one).
uint32_t pressedKeys();
uint32_t heldKeys();

// Both lamp-pattern masks, and the pattern restarted so that it starts lit.
void setLamps(uint32_t first, uint32_t second = 0);
void lampsOff();

// The last seconds of a time limit ring once each: a tick with at most warningsLeft x 1000 ms
// left rings and lowers the count.
struct WarningRule
{
    static constexpr int32_t kWARNING_SECONDS = 6;
    int32_t warningsLeft = kWARNING_SECONDS;

    void restart() { warningsLeft = kWARNING_SECONDS; }
    // True when the warning cue rings in this tick.
    bool tick(int32_t msLeft);
};

// A rank as shown: r below 0 is "---"; else n = r + 1 as "n位" or with the English ordinal
// (1st, 2nd, 3rd, 4th, 11th, 12th, 13th, 21st, 22nd, 102nd, 111th). Returns text.
const char* rankText(int32_t rank, bool english, char* text, size_t size);
// The English suffix of n (n above 0).
const char* ordinalSuffix(long n);

// The points counted onto a total: before the start nothing moves (a held START moves the start
// to now); afterwards each tick moves elapsed x 250 points (x 2500 with START held) until the
// points to count are used up, and every fourth tick rings the counter cue.
struct PointCountUp
{
    static constexpr int64_t kRATE = 250;      // points per millisecond
    static constexpr int64_t kFAST_RATE = 2500; // while START is held
    static constexpr int32_t kSOUND_EVERY = 4;
    static constexpr int64_t kMAX_TOTAL = 999999999;

    int64_t toCount = 0;
    int64_t shown = 0;
    int64_t final = 0;
    int32_t start = 0; // frame clock, ms
    int32_t ticks = 0;
    bool done = false;

    void begin(int64_t total, int64_t earned, int32_t startTime);
    // One limited tick: now on the frame clock, elapsed ms since the previous tick. True when
    // the counter cue rings.
    bool tick(int32_t now, int32_t elapsedMs, bool startHeld);
    // The total written back: final within 0 .. kMAX_TOTAL.
    int64_t clampedTotal() const;
};

} // namespace seq_common
