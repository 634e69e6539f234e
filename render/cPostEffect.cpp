// The post effects: each drawing operation makes its shader current, binds the textures to the
// units its sampler names were given, uploads its constants and draws the full-screen quad.
#include "render/cPostEffect.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/database/opengl/sTexture.h"
#include "engine/render/gl/glh_helper.h"
#include "engine/render/gl/sPixelShader.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sSceneFrameBuffer.h"
#include "engine/render/gl/sSceneState.h"
#include "engine/render/gl/sShader.h"
#include "engine/render/gl/sShaderConstantTable.h"
#include "engine/render/gl/sShaderManager.h"
#include "engine/render/gl/sVertexShader.h"
#include "render/cRenderer.h"
#include "render/shaders/cShaderUtility.h"

using _sSerial::_sTexture;

namespace {

constexpr unsigned long kDESC_PT = 33; // position, texture coordinates
constexpr unsigned long kDESC_P = 1;

// The position in this table is the bit number in a combiner's flags word, from bit 0 for the wet
// effect to bit 6 for the 2.5D blur. Reordering the names changes what the numbers in kCombiners
// switch on.
const char* const kCombinerDefinition[cPostEffect::kCOMBINER_BITS] = {
    "CV_ENABLE_APPLY_WET_EFFECT",   "CV_ENABLE_COMBINE_GLARE",    "CV_ENABLE_COMBINE_SPECULAR",
    "CV_ENABLE_COMBINE_SHADE",      "CV_ENABLE_CONTROL_GAMMA",    "CV_ENABLE_APPLY_SEPIA_EFFECT",
    "CV_ENABLE_2DOT5D_BLUR",
};

struct CombinerRow
{
    const char* name;
    // A sum of bits of kCombinerDefinition: 10 is 2 + 8, glare and shade; 52 is 4 + 16 + 32,
    // specular, gamma and sepia. It is also the key under which combine finds the shader.
    uint32_t flags;
};
// Table indices 9 to 17.
const CombinerRow kCombiners[9] = {
    {"combiner", 0},     {"combinerGC", 10},  {"combinerWG", 3},
    {"combinerRM", 20},  {"combinerM", 16},   {"combinerGCS", 42},
    {"combinerWGS", 35}, {"combinerRMS", 52}, {"combinerMS", 48},
};

// The rows give the file before the program, while createShader takes the program before the file;
// initialize swaps them, so keep the row order when adding one. A row declared vd_P has to be
// drawn with untextured quads.
struct ShaderRow
{
    uint32_t id;
    const char* name;
    const char* declaration;
    const char* vertexFile;
    const char* vertexProgram;
    const char* pixelFile;
    const char* pixelProgram;
};
const ShaderRow kShaders[] = {
    {cPostEffect::kMORPH_IMAGE, "morphImage", "vd_PT", "./data/Shader/morphImage_v.fx",
     "morphImage_vs", "./data/Shader/morphImage_p.fx", "morphImage_ps"},
    {cPostEffect::kSPECULAR_COMBINER, "specularCombiner", "vd_PT", "./data/Shader/combiner_v.fx",
     "vSpecularCombiner", "./data/Shader/specularCombiner_p.fx", "pSpecularCombiner"},
    {cPostEffect::kGLARE_SAMPLER, "glareSampler", "vd_PT", "./data/Shader/glareSampler_v.fx",
     "vGlareSampler", "./data/Shader/glareSampler_p.fx", "pGlareSampler"},
    {cPostEffect::kGLARE_GENERATOR, "glareGenerator", "vd_PT", "./data/Shader/glareGenerator_v.fx",
     "vGlareGenerator", "./data/Shader/glareGenerator_p.fx", "pGlareGenerator"},
    {cPostEffect::kGLARE_FINALIZER, "glareFinalizer", "vd_PT", "./data/Shader/glareFinalizer_v.fx",
     "vGlareFinalizer", "./data/Shader/glareFinalizer_p.fx", "pGlareFinalizer"},
    {cPostEffect::kSUN, "sun", "vd_P", "./data/Shader/sun_v.fx", "vSun", "./data/Shader/sun_p.fx",
     "pSun"},
    {cPostEffect::kDOF, "dof", "vd_PT", "./data/Shader/dof_v.fx", "vDOF", "./data/Shader/dof_p.fx",
     "pDOF"},
    {cPostEffect::kBLUR, "blur", "vd_PT", "./data/Shader/blur_v.fx", "vBlur",
     "./data/Shader/blur_p.fx", "pBlur"},
    {cPostEffect::kFILL, "fill", "vd_P", "./data/Shader/sun_v.fx", "vFill",
     "./data/Shader/fill_p.fx", "pFill"},
    {cPostEffect::kSTRETCH_FRAME_BUFFER, "stretchFrameBuffer", "vd_PT",
     "./data/Shader/stretchFrameBuffer_v.fx", "vStretchFrameBuffer",
     "./data/Shader/stretchFrameBuffer_p.fx", "pStretchFrameBuffer"},
    {cPostEffect::kDEPTH_COVERAGE, "depthConverage", "vd_PT", "./data/Shader/depthConverage_v.fx",
     "vDepthConverage", "./data/Shader/depthConverage_p.fx", "pDepthConverage"},
};

struct QuadVertex
{
    float x, y, z, u, v;
};

// The vertex layout must match the declaration of the current shader: five floats a corner for
// vd_PT, three for vd_P.
void drawQuad(const QuadVertex (&quad)[4], bool textured)
{
    if (textured) {
        _sRender::drawVerticesUP(_sSceneState::kPRIMITIVE_QUADS, 4, quad, kDESC_PT);
        return;
    }
    // Repacked as bare positions because the description without texture coordinates has no room
    // for u and v between the corners.
    const float positions[4][3] = {{quad[0].x, quad[0].y, 0.0f},
                                   {quad[1].x, quad[1].y, 0.0f},
                                   {quad[2].x, quad[2].y, 0.0f},
                                   {quad[3].x, quad[3].y, 0.0f}};
    _sRender::drawVerticesUP(_sSceneState::kPRIMITIVE_QUADS, 4, positions, kDESC_P);
}

// The full-screen quad moved by (x, y) with the given texture coordinates.
void drawMovedQuad(float x, float y, float u0, float v0, float u1, float v1, bool textured)
{
    // The corners run clockwise from the top left, while stretchRectangle and combine run
    // counter-clockwise from the bottom left. Both windings show only with culling off, which
    // setRenderTarget sees to. v1 belongs to the top edge, since GL's texture rows start at the
    // bottom.
    const QuadVertex quad[4] = {{x - 1.0f, y + 1.0f, 0.0f, u0, v1},
                                {x + 1.0f, y + 1.0f, 0.0f, u1, v1},
                                {x + 1.0f, y - 1.0f, 0.0f, u1, v0},
                                {x - 1.0f, y - 1.0f, 0.0f, u0, v0}};
    drawQuad(quad, textured);
}

// The driver lists the depth-to-colour copy (a whole word of its extension string).
bool hasDepthToColourCopy()
{
    // The search goes on after a hit inside a longer name: a word with the same beginning and a
    // further suffix fails the test of the character after it, and the next match is tried. A null
    // list gives false.
    const char* list = ko::g_glh_helper.strExtensions;
    const char* word = "GL_NV_copy_depth_to_color";
    const std::size_t length = std::strlen(word);
    for (const char* at = list ? std::strstr(list, word) : nullptr; at != nullptr;
         at = std::strstr(at + 1, word))
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
            return true;
    return false;
}

_sTexture* colourOf(const _sSceneFrameBuffer* fb)
{
    return fb ? static_cast<_sTexture*>(fb->param.pColorTexture) : nullptr;
}

// Null stands for the primary frame buffer, and the size falls to 0 by 0 when there is none
// either. Call it after each change of target, because fillsViewport later compares textures with
// the viewport set here.
void wholeViewport(const _sSceneFrameBuffer* fb)
{
    _sViewport v;
    v.width = fb ? fb->getWidth() : _sSceneState::_pPrimaryFrameBuffer
                                        ? _sSceneState::_pPrimaryFrameBuffer->getWidth()
                                        : 0;
    v.height = fb ? fb->getHeight() : _sSceneState::_pPrimaryFrameBuffer
                                          ? _sSceneState::_pPrimaryFrameBuffer->getHeight()
                                          : 0;
    v.targetWidth = int32_t(v.width);
    v.targetHeight = int32_t(v.height);
    _sRender::setViewport(&v);
}

} // namespace

