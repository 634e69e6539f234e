/*
 * Keeps the strip, cloned shader state and counters shared by the particle kinds, and supplies
 * projection and colour arithmetic. createStrip pairs the strip with a state, validVertexNumber
 * then gates upload and drawing, and destroy releases the strip and state and zeroes the counters.
 */
#include "ui/race/particles/iParticles.h"

#include "engine/scene/scene/sAttribute.h"
#include "render/cRenderer.h"
#include "render/shaders/cPrimitiveShaderPreset.h"

void iParticles::destroy()
{
    strip.destroy();
    // The kind's own state; the strip frees only its default one.
    if (state != nullptr) {
        if (const cPrimitiveShaderPreset* preset = cRenderer::primitiveShaderPreset())
            preset->destroyClonedState(state);
        state = nullptr;
    }
    maxParticleNumber = particleNumber = seedNumber = streamCursor = validVertexNumber = 0;
}

void iParticles::createStrip(_sSerial::_sTexture* texture, uint32_t capacity, uint32_t shader)
{
    strip.intialize(texture, capacity);
    // The kind's own preset replaces the strip's default one in the attribute (the strip still
    // owns and frees its default; this kind frees its own in destroy).
    _sAttribute* a = strip.getAttribute();
    const cPrimitiveShaderPreset* preset = cRenderer::primitiveShaderPreset();
    // A repeated call frees the previous clone before state is overwritten.
    if (state != nullptr && preset != nullptr)
        preset->destroyClonedState(state);
    state = preset != nullptr ? preset->createClonedState(shader) : nullptr;
    if (a != nullptr)
        a->pState = state;
}

void iParticles::drawOnCallback()
{
    if (validVertexNumber != 0)
        strip.drawOnCallback();
}

void iParticles::draw(uint32_t sceneManagerId)
{
    if (validVertexNumber != 0)
        strip.draw(sceneManagerId);
}

void iParticles::reflush()
{
    if (validVertexNumber != 0)
        strip.flush(validVertexNumber);
}

void iParticles::getScreenPosition(const _sSerial::_sVector3d& p, float depthBlend,
                                   const _sSerial::_sMatrix44& M, const _sSerial::_sMatrix44& P,
                                   float W, float H, _sSerial::_sVector3d& out)
{
    const auto row = [&](int r) {
        return M.m[r][0] * p.x + M.m[r][1] * p.y + M.m[r][2] * p.z + M.m[r][3];
    };
    const float w = 1.0f / row(3);
    // Projected x from -1 to 1 maps to 0 to W, so 0 on a 1280 wide view gives 640; y is flipped.
    out.x = (row(0) * w * W + W) * 0.5f;
    out.y = (H - row(1) * w * H) * 0.5f;
    const float z = (row(2) + P.m[2][3] * -0.5f) * w;
    out.z = z + (1.0f - z) * depthBlend;
}

uint32_t iParticles::blendColor(uint32_t a, uint32_t b, uint32_t t)
{
    t &= 0xFF;
    // Red and blue share one multiplication: the weights sum to 255, so blue peaks at 65025 and
    // cannot carry into red. With t = 128, channels of 200 and 100 give 38300 >> 8 = 149.
    const uint32_t rb = ((t * (a & 0xFF00FF) + (255 - t) * (b & 0xFF00FF)) >> 8) & 0xFF00FF;
    const uint32_t g = ((t * (a & 0xFF00) + (255 - t) * (b & 0xFF00)) >> 8) & 0xFF00;
    return 0xFF000000u | rb | g;
}
