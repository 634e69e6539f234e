#pragma once
// A sprite on a scene database's first texture, drawn in pieces as screen rectangles over the
// layouts: the selection screens' button guide (the dialog template) and the online race's
// waiting banner. The screen owns one, loads it on create, draws the pieces its state shows each
// frame and releases it on exit.
//
//     guide.load();
//     onDraw: guide.draw(848, 123, 512, 64, 0.0f, 0.0f, 1.0f, 0.5f);
//     onExit: guide.release();
#include <cstdint>

#include "engine/scene/scene/sAttribute.h"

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

    // The scene and the sprite; a missing scene leaves the sprite untextured.
    void load(const char* scenePath = kTEMPLATE);
    void release();
    // Queues the piece (u0, v0)-(u1, v1) of the template's texture at the rectangle, blended at
    // full alpha. Nothing before load.
    void draw(int32_t x, int32_t y, int32_t width, int32_t height, float u0, float v0, float u1,
              float v1);
    // The same piece tinted grey (grey, grey, grey), blended in mode at alpha.
    void draw(int32_t x, int32_t y, int32_t width, int32_t height, float u0, float v0, float u1,
              float v1, uint8_t grey, _sAttribute::BlendModeType mode, uint8_t alpha);
};
