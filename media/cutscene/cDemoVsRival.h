#pragma once
// The versus title strip before a story battle: a 48-pixel row of the database's versus texture,
// chosen by the rival, slides in from the left while fading in (15 frames), stays (120) and fades
// out (30). The owner updates and draws it each frame and deletes it at state 4.
#include <cstdint>

#include "app/cActionParam.h"

class cDemoVsRival
{
public:
    static constexpr float xStart = -256.0f;
    static constexpr float xEnd = 64.0f;
    static constexpr uint32_t colStart = 0x00FFFFFFu;
    static constexpr uint32_t colEnd = 0xFFFFFFFFu;
    static constexpr float kROW_PIXELS = 48.0f;
    static constexpr int32_t kSLIDE_FRAMES = 15;
    static constexpr int32_t kHOLD_FRAMES = 120;
    static constexpr int32_t kFADE_FRAMES = 30;
    static constexpr int32_t kDONE = 4;

    struct Quad
    {
        float x0, y0, x1, y1;
        float v0, v1;
    };

    int32_t state = 0;
    cActFloatLinear* pX = nullptr;
    cActFloatLinear x;
    float y = 0.0f;
    cActColor8Linear* pColor = nullptr;
    cActColor8Linear color;
    int32_t row = 0;

    // y from the language (24 in English play, else windowHeight - 72) and the rival's row.
    cDemoVsRival(int32_t versusNameIndex, float windowHeight);
    virtual ~cDemoVsRival() = default;

    void update();
    void draw() const;
    bool isDone() const { return state == kDONE; }
    // The strip's rectangle and rows for a texture of the given size.
    Quad quad(float textureWidth, float textureHeight) const;

    static bool finished(const cActFloatLinear& a);
    static bool finished(const cActColor8Linear& a);
};
