// The blend weights along the path, the blend of two settings and the "CBSF" file.
#include "render/cShaderParamBlender.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "app/base/cFileUtil.h"
#include "core/nuvoset/HostFile.h"
#include "engine/scene/math/sMath.h"
#include "render/cRenderer.h"
#include "render/shaders/cCarShader.h"
#include "render/shaders/cCourseShader.h"
#include "render/shaders/cEffectShader.h"
#include "render/shaders/cShaderGroupManager.h"
#include "render/shaders/cSorvelShader.h"

using Vec3 = _sSerial::_sVector3d;

namespace {

// Shader settings are captured twice from the live shaders, once as the begin set and once as the
// end set, and mixed by a weight that depends on the position along the path. The weight is always
// that of the begin set: 1 gives begin, 0 gives end. initialize loads the setting files and
// captures both sets, update or updateDirectly computes the current set, and only setParamToShader
// sends it to the shaders. The car's shadow and Fresnel scales are kept apart in a fixed set and
// are not blended. The begin and end points and the loop flag can also be read from and written to
// a small binary file.
constexpr size_t kFILE_LIMIT = 1 << 20;

uint32_t getWord(const std::string& bytes, size_t at)
{
    // Little-endian. Each char goes through uint8_t first, since a negative char would otherwise
    // be sign-extended and set the upper bytes. The caller must have checked that four bytes exist
    // at this position.
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

void putWord(uint8_t* out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[i] = uint8_t(v >> (8 * i));
}

Vec3 mix(const Vec3& begin, const Vec3& end, float w)
{
    // w is the weight of begin: from 10 to 20 with w = 0.25 the result is 17.5.
    return end + (begin - end) * w;
}

float mix(float begin, float end, float w)
{
    return w * begin + (1.0f - w) * end;
}

template <class T>
T* groupNamed(const char* shaderName)
{
    cShaderGroupManager* manager = cRenderer::shaderGroupManager();
    // Gives null when there is no manager or when the group is of another type. The getters and
    // setters below test for that and skip the group.
    return manager ? dynamic_cast<T*>(manager->getShaderGroupByName(shaderName)) : nullptr;
}

} // namespace

void cShaderParamBlender::setShaderGroups(cCourseShader* course, cCarShader* car,
                                          cEffectShader* effect, cSorvelShader* sorvel)
{
    // The pointers are only kept, not owned, so the groups must outlive their use here. Any of
    // them may be null.
    m_pCourse = course;
    m_pCar = car;
    m_pEffect = effect;
    m_pSorvel = sorvel;
}

void cShaderParamBlender::initialize(unsigned long beginPoint, unsigned long endPoint,
                                     unsigned long pointCount, const char* beginLightScattering,
                                     const char* endLightScattering, const char* beginCarFog,
                                     const char* endCarFog, const char* beginEffect,
                                     const char* endEffect, const char* beginCharacter,
                                     const char* endCharacter)
{
    // These replace points read earlier by deserialize, so a file that is to decide the range has
    // to be read after this call. The point count comes only from here, and the loop flag is left
    // as it is.
    m_ulBeginPoint = uint32_t(beginPoint);
    m_ulEndPoint = uint32_t(endPoint);
    m_ulPointNumber = uint32_t(pointCount);
    setShaderGroups(groupNamed<cCourseShader>("bg"), groupNamed<cCarShader>("carDSF"),
                    groupNamed<cEffectShader>("ef"), groupNamed<cSorvelShader>("sorvelW2"));
    // Begin names take slots 0 to 3 and end names 4 to 7, both in the order light scattering, car
    // fog, effect, character. load relies on that order when it counts up from its first slot.
    const char* names[8] = {beginLightScattering, beginCarFog, beginEffect, beginCharacter,
                            endLightScattering,   endCarFog,   endEffect,   endCharacter};
    // A null name becomes an empty one, and a name too long for its slot is cut but still
    // terminated.
    for (int i = 0; i < 8; ++i)
        std::snprintf(m_szFile[i], sizeof m_szFile[i], "%s", names[i] ? names[i] : "");
    cRenderer* renderer = cRenderer::_pInstance;
    auto load = [&](int first) {
        if (renderer == nullptr)
            return;
        renderer->loadLightScatteringSetting(m_szFile[first]);
        renderer->loadCarFogSetting(m_szFile[first + 1]);
        renderer->loadEffectShaderSetting(m_szFile[first + 2]);
        renderer->loadSorvelShaderSetting(m_szFile[first + 3]);
    };
    // The settings are captured by loading them into the live shaders and reading them back, so
    // each load must come directly before its store. The end set goes first so that the begin set
    // is what stays in effect afterwards. m_current is not filled here; update or updateDirectly
    // has to run before setParamToShader.
    load(4);
    storeCurrentToEnd();
    load(0);
    storeCurrentToBegin();
    storeCurrentToFixedSetting();
}

bool cShaderParamBlender::deserialize(const char* path)
{
    // Cleared before anything can fail, so after a failed read begin equals end and getBeginWeight
    // gives 1 everywhere.
    m_ulBeginPoint = m_ulEndPoint = 0;
    m_bLoopBlend = false;
    std::string bytes;
    if (path == nullptr || cFileUtil::readFile(path, kFILE_LIMIT, &bytes) != cFileUtil::READ_OK)
        return false;
    if (bytes.size() < 8)
        return false;
    // The version is tested before the full length, so a file of another version succeeds even
    // when it is shorter than kFILE_SIZE.
    if (getWord(bytes, 4) != 1)
        return true; // another version: the begin set everywhere
    if (bytes.size() < kFILE_SIZE)
        return false;
    // The layout is that of encode: tag at 0, version at 4, begin point at 8, end point at 12 and
    // loop flag at 16. The two must change together.
    m_ulBeginPoint = getWord(bytes, 8);
    m_ulEndPoint = getWord(bytes, 12);
    m_bLoopBlend = getWord(bytes, 16) != 0;
    return true;
}

void cShaderParamBlender::encode(uint32_t beginPoint, uint32_t endPoint, bool loop,
                                 uint8_t out[kFILE_SIZE])
{
    out[0] = 'C';
    out[1] = 'B';
    out[2] = 'S';
    out[3] = 'F';
    // The version deserialize compares with; after changing it here alone, written files would be
    // read as having no range.
    putWord(out + 4, 1);
    putWord(out + 8, beginPoint);
    putWord(out + 12, endPoint);
    putWord(out + 16, loop ? 1u : 0u);
}

bool cShaderParamBlender::serialize(const char* path) const
{
    uint8_t bytes[kFILE_SIZE];
    encode(m_ulBeginPoint, m_ulEndPoint, m_bLoopBlend, bytes);
    return path != nullptr &&
           nuvo::HostFile::replace(path, bytes, sizeof bytes, true) == nuvo::HostFile::RESULT_OK;
}

float cShaderParamBlender::getBeginWeight(unsigned long pathPoint) const
{
    const float B = float(m_ulBeginPoint);
    const float E = float(m_ulEndPoint);
    const float n = float(m_ulPointNumber);
    const float P = float(pathPoint);
    // Besides giving the begin set everywhere, this keeps span from being 0 in the division below.
    if (m_ulBeginPoint == m_ulEndPoint)
        return 1.0f;
    const float span = std::fabs(E - B);
    const float dB = std::fabs(B - P);
    const float dE = std::fabs(E - P);
    // Between the two points dB + dE equals span; outside it is larger by twice the distance to
    // the nearer point, so at least 2 for whole points. The margin of 1 absorbs float rounding.
    // With B = 100, E = 200 and P = 125 the weight is 0.75.
    if (span + 1.0f > dB + dE)
        return 1.0f - dB / span;
    if (m_bLoopBlend) {
        // Around the closed course from the end point back to the begin point; a path no longer
        // than the span leaves nothing to blend over.
        if (!(n - span > 0.0f))
            return dE > dB ? 1.0f : 0.0f;
        if (B < E) {
            // Points before B are moved one lap on, so p runs from E up to B + n while the weight
            // rises from 0 to 1. With B = 100, E = 200 and n = 1000, P = 650 gives 450 / 900 =
            // 0.5.
            const float p = P < B ? P + n : P;
            return (p - E) / (n - span);
        }
        // Here the way back runs from B over the course's start to E. With B = 800, E = 200 and n
        // = 1000, P = 900 gives 0.75, and P = 100 becomes 1100 and gives 0.25.
        const float p = P < E ? P + n : P;
        return 1.0f - (p - B) / (n - span);
    }
    // Without a loop the nearer end holds: for B = 100 and E = 200, point 50 gives 1 and point 250
    // gives 0.
    return dE > dB ? 1.0f : 0.0f;
}

Vec3 cShaderParamBlender::slerp(const Vec3& begin, const Vec3& end, float w)
{
    // Vectors this close return begin unchanged, so the result has unit length only if begin has.
    // The same goes for a zero vector on either side.
    if (std::fabs(begin.x - end.x) <= _sMath::EPSILON &&
        std::fabs(begin.y - end.y) <= _sMath::EPSILON &&
        std::fabs(begin.z - end.z) <= _sMath::EPSILON)
        return begin;
    const float lb = begin.length();
    const float le = end.length();
    if (!(lb > 0.0f) || !(le > 0.0f))
        return begin;
    const Vec3 a = end / le;
    const Vec3 b = begin / lb;
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos would
    // return NaN.
    const float c = std::fmax(-1.0f, std::fmin(1.0f, a.dot(b)));
    const float angle = std::acos(c);
    const float s = std::sin(angle);
    Vec3 r;
    // The angle is swept from end (w = 0) to begin (w = 1). For vectors 90 degrees apart and w =
    // 0.5 both factors are about 0.707, which gives a unit vector halfway between.
    if (s > _sMath::EPSILON)
        r = a * (std::sin((1.0f - w) * angle) / s) + b * (std::sin(w * angle) / s);
    else
        r = a + (b - a) * w; // opposite vectors: no plane to turn in
    const float l = r.length();
    // Opposite vectors cancel out at w = 0.5; the begin direction is used then instead of dividing
    // by 0.
    return l > 0.0f ? r / l : b;
}

cShaderParamBlender::ShaderSetting cShaderParamBlender::blend(const ShaderSetting& b,
                                                              const ShaderSetting& e, float w)
{
    ShaderSetting r;
    // The light vectors are directions, so they are turned instead of mixed per component, which
    // would shorten them on the way. All other fields are mixed linearly. A field added to a
    // setting needs a line here as well as in its getter and setter.
    r.course.v3ShadowMapLightVector =
        slerp(b.course.v3ShadowMapLightVector, e.course.v3ShadowMapLightVector, w);
    r.course.v3LightScatteringLightVector =
        slerp(b.course.v3LightScatteringLightVector, e.course.v3LightScatteringLightVector, w);
    r.course.v3SunColor = mix(b.course.v3SunColor, e.course.v3SunColor, w);
    r.course.v3MieColor = mix(b.course.v3MieColor, e.course.v3MieColor, w);
    r.course.v3RayleighColor = mix(b.course.v3RayleighColor, e.course.v3RayleighColor, w);
    r.course.fDistanceScale = mix(b.course.fDistanceScale, e.course.fDistanceScale, w);
    r.course.fGammaScaleFactor = mix(b.course.fGammaScaleFactor, e.course.fGammaScaleFactor, w);
    r.course.fWetUVScaleFactor = mix(b.course.fWetUVScaleFactor, e.course.fWetUVScaleFactor, w);
    r.car.v3FogColor = mix(b.car.v3FogColor, e.car.v3FogColor, w);
    r.car.fFogScale = mix(b.car.fFogScale, e.car.fFogScale, w);
    r.effect.v3ShadowColor = mix(b.effect.v3ShadowColor, e.effect.v3ShadowColor, w);
    const SorvelShaderSetting& sb = b.sorvel;
    const SorvelShaderSetting& se = e.sorvel;
    r.sorvel.fAmbientLightIntensity = mix(sb.fAmbientLightIntensity, se.fAmbientLightIntensity, w);
    r.sorvel.fCameraLightIntensity = mix(sb.fCameraLightIntensity, se.fCameraLightIntensity, w);
    r.sorvel.v3FresnelColor = mix(sb.v3FresnelColor, se.v3FresnelColor, w);
    r.sorvel.fFresnelScale = mix(sb.fFresnelScale, se.fFresnelScale, w);
    r.sorvel.fFresnelBias = mix(sb.fFresnelBias, se.fFresnelBias, w);
    r.sorvel.fBinarizeDiffuseThreshold =
        mix(sb.fBinarizeDiffuseThreshold, se.fBinarizeDiffuseThreshold, w);
    r.sorvel.fBoundaryWidth = mix(sb.fBoundaryWidth, se.fBoundaryWidth, w);
    return r;
}

void cShaderParamBlender::update(unsigned long pathPoint)
{
    // Changes m_current only; the shaders keep their values until setParamToShader is called.
    m_current = blend(m_begin, m_end, getBeginWeight(pathPoint));
}

void cShaderParamBlender::updateDirectly(float beginWeight)
{
    // The weight is not clamped, so a value outside 0..1 extrapolates the mixed fields beyond the
    // two sets.
    m_current = blend(m_begin, m_end, beginWeight);
}

void cShaderParamBlender::getCourseShaderSetting(CourseShaderSetting& out) const
{
    const cRenderer* renderer = cRenderer::_pInstance;
    // With no group, out keeps what it held. The other getters do the same.
    if (m_pCourse == nullptr)
        return;
    m_pCourse->getShadowMapLightVector(out.v3ShadowMapLightVector);
    m_pCourse->getLightScatteringLightVector(out.v3LightScatteringLightVector);
    // When there is a renderer, its light vectors take precedence over those just read from the
    // shader.
    if (renderer != nullptr) {
        out.v3ShadowMapLightVector = renderer->getShadowMapLightVector(0);
        out.v3LightScatteringLightVector = renderer->getLightScatteringLightVector();
    }
    m_pCourse->getSunColor(out.v3SunColor);
    m_pCourse->getMieColor(out.v3MieColor);
    m_pCourse->getRayleighColor(out.v3RayleighColor);
    out.fDistanceScale = m_pCourse->getDistanceScale();
    out.fGammaScaleFactor = m_pCourse->getGammaScaleFactor();
    out.fWetUVScaleFactor = m_pCourse->getWetUVScaleFactor();
}

void cShaderParamBlender::getCarShaderSetting(CarShaderSetting& out) const
{
    if (m_pCar == nullptr)
        return;
    m_pCar->getFogColor(out.v3FogColor);
    out.fFogScale = m_pCar->getFogScale();
}

void cShaderParamBlender::getEffectShaderSetting(EffectShaderSetting& out) const
{
    // The colour is static in cEffectShader, so the pointer serves only as a sign that the group
    // exists.
    if (m_pEffect != nullptr)
        cEffectShader::getShadowColor(out.v3ShadowColor);
}

void cShaderParamBlender::getSorvelShaderSetting(SorvelShaderSetting& out) const
{
    if (m_pSorvel == nullptr)
        return;
    out.fAmbientLightIntensity = m_pSorvel->getAmbientLightIntensity();
    out.fCameraLightIntensity = m_pSorvel->getCameraLightIntensity();
    m_pSorvel->getFresnelColor(out.v3FresnelColor);
    out.fFresnelScale = m_pSorvel->getFresnelScale();
    out.fFresnelBias = m_pSorvel->getFresnelBias();
    out.fBinarizeDiffuseThreshold = m_pSorvel->getBinarizeDiffuseThreshold();
    out.fBoundaryWidth = m_pSorvel->getBoundaryWidth();
}

void cShaderParamBlender::setCourseShaderSetting(cCourseShader* course,
                                                 const CourseShaderSetting& s,
                                                 bool applyLightVectors)
{
    if (course == nullptr)
        return;
    // Both the renderer and the shader get the vectors, because getCourseShaderSetting reads the
    // renderer's when there is one. With the flag off, the lights keep their present directions
    // while colours and scales still change.
    if (applyLightVectors) {
        if (cRenderer* renderer = cRenderer::_pInstance) {
            renderer->setLightScatteringLightVector(s.v3LightScatteringLightVector);
            renderer->setShadowMapLightVector(0, s.v3ShadowMapLightVector);
        }
        course->setLightScatteringLightVector(s.v3LightScatteringLightVector);
        course->setShadowMapLightVector(s.v3ShadowMapLightVector);
    }
    course->setDistanceScale(s.fDistanceScale);
    course->setGammaScaleFactor(s.fGammaScaleFactor);
    course->setWetUVScaleFactor(s.fWetUVScaleFactor);
    course->setMieColor(s.v3MieColor);
    course->setRayleighColor(s.v3RayleighColor);
    course->setSunColor(s.v3SunColor);
}

void cShaderParamBlender::setCarShaderSetting(cCarShader* car, const CarShaderSetting& s,
                                              const Vec3& shadowScale, const Vec3& fresnelScale)
{
    if (car == nullptr)
        return;
    car->setFogScale(s.fFogScale);
    car->setFogColor(s.v3FogColor);
    // These two are passed separately because they are not part of CarShaderSetting; apply takes
    // them from m_fixed.
    car->setShadowScale(shadowScale);
    car->setFresnelScale(fresnelScale);
}

void cShaderParamBlender::setEffectShaderSetting(cEffectShader* effect,
                                                 const EffectShaderSetting& s)
{
    if (effect != nullptr)
        cEffectShader::setShadowColor(s.v3ShadowColor);
}

void cShaderParamBlender::setSorvelShaderSetting(cSorvelShader* sorvel,
                                                 const SorvelShaderSetting& s)
{
    if (sorvel == nullptr)
        return;
    sorvel->setAmbientLightIntensity(s.fAmbientLightIntensity);
    sorvel->setCameraLightIntensity(s.fCameraLightIntensity);
    sorvel->setFresnelScale(s.fFresnelScale);
    sorvel->setFresnelBias(s.fFresnelBias);
    sorvel->setBinarizeDiffuseThreshold(s.fBinarizeDiffuseThreshold);
    sorvel->setBoundaryWidth(s.fBoundaryWidth);
    sorvel->setFresnelColor(s.v3FresnelColor);
}

void cShaderParamBlender::apply(const ShaderSetting& s, bool applyLightVectors,
                                bool includeCharacter) const
{
    // Groups that were not found are skipped by the setters, so a partial set of shaders works.
    // The car scales are the same for the begin, end and current sets.
    setCourseShaderSetting(m_pCourse, s.course, applyLightVectors);
    setCarShaderSetting(m_pCar, s.car, m_fixed.v3CarShadowScale, m_fixed.v3CarFresnelScale);
    setEffectShaderSetting(m_pEffect, s.effect);
    if (includeCharacter)
        setSorvelShaderSetting(m_pSorvel, s.sorvel);
}

void cShaderParamBlender::setParamToShader(bool applyLightVectors, bool includeCharacter) const
{
    apply(m_current, applyLightVectors, includeCharacter);
}

void cShaderParamBlender::setBeginParamToShader(bool applyLightVectors,
                                                bool includeCharacter) const
{
    apply(m_begin, applyLightVectors, includeCharacter);
}

void cShaderParamBlender::setEndParamToShader(bool applyLightVectors, bool includeCharacter) const
{
    apply(m_end, applyLightVectors, includeCharacter);
}

void cShaderParamBlender::store(ShaderSetting& s)
{
    // Reads whatever the shaders hold at this moment, so the wanted setting must already be loaded
    // or applied. After a blend has been applied, that would be the blended values.
    getCourseShaderSetting(s.course);
    getCarShaderSetting(s.car);
    getEffectShaderSetting(s.effect);
    getSorvelShaderSetting(s.sorvel);
    // Storing either set also refreshes the fixed scales, so the latest store decides them for
    // both sets.
    storeCurrentToFixedSetting();
}

void cShaderParamBlender::storeCurrentToBegin()
{
    store(m_begin);
}

void cShaderParamBlender::storeCurrentToEnd()
{
    store(m_end);
}

void cShaderParamBlender::storeCurrentToFixedSetting()
{
    // Without a car group the earlier fixed scales remain.
    if (m_pCar == nullptr)
        return;
    m_pCar->getShadowScale(m_fixed.v3CarShadowScale);
    m_pCar->getFresnelScale(m_fixed.v3CarFresnelScale);
}
