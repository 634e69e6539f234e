// The application in process on the test run's window: create builds the services in the table's
// order and destroy tears them down in reverse (both read from the application's record); the
// course archive becomes the "COURSE" volume only when it opens; frames run the root sequence to
// the end of the run with the exit status it leaves; the debug keys pause and step the game clock
// without a jump.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "net/cNetStatMonitor.h"
#include "net/cStoreServerMonitor.h"
#include "app/base/cMicroTimer.h"
#include "app/base/cTimer.h"
#include "app/cJobThread.h"
#include "app/cSequence.h"
#include "app/cSequenceHooks.h"
#include "app/cSequenceManager.h"
#include "app/main/cApplication.h"
#include "car/cGhostResource.h"
#include "carmodel/cache/cCarModelCacher.h"
#include "carmodel/spec/cCarSpec.h"
#include "carmodel/state/cCarState.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/render/sScene.h"
#include "cabinet/sArcadeManager.h"
#include "app/main/seqStartup.h"
#include "cabinet/sInterfaceJvsManager.h"
#include "cabinet/cUiJVS.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sLight.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"
#include "seq/attract/seqAdvertise.h"
#include "filesystem/ostrel/FileManager.h"
#include "filesystem/ostrel/VolumeXAF.h"
#include "media/cutscene/cDemoDatabase.h"
#include "race/sDemoScenarioHooks.h"
#include "media/audio/caAppAudio.h"
#include "media/audio/caCueSheet.h"
#include "media/audio/caManager.h"
#include "media/audio/caUtil.h"
#include "platform/soundkit/TestHooks.h"
#include "testmenu/TclSystem.h"
#include "testmenu/TclTest.h"
#include "tests/app/main/AppMainTestSupport.h"
#include "net/cNetStatMonitor.h"
#include "player/card/cFileCardIF.h"
#include "player/database/cCarDB.h"
#include "player/database/cCourseDB.h"
#include "player/database/cGameDB.h"
#include "player/database/cRivalDB.h"
#include "player/server/cPlayerDB_C.h"
#include "race/camera/cCamera.h"
#include "race/camera/cCameraInterface.h"
#include "render/cRenderer.h"
#include "render/objects/cShadowingObject.h"
#include "tools/cuegen/CueGen.h"
#include "tools/gamedbgen/GameDbGen.h"
#include "media/audio/caCueSheetADX.h"
#include "media/audio/caPlaySFD.h"
#include "media/audio/caUtil.h"
#include "platform/soundkit/Adxm.h"
#include "platform/soundkit/adx_talk.h"
#include "race/RaceSound.h"
#include "tools/xafgen/XafWriter.h"
#include "ui/layout/cVeloManager.h"

namespace {

const std::vector<int32_t> kBuiltSteps = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                          14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26};
// The camera interface (18) goes after the sequence manager (19), whose sequences' cameras live
// in its channels.
const std::vector<int32_t> kTornDownSteps = {26, 25, 23, 22, 21, 20, 19, 18, 17, 16, 14,
                                             13, 12, 11, 10, 9,  8,  7,  6,  5,  3,  2};
// Far more frames than the root needs to end; reaching it means the run does not end.
const int kFrameLimit = 200;
// A test-mode run goes on as the card files' jobs on their threads end (the menu comes up after
// the start-up jobs, the run ends after the closing ones): a few milliseconds on an idle machine,
// any number of frames on a loaded one. Such a run is bounded by time instead, and so is a run
// through the boot chain, whose model step holds its finished bar for 2 s of the clock.
const auto kTestModeLimit = std::chrono::seconds(30);
// The boot chain and the attract loop run on the stepped clock ([ DebugSetting ] FRAME_STEP_MS),
// so their waits take the same frames on any machine; such a run is bounded by frames (the wall
// clock's limit above stays as a guard against a hang).
constexpr int32_t kFRAME_STEP_MS = 16;
const int kBootFrameLimit = 60000 / kFRAME_STEP_MS;

std::vector<int32_t> recordOf(const int32_t* steps, int32_t count)
{
    return std::vector<int32_t>(steps, steps + count);
}

// The application under test stands in for gApp, which the sequences reach through pInst; the
// engine's thread pool serves the file manager as in the program.
class ApplicationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cApplication::pInst = &app;
        hadPool = _sSystem::pThreadPool != nullptr;
        if (!hadPool) {
            _sSystem::nWorkerThreads = 1;
            ASSERT_TRUE(_sSystem::createThreadPool());
        }
        app.courseArchive = noArchive.c_str();
        _sSystem::slTerminateStatus = 0;
        // The machine services keep their backup, operator record and marker here.
        arcade::test::setStateFolder(folder.path.c_str());
        seqAdvertise::setMarkerPath(folder.file("warning").c_str());
        // The card files' emulated unit timing would outlast the frame limit.
        cFileCardIF::setSleepScale(0.0);
        // Each test's application brings the sound kit up afresh.
        caManager::forgetManagerForTests();
    }

    void TearDown() override
    {
        app.destroy();
        if (!hadPool)
            _sSystem::destroyThreadPool();
        cApplication::pInst = &gApp;
        _sSystem::slTerminateStatus = 0;
        arcade::test::setStateFolder(nullptr);
        seqAdvertise::setMarkerPath(nullptr);
        cFileCardIF::setSleepScale(1.0);
    }

    // Frames until run reports the end; the number of frames run.
    int runToTheEnd()
    {
        int frames = 0;
        while (frames < kFrameLimit) {
            _sSystem::ulUserExecuteStartTime = _sSystem::getTime();
            ++frames;
            if (!app.run())
                break;
        }
        return frames;
    }

    appmaintest::TempFolder folder;
    std::string noArchive = folder.file("absent/COURSE.xaf");
    cApplication app;
    bool hadPool = false;
};

