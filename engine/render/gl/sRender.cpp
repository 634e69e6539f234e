// Keeps a copy of the GL state in the bk_ values and sends a call to GL only when a setter changes
// something, apart from setters such as setColorMask, setScissor and setViewport that issue it
// each time. The copy describes one GL context, so initializeRenderStatus must bring both to the
// same defaults after a switch to a fresh context, which setRenderTarget does on request.
// Transforms and material values go into pShaderConstant instead of GL. State changed in GL behind
// this class leaves the copy out of date, and a later setter may then skip a call that is needed.
#define GL_GLEXT_PROTOTYPES 1
#include "engine/render/gl/sRender.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "core/nuvoset/Platform.h"
#include "engine/render/gl/glh_helper.h"
#include "engine/render/gl/sSceneFrameBuffer.h"
#include "engine/render/gl/sSceneView.h"
#include "engine/render/gl/sShaderConstant.h"
#include "engine/render/gl/sShaderManager.h"
#include "engine/render/gl/sTextureGL.h"
#include "engine/system/sSystem.h"

// While this is null the transform, material and screen-offset setters do nothing.
_sShaderConstant* _sRender::pShaderConstant = nullptr;

// Indexed by BLEND_MODE; with GL_MIN and GL_MAX, GL ignores the blend factors.
const uint32_t _sRender::bope_list[5] = {
    GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX,
};
// Indexed by BLEND_FACTOR without a bounds check, so the order must match the enumeration.
const uint32_t _sRender::bfct_list[13] = {
    GL_ZERO,                     // kBLENDFACTOR_ZERO
    GL_ONE,                      // kBLENDFACTOR_ONE
    GL_SRC_COLOR,                // kBLENDFACTOR_SRCCOLOR
    GL_ONE_MINUS_SRC_COLOR,      // kBLENDFACTOR_INVSRCCOLOR
    GL_SRC_ALPHA,                // kBLENDFACTOR_SRCALPHA
    GL_ONE_MINUS_SRC_ALPHA,      // kBLENDFACTOR_INVSRCALPHA
    GL_DST_COLOR,                // kBLENDFACTOR_DSTCOLOR
    GL_ONE_MINUS_DST_COLOR,      // kBLENDFACTOR_INVDSTCOLOR
    GL_DST_ALPHA,                // kBLENDFACTOR_DSTALPHA
    GL_ONE_MINUS_DST_ALPHA,      // kBLENDFACTOR_INVDSTALPHA
    GL_SRC_ALPHA_SATURATE,       // kBLENDFACTOR_SRCALPHASAT
    GL_CONSTANT_COLOR,           // kBLENDFACTOR_BLENDFACTOR
    GL_ONE_MINUS_CONSTANT_COLOR, // kBLENDFACTOR_INVBLENDFACTOR
};
// Values 8 to 11 repeat 4 to 7.
const uint32_t _sRender::zcmp_list[12] = {
    GL_NEVER,   GL_ALWAYS, GL_EQUAL, GL_NOTEQUAL, GL_LESS,    GL_LEQUAL,
    GL_GREATER, GL_GEQUAL, GL_LESS,  GL_LEQUAL,   GL_GREATER, GL_GEQUAL,
};
// Entries 3 and 4 wrap around at the ends of the stencil range, 6 and 7 stop there: incrementing
// 255 in an 8-bit buffer gives 0 with entry 3 and 255 with entry 6.
const uint32_t _sRender::stencil_op_table[8] = {
    GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR_WRAP, GL_DECR_WRAP, GL_INVERT, GL_INCR, GL_DECR,
};
const uint32_t _sRender::fog_list[4] = {0, GL_LINEAR, GL_EXP, GL_EXP2};
// getNativePrimitiveType is the checked way in: 0 to 8 are valid, so type 4 is a triangle strip.
const uint32_t _sRender::g_PrimitiveTypeList[9] = {
    GL_POINTS,       GL_LINES, GL_LINE_STRIP, GL_TRIANGLES,  GL_TRIANGLE_STRIP,
    GL_TRIANGLE_FAN, GL_QUADS, GL_LINE_LOOP,  GL_QUAD_STRIP,
};
// Several values share a GL format: 6, 7 and 11 all become DXT1 without alpha, and 21 and 26 both
// become a single 32-bit float channel. A GL format therefore cannot be turned back into one
// value.
const uint32_t _sRender::format_table[_sSceneState::kTEXFORMAT_COUNT] = {
    GL_RGB5,                          // 0 (5-6-5 colour)
    GL_RGBA8,                         // 1
    GL_RGBA4,                         // 2
    GL_RGB5_A1,                       // 3
    GL_LUMINANCE8_ALPHA8,             // 4
    GL_INTENSITY8,                    // 5
    GL_COMPRESSED_RGB_S3TC_DXT1_EXT,  // 6
    GL_COMPRESSED_RGB_S3TC_DXT1_EXT,  // 7
    GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, // 8
    GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, // 9
    GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, // 10
    GL_COMPRESSED_RGB_S3TC_DXT1_EXT,  // 11
    GL_ALPHA8,                        // 12
    GL_COLOR_INDEX8_EXT,              // 13
    GL_DEPTH_COMPONENT16,             // 14
    GL_DEPTH_COMPONENT32,             // 15
    GL_RGB8,                          // 16
    GL_COLOR_INDEX4_EXT,              // 17
    GL_FLOAT_R16_NV,                  // 18
    GL_FLOAT_RG16_NV,                 // 19
    GL_RGBA16F_ARB,                   // 20
    GL_FLOAT_R32_NV,                  // 21
    GL_FLOAT_RG32_NV,                 // 22
    GL_RGBA32F_ARB,                   // 23
    GL_DEPTH_COMPONENT24,             // 24
    GL_DEPTH24_STENCIL8_EXT,          // 25
    GL_FLOAT_R32_NV,                  // 26
    GL_RGB8,                          // 27
};
// Values 1 and 2 both give GL_LINEAR.
const uint32_t _sRender::filter_table[3] = {GL_NEAREST, GL_LINEAR, GL_LINEAR};
// By wrap value: 0 repeat, 1 mirrored repeat, 2 clamp, 3 border; 0 = the mode is not available.
const uint32_t _sRender::wrap_tableNormal[4] = {GL_REPEAT, 0, GL_CLAMP, 0};
const uint32_t _sRender::wrap_tableWithMirror[4] = {GL_REPEAT, GL_MIRRORED_REPEAT, GL_CLAMP_TO_EDGE,
                                                    0};
const uint32_t _sRender::wrap_tableWithBorder[4] = {GL_REPEAT, 0, GL_CLAMP_TO_EDGE,
                                                    GL_CLAMP_TO_BORDER};
const uint32_t _sRender::wrap_tableWithMirrorAndBorder[4] = {GL_REPEAT, GL_MIRRORED_REPEAT,
                                                             GL_CLAMP_TO_EDGE, GL_CLAMP_TO_BORDER};
// Starts with the plainest table, where clamp is GL_CLAMP; the other three use GL_CLAMP_TO_EDGE
// for it.
const uint32_t* _sRender::wrap_table = _sRender::wrap_tableNormal;

