// A story car of a cut's car track on the GL race rig (the small set's road, by day): the track
// names a fixed car, which the car track builds from the generated car folder as the story's car
// in its colour, poses from the track, draws in the frame and deletes again; read back.
#include "tests/race/frame_gl/RaceGlRig.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "media/cutscene/cDemoCar.h"
#include "media/cutscene/cDemoContents.h"
#include "media/cutscene/cDemoCut.h"
#include "render/objects/cCarObject.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tools/demogen/DemoBytes.h"
#include "tools/demogen/DemoFiles.h"

namespace {

using _sSerial::_sVector3d;

// The story car's colour: the generated car's second paint (blue; the race's cars wear the
// first, green) under the colour name the story asks for. A pixel of it, shaded: blue well
// above red and green.
bool isStoryPaint(uint32_t c)
{
    const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
    return b > 150 && b > r + 100 && b > g + 100;
}

class DemoFixedCarGl : public race_gl::RaceGlRig
{
protected:
    static void SetUpTestSuite()
    {
        s_extraData = &writeStoryColour;
        RaceGlRig::SetUpTestSuite();
    }
    static void TearDownTestSuite()
    {
        RaceGlRig::TearDownTestSuite();
        s_extraData = nullptr;
    }
    // The colour file of the story's colour (its material stem): the second paint's.
    static bool writeStoryColour(const gamedbgen::Model&, std::string& why)
    {
        std::error_code error;
        const std::string story = std::string("data/CAR/COLOR/") + kSTORY_STEM + ".efo";
        std::filesystem::copy_file("data/CAR/COLOR/BLUE.efo", story, error);
        if (error)
            why = "the story colour's file";
        return !error;
    }

    static constexpr const char* kSTORY_STEM = "col_story";

    DemoFixedCarGl()
    {
        night = false;
        // The generated car lists the story's colour third.
        cCarColor story;
        story.name = cDemoCarModel::kFIXED_CAR_COLOUR;
        story.materialStem = kSTORY_STEM;
        cars.makers[0].cars[0].colors.push_back(story);
        // A small car's measures (the generated set's first car's): half track, (unused), front
        // and rear axle, half widths, lengths, tyre radii, body height, suspension arms.
        const float measures[14] = {0.75f, 0.75f, 1.30f, 1.25f, 0.85f, 0.85f, 2.10f,
                                    2.10f, 0.31f, 0.30f, 0.20f, 0.02f, 0.04f, 0.02f};
        std::copy(measures, measures + 14, cars.makers[0].cars[0].parameters);
    }

    // One car, "BEN01_RIVAL_08_A", standing still at p for the track's frames, lamps from the
    // track (off).
    static demogen::DemoBytes storyTrack(const _sVector3d& p, int32_t frames)
    {
        demogen::DemoBytes d;
        d.i32(frames).i32(1).name(cDemoCarModel::carNameDefTbl[3], 64).u32(1);
        for (int32_t f = 0; f < frames; ++f)
            d.floats({p.x, p.y, p.z, 0, 0, 0, 1}).u32(0);
        return d;
    }

    // The place beside the road ahead of the chase camera, beyond the player's car.
    _sVector3d besideTheRoad() const
    {
        const cPathUtil* centre = race->getCourse()->getCenterPath();
        const _sVector3d a = centre->getPointEx(23.0f), b = centre->getPointEx(25.0f);
        const float dx = b.x - a.x, dz = b.z - a.z;
        const float length = std::max(std::sqrt(dx * dx + dz * dz), 1e-3f);
        return {0.5f * (a.x + b.x) + 2.5f * dz / length, 0.5f * (a.y + b.y),
                0.5f * (a.z + b.z) - 2.5f * dx / length};
    }

    // Past the countdown and its fade.
    void raceOn()
    {
        ready(-3016);
        step();
        jumpTo(0);
        for (int i = 0; i < 70; ++i)
            step(i > 66);
    }

    // Frames of the race with a cut's car shown from frame 0 (played, posed in the race's
    // update, drawn with it), which go on in the frames after; the story paint's pixels of the
    // last.
    int playFrames(int frames, std::function<void(int32_t)> play, std::function<void()> pose,
                   std::function<void()> draw)
    {
        shownFrame = 0;
        onUpdate = [this, play, pose] {
            play(shownFrame++);
            pose();
        };
        onDraw = draw;
        for (int i = 0; i < frames; ++i)
            step();
        return storyPixels();
    }
    int32_t shownFrame = 0;

