// A generated two-box talk played by the controller on the GL race rig (the small set's road,
// wet, by night, with the race's two cars): the pack and its cuts in the cut-scene archive, two
// people of the generated cast (tools/scenegen), loading one unit a tick, then the cuts on the
// game clock with the fade-in, letterbox bars and the fade-out to black, read back.
#include "tests/race/frame_gl/RaceGlRig.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/scene/node/sNode.h"
#include "engine/scene/node/sTree.h"
#include "media/cutscene/cDemoController.h"
#include "media/cutscene/cDemoDatabase.h"
#include "media/cutscene/cDemoScenario.h"
#include "render/characters/cCharacterModel.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tests/media/cutscene/DemoCutFixtures.h"
#include "tests/media/cutscene/DemoFixtures.h"
#include "tools/scenegen/SceneGenCharacter.h"
#include "tools/xafgen/XafWriter.h"

namespace {

constexpr const char* kRIVAL = "Tervo_Aska";
constexpr const char* kPACK = "TERVO01";
constexpr int32_t kCUT_FRAMES = 45;

// A person's track: "root" at (x, 0, 0) turning 0.02 rad a frame about y, "head" still; and a
// face track of one key.
DemoBytes personTrack(float x)
{
    DemoBytes d;
    d.i32(kCUT_FRAMES).i32(2).u32(0).name("root", 64).name("head", 64);
    for (int f = 0; f < kCUT_FRAMES; ++f) {
        const float half = 0.01f * float(f);
        d.floats({x, 0.0f, 0.0f, 0.0f, std::sin(half), 0.0f, std::cos(half)});
        d.floats({0.0f, 1.2f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f});
    }
    return d;
}

DemoBytes faceTrack()
{
    DemoBytes d;
    d.i32(kCUT_FRAMES).i32(1).i32(0x00000002).i32(0).i32(0);
    return d;
}

std::vector<uint8_t> preloadList(const std::string& name)
{
    DemoBytes d;
    d.u32(1).name(name, 128);
    return d.b;
}

uint32_t luminance(uint32_t argb)
{
    return ((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF);
}

class TalkRaceGl : public race_gl::RaceGlRig
{
protected:
    TalkRaceGl()
    {
        night = true;
        wet = true;
    }
    // The pack of boxes "001" (cut 1, CAST00) and "002" (cut 2, CAST01), in the archive the
    // database mounts as "DEMO".
    bool writeTalk(std::string* why)
    {
        const std::string at = std::string("DEMO/") + kPACK + "/" + kPACK + "_1st_before_";
        xafgen::Spec spec;
        spec.entries.push_back({std::string("DEMO/") + kPACK + "/" + kPACK + ".dph",
                                demofixtures::packFile({{"1st_before", {{"001", {1}}, {"002", {2}}}}})});
        const char* keys[2] = {"CAST00", "CAST01"};
        for (int box = 0; box < 2; ++box) {
            demofixtures::CutSpec cut;
            cut.cameraFrames = kCUT_FRAMES;
            cut.people = {{keys[box], personTrack(box == 0 ? -0.3f : 0.3f), faceTrack()}};
            const std::string stem = at + "00" + std::to_string(box + 1) + "___00"
                                     + std::to_string(box + 1);
            spec.entries.push_back({stem + ".dpc", demofixtures::cutFileOf(cut).b});
            spec.entries.push_back({stem + ".dcc", preloadList(keys[box])});
        }
        xafgen::Image image;
        if (!xafgen::build(spec, &image, why))
            return false;
        if (mkdir("data/DEMO", 0755) != 0 && errno != EEXIST) {
            *why = "data/DEMO";
            return false;
        }
        return xafgen::writeFiles(image, "data/DEMO/DEMO.xaf");
    }
    // One frame: the controller ticks with the game, updates after the race and draws after it.
    void frame(cDemoController& c, bool loading)
    {
        manager->execute();
        if (!loading)
            c.tick();
        onUpdate = [&c, loading] {
            if (!loading)
                c.update();
        };
        onDraw = [&c, loading] {
            if (loading)
                c.drawInitialization();
            else
                c.draw();
        };
        step();
    }
    // Pixels of the rows [y0, y1) (from the top) darker than a luminance of `dark`.
    static int darkIn(int y0, int y1, uint32_t dark = 12)
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < int(gltest::kWindowWidth); x += 2)
                n += luminance(gltest::readPixelTopLeft(x, y)) <= dark ? 1 : 0;
        return n;
    }
    static int rowPixels(int y0, int y1) { return (y1 - y0) * int(gltest::kWindowWidth) / 2; }
};