namespace {

// The frame-buffer object currently bound (0 = none).
uint32_t bk_fb = 0;
// The target each unit's cached texture is enabled on.
uint32_t bk_textureTarget[_sRender::kTEXTURE_UNITS] = {};

uint64_t g_glCalls = 0;

// Every GL call the cache issues is counted, so that tests see which setters reach GL.
inline void issued()
{
    ++g_glCalls;
}

// Counts and issues the switch but leaves the cache alone; the caller updates the matching bk_
// value.
void capability(GLenum cap, bool on)
{
    issued();
    if (on)
        glEnable(cap);
    else
        glDisable(cap);
}

// Only the low byte counts, so callers shift the wanted channel down: for 0x80FF4000, v >> 16 is
// 0x80FF and yields 255 / 255 = 1.0.
float byteToFloat(uint32_t v)
{
    return float(v & 0xFF) / 255.0f;
}

// Without glBlendFuncSeparate the alpha factors are dropped and GL applies the colour factors to
// alpha as well; the setters then copy the colour pair into the cached alpha pair.
void blendFuncSeparateOrSingle(uint8_t src, uint8_t dst, uint8_t srcAlpha, uint8_t dstAlpha)
{
    issued();
    if (ko::g_glh_helper.bBlendFuncSeparate)
        glBlendFuncSeparate(_sRender::bfct_list[src], _sRender::bfct_list[dst],
                            _sRender::bfct_list[srcAlpha], _sRender::bfct_list[dstAlpha]);
    else
        glBlendFunc(_sRender::bfct_list[src], _sRender::bfct_list[dst]);
}

// GL takes function, reference and mask in a single call, so a change to one of them resends the
// other two from the cache. Setters must store their value before calling this.
void issueStencilFunc()
{
    issued();
    glStencilFunc(_sRender::zcmp_list[_sRender::bk_stencil_func], _sRender::bk_stencil_ref,
                  _sRender::bk_stencil_mask);
}

// The three stencil operations travel together in the same way, so here too the new value has to
// be in the cache first.
void issueStencilOp()
{
    issued();
    glStencilOp(_sRender::stencil_op_table[_sRender::bk_stencil_op_fail],
                _sRender::stencil_op_table[_sRender::bk_stencil_op_zfail],
                _sRender::stencil_op_table[_sRender::bk_stencil_op_pass]);
}

// May be null; the callers check for it.
const _sSceneView* currentView()
{
    return _sSceneState::pCurrentSceneView;
}

} // namespace

// The total since the program started. Nothing resets it, so a caller measures a setter by
// subtracting two readings.
uint64_t _sRender::getGLCallCount()
{
    return g_glCalls;
}

