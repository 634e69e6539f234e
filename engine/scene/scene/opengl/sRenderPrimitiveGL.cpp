// The drawPrimitive family of _sRender: the textures and the default shader of a poly-vertex
// type, then its vertices through the immediate-primitive emission of the GL layer. It lives
// here, beside loadTexture, because binding reads and writes the scene textures' coordinate sets.
#include <iterator>

#include "engine/database/opengl/sTexture.h"
#include "engine/render/gl/sPolyVertex.h"
#include "engine/render/gl/sRender.h"

namespace srenderprimitivegl {

struct PolyBinding
{
    unsigned long shaderDesc;
    bool twoTextures; // units 0 and 1 on sets 0 and 1; otherwise unit 0 alone
};

// By _sRender::PolyLayout.
const PolyBinding kPolyBindings[] = {
    {0x2, false},     // P: "s"
    {0x402, false},   // PC: "s_C"
    {0x10002, false}, // PT: "s_T"
    {0x10402, false}, // PCT: "s_C_T"
    {0x20002, true},  // PT2: "s_T2"
    {0x20402, true},  // PCT2: "s_C_T2"
};

} // namespace srenderprimitivegl

void _sRender::drawPoly(_sSceneState::PRIMITIVE_TYPE type, unsigned long count,
                        const void* vertices, PolyLayout layout, _sSerial::_sTexture* texture0,
                        _sSerial::_sTexture* texture1, const _sShader* shader)
{
    using namespace srenderprimitivegl;
    static_assert(std::size(kPolyBindings) == kPOLY_PCT2 + 1, "one row per poly-vertex type");
    if (!isPolyDrawable(type, count, vertices))
        return;
    const PolyBinding& binding = kPolyBindings[layout];

    _sSerial::_sTexture* const pair[2] = {texture0, texture1};
    unsigned char savedSet[2] = {};
    if (binding.twoTextures) {
        // Saved before either changes, since one texture may be on both units; each set index is
        // written just before its own unit binds, so that such a texture still gives unit 0
        // set 0. A null texture is no texture on its unit.
        for (unsigned unit = 0; unit < 2; ++unit)
            if (pair[unit])
                savedSet[unit] = pair[unit]->uvSetIndex;
        for (unsigned unit = 0; unit < 2; ++unit) {
            if (pair[unit])
                pair[unit]->uvSetIndex = static_cast<unsigned char>(unit);
            loadTexture(unit, pair[unit]);
        }
    } else {
        // Without a texture, loadTexture clears unit 0 when the cache holds one there (disabling
        // the target it was bound to), which is all the untextured layouts need.
        loadTexture(0, texture0);
    }
    // After the textures: binding the shader uploads the automatic constants, among them the
    // coordinate sets and transforms loadTexture has just written.
    if (shader)
        loadShader(shader, 0);
    else
        loadShader(binding.shaderDesc, 0);

    emitPolyVertices(type, count, vertices, layout);

    if (binding.twoTextures)
        for (unsigned unit = 0; unit < 2; ++unit)
            if (pair[unit])
                pair[unit]->uvSetIndex = savedSet[unit];
}

void _sRender::drawPrimitive(_sSceneState::PRIMITIVE_TYPE type, unsigned long count,
                             const _sPolyVertexP* vertices)
{
    drawPoly(type, count, vertices, kPOLY_P, nullptr, nullptr);
}

void _sRender::drawPrimitive(_sSceneState::PRIMITIVE_TYPE type, unsigned long count,
                             const _sPolyVertexPC* vertices)
{
    drawPoly(type, count, vertices, kPOLY_PC, nullptr, nullptr);
}

void _sRender::drawPrimitive(_sSceneState::PRIMITIVE_TYPE type, unsigned long count,
                             const _sPolyVertexPT* vertices, _sSerial::_sTexture* texture)
{
    drawPoly(type, count, vertices, kPOLY_PT, texture, nullptr);
}

void _sRender::drawPrimitive(_sSceneState::PRIMITIVE_TYPE type, unsigned long count,
                             const _sPolyVertexPCT* vertices, _sSerial::_sTexture* texture)
{
    drawPoly(type, count, vertices, kPOLY_PCT, texture, nullptr);
}

void _sRender::drawPrimitive(_sSceneState::PRIMITIVE_TYPE type, unsigned long count,
                             const _sPolyVertexPT2* vertices, _sSerial::_sTexture* texture0,
                             _sSerial::_sTexture* texture1)
{
    drawPoly(type, count, vertices, kPOLY_PT2, texture0, texture1);
}

void _sRender::drawPrimitive(_sSceneState::PRIMITIVE_TYPE type, unsigned long count,
                             const _sPolyVertexPT2* vertices,
                             _sSerial::_sTexture* const textures[2])
{
    drawPoly(type, count, vertices, kPOLY_PT2, textures ? textures[0] : nullptr,
             textures ? textures[1] : nullptr);
}

void _sRender::drawPrimitive(_sSceneState::PRIMITIVE_TYPE type, unsigned long count,
                             const _sPolyVertexPCT2* vertices, _sSerial::_sTexture* texture0,
                             _sSerial::_sTexture* texture1)
{
    drawPoly(type, count, vertices, kPOLY_PCT2, texture0, texture1);
}

void _sRender::drawPrimitive(_sSceneState::PRIMITIVE_TYPE type, unsigned long count,
                             const _sPolyVertexPCT2* vertices,
                             _sSerial::_sTexture* const textures[2])
{
    drawPoly(type, count, vertices, kPOLY_PCT2, textures ? textures[0] : nullptr,
             textures ? textures[1] : nullptr);
}

void _sRender::drawPrimitive(_sSceneState::PRIMITIVE_TYPE type, unsigned long count,
                             const _sPolyVertexPCT2* vertices, _sSerial::_sTexture* texture0,
                             _sSerial::_sTexture* texture1, const _sShader* shader)
{
    drawPoly(type, count, vertices, kPOLY_PCT2, texture0, texture1, shader);
}