// A scene that records what stands when it leaves, and its deletion.
class ExitProbe : public cSequence
{
public:
    static inline int exits = 0;
    static inline int deletions = 0;
    static inline int layoutsAtExit = 0;
    static inline int cardsAtExit = 0;
    ~ExitProbe() override { ++deletions; }
    void makeName() override { setName("ExitProbe"); }
    void onExit(void*) override
    {
        ++exits;
        layoutsAtExit += cVeloManager::get() != nullptr;
        cardsAtExit += cCardIF::pInstance != nullptr;
    }
};

// Scenes still running when the program ends (a child of the root and a sequence of its own)
// leave through their exit hooks while the layouts and the card interface they release still
// stand, and each is deleted once.
TEST_F(ApplicationTest, ScenesStillRunningAtTheEndLeaveBeforeTheServicesGo)
{
    ASSERT_TRUE(app.create());
    ExitProbe::exits = ExitProbe::deletions = ExitProbe::layoutsAtExit = ExitProbe::cardsAtExit = 0;
    ASSERT_GE(app.sequenceManager->regist(new ExitProbe, app.rootSlot), 0);
    ASSERT_GE(app.sequenceManager->regist(new ExitProbe, -1), 0);
    for (int i = 0; i < 3; ++i) {
        _sSystem::ulUserExecuteStartTime = _sSystem::getTime();
        ASSERT_TRUE(app.run());
    }
    ASSERT_EQ(ExitProbe::exits, 0) << "both still run";
    app.destroy();
    EXPECT_EQ(ExitProbe::exits, 2);
    EXPECT_EQ(ExitProbe::layoutsAtExit, 2) << "the layout manager went first";
    EXPECT_EQ(ExitProbe::cardsAtExit, 2) << "the card interface went first";
    EXPECT_EQ(ExitProbe::deletions, 2);
}