TEST_F(TalkRaceGl, AGeneratedTwoBoxTalkPlaysFromLoadingToItsFadeOut)
{
    makeRace(20.0f, 40.0f);
    ASSERT_FALSE(HasFatalFailure());
    std::string why;
    ASSERT_TRUE(writeTalk(&why)) << why;
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(mkdir("cast", 0755), 0);
    const scenegen::CastFiles cast = scenegen::writeCast(std::string(here) + "/cast/");
    ASSERT_TRUE(cast.ok);

    ASSERT_TRUE(cDemoDatabase::initialize()) << "the archive is mounted as DEMO";
    std::snprintf(cDemoDatabase::demoPath, sizeof cDemoDatabase::demoPath, "DEMO:DEMO");
    // Bars of 96 pixels on the 256-pixel window: the lower one covers the lit road before the
    // camera (rows 160 to 208 show it without bars), the picture keeps the person's rows.
    cDemoDatabase::computeTrimLine(256.0f, 256.0f, 256.0f, 256.0f);
    ASSERT_FLOAT_EQ(cDemoDatabase::trimLineWidth, 96.0f);
    cDemoController::characterDataPath = cast.settings.c_str();

    const std::string boxes[2] = {std::string(kPACK) + "_1st_before_001",
                                  std::string(kPACK) + "_1st_before_002"};
    cDemoScenario scenario;
    scenario.boxCount = 2;
    scenario.boxNames[0] = boxes[0].c_str();
    scenario.boxNames[1] = boxes[1].c_str();
    scenario.fadeFlags = cDemoScenario::kFADE_IN | cDemoScenario::kFADE_OUT;

    cDemoController c;
    c.beginInitialization(kRIVAL, &scenario, "BorunLake");
    // Loading: one unit a tick through steps 0 to 4, the screen black.
    std::vector<int32_t> steps;
    bool done = false;
    for (int i = 0; i < 400 && !done; ++i) {
        done = c.doInitialization();
        if (!done)
            steps.push_back(c.load->step);
        frame(c, true);
    }
    ASSERT_TRUE(done);
    ASSERT_GE(steps.size(), 5u);
    EXPECT_EQ(steps.front(), 0);
    EXPECT_EQ(steps.back(), 4);
    for (size_t i = 1; i < steps.size(); ++i)
        EXPECT_LE(steps[i] - steps[i - 1], 1) << "one step at a time, tick " << i;
    EXPECT_EQ(c.preloaders[0].count(), 1) << "CAST00 for the even cut";
    EXPECT_EQ(c.preloaders[1].count(), 1) << "CAST01 for the odd cut";
    ASSERT_EQ(c.cuts.count, 2);
    c.endInitialization();

    // Play: black for the fade-in's first ticks, then the picture between the bars.
    int ticks = 0;
    int pictureLit = 0, barDark = 0, barRows = 0;
    bool sawToggle = false;
    bool checkedMatrix = false;
    for (; ticks < 600 && !c.isFinished(); ++ticks) {
        frame(c, false);
        if (ticks == 3) {
            EXPECT_GT(darkIn(100, 156), rowPixels(100, 156) * 95 / 100)
                << "the fade-in holds black";
        }
        cDemoCut* cut = c.currentCut();
        if (c.playback.cutIndex == 1)
            sawToggle = true;
        if (cut != nullptr && c.playback.currentFrame == 20 && !checkedMatrix
            && c.playback.cutIndex == 0) {
            checkedMatrix = true;
            ASSERT_EQ(cut->characters.size(), 1u);
            cDemoCharacter& person = *cut->characters[0];
            ASSERT_NE(person.model, nullptr);
            EXPECT_TRUE(person.model->isEnableVisible());
            const _sSerial::_sMatrix34& world =
                static_cast<_sSceneNode*>(person.model->getTree()->getRoot())->getWorldMatrix();
            const float angle = 0.02f * float(person.frame - 1);
            EXPECT_NEAR(world.m[0][3], -0.3f, 1e-5f);
            EXPECT_NEAR(world.m[0][0], std::cos(angle), 1e-5f);
            EXPECT_NEAR(world.m[0][2], std::sin(angle), 1e-5f);
            // Between the bars the night road and the person show; the bars stay black.
            pictureLit = int(rowPixels(98, 158)) - darkIn(98, 158);
            barDark = darkIn(0, 94) + darkIn(162, 256);
            barRows = rowPixels(0, 94) + rowPixels(162, 256);
        }
    }
    EXPECT_TRUE(c.isFinished()) << "after " << ticks << " ticks";
    EXPECT_TRUE(checkedMatrix);
    EXPECT_TRUE(sawToggle) << "the second box's cut played";
    EXPECT_GT(pictureLit, 100) << "the picture shows between the bars";
    EXPECT_EQ(barDark, barRows) << "black letterbox bars";
    EXPECT_EQ(c.snapshotsAsked, 0) << "a fade-out end asks for no snapshot";
    // The last frame drawn: black all over after the fade-out.
    EXPECT_GT(darkIn(0, 256), rowPixels(0, 256) * 98 / 100) << "the talk ends black";
    c.terminate();
    cDemoController::characterDataPath = "./data/CHARACTER/CHARACTER_DATA.ini";
    cDemoDatabase::terminate();
}

} // namespace
