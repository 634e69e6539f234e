#pragma once
// The button guide of the selection screens: pieces of the dialog template's first texture drawn
// as screen rectangles over the layouts while the player chooses. The screen owns one, loads it
// on create, draws the pieces its state shows each frame and releases it on exit.
//
//     guide.load();
//     onDraw: guide.draw(848, 123, 512, 64, 0.0f, 0.0f, 1.0f, 0.5f);
//     onExit: guide.release();
#include <cstdint>

class cSimpleSprite;
namespace _sSerial {
class _sSceneDatabase;
} // namespace _sSerial

class cGuideSprite
{
public:
    static constexpr const char* kTEMPLATE = "./data/SPRITEBG/Common_inst_dialog_temp_m.efo";

    _sSerial::_sSceneDatabase* scene = nullptr; // owned
    cSimpleSprite* sprite = nullptr;            // owned

    cGuideSprite() = default;
    ~cGuideSprite();
    cGuideSprite(const cGuideSprite&) = delete;
    cGuideSprite& operator=(const cGuideSprite&) = delete;

    // The template and the sprite; a missing template leaves the sprite untextured.
    void load();
    void release();
    // Queues the piece (u0, v0)-(u1, v1) of the template's texture at the rectangle, blended at
    // full alpha. Nothing before load.
    void draw(int32_t x, int32_t y, int32_t width, int32_t height, float u0, float v0, float u1,
              float v1);
};
