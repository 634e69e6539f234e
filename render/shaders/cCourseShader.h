#pragma once
// The shader group of a course: road, roadside, bushes, cliffs, trees, galleries, backgrounds,
// sprites and the sky, each in a plain, night, rain and night-and-rain variant chosen per
// material from the attach configuration. It owns the course's atmosphere (an aerial-perspective
// light scattering with sun colour, Mie and Rayleigh terms, a sun direction and scales, kept in
// the "LSSF" settings file), binds two shadow maps and two light maps into every material,
// animates texture coordinates and draws sky and simple background materials through faster
// callbacks. Main thread only.
#include <cstdint>

#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sMatrix44.h"
#include "engine/scene/math/sVector3d.h"
#include "engine/scene/math/sVector4d.h"
#include "render/shaders/cShaderGroup.h"

class _sModel;
namespace _sSerial {
class _sTexture;
}

class cCourseShader : public cShaderGroup
{
public:
    static const char* const s_szConfig_Night; // "COURSE_NIGHT"
    static const char* const s_szConfig_Rain;  // "COURSE_RAIN"
    static const ShaderCompileInfo siiHeavy[38];
    static const ShaderCompileInfo siiLight[2];
    static const char* const s_aszVariantSuffix[3]; // "N", "R", "NR"
    enum { kSETTING_BYTES = 80 };

    void initialize() override;
    void destroy() override {}
    void updateMaterial(_sSerial::_sState* state, const cShaderConfig* config) override;
    bool isUseForPointSprite(const char* shaderName) const override;
    bool saveShaderSetting(const char* path) override;
    bool loadShaderSetting(const char* path) override;
    const char* getSamplerName(uint8_t textureType) const override;

    uint32_t addDerivativeShaders(const char* suffix, const char* vertexSource,
                                  const char* pixelSource, const char* shaderFolder,
                                  const ShaderCompileInfo* table, uint32_t count,
                                  CGprofile vertexProfile, CGprofile pixelProfile);

    void setShadowMap(uint8_t index, _sSerial::_sTexture* texture) { m_apShadowMap[index & 1] = texture; }
    void setLightMap(uint8_t index, _sSerial::_sTexture* texture) { m_apLightMap[index & 1] = texture; }
    void setWorld2ShadowMapMatrix(uint8_t index, _sSerial::_sMatrix44* m) { m_apWorld2ShadowMap[index & 1] = m; }
    void setWorld2LightMapMatrix(uint8_t index, _sSerial::_sMatrix44* m) { m_apWorld2LightMap[index & 1] = m; }

    void setLightScatteringLightVector(const _sSerial::_sVector3d& v) { setXYZ(m_v4SunDir, v); }
    void getLightScatteringLightVector(_sSerial::_sVector3d& v) const { v = xyz(m_v4SunDir); }
    void setSunVisibilityFactor(float f) { m_v4SunDir.w = f; }
    float getSunVisibilityFactor() const { return m_v4SunDir.w; }
    void setSunColor(const _sSerial::_sVector3d& c) { setXYZ(m_v4SunColor, c); }
    void getSunColor(_sSerial::_sVector3d& c) const { c = xyz(m_v4SunColor); }
    void setDistanceScale(float s) { m_v4SunColor.w = s; }
    float getDistanceScale() const { return m_v4SunColor.w; }
    void setMieColor(const _sSerial::_sVector3d& c) { setXYZ(m_v4Mie, c); }
    void getMieColor(_sSerial::_sVector3d& c) const { c = xyz(m_v4Mie); }
    void setGammaScaleFactor(float f) { m_v4Mie.w = f; }
    float getGammaScaleFactor() const { return m_v4Mie.w; }
    void setRayleighColor(const _sSerial::_sVector3d& c) { setXYZ(m_v4Rayleigh, c); }
    void getRayleighColor(_sSerial::_sVector3d& c) const { c = xyz(m_v4Rayleigh); }
    void setShadowMapLightVector(const _sSerial::_sVector3d& v) { m_v3ShadowMapLight = v; }
    void getShadowMapLightVector(_sSerial::_sVector3d& v) const { v = m_v3ShadowMapLight; }
    void setWetUVScaleFactor(float f) { m_fWetUVScale = f; }
    float getWetUVScaleFactor() const { return m_fWetUVScale; }

    // Forgets the last model and every cached matrix; the camera position from the current
    // scene manager with w = frame counter x 0.005.
    static void initializeCommonStatus();
    void dumpLackedState(_sSerial::_sState* state) const;

    static void _onRenderShape(void* group);
    static void _onRenderShape_bgSky(void* group);
    static void _onRenderShape_bgV(void* group);
    void onRenderShape();
    void onRenderShape_bgSky();
    void onRenderShape_bgV();

    // Texture-sheet animation of a material (slot 17) and the environment mapping (slot 16) and
    // local axis (slot 13) of a world-view matrix.
    static _sSerial::_sVector4d getUVAnime(const _sSerial::_sState* state, uint32_t frame);
    static void getEnvironmentMapping(const _sSerial::_sMatrix34& worldView,
                                      _sSerial::_sVector4d out[2]);
    static _sSerial::_sVector4d getLocalAxis(const _sSerial::_sMatrix34& worldView);

    static inline _sSerial::_sVector4d s_v4CameraPos = {0.0f, 0.0f, 0.0f, 0.0f};
    static inline uint32_t s_ulModelNumber = 0;
    static inline uint32_t s_ulCallNumber = 0;

private:
    static void setXYZ(_sSerial::_sVector4d& out, const _sSerial::_sVector3d& v)
    {
        out.x = v.x;
        out.y = v.y;
        out.z = v.z;
    }
    static _sSerial::_sVector3d xyz(const _sSerial::_sVector4d& v) { return {v.x, v.y, v.z}; }
    void resetScattering();
    // The shared first steps of the general and sky callbacks; false when nothing is drawn.
    bool beginShape(const _sSerial::_sState* state, const _sModel* model, bool skyOnly);
    void uploadScattering(const _sShader* shader, const _sSerial::_sVector4d& camera) const;

    _sSerial::_sTexture* m_apLightMap[2] = {};
    _sSerial::_sTexture* m_apShadowMap[2] = {};
    _sSerial::_sMatrix44* m_apWorld2ShadowMap[2] = {};
    _sSerial::_sMatrix44* m_apWorld2LightMap[2] = {};
    _sSerial::_sVector4d m_v4SunDir = {0.8944271802902222f, -0.3577708899974823f,
                                       0.26832816004753113f, 0.0f};
    _sSerial::_sVector4d m_v4SunColor = {0.84375f, 0.5429689884185791f, 0.0f,
                                         0.014322999864816666f};
    _sSerial::_sVector4d m_v4Mie = {0.039062999188899994f, 0.04296899959445f, 0.1445309966802597f,
                                    0.09635400027036667f};
    _sSerial::_sVector4d m_v4Rayleigh = {0.046875f, 0.1796880066394806f, 0.3125f, 0.0f};
    _sSerial::_sVector3d m_v3ShadowMapLight = {0.8944271802902222f, -0.3577708899974823f,
                                               0.26832816004753113f};
    float m_fWetUVScale = 0.5f;

    // The world-view matrix made last, with its model; the last model drawn.
    static inline _sSerial::_sMatrix34 s_bm3WorldView = _sSerial::_sMatrix34::unit;
    static inline const _sModel* s_pWorldViewModel = nullptr;
    static inline const _sModel* s_pmBackup = nullptr;
};
