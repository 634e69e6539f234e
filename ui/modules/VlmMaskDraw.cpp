/*
 * Draws single quads from records filled in earlier, with one texture or with a second one as a
 * mask, and provides the shader that the masked form uses. VlmFillMaskedQuad prepares a
 * two-texture record and the mask callback later turns it into vertices. Both callbacks change
 * settings on the texture objects for the length of one draw and put them back afterwards.
 * VlmRegisterMaskShader has to succeed before VlmMaskShader can find the shader it registers.
 */
#include "ui/modules/VlmMaskDraw.h"

#include <cstdio>
#include <cstring>

#include "engine/database/opengl/sTexture.h"
#include "engine/render/gl/sPolyVertex.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sSceneState.h"
#include "engine/render/gl/sShaderManager.h"
#include "engine/scene/math/sColor8.h"
#include "engine/scene/scene/sAttribute.h"

namespace {

float wordFloat(uint32_t word)
{
    // The bits are copied, not converted; memcpy does this without breaking the aliasing rules.
    float f;
    std::memcpy(&f, &word, sizeof f);
    return f;
}

uint32_t floatWord(float f)
{
    uint32_t word;
    std::memcpy(&word, &f, sizeof word);
    return word;
}

void colourBytes(uint32_t argb, uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& a)
{
    // The narrowing casts keep the low eight bits of each shift: 0x80FF4020 gives alpha 128, red
    // 255, green 64 and blue 32.
    a = uint8_t(argb >> 24);
    r = uint8_t(argb >> 16);
    g = uint8_t(argb >> 8);
    b = uint8_t(argb);
}

// The record's primitive type when the engine draws it; strips otherwise.
_sSceneState::PRIMITIVE_TYPE drawnType(int32_t type)
{
    if (type < 0 || type > int32_t(_sSceneState::kPRIMITIVE_LINE_LOOP))
        return _sSceneState::kPRIMITIVE_TRIANGLE_STRIP;
    return _sSceneState::PRIMITIVE_TYPE(type);
}

void applyAttribute(const _sAttribute* attribute)
{
    // Without an attribute the material colour and render state stay as the previous draw left
    // them.
    if (!attribute)
        return;
    _sRender::setMaterialColor(attribute->Color.toVector4d());
    attribute->exec();
}

constexpr char kMASK_SHADER[] = "alpha_mask_C_T2";
constexpr char kMASK_PIXEL_PROGRAM[] = "am_ps_C_T2";
constexpr char kMASK_SOURCE[] = "./data/Shader/%s";
constexpr char kMASK_SOURCE_FILE[] = "alpha_mask_ps_C_T2.cg";

} // namespace

_sShader* VlmMaskShader()
{
    // The shader is looked up by name at each call, so one registered later is picked up without
    // any further step.
    _sShaderManager* manager = _sSceneState::pShaderManager;
    return manager ? manager->getShaderByName(kMASK_SHADER) : nullptr;
}