TEST_F(ApplicationTest, CreateBuildsInTheTableOrderAndDestroyTearsDownInReverse)
{
    std::vector<int32_t> table;
    for (int32_t i = 0; i < cApplication::kCreateStepCount; ++i)
        table.push_back(cApplication::kCreateSteps[i].number);
    EXPECT_EQ(table, kBuiltSteps);

    ASSERT_TRUE(app.create());
    EXPECT_EQ(recordOf(app.createdSteps, app.createdCount), kBuiltSteps);
    EXPECT_FALSE(app.create()) << "create runs once";

    EXPECT_GT(app.startTime, 0);
    EXPECT_GT(_sInterfaceJvsManager::_nDetectNodes, 0) << "the simulated I/O board is detected";
    ASSERT_NE(dynamic_cast<cStoreServerMonitor*>(cStoreMonitor::_pInstance), nullptr);
    EXPECT_EQ(cStoreMonitor::_pInstance->nState.load(), cStoreMonitor::STATE_NOT_STARTED)
        << "the network boot step starts it";
    ASSERT_NE(cNetStatMonitor::_pInstance, nullptr);
    EXPECT_EQ(cNetStatMonitor::_pInstance->bTestMode, app.testMode);
    EXPECT_NE(cNetStatMonitor::_pInstance->pDBChecker, nullptr) << "initialized";
    ASSERT_NE(app.jobThread, nullptr);
    EXPECT_EQ(cJobThread::_pInstance, app.jobThread);
    EXPECT_EQ(app.jobThread->workerCount, 5);
    ASSERT_NE(app.timer, nullptr);
    EXPECT_EQ(cTimer::_pInstance, app.timer);
    EXPECT_NE(app.timer->getTimer(0), nullptr) << "one timer is created with the frame timer";
    EXPECT_EQ(cTimer::now(), 0) << "the game clock starts at 0";
    EXPECT_FALSE(app.paused);
    EXPECT_EQ(cMicroTimer::_pInstance, app.microTimer);
    ASSERT_NE(app.sceneManager, nullptr);
    EXPECT_EQ(_sSceneManager::get(1), app.sceneManager);
    EXPECT_EQ(app.sceneManager->getAttachedCamera(), app.mainCamera);
    ASSERT_NE(app.mainCamera, nullptr);
    EXPECT_FLOAT_EQ(app.mainCamera->fFovY, 0.7853982f);
    EXPECT_FLOAT_EQ(app.mainCamera->fNear, 0.2f);
    EXPECT_FLOAT_EQ(app.mainCamera->fFar, 30000.0f);
    ASSERT_NE(app.light, nullptr);
    EXPECT_EQ(_sLight::get(1), app.light);
    EXPECT_TRUE(app.light->isEnable);
    EXPECT_FLOAT_EQ(app.light->vDirection.y, -1.0f);
    ASSERT_NE(ostrel::FileManager::_pInstance, nullptr);
    EXPECT_STREQ(ostrel::FileManager::_pInstance->getDefaultSlot()->name, "ISO");
    EXPECT_NE(ostrel::FileManager::_pInstance->searchVolume("DEMO"), nullptr)
        << "the cut-scene archive's volume, registered also without its archive";
    EXPECT_NE(g_demoScenarioHooks.pGetStageInfo, nullptr) << "the scenario tables answer the race";
    ASSERT_NE(app.sequenceManager, nullptr);
    EXPECT_EQ(cSequenceManager::_pInstance, app.sequenceManager);
    ASSERT_GE(app.rootSlot, 0);
    EXPECT_NE(dynamic_cast<seqStartup*>(app.sequenceManager->get(app.rootSlot)), nullptr);
    ASSERT_NE(cCameraInterface::_pInstance, nullptr);
    EXPECT_EQ(cCameraInterface::_pInstance->updateCount, 1);
    ASSERT_NE(cCameraInterface::_pInstance->getMainChannel(), nullptr);
    EXPECT_EQ(cCameraInterface::_pInstance->getMainChannel()->sceneManagerId, 12);
    EXPECT_EQ(g_sequenceHooks.pUpdateCameraChannels, &cCameraInterface::updateInstance);
    // No data folder: the databases exist, empty, and no archive is a volume.
    ASSERT_NE(cCourseDB::_pInstance, nullptr);
    EXPECT_EQ(cCourseDB::_pInstance->archive, nullptr);
    EXPECT_EQ(cCourseDB::_pInstance->count, 0);
    ASSERT_NE(cCarDB::_pInstance, nullptr);
    EXPECT_EQ(cCarDB::_pInstance->makerCount, 0);
    EXPECT_NE(dynamic_cast<cPlayerDB_C*>(cPlayerDB::_pInstance), nullptr);
    EXPECT_NE(cNetStatMonitor::_pInstance, nullptr);
    ASSERT_NE(cRivalDB::_pInstance, nullptr);
    EXPECT_EQ(cRivalDB::_pInstance->recordCount, 0);
    ASSERT_NE(cGameDB::_pInstance, nullptr);
    EXPECT_EQ(cGameDB::_pInstance->setting, nullptr);
    // Card files stand in for the card unit.
    ASSERT_NE(dynamic_cast<cFileCardIF*>(Card()), nullptr);
    EXPECT_EQ(Card()->unitEnabled, 1);
    // The audio manager works; the effect sheet is missing here and plays nothing, but its
    // fourteen players exist, reserved, for the cars.
    ASSERT_NE(app.audioManager, nullptr);
    EXPECT_TRUE(app.audioManager->isWorking());
    EXPECT_EQ(app.audioManager->cuePlayerCount, 50);
    EXPECT_EQ(app.audioManager->initRecord.soundMemory, 24117248);
    EXPECT_EQ(g_caAppAudio.manager, app.audioManager);
    ASSERT_NE(app.seCueSheet, nullptr);
    EXPECT_FALSE(app.seCueSheet->playsSomething());
    EXPECT_EQ(g_caAppAudio.seCueSheet, app.seCueSheet);
    for (caPlayAudio* player : g_caAppAudio.sePlayers) {
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->reserved, 1);
        EXPECT_EQ(player->owner, app.seCueSheet);
    }
    EXPECT_FLOAT_EQ(caUtil::slope, 0.02f);
    // The named-cue sheet is missing as well: start-up went on without waiting for it, and its
    // five players exist, reserved in the application's order; the movie player is linked only.
    ASSERT_NE(app.songCueSheet, nullptr);
    EXPECT_EQ(app.songCueSheet->partition, -1);
    EXPECT_EQ(g_caAppAudio.adxCueSheet, app.songCueSheet);
    caPlayADX* const order[] = {g_caAppAudio.voicePlayer, g_caAppAudio.effectPlayers[0],
                                g_caAppAudio.effectPlayers[1], g_caAppAudio.musicPlayer,
                                g_caAppAudio.creditPlayer};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(order[i], app.songCueSheet->streamPlayers[i]) << i;
        ASSERT_NE(order[i], nullptr);
        EXPECT_EQ(order[i]->reserved, 1);
    }
    ASSERT_NE(app.moviePlayer, nullptr);
    EXPECT_EQ(g_caAppAudio.moviePlayer, app.moviePlayer);
    EXPECT_EQ(app.moviePlayer->cueSheet, app.songCueSheet);
    EXPECT_FALSE(app.moviePlayer->created);

    app.destroy();
    EXPECT_EQ(app.songCueSheet, nullptr);
    EXPECT_EQ(app.moviePlayer, nullptr);
    EXPECT_EQ(app.audioManager, nullptr);
    EXPECT_EQ(g_caAppAudio.manager, nullptr);
    EXPECT_EQ(soundkit::test::liveCuePlayers(), 0);
    EXPECT_EQ(Card(), nullptr);
    EXPECT_EQ(cCourseDB::_pInstance, nullptr);
    EXPECT_EQ(cCarDB::_pInstance, nullptr);
    EXPECT_EQ(cPlayerDB::_pInstance, nullptr);
    EXPECT_EQ(cNetStatMonitor::_pInstance, nullptr);
    EXPECT_EQ(cRivalDB::_pInstance, nullptr);
    EXPECT_EQ(cGameDB::_pInstance, nullptr);
    EXPECT_EQ(recordOf(app.destroyedSteps, app.destroyedCount), kTornDownSteps);
    EXPECT_EQ(cStoreMonitor::_pInstance, nullptr);
    EXPECT_EQ(cNetStatMonitor::_pInstance, nullptr);
    EXPECT_EQ(app.jobThread, nullptr);
    EXPECT_EQ(cJobThread::_pInstance, nullptr);
    EXPECT_EQ(cJobThread::getLiveWorkerCount(), 0);
    EXPECT_EQ(cTimer::_pInstance, nullptr);
    EXPECT_EQ(cMicroTimer::_pInstance, nullptr);
    EXPECT_EQ(_sSceneManager::get(1), nullptr);
    EXPECT_EQ(_sLight::get(1), nullptr);
    EXPECT_EQ(ostrel::FileManager::_pInstance, nullptr);
    EXPECT_EQ(cSequenceManager::_pInstance, nullptr);
    EXPECT_EQ(app.rootSlot, -1);
    EXPECT_EQ(cCameraInterface::_pInstance, nullptr);
    EXPECT_EQ(g_sequenceHooks.pUpdateCameraChannels, nullptr);
    EXPECT_EQ(g_demoScenarioHooks.pGetStageInfo, nullptr);
    EXPECT_EQ(cDemoDatabase::pXafVolume, nullptr);
}