// Writes one line for one bit. Flags 10 with bit 1 give "#define CV_ENABLE_COMBINE_GLARE 1", and
// with bit 0 "#define CV_ENABLE_APPLY_WET_EFFECT 0". A bit past the table gives an empty string.
void cPostEffect::getDefinition(uint32_t flags, uint32_t bit, char* out, uint32_t size)
{
    if (out == nullptr || size == 0)
        return;
    if (bit >= kCOMBINER_BITS) {
        out[0] = '\0';
        return;
    }
    std::snprintf(out, size, "#define %s %d\r\n", kCombinerDefinition[bit],
                  int((flags >> bit) & 1u));
}

// Compiles one variant of the shared combiner source. The programs are named after the shader, so
// "combinerGC" asks for vcombinerGC and pcombinerGC in the two combiner files.
void cPostEffect::createCombiner(uint32_t index, const char* name, uint32_t flags)
{
    char vertex[64];
    char pixel[64];
    std::snprintf(vertex, sizeof vertex, "v%s", name);
    std::snprintf(pixel, sizeof pixel, "p%s", name);
    // The longest line, the sepia one, takes 41 bytes with its terminator, so 64 hold each of
    // them. A longer macro name would be cut off by getDefinition without notice. The text lives
    // on this stack frame and is gone on return.
    char lines[kCOMBINER_BITS][64];
    const char* definitions[kCOMBINER_BITS];
    for (uint32_t bit = 0; bit < kCOMBINER_BITS; ++bit) {
        getDefinition(flags, bit, lines[bit], sizeof lines[bit]);
        definitions[bit] = lines[bit];
    }
    m_apShader[index] = cShaderUtility::createShader(
        name, "vd_PT", vertex, "./data/Shader/combiner_v.fx", pixel, "./data/Shader/combiner_p.fx",
        definitions, kCOMBINER_BITS, CG_PROFILE_UNKNOWN, CG_PROFILE_UNKNOWN);
    // Recorded even when the shader came out null: combine then finds the index, fails to load it
    // and returns false, instead of falling back to the plain combiner.
    m_combiner[flags] = index;
}

