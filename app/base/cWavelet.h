#pragma once
// A fit of a sampled curve with uniform cubic B-splines, one knot every `spacing` samples: the
// buffer holds the n samples followed by n / spacing + 3 coefficients.
#include <cstdint>

class cWavelet
{
public:
    int32_t spacing = 0;
    int32_t sampleCount = 0;
    int32_t coefficientCount = 0;
    float* buffer = nullptr;

    cWavelet() = default;
    cWavelet(const cWavelet&) = delete;
    cWavelet& operator=(const cWavelet&) = delete;
    virtual ~cWavelet() { terminate(); }

    // Sizes the buffer and returns it for the caller's samples; null (terminated) for a spacing
    // below 1, no samples, or more than the 32-bit sizes hold.
    float* initialize(long spacingSamples, long samples);
    // Fits the coefficients; the samples become the final residual.
    void transform();
    // Rebuilds the samples from the coefficients.
    void synthesize();
    void terminate();

    float* getCoefficients() const { return buffer ? buffer + sampleCount : nullptr; }
    // The uniform cubic B-spline on [0, 4); 0 elsewhere and for NaN.
    static float evaluateScaling(float x);

private:
    float at(long sample) const;
};
