// The out-of-control attract scene under a test parent on the GL race rig's generated night road
// (tests/race/frame_gl/RaceGlRig.h), its mix and clips as tools/demogen writes them, two rival
// cars of a rival database of the test's own and the rest of the slots empty: the cars built
// with the scene's set-up (night and dry, shadows and mirror models off, the featured rival's
// slot), each warmed up in front of the camera and drawn there, then the mix played under the
// sequence manager's own frame, the recorded cars drawn where the camera sees them, until the
// song's end ends the scene with 0. Then the scene's own table on the generated data.
#define GL_GLEXT_PROTOTYPES 1
#include "tests/race/frame_gl/RaceGlRig.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/cSequenceHooks.h"
#include "app/cSequenceManager.h"
#include "media/attract/cAdvMixer.h"
#include "media/audio/caAppAudio.h"
#include "media/audio/caCueSheetADX.h"
#include "media/audio/caPlay.h"
#include "platform/soundkit/TestHooks.h"
#include "platform/soundkit/adx_talk.h"
#include "player/database/cRivalDB.h"
#include "seq/attract/seqOutOfKontrol.h"
#include "tools/demogen/DemoGen.h"
#include "tools/scenegen/SceneGenCharacter.h"

namespace {

using race_gl::RaceGlRig;

constexpr const char* kNONE = seqOutOfKontrol::kEMPTY_CAR;
// The song ends at this status read of the kit (one a frame from the mixer's start).
constexpr uint32_t kSONG_READS = 90;

// Slots 0 and 1 (the mix's CAR1 and CAR2) race; slot 1 is the featured rival.
const seqOutOfKontrol::sScene kSCENES[2] = {
    {"KIRIMI", 0, 0, 1, "./data/ADVERTISE/borun.mix",
     {"RIVAL_00", "RIVAL_01", kNONE, "NOBODY", kNONE, kNONE}, "RIVAL_01", nullptr, nullptr,
     nullptr},
    {},
};

class TwoRivals : public cRivalDB
{
public:
    TwoRivals()
    {
        for (int r = 0; r < 2; ++r) {
            cRivalData rival;
            std::snprintf(rival.sectionName, sizeof rival.sectionName, "RIVAL_%02d", r);
            rival.carSpec.init();
            rival.carSpec.carId = 0x0000; // the rig's generated car
            rival.carSpec.bodyColor = uint16_t(r);
            records.push_back(rival);
        }
        recordCount = int32_t(records.size());
    }
    void prepare() override {}
};

// The mix, its clips and camera along the rig's course, and the scene character's tracks, below
// the rig's data folder; the game's cast and the rival texts as the generators write them.
bool writeMix(const gamedbgen::Model& model, std::string& why)
{
    const coursegen::Course kirimi = coursegen::buildCourse(model.courses[0]);
    if (mkdir("data/ADVERTISE", 0755) != 0) {
        why = "the mix folder";
        return false;
    }
    std::vector<demogen::NamedBytes> files = demogen::mixFiles(kirimi.centre);
    for (demogen::NamedBytes& file : demogen::castFiles())
        files.push_back(std::move(file));
    for (const demogen::NamedBytes& file : files)
        if (!coursegen::writeWhole("data/" + file.name, file.bytes, &why))
            return false;
    for (const gamedbgen::File& file : gamedbgen::textFiles(model))
        if (file.path.rfind("GAME/RIVAL", 0) == 0
            && !coursegen::writeWhole("data/" + file.path, file.bytes, &why))
            return false;
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr
        || !scenegen::writeGameCast(std::string(cwd) + "/data").ok) {
        why = "the cast";
        return false;
    }
    return coursegen::writeWhole("data/ADVERTISE/song.wav", std::string(4096, '\0'), &why);
}

uint32_t s_engine = 0;

