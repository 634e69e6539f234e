// The story talk of the game's data: the talks tools/demogen writes below data/DEMO/ with the
// pictures of tools/scenegen beside them, and the game's cast below data/CHARACTER/, played by the controller on the GL race
// rig (the small set's road, wet, by night) from the rival's scenario program to its fade-out,
// as the child of a test parent under the sequence manager in the rival talk's place.
#include "tests/media/cutscene/race_gl/TalkRig.h"

#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/scene/node/sNode.h"
#include "engine/scene/node/sTree.h"
#include "media/cutscene/cDemoController.h"
#include "media/cutscene/cDemoDatabase.h"
#include "media/cutscene/cDemoScenario.h"
#include "render/characters/cCharacterModel.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tools/demogen/DemoTalks.h"
#include "tools/scenegen/DemoSceneGen.h"
#include "tools/scenegen/SceneGenCharacter.h"

namespace {

class GeneratedTalkGl : public talk_gl::TalkRig
{
protected:
    GeneratedTalkGl()
    {
        night = true;
        wet = true;
    }
    ~GeneratedTalkGl() override
    {
        // The next test of the program finds no talks it did not write.
        cDemoController::characterDataPath = "./data/CHARACTER/CHARACTER_DATA.ini";
        std::error_code ignored;
        std::filesystem::remove_all("data/DEMO", ignored);
        std::filesystem::remove_all("data/CHARACTER", ignored);
    }
};

// The first rival's first scene of two boxes: the rival alone with both race cars, then the
// rival and the player's character.
TEST_F(GeneratedTalkGl, TheFirstRivalsTwoBoxTalkPlaysToItsEnd)
{
    makeRace(20.0f, 40.0f);
    ASSERT_FALSE(HasFatalFailure());
    std::string why;
    ASSERT_TRUE(demogen::writeTalks("data", &why)) << why;
    ASSERT_TRUE(scenegen::writeDemoFiles("."));
    const scenegen::CastFiles cast = scenegen::writeGameCast("data");
    ASSERT_TRUE(cast.ok);
    cDemoController::characterDataPath = cast.settings.c_str();
    ASSERT_TRUE(cDemoDatabase::initialize());
    cDemoDatabase::computeTrimLine(256.0f, 256.0f, 256.0f, 256.0f);

    const gamedbgen::Model set = gamedbgen::makeModel(gamedbgen::SetSize::Full);
    std::vector<demogen::TalkPack> packs = demogen::talkPacks(set);
    demogen::placeTalks(set, packs);
    const std::vector<demogen::TalkBox> rows = demogen::talkBoxes(packs);
    int scene = -1;
    for (int s = 1; s < demogen::kTALK_SCENES && scene < 0; ++s) {
        int boxes = 0;
        for (const demogen::TalkBox& row : rows)
            boxes += row.pack == 0 && row.scene == s ? 1 : 0;
        scene = boxes == 2 ? s : -1;
    }
    ASSERT_GE(scene, 0) << "the first rival has a scene of two boxes";
    const demogen::TalkPack& rival = packs[0];
    cDemoScenario scenario;
    scenario.initialize(rival.scenario.c_str(), demogen::kTALK_SCENE_NAMES[scene],
                        sDemoScenarioFacts());
    ASSERT_EQ(scenario.boxCount, 2) << demogen::kTALK_SCENE_NAMES[scene];

    cDemoController c;
    startSequences(c, rival.key.c_str(), &scenario, "KIRIMI");
    ASSERT_FALSE(HasFatalFailure());
    for (int i = 0; i < 600 && (c.flags & cDemoPlayback::kACTIVE) == 0; ++i)
        sequenceFrame();
    ASSERT_NE(c.flags & cDemoPlayback::kACTIVE, 0u) << "the talk has loaded";
    ASSERT_EQ(c.cuts.count, 2);

    bool sawFirst = false, sawSecond = false;
    int ticks = 0;
    for (; ticks < 900 && !c.isFinished(); ++ticks) {
        sequenceFrame();
        cDemoCut* cut = c.currentCut();
        if (cut == nullptr || c.playback.currentFrame != 30)
            continue;
        if (c.playback.cutIndex == 0 && !sawFirst) {
            sawFirst = true;
            ASSERT_EQ(cut->characters.size(), 1u);
            // The first box's balloon, shown from frame 8: the white picture of tools/scenegen
            // from (40, 120), its lower part under the bar.
            EXPECT_TRUE(gltest::colourNear(gltest::readPixelTopLeft(64, 144), 0xFFFFFFFFu, 16))
                << std::hex << gltest::readPixelTopLeft(64, 144);
            EXPECT_FALSE(gltest::colourNear(gltest::readPixelTopLeft(24, 144), 0xFFFFFFFFu, 60));
            // The disc is 128 pixels wide, so that the word's column down its middle (text
            // origin 68 pixels right of the picture's) lies on it: white across the column's
            // strip, above the bar.
            int white = 0, strip = 0;
            for (int y = 136; y < 156; y += 2)
                for (int x = 84; x < 128; x += 2) {
                    ++strip;
                    white += gltest::colourNear(gltest::readPixelTopLeft(x, y), 0xFFFFFFFFu, 16);
                }
            EXPECT_EQ(white, strip) << "the disc under the word's column";
            ASSERT_NE(cut->characters[0]->model, nullptr) << rival.speaker << " is in the cast";
            const _sSerial::_sMatrix34& world =
                static_cast<_sSceneNode*>(cut->characters[0]->model->getTree()->getRoot())
                    ->getWorldMatrix();
            // The rival stands at the start of its course, facing along the road.
            const std::array<float, 3> at = rival.where.place(-0.4f, 0.0f, 0.0f);
            for (int row = 0; row < 3; ++row)
                EXPECT_NEAR(world.m[row][3], at[size_t(row)], 1e-3f) << row;
            // Turning 0.01 rad a frame from the heading; the record shown is the one before
            // the person's frame.
            const float angle = rival.where.heading + 0.01f * float(cut->characters[0]->frame - 1);
            EXPECT_NEAR(world.m[0][2], std::sin(angle), 1e-4f);
            EXPECT_NEAR(world.m[0][0], std::cos(angle), 1e-4f);
            // Both race cars stand where the car track has them, behind the rival.
            ASSERT_EQ(cut->car.carCount, 2);
            const _sSerial::_sMatrix34& body = model(race->playerSlot()).carMatrix;
            const std::array<float, 3> car = rival.where.place(-2.5f, 0.3f, -3.0f);
            for (int row = 0; row < 3; ++row)
                EXPECT_NEAR(body.m[row][3], car[size_t(row)], 1e-3f) << row;
        }
        if (c.playback.cutIndex == 1 && !sawSecond) {
            sawSecond = true;
            ASSERT_EQ(cut->characters.size(), 2u);
            for (const auto& person : cut->characters)
                EXPECT_NE(person->model, nullptr);
        }
    }
    EXPECT_TRUE(c.isFinished()) << "after " << ticks << " ticks";
    EXPECT_TRUE(sawFirst);
    EXPECT_TRUE(sawSecond);
    // Two cuts of 90 frames at 29.97 frames a second on the 60 Hz frame clock: 360 ticks.
    EXPECT_NEAR(ticks, 2 * demogen::kTALK_CUT_FRAMES * 60.0 / 29.97, 4.0);
    int dark = 0, all = 0;
    for (int y = 0; y < int(gltest::kWindowHeight); y += 4)
        for (int x = 0; x < int(gltest::kWindowWidth); x += 4, ++all) {
            const uint32_t p = gltest::readPixelTopLeft(x, y);
            dark += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) <= 12 ? 1 : 0;
        }
    EXPECT_GT(dark, all * 98 / 100) << "the talk ends black";
    // Its exit at the next tick, its end heard by the parent at the one after.
    sequenceFrame();
    sequenceFrame();
    EXPECT_EQ(parent->ends, 1);
    EXPECT_EQ(parent->endResult, 0);
    stopSequences();
    cDemoDatabase::terminate();
}

} // namespace