// The application's ghost exists from the start with the default car set-ups; create makes it
// the one the race and the replays reach, and destroy clears it with its avatar textures.
TEST_F(ApplicationTest, TheGhostLastsTheRunAndDestroyClearsIt)
{
    cCarSpec defaults;
    defaults.init();
    EXPECT_EQ(app.ghostResource.state, cGhostResource::STATE_EMPTY);
    for (const cCarSpec& spec : app.ghostResource.header.spec)
        EXPECT_EQ(std::memcmp(&spec, &defaults, sizeof spec), 0);

    ASSERT_TRUE(app.create());
    EXPECT_EQ(cGhostResource::pApplication, &app.ghostResource);
    // A race's recording, with an avatar texture in slot 1.
    cGhostResource& ghost = *cGhostResource::pApplication;
    ghost.prepareRecording(2);
    cCarState state;
    state.init();
    state.updateMatrix();
    ASSERT_TRUE(ghost.set(0, 0, 0, 4, state));
    ASSERT_TRUE(ghost.set(1, 0, 0, 4, state));
    ghost.closeRecording(1, nullptr, nullptr);
    ghost.header.spec[1].carId = 0x0305;
    _sSerial::_sTexture* avatar = _sSerial::_sTexture::_create();
    ASSERT_NE(avatar, nullptr);
    _sScene::createTexture(avatar, 8, 8, _sScene::kTEXFORMAT_ARGB8);
    const GLuint name = avatar->glTextureName;
    ASSERT_TRUE(glIsTexture(name));
    ghost.avatarTexture[1] = avatar;
    ASSERT_EQ(ghost.state, cGhostResource::STATE_COMPLETE);

    app.destroy();
    EXPECT_EQ(app.ghostResource.state, cGhostResource::STATE_EMPTY);
    EXPECT_TRUE(app.ghostResource.frames.empty());
    EXPECT_EQ(app.ghostResource.frames.capacity(), 0u) << "the buffer is freed";
    EXPECT_EQ(app.ghostResource.avatarTexture[1], nullptr);
    EXPECT_FALSE(glIsTexture(name)) << "the avatar's texture is gone";
    for (const cCarSpec& spec : app.ghostResource.header.spec)
        EXPECT_EQ(std::memcmp(&spec, &defaults, sizeof spec), 0) << "set-ups reset";
    EXPECT_EQ(recordOf(app.destroyedSteps, app.destroyedCount), kTornDownSteps) << "no step added";
}

// In the application's frame the sequence manager's camera hook runs the main channel, which
// hands its current camera to the engine camera of scene manager 12, the renderer's main pass.
TEST_F(ApplicationTest, FrameHandsTheMainChannelToSceneManagerTwelve)
{
    ASSERT_TRUE(app.create());
    ASSERT_NE(cRenderer::_pInstance, nullptr);
    _sSceneManager* frame = _sSceneManager::get(12);
    ASSERT_EQ(frame, cRenderer::_pInstance->getPass(12));
    ASSERT_NE(frame->getAttachedCamera(), nullptr);
    _sCamera& engine = *frame->getAttachedCamera();
    EXPECT_NE(g_sequenceHooks.pRendererBeginUpdate, nullptr);
    EXPECT_NE(cShadowingObject::s_hooks.append, nullptr) << "shadowing objects reach the renderer";
    cCameraChannel* main = cCameraInterface::_pInstance->getMainChannel();
    ASSERT_NE(main, nullptr);
    cCamera* current = main->getCurrent();
    ASSERT_NE(current, nullptr);
    current->position = {1.2f, 1.8f, 5.5f};
    current->interest = {0.6f, 1.0f, 0.0f};
    ASSERT_TRUE(app.run());
    EXPECT_FLOAT_EQ(engine.vEye.x, 1.2f);
    EXPECT_FLOAT_EQ(engine.vEye.y, 1.8f);
    EXPECT_FLOAT_EQ(engine.vEye.z, 5.5f);
    EXPECT_FLOAT_EQ(engine.vTarget.x, 0.6f);
    EXPECT_TRUE(engine.mView == current->view);
    EXPECT_FLOAT_EQ(engine.fFovY, current->fov);
    EXPECT_FLOAT_EQ(engine.fAspect,
                    float(_sSystem::ulWindowSizeX) / float(_sSystem::ulWindowSizeY));
    app.destroy();
    EXPECT_EQ(cCameraInterface::_pInstance, nullptr);
    EXPECT_EQ(cRenderer::_pInstance, nullptr);
    EXPECT_EQ(g_sequenceHooks.pRendererBeginUpdate, nullptr);
    EXPECT_EQ(cShadowingObject::s_hooks.append, nullptr);
    EXPECT_EQ(_sSceneManager::get(12), nullptr);
}