class OutOfKontrolGl : public RaceGlRig
{
protected:
    static void SetUpTestSuite()
    {
        s_extraData = &writeMix;
        RaceGlRig::SetUpTestSuite();
    }
    static void TearDownTestSuite()
    {
        RaceGlRig::TearDownTestSuite();
        s_extraData = nullptr;
    }
    void SetUp() override
    {
        RaceGlRig::SetUp();
        previousRivals = cRivalDB::_pInstance;
        cRivalDB::_pInstance = &rivals;
        previousSheet = g_caAppAudio.adxCueSheet;
        previousMusic = g_caAppAudio.musicPlayer;
        sheet.addCue(demogen::kMIX_SONG, "./data/ADVERTISE/song.wav");
        music.handle = &talk;
        g_caAppAudio.adxCueSheet = &sheet;
        g_caAppAudio.musicPlayer = &music;
        previousHooks = g_sequenceHooks;
        g_sequenceHooks.pRendererBeginUpdate = [] { cRenderer::_pInstance->beginUpdate(); };
        g_sequenceHooks.pRendererEndUpdate = [] { cRenderer::_pInstance->endUpdate(); };
        g_sequenceHooks.pRendererBeginDraw = [] { cRenderer::_pInstance->beginDraw(); };
        g_sequenceHooks.pRendererEndDraw = [] { cRenderer::_pInstance->endDraw(); };
        g_sequenceHooks.pUpdateCameraChannels = [](bool paused) {
            cCameraInterface::updateInstance(paused);
        };
        cSequenceManager::_pInstance = &sequences;
        parent = new race_gl_parent;
        parentSlot = sequences.regist(parent, -1);
        ASSERT_GE(parentSlot, 0);
        s_engine = 700000;
        seqOutOfKontrol::engineClock = [] { return s_engine; };
        seqOutOfKontrol::sceneTable = kSCENES;
        seqOutOfKontrol::currentScene = kSCENES;
    }
    void TearDown() override
    {
        if (parentSlot >= 0) {
            sequences.forceTerminate(parentSlot);
            sequences.killSequence(parentSlot);
        }
        cSequenceManager::_pInstance = nullptr;
        g_sequenceHooks = previousHooks;
        seqOutOfKontrol::engineClock = nullptr;
        seqOutOfKontrol::sceneTable = seqOutOfKontrol::kSCENE_TABLE;
        seqOutOfKontrol::currentScene = seqOutOfKontrol::kSCENE_TABLE;
        soundkit::test::setPlayEndAfter(0);
        g_caAppAudio.adxCueSheet = previousSheet;
        g_caAppAudio.musicPlayer = previousMusic;
        cRivalDB::_pInstance = previousRivals;
        RaceGlRig::TearDown();
    }

    class race_gl_parent : public cSequence
    {
    public:
        int ended = 0;
        long childResult = -1;
        void childTerminationHandler(long, long code) override
        {
            ++ended;
            childResult = code;
        }
        void makeName() override { setName("AttractParent"); }
    };

    // One frame of 16 ms on the frame clock, and on the engine clock unless it is held: the
    // files' step, then the manager's tick, update and draw passes bracketed by the renderer's.
    void frame(bool holdEngine = false)
    {
        clock += 16;
        if (!holdEngine)
            s_engine += 16;
        cTimer::advanceFrame(clock);
        manager->execute();
        sequences.routine(false);
        _sScene::execute();
        glFinish();
        _sRender::setRenderTarget(nullptr, true, true);
        ++_sSystem::ulCount;
    }
    bool ended() const { return parent->ended > 0; }
    bool runToStep(int32_t step, int limit)
    {
        for (int i = 0; i < limit && !ended(); ++i) {
            if (scene->currentStep == step)
                return true;
            frame();
        }
        return !ended() && scene->currentStep == step;
    }
    // The window pixel (bottom-left origin) where the main camera projects a point; false when
    // it lies outside the view.
    bool project(const _sSerial::_sVector3d& p, int& x, int& y) const
    {
        const _sCamera* camera = cRenderer::_pInstance->getMainCamera();
        _sSerial::_sMatrix44 viewProjection;
        viewProjection.setMul(camera->mProjection, camera->mView);
        const _sSerial::_sVector4d c = viewProjection.transform({p.x, p.y, p.z, 1.0f});
        if (c.w <= 0.0f || std::fabs(c.x / c.w) >= 0.9f || std::fabs(c.y / c.w) >= 0.9f)
            return false;
        x = int((c.x / c.w + 1.0f) * 0.5f * float(gltest::kWindowWidth));
        y = int((c.y / c.w + 1.0f) * 0.5f * float(gltest::kWindowHeight));
        return true;
    }
    // The pixels of a 5 x 5 block around (x, y).
    static std::vector<uint32_t> block(int x, int y)
    {
        std::vector<uint32_t> out;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                out.push_back(gltest::readPixel(x + dx, y + dy));
        return out;
    }
    static int differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
    {
        int n = 0;
        for (size_t i = 0; i < a.size(); ++i)
            n += gltest::colourNear(a[i], b[i], 6) ? 0 : 1;
        return n;
    }