// Puts the cache back to its defaults and issues the matching GL calls without comparing, because
// a newly current context may hold other values. A default changed in _sRenderCache must be
// changed here too, or a setter asking for the cached default would be skipped while GL holds
// something else.
void _sRender::initializeRenderStatus()
{
    bk_cache = _sRenderCache{};

    issued();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    issued();
    glClearDepth(1.0);
    issued();
    glClearStencil(0);
    capability(GL_DITHER, false);
    capability(GL_BLEND, false);

    issued();
    if (ko::g_glh_helper.bBlendEquationSeparate)
        glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    else
        glBlendEquation(GL_FUNC_ADD);
    blendFuncSeparateOrSingle(bk_BlendSrc, bk_BlendDst, bk_BlendSrcAlpha, bk_BlendDstAlpha);
    // The constant colour keeps its cached value; a new context learns it here.
    issued();
    glBlendColor(byteToFloat(bk_BlendColor >> 16), byteToFloat(bk_BlendColor >> 8),
                 byteToFloat(bk_BlendColor), byteToFloat(bk_BlendColor >> 24));

    capability(GL_ALPHA_TEST, false);
    issued();
    glAlphaFunc(GL_GREATER, 0.5f); // the cached threshold 128

    issued();
    // Clockwise triangles are front faces here, the opposite of GL's own default, so culling the
    // back removes counter-clockwise ones.
    glFrontFace(GL_CW);
    capability(GL_CULL_FACE, true);
    issued();
    glCullFace(GL_BACK);

    capability(GL_DEPTH_TEST, true);
    issued();
    glDepthFunc(GL_LEQUAL);
    issued();
    glDepthMask(GL_TRUE);

    capability(GL_FOG, false);
    capability(GL_POLYGON_OFFSET_FILL, false);
    issued();
    glPolygonOffset(0.0f, 0.0f);

    issued();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    capability(GL_DEPTH_TEST, true);
    capability(GL_STENCIL_TEST, false);

    // With the no-stencil flag the test is merely switched off; write mask, function and
    // operations are not sent.
    if (_sSystem::ulFlags & _sSystem::kFLAG_NO_STENCIL) {
        capability(GL_STENCIL_TEST, false);
    } else {
        issued();
        glStencilMask(0xFFFFFFFF);
        capability(GL_STENCIL_TEST, false);
        issueStencilFunc();
        issueStencilOp();
    }

    capability(GL_SCISSOR_TEST, false);
    capability(GL_MULTISAMPLE, true);

    // The texture units as the cache now describes them: nothing bound or enabled.
    const int units = ko::g_glh_helper.bMultitexture ? ko::g_glh_helper.nTextureUnits : 1;
    // Counting down leaves unit 0 active, which is what bk_activeTexture records below; counting
    // up would leave the last unit selected.
    for (int unit = units - 1; unit >= 0; --unit) {
        if (ko::g_glh_helper.bMultitexture) {
            issued();
            glActiveTextureARB(GL_TEXTURE0_ARB + unit);
        }
        capability(GL_TEXTURE_2D, false);
        capability(GL_TEXTURE_CUBE_MAP, false);
        issued();
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    for (uint32_t& target : bk_textureTarget)
        target = 0;
    // -1 stands for no unit selection at all; without multitexture setActiveTexture returns before
    // looking at it.
    bk_activeTexture = ko::g_glh_helper.bMultitexture ? 0 : -1;

    // Handle 0 takes any shader object out of use, so that drawing falls back to the fixed
    // pipeline or the ARB programs, which are switched off next.
    if (ko::g_glh_helper.bShaderObjects) {
        issued();
        glUseProgramObjectARB(0);
    }
    if (ko::g_glh_helper.bVertexProgram)
        capability(GL_VERTEX_PROGRAM_ARB, false);
    if (ko::g_glh_helper.bFragmentProgram)
        capability(GL_FRAGMENT_PROGRAM_ARB, false);

    _sShaderManager::clearShadowingShader();
}

// The second argument is unused. Without a shader or a manager the call changes nothing.
void _sRender::loadShader(const _sShader* shader, unsigned long)
{
    if (shader && _sSceneState::pShaderManager)
        _sSceneState::pShaderManager->loadShader(shader);
}

// A description for which the manager returns null is ignored, so no shader is loaded in its
// place.
void _sRender::loadShader(unsigned long desc, unsigned long)
{
    if (!_sSceneState::pShaderManager)
        return;
    if (const _sShader* shader = _sSceneState::pShaderManager->getShaderByDesc(desc))
        _sSceneState::pShaderManager->loadShader(shader);
}

// Only the switch changes: equation and factors are kept while blending is off and apply again
// when it returns.
void _sRender::setEnableAlphaBlend(bool enable)
{
    if (bk_isAlphaBlend == enable)
        return;
    capability(GL_BLEND, enable);
    bk_isAlphaBlend = enable;
}

// Makes no GL call; it steers the two blend setters. When true, setBlendModeSeparate starts to
// act, and setBlendMode leaves the alpha half alone if the driver has separate equations.
void _sRender::setEnableBlendModeSeparate(bool enable)
{
    bk_isBlendModeSeparate = enable;
}

// Has two behaviours. With separate blending switched on and supported it changes the colour half
// and resends the cached alpha half; otherwise the one mode and factor pair serves both halves.
// The enum values index the tables directly, so they must be in range.
void _sRender::setBlendMode(_sSceneState::BLEND_MODE mode, _sSceneState::BLEND_FACTOR src,
                            _sSceneState::BLEND_FACTOR dst)
{
    if (ko::g_glh_helper.bBlendEquationSeparate && bk_isBlendModeSeparate) {
        // Only the colour half changes; GL's alpha equation keeps the cached one.
        if (mode != bk_BlendMode) {
            bk_BlendMode = uint8_t(mode);
            issued();
            glBlendEquationSeparate(bope_list[mode], bope_list[bk_BlendModeAlpha]);
        }
        if (src == bk_BlendSrc && dst == bk_BlendDst)
            return;
        bk_BlendSrc = uint8_t(src);
        bk_BlendDst = uint8_t(dst);
        blendFuncSeparateOrSingle(bk_BlendSrc, bk_BlendDst, bk_BlendSrcAlpha, bk_BlendDstAlpha);
        // The single glBlendFunc has just overwritten the alpha factors as well, so the cache
        // takes them over from the colour pair.
        if (!ko::g_glh_helper.bBlendFuncSeparate) {
            bk_BlendSrcAlpha = bk_BlendSrc;
            bk_BlendDstAlpha = bk_BlendDst;
        }
        return;
    }

    // Both halves are compared: if setBlendModeSeparate left a different alpha equation behind,
    // asking for the unchanged colour mode must still issue the call.
    if (mode != bk_BlendMode || mode != bk_BlendModeAlpha) {
        issued();
        glBlendEquation(bope_list[mode]);
        bk_BlendMode = uint8_t(mode);
        bk_BlendModeAlpha = uint8_t(mode);
    }
    // The factors need the same care: an equal colour pair is not enough while the alpha pair
    // differs.
    if (src == bk_BlendSrc && dst == bk_BlendDst && src == bk_BlendSrcAlpha
        && dst == bk_BlendDstAlpha)
        return;
    issued();
    glBlendFunc(bfct_list[src], bfct_list[dst]);
    bk_BlendSrc = bk_BlendSrcAlpha = uint8_t(src);
    bk_BlendDst = bk_BlendDstAlpha = uint8_t(dst);
}

// Does nothing unless setEnableBlendModeSeparate(true) came first. Where the driver lacks separate
// equations or separate factors, the colour arguments serve for alpha too, and the cache records
// what GL really received.
void _sRender::setBlendModeSeparate(_sSceneState::BLEND_MODE mode, _sSceneState::BLEND_FACTOR src,
                                    _sSceneState::BLEND_FACTOR dst,
                                    _sSceneState::BLEND_MODE modeAlpha,
                                    _sSceneState::BLEND_FACTOR srcAlpha,
                                    _sSceneState::BLEND_FACTOR dstAlpha)
{
    if (!bk_isBlendModeSeparate)
        return;
    if (ko::g_glh_helper.bBlendEquationSeparate) {
        if (mode != bk_BlendMode || modeAlpha != bk_BlendModeAlpha) {
            bk_BlendMode = uint8_t(mode);
            bk_BlendModeAlpha = uint8_t(modeAlpha);
            issued();
            glBlendEquationSeparate(bope_list[mode], bope_list[modeAlpha]);
        }
    } else if (mode != bk_BlendMode || mode != bk_BlendModeAlpha) {
        // One equation for both halves.
        bk_BlendMode = bk_BlendModeAlpha = uint8_t(mode);
        issued();
        glBlendEquation(bope_list[mode]);
    }
    // On a driver with a single blend function the cached alpha pair is a copy of the colour pair,
    // so a request with different alpha factors does not match and is sent again on each call.
    if (src == bk_BlendSrc && dst == bk_BlendDst && srcAlpha == bk_BlendSrcAlpha
        && dstAlpha == bk_BlendDstAlpha)
        return;
    bk_BlendSrc = uint8_t(src);
    bk_BlendDst = uint8_t(dst);
    if (ko::g_glh_helper.bBlendFuncSeparate) {
        bk_BlendSrcAlpha = uint8_t(srcAlpha);
        bk_BlendDstAlpha = uint8_t(dstAlpha);
    } else {
        bk_BlendSrcAlpha = bk_BlendSrc;
        bk_BlendDstAlpha = bk_BlendDst;
    }
    blendFuncSeparateOrSingle(bk_BlendSrc, bk_BlendDst, bk_BlendSrcAlpha, bk_BlendDstAlpha);
}

// The packed word is 0xAARRGGBB while GL wants red, green, blue, alpha: 0x80FF0000 becomes (1.0,
// 0.0, 0.0, 0.502).
void _sRender::setBlendColor(const _sSerial::_sColor8& color)
{
    if (color.color == bk_BlendColor)
        return;
    bk_BlendColor = color.color;
    issued();
    glBlendColor(byteToFloat(color.color >> 16), byteToFloat(color.color >> 8),
                 byteToFloat(color.color), byteToFloat(color.color >> 24));
}

// The blend getters answer from the cache and do not ask GL. They write through their pointers
// unchecked, so null is not allowed.
void _sRender::getEnableAlphaBlend(bool* enable)
{
    *enable = bk_isAlphaBlend;
}

void _sRender::getEnableBlendModeSeparate(bool* enable)
{
    *enable = bk_isBlendModeSeparate;
}

void _sRender::getBlendMode(_sSceneState::BLEND_MODE* mode, _sSceneState::BLEND_FACTOR* src,
                            _sSceneState::BLEND_FACTOR* dst)
{
    *mode = _sSceneState::BLEND_MODE(bk_BlendMode);
    *src = _sSceneState::BLEND_FACTOR(bk_BlendSrc);
    *dst = _sSceneState::BLEND_FACTOR(bk_BlendDst);
}

void _sRender::getBlendModeSeparate(_sSceneState::BLEND_MODE* mode, _sSceneState::BLEND_FACTOR* src,
                                    _sSceneState::BLEND_FACTOR* dst,
                                    _sSceneState::BLEND_MODE* modeAlpha,
                                    _sSceneState::BLEND_FACTOR* srcAlpha,
                                    _sSceneState::BLEND_FACTOR* dstAlpha)
{
    getBlendMode(mode, src, dst);
    *modeAlpha = _sSceneState::BLEND_MODE(bk_BlendModeAlpha);
    *srcAlpha = _sSceneState::BLEND_FACTOR(bk_BlendSrcAlpha);
    *dstAlpha = _sSceneState::BLEND_FACTOR(bk_BlendDstAlpha);
}

void _sRender::getBlendColor(_sSerial::_sColor8* color)
{
    color->color = bk_BlendColor;
}

// Switch and threshold are compared apart. A new threshold also sets the compare kind back to 4,
// greater than, so with 128 a fragment needs an alpha above 128 / 255, about 0.502.
void _sRender::setEnablePunchThrough(bool enable, unsigned long threshold)
{
    if (enable != bk_isPunchThrough) {
        capability(GL_ALPHA_TEST, enable);
        bk_isPunchThrough = enable;
    }
    if (threshold != bk_ulThresholdNumber) {
        bk_ulThresholdNumber = uint32_t(threshold);
        bk_AlphaCompareKind = 4;
        issued();
        glAlphaFunc(GL_GREATER, float(threshold) / 255.0f);
    }
}

// The recorded compare kind 4 stands for the greater-than test that punch-through sets; every
// other kind takes its function from zcmp_list.
namespace {
// The bound also keeps a kind of 12 or more from reading past the end of the table.
GLenum alphaFunctionOf(uint32_t kind)
{
    return kind == 4 || kind >= 12 ? GL_GREATER : _sRender::zcmp_list[kind];
}
} // namespace

// glAlphaFunc takes function and reference together, so the function is worked out again from the
// cached kind.
void _sRender::setAlphaTestRef(unsigned long threshold)
{
    if (threshold == bk_ulThresholdNumber)
        return;
    bk_ulThresholdNumber = uint32_t(threshold);
    issued();
    glAlphaFunc(alphaFunctionOf(bk_AlphaCompareKind), float(threshold) / 255.0f);
}

// The kind is cached as given, even when alphaFunctionOf replaces it, so getAlphaTestFunc returns
// what the caller passed.
void _sRender::setAlphaTestFunc(_sSceneState::CMP_KIND kind)
{
    if (uint32_t(kind) == bk_AlphaCompareKind)
        return;
    bk_AlphaCompareKind = uint32_t(kind);
    issued();
    glAlphaFunc(alphaFunctionOf(bk_AlphaCompareKind), float(bk_ulThresholdNumber) / 255.0f);
}

void _sRender::getEnablePunchThrough(bool* enable, unsigned long* threshold)
{
    *enable = bk_isPunchThrough;
    *threshold = bk_ulThresholdNumber;
}

void _sRender::getAlphaTestRef(unsigned long* threshold)
{
    *threshold = bk_ulThresholdNumber;
}

void _sRender::getAlphaTestFunc(_sSceneState::CMP_KIND* kind)
{
    *kind = _sSceneState::CMP_KIND(bk_AlphaCompareKind);
}

// clear relies on the comparison: its call to restore the mask reaches GL only when the mask
// really has to change back.
void _sRender::setEnableWriteDepth(bool enable)
{
    if (enable == bk_isWriteDepth)
        return;
    bk_isWriteDepth = enable;
    issued();
    glDepthMask(enable ? GL_TRUE : GL_FALSE);
}

void _sRender::setDepthMode(_sSceneState::DEPTHBUFFER_KIND kind, _sSceneState::CMP_KIND func,
                            bool write)
{
    // Without a depth buffer, func and write are ignored and the cached ones stay. GL does not
    // write depth while the test is off, so the mask can keep its value.
    if (kind == _sSceneState::kDEPTHBUFFER_NONE) {
        if (bk_isEnableDepthTest) {
            capability(GL_DEPTH_TEST, false);
            bk_isEnableDepthTest = false;
        }
        return;
    }
    if (!bk_isEnableDepthTest) {
        capability(GL_DEPTH_TEST, true);
        bk_isEnableDepthTest = true;
    }
    if (uint32_t(func) != bk_DepthCompareKind) {
        bk_DepthCompareKind = uint32_t(func);
        issued();
        glDepthFunc(zcmp_list[func]);
    }
    setEnableWriteDepth(write);
}

void _sRender::getEnableWriteDepth(bool* enable)
{
    *enable = bk_isWriteDepth;
}

void _sRender::getEnableDepthTest(bool* enable)
{
    *enable = bk_isEnableDepthTest;
}

// Only the on/off state of the test is cached, so a kind other than none comes back as
// kDEPTHBUFFER_ZBUFFER whatever was passed to setDepthMode.
void _sRender::getDepthMode(_sSceneState::DEPTHBUFFER_KIND* kind, _sSceneState::CMP_KIND* func,
                            bool* write)
{
    *kind =
        bk_isEnableDepthTest ? _sSceneState::kDEPTHBUFFER_ZBUFFER : _sSceneState::kDEPTHBUFFER_NONE;
    *func = _sSceneState::CMP_KIND(bk_DepthCompareKind);
    *write = bk_isWriteDepth;
}

void _sRender::getDepthBias(long* bias)
{
    *bias = bk_slDepthBias;
}

void _sRender::getDepthBias(long* bias, float* slope)
{
    *bias = bk_slDepthBias;
    *slope = bk_fDepthBiasSlope;
}

// Acts only when a bias is recorded, and switches the fill offset off together with zeroing both
// values, so that cache and GL agree.
void _sRender::resetDepthBias()
{
    if (bk_slDepthBias == 0 && bk_fDepthBiasSlope == 0.0f)
        return;
    issued();
    glPolygonOffset(0.0f, 0.0f);
    capability(GL_POLYGON_OFFSET_FILL, false);
    bk_isPolygonOffsetFill = false;
    bk_slDepthBias = 0;
    bk_fDepthBiasSlope = 0.0f;
}

void _sRender::getCullMode(_sSceneState::CULL_MODE* mode)
{
    *mode = _sSceneState::CULL_MODE(bk_CullMode);
}

// There is no comparison with the cache: the call is issued each time, even for an unchanged mask.
void _sRender::setColorMask(bool r, bool g, bool b, bool a)
{
    issued();
    glColorMask(r, g, b, a);
    bk_isWriteR = r;
    bk_isWriteG = g;
    bk_isWriteB = b;
    bk_isWriteA = a;
}

void _sRender::getColorMask(bool* r, bool* g, bool* b, bool* a)
{
    *r = bk_isWriteR;
    *g = bk_isWriteG;
    *b = bk_isWriteB;
    *a = bk_isWriteA;
}

// Function, reference, masks and operations are kept while the test is off and need not be set
// again.
void _sRender::setEnableStencil(bool enable)
{
    if (enable == bk_isEnableStencil)
        return;
    capability(GL_STENCIL_TEST, enable);
    bk_isEnableStencil = enable;
}

void _sRender::setStencilFunc(_sSceneState::CMP_KIND func)
{
    if (uint32_t(func) == bk_stencil_func)
        return;
    bk_stencil_func = uint32_t(func);
    issueStencilFunc();
}

void _sRender::setStencilRef(long ref)
{
    if (int32_t(ref) == bk_stencil_ref)
        return;
    bk_stencil_ref = int32_t(ref);
    issueStencilFunc();
}

// GL applies this mask to both the reference and the stored value before comparing them: with
// 0x0F, a stored 0x31 equals a reference of 0x01. Writing is limited by setStencilWriteMask
// instead.
void _sRender::setStencilMask(unsigned long mask)
{
    if (uint32_t(mask) == bk_stencil_mask)
        return;
    bk_stencil_mask = uint32_t(mask);
    issueStencilFunc();
}

// A stencil clear obeys this mask too, so bits that are zero here survive it.
void _sRender::setStencilWriteMask(unsigned long mask)
{
    if (uint32_t(mask) == bk_stencil_write_mask)
        return;
    bk_stencil_write_mask = uint32_t(mask);
    issued();
    glStencilMask(bk_stencil_write_mask);
}

// Used when the stencil test itself fails; the depth test is then not reached.
void _sRender::setStencilFail(_sSceneState::STENCIL_OP_MODE op)
{
    if (uint32_t(op) == bk_stencil_op_fail)
        return;
    bk_stencil_op_fail = uint32_t(op);
    issueStencilOp();
}

// Used when the stencil test passes and the depth test fails.
void _sRender::setStencilZFail(_sSceneState::STENCIL_OP_MODE op)
{
    if (uint32_t(op) == bk_stencil_op_zfail)
        return;
    bk_stencil_op_zfail = uint32_t(op);
    issueStencilOp();
}

// Used when both tests pass, or when the stencil test passes and there is no depth test.
void _sRender::setStencilPass(_sSceneState::STENCIL_OP_MODE op)
{
    if (uint32_t(op) == bk_stencil_op_pass)
        return;
    bk_stencil_op_pass = uint32_t(op);
    issueStencilOp();
}

void _sRender::setEnableScissorTest(bool enable)
{
    if (enable == bk_isEnableScissorTest)
        return;
    capability(GL_SCISSOR_TEST, enable);
    bk_isEnableScissorTest = enable;
}

void _sRender::getEnableScissorTest(bool* enable)
{
    *enable = bk_isEnableScissorTest;
}

// Coordinates count from the lower left corner, as GL does. The box is not cached, so the call is
// issued each time, and clear may replace the box with the viewport's rectangle.
void _sRender::setScissor(long x, long y, unsigned long width, unsigned long height)
{
    issued();
    glScissor(GLint(x), GLint(y), GLsizei(width), GLsizei(height));
}

void _sRender::getScissor(long*, long*, unsigned long*, unsigned long*) {}

// x and y name GL's lower left corner. The values are kept for getViewport and for clear, which
// compares them with the size of the target.
void _sRender::setViewport(unsigned long x, unsigned long y, unsigned long width,
                           unsigned long height)
{
    issued();
    glViewport(GLint(x), GLint(y), GLsizei(width), GLsizei(height));
    bk_viewportX = int32_t(x);
    bk_viewportY = int32_t(y);
    bk_viewportWidth = uint32_t(width);
    bk_viewportHeight = uint32_t(height);
}

// Converts a top-left position to GL's lower-left one: on a surface 600 high, y = 100 and height =
// 200 give 600 - 100 - 200 = 300. A surfaceHeight of -1 means the window's height, so for a target
// of another size the caller has to pass its height.
void _sRender::setViewportTopLeft(unsigned long x, unsigned long y, unsigned long width,
                                  unsigned long height, long surfaceHeight)
{
    const long h = surfaceHeight == -1 ? long(_sSystem::ulWindowSizeY) : surfaceHeight;
    const long glY = h - long(y) - long(height);
    issued();
    glViewport(GLint(x), GLint(glY), GLsizei(width), GLsizei(height));
    bk_viewportX = int32_t(x);
    bk_viewportY = int32_t(glY);
    bk_viewportWidth = uint32_t(width);
    bk_viewportHeight = uint32_t(height);
}

// y comes back measured from the bottom even after setViewportTopLeft: a viewport set there with y
// = 100 and height = 200 on a 600 high surface is reported with y = 300.
void _sRender::getViewport(unsigned long* x, unsigned long* y, unsigned long* width,
                           unsigned long* height)
{
    *x = static_cast<unsigned long>(bk_viewportX);
    *y = static_cast<unsigned long>(bk_viewportY);
    *width = bk_viewportWidth;
    *height = bk_viewportHeight;
}

void _sRender::setEnableMultiSample(bool enable)
{
    if (enable == bk_isEnableMultiSample)
        return;
    capability(GL_MULTISAMPLE, enable);
    bk_isEnableMultiSample = enable;
}

void _sRender::getEnableMultiSample(bool& enable)
{
    enable = bk_isEnableMultiSample;
}

// Switching fog on sends the current view's parameters each time, because they belong to the view
// and are not cached. Enabling without a current view falls through to switching fog off.
void _sRender::setEnableFog(bool enable)
{
    const _sSceneView* view = currentView();
    if (enable && view) {
        const uint32_t kind = view->fogKind;
        // A kind that has no usable entry in fog_list leaves fog exactly as it was, on or off.
        if (kind == _sSceneState::kFOG_NONE || kind > _sSceneState::kFOG_EXP2)
            return;
        if (!bk_isFog) {
            capability(GL_FOG, true);
            bk_isFog = true;
        }
        const uint32_t c = view->fogColor.color;
        const GLfloat color[4] = {byteToFloat(c >> 16), byteToFloat(c >> 8), byteToFloat(c),
                                  byteToFloat(c >> 24)};
        issued();
        glFogi(GL_FOG_MODE, GLint(fog_list[kind]));
        issued();
        glFogf(GL_FOG_DENSITY, view->fogDensity);
        issued();
        glFogf(GL_FOG_START, view->fogNear);
        issued();
        glFogf(GL_FOG_END, view->fogFar);
        issued();
        glFogfv(GL_FOG_COLOR, color);
        return;
    }
    if (bk_isFog) {
        capability(GL_FOG, false);
        bk_isFog = false;
    }
}

void _sRender::getEnableFog(bool* enable)
{
    *enable = bk_isFog;
}

// glBindTexture and glEnable act on the active unit, so setTexture and the loops that release
// units call this first. Without multitexture, or for a unit past the cached ones, nothing
// happens.
void _sRender::setActiveTexture(uint32_t unit)
{
    if (!ko::g_glh_helper.bMultitexture || unit >= kTEXTURE_UNITS)
        return;
    if (bk_activeTexture == int32_t(unit))
        return;
    issued();
    glActiveTextureARB(GL_TEXTURE0_ARB + unit);
    bk_activeTexture = int32_t(unit);
}

// Keeps at most one target enabled per unit. If a unit holds 2D texture 5 and gets cube map 7, the
// 2D target is disabled, 7 is bound and the cube target enabled; if 2D texture 6 comes instead,
// only the bind is issued. Name 0 disables the unit's target. Units past the cache, or other than
// 0 without multitexture, are ignored.
void _sRender::setTexture(uint32_t unit, uint32_t target, uint32_t name)
{
    if (unit >= kTEXTURE_UNITS || (unit != 0 && !ko::g_glh_helper.bMultitexture))
        return;
    if (bk_texture[unit] == name && (name == 0 || bk_textureTarget[unit] == target))
        return;
    setActiveTexture(unit);
    // Runs before the cache is overwritten below, since it needs the old target. An old cube map
    // target left enabled would take precedence over a 2D texture in fixed-function texturing.
    if (bk_texture[unit] != 0 && (name == 0 || bk_textureTarget[unit] != target))
        capability(bk_textureTarget[unit], false);
    // GL itself keeps the old name bound. With the target disabled, fixed-function drawing does
    // not sample it, and the cached 0 makes the next texture bind again.
    if (name == 0) {
        bk_texture[unit] = 0;
        bk_textureTarget[unit] = 0;
        return;
    }
    issued();
    glBindTexture(target, name);
    if (bk_texture[unit] == 0 || bk_textureTarget[unit] != target)
        capability(target, true);
    bk_texture[unit] = name;
    bk_textureTarget[unit] = target;
}

// Only units that the cache shows in use are visited, and the last one visited stays the active
// unit.
void _sRender::disableTextureUnits()
{
    for (uint32_t unit = 0; unit < kTEXTURE_UNITS; ++unit) {
        if (bk_texture[unit] == 0)
            continue;
        setActiveTexture(unit);
        capability(bk_textureTarget[unit], false);
        bk_texture[unit] = 0;
        bk_textureTarget[unit] = 0;
    }
}

// Needed when a texture is deleted: GL may hand the same name out again, and setTexture would take
// the new texture for the one already bound and skip the bind. The loop does not stop at the first
// hit, because one name can be bound to several units.
void _sRender::forgetTexture(uint32_t name)
{
    if (name == 0)
        return;
    for (uint32_t unit = 0; unit < kTEXTURE_UNITS; ++unit) {
        if (bk_texture[unit] != name)
            continue;
        setActiveTexture(unit);
        capability(bk_textureTarget[unit], false);
        bk_texture[unit] = 0;
        bk_textureTarget[unit] = 0;
    }
}

// Changes no GL state. w is stored twice, as the fourth component of the colour and as the
// separate opacity.
void _sRender::setMaterialColor(const _sSerial::_sVector4d& color)
{
    if (!pShaderConstant)
        return;
    pShaderConstant->vConstantColor = color;
    pShaderConstant->fOpacity = color.w;
}

void _sRender::setScreenOffset(const _sSerial::_sVector2d& offset)
{
    if (!pShaderConstant)
        return;
    pShaderConstant->fScreenOffset[0] = offset.x;
    pShaderConstant->fScreenOffset[1] = offset.y;
}

// A null bk_pFrameBuffer means that the window is the target, so the primary record stands in for
// it. That can be null as well, which clear checks.
_sSceneFrameBuffer* _sRender::getCurrentFrameBuffer()
{
    return bk_pFrameBuffer ? bk_pFrameBuffer : _sSceneState::_pPrimaryFrameBuffer;
}

// An unknown type falls back to points instead of reading past the nine entries.
uint32_t _sRender::getNativePrimitiveType(unsigned long type)
{
    return type < 9 ? g_PrimitiveTypeList[type] : GL_POINTS;
}

// The cast to unsigned also sends a negative value to the GL_RGBA8 fallback.
uint32_t _sRender::convertFormat(_sSceneState::TEXTURE_FORMAT format)
{
    return uint32_t(format) < _sSceneState::kTEXFORMAT_COUNT ? format_table[format] : GL_RGBA8;
}

// Counts whole primitives and drops leftover vertices: 7 vertices make 3 lines or 2 triangles, and
// a strip of 10 makes 8 triangles. The tests on count keep the unsigned subtraction from wrapping
// on short input. Primitives without a case, such as quads, give 0.
unsigned long _sRender::getPrimCount(unsigned long count, unsigned int glPrimitive)
{
    switch (glPrimitive) {
    case GL_POINTS:
        return count;
    case GL_LINES:
        return count / 2;
    case GL_LINE_STRIP:
        return count ? count - 1 : 0;
    case GL_TRIANGLES:
        return count / 3;
    case GL_TRIANGLE_STRIP:
    case GL_TRIANGLE_FAN:
        return count >= 2 ? count - 2 : 0;
    default:
        return 0;
    }
}

// Rounds up to a power of two between 2 and 8192: 1000 gives 1024 and 4097 gives 8192. The result
// is capped, so for n above 8192 it is smaller than n.
unsigned long _sRender::getDepthTexSize(unsigned long n)
{
    for (unsigned long size = 2; size <= 4096; size <<= 1)
        if (n <= size)
            return size;
    return 8192;
}

// Searches the table from the top. A value that is not in it, GL_INCR_WRAP for one, comes back as
// UNKNOWN. The strings are literals, so the caller must not free them.
const char* _sRender::getGLEnumToString(long value)
{
    struct Name
    {
        long value;
        const char* text;
    };
    static const Name kNames[] = {
        {GL_ZERO, "GL_ZERO"},
        {GL_ONE, "GL_ONE"},
        {GL_NEVER, "GL_NEVER"},
        {GL_LESS, "GL_LESS"},
        {GL_EQUAL, "GL_EQUAL"},
        {GL_LEQUAL, "GL_LEQUAL"},
        {GL_GREATER, "GL_GREATER"},
        {GL_NOTEQUAL, "GL_NOTEQUAL"},
        {GL_GEQUAL, "GL_GEQUAL"},
        {GL_ALWAYS, "GL_ALWAYS"},
        {GL_SRC_ALPHA, "GL_SRC_ALPHA"},
        {GL_ONE_MINUS_SRC_ALPHA, "GL_ONE_MINUS_SRC_ALPHA"},
        {GL_DST_ALPHA, "GL_DST_ALPHA"},
        {GL_ONE_MINUS_DST_ALPHA, "GL_ONE_MINUS_DST_ALPHA"},
        {GL_DST_COLOR, "GL_DST_COLOR"},
        {GL_ONE_MINUS_DST_COLOR, "GL_ONE_MINUS_DST_COLOR"},
        {GL_SRC_ALPHA_SATURATE, "GL_SRC_ALPHA_SATURATE"},
        {GL_CLEAR, "GL_CLEAR"},
        {GL_AND, "GL_AND"},
        {GL_AND_REVERSE, "GL_AND_REVERSE"},
        {GL_COPY, "GL_COPY"},
        {GL_AND_INVERTED, "GL_AND_INVERTED"},
        {GL_NOOP, "GL_NOOP"},
        {GL_XOR, "GL_XOR"},
        {GL_OR, "GL_OR"},
        {GL_NOR, "GL_NOR"},
        {GL_EQUIV, "GL_EQUIV"},
        {GL_INVERT, "GL_INVERT"},
        {GL_OR_REVERSE, "GL_OR_REVERSE"},
        {GL_COPY_INVERTED, "GL_COPY_INVERTED"},
        {GL_OR_INVERTED, "GL_OR_INVERTED"},
        {GL_NAND, "GL_NAND"},
        {GL_SET, "GL_SET"},
        {GL_KEEP, "GL_KEEP"},
        {GL_REPLACE, "GL_REPLACE"},
        {GL_INCR, "GL_INCR"},
        {GL_DECR, "GL_DECR"},
    };
    for (const Name& name : kNames)
        if (name.value == value)
            return name.text;
    return "UNKNOWN";
}

// Asks GL itself and not the cache, so comparing the output with the getters shows where the two
// have drifted apart. The queries need a current context and are not counted in g_glCalls.
void _sRender::putCurrentRenderState()
{
    GLint scissor[4] = {};
    GLint alphaFunc = 0;
    GLfloat alphaRef = 0.0f;
    GLint stencil[3] = {};
    GLint depthFunc = 0;
    GLboolean depthMask = GL_FALSE;
    GLint blend[2] = {};
    GLboolean colorMask[4] = {};
    GLfloat depthRange[2] = {};
    GLfloat offset[2] = {};
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &alphaFunc);
    glGetFloatv(GL_ALPHA_TEST_REF, &alphaRef);
    glGetIntegerv(GL_STENCIL_FUNC, &stencil[0]);
    glGetIntegerv(GL_STENCIL_REF, &stencil[1]);
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &stencil[2]);
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    glGetIntegerv(GL_BLEND_SRC, &blend[0]);
    glGetIntegerv(GL_BLEND_DST, &blend[1]);
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    glGetFloatv(GL_DEPTH_RANGE, depthRange);
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &offset[0]);
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &offset[1]);
    auto on = [](GLenum cap) { return glIsEnabled(cap) ? "on" : "off"; };
    nuvo::Platform::printf("[_sRender] scissor %s (%d, %d, %d, %d)\n", on(GL_SCISSOR_TEST),
                           scissor[0], scissor[1], scissor[2], scissor[3]);
    nuvo::Platform::printf("[_sRender] alpha test %s %s %.3f\n", on(GL_ALPHA_TEST),
                           getGLEnumToString(alphaFunc), double(alphaRef));
    nuvo::Platform::printf("[_sRender] stencil %s %s ref %d mask 0x%08X\n", on(GL_STENCIL_TEST),
                           getGLEnumToString(stencil[0]), stencil[1], unsigned(stencil[2]));
    nuvo::Platform::printf("[_sRender] depth %s %s write %s range %.3f..%.3f\n", on(GL_DEPTH_TEST),
                           getGLEnumToString(depthFunc), depthMask ? "on" : "off",
                           double(depthRange[0]), double(depthRange[1]));
    nuvo::Platform::printf("[_sRender] blend %s %s %s, dither %s, logic op %s\n", on(GL_BLEND),
                           getGLEnumToString(blend[0]), getGLEnumToString(blend[1]), on(GL_DITHER),
                           on(GL_COLOR_LOGIC_OP));
    nuvo::Platform::printf("[_sRender] colour mask %d%d%d%d, polygon offset %s (%.3f, %.3f)\n",
                           colorMask[0], colorMask[1], colorMask[2], colorMask[3],
                           on(GL_POLYGON_OFFSET_FILL), double(offset[0]), double(offset[1]));
}

