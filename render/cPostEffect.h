#pragma once
// The full-screen shaders of the frame's image processing and the operations that draw them as
// screen quads: the glare (bright pass, generation, finish), the nine combiners, depth of field,
// blur, the spherical morph of the car-reflection map, fills, stretches and copies. It decides
// nothing about when an effect runs: the renderer calls it from its pass callbacks with its own
// buffers. A shader whose programs did not load draws nothing. Main thread, GL context current.
#include <cstdint>

#include <map>

#include "engine/scene/math/sVector2d.h"
#include "engine/scene/math/sVector4d.h"

class _sShader;
class _sSceneFrameBuffer;
namespace _sSerial {
class _sTexture;
}

class cPostEffect
{
public:
    enum SHADER_ID : uint32_t {
        kMORPH_IMAGE = 0,
        kSPECULAR_COMBINER,
        kGLARE_SAMPLER,
        kGLARE_GENERATOR,
        kGLARE_FINALIZER,
        kSUN,
        kDOF,
        kBLUR,
        kFILL,
        kCOMBINER, // 9 to 17: the nine combiners, the plain one first
        kSTRETCH_FRAME_BUFFER = 18,
        kDEPTH_COVERAGE = 19,
        kSHADERS = 20,
    };
    // Combiner flag bits; each becomes a definition of the combiner programs, bit 0 first.
    enum COMBINER_FLAG : uint32_t {
        kCV_WET = 1,
        kCV_GLARE = 2,
        kCV_SPECULAR = 4,
        kCV_SHADE = 8,
        kCV_GAMMA = 16,
        kCV_SEPIA = 32,
        kCV_2DOT5D_BLUR = 64,
        kCOMBINER_BITS = 7,
    };

    cPostEffect() = default;
    cPostEffect(const cPostEffect&) = delete;
    cPostEffect& operator=(const cPostEffect&) = delete;

    // Creates the nine combiners and the other eleven shaders from "./data/Shader/".
    void initialize();
    // The shaders stay the shader manager's.
    void destroy();
    bool isExistCombiner(uint32_t flags) const { return m_combiner.count(flags) != 0; }
    // The table index of a flag set; a set outside the nine gives the plain combiner.
    uint32_t getCombinerIndex(uint32_t flags) const;
    _sShader* getShader(uint32_t id) const { return id < kSHADERS ? m_apShader[id] : nullptr; }
    // The definition line of bit `bit` for a flag set ("#define NAME 0\r\n" or 1).
    static void getDefinition(uint32_t flags, uint32_t bit, char* out, uint32_t size);
    // Makes the shader current; false (nothing current) for an id of 20 or more or a shader
    // without programs.
    bool loadShader(uint32_t id);

    // Target fb (null: the window), its whole viewport, culling, punch-through and blending off.
    static void setRenderTarget(_sSceneFrameBuffer* fb, bool flag, bool depthTest);
    void drawTexture(const _sSerial::_sTexture* texture);
    // The quad moved by (x, y), texture coordinates uv0 (left, bottom) to uv1 (right, top).
    void drawTexture(const _sSerial::_sTexture* texture, float x, float y,
                     const _sSerial::_sVectorStruct2d& uv0, const _sSerial::_sVectorStruct2d& uv1);
    // The quad alone with the current shader.
    void drawRectangle() const;
    // With the current shader: positions x to x + w and -y - h to -y, texture coordinates u to
    // u + du and v to v + dv.
    void stretchRectangle(float u, float v, float du, float dv, float x, float y, float w,
                          float h) const;
    void fillRenderTarget(const _sSerial::_sVector4d& colour);
    void stretchFrameBuffer(const _sSerial::_sTexture* colour, const _sSerial::_sTexture* depth);
    void drawDepthCoverage(const _sSerial::_sTexture* a, const _sSerial::_sTexture* b,
                           const _sSerial::_sTexture* c);
    void blurTexture(const _sSerial::_sTexture* texture, const _sSerial::_sVector2d& offset);
    void pickoutGlaredPixel(const _sSerial::_sTexture* source);
    // n passes between a and b, the sampling offset two texels wider each pass; the buffer that
    // holds the result (a when n is 0).
    _sSceneFrameBuffer* blurGlareBuffer(_sSceneFrameBuffer* a, _sSceneFrameBuffer* b, uint32_t n);
    void finalizeGlareBuffer(const _sSerial::_sTexture* glare, const _sSerial::_sTexture* gamma,
                             float sunVisibility, uint32_t pass);
    // Without offset the texture coordinates run 0 to 1 and the inset is ignored. False when the
    // combiner has no programs (nothing drawn).
    bool combine(uint32_t flags, const _sSerial::_sTexture* source,
                 const _sSerial::_sTexture* glare, const _sSerial::_sTexture* specular,
                 float wetUVScale, const _sSerial::_sVectorStruct2d* offset,
                 const _sSerial::_sVectorStruct2d* inset);
    void processDOF(_sSceneFrameBuffer* frame, _sSceneFrameBuffer* work1,
                    _sSceneFrameBuffer* work2, float curve0, float curve1, float blurOffset);
    void morphSpherically(_sSceneFrameBuffer* a, _sSceneFrameBuffer* b, _sSceneFrameBuffer* c,
                          const _sSerial::_sTexture* morphTable);
    // The current depth into the colour buffer: the driver's depth-to-colour copy when it has
    // one, else a program reading a copy of the depth.
    void copyDepth2Color(uint32_t width, uint32_t height);
    // The texture has the size of the current viewport: a full-screen quad's texture coordinates
    // then fall on its texel centres.
    static bool fillsViewport(const _sSerial::_sTexture* texture);
    void onEndDraw() {}
    // Programs off, texture units unbound (the state cache told): after a run of effects.
    static void unloadShader();

private:
    void createCombiner(uint32_t index, const char* name, uint32_t flags);
    // `exact`: the pass reads the texture texel for texel (a target of its size, taps on texel
    // centres), so point sampling gives the filtered picture for a quarter of the software
    // renderer's texel reads; the texture's own filters come back with restoreFilters.
    void bindTexture(const char* sampler, const _sSerial::_sTexture* texture,
                     bool exact = false) const;
    static void bindUnit(uint32_t unit, const _sSerial::_sTexture* texture, bool exact = false);
    void restoreFilters(const char* sampler, const _sSerial::_sTexture* texture) const;
    void setPixelConstant(const char* name, float x, float y = 0.0f, float z = 0.0f,
                          float w = 0.0f) const;
    void setVertexConstant(const char* name, float x, float y) const;

    _sShader* m_apShader[kSHADERS] = {};
    _sShader* m_pCurrent = nullptr;
    std::map<uint32_t, uint32_t> m_combiner;
    uint32_t m_ulDepthCopy = 0; // the depth copy of copyDepth2Color's fallback
};
