/*
 * Collects the corners, texture coordinates, colour and blending of one rectangle, and turns them
 * into a four-vertex triangle strip when draw runs. rect and uv fill separate parts of the same
 * corner array, so their order does not matter. draw copies the array into the primitive, queues
 * it and resets most of the settings.
 */
#include "app/cSimpleSprite.h"

#include <algorithm>
#include <cstring>

#include "engine/render/gl/sSceneState.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"

cSimpleSprite::cSimpleSprite() : primitive(new _sPrimitive) {}

cSimpleSprite::~cSimpleSprite()
{
    delete primitive;
}

void cSimpleSprite::rect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    // In 64 bits: a far edge past the int range is still placed where it belongs.
    const float left = float(x), top = float(y);
    const float right = float(int64_t(x) + width), bottom = float(int64_t(y) + height);
    const float xs[4] = {left, left, right, right};
    const float ys[4] = {top, bottom, top, bottom};
    for (int i = 0; i < 4; ++i) {
        corners[i].x = xs[i];
        corners[i].y = ys[i];
        // The depth is copied here, so it has to be set before rect; a later change does not reach
        // the corners until rect runs again.
        corners[i].z = depth;
    }
}

void cSimpleSprite::uv(float left, float top, float right, float bottom)
{
    const float us[4] = {left, left, right, right};
    const float vs[4] = {top, bottom, top, bottom};
    for (int i = 0; i < 4; ++i) {
        corners[i].u = us[i];
        corners[i].v = vs[i];
    }
}

void cSimpleSprite::uv()
{
    uv(0.0f, 0.0f, 1.0f, 1.0f);
}

void cSimpleSprite::blendmode(bool on, _sAttribute::BlendModeType mode, uint8_t alphaValue)
{
    blend = on;
    if (on) {
        blendMode = mode;
        alpha = alphaValue;
    } else {
        alpha = 255;
    }
}

void cSimpleSprite::color(uint8_t redValue, uint8_t greenValue, uint8_t blueValue)
{
    red = redValue;
    green = greenValue;
    blue = blueValue;
}

void cSimpleSprite::draw()
{
    static_assert(sizeof corners == 80, "four vertices of position and texture coordinates");
    // A fresh attribute each draw, so that nothing of the previous draw (its texture, group or
    // blend mode) stays on the primitive.
    primitive->attribute.initialize();
    if (primitive->setup(_sSceneState::kPRIMITIVE_TRIANGLE_STRIP,
                         _sPrimitive::kFORMAT_POSITION | _sPrimitive::kFORMAT_TEXCOORD0, 4)) {
        _sAttribute& a = primitive->attribute;
        a.ulMatrixMode = _sAttribute::kMATRIX_2D_SCREEN;
        // Clamped before the cast: group 70000 becomes 65535, where the cast alone would wrap it
        // to 4464.
        if (sortGroup >= 0)
            a.usSortGroup = uint16_t(std::min<int32_t>(sortGroup, UINT16_MAX));
        a.ulCullMode = _sAttribute::kCULL_NONE;
        a.isAlphaBlend = blend;
        a.Color = _sSerial::_sColor8{red, green, blue, alpha};
        if (blend)
            a.BlendMode = blendMode;
        if (texture)
            a.pTexture = texture;
        // One plain copy works because Vertex lists position and then texture coordinates, as the
        // format does: 4 vertices of 5 floats make the 80 bytes asserted above.
        std::memcpy(primitive->getVertexList(), corners, sizeof corners);
        if (_sSceneManager* manager = _sSceneManager::get(kSCENE_MANAGER))
            manager->addPrimitive(primitive);
        // Queued or not, the vertices are this frame's; the next draw takes new room.
        primitive->terminate();
    }

    // Reset even when nothing was queued. The corners are kept, so drawing again without rect
    // repeats the rectangle at its old z, although depth is 0 by then.
    texture = nullptr;
    sortGroup = -1;
    depth = 0.0f;
    blend = false;
    red = green = blue = 255;
}