// Answers from the cache; 0 means that drawing goes to the current context's own surface, the
// window or a pbuffer.
uint32_t _sRender::getBoundFrameBufferObject()
{
    return bk_fb;
}

void _sRender::forgetFrameBuffer(const _sSceneFrameBuffer* target)
{
    bk_fb = 0;
    // Otherwise getCurrentFrameBuffer would go on returning a record that its owner may be about
    // to destroy; with null it falls back to the primary one.
    if (bk_pFrameBuffer == target)
        bk_pFrameBuffer = nullptr;
}

// Transforms.

void _sRender::computeInverseWorld(const _sSerial::_sMatrix34& world, _sSerial::_sMatrix34* out)
{
    out->setInverse(world);
}

// The transform setters below all end here. The inverse is computed from the same world matrix in
// the same call, so the two cannot disagree.
void _sRender::writeTransforms(const _sSerial::_sMatrix34& world, const _sSerial::_sMatrix34& view,
                               const _sSerial::_sMatrix44& projection)
{
    if (!pShaderConstant)
        return;
    pShaderConstant->mtxWorld = world;
    computeInverseWorld(world, &pShaderConstant->mtxInvWorld);
    pShaderConstant->mtxView = view;
    pShaderConstant->mtxProjection = projection;
}

void _sRender::setMatrix(const _sSerial::_sMatrix34& world, const _sSerial::_sMatrix34& view,
                         const _sSerial::_sMatrix44& projection)
{
    writeTransforms(world, view, projection);
}

