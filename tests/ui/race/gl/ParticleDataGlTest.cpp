// The particle manager initialised on the GL race rig from the generated particle files.
#include "app/base/cFileUtil.h"
#include "tests/ui/race/gl/ParticleRaceRig.h"

using particle_gl::ParticleRaceGl;
using _sSerial::_sVector3d;

TEST_F(ParticleRaceGl, TheManagerInitialisesFromTheGeneratedFiles)
{
    // The configuration file carries every value the reader takes: read into a cleared table it
    // gives the built-in values.
    cParticleConfig defaults, read;
    defaults.initialize();
    ASSERT_TRUE(read.deserialize("./data/EFFECT/ParticleConfig.dat"));
    for (uint32_t i = 0; i < cParticleConfig::SMOKE_CONFIG_NUMBER; ++i) {
        SCOPED_TRACE(i);
        const auto& a = defaults.getSmokeConfig(cParticleConfig::SMOKE_CONFIG_ID(i));
        const auto& b = read.getSmokeConfig(cParticleConfig::SMOKE_CONFIG_ID(i));
        const float fa[] = {a.alphaScale, a.fade, a.growth, a.inheritance, a.damping, a.sizeRange,
                            a.baseSize, a.rotationRange, a.spinRange};
        const float fb[] = {b.alphaScale, b.fade, b.growth, b.inheritance, b.damping, b.sizeRange,
                            b.baseSize, b.rotationRange, b.spinRange};
        for (size_t k = 0; k < std::size(fa); ++k)
            EXPECT_EQ(fa[k], fb[k]) << k;
        EXPECT_EQ(a.litColour, b.litColour);
        EXPECT_EQ(a.shadedColour, b.shadedColour);
    }
    for (uint32_t i = 0; i < cParticleConfig::WAYSIDE_CONFIG_NUMBER; ++i) {
        SCOPED_TRACE(i);
        const auto& a = defaults.getWaysideConfig(cParticleConfig::WAYSIDE_CONFIG_ID(i));
        const auto& b = read.getWaysideConfig(cParticleConfig::WAYSIDE_CONFIG_ID(i));
        EXPECT_EQ(a.restitution, b.restitution);
        EXPECT_EQ(a.halfWidthMin, b.halfWidthMin);
        EXPECT_EQ(a.halfWidthMax, b.halfWidthMax);
        EXPECT_EQ(a.halfLengthMin, b.halfLengthMin);
        EXPECT_EQ(a.halfLengthMax, b.halfLengthMax);
        EXPECT_EQ(a.litColourA, b.litColourA);
        EXPECT_EQ(a.litColourB, b.litColourB);
        EXPECT_EQ(a.shadedColourA, b.shadedColourA);
        EXPECT_EQ(a.shadedColourB, b.shadedColourB);
    }
    for (uint32_t i = 0; i < cParticleConfig::SPARK_CONFIG_NUMBER; ++i) {
        SCOPED_TRACE(i);
        const auto& a = defaults.getSparkConfig(cParticleConfig::SPARK_CONFIG_ID(i));
        const auto& b = read.getSparkConfig(cParticleConfig::SPARK_CONFIG_ID(i));
        const float fa[] = {a.size, a.restitution, a.bounceSizeFactor, a.bounceAlphaFactor,
                            a.sizeDecay, a.alphaDecay, a.inheritance, a.spread};
        const float fb[] = {b.size, b.restitution, b.bounceSizeFactor, b.bounceAlphaFactor,
                            b.sizeDecay, b.alphaDecay, b.inheritance, b.spread};
        for (size_t k = 0; k < std::size(fa); ++k)
            EXPECT_EQ(fa[k], fb[k]) << k;
        EXPECT_EQ(a.headColour, b.headColour);
        EXPECT_EQ(a.tailColour, b.tailColour);
    }

    ASSERT_NO_FATAL_FAILURE(start(true));
    ASSERT_NE(particles.getParticleScene(), nullptr);
    EXPECT_NE(particles.getParticleScene()->getTextureByName("Particle"), nullptr);
    EXPECT_NE(particles.getParticleScene()->getTextureByName("TireMark"), nullptr);
    ASSERT_NE(particles.getCarParticleScene(), nullptr);
    EXPECT_NE(particles.getCarParticleScene()->getTexture(0), nullptr);
    ASSERT_NE(particles.getRainScene(), nullptr);
    EXPECT_NE(particles.getRainScene()->getTexture(0), nullptr);
    ASSERT_NE(particles.getConfig(), nullptr);
    EXPECT_EQ(particles.getConfig()->getSparkConfig(cParticleConfig::SPARK_CARS).size, 5.026549f);
    // The per-car effects' scenes: the glare dot and the tail lamps' line, one texture each.
    for (const char* path : {"./data/CAR/LightGlare.efo", "./data/CAR/TailLampLine.efo"}) {
        SCOPED_TRACE(path);
        _sSerial::_sSceneDatabase* db = cFileUtil::createSceneDatabaseFromFile(path);
        ASSERT_NE(db, nullptr);
        EXPECT_EQ(db->getTextureNumber(), 1);
        EXPECT_NE(db->getTexture(0), nullptr);
        db->destroy();
    }
    ASSERT_NE(particles.getExecutor(), nullptr);
    EXPECT_TRUE(particles.getExecutor()->isStarted());
    // The side paths beside the record's found: a frame builds the player's planes from them.
    step();
    ASSERT_NE(particles.getPlaneSet(0), nullptr);
    ASSERT_EQ(particles.getPlaneSet(0)->getPlaneNumber(), 6u);
    const _sVector3d car = actor(0).carState.position;
    for (uint32_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT((particles.getPlaneSet(0)->getPoint(i, 0) - car).length(), 60.0f)
            << "the plane stands around the car, not at its default corners";
    }
    finish();
}


TEST(ParticleAtlas, EachKindsTextureCellHoldsItsShape)
{
    // The cells the kinds' texture coordinates select: the streak of sparks and light trails
    // (u and v below 0.0627), the dry smoke puff (0.5-0.75, 0-0.5), the wet wheels' spray
    // (0.375-0.5, 0-0.25) and the wet clouds (0-0.25 and 0.25-0.5, 0.5-1).
    const auto alphaAt = [](float u, float v) {
        const uint32_t n = scenegen::kParticleAtlasSize;
        return scenegen::particleAtlasTexel(uint32_t(u * float(n)), uint32_t(v * float(n))) >> 24;
    };
    const struct
    {
        float u, v;
        uint32_t low, high;
    } cases[] = {
        {0.0f, 0.0f, 255, 255},       {0.06f, 0.06f, 255, 255},    // the streak, opaque throughout
        {0.625f, 0.25f, 230, 255},    {0.51f, 0.01f, 0, 0},        // dry puff: centre, corner
        {0.4375f, 0.125f, 200, 255},  {0.376f, 0.01f, 0, 0},       // spray: centre, corner
        {0.125f, 0.75f, 230, 255},    {0.375f, 0.75f, 230, 255},   // the two wet clouds' centres
        {0.26f, 0.99f, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.u << ", " << c.v);
        const uint32_t a = alphaAt(c.u, c.v);
        EXPECT_GE(a, c.low);
        EXPECT_LE(a, c.high);
    }
    // Every texel white: the kinds' vertex colours tint it.
    for (uint32_t y = 0; y < scenegen::kParticleAtlasSize; ++y)
        for (uint32_t x = 0; x < scenegen::kParticleAtlasSize; ++x)
            ASSERT_EQ(scenegen::particleAtlasTexel(x, y) & 0xFFFFFFu, 0xFFFFFFu) << x << ", " << y;
}
