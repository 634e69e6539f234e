#pragma once

// Scalar constants shared by the whole engine.
class _sMath
{
public:
    static constexpr float PI = 3.14159265358979323846f;
    static constexpr float IPI = 0.318309886183790671538f; // 1/pi
    static constexpr float PI2 = 6.28318530717958647692f;  // 2*pi

    // Practically zero: the threshold for determinants, squared lengths and interpolation
    // parameters everywhere in the engine (2^-23).
    static constexpr float EPSILON = 1.0f / 8388608.0f;
};