// The combined matrix goes into the projection slot with unit world and view, so the product of
// all three is still the combined one. Vertices are then taken to be in world space already.
void _sRender::setViewProjMatrix(const _sSerial::_sMatrix44& viewProjection, uint32_t)
{
    writeTransforms(_sSerial::_sMatrix34::unit, _sSerial::_sMatrix34::unit, viewProjection);
}

void _sRender::setViewProjMatrix(const _sSerial::_sMatrix34& view,
                                 const _sSerial::_sMatrix44& projection, uint32_t)
{
    _sSerial::_sMatrix44 viewProjection;
    viewProjection.setMul(projection, view);
    writeTransforms(_sSerial::_sMatrix34::unit, _sSerial::_sMatrix34::unit, viewProjection);
}

// An orthographic camera with a scale keeps view and projection apart and passes the scale as the
// world matrix; other cameras get the combined product, as in setViewProjMatrix. Without a current
// view the old transforms stay.
void _sRender::setProjectCameraMatrix()
{
    const _sSceneView* view = currentView();
    if (!view)
        return;
    if (view->isOrthoProjectionCamera() && view->orthoScale) {
        writeTransforms(view->mtxOrthoScale3D, view->mtxView, view->mtxProjection);
        return;
    }
    _sSerial::_sMatrix44 viewProjection;
    viewProjection.setMul(view->mtxProjection, view->mtxView);
    writeTransforms(_sSerial::_sMatrix34::unit, _sSerial::_sMatrix34::unit, viewProjection);
}

