#pragma once
// The toon shader of the characters' body, face, hair and clothes: binarised diffuse light with
// a soft boundary, a fresnel rim, a camera light, an ambient light and the head's self-shadow
// from the character shadow map. Its parameters live in the "SSSF" settings file. Main thread
// only.
#include "engine/scene/math/sMatrix44.h"
#include "engine/scene/math/sVector3d.h"
#include "engine/scene/math/sVector4d.h"
#include "render/shaders/cShaderGroup.h"

namespace _sSerial {
class _sTexture;
}

class cSorvelShader : public cShaderGroup
{
public:
    static const ShaderCompileInfo s_aShader[4];
    enum { kSETTING_BYTES = 44 };

    void initialize() override;
    void destroy() override {}
    void updateMaterial(_sSerial::_sState* state, const cShaderConfig* config) override;
    bool saveShaderSetting(const char* path) override;
    bool loadShaderSetting(const char* path) override;
    const char* getSamplerName(uint8_t textureType) const override;

    void setShadowMap(_sSerial::_sTexture* texture) { m_pShadowMap = texture; }
    void setWorld2ShadowMapMatrix(_sSerial::_sMatrix44* matrix) { m_pWorld2ShadowMap = matrix; }
    void setAmbientLightVector(const _sSerial::_sVector3d& v)
    {
        m_v4AmbientLight.x = v.x;
        m_v4AmbientLight.y = v.y;
        m_v4AmbientLight.z = v.z;
    }
    void setAmbientLightIntensity(float f) { m_v4AmbientLight.w = f; }
    float getAmbientLightIntensity() const { return m_v4AmbientLight.w; }
    void setCameraLightIntensity(float f) { m_fCameraLightIntensity = f; }
    float getCameraLightIntensity() const { return m_fCameraLightIntensity; }
    void setFresnelColor(const _sSerial::_sVector3d& c) { m_v4Fresnel = {c.x, c.y, c.z, 0.0f}; }
    void getFresnelColor(_sSerial::_sVector3d& c) const { c = {m_v4Fresnel.x, m_v4Fresnel.y, m_v4Fresnel.z}; }
    void setFresnelScale(float f) { m_v4FresnelParameter.x = f; }
    float getFresnelScale() const { return m_v4FresnelParameter.x; }
    void setFresnelBias(float f) { m_v4FresnelParameter.y = f; }
    float getFresnelBias() const { return m_v4FresnelParameter.y; }
    void setBinarizeDiffuseThreshold(float f) { m_v4FresnelParameter.z = f; }
    float getBinarizeDiffuseThreshold() const { return m_v4FresnelParameter.z; }
    void setBoundaryWidth(float f) { m_v4FresnelParameter.w = f; }
    float getBoundaryWidth() const { return m_v4FresnelParameter.w; }

    // True when the material lacked a texture and now draws as "sorvelError".
    bool dumpLackedState(_sSerial::_sState* state);
    static void _onRenderShape(void* group);
    void onRenderShape();

private:
    _sSerial::_sTexture* m_pShadowMap = nullptr;
    _sSerial::_sMatrix44* m_pWorld2ShadowMap = nullptr;
    _sSerial::_sVector4d m_v4AmbientLight = {0.0f, -1.0f, 0.0f, 2.851563f};
    float m_fCameraLightIntensity = 0.611979f;
    _sSerial::_sVector4d m_v4Fresnel = {0.050781f, 0.132813f, 0.105469f, 0.0f};
    _sSerial::_sVector4d m_v4FresnelParameter = {1.578125f, 0.148533f, 0.434896f, 0.994792f};
};
