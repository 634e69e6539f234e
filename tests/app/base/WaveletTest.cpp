// The B-spline fit: the scaling function, the sizes, refused sizes, and fits of simple signals.
#include "app/base/cWavelet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Checks the cubic B-spline at known points, then the fit built on it. initialize() returns the
// sample area to fill, transform() turns the samples into coefficients and leaves the residual in
// their place, and synthesize() rebuilds the signal in that same buffer. The calls must come in
// that order.
struct ScalingCase
{
    const char* name;
    float x;
    float expected;
};

class WaveletScaling : public ::testing::TestWithParam<ScalingCase>
{};

TEST_P(WaveletScaling, IsTheUniformCubicBSpline)
{
    // The curve is non-zero between 0 and 4 and mirrored about 2: 0.5 gives 0.5^3 / 6, and 3.5
    // gives the same. NaN must give 0 rather than spread into a fit.
    EXPECT_NEAR(cWavelet::evaluateScaling(GetParam().x), GetParam().expected, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(
    Points, WaveletScaling,
    ::testing::Values(ScalingCase{"Zero", 0.0f, 0.0f}, ScalingCase{"One", 1.0f, 1.0f / 6.0f},
                      ScalingCase{"Two", 2.0f, 4.0f / 6.0f},
                      ScalingCase{"Three", 3.0f, 1.0f / 6.0f}, ScalingCase{"Four", 4.0f, 0.0f},
                      ScalingCase{"Half", 0.5f, 0.125f / 6.0f},
                      ScalingCase{"Symmetric", 3.5f, 0.125f / 6.0f},
                      ScalingCase{"Below", -0.5f, 0.0f}, ScalingCase{"Beyond", 7.0f, 0.0f},
                      ScalingCase{"NaN", std::numeric_limits<float>::quiet_NaN(), 0.0f}),
    [](const ::testing::TestParamInfo<ScalingCase>& row) { return std::string(row.param.name); });

TEST(Wavelet, InitializeSizesAndRefusesBadSpacing)
{
    cWavelet w;
    float* samples = w.initialize(4, 64);
    ASSERT_NE(samples, nullptr);
    // Sixteen intervals of 4 samples need 19 coefficients, since four cubic splines overlap on
    // each interval. They lie directly behind the samples in one buffer.
    EXPECT_EQ(w.coefficientCount, 64 / 4 + 3);
    EXPECT_EQ(w.getCoefficients(), samples + 64);
    for (long spacing : {0L, -1L}) {
        // The spacing divides the sample count, so 0 must be refused first. The refusal also drops
        // the buffer of the earlier good call.
        EXPECT_EQ(w.initialize(spacing, 64), nullptr) << spacing;
        EXPECT_EQ(w.buffer, nullptr);
        EXPECT_EQ(w.coefficientCount, 0);
    }
    EXPECT_EQ(w.initialize(4, 0), nullptr);
    EXPECT_EQ(w.initialize(4, 1L << 40), nullptr);
    w.transform(); // nothing to do, nothing read
    w.synthesize();
    w.terminate();
    EXPECT_EQ(w.sampleCount, 0);
}

TEST(Wavelet, ConstantSignalConvergesInOneRound)
{
    cWavelet w;
    float* samples = w.initialize(4, 64);
    for (int i = 0; i < 64; ++i)
        samples[i] = 3.0f;
    w.transform();
    for (int i = 0; i < 64; ++i)
        EXPECT_LE(std::fabs(w.buffer[i]), 0.02f) << i;
    // One round adds each coefficient once: the constant itself.
    for (int j = 0; j < w.coefficientCount; ++j)
        EXPECT_NEAR(w.getCoefficients()[j], 3.0f, 1e-4f) << j;
    w.synthesize();
    for (int i = 0; i < 64; ++i)
        EXPECT_NEAR(w.buffer[i], 3.0f, 0.02f) << i;
}

TEST(Wavelet, SmoothSignalIsRebuiltFromItsCoefficients)
{
    cWavelet w;
    float* samples = w.initialize(2, 100);
    // A separate copy is needed because transform() overwrites the samples with the residual.
    std::vector<float> signal(100);
    for (int i = 0; i < 100; ++i)
        samples[i] = signal[size_t(i)] = std::sin(float(i) * 0.08f) * 10.0f;
    w.transform();
    float residual = 0.0f;
    for (int i = 0; i < 100; ++i)
        residual = std::max(residual, std::fabs(w.buffer[i]));
    EXPECT_LT(residual, 0.5f) << "the fit leaves little behind";
    w.synthesize();
    for (int i = 0; i < 100; ++i)
        EXPECT_NEAR(w.buffer[i], signal[size_t(i)], 0.5f) << i;
}

} // namespace
