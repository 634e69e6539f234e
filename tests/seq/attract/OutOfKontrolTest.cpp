// The out-of-control attract scene under a test parent on the headless race, in a data folder of
// its own and on a stepped engine clock: its steps, the mix played on the scene's course until
// the song's end (exit 0), one mix step per 34 ms of engine clock with frames in between going by
// without one (a busy wait would hang here: the clock only moves between frames), the scene table
// moving on with each run, a scene without a course ending at once with 0, and the parent's
// signals ending it while it loads and while it plays.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "course/cCourse.h"
#include "race/camera/cCamera.h"
#include "race/camera/cCameraChannel.h"
#include "carmodel/model/cCarModel.h"
#include "media/attract/cAdvMixer.h"
#include "media/audio/caAppAudio.h"
#include "media/audio/caCueSheetADX.h"
#include "media/audio/caPlay.h"
#include "platform/soundkit/TestHooks.h"
#include "platform/soundkit/adx_talk.h"
#include "player/database/cRivalDB.h"
#include "seq/attract/seqOutOfKontrol.h"
#include "tests/seq/replay/ReplayRig.h"

namespace {

constexpr const char* kMIX = "./data/ADVERTISE/test.mix";
constexpr const char* kNONE = seqOutOfKontrol::kEMPTY_CAR;
// The song ends at this status read of the kit.
constexpr uint32_t kSONG_READS = 40;

const seqOutOfKontrol::sScene kONE_SCENE[2] = {
    {"Borun", 1, 1, 1, kMIX, {kNONE, kNONE, kNONE, "NOBODY", kNONE, kNONE}, "NOBODY", nullptr,
     nullptr, nullptr},
    {},
};
const seqOutOfKontrol::sScene kTWO_SCENES[3] = {
    {"Borun", 0, 0, 1, kMIX, {kNONE, kNONE, kNONE, kNONE, kNONE, kNONE}, nullptr, nullptr, nullptr,
     nullptr},
    {"Elsewhere", 0, 0, 0, kMIX, {kNONE, kNONE, kNONE, kNONE, kNONE, kNONE}, nullptr, nullptr,
     nullptr, nullptr},
    {},
};

const seqOutOfKontrol::sScene kRIVAL_SCENE[2] = {
    {"Borun", 0, 1, 1, kMIX, {kNONE, "RIVAL_T", kNONE, kNONE, "NOBODY", kNONE}, "RIVAL_T", nullptr,
     nullptr, nullptr},
    {},
};

// One rival, on an empty car set-up.
class OneRivalDB : public cRivalDB
{
public:
    OneRivalDB()
    {
        records.resize(1);
        std::snprintf(records[0].sectionName, sizeof records[0].sectionName, "RIVAL_T");
        recordCount = 1;
    }
    void prepare() override {}
};

uint32_t s_engine = 0;

bool writeText(const std::string& path, const std::string& text)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

class OutOfKontrolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous = std::filesystem::current_path();
        folder = std::filesystem::temp_directory_path()
                 / ("out_of_kontrol_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder / "data" / "ADVERTISE");
        std::filesystem::current_path(folder);
        ASSERT_TRUE(writeText("song.wav", std::string(4096, '\0')));
        ASSERT_TRUE(writeText(kMIX, "TIME INITIAL\nFADEIN_BEGIN\nDURATION 340\nFADEIN_END\n"
                                    "TIME 0\nSOUND_BEGIN\nPLAYBGM SONG:MIX\nSOUND_END\n"));
        borun = rig.db.add("Borun", course_records::straight(200), {10.0f, 300.0f});
        rig.db.at(borun).courseType = 2;
        sheet.addCue("SONG:MIX", "song.wav");
        savedSheet = g_caAppAudio.adxCueSheet;
        savedMusic = g_caAppAudio.musicPlayer;
        music.handle = &talk;
        g_caAppAudio.adxCueSheet = &sheet;
        g_caAppAudio.musicPlayer = &music;
        s_engine = 50000;
        seqOutOfKontrol::engineClock = [] { return s_engine; };
        useTable(kONE_SCENE);
    }
    void TearDown() override
    {
        rig.shutdown();
        soundkit::test::setPlayEndAfter(0);
        seqOutOfKontrol::engineClock = nullptr;
        seqOutOfKontrol::sceneTable = seqOutOfKontrol::kSCENE_TABLE;
        seqOutOfKontrol::currentScene = seqOutOfKontrol::kSCENE_TABLE;
        g_caAppAudio.adxCueSheet = savedSheet;
        g_caAppAudio.musicPlayer = savedMusic;
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
    }
    static void useTable(const seqOutOfKontrol::sScene* table)
    {
        seqOutOfKontrol::sceneTable = table;
        seqOutOfKontrol::currentScene = table;
    }
    seqOutOfKontrol* start()
    {
        scene = new seqOutOfKontrol;
        endedBefore = rig.parent->ended;
        rig.start(scene);
        return scene;
    }
    bool ended() const { return rig.parent->ended > endedBefore; }
    // A frame of 16 ms on both clocks.
    void frame()
    {
        s_engine += 16;
        rig.frame();
    }
    bool runToStep(int32_t step, int limit = 200)
    {
        for (int i = 0; i < limit && !ended(); ++i) {
            if (scene->currentStep == step)
                return true;
            frame();
        }
        return !ended() && scene->currentStep == step;
    }