bool VlmRegisterMaskShader()
{
    _sShaderManager* manager = _sSceneState::pShaderManager;
    if (!manager)
        return false;
    // This makes a repeated call cheap and keeps it from adding the programs a second time.
    if (manager->getShaderByName(kMASK_SHADER))
        return true;
    char source[512];
    char includeDir[512];
    const int s = std::snprintf(source, sizeof source, kMASK_SOURCE, kMASK_SOURCE_FILE);
    const int i = std::snprintf(includeDir, sizeof includeDir, "%s/shader/Cg/inc/",
                                _sShaderManager::getShaderFilePath());
    // snprintf returns the length it wanted to write, so a result as large as the buffer means a
    // path that was cut short, and such a path is not used.
    if (s < 0 || s >= int(sizeof source) || i < 0 || i >= int(sizeof includeDir))
        return false;
    // The manager's lists are not const, but are only read.
    const char** includes = const_cast<const char**>(_sShaderManager::aDefaultInclude);
    const char* cached = nullptr;
    unsigned long cachedSize = 0;
    bool registered = false;
    // An entry of size 0 counts as a miss and leads to the compile below.
    if (manager->searchCompileShader(source, &cached, &cachedSize, includeDir, includes)
        && cachedSize != 0)
        registered = manager->addPixelShaderFromCompiledCode(kMASK_PIXEL_PROGRAM, cached);
    // The buffer is released only after the manager has taken the code from it; on a miss the
    // pointer may still be null, which delete[] accepts.
    delete[] cached;
    if (!registered) {
        const char* compiled = nullptr;
        unsigned long compiledLength = 0;
        registered = manager->addPixelShader(kMASK_PIXEL_PROGRAM, source,
                                             manager->getPixelShaderMacro(), includeDir, includes,
                                             CG_PROFILE_UNKNOWN, &compiled, &compiledLength);
        if (registered)
            // A cache that cannot be written only costs the next start a compile.
            manager->writeCompileShaderCode(source, compiled);
        delete[] compiled;
    }
    // The pixel program has to be registered first, because the shader is put together from the
    // two programs by name.
    return registered && manager->addShader(kMASK_SHADER, "vs_C_T2", kMASK_PIXEL_PROGRAM);
}

void primitive_draw_momentum_callback_normal(void* data)
{
    auto* record = static_cast<PrimitiveDrawCallbackDataTex1*>(data);
    if (!record)
        return;
    applyAttribute(record->attribute);
    _sSerial::_sTexture* texture = record->texture;
    uint8_t savedU = 0, savedV = 0;
    if (texture) {
        // The texture may be used by other draws with other wrap modes, so its own are saved here
        // and put back after the draw.
        savedU = texture->wrapU;
        savedV = texture->wrapV;
        texture->wrapU = record->wrapU;
        texture->wrapV = record->wrapV;
        // The reset flag is raised along with each change of the wrap modes, here and again when
        // they are restored.
        texture->resetParameter = 1;
    }
    _sPolyVertexPCT v[4];
    for (uint32_t k = 0; k < 4; ++k) {
        const uint32_t* w = record->vertex[k];
        v[k].x = wordFloat(w[0]);
        v[k].y = wordFloat(w[1]);
        v[k].z = wordFloat(w[2]);
        colourBytes(w[3], v[k].r, v[k].g, v[k].b, v[k].a);
        v[k].u = wordFloat(w[4]);
        v[k].v = wordFloat(w[5]);
    }
    _sRender::drawPrimitive(drawnType(record->type), 4, v, texture);
    if (texture) {
        texture->wrapU = savedU;
        texture->wrapV = savedV;
        texture->resetParameter = 1;
    }
}