    // Pixels of the story paint in the window.
    static int storyPixels()
    {
        int n = 0;
        for (int y = 0; y < int(gltest::kWindowHeight); y += 2)
            for (int x = 0; x < int(gltest::kWindowWidth); x += 2)
                n += isStoryPaint(gltest::readPixelTopLeft(x, y)) ? 1 : 0;
        return n;
    }
};

TEST_F(DemoFixedCarGl, AStoryCarIsBuiltPosedDrawnAndFreed)
{
    ASSERT_TRUE(race_gl::s_rig->made) << race_gl::s_rig->failure;
    makeRace(20.0f, 40.0f);
    ASSERT_FALSE(HasFatalFailure());
    const _sVector3d at = besideTheRoad();

    cDemoCar track;
    track.groundHeight = at.y;
    const demogen::DemoBytes bytes = storyTrack(at, 30);
    ASSERT_TRUE(track.loadAnimation(bytes.b.data(), bytes.b.size()));
    ASSERT_EQ(track.carCount, 1);
    cDemoCarModel& story = track.cars[0];
    EXPECT_EQ(story.carId, 3);
    ASSERT_NE(story.model, nullptr) << "a fixed car is built by the track";
    EXPECT_TRUE(story.ownsModel);
    EXPECT_TRUE(story.model->isCompletedLoading()) << "built at once";
    EXPECT_EQ(story.model->getUnprocessedCommandNumber(), 0u);
    // The generated set has no GZR32: the first car, whose folder the rig wrote.
    EXPECT_EQ(story.spec.carId, 0x0000);
    EXPECT_EQ(story.spec.bodyColor, 2) << "the story's colour by its name";
    EXPECT_EQ(story.model->getSpecularMapIndex(), 0);
    EXPECT_TRUE(story.model->enableDrawSpecularMap);
    EXPECT_FALSE(story.model->enableDrawShadow);
    EXPECT_FALSE(story.model->isEnableClipShadow());
    EXPECT_FALSE(story.model->enableCombinedObject);
    ASSERT_FALSE(story.model->partObjects.empty());
    for (const cCarObject* part : story.model->partObjects) {
        EXPECT_EQ(part->m_ulSceneManagerID, cDemoCarModel::kSCENE_MANAGER_FRAME)
            << part->m_usPartsID;
        if (part->m_usPartsID >= 0xA500 && part->m_usPartsID <= 0xA6FF)
            EXPECT_FALSE(part->m_bVisible) << "no driver";
    }
    // The wheels stand on the entry's measures.
    const float* g = cars.makers[0].cars[0].parameters;
    EXPECT_FLOAT_EQ(story.state.tireMountOffset[0].x, g[0]);
    EXPECT_FLOAT_EQ(story.state.tireMountOffset[2].z, -g[3]);
    EXPECT_FLOAT_EQ(story.state.tireMountOffset[1].x, -0.75f);
    EXPECT_FLOAT_EQ(story.radius[0], 0.31f);
    EXPECT_FLOAT_EQ(story.radius[3], 0.30f);

    // The race alone shows no story paint.
    raceOn();
    const int without = storyPixels();
    EXPECT_EQ(without, 0);

    const int with = playFrames(3, [&](int32_t f) { track.tick(f); }, [&] { track.update(); },
                                [&] { track.draw(); });
    EXPECT_GT(with, 30) << "the story car is drawn in its paint";
    const float where[3] = {at.x, at.y, at.z};
    for (int row = 0; row < 3; ++row)
        EXPECT_NEAR(story.model->carMatrix.m[row][3], where[row], 1e-4f) << row;

    // Deleted: nothing of it is drawn, and the leak checker sees it freed.
    track.destroyCarModel();
    EXPECT_EQ(story.model, nullptr);
    EXPECT_FALSE(story.ownsModel);
    EXPECT_NE(track.flags & cDemoCar::kUNLOADED, 0u);
    for (int i = 0; i < 2; ++i)
        step();
    EXPECT_EQ(storyPixels(), without);
    onUpdate = nullptr;
    onDraw = nullptr;

    // On a wet course the story car draws after the post effect.
    track.wet = true;
    ASSERT_TRUE(track.loadAnimation(bytes.b.data(), bytes.b.size()));
    ASSERT_NE(track.cars[0].model, nullptr);
    for (const cCarObject* part : track.cars[0].model->partObjects)
        EXPECT_EQ(part->m_ulSceneManagerID, cDemoCarModel::kSCENE_MANAGER_WET);
    track.unloadAnimation();
    EXPECT_EQ(track.cars[0].model, nullptr);
}

// A story cut whose car track names a fixed car: the cut builds the car with its track, poses
// it as it plays, draws it with its own drawing and frees it when it ends.
TEST_F(DemoFixedCarGl, AStoryCutDrawsItsFixedCarAndTerminateFreesIt)
{
    ASSERT_TRUE(race_gl::s_rig->made) << race_gl::s_rig->failure;
    makeRace(20.0f, 40.0f);
    ASSERT_FALSE(HasFatalFailure());
    const _sVector3d at = besideTheRoad();
    std::error_code made;
    std::filesystem::create_directories("story", made);
    ASSERT_FALSE(made) << made.message();
    ASSERT_TRUE(scenegen::writeFile("story/car.dca", storyTrack(at, 200).b));
    demogen::ContentsSpec spec;
    spec.car = "car.dca";
    ASSERT_TRUE(scenegen::writeFile("story/story.dsc", demogen::contentsFileOf(spec).b));
    cDemoContents contents;
    ASSERT_TRUE(contents.read("story/story.dsc"));

    cDemoCut cut;
    cut.initialize(nullptr, nullptr, at.y);
    cut.loadContents(contents);
    ASSERT_EQ(cut.car.carCount, 1);
    ASSERT_NE(cut.car.cars[0].model, nullptr) << "the cut's fixed car is built";
    EXPECT_TRUE(cut.car.cars[0].ownsModel);
    raceOn();
    EXPECT_EQ(storyPixels(), 0);

    const int with = playFrames(3, [&](int32_t f) { cut.play(f); }, [&] { cut.update(); },
                                [&] { cut.draw(); });
    EXPECT_GT(with, 30) << "the cut draws its story car";
    const _sSerial::_sMatrix34& body = cut.car.cars[0].model->carMatrix;
    EXPECT_NEAR(body.m[0][3], at.x, 1e-4f);
    EXPECT_NEAR(body.m[2][3], at.z, 1e-4f);

    cut.terminate();
    EXPECT_EQ(cut.car.cars[0].model, nullptr) << "freed with the cut";
    for (int i = 0; i < 2; ++i)
        step();
    EXPECT_EQ(storyPixels(), 0);
    onUpdate = nullptr;
    onDraw = nullptr;
}

} // namespace
