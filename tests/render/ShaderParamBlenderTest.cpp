// The course lighting blender without GL: weights along the path with and without the loop,
// the blend of two settings written into the groups, the light-vector slerp and the CBSF file.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "render/cRenderer.h"
#include "render/cShaderParamBlender.h"
#include "render/shaders/cCarShader.h"
#include "render/shaders/cCourseShader.h"
#include "render/shaders/cEffectShader.h"
#include "render/shaders/cSorvelShader.h"
#include "tests/render/RenderTestSupport.h"

namespace {

using Vec3 = _sSerial::_sVector3d;
using B = cShaderParamBlender;

TEST(ShaderParamBlender, WeightsFollowThePathWithAndWithoutTheLoop)
{
    B blender;
    blender.setBeginPathPoint(100);
    blender.setEndPathPoint(200);
    blender.setPathPointNumber(1000);
    // Without the loop the weight falls from 1 at point 100 to 0 at 200 and is clamped outside.
    // With it, the way back from 200 to 100 is 1000 - 100 = 900 points long and the weight climbs
    // again: 600 is 400 past the end, giving 4/9, and 50 counts as 1050, giving 850/900 = 17/18.
    struct Case
    {
        unsigned long point;
        bool loop;
        float weight;
    } cases[] = {
        {100, false, 1.0f}, {150, false, 0.5f}, {200, false, 0.0f}, {250, false, 0.0f},
        {20, false, 1.0f},  {600, true, 4.0f / 9.0f}, {50, true, 17.0f / 18.0f},
        {150, true, 0.5f},  {1000, true, 8.0f / 9.0f},
    };
    for (const Case& c : cases) {
        blender.setEnableLoopBlend(c.loop);
        EXPECT_NEAR(blender.getBeginWeight(c.point), c.weight, 1e-6f) << c.point;
    }
    // The other way round: begin 200, end 100 around a loop of 1000.
    blender.setBeginPathPoint(200);
    // Now the way from begin to end passes the loop's seam: 200 up to 1100 is 900 points. Point
    // 600 is 400 along it, and point 50 counts as 1050, so 850 along.
    blender.setEndPathPoint(100);
    blender.setEnableLoopBlend(true);
    EXPECT_NEAR(blender.getBeginWeight(600), 1.0f - 400.0f / 900.0f, 1e-6f);
    EXPECT_NEAR(blender.getBeginWeight(50), 1.0f - 850.0f / 900.0f, 1e-6f);
    // Equal points: always the begin set.
    blender.setEndPathPoint(200);
    // The span is zero here, so the weight cannot come from a division by it.
    EXPECT_EQ(blender.getBeginWeight(999), 1.0f);
    // A loop no longer than the span has nothing to blend around: nearest point wins.
    blender.setBeginPathPoint(0);
    // The span of 900 fills the whole loop and leaves 900 - 900 = 0 points for the way back. A
    // division by that rest would give infinity or NaN, which would then spread into every blended
    // value; the test asks only for a finite weight.
    blender.setEndPathPoint(900);
    blender.setPathPointNumber(900);
    EXPECT_TRUE(std::isfinite(blender.getBeginWeight(950)));
}

TEST(ShaderParamBlender, SlerpTurnsTheEndVectorTowardsTheBegin)
{
    const Vec3 x(1, 0, 0), y(0, 1, 0);
    // The arguments are the begin vector, the end vector and the weight of the begin: 0 gives the
    // end, 1 the begin. Halfway between two axes is 45 degrees, so both components are sqrt(0.5)
    // and the length stays 1.
    const Vec3 half = B::slerp(y, x, 0.5f);
    EXPECT_NEAR(half.x, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(half.y, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(half.length(), 1.0f, 1e-6f);
    const Vec3 end = B::slerp(y, x, 0.0f);
    EXPECT_NEAR(end.x, 1.0f, 1e-6f);
    const Vec3 begin = B::slerp(y, Vec3(2, 0, 0), 1.0f); // lengths do not matter
    EXPECT_NEAR(begin.y, 1.0f, 1e-6f);
    // The angle is zero, and so is its sine, by which a slerp normally divides. The comparison is
    // exact, and the vector's length of about 0.707 shows that it is not normalised on this path.
    EXPECT_EQ(B::slerp(Vec3(0.3f, 0.4f, 0.5f), Vec3(0.3f, 0.4f, 0.5f), 0.25f),
              Vec3(0.3f, 0.4f, 0.5f)); // equal: the begin vector as it is
}

TEST(ShaderParamBlender, TheBlendOfTwoSettingsReachesTheFourGroups)
{
    cRenderer renderer;
    cCourseShader course;
    cCarShader car;
    cEffectShader effect;
    cSorvelShader sorvel;
    renderer.setShaderGroups(&course, &car, &effect, &sorvel);
    // The shared instance pointer is aimed at a local renderer for this test and must be cleared
    // before the test returns, or it would dangle.
    cRenderer::_pInstance = &renderer;

    B blender;
    blender.setShaderGroups(&course, &car, &effect, &sorvel);
    // The begin set.
    renderer.setShadowMapLightVector(0, {0, -1, 0});
    renderer.setLightScatteringLightVector({0, -1, 0});
    course.setSunColor({1, 1, 1});
    course.setDistanceScale(2.0f);
    car.setFogColor({0, 0, 1});
    car.setFogScale(10.0f);
    cEffectShader::setShadowColor({0.2f, 0.2f, 0.2f});
    sorvel.setBoundaryWidth(4.0f);
    car.setShadowScale({0.5f, 0.5f, 0.5f});
    // Takes a snapshot of what the renderer and the groups hold now. The order matters: each set
    // must be complete before its store, since the setters for the end set overwrite the same
    // fields.
    blender.storeCurrentToBegin();
    // The end set.
    renderer.setShadowMapLightVector(0, {1, 0, 0});
    renderer.setLightScatteringLightVector({1, 0, 0});
    course.setSunColor({0, 0, 0});
    course.setDistanceScale(4.0f);
    car.setFogColor({1, 0, 0});
    car.setFogScale(20.0f);
    cEffectShader::setShadowColor({0.6f, 0.6f, 0.6f});
    sorvel.setBoundaryWidth(8.0f);
    blender.storeCurrentToEnd();

    blender.setBeginPathPoint(100);
    blender.setEndPathPoint(200);
    // Point 150 lies midway between 100 and 200, so the weight is 0.5 and scalars become plain
    // means: distance (2 + 4) / 2 = 3, fog scale (10 + 20) / 2 = 15, boundary width (4 + 8) / 2 =
    // 6. Nothing reaches the groups until setParamToShader.
    blender.update(150);
    blender.setParamToShader(true, true);
    Vec3 v;
    course.getSunColor(v);
    EXPECT_EQ(v, Vec3(0.5f, 0.5f, 0.5f));
    EXPECT_FLOAT_EQ(course.getDistanceScale(), 3.0f);
    car.getFogColor(v);
    EXPECT_NEAR(v.x, 0.5f, 1e-6f);
    EXPECT_NEAR(v.z, 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(car.getFogScale(), 15.0f);
    cEffectShader::getShadowColor(v);
    EXPECT_NEAR(v.x, 0.4f, 1e-6f);
    EXPECT_FLOAT_EQ(sorvel.getBoundaryWidth(), 6.0f);
    const Vec3 light = renderer.getShadowMapLightVector(0);
    // The two lights are 90 degrees apart, so halfway is (sqrt(0.5), -sqrt(0.5), 0). A
    // component-wise mean would give (0.5, -0.5, 0), which is shorter than 1.
    EXPECT_NEAR(light.x, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(light.y, -std::sqrt(0.5f), 1e-5f);
    course.getShadowMapLightVector(v);
    // The course group keeps a light vector of its own, and it has to equal the renderer's
    // exactly.
    EXPECT_EQ(v, light);
    car.getShadowScale(v);
    EXPECT_EQ(v, Vec3(0.5f, 0.5f, 0.5f)); // fixed, not blended

    // Without the character and the light vectors, those stay.
    sorvel.setBoundaryWidth(1.0f);
    // Sets the weight itself, with no path point involved.
    blender.updateDirectly(1.0f);
    blender.setParamToShader(false, false);
    EXPECT_FLOAT_EQ(sorvel.getBoundaryWidth(), 1.0f);
    EXPECT_EQ(renderer.getShadowMapLightVector(0), light);
    EXPECT_FLOAT_EQ(course.getDistanceScale(), 2.0f); // the begin set at weight 1
    // Writes the end set whatever the current weight, which is still 1 here. The second flag is
    // on, and the stored width of 8 replaces the 1 set above.
    blender.setEndParamToShader(false, true);
    EXPECT_FLOAT_EQ(sorvel.getBoundaryWidth(), 8.0f);
    // The shadow colour is static, so without this reset it would carry over into later tests of
    // the same process.
    cEffectShader::setShadowColor({0, 0, 0});
    cRenderer::_pInstance = nullptr;
}

TEST(ShaderParamBlender, TheFileHoldsTwentyBytesAndShortFilesGiveFalse)
{
    rendertest::TempFolder folder;
    B blender;
    blender.setBeginPathPoint(3);
    blender.setEndPathPoint(7);
    blender.setEnableLoopBlend(true);
    ASSERT_TRUE(blender.serialize(folder.at("a.cbs").c_str()));
    // Five little-endian words of 4 bytes: the tag, version 1, begin point 3, end point 7 and the
    // loop flag. The explicit length of 20 is needed because the text contains zero bytes. The
    // number of path points has no place in the record.
    const std::string expected("CBSF\x01\0\0\0\x03\0\0\0\x07\0\0\0\x01\0\0\0", 20);
    EXPECT_EQ(folder.read("a.cbs"), expected);

    B read;
    ASSERT_TRUE(read.deserialize(folder.at("a.cbs").c_str()));
    EXPECT_EQ(read.getBeginPathPoint(), 3u);
    EXPECT_EQ(read.getEndPathPoint(), 7u);
    EXPECT_TRUE(read.isEnableLoopBlend());

    // The result and the values are judged apart: a version that is not known still returns true,
    // although it leaves zeros.
    struct Case
    {
        std::string bytes;
        bool result;
    } cases[] = {
        {expected.substr(0, 19), false},                          // short record
        {expected.substr(0, 7), false},                           // short header
        {std::string("XXXX\x02\0\0\0\x03\0\0\0", 12), true},      // another version: zeros
        {"XXXX" + expected.substr(4), true},                      // magic ignored
    };
    for (const Case& c : cases) {
        // The 9s and the set flag make a reset visible: every case that is not read whole must end
        // with zeros and the loop off, even when deserialize returns false.
        read.setBeginPathPoint(9);
        read.setEndPathPoint(9);
        read.setEnableLoopBlend(true);
        EXPECT_EQ(read.deserialize(folder.write("b.cbs", c.bytes).c_str()), c.result);
        // Only a complete record of version 1 delivers its values; the case with the changed tag
        // is one of these.
        const bool whole = c.bytes.size() >= 20 && c.bytes[4] == 1;
        EXPECT_EQ(read.getBeginPathPoint(), whole ? 3u : 0u);
        EXPECT_EQ(read.getEndPathPoint(), whole ? 7u : 0u);
        EXPECT_EQ(read.isEnableLoopBlend(), whole);
    }
    EXPECT_FALSE(read.deserialize(folder.at("missing.cbs").c_str()));
    EXPECT_FALSE(blender.serialize(folder.at("none/a.cbs").c_str()));
}

} // namespace