    int framesToEnd(int limit = 400)
    {
        int frames = 0;
        while (!ended() && frames < limit) {
            frame();
            ++frames;
        }
        return ended() ? frames : -1;
    }

    replay_rig::Rig rig;
    std::filesystem::path previous, folder;
    int32_t borun = 0;
    caCueSheetADX sheet;
    _adx_talk talk;
    caPlayADX music;
    caCueSheetADX* savedSheet = nullptr;
    caPlayADX* savedMusic = nullptr;
    seqOutOfKontrol* scene = nullptr;
    int endedBefore = 0;
};

} // namespace

TEST_F(OutOfKontrolTest, PlaysTheMixOnTheScenesCourseUntilTheSongEnds)
{
    soundkit::test::setPlayEndAfter(kSONG_READS);
    start();
    // Each step takes its tick and hands over at the next.
    std::vector<int32_t> steps;
    for (int i = 0; i < 40 && !ended() && scene->currentStep != seqOutOfKontrol::STEP_RUN; ++i) {
        if (steps.empty() || steps.back() != scene->currentStep)
            steps.push_back(scene->currentStep);
        frame();
    }
    ASSERT_FALSE(ended()) << "ended with " << rig.parent->childResult << " after steps "
                          << ::testing::PrintToString(steps);
    steps.push_back(scene->currentStep);
    EXPECT_EQ(steps, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6}));
    ASSERT_NE(scene->course, nullptr);
    // Index, type 2, night, wet, reverse.
    EXPECT_EQ(scene->course->getCourseCode(), 0x11120000u | uint32_t(borun));
    EXPECT_TRUE(scene->course->isCreated());
    EXPECT_FALSE(scene->courseLoading);
    for (int s = 0; s < seqOutOfKontrol::kCARS; ++s)
        EXPECT_EQ(scene->cars[s], nullptr) << "slot " << s << ": empty or an unknown rival";
    EXPECT_EQ(scene->featuredSlot, -1) << "the featured rival has no car";
    EXPECT_EQ(scene->mixer.course, scene->course);
    EXPECT_EQ(scene->mixer.music, &music) << "the song started";

    // The mix steps at most once per 34 ms of engine clock; 16 ms frames in between pass.
    std::vector<uint32_t> stepTimes;
    const uint32_t begin = s_engine;
    for (int i = 0; i < 12; ++i) {
        const uint32_t before = scene->mixer.lastStep;
        frame();
        if (scene->mixer.lastStep != before)
            stepTimes.push_back(scene->mixer.lastStep - begin);
    }
    EXPECT_EQ(stepTimes, (std::vector<uint32_t>{48, 96, 144, 192}));

    // The song's status is read once a frame: it ends the scene at the read the kit reports it
    // (frames counted from here; the song had its first 10 reads before).
    EXPECT_EQ(framesToEnd(), int(kSONG_READS) - 10);
    EXPECT_EQ(rig.parent->childResult, 0);
    EXPECT_EQ(seqOutOfKontrol::currentScene, kONE_SCENE) << "a one-scene table plays entry 0 again";

    // Twenty reads later, twenty frames later: the second run plays entry 0 again.
    soundkit::test::setPlayEndAfter(kSONG_READS + 20);
    start();
    ASSERT_TRUE(runToStep(seqOutOfKontrol::STEP_RUN));
    for (int i = 0; i < 12; ++i)
        frame();
    EXPECT_EQ(framesToEnd(), int(kSONG_READS) + 10);
    EXPECT_EQ(rig.parent->childResult, 0);
}

