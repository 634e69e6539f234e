#pragma once
// The attenuation table that turns a level byte into the kit's output volume, and the distance
// attenuation curve.
#include <cstdint>

class caUtil
{
public:
    static constexpr int kLEVELS = 256;
    // The kit's attenuation in 0.1 dB for a level byte: -960 (silent) at 0, else
    // 200 log10(level / 255) truncated toward zero (0 at 255).
    static const int32_t* const adxvolumetbl;
    // The table entry of a level; levels above 255 count as 255, below 0 as 0.
    static int32_t volumeOf(int32_t level);

    // The one curve of the process: applied as (false, 1.0, 0.02, 0.001) by the application.
    static float innerRadius;
    static float slope;
    static bool squared;
    static float cutOff;

    static void setGlobalAttenuationCurve(bool squaredDistance, float inner, float slopeValue,
                                          float cutOffValue);
    // The gain of a source at (x2, y2) heard at (x1, y1): 1 within the inner radius, else
    // 1 / (slope e + 1) with e the squared or the plain distance beyond it, 0 below the cut-off.
    static void getAttenuationVolume1D(float& gain, float x1, float y1, float x2, float y2);
    static void _setMasterVolume(long) {}
};