TEST_F(ApplicationTest, CourseArchiveBecomesTheCourseVolumeOnlyWhenItOpens)
{
    struct ArchiveCase
    {
        std::string name;
        xafgen::Image image;
        bool registered;
    };
    std::vector<ArchiveCase> cases;
    {
        xafgen::Image standard;
        std::string error;
        ASSERT_TRUE(
            xafgen::build(xafgen::standardSpec(xafgen::ByteOrder::Little), &standard, &error))
            << error;
        cases.push_back({"standard archive", standard, true});
    }
    for (xafgen::Variant& variant : xafgen::malformedVariants(xafgen::ByteOrder::Little))
        cases.push_back({"damaged: " + variant.name, variant.image, false});
    ASSERT_GT(cases.size(), 1u);

    for (size_t i = 0; i < cases.size(); ++i) {
        const ArchiveCase& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string path = folder.file("COURSE" + std::to_string(i) + ".xaf");
        ASSERT_TRUE(xafgen::writeFiles(c.image, path));
        cApplication run;
        cApplication::pInst = &run;
        run.courseArchive = path.c_str();
        run.testMode = true;
        ASSERT_TRUE(run.create());
        // The test mode has the audio manager but no effect sheet and no reserved player.
        EXPECT_NE(run.audioManager, nullptr);
        EXPECT_EQ(run.seCueSheet, nullptr);
        EXPECT_EQ(g_caAppAudio.sePlayers[0], nullptr);
        ostrel::FileManager* manager = ostrel::FileManager::_pInstance;
        ASSERT_NE(manager, nullptr);
        ostrel::FileManager::VolumeSlot* slot = manager->searchVolume("COURSE");
        if (c.registered) {
            ASSERT_NE(slot, nullptr);
            ASSERT_NE(cCourseDB::_pInstance, nullptr);
            ostrel::VolumeXAF* volume = cCourseDB::_pInstance->archive;
            EXPECT_EQ(slot->volume, volume);
            const xafgen::RecordInfo* file = nullptr;
            for (const xafgen::RecordInfo& record : c.image.records) {
                if (!record.directory && !file)
                    file = &record;
            }
            ASSERT_NE(file, nullptr);
            ASSERT_NE(volume, nullptr);
            EXPECT_NE(volume->searchRecordByPath(file->path.c_str()), nullptr) << file->path;
        } else {
            EXPECT_EQ(slot, nullptr);
            ASSERT_NE(cCourseDB::_pInstance, nullptr);
            EXPECT_EQ(cCourseDB::_pInstance->archive, nullptr);
            EXPECT_STREQ(cCourseDB::_pInstance->archiveVolumeName, "");
        }
        run.destroy();
        EXPECT_EQ(cCourseDB::_pInstance, nullptr);
        cApplication::pInst = &app;
    }
}

// With cuegen's sound folder both sheets load; a race cue then plays on the game's effect player
// and ends on time without a sound device. The test mode builds the manager only.
TEST_F(ApplicationTest, BothCueSheetsLoadFromTheDataFolderAndTheTestModeHasNone)
{
    const std::string data = folder.file("data");
    std::string error;
    ASSERT_TRUE(cuegen::writeSoundFolder(data, &error)) << error;
    {
        cApplication run;
        cApplication::pInst = &run;
        run.dataFolder = data.c_str();
        run.courseArchive = noArchive.c_str();
        ASSERT_TRUE(run.create());
        ASSERT_NE(run.seCueSheet, nullptr);
        EXPECT_TRUE(run.seCueSheet->playsSomething());
        ASSERT_NE(run.songCueSheet, nullptr);
        EXPECT_GE(run.songCueSheet->partition, 0);
        EXPECT_GE(run.songCueSheet->getCueID("SONG:TRACK03"), 0);
        caPlayADX* effect = g_caAppAudio.nextEffect();
        ASSERT_NE(effect, nullptr);
        race_sound::play(effect, "SE:CHECK_POINT", 175);
        auto* talk = static_cast<AdxtHandle>(effect->handle);
        EXPECT_EQ(ADXT_GetStat(talk), ADXT_STAT_PLAYING);
        EXPECT_EQ(ADXT_GetOutVol(talk), caUtil::volumeOf(175));
        // A quarter-second effect, on the monotonic clock.
        const auto start = std::chrono::steady_clock::now();
        while (ADXT_GetStat(talk) == ADXT_STAT_PLAYING
               && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
            ADXM_ExecMain();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(ADXT_GetStat(talk), ADXT_STAT_PLAYEND);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        run.destroy();
    }
    caManager::forgetManagerForTests();
    cApplication test;
    cApplication::pInst = &test;
    test.dataFolder = data.c_str();
    test.courseArchive = noArchive.c_str();
    test.testMode = true;
    ASSERT_TRUE(test.create());
    EXPECT_NE(test.audioManager, nullptr);
    EXPECT_EQ(test.seCueSheet, nullptr);
    EXPECT_EQ(test.songCueSheet, nullptr);
    EXPECT_EQ(test.moviePlayer, nullptr);
    EXPECT_EQ(g_caAppAudio.adxCueSheet, nullptr);
    EXPECT_EQ(g_caAppAudio.musicPlayer, nullptr);
    test.destroy();
    caManager::forgetManagerForTests();
    cApplication::pInst = &app;
}

// With the generated data folder, create fills every database once, the course database with
// its archive as the volume "COURSE", and destroy releases them before the file manager goes.
TEST_F(ApplicationTest, CreateFillsTheDatabasesFromTheDataFolder)
{
    const std::string data = folder.file("data");
    std::string error;
    const gamedbgen::Model model = gamedbgen::makeModel(gamedbgen::SetSize::Small);
    ASSERT_TRUE(gamedbgen::writeDataFolder(model, data, &error)) << error;
    const std::string archive = data + "/COURSE.xaf";
    cApplication run;
    cApplication::pInst = &run;
    run.courseArchive = archive.c_str();
    run.dataFolder = data.c_str();
    run.testMode = true;
    ASSERT_TRUE(run.create());

    ostrel::FileManager::VolumeSlot* slot = ostrel::FileManager::_pInstance->searchVolume("COURSE");
    ASSERT_NE(slot, nullptr);
    const cCourseDB* courses = cCourseDB::_pInstance;
    ASSERT_NE(courses, nullptr);
    EXPECT_EQ(slot->volume, courses->archive);
    EXPECT_EQ(courses->count, int32_t(model.courses.size()));
    const std::string center = gamedbgen::coursePath(model.courses[0], "center.pth");
    EXPECT_NE(courses->archive->searchRecordByPath(center.c_str()), nullptr) << center;
    const cCarDB* cars = cCarDB::_pInstance;
    ASSERT_NE(cars, nullptr);
    EXPECT_EQ(cars->carTotal, model.carCount());
    EXPECT_TRUE(cars->isValidCarID(cars->find("D15")));
    // A new cabinet's language is Japanese: the Japanese folder's names.
    EXPECT_EQ(cars->makers[0].name, gamedbgen::sjis(model.makers[0].name));
    const cRivalDB* rivals = cRivalDB::_pInstance;
    ASSERT_NE(rivals, nullptr);
    EXPECT_EQ(rivals->recordCount, int32_t(model.rivals.size()));
    EXPECT_EQ(rivals->records[0].carId, cars->find("D15")) << "rivals after the cars";
    EXPECT_EQ(rivals->courseCount, courses->selectableCount) << "rivals after the courses";
    const cGameDB* game = cGameDB::_pInstance;
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->setting, nullptr);
    EXPECT_EQ(game->setting->courseTimes.size(), size_t(4 * courses->selectableCount));

    run.destroy();
    const std::vector<int32_t> torn = recordOf(run.destroyedSteps, run.destroyedCount);
    const auto at = [&](int32_t step) { return std::find(torn.begin(), torn.end(), step) - torn.begin(); };
    EXPECT_LT(at(22), at(21));
    EXPECT_LT(at(21), at(20));
    EXPECT_LT(at(20), at(16)) << "the volume leaves before the file manager";
    EXPECT_EQ(cCourseDB::_pInstance, nullptr);
    EXPECT_EQ(cCarDB::_pInstance, nullptr);
    EXPECT_EQ(cRivalDB::_pInstance, nullptr);
    EXPECT_EQ(cGameDB::_pInstance, nullptr);
    cApplication::pInst = &app;
}