    TwoRivals rivals;
    cRivalDB* previousRivals = nullptr;
    caCueSheetADX sheet;
    _adx_talk talk;
    caPlayADX music;
    caCueSheetADX* previousSheet = nullptr;
    caPlayADX* previousMusic = nullptr;
    cSequenceHooks previousHooks = {};
    cSequenceManager sequences;
    race_gl_parent* parent = nullptr; // the manager's
    int32_t parentSlot = -1;
    seqOutOfKontrol* scene = nullptr;
};

} // namespace

TEST_F(OutOfKontrolGl, WarmsItsRivalCarsUpAndPlaysTheGeneratedMixUntilTheSongEnds)
{
    scene = new seqOutOfKontrol;
    ASSERT_GE(sequences.regist(scene, parentSlot), 0);
    // The course, asynchronously, then the cars a slot at a time while their files load.
    ASSERT_TRUE(runToStep(seqOutOfKontrol::STEP_WARM_UP, 20000))
        << "step " << scene->currentStep << ", ended " << ended();
    ASSERT_NE(scene->course, nullptr);
    EXPECT_EQ(scene->course->getCourseCode(), race_gl::courseCode(true, false));
    EXPECT_TRUE(scene->course->getModel()->isCreated());
    ASSERT_NE(scene->cars[0], nullptr);
    ASSERT_NE(scene->cars[1], nullptr);
    for (int s = 2; s < seqOutOfKontrol::kCARS; ++s)
        EXPECT_EQ(scene->cars[s], nullptr) << "slot " << s << ": empty or an unknown rival";
    EXPECT_EQ(scene->featuredSlot, 1);
    for (int s = 0; s < 2; ++s) {
        SCOPED_TRACE(s);
        const cCarModel& car = *scene->cars[s];
        EXPECT_EQ(car.carSpec->bodyColor, uint16_t(s)) << "the rival's own set-up";
        EXPECT_EQ(car.tailLampMode, 2) << "night, dry";
        EXPECT_FALSE(car.enableDrawShadow);
        EXPECT_FALSE(car.isEnableClipShadow());
        EXPECT_FALSE(car.isEnableDrawBackMirrorModel());
        EXPECT_TRUE(car.isCompletedLoading());
        EXPECT_EQ(car.getUnprocessedCommandNumber(), 0);
        EXPECT_TRUE(r().isEnableDrawSpecularMap(uint8_t(s)));
    }

    // Warm-up, from the frame the step began in: a draw a slot, the car unrotated 10 units down
    // the camera's view, where it shows at the middle of the picture against the empty frame
    // around it.
    EXPECT_EQ(scene->carSlot, 1) << "slot 0 drawn";
    const _sSerial::_sVector3d eye = viewer->position;
    const _sSerial::_sMatrix34& pose = scene->cars[0]->carMatrix;
    const _sSerial::_sVector3d at{pose.m[0][3], pose.m[1][3], pose.m[2][3]};
    EXPECT_NEAR((at - eye).length(), 10.0f, 1e-3f);
    EXPECT_FLOAT_EQ(pose.m[0][0], 1.0f);
    EXPECT_FLOAT_EQ(pose.m[1][1], 1.0f);
    EXPECT_FLOAT_EQ(pose.m[2][2], 1.0f);
    int cx = 0, cy = 0;
    ASSERT_TRUE(project(at, cx, cy)) << "in front of the camera";
    EXPECT_NEAR(cx, int(gltest::kWindowWidth) / 2, 2);
    EXPECT_NEAR(cy, int(gltest::kWindowHeight) / 2, 2);
    const uint32_t corner = gltest::readPixel(2, 2);
    EXPECT_GE(differing(block(cx, cy), std::vector<uint32_t>(25, corner)), 20)
        << std::hex << gltest::readPixel(cx, cy) << " against " << corner;

    // Slot 1 warmed up, then the empty slots pass a draw each; the character, the mixer.
    ASSERT_TRUE(runToStep(seqOutOfKontrol::STEP_RUN, 20));
    soundkit::test::setPlayEndAfter(kSONG_READS);
    EXPECT_EQ(scene->mixer.course, scene->course);
    EXPECT_EQ(scene->mixer.players[0].model, scene->cars[0]);
    EXPECT_EQ(scene->mixer.players[1].model, scene->cars[1]);
    EXPECT_TRUE(scene->mixer.players[0].isPlaying());
    EXPECT_TRUE(scene->mixer.players[1].isPlaying());
    EXPECT_FALSE(scene->mixer.players[2].isPlaying()) << "no car in slot 2";

    // Past the second's fade from black the chase camera shows the lead car on the road: its
    // pixels go when its model is taken off the mixer for a frame on a held engine clock.
    for (int i = 0; i < 80; ++i)
        frame();
    ASSERT_FALSE(ended());
    EXPECT_EQ(scene->mixer.music, &music);
    frame(true);
    const _sSerial::_sVector3d lead = scene->mixer.players[0].carState.position;
    int lx = 0, ly = 0;
    ASSERT_TRUE(project({lead.x, lead.y + 0.6f, lead.z}, lx, ly));
    const std::vector<uint32_t> withCar = block(lx, ly);
    const uint32_t control = gltest::readPixel(4, int(gltest::kWindowHeight) - 4);
    scene->mixer.players[0].model = nullptr;
    frame(true);
    const std::vector<uint32_t> withoutCar = block(lx, ly);
    scene->mixer.players[0].model = scene->cars[0];
    const uint32_t controlAfter = gltest::readPixel(4, int(gltest::kWindowHeight) - 4);
    EXPECT_TRUE(gltest::colourNear(controlAfter, control, 2))
        << "the rest of the picture holds still";
    EXPECT_GE(differing(withCar, withoutCar), 10)
        << std::hex << withCar[12] << " " << withoutCar[12] << " at " << std::dec << lx << ", "
        << ly;

    // The song ends the scene with 0; the table moves on (back to its one entry).
    int frames = 0;
    while (!ended() && frames < int(kSONG_READS) + 40) {
        frame();
        ++frames;
    }
    ASSERT_TRUE(ended()) << "the song's end ends the scene";
    EXPECT_EQ(parent->childResult, 0);
    EXPECT_EQ(seqOutOfKontrol::currentScene, kSCENES);
}

