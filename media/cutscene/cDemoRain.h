#pragma once
// One raindrop of a wet cut: placed in front of the camera and above the ground, it falls under a
// small gravity with drag and is drawn as a thin streak along its motion, eight frames of travel
// long, facing the camera. Random numbers are rand() & 0xFF less 128, drawn in a fixed order.
#include <cstdint>

#include "engine/scene/math/sMatrix34.h"

// What a drop needs of the camera: its view rows (right, up, back) and its position.
struct cDemoRainView
{
    float right[3];
    float up[3];
    float back[3];
    float position[3];
};

class cDemoRain
{
public:
    static constexpr float kGRAVITY = 0.05f;
    static constexpr float kDRAG = 0.999f;
    static constexpr float kFALL = -4.0f;
    static constexpr float kAHEAD = 6.0f;
    static constexpr float kABOVE = 6.0f;
    static constexpr float kBELOW = 5.0f;
    static constexpr float kWIDTH = 0.01f;
    static constexpr float kTRAIL_FRAMES = 8.0f;
    // A drop's model takes this matrix; the cut holds 64 drops.
    static constexpr int32_t kDROPS = 64;

    _sSerial::_sMatrix34 matrix = _sSerial::_sMatrix34::unit;
    float position[3] = {};
    float velocity[3] = {};

    void initialize(const cDemoRainView& view, float ground);
    void update(const cDemoRainView& view, float ground);
    void initPosition(const cDemoRainView& view, float ground);
    void step();
    void createMatrix(const cDemoRainView& view);
    static float random();
};