struct RunCase
{
    const char* name;
    bool testMode;
    // [ Device ] lines of the settings file; a script that waits for the attract loop and holds
    // TEST is always named there.
    const char* device;
    int32_t raisedError;  // set right after create; 0 none
    const char* shown;    // the sequence the run shows; null: the test menu, left through EXIT
    int32_t errorCode;    // the application's error code at the end
};

// What a run shows: the attract loop, ended through the script's TEST; the test menu, left
// through EXIT; or the error display, which stays.
TEST_F(ApplicationTest, FramesRunTheRootSequenceToWhatTheCabinetShows)
{
    const RunCase cases[] = {
        {"boot chain, then the attract loop", false, "", 0, "Advertise", 0},
        {"test flag: the test menu", true, "", 0, nullptr, 0},
        {"error code: the error display", false, "", cApplication::ERROR_IO_BOARD_INPUT,
         "ErrorDisp", 12},
        {"no I/O board: error 11", false, "JVS_TRANSPORT = none\n", 0, "ErrorDisp", 11},
        {"no I/O board error suppressed", false, "JVS_TRANSPORT = none\nIGNORE_IO_ERROR = 1\n", 0,
         "Advertise", 0},
        {"no I/O board in test mode: no error", true, "JVS_TRANSPORT = none\n", 0, nullptr, 0},
        // The input device reports a board whose inputs fall short.
        {"deficient I/O board: error 12", false, "JVS_TRANSPORT = deficient\n", 0, "ErrorDisp",
         12},
        {"deficient I/O board in test mode: no error", true, "JVS_TRANSPORT = deficient\n", 0,
         nullptr, 0},
    };
    const std::string script = folder.write("end.play", "wait Advertise\nhold TEST\n");
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        _sSystem::slTerminateStatus = 0;
        std::filesystem::remove(arcade::_sArcadeManager::getMarkerPath());
        // The board's error is raised once a process, as a boot does; each case is a boot.
        cUiJVS::resetErrorLatch();
        cApplication run;
        cApplication::pInst = &run;
        run.courseArchive = noArchive.c_str();
        run.testMode = c.testMode;
        const bool boot = c.shown && std::string(c.shown) == "Advertise";
        if (boot)
            run.frameStepMs = kFRAME_STEP_MS;
        const std::string path =
            folder.write("run.ini", "[ Device ]\nPLAY_SCRIPT = " + script + "\n" + c.device);
        std::snprintf(run.settingFileName, sizeof(run.settingFileName), "%s", path.c_str());
        ASSERT_TRUE(run.create());
        if (c.raisedError)
            run.setError(c.raisedError);

        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        int frames = 0;
        bool ended = false;
        bool left = false;
        bool shown = false;
        int framesShown = 0;
        const bool stays = c.shown && std::string(c.shown) == "ErrorDisp";
        const auto deadline = std::chrono::steady_clock::now() + kTestModeLimit;
        while (!ended && std::chrono::steady_clock::now() < deadline && framesShown < 30
               && (!boot || frames < kBootFrameLimit)) {
            _sSystem::ulUserExecuteStartTime = _sSystem::getTime();
            ++frames;
            ended = !run.run();
            // The operator leaves the test menu through EXIT: its root page closes.
            if (c.testMode && !left && TclSystem::g_pTclTest) {
                TclSystem::g_pTclTest->DeleteMenu();
                left = true;
            }
            if (c.shown && !ended) {
                for (int32_t i = 0; i < cSequenceManager::kSLOT_COUNT; ++i) {
                    const cSequence* s = run.sequenceManager->get(i);
                    if (s && s->name && std::string(s->name) == c.shown)
                        shown = true;
                }
            }
            // The error display is watched for a while: it never ends by itself.
            if (shown && stays)
                ++framesShown;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const std::string out = ::testing::internal::GetCapturedStdout();
        const std::string err = ::testing::internal::GetCapturedStderr();

        EXPECT_EQ(out.find("is not in the program yet"), std::string::npos) << out;
        if (c.shown) {
            EXPECT_TRUE(shown) << c.shown << " never ran in " << frames << " frames";
        }
        EXPECT_EQ(run.errorCode, c.errorCode);
        EXPECT_EQ(_sSystem::slTerminateStatus, 0);
        EXPECT_EQ(err.find("error "), std::string::npos) << err;
        if (stays) {
            EXPECT_FALSE(ended) << "the error display ended the run";
        } else {
            EXPECT_TRUE(ended) << "no end within " << frames << " frames";
            EXPECT_EQ(run.sequenceManager->orderCount, 0);
            EXPECT_TRUE(std::filesystem::exists(arcade::_sArcadeManager::getMarkerPath()));
            EXPECT_FALSE(run.run()) << "a run without sequences stays ended";
        }
        run.destroy();
        // The stepped clock ran ahead of the host's: the next run starts on the host's again.
        if (boot)
            cTimer::advanceFrame();
        cApplication::pInst = &app;
        // The error display stops coins turning into credits for the rest of the process; the
        // tests after this one count them again.
        _sInterfaceJvsManager::_bUseCredit = true;
    }
}

