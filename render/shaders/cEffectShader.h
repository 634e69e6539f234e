#pragma once
// The shader group of effects: additive and glowing meshes, road reflections, smoke, heat
// shimmer, monochrome and saturation screen effects, a blinking effect, the negative and
// brilliance filters, a colour-space composer for movies and a stencil "borer" that cuts holes
// into the scene. Scene materials draw through four render callbacks; the preset materials of
// immediate primitives (attached with "USE_FOR_PRIMITIVE") through a primitive callback that
// takes colours and switches from the primitive's attribute. The effects' shadow colour lives in
// the "ESSF" settings file. Main thread only.
#include <cstdint>

#include "engine/scene/math/sVector3d.h"
#include "engine/scene/math/sVector4d.h"
#include "render/shaders/cShaderGroup.h"

class _sModel;
namespace _sSerial {
class _sTexture;
}

class cEffectShader : public cShaderGroup
{
public:
    static const ShaderCompileInfo siiHeavy[8];
    static const ShaderCompileInfo siiLight[22];
    enum { kSETTING_BYTES = 20 };

    void initialize() override;
    void destroy() override {}
    void updateMaterial(_sSerial::_sState* state, const cShaderConfig* config) override;
    bool saveShaderSetting(const char* path) override;
    bool loadShaderSetting(const char* path) override;
    const char* getSamplerName(uint8_t textureType) const override;

    static void setScreenMap(_sSerial::_sTexture* texture) { s_ptScreen = texture; }
    static void setPreviousFrameBuffer(_sSerial::_sTexture* texture) { s_ptPreviousFrame = texture; }
    static void setSunVectorView(const _sSerial::_sVector3d& v) { s_v4SunVectorView = {v.x, v.y, v.z, 0.0f}; }
    static void setShadowColor(const _sSerial::_sVector3d& c)
    {
        s_v4ShadowColor.x = c.x;
        s_v4ShadowColor.y = c.y;
        s_v4ShadowColor.z = c.z;
    }
    static void getShadowColor(_sSerial::_sVector3d& c)
    {
        c = {s_v4ShadowColor.x, s_v4ShadowColor.y, s_v4ShadowColor.z};
    }
    // 0.5 x sin(2 pi frame / 60) + 0.5: one cycle every 60 frames.
    static float getBlinkFactor(uint32_t frame);
    const uint8_t* getMaterialBlendFlag(bool useMaterialBlend) const
    {
        return useMaterialBlend ? &m_ucUseMaterialBlend : &m_ucUseAttributeBlend;
    }

    static void _onRenderShape(void* group);
    static void _onRenderShape_Saturation(void* group);
    static void _onRenderShape_Blink(void* group);
    static void _onRenderShape_Borer(void* group);
    static void onRenderPrimitive(void* useMaterialBlend);
    void onRenderShape();
    void onRenderShape_Saturation();
    void onRenderShape_Blink();
    void onRenderShape_Borer();

    static inline const _sSerial::_sMatrix34* ms_pmWorld_Backup = nullptr;
    static inline _sSerial::_sTexture* s_ptPreviousFrame = nullptr;
    static inline _sSerial::_sTexture* s_ptScreen = nullptr;
    static inline _sSerial::_sVector4d s_v4SunVectorView = {0.0f, 0.0f, 0.0f, 0.0f};
    static inline _sSerial::_sVector4d s_v4ShadowColor = {0.0f, 0.0f, 0.0f, 0.0f};
    static inline _sShader* s_psShimmer = nullptr;
    static inline _sShader* s_psMonochrome = nullptr;
    static inline _sShader* s_psSmoke = nullptr;
    static inline uint32_t s_ulMonochromeScreenSamplerIndex = 0;

private:
    // The common start of the scene callbacks.
    void beginShape(const _sSerial::_sState* state, const _sModel* model);
    // Material colour: diffuse x the model's filter colour, alpha opacity x transparency.
    static _sSerial::_sVector4d materialColor(const _sSerial::_sState* state, const _sModel* model);
    void drawGeneral(bool blink);

    uint8_t m_ucUseMaterialBlend = 0;
    uint8_t m_ucUseAttributeBlend = 0;
};
