/*
 * Moves one drop and builds the matrix it is drawn with. initialize places the drop and runs it
 * ahead, and each later update steps it, rebuilds the matrix and lastly moves a drop that has sunk
 * too far back to the start. The matrix comes from position and velocity, so a restart shows in it
 * only at the next update.
 */
#include "media/cutscene/cDemoRain.h"

#include <cmath>
#include <cstdlib>

namespace {

float rainDot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void rainCross(const float* a, const float* b, float* out)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

void rainNormalise(float* v)
{
    const float length = std::sqrt(rainDot(v, v));
    // A zero vector stays as it is instead of being divided by zero.
    if (length > 0.0f) {
        for (int i = 0; i < 3; ++i)
            v[i] /= length;
    }
}

} // namespace

float cDemoRain::random()
{
    return float((std::rand() & 0xFF) - 128);
}

void cDemoRain::initPosition(const cDemoRainView& view, float ground)
{
    // One draw per statement: the order of the draws is part of the pattern.
    const float a = random() * 6.0f / 128.0f;
    const float b = random() * 12.0f / 128.0f;
    const float c = random() * 3.0f / 128.0f;
    const float* r0 = view.right;
    const float* r2 = view.back;
    // b spans -12 to about 11.9 along back, so the drop starts between 18 units ahead of the
    // camera and almost 6 behind it.
    position[0] = view.position[0] - kAHEAD * r2[0] + a * r0[0] + b * r2[0];
    position[1] = ground + kABOVE + a * r0[1] + b * r2[1] + c;
    position[2] = view.position[2] - kAHEAD * r2[2] + a * r0[2] + b * r2[2];
    const float d1 = random();
    const float d2 = random();
    velocity[0] = d2 * 0.05f / 128.0f;
    velocity[1] = kFALL;
    velocity[2] = d1 * 0.05f / 128.0f;
}

void cDemoRain::step()
{
    // Gravity acts before drag: the first step turns -4 into (-4 - 0.05) * 0.999 = -4.046.
    velocity[1] -= kGRAVITY;
    for (int i = 0; i < 3; ++i) {
        velocity[i] *= kDRAG;
        position[i] += velocity[i];
    }
}

void cDemoRain::initialize(const cDemoRainView& view, float ground)
{
    initPosition(view, ground);
    // Drops start at different heights, not as one sheet.
    const int ahead = std::rand() & 15;
    for (int i = 0; i < ahead; ++i)
        step();
    createMatrix(view);
}

void cDemoRain::update(const cDemoRainView& view, float ground)
{
    step();
    createMatrix(view);
    if (position[1] < ground - kBELOW)
        initPosition(view, ground);
}

void cDemoRain::createMatrix(const cDemoRainView& view)
{
    const float speed = std::sqrt(rainDot(velocity, velocity));
    float dir[3] = {0.0f, 0.0f, 0.0f};
    if (speed > 0.0f) {
        for (int i = 0; i < 3; ++i)
            dir[i] = -velocity[i] / speed;
    }
    float x[3], y[3], z[3];
    // A drop at rest has a zero dir and lands here too, so the cross products below get a usable
    // direction.
    if (std::fabs(kTRAIL_FRAMES * rainDot(dir, view.up)) <= 0.01f) {
        // Moving across the view: a flat quad facing the camera.
        for (int i = 0; i < 3; ++i) {
            x[i] = view.right[i] * kWIDTH;
            y[i] = view.up[i] * kWIDTH;
            z[i] = view.back[i];
        }
    } else {
        // x is square to both the motion and the view axis, which turns the streak's broad side to
        // the camera.
        rainCross(dir, view.back, x);
        rainNormalise(x);
        rainCross(x, dir, z);
        rainNormalise(z);
        float length = kTRAIL_FRAMES * speed;
        if (length < 0.01f)
            length = 0.01f;
        for (int i = 0; i < 3; ++i) {
            x[i] *= kWIDTH;
            y[i] = dir[i] * length;
        }
    }
    for (int row = 0; row < 3; ++row) {
        matrix.m[row][0] = x[row];
        matrix.m[row][1] = y[row];
        matrix.m[row][2] = z[row];
        matrix.m[row][3] = position[row];
    }
}