// With the generated data folder the boot chain's model step preloads every generated car (its
// work units all done before the step ends) and the run goes on to the step after the chain.
TEST_F(ApplicationTest, BootPreloadsTheGeneratedCarsAndGoesOn)
{
    const std::string data = folder.file("data");
    std::string error;
    const gamedbgen::Model model = gamedbgen::makeModel(gamedbgen::SetSize::Small);
    ASSERT_TRUE(gamedbgen::writeDataFolder(model, data, &error)) << error;
    const std::string archive = data + "/COURSE.xaf";
    _sSystem::slTerminateStatus = 0;
    cApplication run;
    cApplication::pInst = &run;
    run.courseArchive = archive.c_str();
    run.dataFolder = data.c_str();
    const std::string script = folder.write("end.play", "wait Advertise\nhold TEST\n");
    const std::string ini = folder.write("run.ini", "[ Device ]\nPLAY_SCRIPT = " + script + "\n");
    std::snprintf(run.settingFileName, sizeof(run.settingFileName), "%s", ini.c_str());
    run.frameStepMs = kFRAME_STEP_MS;
    ASSERT_TRUE(run.create());
    ASSERT_NE(cCarDB::_pInstance, nullptr);
    uint32_t enabled = 0, units = 0;
    for (const sCarMaker& maker : cCarDB::_pInstance->makers)
        for (const cCarData& car : maker.cars)
            if (!car.isDisabled()) {
                ++enabled;
                units += uint32_t(car.colors.size()) + 1;
            }
    ASSERT_GT(enabled, 0u);

    ::testing::internal::CaptureStdout();
    bool ended = false;
    bool sawCacher = false;
    uint32_t totalSeen = 0, doneSeen = 0;
    size_t pendingSeen = 0;
    const auto deadline = std::chrono::steady_clock::now() + kTestModeLimit;
    int frames = 0;
    while (!ended && std::chrono::steady_clock::now() < deadline && frames < kBootFrameLimit) {
        _sSystem::ulUserExecuteStartTime = _sSystem::getTime();
        ++frames;
        ended = !run.run();
        if (const cCarModelCacher* cacher = cCarModelCacher::_pInstance) {
            sawCacher = true;
            totalSeen = cacher->totalWork;
            doneSeen = cacher->doneWork;
            pendingSeen = std::max(pendingSeen, cacher->pendingCarIds.size());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ended) << "no end within " << frames << " frames";
    EXPECT_TRUE(sawCacher);
    EXPECT_EQ(totalSeen, units) << "every enabled car, one unit more than its colours";
    EXPECT_EQ(doneSeen, units) << "all done before the step ended";
    EXPECT_EQ(pendingSeen, size_t(enabled) - 1) << "the first car started on the first update";
    EXPECT_EQ(out.find("seqInitModel is not in the program yet"), std::string::npos) << out;
    EXPECT_NE(out.find("[script]"), std::string::npos) << "the run ended through its script: " << out;
    run.destroy();
    // The stepped clock ran ahead of the host's: the next run starts on the host's again.
    cTimer::advanceFrame();
    cApplication::pInst = &app;
}

// The frame reads the debug keys from the window's keyboard (input port 1): Control and Home
// pressed together pause the game, and again resume it.
TEST_F(ApplicationTest, FrameTakesTheDebugKeysFromTheKeyboard)
{
    const unsigned kControl = 0xFFE3; // XK_Control_L
    const unsigned kHome = 0xFF50;    // XK_Home
    app.testMode = true;
    ASSERT_TRUE(app.create());
    // A sequence that never ends keeps the run going after the root has ended.
    ASSERT_GE(app.sequenceManager->regist(new cSequence, -1), 0);
    const bool keyboard = _sSystem::g_isUse_Keyboard;
    const uint32_t flags = _sSystem::ulFlags;
    _sSystem::g_isUse_Keyboard = true;
    _sSystem::ulFlags |= _sSystem::kFLAG_WINDOW_ACTIVE;
    auto frameWith = [&](bool control, bool home) {
        _sSystem::g_ucX11KeyTrgList[kControl] = control ? 1 : 0;
        _sSystem::g_ucX11KeyTrgList[kHome] = home ? 1 : 0;
        _sSystem::ulUserExecuteStartTime = _sSystem::getTime();
        return app.run();
    };
    EXPECT_TRUE(frameWith(false, false));
    EXPECT_TRUE(frameWith(true, false));
    EXPECT_FALSE(app.paused);
    EXPECT_TRUE(frameWith(true, true));
    EXPECT_TRUE(app.paused);
    EXPECT_TRUE(cTimer::_bIsPaused);
    EXPECT_TRUE(frameWith(true, true)) << "held, not newly pressed: no change";
    EXPECT_TRUE(app.paused);
    EXPECT_TRUE(frameWith(true, false));
    EXPECT_TRUE(frameWith(true, true));
    EXPECT_FALSE(app.paused);
    EXPECT_FALSE(cTimer::_bIsPaused);
    frameWith(false, false);
    _sSystem::g_isUse_Keyboard = keyboard;
    _sSystem::ulFlags = flags;
}

TEST_F(ApplicationTest, ErrorCodeIsSetOnce)
{
    app.setError(12);
    app.setError(11);
    EXPECT_EQ(app.errorCode, 12);
}

// The frame clock is stepped by hand: frame times relative to the clock's start.
class DebugKeysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        timer = new cTimer;
        base = uint32_t(cTimer::_nFrameTime);
        flags = _sSystem::ulFlags;
    }
    void TearDown() override
    {
        delete timer;
        _sSystem::ulFlags = flags;
        g_useFix = true;
    }
    void frame(uint32_t at, uint32_t held = 0, uint32_t pressed = 0)
    {
        cTimer::advanceFrame(base + at);
        app.handleDebugKeys(held, pressed);
    }

    cTimer* timer = nullptr;
    uint32_t base = 0;
    uint32_t flags = 0;
    cApplication app;
};