void cPostEffect::initialize()
{
    m_combiner.clear();
    for (uint32_t i = 0; i < 9; ++i)
        createCombiner(kCOMBINER + i, kCombiners[i].name, kCombiners[i].flags);
    for (const ShaderRow& row : kShaders)
        m_apShader[row.id] = cShaderUtility::createShader(
            row.name, row.declaration, row.vertexProgram, row.vertexFile, row.pixelProgram,
            row.pixelFile, CG_PROFILE_UNKNOWN, CG_PROFILE_UNKNOWN, false);
    // The scan runs after both tables are loaded and reports just the first empty index; a null
    // entry is legal and makes loadShader refuse.
    bool named = false;
    for (uint32_t id = 0; id < kSHADERS; ++id)
        if (m_apShader[id] == nullptr && !named) {
            // Once for all: without the data folder every one is missing.
            std::fprintf(stderr, "post effect: shader %u has no programs; missing shaders draw "
                                 "nothing\n", id);
            named = true;
        }
}

// Needs the GL context still current. The shaders are not deleted here, only the pointers to them
// dropped; the depth copy texture is the one GL object this class frees itself.
void cPostEffect::destroy()
{
    unloadShader();
    if (m_ulDepthCopy != 0) {
        const GLuint name = m_ulDepthCopy;
        // GL may hand a deleted name to the next texture created, so the renderer has to drop it
        // before the name is freed.
        _sRender::forgetTexture(name);
        glDeleteTextures(1, &name);
        m_ulDepthCopy = 0;
    }
    for (_sShader*& shader : m_apShader)
        shader = nullptr;
    m_pCurrent = nullptr;
    m_combiner.clear();
}

