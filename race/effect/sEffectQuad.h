#pragma once
// One screen-space textured quad of the race's 2D effects, and where such quads go: the
// immediate primitive drawer into the 2D screen's scene manager, or a sink a test installs to
// record them.
#include <cstdint>

namespace _sSerial {
class _sTexture;
}

struct sEffectQuad
{
    uint16_t sortGroup = 0;
    uint32_t blendMode = 0; // 0 alpha blending, 1 additive
    _sSerial::_sTexture* texture = nullptr;
    int32_t alpha = 0; // 0..254
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f; // corners: top-left, bottom-right
    float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;
};

class iEffectQuadSink
{
public:
    virtual ~iEffectQuadSink() = default;
    virtual void quad(const sEffectQuad& q) = 0;
};

// Null: quads go to the primitive drawer (skipped without one). Main thread only.
extern iEffectQuadSink* g_pEffectQuadSink;

// Hands the quad to the sink, or draws it into scene manager 4: primitive type 5, alpha
// blending on, white with the quad's alpha, vertices top-left, top-right, bottom-left,
// bottom-right at depth 0.5.
void drawEffectQuad(const sEffectQuad& q);

// An alpha limited to 0..254, as the quads take it.
inline int32_t clampEffectAlpha(int32_t alpha)
{
    return alpha < 0 ? 0 : (alpha > 254 ? 254 : alpha);
}