TEST_F(DebugKeysTest, PauseAndResumeKeepTheGameClockContinuous)
{
    frame(100);
    EXPECT_EQ(cTimer::now(), 100);
    frame(116, cApplication::KEY_PAUSE_HELD, cApplication::KEY_PAUSE_PRESSED);
    EXPECT_TRUE(app.paused);
    EXPECT_TRUE(cTimer::_bIsPaused);
    EXPECT_EQ(cTimer::now(), 116);
    frame(900);
    EXPECT_EQ(cTimer::now(), 116) << "the game clock stands while paused";
    frame(916, cApplication::KEY_PAUSE_HELD, cApplication::KEY_PAUSE_PRESSED);
    EXPECT_FALSE(app.paused);
    EXPECT_EQ(cTimer::now(), 116) << "resuming continues where the clock stopped";
    frame(932);
    EXPECT_EQ(cTimer::now(), 132);

    // Half a key pair does nothing.
    frame(948, cApplication::KEY_PAUSE_HELD, 0);
    frame(964, 0, cApplication::KEY_PAUSE_PRESSED);
    EXPECT_FALSE(app.paused);
    EXPECT_EQ(cTimer::now(), 164);
}

TEST_F(DebugKeysTest, SingleStepRunsOneFrameOfGameTime)
{
    frame(100, cApplication::KEY_PAUSE_HELD, cApplication::KEY_PAUSE_PRESSED);
    frame(500);
    ASSERT_EQ(cTimer::now(), 100);
    frame(516, cApplication::KEY_STEP_HELD, cApplication::KEY_PAUSE_PRESSED);
    EXPECT_FALSE(app.paused) << "the step resumes for one frame";
    EXPECT_TRUE(app.stepOneFrame);
    EXPECT_EQ(cTimer::now(), 100);
    frame(532);
    EXPECT_TRUE(app.paused) << "the next frame pauses again";
    EXPECT_FALSE(app.stepOneFrame);
    EXPECT_EQ(cTimer::now(), 116) << "one frame of game time went by";
    frame(800);
    EXPECT_EQ(cTimer::now(), 116);
    // The step key does nothing while running.
    frame(816, cApplication::KEY_PAUSE_HELD, cApplication::KEY_PAUSE_PRESSED);
    frame(832, cApplication::KEY_STEP_HELD, cApplication::KEY_PAUSE_PRESSED);
    frame(848);
    EXPECT_EQ(cTimer::now(), 148);
    frame(864, cApplication::KEY_STEP_HELD, cApplication::KEY_PAUSE_PRESSED);
    EXPECT_FALSE(app.stepOneFrame);
    EXPECT_FALSE(app.paused);
}

TEST_F(DebugKeysTest, DebugTextSwitchTogglesTheOverlayFlag)
{
    _sSystem::ulFlags |= _sSystem::kFLAG_FIX_ACTIVE;
    frame(16, cApplication::KEY_FIX_HELD, cApplication::KEY_FIX_PRESSED);
    EXPECT_FALSE(g_useFix);
    EXPECT_FALSE(_sSystem::ulFlags & _sSystem::kFLAG_FIX_ACTIVE);
    frame(32, cApplication::KEY_FIX_HELD, cApplication::KEY_FIX_PRESSED);
    EXPECT_TRUE(g_useFix);
    EXPECT_TRUE(_sSystem::ulFlags & _sSystem::kFLAG_FIX_ACTIVE);
}

} // namespace