// The scene's own table on the data the generators write: the course "Borun" (the first course's
// road, at night), the rivals of the small set that the table names (RIVAL_00 in slot 0, RIVAL_01
// in slot 5; the small set has no RIVAL_08 or RIVAL_16), the story character with its tracks, and
// the mix played until the song's end ends the scene with 0.
TEST_F(OutOfKontrolGl, ItsOwnSceneTablePlaysOnTheGeneratedData)
{
    cRivalDB_Dynamic generated;
    generated.prepare();
    ASSERT_NE(generated.get("RIVAL_00"), nullptr);
    cRivalDB::_pInstance = &generated;
    seqOutOfKontrol::sceneTable = seqOutOfKontrol::kSCENE_TABLE;
    seqOutOfKontrol::currentScene = seqOutOfKontrol::kSCENE_TABLE;
    const cCourseData* borun = courses->find(gamedbgen::kBORUN);
    ASSERT_NE(borun, nullptr) << "gamedbgen's course record";
    const uint32_t index = uint32_t(borun - courses->records.data());

    scene = new seqOutOfKontrol;
    ASSERT_GE(sequences.regist(scene, parentSlot), 0);
    ASSERT_TRUE(runToStep(seqOutOfKontrol::STEP_RUN, 20000))
        << "step " << scene->currentStep << ", ended " << ended() << " with "
        << parent->childResult;
    ASSERT_NE(scene->course, nullptr);
    // Index, type -1 (offered by no list), night, dry, forward.
    EXPECT_EQ(uint32_t(scene->course->getCourseCode()), index | 0xFu << 16 | 1u << 20);
    EXPECT_TRUE(scene->course->getModel()->isCreated());
    for (int s = 0; s < seqOutOfKontrol::kCARS; ++s)
        EXPECT_EQ(scene->cars[s] != nullptr, s == 0 || s == 5) << "slot " << s;
    EXPECT_EQ(scene->featuredSlot, 0) << "RIVAL_00";
    ASSERT_NE(scene->character.model, nullptr) << "CAST00 of the game's cast";
    EXPECT_TRUE(scene->character.isLoaded());
    EXPECT_EQ(scene->character.getFrameCount(), demogen::kCLIP_FRAMES);
    EXPECT_EQ(scene->mixer.players[0].model, scene->cars[0]);
    EXPECT_TRUE(scene->mixer.players[0].isPlaying());

    soundkit::test::setPlayEndAfter(kSONG_READS);
    for (int i = 0; i < 40; ++i)
        frame();
    ASSERT_FALSE(ended()) << "the mix plays";
    EXPECT_EQ(scene->mixer.music, &music);
    int frames = 0;
    while (!ended() && frames < int(kSONG_READS) + 40) {
        frame();
        ++frames;
    }
    ASSERT_TRUE(ended()) << "the song's end ends the scene";
    EXPECT_EQ(parent->childResult, 0);
}
