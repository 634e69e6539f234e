/*
 * Resets the gauge on start, then copies four fields into module words in tick, smoothing only the
 * needle. specFlags must be set before initialize, which picks the trunk from it.
 */
#include "ui/race/cVelo2DTacho.h"

#include <cmath>
#include <cstring>

#include "ui/race/HudCounter.h"

namespace {

constexpr long kNEEDLE = 0;
constexpr uint32_t kNEEDLE_WORD = 8;
constexpr long kSPEED = 1;
constexpr long kGEAR = 2;
constexpr long kINDICATOR = 4;
constexpr uint32_t kVALUE_WORD = 18;
constexpr uint32_t kSPEC_FIRST_TRUNK = 0x100000;
// The speed counter's widest value; a speed beyond it (or not a number) is not converted.
constexpr float kMAX_SPEED = 999999.0f;

} // namespace

cVelo2DTacho::cVelo2DTacho(const char* stem) : cVeloEffect(stem) {}

long cVelo2DTacho::trunkOf(uint32_t flags)
{
    // Flags 0x35 give trunk 3, while 0x100035 gives trunk 5.
    return long((flags & kSPEC_FIRST_TRUNK) ? (flags & 0xF) : ((flags >> 4) & 0xF));
}

float cVelo2DTacho::stepNeedle(float from, float to)
{
    // An infinite or NaN target leaves the needle where it is, so a bad value never gets stored in
    // it.
    if (!std::isfinite(to))
        return from;
    const float gap = to - from;
    if (gap >= kNEEDLE_STEP)
        return from + kNEEDLE_STEP;
    if (gap <= -kNEEDLE_STEP)
        return from - kNEEDLE_STEP;
    return to;
}

void cVelo2DTacho::initialize()
{
    cVeloEffect::initialize(trunkOf(specFlags));
    SleepBranch(3);
    indicator = 0;
    engineSpeed = 0.0f;
    speed = 0.0f;
    gear = 0;
    needle = 0.0f;
}

void cVelo2DTacho::tick(float)
{
    setMomWord(kINDICATOR, kVALUE_WORD, indicator);
    needle = stepNeedle(needle, engineSpeed);
    setMomWord(kNEEDLE, kNEEDLE_WORD, hud::floatBits(needle));
    float shown = speed;
    // The negated test also catches NaN, which becomes 0 like a huge negative speed; the integer
    // conversion below would be undefined for such values.
    if (!(shown > -kMAX_SPEED && shown < kMAX_SPEED))
        shown = shown > 0.0f ? kMAX_SPEED : 0.0f;
    setMomWord(kSPEED, kVALUE_WORD, uint32_t(int32_t(shown)));
    setMomWord(kGEAR, kVALUE_WORD, uint32_t(gear));
}