// Maps pixels with the origin at the top left to clip space: for 800 by 600, (0, 0) becomes (-1,
// 1) and (800, 600) becomes (1, -1), while z from 0 to 1 becomes -1 to 1. The size is that of the
// current view's viewport, or of the window when there is no view.
void _sRender::set2DScreenMatrix()
{
    const _sSceneView* view = currentView();
    float w = float(view ? view->viewportWidth : _sSystem::ulWindowSizeX);
    float h = float(view ? view->viewportHeight : _sSystem::ulWindowSizeY);
    // A viewport of size zero would otherwise lead to a division by zero in the matrix.
    if (w <= 0.0f)
        w = 1.0f;
    if (h <= 0.0f)
        h = 1.0f;
    const _sSerial::_sMatrix44 projection{{{2.0f / w, 0.0f, 0.0f, -1.0f},
                                           {0.0f, -2.0f / h, 0.0f, 1.0f},
                                           {0.0f, 0.0f, 2.0f, -1.0f},
                                           {0.0f, 0.0f, 0.0f, 1.0f}}};
    const _sSerial::_sMatrix34& world =
        view && view->orthoScale ? view->mtxOrthoScale2D : _sSerial::_sMatrix34::unit;
    writeTransforms(world, _sSerial::_sMatrix34::unit, projection);
}