// A combination without a row gets the plain combiner, with no effect at all rather than the
// nearest match: flags 11, wet with glare and shade, is not in kCombiners and yields kCOMBINER.
uint32_t cPostEffect::getCombinerIndex(uint32_t flags) const
{
    const auto it = m_combiner.find(flags);
    return it == m_combiner.end() ? uint32_t(kCOMBINER) : it->second;
}

// Call it before setting constants or drawing. Both programs must exist, because the constant
// setters use the vertex and pixel shader of m_pCurrent without testing them again.
bool cPostEffect::loadShader(uint32_t id)
{
    // Cleared first, so that after a failed load the texture, constant and rectangle calls do
    // nothing instead of working on the previous effect's shader.
    m_pCurrent = nullptr;
    _sShader* shader = getShader(id);
    if (shader == nullptr || shader->getVertexShader() == nullptr ||
        shader->getPixelShader() == nullptr)
        return false;
    _sRender::loadShader(shader, 0);
    m_pCurrent = shader;
    return true;
}

// Returns GL to drawing without programs. m_pCurrent is left as it was, so a new effect has to go
// through loadShader before it draws.
void cPostEffect::unloadShader()
{
    glDisable(GL_VERTEX_PROGRAM_ARB);
    glDisable(GL_FRAGMENT_PROGRAM_ARB);
    // The programs were switched off by direct GL calls, so the renderer's own flags are set by
    // hand to agree with GL.
    _sRender::bk_vertexProgram = false;
    _sRender::bk_fragmentProgram = false;
    _sShaderManager::clearShadowingShader();
    for (uint32_t unit = 0; unit < 4; ++unit)
        _sRender::setTexture(unit, GL_TEXTURE_2D, 0);
    _sRender::setActiveTexture(0);
}

// With exact the filter is nearest whatever the texture asks for. Filters belong to the texture
// object and not to the unit, so the change outlasts this draw until the texture is bound again
// without exact.
void cPostEffect::bindUnit(uint32_t unit, const _sTexture* texture, bool exact)
{
    _sRender::setActiveTexture(unit);
    const uint32_t name = texture ? texture->glTextureName : 0;
    _sRender::setTexture(unit, GL_TEXTURE_2D, name);
    // Skipped for no texture, as the parameters would land on GL's default texture. Neither filter
    // chosen here reads mipmaps. The calls act on the active unit, so it must not change before
    // they are done.
    if (name != 0) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        exact || texture->minFilter == 0 ? GL_NEAREST : GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                        exact || texture->magFilter == 0 ? GL_NEAREST : GL_LINEAR);
    }
    _sRender::setActiveTexture(0);
}

// A sampler the pixel program does not have gives a negative unit and is passed over. That lets
// combine offer glare and specular to each variant, whether or not it was compiled to read them.
void cPostEffect::bindTexture(const char* sampler, const _sTexture* texture, bool exact) const
{
    if (m_pCurrent == nullptr)
        return;
    const int32_t unit = cShaderUtility::getTextureStage(m_pCurrent->getPixelShader(), sampler);
    if (unit >= 0)
        bindUnit(uint32_t(unit), texture, exact);
}

// Call it after the draw and while the same shader is current, since the sampler's unit is looked
// up again through m_pCurrent.
void cPostEffect::restoreFilters(const char* sampler, const _sTexture* texture) const
{
    // Other drawing binds the texture through the engine's cache, which sets no filter it holds
    // already.
    bindTexture(sampler, texture, false);
}

// True when a full-screen quad maps one texel to one pixel, so nearest filtering loses nothing. A
// 640 by 480 texture passes in a 640 by 480 viewport at the origin; a 320 by 240 one does not and
// keeps its own filters. The target's viewport must be set beforehand.
bool cPostEffect::fillsViewport(const _sTexture* texture)
{
    if (texture == nullptr)
        return false;
    _sViewport v;
    _sRender::getViewport(&v);
    return v.x == 0 && v.y == 0 && v.width == texture->width && v.height == texture->height;
}

