// The settings files of the shader groups: what each writes, every version each reads, and the
// files it refuses (missing, or shorter than their version's record) without changing a value.
// The groups are used without initialize: settings need no programs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "core/nuvoset/ByteOrder.h"
#include "render/shaders/cCarShader.h"
#include "engine/database/sState.h"
#include "render/shaders/cCourseShader.h"
#include "render/shaders/cEdgeShader.h"
#include "render/shaders/cEffectShader.h"
#include "render/shaders/cSorvelShader.h"
#include "tests/render/RenderTestSupport.h"

namespace {

using rendertest::TempFolder;

// Builds the 8 bytes that open a settings file. The tag must have at least 4 characters, since
// exactly 4 are read from it; the version follows with its low byte first.
std::string header(const char* magic, uint32_t version)
{
    std::string bytes(magic, 4);
    char word[4];
    nuvo::storeLE<uint32_t>(word, version);
    return bytes + std::string(word, 4);
}

// Appends each value as the 4 little-endian bytes of its bit pattern. The memcpy into an integer
// keeps the bits exact without reading a float through a pointer of another type.
std::string floats(std::initializer_list<float> values)
{
    std::string bytes;
    for (float v : values) {
        uint32_t word;
        std::memcpy(&word, &v, 4);
        char b[4];
        nuvo::storeLE<uint32_t>(b, word);
        bytes.append(b, 4);
    }
    return bytes;
}

// The reverse of floats for one value. The offset counts from the start of the file, header
// included, and is not checked: offset + 4 must lie within the bytes, which is why callers assert
// the size first.
float at(const std::string& bytes, std::size_t offset)
{
    const uint32_t word = nuvo::loadLE<uint32_t>(bytes.data() + offset);
    float v;
    std::memcpy(&v, &word, 4);
    return v;
}

TEST(CarSettings, WritesVersionTwoAndReadsBothVersions)
{
    TempFolder folder;
    cCarShader car;
    car.setFogColor({0.1f, 0.2f, 0.3f});
    car.setFogScale(0.04f);
    car.setShadowScale({2, 3, 4});
    car.setFresnelScale({5, 6, 7});
    const std::string path = folder.at("default.cfs");
    ASSERT_TRUE(car.saveShaderSetting(path.c_str()));
    const std::string bytes = folder.read("default.cfs");
    // Version 2 is the header of 8 bytes and ten floats: fog colour at 8, fog scale at 20, shadow
    // scale at 24 and Fresnel scale at 36. The last float therefore starts at 44. A wrong size
    // stops the test before anything is read at an offset.
    ASSERT_EQ(bytes.size(), 48u);
    EXPECT_EQ(bytes.substr(0, 8), header("CFSF", 2));
    EXPECT_FLOAT_EQ(at(bytes, 20), 0.04f);
    EXPECT_FLOAT_EQ(at(bytes, 44), 7.0f);

    cCarShader loaded;
    ASSERT_TRUE(loaded.loadShaderSetting(path.c_str()));
    _sSerial::_sVector3d v;
    loaded.getShadowScale(v);
    EXPECT_FLOAT_EQ(v.z, 4.0f);
    loaded.getFogColor(v);
    EXPECT_FLOAT_EQ(v.y, 0.2f);

    // Version 1 ends after the fog scale and resets both scales; the magic is not compared.
    folder.write("v1.cfs", header("XXXX", 1) + floats({0.5f, 0.6f, 0.7f, 0.01f}));
    // The object still holds the scales (2, 3, 4) and (5, 6, 7) from the file before, so the 1s
    // below show a reset and not values that were there already.
    ASSERT_TRUE(loaded.loadShaderSetting(folder.at("v1.cfs").c_str()));
    loaded.getShadowScale(v);
    EXPECT_FLOAT_EQ(v.x, 1.0f);
    loaded.getFresnelScale(v);
    EXPECT_FLOAT_EQ(v.y, 1.0f);
    EXPECT_FLOAT_EQ(loaded.getFogScale(), 0.01f);

    // Short files change nothing.
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    // Version 1 needs four floats after the header and gets three; version 2 needs ten and gets
    // seven.
    const Case refused[] = {{"empty", ""},
                            {"header only", header("CFSF", 2)},
                            {"version 1 cut", header("CFSF", 1) + floats({1, 1, 1})},
                            {"version 2 cut", header("CFSF", 2) + floats({1, 1, 1, 1, 1, 1, 1})}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        folder.write("bad.cfs", c.bytes);
        EXPECT_FALSE(loaded.loadShaderSetting(folder.at("bad.cfs").c_str()));
        // The cut files carry 1s, so a loader that stored values before it knew the record was
        // complete would no longer show the 0.01 of the version 1 file.
        EXPECT_FLOAT_EQ(loaded.getFogScale(), 0.01f);
    }
    EXPECT_FALSE(loaded.loadShaderSetting(folder.at("missing.cfs").c_str()));
    // The folders on this path do not exist, so the file cannot be created.
    EXPECT_FALSE(loaded.saveShaderSetting(folder.at("no/such/folder.cfs").c_str()));
}

TEST(CourseSettings, EveryVersionFillsItsRecordOverTheDefaults)
{
    TempFolder folder;
    cCourseShader course;
    course.setWetUVScaleFactor(0.25f);
    course.setDistanceScale(0.5f);
    ASSERT_TRUE(course.saveShaderSetting(folder.at("w.lss").c_str()));
    const std::string written = folder.read("w.lss");
    // Version 4 holds 18 floats after the header: 8 + 18 * 4 = 80. They are the shadow light at 8,
    // the light at 20, nine colour values at 32, the distance scale at 68, gamma at 72 and the wet
    // scale at 76.
    ASSERT_EQ(written.size(), 80u);
    EXPECT_EQ(written.substr(0, 8), header("LSSF", 4));
    EXPECT_FLOAT_EQ(at(written, 68), 0.5f);
    EXPECT_FLOAT_EQ(at(written, 76), 0.25f);

    const std::string light = floats({0.0f, -1.0f, 0.0f});
    const std::string colours = floats({0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f});
    // Each record extends the one before: version 2 adds gamma, 3 puts the shadow light in front,
    // 4 appends the wet scale. A case lists what must come out, whether read or filled in: wet
    // falls back to 0.5 before version 4, and gamma has its own fallback in version 1.
    struct Case
    {
        const char* name;
        std::string bytes;
        float wet, gamma;
        // With no shadow light in the file, or a zero one, the expected direction is the same as
        // the file's light vector, so no zero direction comes out of a load.
        _sSerial::_sVector3d shadowLight;
    };
    const _sSerial::_sVector3d down = {0.0f, -1.0f, 0.0f};
    const Case cases[] = {
        {"version 1", header("LSSF", 1) + light + colours + floats({0.3f}), 0.5f,
         0.09635400027036667f, down},
        {"version 2", header("LSSF", 2) + light + colours + floats({0.3f, 0.2f}), 0.5f, 0.2f, down},
        {"version 3", header("LSSF", 3) + floats({1, 0, 0}) + light + colours + floats({0.3f, 0.2f}),
         0.5f, 0.2f, {1, 0, 0}},
        {"version 4", header("LSSF", 4) + floats({0, 0, 1}) + light + colours +
                          floats({0.3f, 0.2f, 0.125f}),
         0.125f, 0.2f, {0, 0, 1}},
        {"a zero shadow light", header("LSSF", 4) + floats({0, 0, 0}) + light + colours +
                                    floats({0.3f, 0.2f, 0.125f}),
         0.125f, 0.2f, down},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cCourseShader loaded;
        // A value that is neither the default 0.5 nor in any file. If a load left fields absent
        // from the record alone, 9 would survive.
        loaded.setWetUVScaleFactor(9.0f);
        folder.write("c.lss", c.bytes);
        ASSERT_TRUE(loaded.loadShaderSetting(folder.at("c.lss").c_str()));
        EXPECT_FLOAT_EQ(loaded.getWetUVScaleFactor(), c.wet);
        EXPECT_FLOAT_EQ(loaded.getGammaScaleFactor(), c.gamma);
        EXPECT_FLOAT_EQ(loaded.getDistanceScale(), 0.3f);
        _sSerial::_sVector3d v;
        loaded.getShadowMapLightVector(v);
        EXPECT_FLOAT_EQ(v.x, c.shadowLight.x);
        EXPECT_FLOAT_EQ(v.y, c.shadowLight.y);
        EXPECT_FLOAT_EQ(v.z, c.shadowLight.z);
        // The last three of the nine colour values, so a z of 0.9 shows that the floats before it
        // were counted correctly in every version.
        loaded.getRayleighColor(v);
        EXPECT_FLOAT_EQ(v.z, 0.9f);
        EXPECT_FLOAT_EQ(loaded.getSunVisibilityFactor(), 0.0f);
    }
    cCourseShader kept;
    kept.setDistanceScale(7.0f);
    // One float short of version 2: the distance scale 0.3 is present but gamma is missing. The 7
    // must survive although its replacement could have been read, so the whole record is needed
    // before a value is stored.
    folder.write("short.lss", header("LSSF", 2) + light + colours + floats({0.3f}));
    EXPECT_FALSE(kept.loadShaderSetting(folder.at("short.lss").c_str()));
    EXPECT_FLOAT_EQ(kept.getDistanceScale(), 7.0f);
}

TEST(EffectAndToonSettings, RoundTripsAndUncheckedMagic)
{
    TempFolder folder;
    cEffectShader::setShadowColor({0.25f, 0.5f, 0.75f});
    cEffectShader effect;
    ASSERT_TRUE(effect.saveShaderSetting(folder.at("e.ess").c_str()));
    const std::string bytes = folder.read("e.ess");
    // The header and one colour: 8 + 3 * 4.
    ASSERT_EQ(bytes.size(), 20u);
    EXPECT_EQ(bytes.substr(0, 8), header("ESSF", 0));
    // The colour is static and shared by all effect groups. Clearing it between save and load
    // proves that the 0.75 below comes out of the file.
    cEffectShader::setShadowColor({0, 0, 0});
    ASSERT_TRUE(effect.loadShaderSetting(folder.at("e.ess").c_str()));
    _sSerial::_sVector3d c;
    cEffectShader::getShadowColor(c);
    EXPECT_FLOAT_EQ(c.z, 0.75f);
    folder.write("short.ess", bytes.substr(0, 19));
    EXPECT_FALSE(effect.loadShaderSetting(folder.at("short.ess").c_str()));
    cEffectShader::setShadowColor({0, 0, 0});

    cSorvelShader toon;
    ASSERT_TRUE(toon.saveShaderSetting(folder.at("t.sss").c_str()));
    std::string toonBytes = folder.read("t.sss");
    // The header and nine floats: 8 + 9 * 4 = 44.
    ASSERT_EQ(toonBytes.size(), 44u);
    EXPECT_EQ(toonBytes.substr(0, 8), header("SSSF", 1));
    EXPECT_FLOAT_EQ(at(toonBytes, 8), 2.851563f);
    cSorvelShader other;
    // The file was saved from an untouched group, so it holds the values a new group starts with.
    // These two are moved away from them so that the load has something to restore.
    other.setBoundaryWidth(0.1f);
    other.setCameraLightIntensity(3.0f);
    toonBytes.replace(0, 4, "ABCD");
    folder.write("t2.sss", toonBytes);
    ASSERT_TRUE(other.loadShaderSetting(folder.at("t2.sss").c_str()));
    EXPECT_FLOAT_EQ(other.getBoundaryWidth(), 0.994792f);
    EXPECT_FLOAT_EQ(other.getCameraLightIntensity(), 0.611979f);
    folder.write("t3.sss", toonBytes.substr(0, 43));
    // Set again because the load above put 0.994792 here; the file of 43 bytes, one too few, must
    // leave it at 0.1.
    other.setBoundaryWidth(0.1f);
    EXPECT_FALSE(other.loadShaderSetting(folder.at("t3.sss").c_str()));
    EXPECT_FLOAT_EQ(other.getBoundaryWidth(), 0.1f);
}

TEST(ShaderGroupMath, OutlineWidthLocalCameraAndCourseTerms)
{
    cEdgeShader edge;
    // The three widths fit a straight fall from 0.007734 by about 0.001927 per unit, with a floor:
    // at 2 that gives 0.003880, while at 3 it would be 0.001953 and the result is held at 0.002.
    EXPECT_NEAR(edge.getLineWidth(2.0f), 0.003880f, 1e-6f);
    EXPECT_FLOAT_EQ(edge.getLineWidth(3.0f), 0.002f);
    EXPECT_FLOAT_EQ(edge.getLineWidth(0.0f), 0.007734f);
    // A matrix with no inverse. The result is then the negated translation, (-1, -2, -3) with w =
    // 1, and not a division by a zero determinant.
    _sSerial::_sMatrix34 singular = _sSerial::_sMatrix34::zero;
    singular.setTranslation({1, 2, 3});
    const _sSerial::_sVector4d local = cEdgeShader::getLocalCameraPosition(singular);
    EXPECT_FLOAT_EQ(local.x, -1.0f);
    EXPECT_FLOAT_EQ(local.z, -3.0f);
    EXPECT_FLOAT_EQ(local.w, 1.0f);
    _sSerial::_sMatrix34 moved = _sSerial::_sMatrix34::unit;
    // A scale of 2 along x and a shift of 4 put the origin at -4 / 2 = -2 in local space, so the
    // scale is undone as well as the shift.
    moved.m[0][0] = 2.0f;
    moved.setTranslation({4, 0, 0});
    EXPECT_FLOAT_EQ(cEdgeShader::getLocalCameraPosition(moved).x, -2.0f);

    _sSerial::_sState* state = _sSerial::_sState::_create();
    // Green acts as the number of ticks per sheet: 15 / 16 is still sheet 0, 16 / 16 is sheet 1 at
    // an offset of 1/16 = 0.0625, and tick 256 would be sheet 16, which wraps back to 0.
    state->diffuse = _sSerial::_sColor8(0xFF001000u); // green 16, red 0
    EXPECT_FLOAT_EQ(cCourseShader::getUVAnime(state, 15).z, 0.0f);
    EXPECT_FLOAT_EQ(cCourseShader::getUVAnime(state, 16).z, 0.0625f);
    EXPECT_FLOAT_EQ(cCourseShader::getUVAnime(state, 16 * 16).z, 0.0f) << "16 sheets";
    state->unlink();

    _sSerial::_sMatrix34 view = _sSerial::_sMatrix34::unit;
    const _sSerial::_sVector4d axis = cCourseShader::getLocalAxis(view);
    EXPECT_FLOAT_EQ(axis.x, 0.0f);
    EXPECT_FLOAT_EQ(axis.y, 1.0f);
    // EXPECT_FLOAT_EQ takes -0 and 0 as equal, so the sign written here is not tested.
    EXPECT_FLOAT_EQ(axis.w, -0.0f);
    // The edge case of a zero element: y comes out as -1, not as 0.
    view.m[1][1] = 0.0f;
    EXPECT_FLOAT_EQ(cCourseShader::getLocalAxis(view).y, -1.0f);
    _sSerial::_sVector4d environment[2];
    // The row is stretched to 3, yet the factor stays 0.5, so the length of the axis is taken out
    // first. Scaling by 0.5 and adding the 0.5 in w turns -1..1 into the texture range 0..1.
    view.m[0][0] = 3.0f;
    cCourseShader::getEnvironmentMapping(view, environment);
    EXPECT_FLOAT_EQ(environment[0].x, 0.5f);
    EXPECT_FLOAT_EQ(environment[0].w, 0.5f);
    EXPECT_FLOAT_EQ(cEffectShader::getBlinkFactor(60), 0.5f);
}

} // namespace