// x and y are pixels from the top left as in set2DScreenMatrix, but measured against the window's
// size even when the view's viewport is smaller. Without a current view the transforms stay as
// they were.
void _sRender::setUnprojectZViewMatrix()
{
    const _sSceneView* view = currentView();
    if (!view)
        return;
    const float W = float(_sSystem::ulWindowSizeX);
    const float H = float(_sSystem::ulWindowSizeY);
    const float n = view->cameraNear;
    const float f = view->cameraFar;
    const _sSerial::_sMatrix44 projection{{{2.0f / W, 0.0f, 0.0f, -1.0f},
                                           {0.0f, -2.0f / H, 0.0f, 1.0f},
                                           {0.0f, 0.0f, 2.0f / (f - n), (n + f) / (f - n)},
                                           {0.0f, 0.0f, 0.0f, 1.0f}}};
    writeTransforms(_sSerial::_sMatrix34::unit, _sSerial::_sMatrix34::unit, projection);
}

void _sRender::setUnprojectZWorldMatrix()
{
    const _sSceneView* view = currentView();
    if (!view)
        return;
    const float W = float(_sSystem::ulWindowSizeX);
    const float H = float(_sSystem::ulWindowSizeY);
    const float f = view->cameraFar;
    // t is the z translation of the view matrix. Depth becomes -(z + t) / f: with t = -10 and f =
    // 100, z = -40 gives 0.5.
    const float t = view->mtxView.m[2][3];
    const _sSerial::_sMatrix44 projection{{{2.0f / W, 0.0f, 0.0f, -1.0f},
                                           {0.0f, -2.0f / H, 0.0f, 1.0f},
                                           {0.0f, 0.0f, -1.0f / f, -t / f},
                                           {0.0f, 0.0f, 0.0f, 1.0f}}};
    writeTransforms(_sSerial::_sMatrix34::unit, _sSerial::_sMatrix34::unit, projection);
}