void primitive_draw_momentum_callback_mask(void* data)
{
    auto* record = static_cast<PrimitiveDrawCallbackDataTex2*>(data);
    if (!record)
        return;
    applyAttribute(record->attribute);
    _sSerial::_sTexture* t0 = record->texture0;
    _sSerial::_sTexture* t1 = record->texture1;
    uint8_t saved[2][3] = {};
    _sSerial::_sTexture* const units[2] = {t0, t1};
    const uint8_t wraps[2][2] = {{record->wrapU0, record->wrapV0}, {record->wrapU1, record->wrapV1}};
    // Unit 0 is the layer's texture and unit 1 the mask. A missing one is passed over here and in
    // the restoring loop, so its saved values are never used.
    for (uint32_t i = 0; i < 2; ++i) {
        if (!units[i])
            continue;
        saved[i][0] = units[i]->uvSetIndex;
        saved[i][1] = units[i]->wrapU;
        saved[i][2] = units[i]->wrapV;
        // Each texture is tied to the coordinate set of its own unit; the old index is restored
        // together with the wrap modes.
        units[i]->uvSetIndex = uint8_t(i);
        units[i]->wrapU = wraps[i][0];
        units[i]->wrapV = wraps[i][1];
        units[i]->resetParameter = 1;
    }
    // The layer's coordinates feed unit 0 and the mask's unit 1; this vertex type hands its
    // second pair to unit 0, so the pairs are stored the other way round.
    _sPolyVertexPCT2 v[4];
    for (uint32_t k = 0; k < 4; ++k) {
        const uint32_t* w = record->vertex[k];
        v[k].x = wordFloat(w[0]);
        v[k].y = wordFloat(w[1]);
        v[k].z = wordFloat(w[2]);
        colourBytes(w[3], v[k].r, v[k].g, v[k].b, v[k].a);
        v[k].u1 = wordFloat(w[4]);
        v[k].v1 = wordFloat(w[5]);
        v[k].u0 = wordFloat(w[6]);
        v[k].v0 = wordFloat(w[7]);
    }
    _sRender::drawPrimitive(drawnType(record->type), 4, v, t0, t1, VlmMaskShader());
    for (uint32_t i = 0; i < 2; ++i) {
        if (!units[i])
            continue;
        units[i]->uvSetIndex = saved[i][0];
        units[i]->wrapU = saved[i][1];
        units[i]->wrapV = saved[i][2];
        units[i]->resetParameter = 1;
    }
}

void VlmFillMaskedQuad(PrimitiveDrawCallbackDataTex2& record, const VlmMaskInfo& mask,
                       const _sSerial::_sMatrix34& quadMatrix, const uint32_t* quadCorners,
                       int32_t cellWidth, int32_t cellHeight, uint32_t colour)
{
    // The inverse takes positions back to the quad's own space, where its sides lie along the axes
    // and distances are in cell units. A turned or scaled quad then needs no special case.
    _sSerial::_sMatrix34 inverse;
    inverse.setInverse(quadMatrix);
    const uint32_t* first = quadCorners;
    // Corners are six words apart, so these are the top right and bottom left corners; the fourth
    // is not needed for the two slopes.
    const uint32_t* second = quadCorners + 6;
    const uint32_t* third = quadCorners + 12;
    const _sSerial::_sVector3d f =
        inverse.transformPoint({wordFloat(first[0]), wordFloat(first[1]), wordFloat(first[2])});
    // A cell size of 0 is replaced by 1 to keep the divisions below defined.
    const float cw = cellWidth ? float(cellWidth) : 1.0f;
    const float ch = cellHeight ? float(cellHeight) : 1.0f;
    const float u0 = wordFloat(first[4]);
    const float v0 = wordFloat(first[5]);
    // These are texture steps per unit of the quad. With u from 0 to 0.5 over a cell 64 wide, a
    // mask corner 32 units right of the quad's top left corner gets u 0.25.
    const float du = (wordFloat(second[4]) - u0) / cw;
    // Y grows upwards while v grows downwards, hence the reversed difference. With v from 0 to 1
    // over a height of 50, dv is -0.02, and a corner 25 units lower gets 0 + -25 * -0.02 = 0.5.
    const float dv = (v0 - wordFloat(third[5])) / ch;
    for (uint32_t k = 0; k < 4; ++k) {
        const uint32_t* m = mask.corner[k];
        const _sSerial::_sVector3d p =
            inverse.transformPoint({wordFloat(m[0]), wordFloat(m[1]), wordFloat(m[2])});
        // All eight words are copied first and words 3 to 5 are then overwritten. Position and the
        // last pair, the mask's own coordinates for unit 1, stay as the mask has them.
        std::memcpy(record.vertex[k], m, sizeof record.vertex[k]);
        record.vertex[k][3] = colour;
        // Mask corners outside the quad give coordinates beyond the cell's range; they are not
        // clamped here.
        record.vertex[k][4] = floatWord(u0 + (p.x - f.x) * du);
        record.vertex[k][5] = floatWord(v0 + (p.y - f.y) * dv);
    }
}
