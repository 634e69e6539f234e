/*
 * Keeps a CPU-side vertex array and hands it to an engine primitive, either queued in a scene
 * manager or drawn at once. Callers fill the array, with appendQuad() laying out the quads, then
 * call flush() to copy the used part into the primitive, and then draw() or drawOnCallback().
 * intialize() has to come first: without a primitive, flush and both draws do nothing.
 */
#include "ui/race/particles/cPCTStrip.h"

#include <cstring>

#include "engine/database/sState.h"
#include "engine/render/gl/sRender.h"
#include "engine/scene/scene/sAttribute.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "render/cRenderer.h"
#include "render/shaders/cPrimitiveShaderPreset.h"
#include "render/shaders/cShaderGroup.h"

_sSerial::_sState* cPCTStrip::intialize(_sSerial::_sTexture* texture, uint32_t capacity)
{
    // Makes a repeated call start clean instead of leaking the previous primitive and state.
    destroy();
    vertices.assign(capacity, sPCTVertex{});
    primitive = new _sPrimitive();
    _sAttribute& a = primitive->attribute;
    a.pTexture = texture;
    a.ulMatrixMode = _sAttribute::kMATRIX_CAMERA;
    a.isAlphaBlend = false;
    a.isPunchThrough = true;
    a.BlendMode = _sAttribute::kBLEND_ALPHA;
    a.ulCullMode = _sAttribute::kCULL_NONE;
    a.ulVertexFormat = kVERTEX_FORMAT;
    vertexCount = 0;
    const cPrimitiveShaderPreset* preset = cRenderer::primitiveShaderPreset();
    state = preset != nullptr ? preset->createClonedState(kDEFAULT_SHADER) : nullptr;
    a.pState = state;
    return state;
}

void cPCTStrip::destroy()
{
    if (state != nullptr) {
        if (const cPrimitiveShaderPreset* preset = cRenderer::primitiveShaderPreset())
            preset->destroyClonedState(state);
        state = nullptr;
    }
    delete primitive;
    primitive = nullptr;
    vertices.clear();
    vertices.shrink_to_fit();
    vertexCount = 0;
}

_sAttribute* cPCTStrip::getAttribute()
{
    return primitive != nullptr ? &primitive->attribute : nullptr;
}

void cPCTStrip::flush(uint32_t n)
{
    if (primitive == nullptr)
        return;
    if (n > vertices.size())
        n = uint32_t(vertices.size());
    // Records the clamped count even if setup() then fails; draw() therefore checks the
    // primitive's vertex list as well.
    vertexCount = n;
    // The earlier vertices are let go first, so flushing 0 leaves nothing to draw.
    primitive->terminate();
    if (n == 0 || !primitive->setup(kTRIANGLE_STRIP, kVERTEX_FORMAT, n))
        return;
    std::memcpy(primitive->getVertexList(), vertices.data(), size_t(n) * sizeof(sPCTVertex));
}

void cPCTStrip::draw(uint32_t sceneManagerId)
{
    _sSceneManager* manager = _sSceneManager::get(sceneManagerId);
    if (vertexCount == 0 || primitive == nullptr || primitive->getVertexList() == nullptr
        || manager == nullptr || !manager->isBeginPacketList())
        return;
    manager->addPrimitive(primitive);
}

void cPCTStrip::drawOnCallback()
{
    if (primitive == nullptr || primitive->getVertexList() == nullptr
        || primitive->getVertexNumber() == 0)
        return;
    _sAttribute* a = &primitive->attribute;
    const _sSerial::_sState* s = a->pState;
    if (s != nullptr) {
        // The attribute is current only while the callback runs and is reset to null straight
        // after, so the callback must not count on it later.
        cShaderGroup::setCurrentAttribute(a);
        if (s->preDrawCallback != nullptr)
            s->preDrawCallback(s->preDrawArgument);
        cShaderGroup::setCurrentAttribute(nullptr);
    } else {
        // Without a state the attribute is applied directly: alpha writes are masked off and the
        // colour bytes are scaled to 0 to 1, 255 becoming 1.0.
        _sRender::setColorMask(true, true, true, false);
        const _sSerial::_sColor8& c = a->Color;
        _sRender::setMaterialColor(
            {c.getR() / 255.0f, c.getG() / 255.0f, c.getB() / 255.0f, c.getA() / 255.0f});
        a->exec();
    }
    _sRender::drawVerticesUP(_sSceneState::PRIMITIVE_TYPE(primitive->getPrimitiveType()),
                             primitive->getVertexNumber(), primitive->getVertexList(),
                             a->ulVertexFormat);
}

uint32_t cPCTStrip::appendQuad(sPCTVertex* out, uint32_t count, const sPCTVertex corners[4])
{
    // With 4 vertices written, slot 4 repeats slot 3, slot 5 takes corner 0, and slots 6 to 9 take
    // the corners, giving 10. The four triangles across the join have no area, and the count stays
    // even, so each quad starts with the same winding.
    if (count != 0) {
        out[count] = out[count - 1];
        out[count + 1] = corners[0];
        count += 2;
    }
    for (int i = 0; i < 4; ++i)
        out[count + uint32_t(i)] = corners[i];
    return count + 4;
}