// Clears the chosen buffers of the current target. If the caller's scissor test is on, its box
// limits the clear; otherwise a smaller viewport does. Clear values go straight to GL and are not
// cached.
void _sRender::clear(bool color, bool depth, bool stencil, _sSerial::_sColor8 colorValue,
                     float depthValue, unsigned long stencilValue)
{
    if (!color && !depth && !stencil)
        return;

    // A viewport that does not cover the whole target confines the clear to itself. While the
    // cache has no viewport yet (-1), GL's own viewport stands and nothing is confined.
    bool scissorByClear = false;
    const _sSceneFrameBuffer* target = getCurrentFrameBuffer();
    // glClear ignores the viewport but obeys the scissor box, so the box is borrowed to confine
    // it. On a window target of 800 by 600, a viewport of 0, 0, 400, 600 fails the width test and
    // only the left half is cleared.
    if (!bk_isEnableScissorTest && target && bk_viewportX != -1) {
        const bool covers =
            bk_viewportX == 0
            && int64_t(_sSystem::ulWindowSizeY) - bk_viewportY == int64_t(bk_viewportHeight)
            && bk_viewportWidth == target->getWidth() && bk_viewportHeight == target->getHeight();
        if (!covers) {
            setScissor(bk_viewportX, bk_viewportY, bk_viewportWidth, bk_viewportHeight);
            setEnableScissorTest(true);
            scissorByClear = true;
        }
    }

    // glClear leaves the depth buffer alone while depth writes are masked off, so a depth clear
    // opens the mask, and the value remembered here puts it back afterwards.
    const bool writeDepth = bk_isWriteDepth;
    GLbitfield mask = 0;
    if (color) {
        const uint32_t c = colorValue.color;
        issued();
        glClearColor(byteToFloat(c >> 16), byteToFloat(c >> 8), byteToFloat(c),
                     byteToFloat(c >> 24));
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (depth) {
        setEnableWriteDepth(true);
        issued();
        glClearDepth(depthValue);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (stencil) {
        issued();
        glClearStencil(GLint(stencilValue));
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    issued();
    glClear(mask);
    setEnableWriteDepth(writeDepth);
    // Only the test is switched off again; the scissor box keeps the viewport's rectangle.
    if (scissorByClear && bk_isEnableScissorTest)
        setEnableScissorTest(false);
}

// Makes target current, null meaning the window. A frame-buffer object is bound inside the
// window's context, while a pbuffer or the window itself needs its own context made current.
// Returns false when a surface is missing or its context cannot be made current.
bool _sRender::setRenderTarget(_sSceneFrameBuffer* target, bool unused, bool reinitialize)
{
    if (target == bk_pFrameBuffer)
        return true;
    _sSceneFrameBuffer* const previous = bk_pFrameBuffer;
    _sSceneFrameBuffer* const primary = _sSceneState::_pPrimaryFrameBuffer;

    // The nested call passes null, so it takes the surface path further down and cannot nest
    // again. It asks for a reset because the cache still describes the context being left.
    if (target && target->param.isUseFBO) {
        // Frame-buffer objects live in the window's context: come back to it first.
        if (primary && primary->pPBuffer && !primary->isCurrent()
            && !setRenderTarget(nullptr, unused, true))
            return false;
        bk_pFrameBuffer = target;
        // The bind is skipped when the object is already bound, but the attachments below are sent
        // on each switch, so a texture replaced in the target's parameters takes effect.
        if (bk_fb != target->fbo) {
            issued();
            glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, target->fbo);
            bk_fb = target->fbo;
        }
        if (const _sTextureGL* colour = target->param.pColorTexture) {
            issued();
            glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT,
                                      colour->glTarget, colour->glTextureName, 0);
        }
        if (const _sTextureGL* depthTexture = target->param.pZBufferTexture) {
            issued();
            // A depth renderbuffer is preferred to attaching the texture itself. When the
            // parameters name no depth texture, the depth attachment is left as it is.
            if (target->depthRenderBuffer)
                glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT,
                                             GL_RENDERBUFFER_EXT, target->depthRenderBuffer);
            else
                glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT,
                                          depthTexture->glTarget, depthTexture->glTextureName, 0);
        }
        return true;
    }

    const _sSceneFrameBuffer* record = target ? target : primary;
    if (!record || !record->pPBuffer) {
        nuvo::Platform::printf("[_sRender] err: render target without a surface\n");
        return false;
    }
    const uint32_t previousFbo = bk_fb;
    // The binding belongs to the context being left and would persist there: after coming back, GL
    // would still draw into the object while bk_fb said 0. It is therefore undone before the
    // switch.
    if (bk_fb != 0) {
        issued();
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        bk_fb = 0;
    }
    if (!record->makeCurrent()) {
        // The previous context is still current: give it back its frame-buffer binding, and the
        // cache keeps describing it.
        if (previousFbo != 0) {
            issued();
            glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, previousFbo);
            bk_fb = previousFbo;
        }
        bk_pFrameBuffer = previous;
        nuvo::Platform::printf(
            "[_sRender] err: the render target's GL context cannot be made current\n");
        return false;
    }
    bk_pFrameBuffer = target;
    // Each context has state of its own, so after the switch the cache fits only if both are
    // reset. A caller that passes false keeps the old cache and has to know that it matches the
    // new context.
    if (reinitialize) {
        initializeRenderStatus();
        // Stored again because the reset may have replaced it along with the rest of the cache.
        bk_pFrameBuffer = target;
    }
    return true;
}