// Needs a successful loadShader. A name the program does not use leaves a negative index and is
// ignored, so constants may be offered to variants that compiled them out.
void cPostEffect::setPixelConstant(const char* name, float x, float y, float z, float w) const
{
    if (m_pCurrent == nullptr)
        return;
    const _sShaderConstantTable* table = m_pCurrent->getPixelShader()->getShaderConstTable();
    if (table == nullptr)
        return;
    _sShaderConstantTable::ShaderParam param;
    table->getParameter(name, &param);
    if (param.index >= 0)
        table->setVector(param, _sSerial::_sVector4d(x, y, z, w));
}

void cPostEffect::setVertexConstant(const char* name, float x, float y) const
{
    if (m_pCurrent == nullptr)
        return;
    const _sShaderConstantTable* table = m_pCurrent->getVertexShader()->getShaderConstTable();
    if (table == nullptr)
        return;
    _sShaderConstantTable::ShaderParam param;
    table->getParameter(name, &param);
    if (param.index >= 0)
        table->setVector(param, _sSerial::_sVector4d(x, y, 0.0f, 0.0f));
}

// Prepares a full-screen pass that overwrites its target: whole viewport, no culling, alpha test
// or blending. Callers that want blending, as processDOF does for its last step, must switch it on
// after the target is set.
void cPostEffect::setRenderTarget(_sSceneFrameBuffer* fb, bool flag, bool depthTest)
{
    _sRender::setRenderTarget(fb, flag, true);
    wholeViewport(fb);
    cShaderUtility::setCullMode(_sSceneState::kCULLMODE_NONE);
    _sRender::setEnablePunchThrough(false, 0);
    _sRender::setEnableAlphaBlend(false);
    if (depthTest)
        _sRender::setDepthMode(_sSceneState::kDEPTHBUFFER_ZBUFFER, _sSceneState::kCMP_LESSEQUAL,
                               true);
    else
        _sRender::setDepthMode(_sSceneState::kDEPTHBUFFER_NONE, _sSceneState::kCMP_ALWAYS, false);
}

void cPostEffect::drawRectangle() const
{
    if (m_pCurrent != nullptr)
        drawMovedQuad(0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, true);
}

// The rectangle is in clip units with y growing downwards, hence the negated y. x = -1, y = -1, w
// = 2, h = 2 covers the screen; x = 0, y = 0, w = 1, h = 1 covers the lower right quarter. v is
// the bottom edge and v + dv the top.
void cPostEffect::stretchRectangle(float u, float v, float du, float dv, float x, float y,
                                   float w, float h) const
{
    if (m_pCurrent == nullptr)
        return;
    const QuadVertex quad[4] = {{x, -y - h, 0.0f, u, v},
                                {x + w, -y - h, 0.0f, u + du, v},
                                {x + w, -y, 0.0f, u + du, v + dv},
                                {x, -y, 0.0f, u, v + dv}};
    drawQuad(quad, true);
}

void cPostEffect::drawTexture(const _sTexture* texture)
{
    if (!loadShader(kCOMBINER))
        return;
    // Tested before binding, against the viewport of the target now set. At equal size the copy is
    // texel for texel; otherwise the texture's own filters do the scaling. They are put back after
    // an exact draw.
    const bool exact = fillsViewport(texture);
    bindUnit(0, texture, exact);
    drawRectangle();
    if (exact)
        bindUnit(0, texture);
}

void cPostEffect::drawTexture(const _sTexture* texture, float x, float y,
                              const _sSerial::_sVectorStruct2d& uv0,
                              const _sSerial::_sVectorStruct2d& uv1)
{
    // x and y shift the quad in clip units, so 2 moves it wholly off the screen. The texture keeps
    // its own filters, since a shifted quad or a part of the texture need not meet whole texels.
    if (!loadShader(kCOMBINER))
        return;
    bindUnit(0, texture);
    drawMovedQuad(x, y, uv0.x, uv0.y, uv1.x, uv1.y, true);
}

void cPostEffect::fillRenderTarget(const _sSerial::_sVector4d& colour)
{
    if (!loadShader(kFILL))
        return;
    setPixelConstant("g_h4FillColor", colour.x, colour.y, colour.z, colour.w);
    // Untextured because the fill shader is declared vd_P. Blending and colour mask stay as the
    // caller set them.
    drawMovedQuad(0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, false);
}

