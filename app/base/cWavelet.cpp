/*
 * Fits a sampled curve by repeated correction and rebuilds it from the fit. Each round of
 * transform projects the remaining samples onto the shifted splines, adds the result to the
 * coefficients and subtracts the curve just added. Samples and coefficients share one buffer, so
 * the caller fills in the samples between initialize and transform, and synthesize later
 * overwrites the residual.
 */
#include "app/base/cWavelet.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

constexpr int kMAX_ROUNDS = 18;
// In the units of the samples themselves, not relative to their size.
constexpr float kTOLERANCE = 0.02f;
// Keeps samples + coefficients, and every product of an index with the spacing, inside int32.
constexpr long kMAX_SAMPLES = 1L << 28;

} // namespace

float* cWavelet::initialize(long spacingSamples, long samples)
{
    terminate();
    // A spacing of 0 would divide by zero, a negative one would size the coefficients wrongly.
    if (spacingSamples < 1 || samples < 1 || samples > kMAX_SAMPLES
        || spacingSamples > kMAX_SAMPLES)
        return nullptr;
    // Each spline spans four knot intervals, hence the extra 3. With 100 samples and a spacing of
    // 10 there are 13 coefficients, and sample 99 lies under numbers 9 to 12.
    const long coefficients = samples / spacingSamples + 3;
    buffer = new (std::nothrow) float[size_t(samples + coefficients)]();
    if (!buffer)
        return nullptr;
    // The sizes are set only once the allocation has succeeded, so a null return leaves them all
    // at 0.
    spacing = int32_t(spacingSamples);
    sampleCount = int32_t(samples);
    coefficientCount = int32_t(coefficients);
    return buffer;
}

void cWavelet::terminate()
{
    delete[] buffer;
    buffer = nullptr;
    spacing = 0;
    sampleCount = 0;
    coefficientCount = 0;
}

float cWavelet::evaluateScaling(float x)
{
    // The comparisons are false for NaN, which therefore gives 0.
    if (!(x >= 0.0f && x < 4.0f))
        return 0.0f;
    // The four cubic pieces join without a step: the value is 1/6 at 1, 4/6 at 2 and 1/6 at 3.
    // These add up to 1, so equal coefficients give a flat curve.
    if (x < 1.0f)
        return x * x * x / 6.0f;
    if (x < 2.0f)
        return (-3.0f * x * x * x + 12.0f * x * x - 12.0f * x + 4.0f) / 6.0f;
    if (x < 3.0f)
        return (3.0f * x * x * x - 24.0f * x * x + 60.0f * x - 44.0f) / 6.0f;
    return (-x * x * x + 12.0f * x * x - 48.0f * x + 64.0f) / 6.0f;
}

// Samples outside the curve repeat its ends.
float cWavelet::at(long sample) const
{
    return buffer[std::clamp<long>(sample, 0, sampleCount - 1)];
}

void cWavelet::transform()
{
    if (!buffer)
        return;
    float* coefficients = buffer + sampleCount;
    std::fill(coefficients, coefficients + coefficientCount, 0.0f);
    std::vector<float> approximation(static_cast<size_t>(sampleCount));
    const float s = float(spacing);
    for (int round = 0; round < kMAX_ROUNDS; ++round) {
        std::fill(approximation.begin(), approximation.end(), 0.0f);
        for (long j = 0; j < coefficientCount; ++j) {
            // The support of coefficient j: samples (j - 3)s to (j + 1)s - 1.
            const long first = (j - 3) * spacing;
            const long last = (j + 1) * spacing;
            float sum = 0.0f;
            for (long k = first; k < last; ++k)
                sum += at(k) * evaluateScaling(float(k) / s - float(j - 3));
            // The spline's weights over its whole support add up to the spacing, so this is a
            // weighted mean of the residual. A constant residual of 6 gives a step of 6.
            const float step = sum / s;
            coefficients[j] += step;
            // Clipped to real samples, while the sum above also ran over the repeated ends.
            for (long l = std::max(first, 0L); l < std::min(last, long(sampleCount)); ++l)
                approximation[size_t(l)] += step * evaluateScaling(float(l) / s - float(j - 3));
        }
        float largest = 0.0f;
        for (long l = 0; l < sampleCount; ++l) {
            // Subtracted only after the coefficient loop, so that every coefficient of a round is
            // computed from the same residual.
            buffer[l] -= approximation[size_t(l)];
            largest = std::max(largest, std::fabs(buffer[l]));
        }
        if (largest <= kTOLERANCE)
            return;
    }
}

void cWavelet::synthesize()
{
    if (!buffer)
        return;
    const float* coefficients = buffer + sampleCount;
    std::fill(buffer, buffer + sampleCount, 0.0f);
    const float s = float(spacing);
    for (long i = 0; i < coefficientCount; ++i) {
        const long first = std::max((i - 3) * spacing, 0L);
        const long last = std::min((i + 1) * spacing, long(sampleCount));
        for (long j = first; j < last; ++j)
            buffer[j] += evaluateScaling(float(j) / s - float(i - 3)) * coefficients[i];
    }
}
