#pragma once
// A drag with the left mouse button, tracked by its owner once a frame apart from any control
// tree. A drag begins in the second evaluation in a row with the button held, at the pointer's
// position then; a press of a single evaluation is no drag. Began and ended last one evaluation.
#include <cstdint>

struct cMouseDrag
{
    enum : uint32_t {
        kARMED = 1,    // the button was found held once
        kDRAGGING = 2,
        kBEGAN = 4,    // in this evaluation
        kENDED = 8,    // in this evaluation
    };

    float startX;
    float startY;
    float currentX;
    float currentY;
    uint32_t flags;

    void initialize();
    // One step: reads the left button (port 1) and the pointer.
    void evaluate();
};

// Steering a car with the mouse: not in this program, so its operations do nothing.
class cMouseDrive
{
public:
    static constexpr float wSteer = 200.0f;
    static constexpr float wSteerCenter = 16.0f;

    void hijack() {}
    void draw(float, float) {}
};