void cPostEffect::stretchFrameBuffer(const _sTexture* colour, const _sTexture* depth)
{
    if (!loadShader(kSTRETCH_FRAME_BUFFER))
        return;
    bindUnit(0, colour);
    bindUnit(1, depth);
    drawRectangle();
}

void cPostEffect::drawDepthCoverage(const _sTexture* a, const _sTexture* b, const _sTexture* c)
{
    if (!loadShader(kDEPTH_COVERAGE))
        return;
    // The units do not follow the parameter order: b goes to unit 0, c to 1 and a to 2.
    bindUnit(0, b);
    bindUnit(1, c);
    bindUnit(2, a);
    drawRectangle();
}

void cPostEffect::blurTexture(const _sTexture* texture, const _sSerial::_sVector2d& offset)
{
    if (!loadShader(kBLUR))
        return;
    setVertexConstant("g_f4UVOffset", offset.x, offset.y);
    bindUnit(0, texture);
    drawRectangle();
}

void cPostEffect::pickoutGlaredPixel(const _sTexture* source)
{
    if (!loadShader(kGLARE_SAMPLER))
        return;
    bindTexture("s2Source", source);
    drawRectangle();
}

// Blurs back and forth between the two buffers and returns the one written last: a for an even n,
// b for an odd one, and a untouched for 0. From the second pass on a is overwritten. The two must
// differ, or a pass would read the texture it draws into. Blending, culling and depth mode stay as
// the caller left them.
_sSceneFrameBuffer* cPostEffect::blurGlareBuffer(_sSceneFrameBuffer* a, _sSceneFrameBuffer* b,
                                                 uint32_t n)
{
    _sSceneFrameBuffer* source = a;
    for (uint32_t i = 0; i < n; ++i) {
        _sSceneFrameBuffer* target = source == a ? b : a;
        _sRender::setRenderTarget(target, false, false);
        wholeViewport(target);
        if (loadShader(kGLARE_GENERATOR) && target != nullptr) {
            // The offset widens with each pass: on a target 256 wide the first gives 2/256, the
            // second 4/256, the third 6/256. With buffers of equal size these are 2, 4 and 6
            // texels.
            setVertexConstant("f2UV_Offset", 2.0f * float(i + 1) / float(target->getWidth()),
                              2.0f * float(i + 1) / float(target->getHeight()));
            // The taps lie a whole number of texels from the fragment's own.
            const _sTexture* from = colourOf(source);
            bindTexture("s2Source", from, fillsViewport(from));
            drawRectangle();
            restoreFilters("s2Source", from);
        }
        source = target;
    }
    return source;
}

// Draws the blurred glare into the target already set. pass carries on the widening offsets of
// blurGlareBuffer: after three passes, numbered 0 to 2, pass 3 spreads by 8 texels.
void cPostEffect::finalizeGlareBuffer(const _sTexture* glare, const _sTexture* gamma,
                                      float sunVisibility, uint32_t pass)
{
    if (!loadShader(kGLARE_FINALIZER))
        return;
    bindTexture("s2Source", glare, fillsViewport(glare));
    bindTexture("s2Gamma", gamma);
    setPixelConstant("g_h4SunVisibility", sunVisibility);
    // A missing or empty texture counts as one texel wide and high, which keeps the divisions
    // below from dividing by zero.
    const float width = glare && glare->width ? float(glare->width) : 1.0f;
    const float height = glare && glare->height ? float(glare->height) : 1.0f;
    setVertexConstant("f2UV_Offset", 2.0f * float(pass + 1) / width,
                      2.0f * float(pass + 1) / height);
    drawRectangle();
    restoreFilters("s2Source", glare);
}