TEST_F(OutOfKontrolTest, WithoutItsCourseTheSceneEndsAtOnceWithZeroAndTheTableMovesOn)
{
    useTable(kTWO_SCENES);
    // The second scene's course is not in the database: course index 255, nothing made.
    EXPECT_EQ(seqOutOfKontrol::courseCodeOf(kTWO_SCENES[1]) & 0xFFu,
              seqOutOfKontrol::kNO_COURSE_INDEX);
    EXPECT_EQ(seqOutOfKontrol::courseCodeOf(kTWO_SCENES[0]), 0x00120000u | uint32_t(borun));
    seqOutOfKontrol::currentScene = &kTWO_SCENES[1];
    start();
    ASSERT_TRUE(rig.runUntil([&] { return ended(); }, 10));
    EXPECT_EQ(rig.parent->childResult, 0);
    EXPECT_EQ(seqOutOfKontrol::currentScene, &kTWO_SCENES[0]) << "past the end, back to the first";
    // A run that ends by a signal moves the table on too.
    start();
    ASSERT_TRUE(runToStep(seqOutOfKontrol::STEP_RUN));
    rig.signal(2);
    ASSERT_TRUE(rig.runUntil([&] { return ended(); }, 5));
    EXPECT_EQ(seqOutOfKontrol::currentScene, &kTWO_SCENES[1]);
    // An empty table has nothing to play.
    static const seqOutOfKontrol::sScene kEMPTY[1] = {{}};
    useTable(kEMPTY);
    start();
    ASSERT_TRUE(rig.runUntil([&] { return ended(); }, 10));
    EXPECT_EQ(rig.parent->childResult, 0);
    EXPECT_EQ(seqOutOfKontrol::currentScene, kEMPTY);
}

TEST_F(OutOfKontrolTest, ParentSignalEndsItWithTheSignalWhileLoadingAndWhilePlaying)
{
    for (int32_t step : {seqOutOfKontrol::STEP_INIT, seqOutOfKontrol::STEP_COURSE,
                         seqOutOfKontrol::STEP_RUN}) {
        SCOPED_TRACE(step);
        start();
        ASSERT_TRUE(runToStep(step));
        if (step == seqOutOfKontrol::STEP_RUN) {
            // A song the kit never ends: the scene plays on until the parent ends it.
            for (int i = 0; i < 300; ++i)
                frame();
            ASSERT_FALSE(ended());
            EXPECT_EQ(scene->mixer.music, &music);
        }
        rig.signal(5);
        ASSERT_TRUE(rig.runUntil([&] { return ended(); }, 5));
        EXPECT_EQ(rig.parent->childResult, 5);
    }
    // Music playing when the signal came is stopped by the exit.
    EXPECT_NE(ADXT_GetStat(&talk), ADXT_STAT_PLAYING);
    start();
    ASSERT_TRUE(runToStep(seqOutOfKontrol::STEP_COURSE));
    EXPECT_FALSE(scene->parentSignalHandler(scene->parent + 1000, 3, nullptr))
        << "not the parent's";
}

// A rival of the rival database gets a model of its car set-up in its slot, as the night wet
// course wants it, warmed up 10 units before the current camera and handed to the mix; unknown
// codes and "----" leave their slots empty.
TEST_F(OutOfKontrolTest, AKnownRivalGetsACarModelInItsSlotAndIsFeatured)
{
    OneRivalDB rivals;
    cRivalDB* saved = cRivalDB::_pInstance;
    cRivalDB::_pInstance = &rivals;
    auto* eye = new cCamera;
    eye->position = {5.0f, 1.0f, 0.0f};
    eye->interest = {5.0f, 1.0f, -20.0f};
    eye->update(false); // the headless frame updates no cameras
    const long eyeSlot = rig.cameras.getMainChannel()->add(eye);
    ASSERT_GE(eyeSlot, 0);
    rig.cameras.getMainChannel()->setCurrent(eyeSlot);
    useTable(kRIVAL_SCENE);
    start();
    ASSERT_TRUE(runToStep(seqOutOfKontrol::STEP_CARS));
    for (int i = 0; i < 3; ++i)
        frame();
    cCarModel* model = scene->cars[1];
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->carSpec, &scene->specs[1]) << "the model reads the scene's copy of the set-up";
    EXPECT_EQ(scene->featuredSlot, 1);
    EXPECT_EQ(model->tailLampMode, 3) << "night and wet";
    EXPECT_FALSE(model->enableDrawShadow);
    EXPECT_FALSE(model->enableClipShadow);
    EXPECT_FALSE(model->enableDrawBackMirrorModel);
    // The warm-up over, the pose it left (the mix poses the car from then on).
    ASSERT_TRUE(runToStep(seqOutOfKontrol::STEP_CHARACTER));
    for (int s : {0, 2, 3, 4, 5})
        EXPECT_EQ(scene->cars[s], nullptr) << s;
    EXPECT_TRUE(model->isCompletedLoading());
    const _sSerial::_sVector3d posed = model->carMatrix.getTranslation();
    EXPECT_FLOAT_EQ(posed.x, 5.0f);
    EXPECT_FLOAT_EQ(posed.y, 1.0f);
    EXPECT_FLOAT_EQ(posed.z, -10.0f);
    ASSERT_TRUE(runToStep(seqOutOfKontrol::STEP_RUN));
    EXPECT_EQ(scene->mixer.players[1].model, model);
    EXPECT_EQ(scene->mixer.players[0].model, nullptr);
    rig.shutdown();
    cRivalDB::_pInstance = saved;
}
