/*
 * Turns level bytes into kit volumes through a table filled once at start-up, and distances into
 * gains through one curve shared by the whole process.
 */
#include "media/audio/caUtil.h"

#include <algorithm>
#include <cmath>

namespace {

struct LevelTable
{
    int32_t entries[caUtil::kLEVELS];

    LevelTable()
    {
        // Set by hand because log10(0) is minus infinity. Level 1 gives -481 and level 128 gives
        // -59.
        entries[0] = -960;
        for (int i = 1; i < caUtil::kLEVELS; ++i)
            entries[i] = int32_t(200.0 * std::log10(double(i) / 255.0));
    }
};

const LevelTable kTABLE;

} // namespace

const int32_t* const caUtil::adxvolumetbl = kTABLE.entries;
float caUtil::innerRadius = 1.0f;
float caUtil::slope = 0.02f;
bool caUtil::squared = false;
float caUtil::cutOff = 0.001f;

int32_t caUtil::volumeOf(int32_t level)
{
    return kTABLE.entries[std::clamp(level, 0, kLEVELS - 1)];
}

void caUtil::setGlobalAttenuationCurve(bool squaredDistance, float inner, float slopeValue,
                                       float cutOffValue)
{
    squared = squaredDistance;
    innerRadius = inner;
    slope = slopeValue;
    cutOff = cutOffValue;
}

void caUtil::getAttenuationVolume1D(float& gain, float x1, float y1, float x2, float y2)
{
    const float d2 = (x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2);
    if (innerRadius * innerRadius >= d2) {
        gain = 1.0f;
        return;
    }
    // With slope 0.02 and inner radius 1, a plain distance of 51 gives e = 50 and a gain of 0.5;
    // squared, e = 2600 and the gain is about 0.019.
    const float e = squared ? d2 - innerRadius * innerRadius : std::sqrt(d2) - innerRadius;
    const float g = std::min(1.0f / (slope * e + 1.0f), 1.0f);
    gain = g < cutOff || !std::isfinite(g) ? 0.0f : g;
}
