#pragma once
// The alpha mask and the draw-callback records of the quad drawers that go through it. The mask
// is one record for the whole program: a mask module fills it when it draws, the game's layout
// objects clear its set byte when they update, and every drawer after the mask module in a frame
// may draw through it. The records are kept by their modules and read by the callbacks in the
// scene manager's draw phase of the next frame.
#include <cstdint>

#include "engine/scene/math/sMatrix34.h"

class _sAttribute;
class _sPrimitive;
class _sShader;
namespace _sSerial {
class _sTexture;
}

// The program's alpha mask: four corners of eight words (x, y, z, colour, u, v, u, v; colour
// white, the UV pair repeated), its texture and the texture's two wrap modes.
struct VlmMaskInfo
{
    uint8_t maskSet = 0;
    _sSerial::_sTexture* texture = nullptr;
    uint32_t corner[4][8] = {};
    uint8_t wrapU = 0, wrapV = 0;
};

// One-texture record: four corners of six words (x, y, z, colour, u, v), the texture, the
// render attribute and the texture's wrap modes while drawn.
struct PrimitiveDrawCallbackDataTex1
{
    int32_t type = 0;
    uint32_t vertex[4][6] = {};
    _sSerial::_sTexture* texture = nullptr;
    const _sAttribute* attribute = nullptr;
    uint8_t wrapU = 0, wrapV = 0;
};

// Two-texture record: four corners of eight words (x, y, z, colour, u and v of unit 0, u and v
// of unit 1), the textures of units 0 and 1 (the mask), the render attribute and four wrap modes.
struct PrimitiveDrawCallbackDataTex2
{
    int32_t type = 0;
    uint32_t vertex[4][8] = {};
    _sSerial::_sTexture* texture0 = nullptr;
    _sSerial::_sTexture* texture1 = nullptr;
    const _sAttribute* attribute = nullptr;
    uint8_t wrapU0 = 0, wrapV0 = 0, wrapU1 = 0, wrapV1 = 0;
};

// The mask's shader "alpha_mask_C_T2" (the layer's texel times the vertex colour, its alpha
// times the mask's): the shader manager's, null without a manager or without the shader.
// Masked drawers draw unmasked while it is missing.
_sShader* VlmMaskShader();
// Registers the mask's shader once a manager lacks it: the pixel program "am_ps_C_T2" from the
// cache beside "./data/Shader/alpha_mask_ps_C_T2.cg" or compiled from that source (then cached),
// with the vertex program "vs_C_T2". False when it stays missing.
bool VlmRegisterMaskShader();

// The scene-manager callbacks over the records above.
void primitive_draw_momentum_callback_mask(void* record);
void primitive_draw_momentum_callback_normal(void* record);

// Fills a two-texture record that draws the mask's quad with a quad's texture through the mask:
// the quad's first three written corners (top left, top right, bottom left; six words each,
// the primitive's format) and its cell size give the texture coordinates over the mask corners,
// taken back through the inverse of the quad's matrix. The colour of every corner is colour
// (0xAARRGGBB). Textures, attribute and wrap modes are the caller's.
void VlmFillMaskedQuad(PrimitiveDrawCallbackDataTex2& record, const VlmMaskInfo& mask,
                       const _sSerial::_sMatrix34& quadMatrix, const uint32_t* quadCorners,
                       int32_t cellWidth, int32_t cellHeight, uint32_t colour);
