#pragma once
// Blends the course lighting along the road: two complete sets of shader settings (a begin and an
// end set, loaded from a course's settings files) and two path points between which the current
// set moves from the begin set to the end set, written into the course, car, effect and
// character groups. A 20-byte "CBSF" file names the points and whether the blend runs on around
// a closed course. Main thread.
#include <cstdint>

#include "engine/scene/math/sVector3d.h"

class cCarShader;
class cCourseShader;
class cEffectShader;
class cSorvelShader;

class cShaderParamBlender
{
public:
    using Vec3 = _sSerial::_sVector3d;

    struct CourseShaderSetting
    {
        Vec3 v3ShadowMapLightVector;
        Vec3 v3LightScatteringLightVector;
        Vec3 v3SunColor;
        Vec3 v3MieColor;
        Vec3 v3RayleighColor;
        float fDistanceScale;
        float fGammaScaleFactor;
        float fWetUVScaleFactor;
    };
    struct CarShaderSetting
    {
        Vec3 v3FogColor;
        float fFogScale;
    };
    struct EffectShaderSetting
    {
        Vec3 v3ShadowColor;
    };
    struct SorvelShaderSetting
    {
        float fAmbientLightIntensity;
        float fCameraLightIntensity;
        Vec3 v3FresnelColor;
        float fFresnelScale;
        float fFresnelBias;
        float fBinarizeDiffuseThreshold;
        float fBoundaryWidth;
    };
    struct ShaderSetting
    {
        CourseShaderSetting course;
        CarShaderSetting car;
        EffectShaderSetting effect;
        SorvelShaderSetting sorvel;
    };
    // Applied, never blended.
    struct FixedShaderSetting
    {
        Vec3 v3CarShadowScale;
        Vec3 v3CarFresnelScale;
    };

    static constexpr uint32_t kFILE_SIZE = 20;

    cShaderParamBlender() = default;
    virtual ~cShaderParamBlender() = default;

    void initialize(unsigned long beginPoint, unsigned long endPoint, unsigned long pointCount,
                    const char* beginLightScattering, const char* endLightScattering,
                    const char* beginCarFog, const char* endCarFog, const char* beginEffect,
                    const char* endEffect, const char* beginCharacter, const char* endCharacter);
    // The groups directly (the renderer's manager finds them by name in initialize).
    void setShaderGroups(cCourseShader* course, cCarShader* car, cEffectShader* effect,
                         cSorvelShader* sorvel);
    void setPathPointNumber(unsigned long count) { m_ulPointNumber = uint32_t(count); }

    // False when the file does not open or is shorter than its header and record (points 0 and
    // 0, no loop); the magic is not checked, another version gives points 0 and 0.
    bool deserialize(const char* path);
    // The 20-byte file, put in place whole.
    bool serialize(const char* path) const;
    static void encode(uint32_t beginPoint, uint32_t endPoint, bool loop, uint8_t out[kFILE_SIZE]);

    void update(unsigned long pathPoint);
    void updateDirectly(float beginWeight);
    // The begin set's weight at a path point.
    float getBeginWeight(unsigned long pathPoint) const;

    void setParamToShader(bool applyLightVectors, bool includeCharacter) const;
    void setBeginParamToShader(bool applyLightVectors, bool includeCharacter) const;
    void setEndParamToShader(bool applyLightVectors, bool includeCharacter) const;
    void storeCurrentToBegin();
    void storeCurrentToEnd();
    void storeCurrentToFixedSetting();

    void getCurrentSetting(ShaderSetting& out) const { out = m_current; }
    void getBeginSetting(ShaderSetting& out) const { out = m_begin; }
    void getEndSetting(ShaderSetting& out) const { out = m_end; }
    void getFixedShaderSetting(FixedShaderSetting& out) const { out = m_fixed; }
    unsigned long getBeginPathPoint() const { return m_ulBeginPoint; }
    void setBeginPathPoint(unsigned long p) { m_ulBeginPoint = uint32_t(p); }
    unsigned long getEndPathPoint() const { return m_ulEndPoint; }
    void setEndPathPoint(unsigned long p) { m_ulEndPoint = uint32_t(p); }
    bool isEnableLoopBlend() const { return m_bLoopBlend; }
    void setEnableLoopBlend(bool on) { m_bLoopBlend = on; }
    const char* getFileName(uint32_t index) const { return index < 8 ? m_szFile[index] : ""; }

    // The live groups, one part at a time.
    void getCourseShaderSetting(CourseShaderSetting& out) const;
    void getCarShaderSetting(CarShaderSetting& out) const;
    void getEffectShaderSetting(EffectShaderSetting& out) const;
    void getSorvelShaderSetting(SorvelShaderSetting& out) const;
    static void setCarShaderSetting(cCarShader* car, const CarShaderSetting& s,
                                    const Vec3& shadowScale, const Vec3& fresnelScale);
    static void setCourseShaderSetting(cCourseShader* course, const CourseShaderSetting& s,
                                       bool applyLightVectors);
    static void setEffectShaderSetting(cEffectShader* effect, const EffectShaderSetting& s);
    static void setSorvelShaderSetting(cSorvelShader* sorvel, const SorvelShaderSetting& s);

    // The end vector turned towards the begin vector by the fraction w (0 gives end, 1 begin);
    // equal vectors give begin. The result is of unit length.
    static Vec3 slerp(const Vec3& begin, const Vec3& end, float w);
    static ShaderSetting blend(const ShaderSetting& begin, const ShaderSetting& end, float w);

    void destroy() {}
    void dump() const {}

private:
    void apply(const ShaderSetting& s, bool applyLightVectors, bool includeCharacter) const;
    void store(ShaderSetting& s);

    cCourseShader* m_pCourse = nullptr;
    cCarShader* m_pCar = nullptr;
    cEffectShader* m_pEffect = nullptr;
    cSorvelShader* m_pSorvel = nullptr;
    uint32_t m_ulBeginPoint = 0;
    uint32_t m_ulEndPoint = 0;
    uint32_t m_ulPointNumber = 1;
    bool m_bLoopBlend = false;
    ShaderSetting m_begin = {};
    ShaderSetting m_end = {};
    ShaderSetting m_current = {};
    FixedShaderSetting m_fixed = {{1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}};
    char m_szFile[8][260] = {};
};