// Draws source with the terms of flags into the target already set. False means the shader could
// not be loaded and nothing was drawn, so the caller can present the picture another way.
bool cPostEffect::combine(uint32_t flags, const _sTexture* source, const _sTexture* glare,
                          const _sTexture* specular, float wetUVScale,
                          const _sSerial::_sVectorStruct2d* offset,
                          const _sSerial::_sVectorStruct2d* inset)
{
    const uint32_t index = getCombinerIndex(flags);
    if (!loadShader(index))
        return false;
    // Unmoved onto a target of its size, the source is read texel for texel, unless the wet
    // effect bends or the 2.5D blur shifts where it is read (the flags of the combiner chosen).
    const uint32_t terms = index == uint32_t(kCOMBINER) ? 0u : flags;
    // The test uses the terms compiled in, not those asked for: flags 1, wet alone, has no row,
    // falls to the plain combiner and so may still be read exactly.
    const bool exact = (offset == nullptr || inset == nullptr) &&
                       (terms & (kCV_WET | kCV_2DOT5D_BLUR)) == 0 && fillsViewport(source);
    bindTexture("s2Source", source, exact);
    bindTexture("s2Glare", glare);
    bindTexture("s2Specular", specular);
    setPixelConstant("g_h4WetUVScale", wetUVScale);
    if (offset == nullptr || inset == nullptr) {
        drawRectangle();
        if (exact)
            restoreFilters("s2Source", source);
        return true;
    }
    // The inset crops each side and the offset slides the window that remains. Inset 0.1 with
    // offset 0.05 reads u from 0.15 to 0.95, a width of 0.8 stretched over the screen. An offset
    // no larger than the inset keeps the reads within 0 to 1.
    const float uL = inset->x + offset->x;
    const float uR = 1.0f - inset->x + offset->x;
    const float vB = inset->y + offset->y;
    const float vT = 1.0f - inset->y + offset->y;
    const QuadVertex quad[4] = {{-1.0f, -1.0f, 0.0f, uL, vB},
                                {1.0f, -1.0f, 0.0f, uR, vB},
                                {1.0f, 1.0f, 0.0f, uR, vT},
                                {-1.0f, 1.0f, 0.0f, uL, vT}};
    drawQuad(quad, true);
    return true;
}

// Copies the frame into work2, blurs it into work1 and again back into work2, then lays that over
// the frame. The frame stays sharp until the last draw. The three buffers must be distinct, as
// each pass reads one while writing another.
void cPostEffect::processDOF(_sSceneFrameBuffer* frame, _sSceneFrameBuffer* work1,
                             _sSceneFrameBuffer* work2, float curve0, float curve1,
                             float blurOffset)
{
    if (frame == nullptr || work1 == nullptr || work2 == nullptr)
        return;
    setRenderTarget(work2, false, false);
    drawTexture(colourOf(frame));
    setRenderTarget(work1, false, false);
    blurTexture(colourOf(work2), {blurOffset, blurOffset});
    setRenderTarget(work2, false, false);
    blurTexture(colourOf(work1), {blurOffset, blurOffset});

    _sRender::setRenderTarget(frame, false, true);
    wholeViewport(frame);
    cShaderUtility::setCullMode(_sSceneState::kCULLMODE_NONE);
    // Depth is neither tested nor written, because the frame's own depth texture is read by the
    // shader while the frame is the target.
    _sRender::setDepthMode(_sSceneState::kDEPTHBUFFER_NONE, _sSceneState::kCMP_ALWAYS, false);
    _sRender::setEnablePunchThrough(false, 0);
    _sRender::setEnableAlphaBlend(true);
    // The shader's alpha sets the mix: 0 leaves the sharp pixel, 1 replaces it with the blurred
    // one, and 0.25 takes a quarter of the blur and three quarters of the frame.
    _sRender::setBlendMode(_sSceneState::kBLENDMODE_ADD, _sSceneState::kBLENDFACTOR_SRCALPHA,
                           _sSceneState::kBLENDFACTOR_INVSRCALPHA);
    // Alpha is masked so that the mixing weight does not replace the alpha stored in the frame.
    // The full mask and blending off are restored at the end, even when the shader is missing.
    _sRender::setColorMask(true, true, true, false);
    if (loadShader(kDOF)) {
        bindTexture("s2Depth", static_cast<_sTexture*>(frame->param.pZBufferTexture));
        bindTexture("s2Blured", colourOf(work2));
        setPixelConstant("g_h4GradationCurve", curve0, curve1);
        drawRectangle();
    }
    _sRender::setEnableAlphaBlend(false);
    _sRender::setColorMask(true, true, true, true);
}

