#pragma once
// What every HUD block does to the counter modules of its layout: the race times as the
// counters' digits read them, the no-time mark, and the colour of digit cells. A counter record
// holds its value in word 18 and its digit table in word 19; word 8 set to 1 makes every cell
// show the pattern in word 9 (the layout authors pattern 13 as the "no time" dash and word 7 as
// the counter's minus sign). Every call does nothing when the module is missing or is not a
// counter. Main thread only.
#include <cstdint>
#include <cstring>

class cRace;
class cVeloEffect;
class VlkMomParamView;
class _vlkMomBase;

namespace hud {

// A time that does not exist (no reference, no split yet).
constexpr long kNO_TIME = 10000000;
constexpr uint32_t kNO_TIME_PATTERN = 13;

// Counter record words.
enum : uint32_t {
    kCOUNTER_MINUS_PATTERN = 7,
    kCOUNTER_OVERRIDE = 8,
    kCOUNTER_OVERRIDE_PATTERN = 9,
    kCOUNTER_VALUE = 18,
    kCOUNTER_DIGITS = 19,
};

// t ms as the counters show it, minutes x 100000 + seconds x 1000 + milliseconds (the digits
// read M SS mmm); 0 for t <= 0. No upper clamp: ten minutes take a second minute digit.
long timeDigits(long ms);

// Every cell of the counter of code shows pattern 13.
bool showNoTime(cVeloEffect& effect, long code);
// A real value: the override cleared first, then the value.
bool showValue(cVeloEffect& effect, long code, long value);
// The same on a counter module already found.
bool showValue(_vlkMomBase& counter, long value);
// A time by the rule above, or the no-time mark for kNO_TIME.
bool showTime(cVeloEffect& effect, long code, long ms);

// Channels of paintCells.
enum : uint32_t { kRED = 1, kGREEN = 2, kBLUE = 4 };
// The colour channels of the first `cells` digit cells (all when more than the counter has)
// of a counter record; the other channels and alpha stay.
void paintCells(const VlkMomParamView& counter, uint32_t cells, uint32_t channels, float r, float g,
                float b);
bool paintCells(cVeloEffect& effect, long code, uint32_t cells, uint32_t channels, float r, float g,
                float b);

} // namespace hud

namespace hud {

// The race flavours the race pack is set up for.
enum : int32_t {
    kMODE_STORY = 2,
    kMODE_TIME_ATTACK = 3,
    kMODE_ONLINE = 4,
    kMODE_SHOP_VERSUS = 5,
    kMODE_DEVELOPER = 6,
};

inline bool isVersus(long mode)
{
    return mode == kMODE_ONLINE || mode == kMODE_SHOP_VERSUS;
}

} // namespace hud

namespace hud {

inline uint32_t floatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The game session's current race, or null.
cRace* currentRace();

} // namespace hud
