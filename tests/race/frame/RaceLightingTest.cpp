// The night shadow light of a car: the street light's direction and darkness, the other car's
// headlights within 50 units and only from behind, the 10 % relaxation, the shadow alpha.
#include <gtest/gtest.h>

#include <cmath>

#include "race/RaceLighting.h"

using _sSerial::_sVector3d;

namespace {

cCourseLight::Light streetLight(uint32_t point)
{
    cCourseLight::Light light{};
    light.ulPathPoint = point;
    light.vDirection = _sVector3d(1.0f, 0.0f, 0.0f);
    light.fDirectionRange = 10.0f;
    light.fIntensityRange = 20.0f;
    light.vOffset = _sVector3d(0.0f, 5.0f, 0.0f);
    light.fDirectionBlend = 0.5f;
    return light;
}

// The other car at the origin looking along its forward axis (-Q[2][0], Q[2][1], Q[2][2]) = +z.
_sSerial::_sMatrix34 carAtOrigin()
{
    _sSerial::_sMatrix34 q = _sSerial::_sMatrix34::unit;
    return q;
}

} // namespace

TEST(RaceLighting, AloneWithoutLightsTheVectorPointsDown)
{
    const race_light::sTarget t =
        race_light::target(_sVector3d(0, 0, 0), 0.0f, nullptr, _sVector3d(), false, carAtOrigin());
    EXPECT_FLOAT_EQ(t.direction.x, 0.0f);
    EXPECT_FLOAT_EQ(t.direction.y, -1.0f);
    EXPECT_FLOAT_EQ(t.darkness, 0.0f);
}

TEST(RaceLighting, TheStreetLightBlendsByItsRanges)
{
    const cCourseLight::Light light = streetLight(100);
    // At the light's path point: a = 1, b = 0, c = 0.5.
    const _sVector3d lightPos(0.0f, 5.0f, 0.0f);
    const _sVector3d car(0.0f, 0.0f, 0.0f); // right below: D = (0, -1, 0)
    race_light::sTarget t = race_light::target(car, 100.0f, &light, lightPos, false, carAtOrigin());
    EXPECT_NEAR(t.direction.x, 0.5f, 1e-5f);
    EXPECT_NEAR(t.direction.y, -0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(t.darkness, 1.0f);
    // Half the darkness range away: w 0.5; beyond the direction range: the plain down vector.
    t = race_light::target(car, 110.0f, &light, lightPos, false, carAtOrigin());
    EXPECT_FLOAT_EQ(t.darkness, 0.5f);
    EXPECT_FLOAT_EQ(t.direction.y, -1.0f);
    EXPECT_FLOAT_EQ(t.direction.x, 0.0f);
    t = race_light::target(car, 130.0f, &light, lightPos, false, carAtOrigin());
    EXPECT_FLOAT_EQ(t.darkness, 0.0f);
}

TEST(RaceLighting, HeadlightsCountWithin50UnitsAndOnlyAhead)
{
    struct Row
    {
        const char* name;
        _sVector3d car;
        bool lit;
        bool counts;
    };
    const Row rows[] = {
        {"10 ahead", _sVector3d(0, 0, 10), true, true},
        {"49.9 ahead", _sVector3d(0, 0, 49.9f), true, true},
        {"50 ahead", _sVector3d(0, 0, 50), true, false},
        {"behind it", _sVector3d(0, 0, -10), true, false},
        {"lamps off", _sVector3d(0, 0, 10), false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const race_light::sTarget t =
            race_light::target(row.car, 0.0f, nullptr, _sVector3d(), row.lit, carAtOrigin());
        if (row.counts) {
            EXPECT_GT(t.direction.z, 0.0f) << "pushed away from the other car";
            EXPECT_GT(t.darkness, 0.0f);
            EXPECT_NEAR(t.direction.length(), 1.0f, 1e-5f);
        } else {
            EXPECT_FLOAT_EQ(t.direction.z, 0.0f);
            EXPECT_FLOAT_EQ(t.darkness, 0.0f);
        }
    }
    // At 10 units straight ahead: t = 0.2, e = 0.8, g = 1, so w = 0.8.
    const race_light::sTarget t =
        race_light::target(_sVector3d(0, 0, 10), 0.0f, nullptr, _sVector3d(), true, carAtOrigin());
    EXPECT_NEAR(t.darkness, 0.8f, 1e-5f);
}

TEST(RaceLighting, TheVectorRelaxesTenPercentAFrame)
{
    _sVector3d v(0.0f, -1.0f, 0.0f);
    const _sVector3d target = _sVector3d(1.0f, -1.0f, 0.0f).normalized();
    float previousAngle = 10.0f;
    for (int i = 0; i < 60; ++i) {
        const _sVector3d expected = (v * 0.9f + target * 0.1f).normalized();
        v = race_light::relax(v, target);
        EXPECT_NEAR(v.x, expected.x, 1e-6f);
        EXPECT_NEAR(v.length(), 1.0f, 1e-5f);
        const float angle = std::acos(std::fmin(1.0f, v.dot(target)));
        EXPECT_LT(angle, previousAngle);
        previousAngle = angle;
    }
    EXPECT_LT(previousAngle, 0.01f);
    // Opposite vectors that cancel keep the previous one.
    const _sVector3d up(0.0f, 1.0f, 0.0f);
    const _sVector3d kept = race_light::relax(up * 0.1f, up * -0.9f);
    EXPECT_FLOAT_EQ(kept.y, 0.1f);
}

TEST(RaceLighting, ShadowAlphaFromDarkness)
{
    EXPECT_EQ(race_light::shadowAlpha(255, 0.0f), 214);
    EXPECT_EQ(race_light::shadowAlpha(255, 1.0f), 255);
    EXPECT_EQ(race_light::shadowAlpha(0, 0.5f), 20);
}
