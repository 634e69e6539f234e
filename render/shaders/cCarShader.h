#pragma once
// The shader group of the cars: bodies, glass, lamps, interiors, carbon parts and the error
// material. Each drawn car shape gets its transforms (only when the model's world matrix
// changes), the fog vector (only when the vertex program changes), its shadow-map matrix and
// material constants; per car one of two shadow, specular and diffuse maps is chosen; materials
// missing textures or holding outdated parameters draw as "carError". The car-wide fog, shadow
// and fresnel settings live in the "CFSF" settings file. Main thread only.
#include <cstdint>

#include "engine/scene/math/sMatrix44.h"
#include "engine/scene/math/sVector3d.h"
#include "engine/scene/math/sVector4d.h"
#include "render/shaders/cShaderGroup.h"

namespace _sSerial {
class _sTexture;
}

class cCarShader : public cShaderGroup
{
public:
    static const char* const s_szConfig_DiffuseMapIndex;  // "CAR_DIFFUSE_MAP_INDEX"
    static const char* const s_szConfig_SpecularMapIndex; // "CAR_SPECULAR_MAP_INDEX"
    static const char* const s_szConfig_ShadowMapIndex;   // "CAR_SHADOW_MAP_INDEX"
    static const ShaderCompileInfo siiHeavy[31];
    enum { kSETTING_V1_BYTES = 24, kSETTING_BYTES = 48 };

    void initialize() override;
    void destroy() override {}
    void updateMaterial(_sSerial::_sState* state, const cShaderConfig* config) override;
    bool saveShaderSetting(const char* path) override;
    // The magic is not compared; a file shorter than its version's record is refused unread.
    bool loadShaderSetting(const char* path) override;
    const char* getSamplerName(uint8_t textureType) const override;

    void setSpecularMap(uint8_t index, _sSerial::_sTexture* texture);
    void setDiffuseMap(uint8_t index, _sSerial::_sTexture* texture);
    void setShadowMap(uint8_t index, _sSerial::_sTexture* texture);
    void setWorld2ShadowMapMatrix(uint8_t index, _sSerial::_sMatrix44* matrix);
    void setDefaultShadowMapIndex(int32_t index) { m_slDefaultShadowMapIndex = index; }
    void setDefaultSpecularMapIndex(int32_t index) { m_slDefaultSpecularMapIndex = index; }
    void setDefaultDiffuseMapIndex(int32_t index) { m_slDefaultDiffuseMapIndex = index; }

    void setFogColor(const _sSerial::_sVector3d& c);
    void getFogColor(_sSerial::_sVector3d& c) const;
    void setFogScale(float scale) { m_v4FogParameter.w = scale; }
    float getFogScale() const { return m_v4FogParameter.w; }
    void setShadowScale(const _sSerial::_sVector3d& s) { m_v3ShadowScale = s; }
    void getShadowScale(_sSerial::_sVector3d& s) const { s = m_v3ShadowScale; }
    void setFresnelScale(const _sSerial::_sVector3d& s) { m_v3FresnelScale = s; }
    void getFresnelScale(_sSerial::_sVector3d& s) const { s = m_v3FresnelScale; }
    void setTestParam(const _sSerial::_sVector4d& p) { m_v4TestParam = p; }
    const _sSerial::_sVector4d& getTestParam() const { return m_v4TestParam; }

    void clearStatus()
    {
        m_slWorldMatrixSetNumber = 0;
        m_slShadowmapMatrixSetNumber = 0;
    }
    int32_t getWorldMatrixSetNumber() const { return m_slWorldMatrixSetNumber; }
    int32_t getShadowmapMatrixSetNumber() const { return m_slShadowmapMatrixSetNumber; }

    // The material check; true when the material was faulty and now draws as "carError".
    bool dumpLackedState(_sSerial::_sState* state);
    static void _onRenderShape(void* group);
    void onRenderShape();

    // The world matrix uploaded last by any car draw (null forces the next upload).
    static inline const _sSerial::_sMatrix34* s_pmWorld_Backup = nullptr;

private:
    int32_t m_slDefaultShadowMapIndex = 0;
    int32_t m_slDefaultSpecularMapIndex = 0;
    int32_t m_slDefaultDiffuseMapIndex = 0;
    _sSerial::_sTexture* m_apSpecularMap[2] = {};
    _sSerial::_sTexture* m_apDiffuseMap[2] = {};
    _sSerial::_sTexture* m_apShadowMap[2] = {};
    _sSerial::_sMatrix44* m_apWorld2ShadowMap[2] = {};
    _sSerial::_sVector3d m_v3ShadowScale = {1.0f, 1.0f, 1.0f};
    _sSerial::_sVector3d m_v3FresnelScale = {1.0f, 1.0f, 1.0f};
    _sSerial::_sVector4d m_v4FogParameter = {0.390625f, 0.5742189884185791f, 0.6679689884185791f,
                                             0.008593999780714512f};
    _sSerial::_sVector4d m_v4TestParam = {119.00521087646484f, 962.0f, 768.0f, 4.0f};
    int32_t m_slWorldMatrixSetNumber = 0;
    int32_t m_slShadowmapMatrixSetNumber = 0;
};
