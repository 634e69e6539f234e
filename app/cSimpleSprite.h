#pragma once
// A textured screen rectangle with a primitive of its own: set its corners, texture coordinates,
// colour and blending, then draw queues it into scene manager 4 for the next frame. Each draw
// consumes the settings: afterwards the sprite is white, untextured and unblended again, with
// group -1 and depth 0 (the alpha stays). Main thread, update phase only.
#include <cstdint>

#include "engine/scene/scene/sAttribute.h"

class _sPrimitive;
namespace _sSerial {
class _sTexture;
}

class cSimpleSprite
{
public:
    // The scene manager every sprite is queued into.
    static constexpr uint32_t kSCENE_MANAGER = 4;

    struct Vertex
    {
        float x, y, z, u, v;
    };

    _sPrimitive* primitive;
    // In triangle-strip order: top-left, bottom-left, top-right, bottom-right.
    Vertex corners[4] = {};
    _sSerial::_sTexture* texture = nullptr; // not owned
    int32_t sortGroup = -1;                 // -1 keeps the attribute's default group
    float depth = 0.0f;                     // z of all four corners, taken by rect
    bool blend = false;
    uint8_t alpha = 255;
    uint8_t red = 255;
    uint8_t blue = 255;
    uint8_t green = 255;
    _sAttribute::BlendModeType blendMode = _sAttribute::kBLEND_ALPHA; // used when blend is set

    cSimpleSprite();
    ~cSimpleSprite();
    cSimpleSprite(const cSimpleSprite&) = delete;
    cSimpleSprite& operator=(const cSimpleSprite&) = delete;

    void rect(int32_t x, int32_t y, int32_t width, int32_t height);
    void uv(float left, float top, float right, float bottom);
    // The whole texture: (0, 0) top-left to (1, 1) bottom-right.
    void uv();
    // Off: no blending and alpha 255 again.
    void blendmode(bool on, _sAttribute::BlendModeType mode, uint8_t alphaValue);
    void color(uint8_t redValue, uint8_t greenValue, uint8_t blueValue);
    // Queues the sprite, then resets it for the next draw. Nothing is queued when the work
    // buffer has no room for its four vertices (the engine's overflow flag tells) or scene
    // manager 4 does not exist.
    void draw();
};
