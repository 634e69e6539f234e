// A wet cut's rain: 64 models of the database's rain-drop shape on the drops' streak matrices,
// drawn faint (transparency 0.15) into the frame; a dry cut draws none.
#include "tests/render/gl/RenderGlSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/scene/scene/sModel.h"
#include "media/cutscene/cDemoCut.h"
#include "media/cutscene/cDemoDatabase.h"
#include "tools/scenegen/SceneGen.h"

namespace {

using DemoRainGlTest = rendergl::RenderGlTest;

// Counts over all 65536 pixels of the 256 x 256 area. The tolerance of 2 is tight because the
// streaks are faint and a wide one could take them for black.
int litPixels()
{
    int n = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            n += gltest::colourNear(gltest::readPixel(x, y), 0xFF000000u, 2) ? 0 : 1;
    return n;
}

TEST_F(DemoRainGlTest, WetCutDrawsItsDropsAsFaintStreaks)
{
    // The drop: a white quad 4 wide and 1 long, which the streak matrix makes 0.04 by 8 frames
    // of fall.
    scenegen::SceneSpec spec;
    spec.bones = 0;
    spec.shapeLooks = {scenegen::flatQuad(-2.0f, 0.0f, 2.0f, 1.0f, false, 0xFFFFFFFFu)};
    char pattern[] = "/tmp/demo_rain_XXXXXX";
    const char* dir = mkdtemp(pattern);
    ASSERT_NE(dir, nullptr);
    // The drop's folder goes with the test, however it ends.
    const std::unique_ptr<const char, void (*)(const char*)> folder(dir, [](const char* made) {
        // Errors are dropped, since an exception must not escape the deleter.
        std::error_code ignored;
        std::filesystem::remove_all(made, ignored);
    });
    const std::string path = std::string(dir) + "/raindrop.efo";
    ASSERT_TRUE(scenegen::writeFile(path, scenegen::writeScene(spec)));
    // The name has to be in place before loadCommonResource, which loads the drop's scene from it.
    std::snprintf(cDemoDatabase::rainDrapEfoName, sizeof cDemoDatabase::rainDrapEfoName, "%s",
                  path.c_str());
    cDemoDatabase::loadCommonResource();
    ASSERT_NE(cDemoDatabase::pSdbRainDrop, nullptr);

    const struct
    {
        bool wet;
        bool lit;
    } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wet ? "wet" : "dry");
        // Reseeded for each case, so the drops' random draws repeat from run to run.
        std::srand(7);
        cDemoCut cut;
        cut.initialize(nullptr, nullptr, 0.0f);
        cut.setWet(c.wet);
        EXPECT_EQ(cut.rainModels.size(), c.wet ? size_t(cDemoRain::kDROPS) : size_t(0));
        // 0.15 x 255 is 38.25, which a byte cannot hold; 38 / 255 is about 0.149, within the one
        // step allowed.
        for (const auto& m : cut.rainModels)
            EXPECT_NEAR(m->getTransparency(), 0.15f, 1.0f / 255.0f) << "kept as a byte";
        for (int f = 0; f < 6; ++f)
            cut.play(f);
        if (c.wet) {
            // Addresses are compared, not values: the model refers to the drop's own matrix, so a
            // moving drop carries its model along without a copy, and the drop must stay in place
            // while the model uses it.
            EXPECT_EQ(cut.rainModels[3]->getWorldMatrix(), &cut.rain[3].matrix)
                << "each model is on its drop's matrix";
        }
        frame.beginPacketList();
        cut.drawEffect();
        gltest::drawPhase();
        const int lit = litPixels();
        if (c.lit) {
            // The lower bound catches rain that is missing, the upper one (32768, half the pixels)
            // catches streaks drawn far too wide.
            EXPECT_GT(lit, 50) << "streaks show";
            EXPECT_LT(lit, 256 * 256 / 2) << "thin streaks, not a wash";
        } else {
            EXPECT_EQ(lit, 0);
        }
        cut.terminate();
    }
    // Unloaded only after both cuts have terminated, as their rain models are made from this
    // shape.
    cDemoDatabase::unloadCommonResource();
    EXPECT_EQ(cDemoDatabase::pSdbRainDrop, nullptr);
    // The name is static and outlives the test, so it is emptied to keep later tests from looking
    // for a deleted file.
    cDemoDatabase::rainDrapEfoName[0] = '\0';
    std::remove(path.c_str());
}

} // namespace