// Bends a through the table into b, copies b into c, and combines b and c back into a. Going
// through b is needed because a cannot be read while it is drawn to; b and c are scratch and lose
// their contents.
void cPostEffect::morphSpherically(_sSceneFrameBuffer* a, _sSceneFrameBuffer* b,
                                   _sSceneFrameBuffer* c, const _sTexture* morphTable)
{
    if (a == nullptr || b == nullptr || c == nullptr)
        return;
    setRenderTarget(b, false, false);
    if (loadShader(kMORPH_IMAGE)) {
        bindTexture("sFrameBuffer", colourOf(a));
        bindTexture("sMorphTable", morphTable);
        drawRectangle();
    }
    setRenderTarget(c, false, false);
    drawTexture(colourOf(b));
    setRenderTarget(a, false, false);
    if (loadShader(kSPECULAR_COMBINER)) {
        bindTexture("s2Large", colourOf(b));
        bindTexture("s2Small", colourOf(c));
        drawRectangle();
    }
}

// Shows the depth of the current frame buffer as colour in the same pixels, by the driver's copy
// or else by reading it back. Programs and textures are switched off first because copied pixels
// pass through fragment processing like drawn ones.
void cPostEffect::copyDepth2Color(uint32_t width, uint32_t height)
{
    if (width == 0 || height == 0)
        return;
    unloadShader();
    _sRender::disableTextureUnits();
    // The current bit covers the raster position, which the window position calls move. Popping
    // also restores the depth and stencil switches changed here behind the renderer's back.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    // Old errors are drained so that the check after the copy reports the copy alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    if (hasDepthToColourCopy()) {
        // Two copies: the driver copies at most 512 rows at once.
        const uint32_t first = height > 512 ? 512 : height;
        // Source and destination start at the same corner, so each pixel keeps its place. A height
        // of 720 goes as 512 rows and then 208 starting at row 512.
        glWindowPos2i(0, 0);
        glCopyPixels(0, 0, GLsizei(width), GLsizei(first), GL_DEPTH_STENCIL_TO_RGBA_NV);
        if (height > 512) {
            glWindowPos2i(0, 512);
            glCopyPixels(0, 512, GLsizei(width), GLsizei(height - 512),
                         GL_DEPTH_STENCIL_TO_RGBA_NV);
        }
        // A target without stencil refuses the copy: the program below serves.
        if (glGetError() == GL_NO_ERROR) {
            glPopAttrib();
            return;
        }
    }
    // Popped before the fallback, so that its own state changes go through the renderer and are
    // not undone by the pop.
    glPopAttrib();
    // Without it: the depth read back into a grey texture of our own and drawn by the plain
    // combiner.
    std::vector<float> depth(std::size_t(width) * height);
    // Reading back makes the CPU wait for the GPU to finish drawing, so this path costs far more
    // than the driver's copy.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_DEPTH_COMPONENT, GL_FLOAT,
                 depth.data());
    // The name is made once and kept until destroy; the image is specified anew on each call, so
    // the size may change between calls.
    if (m_ulDepthCopy == 0) {
        GLuint name = 0;
        glGenTextures(1, &name);
        m_ulDepthCopy = name;
    }
    _sRender::setActiveTexture(0);
    _sRender::setTexture(0, GL_TEXTURE_2D, m_ulDepthCopy);
    // Just level 0 is supplied, and GL's default minifying filter expects mipmaps; without this
    // line the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Eight bits keep 256 steps of depth, so close values merge: 0.5 and 0.501 both become 128.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE8, GLsizei(width), GLsizei(height), 0,
                 GL_LUMINANCE, GL_FLOAT, depth.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Set through the renderer and not restored on return. The viewport is left alone, so the
    // picture lines up with the depth read only if the caller's viewport is width by height at the
    // origin.
    _sRender::setDepthMode(_sSceneState::kDEPTHBUFFER_NONE, _sSceneState::kCMP_ALWAYS, false);
    _sRender::setEnableStencil(false);
    if (loadShader(kCOMBINER)) {
        // The bound name is ours; the combiner reads unit 0.
        drawRectangle();
    }
    unloadShader();
}
