#include "app/main/cApplication.h"

#include <sys/time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "anim/AnimDatabase.h"
#include "app/TextHelpers.h"
#include "app/base/cFileUtil.h"
#include "app/base/cMicroTimer.h"
#include "app/base/cSettingFile.h"
#include "app/base/cTimer.h"
#include "app/cJobThread.h"
#include "app/cPrimitive.h"
#include "app/cSequenceHooks.h"
#include "app/cSequenceManager.h"
#include "app/main/seqStartup.h"
#include "cabinet/cBackup.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cCredit.h"
#include "cabinet/cFeedbackSCI.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUiJVS.h"
#include "cabinet/sArcadeManager.h"
#include "cabinet/sArcadeManagerSettings.h"
#include "cabinet/sInterface.h"
#include "cabinet/sInterfaceJvsManager.h"
#include "carmodel/model/cCarModelActorHooks.h"
#include "core/nuvoset/Platform.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sLight.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"
#include "filesystem/ostrel/FileManager.h"
#include "app/main/cScriptPlayer.h"
#include "media/audio/caAppAudio.h"
#include "media/audio/caCueSheet.h"
#include "media/audio/caCueSheetADX.h"
#include "media/audio/caManager.h"
#include "media/audio/caPlaySFD.h"
#include "media/audio/caUtil.h"
#include "media/cutscene/cDemoDatabase.h"
#include "net/Torv_Database_Client.h"
#include "net/cMatchInterfaceStoreNet.h"
#include "net/cNetStatMonitor.h"
#include "net/cQuarnetWrapper.h"
#include "net/cSocket.h"
#include "net/cStoreServerMonitor.h"
#include "platform/netservice/NetServiceClient.h"
#include "platform/soundkit/KitLayers.h"
#include "platform/soundkit/TestHooks.h"
#include "player/card/cFileCardIF.h"
#include "player/card/cRealCardIF.h"
#include "player/card/sKeshLib.h"
#include "player/database/cCarDB.h"
#include "player/database/cCourseDB.h"
#include "player/database/cGameDB.h"
#include "player/database/cRivalDB.h"
#include "player/server/cPlayerDB_C.h"
#include "course/model/cCourseModel.h"
#include "race/RaceFrame.h"
#include "race/RaceRival.h"
#include "race/camera/cCamera.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cCameraInterface.h"
#include "render/cRenderer.h"
#include "render/objects/cCourseObject.h"
#include "render/objects/cShadowingObject.h"
#include "render/shaders/cShaderUtility.h"
#include "ui/layout/VeloHooks.h"
#include "ui/layout/cVeloEffectManager.h"
#include "ui/layout/cVeloManager.h"
#include "ui/race/particles/cParticleExecutor.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/layout/cVeloResident.h"
#include "ui/race/cVelo2DCommunicate.h"

bool g_useFix = true;
cApplication gApp;
cApplication* cApplication::pInst = &gApp;

namespace {

const int32_t kJOB_WORKERS = 5;
const unsigned long kFILE_MANAGER_WORKERS = 3;
const uint32_t kPRIMITIVE_VERTEX_BYTES = 4194304;
const uint32_t kPRIMITIVE_ATTRIBUTES = 4096;
const uint32_t kMAIN_SCENE_MANAGER = 1;
const uint32_t kMAIN_LIGHT = 1;
const int kCUE_PLAYERS = 50;
const int kSOUND_HEAP_BYTES = 25165824;
const int kSTREAM_PLAYERS = 6;
// Below the data folder ("./data": "./data/SOUND/vmr/se.qko" and "./data/SOUND/torv4.qko").
const char* const kSE_CUE_SHEET = "/SOUND/vmr/se.qko";
const char* const kSONG_CUE_SHEET = "/SOUND/torv4.qko";
const int kSONG_STREAM_PLAYERS = 5;

// ---- The steps of create, with their tear-downs ----

bool buildStartTime(cApplication& app)
{
    app.startTime = std::time(nullptr);
    return true;
}

// The machine services over the cabinet's platform layer: the arcade manager with the [Device]
// settings, the JVS node manager on the transport they name, then cSystem with the whole
// settings file (configuration, backup folder, operator record, credits).
bool buildCabinet(cApplication& app)
{
    const cSettingFile* file = app.settings();
    // The arcade manager starts first: the machine services read its context.
    arcade::sArcadeManagerSettings platform;
    if (file) {
        for (const settingKeyData& entry : file->entries)
            platform.apply(entry.section, entry.key, entry.value);
    }
    const arcade::sDeviceSettings& device = platform.device;
    arcade::_sArcadeManager::initialize(device);
    _sInterfaceJvsManager::Setup setup = _sInterfaceJvsManager::Setup::Internal;
    switch (device.jvsTransport) {
    case arcade::sDeviceSettings::JVS_INTERNAL:
        break;
    case arcade::sDeviceSettings::JVS_DEFICIENT:
        setup = _sInterfaceJvsManager::Setup::Deficient;
        break;
    case arcade::sDeviceSettings::JVS_SHM:
        // Attaching a baseboard that runs in another process is not built: the bus has no
        // board.
        nuvo::Platform::printf("[cApplication] JVS_TRANSPORT shm is not supported; no I/O board\n");
        setup = _sInterfaceJvsManager::Setup::NoBoard;
        break;
    case arcade::sDeviceSettings::JVS_NONE:
    default:
        setup = _sInterfaceJvsManager::Setup::NoBoard;
        break;
    }
    _sInterfaceJvsManager::initialize(setup);

    cSystem* machine = new cSystem;
    cSystem::_pInstance = machine;
    return machine->initialize(file);
}

void tearDownCabinet(cApplication&)
{
    delete cSystem::_pInstance;
    cSystem::_pInstance = nullptr;
    _sInterfaceJvsManager::terminate();
    arcade::_sArcadeManager::terminate();
}

void raiseError(int32_t code)
{
    if (cApplication::pInst)
        cApplication::pInst->setError(code);
}

// The input device and the force feedback as the interface instances, then the credit
// parameters (the credit handler reads the input device).
bool buildDevices(cApplication& app)
{
    cSystem* machine = cSystem::_pInstance;
    cUiJVS::ErrorPolicy policy;
    policy.setError = &raiseError;
    policy.testMode = app.testMode;
    policy.suppressed = machine && machine->_bIgnoreIoError;
    cUiJVS::setErrorPolicy(policy);
    cUi::pInstance = new cUiJVS;
    if (machine) {
        const arcade::sDeviceSettings& device = machine->_platformSettings.device;
        cFeedbackSCI::configure(device.ffbDevice, device.ffbEnable, device.ffbQuickStart);
    }
    cFeedback::pInstance = new cFeedbackSCI;
    cUi::pInstance->initialize();
    cFeedback::pInstance->initialize();
    if (machine && machine->getCredit())
        machine->getCredit()->setCreditParam();
    return true;
}

void tearDownDevices(cApplication&)
{
    if (cFeedback::pInstance) {
        cFeedback::pInstance->terminate();
        delete cFeedback::pInstance; // empties pInstance itself
        cFeedback::pInstance = nullptr;
    }
    if (cUi::pInstance) {
        cUi::pInstance->terminate();
        delete cUi::pInstance;
        cUi::pInstance = nullptr;
    }
    cUiJVS::setErrorPolicy({});
}

// The card interface: [Device] CARD_USE_FILE=1 (the default) lets the card files in the working
// folder stand in for the card unit; 0 drives the unit through its daemon's mailbox (disabled for
// the run when there is no daemon).
bool buildCardInterface(cApplication&)
{
    bool useFile = true;
    if (cSystem* machine = cSystem::_pInstance) {
        const arcade::sDeviceSettings& device = machine->_platformSettings.device;
        useFile = device.cardUseFile;
        sKeshLib::setTrace(device.cardUnitTrace);
        sKeshLib::setMailboxKey(device.cardUnitKey);
    }
    if (useFile)
        cCardIF::pInstance = new cFileCardIF(".");
    else
        cCardIF::pInstance = new cRealCardIF();
    cCardIF::pInstance->initialize();
    return true;
}

void tearDownCardInterface(cApplication&)
{
    if (!cCardIF::pInstance)
        return;
    cCardIF::pInstance->terminate();
    delete cCardIF::pInstance;
    cCardIF::pInstance = nullptr;
}

// The last step: the backup's records loaded (or their defaults written).
bool buildBackup(cApplication&)
{
    cSystem* machine = cSystem::_pInstance;
    if (machine && machine->getBackup())
        machine->getBackup()->create();
    return true;
}

// The first of destroy: the backup saved and the bookkeeping log written while every service
// still stands.
void tearDownBackup(cApplication&)
{
    cSystem* machine = cSystem::_pInstance;
    if (!machine)
        return;
    if (cBackup* backup = machine->getBackup())
        backup->update();
    if (cBookKeeping* bookKeeping = machine->getBookKeeping())
        bookKeeping->log();
    if (cBackup* backup = machine->getBackup())
        backup->terminate();
}

bool buildJobThread(cApplication& app)
{
    app.jobThread = new cJobThread;
    cJobThread::_pInstance = app.jobThread;
    app.jobThread->initialize(kJOB_WORKERS);
    return true;
}

void tearDownJobThread(cApplication& app)
{
    delete app.jobThread; // stops and joins its workers
    app.jobThread = nullptr;
    cJobThread::_pInstance = nullptr;
}

// The cabinet's own address, from the interface [Network] NET_INTERFACE names. A cabinet without
// one carries on: the network checks of the boot find it.
bool buildSockets(cApplication&)
{
    const cSystem* machine = cSystem::_pInstance;
    if (machine && !cSocket::setInterfaceName(machine->_config._szNetInterface))
        nuvo::Platform::printf("[cApplication] NET_INTERFACE %s is not an interface name\n",
                               machine->_config._szNetInterface);
    cSocket::initialize();
    return true;
}

// The clients of the game's database server and of the shop's record server, with the servers'
// key file of [Network] SERVER_KEY_FILE when one is named.
bool buildDatabaseClients(cApplication&)
{
    const cSystem* machine = cSystem::_pInstance;
    const char* keyFile = machine ? machine->_config._szServerKeyFile : "";
    for (Torv_Database_Client** client : {&pTorv_db_client, &pTorv_db_local_client}) {
        *client = new Torv_Database_Client();
        if (keyFile[0] != '\0')
            (*client)->loadServerKeys(keyFile);
    }
    return true;
}

void tearDownDatabaseClients(cApplication&)
{
    for (Torv_Database_Client** client : {&pTorv_db_client, &pTorv_db_local_client}) {
        delete *client;
        *client = nullptr;
    }
}

// The monitor's questions to the game flow, asked on its job's worker: answered from what the
// game thread last published.
bool storeMonitorInStartupScene()
{
    const cApplication* app = cApplication::pInst;
    return app != nullptr && app->inStartupScene.load();
}

bool storeMonitorInAttract()
{
    const cApplication* app = cApplication::pInst;
    return app != nullptr && app->inAttractLoop.load();
}

// The in-shop server monitor as the in-shop monitor singleton; the network boot step starts it.
// The session reaches the match interfaces through the hooks filled here, and the monitor asks
// the game flow through its own.
bool buildStoreMonitor(cApplication& app)
{
    app.publishFlowState();
    g_storeMonitorHooks.isStartupScene = &storeMonitorInStartupScene;
    g_storeMonitorHooks.isAttract = &storeMonitorInAttract;
    cStoreMonitor::_pInstance = new cStoreServerMonitor;
    installMatchSessionHooks();
    return true;
}

void tearDownStoreMonitor(cApplication&)
{
    if (cStoreMonitor* monitor = cStoreMonitor::_pInstance) {
        monitor->destroy();
        delete monitor;
    }
    cStoreMonitor::_pInstance = nullptr;
    g_storeMonitorHooks = {};
}

// The network status monitor; it idles while the operator test menu runs.
bool buildNetStatMonitor(cApplication& app)
{
    cNetStatMonitor* monitor = new cNetStatMonitor;
    monitor->bTestMode = app.testMode;
    cNetStatMonitor::_pInstance = monitor;
    monitor->initialize();
    return true;
}

void tearDownNetStatMonitor(cApplication&)
{
    if (cNetStatMonitor* monitor = cNetStatMonitor::_pInstance) {
        monitor->terminate();
        delete monitor;
    }
    cNetStatMonitor::_pInstance = nullptr;
}

// The network-service wrapper, with the agents' places from [Network] and the service client's
// [NetService] settings. Started at once only in test mode; otherwise the network boot step
// starts it.
bool buildNetService(cApplication& app)
{
    cQuarnetWrapper* wrapper = new cQuarnetWrapper;
    cQuarnetWrapper::_pInstance = wrapper;
    if (const cSystem* machine = cSystem::_pInstance) {
        const cConfig& config = machine->_config;
        std::snprintf(wrapper->options.storeNetwork, sizeof wrapper->options.storeNetwork, "%s",
                      config._szStoreNetwork);
        wrapper->options.shutdownAgentPort = config._usShutdownAgentPort;
        wrapper->options.fetcherPort = config._usFetcherPort;
    }
    netservice::Settings service;
    if (const cSettingFile* file = app.settings()) {
        for (const settingKeyData& entry : file->entries)
            service.apply(entry.section, entry.key, entry.value);
    }
    netservice::configure(service);
    if (app.testMode)
        wrapper->initialize();
    return true;
}

void tearDownNetService(cApplication&)
{
    if (cQuarnetWrapper* wrapper = cQuarnetWrapper::_pInstance) {
        wrapper->terminate();
        delete wrapper;
    }
    cQuarnetWrapper::_pInstance = nullptr;
}

bool buildFrameTimer(cApplication& app)
{
    app.timer = new cTimer;
    cTimer::_pInstance = app.timer;
    app.timer->createTimer();
    return true;
}

void tearDownFrameTimer(cApplication& app)
{
    delete app.timer;
    app.timer = nullptr;
    cTimer::_pInstance = nullptr;
}

bool buildMicroTimer(cApplication& app)
{
    app.paused = false;
    app.stepOneFrame = false;
    app.microTimer = new cMicroTimer;
    cMicroTimer::_pInstance = app.microTimer;
    return true;
}

void tearDownMicroTimer(cApplication& app)
{
    delete app.microTimer;
    app.microTimer = nullptr;
    cMicroTimer::_pInstance = nullptr;
}

bool buildScene(cApplication& app)
{
    app.initScene();
    return app.sceneManager != nullptr;
}

void tearDownScene(cApplication& app)
{
    app.termScene();
}

// The level of one of the sound kinds that come in three: the story or the other-mode level in a
// player session, else the attract level while the operator's advertise sound is on.
uint8_t appModeVol(uint8_t attract, uint8_t story, uint8_t other)
{
    const cApplication* app = cApplication::pInst;
    const cSystem* machine = cSystem::_pInstance;
    const bool attractSound = machine == nullptr || machine->_config._bAdvertiseSound;
    return sVolumeTables::getModeVol(app ? app->sceneKind : 0, app ? app->playMode : 0, attractSound,
                                     attract, story, other);
}

// The movie's level: the attract movie level while the operator's advertise sound is on.
uint8_t appVolMovie()
{
    const cApplication* app = cApplication::pInst;
    const cSystem* machine = cSystem::_pInstance;
    const bool attractSound = machine == nullptr || machine->_config._bAdvertiseSound;
    return app != nullptr ? app->volumes.getVolMovie(attractSound) : 0;
}

// The audio manager on the settings' sound device, and outside the test mode the distance
// curve, the in-race effect sheet with its fourteen reserved players (the rain, the other car's
// afterfire, the physics car's twelve), the named-cue sheet with its five (voice, the two effect
// players, music, credit) and the movie player linked to it, created only by the movie. What the
// cars and sequences read of them goes into g_caAppAudio.
bool buildAudio(cApplication& app)
{
    const cSystem* machine = cSystem::_pInstance;
    soundkit::setOutputDevice(machine != nullptr ? machine->_config._szSoundDevice : nullptr);
    app.audioManager = new caManager(kCUE_PLAYERS, kSOUND_HEAP_BYTES, kSTREAM_PLAYERS, 0, nullptr, true);
    caAppAudio& audio = g_caAppAudio;
    audio = caAppAudio{};
    audio.manager = app.audioManager;
    audio.volumes = &app.volumes;
    audio.getModeVol = &appModeVol;
    audio.getVolMovie = &appVolMovie;
    audio.sceneKind = &app.sceneKind;
    audio.playMode = &app.playMode;
    if (app.testMode)
        return true;
    caUtil::setGlobalAttenuationCurve(false, 1.0f, 0.02f, 0.001f);
    app.seCueSheet = new caCueSheetAudio(app.audioManager);
    app.seCueSheet->load((std::string(app.dataFolder) + kSE_CUE_SHEET).c_str(), caAppAudio::kRESERVED);
    audio.seCueSheet = app.seCueSheet;
    caPlayAudio** players = audio.sePlayers;
    app.seCueSheet->reserveHandles(1, players + caAppAudio::kRAIN);
    app.seCueSheet->reserveHandles(1, players + caAppAudio::kOTHER_AFTERFIRE);
    app.seCueSheet->reserveHandles(caAppAudio::kCAR_PLAYERS, players + caAppAudio::kCAR_FIRST);
    app.songCueSheet = new caCueSheetADX(app.audioManager);
    app.songCueSheet->load((std::string(app.dataFolder) + kSONG_CUE_SHEET).c_str(), kSONG_STREAM_PLAYERS, 0);
    audio.adxCueSheet = app.songCueSheet;
    app.songCueSheet->reserveHandles(1, &audio.voicePlayer);
    app.songCueSheet->reserveHandles(2, audio.effectPlayers);
    app.songCueSheet->reserveHandles(1, &audio.musicPlayer);
    app.songCueSheet->reserveHandles(1, &audio.creditPlayer);
    app.moviePlayer = new caPlaySFD;
    app.moviePlayer->cueSheet = app.songCueSheet;
    audio.moviePlayer = app.moviePlayer;
    return true;
}

// The movie player and the sheets go before the manager they borrow their players from.
void tearDownAudio(cApplication& app)
{
    g_caAppAudio = caAppAudio{};
    if (app.moviePlayer != nullptr && app.moviePlayer->created)
        app.moviePlayer->destroy();
    delete app.moviePlayer;
    app.moviePlayer = nullptr;
    delete app.songCueSheet;
    app.songCueSheet = nullptr;
    delete app.seCueSheet;
    app.seCueSheet = nullptr;
    delete app.audioManager;
    app.audioManager = nullptr;
}

bool buildVolumeTables(cApplication& app)
{
    app.volumes = sVolumeTables();
    return true;
}

bool buildFileManager(cApplication&)
{
    ostrel::FileManager* manager =
        ostrel::FileManager::create(_sSystem::pThreadPool, kFILE_MANAGER_WORKERS, nullptr);
    if (!manager) {
        nuvo::Platform::printf("[cApplication] the file manager did not start\n");
        return false;
    }
    return true;
}

void tearDownFileManager(cApplication&)
{
    ostrel::FileManager::destroy();
}

// The game renderer over scene manager 1 and the main camera: from here on every frame is drawn
// through its passes. The sequence manager reaches it through the renderer hooks, which live
// exactly as long as it does. Missing data does not stop it: fixed files stand in as plain
// textures and groups without programs draw nothing.
void rendererBeginUpdate()
{
    if (cRenderer::_pInstance)
        cRenderer::_pInstance->beginUpdate();
}
void rendererEndUpdate()
{
    if (cRenderer::_pInstance)
        cRenderer::_pInstance->endUpdate();
}
void rendererBeginDraw()
{
    if (cRenderer::_pInstance)
        cRenderer::_pInstance->beginDraw();
}
void rendererEndDraw()
{
    if (cRenderer::_pInstance)
        cRenderer::_pInstance->endDraw();
}
// The course objects draw as far as the main channel's current camera reaches.
float mainCameraLens()
{
    const cCameraInterface* cameras = cCameraInterface::_pInstance;
    const cCameraChannel* channel = cameras ? cameras->getMainChannel() : nullptr;
    const cCamera* camera = channel ? channel->getCurrent() : nullptr;
    return camera ? camera->lens : cCamera::kDEFAULT_LENS;
}

bool buildRenderer(cApplication& app)
{
    if (!app.sceneManager || !app.mainCamera)
        return false;
    auto* renderer = new cRenderer;
    cRenderer::_pInstance = renderer;
    if (!renderer->initialize(app.sceneManager, app.mainCamera))
        return false;
    _sSceneManager* frame = renderer->getPass(cRenderer::kSCENE_MANAGER_FRAME);
    frame->setViewportClearMode(true, true, frame->getBackgroundColor());
    g_sequenceHooks.pRendererBeginUpdate = &rendererBeginUpdate;
    g_sequenceHooks.pRendererEndUpdate = &rendererEndUpdate;
    g_sequenceHooks.pRendererBeginDraw = &rendererBeginDraw;
    g_sequenceHooks.pRendererEndDraw = &rendererEndDraw;
    cShadowingObject::s_hooks = cShadowingObject::rendererHooks();
    cCarModelActorHooks::install(cSystem::_pInstance ? cSystem::_pInstance->_config._szCarEfoReadBasePath
                                                     : nullptr);
    cCourseObject::s_pCullingDistanceHook = &mainCameraLens;
    cCourseModel::installHooks();
    return true;
}

void tearDownRenderer(cApplication&)
{
    g_sequenceHooks.pRendererBeginUpdate = nullptr;
    g_sequenceHooks.pRendererEndUpdate = nullptr;
    g_sequenceHooks.pRendererBeginDraw = nullptr;
    g_sequenceHooks.pRendererEndDraw = nullptr;
    cShadowingObject::s_hooks = sShadowClipperHooks();
    cCarModelActorHooks::uninstall();
    cCourseModel::uninstallHooks();
    cCourseObject::s_pCullingDistanceHook = nullptr;
    if (cRenderer::_pInstance)
        cRenderer::_pInstance->terminate();
    delete cRenderer::_pInstance;
    cRenderer::_pInstance = nullptr;
    // Each missing program was named once when first asked for; the count tells a run that drew
    // everything from one that left parts of its picture out.
    std::printf("[shader] programs missing: %u\n",
                unsigned(cShaderUtility::getMissingProgramCount()));
}

// The camera interface with its main channel on scene manager 12; the sequence manager updates
// its channels every frame through the camera hook, which lives exactly as long as it does.
bool buildCameraInterface(cApplication&)
{
    auto* cameras = new cCameraInterface;
    cCameraInterface::_pInstance = cameras;
    g_sequenceHooks.pUpdateCameraChannels = &cCameraInterface::updateInstance;
    return cameras->attachMainChannel() >= 0;
}

// After the sequence manager: the sequences' cameras live in the channels until their exits.
void tearDownCameraInterface(cApplication&)
{
    g_sequenceHooks.pUpdateCameraChannels = nullptr;
    delete cCameraInterface::_pInstance;
    cCameraInterface::_pInstance = nullptr;
}

// The race frame and the story rival's hooks stand before any sequence can make a race.
bool buildSequenceManager(cApplication& app)
{
    installRaceFrame();
    installRaceRival();
    app.sequenceManager = new cSequenceManager;
    cSequenceManager::_pInstance = app.sequenceManager;
    app.rootSlot = app.sequenceManager->regist(new seqStartup, -1);
    return app.rootSlot >= 0;
}

// The scenes still running at the end leave as they leave a frame, deepest first, their exit
// hooks run while the layouts, the card interface and the databases they release still stand:
// the sequence manager's own tear-down comes after those services and deletes without exit
// hooks, and a scene's members reaching into a layout already gone would touch freed objects.
void endRunningSequences(cSequenceManager* manager)
{
    if (!manager)
        return;
    for (int32_t slot = 0; slot < cSequenceManager::kSLOT_COUNT; ++slot) {
        const cSequence* seq = manager->get(slot);
        if (seq && seq->parent < 0) {
            manager->forceTerminate(slot);
            manager->_doTerminate(slot);
        }
    }
}

void tearDownSequenceManager(cApplication& app)
{
    delete app.sequenceManager; // deletes every sequence still registered
    app.sequenceManager = nullptr;
    cSequenceManager::_pInstance = nullptr;
    app.rootSlot = -1;
    uninstallRaceRival();
    uninstallRaceFrame();
}

// The course database opens the course archive itself and registers it as the volume "COURSE"
// (an archive that cannot be opened is simply not a volume: the course data is then missing,
// which is not a start-up failure); then it reads its table. Destroying it unregisters the volume.
bool buildCourseDatabase(cApplication& app)
{
    auto* courses = new cCourseDB_Dynamic;
    cCourseDB::_pInstance = courses;
    courses->openArchive(app.courseArchive);
    courses->dataPath = std::string(app.dataFolder) + "/COURSE/COURSE_DATA.ini";
    courses->prepare();
    return true;
}

void tearDownCourseDatabase(cApplication&)
{
    delete cCourseDB::_pInstance;
    cCourseDB::_pInstance = nullptr;
}

bool buildCarDatabase(cApplication& app)
{
    auto* cars = new cCarDB_CSV;
    cCarDB::_pInstance = cars;
    const char* folder = isLanguageJapanese() ? "/CAR/info_csv" : "/CAR/eng_info_csv";
    cars->setTableFolder((std::string(app.dataFolder) + folder).c_str());
    cars->prepare();
    return true;
}

void tearDownCarDatabase(cApplication&)
{
    delete cCarDB::_pInstance;
    cCarDB::_pInstance = nullptr;
}

// The rivals read the course and car databases; the game settings the course database.
bool buildPlayerRivalAndGameDatabases(cApplication& app)
{
    // The player database: the record jobs with the database servers (it takes the clients of
    // step 10 when a job runs).
    cPlayerDB::_pInstance = new cPlayerDB_C;
    auto* rivals = new cRivalDB_Dynamic;
    cRivalDB::_pInstance = rivals;
    rivals->dataPath = std::string(app.dataFolder) + "/GAME/RIVAL_DATA.ini";
    rivals->specPath = std::string(app.dataFolder) + "/GAME/RIVALSPEC_DATA.ini";
    rivals->prepare();
    auto* game = new cGameDB_Dynamic;
    cGameDB::_pInstance = game;
    game->dataPath = std::string(app.dataFolder) + "/GAME/GAME_SETTING.ini";
    game->prepare();
    return true;
}

void tearDownPlayerRivalAndGameDatabases(cApplication&)
{
    delete cGameDB::_pInstance;
    cGameDB::_pInstance = nullptr;
    delete cRivalDB::_pInstance;
    cRivalDB::_pInstance = nullptr;
    delete cPlayerDB::_pInstance;
    cPlayerDB::_pInstance = nullptr;
}

// The layout effect handles, the layout manager (fonts, layout runtime, the game's module types,
// the resident layouts) and the screen packs; the sequence manager runs them through its layout
// hooks and the network status monitor shows its state on the manager's icon.
bool buildLayoutManagers(cApplication& app)
{
    velo_resident::setTestMode(app.testMode);
    cVeloManager::setResidentSteps(velo_resident::steps());
    cVeloEffectManager::create();
    cVeloManager::initialize();
    cVeloPackManager::initialize();
    velo_hooks::install();
    cNetStatMonitor::setCommIcon(&cVelo2DCommunicate::commIcon);
    return cVeloManager::get() != nullptr && cVeloPackManager::get() != nullptr;
}

void tearDownLayoutManagers(cApplication&)
{
    cNetStatMonitor::setCommIcon(nullptr);
    velo_hooks::uninstall();
    cVeloPackManager::destroy();
    cVeloManager::destroy();
    cVeloManager::setResidentSteps(nullptr);
    cVeloEffectManager::destroy();
}

bool buildSeed(cApplication&)
{
    timeval now = {};
    gettimeofday(&now, nullptr);
    std::srand(static_cast<unsigned>(uint32_t(now.tv_sec) * 1000u + uint32_t(now.tv_usec) / 1000u));
    return true;
}

// The cut-scene profile, sequences and archive volume: after the file manager (16), which mounts
// the volume, and the layout managers, whose screen size gives the letterbox.
bool buildDemoDatabase(cApplication&)
{
    // A missing archive or file manager leaves the talks without their files, not the game
    // without a start.
    if (!cDemoDatabase::initialize())
        nuvo::Platform::printf("[cApplication] cut-scene archive volume not registered\n");
    return true;
}

void tearDownDemoDatabase(cApplication&)
{
    cDemoDatabase::terminate();
}

} // namespace

// The build order. destroy runs the tear-downs bottom up, so the camera interface (18) goes after the sequence manager (19).
const cApplication::CreateStep cApplication::kCreateSteps[] = {
    {1, "start time", &buildStartTime, nullptr},
    {2, "machine services", &buildCabinet, &tearDownCabinet},
    {3, "job queue", &buildJobThread, &tearDownJobThread},
    {4, "sockets", &buildSockets, nullptr},
    {5, "frame timer", &buildFrameTimer, &tearDownFrameTimer},
    {6, "pause flags and microsecond timer", &buildMicroTimer, &tearDownMicroTimer},
    {7, "input device and force feedback", &buildDevices, &tearDownDevices},
    {8, "card interface", &buildCardInterface, &tearDownCardInterface},
    {9, "scene set-up", &buildScene, &tearDownScene},
    {10, "database-server clients", &buildDatabaseClients, &tearDownDatabaseClients},
    {11, "in-shop server monitor", &buildStoreMonitor, &tearDownStoreMonitor},
    {12, "network-service wrapper", &buildNetService, &tearDownNetService},
    {13, "network status monitor", &buildNetStatMonitor, &tearDownNetStatMonitor},
    {14, "audio manager, cue sheet and reserved players", &buildAudio, &tearDownAudio},
    {15, "volume tables", &buildVolumeTables, nullptr},
    {16, "file manager", &buildFileManager, &tearDownFileManager},
    {17, "game renderer", &buildRenderer, &tearDownRenderer},
    {18, "camera interface and its main channel", &buildCameraInterface, &tearDownCameraInterface},
    {19, "sequence manager and root", &buildSequenceManager, &tearDownSequenceManager},
    {20, "course database and its archive volume", &buildCourseDatabase, &tearDownCourseDatabase},
    {21, "car database", &buildCarDatabase, &tearDownCarDatabase},
    {22, "player, rival and game databases", &buildPlayerRivalAndGameDatabases,
     &tearDownPlayerRivalAndGameDatabases},
    {23, "layout effect manager, layout manager and pack manager", &buildLayoutManagers,
     &tearDownLayoutManagers},
    {24, "random seed", &buildSeed, nullptr},
    {25, "cut-scene database", &buildDemoDatabase, &tearDownDemoDatabase},
    {26, "backup", &buildBackup, &tearDownBackup},
};
const int32_t cApplication::kCreateStepCount =
    int32_t(sizeof(cApplication::kCreateSteps) / sizeof(cApplication::kCreateSteps[0]));

cApplication::cApplication()
{
    std::snprintf(settingFileName, sizeof(settingFileName), "%s", kDEFAULT_SETTING_FILE);
}

cApplication::~cApplication()
{
    delete scriptPlayer;
    delete scriptControls;
    delete settingFile;
    if (cGhostResource::pApplication == &ghostResource)
        cGhostResource::pApplication = nullptr;
}

void cApplication::clearGhost()
{
    ghostResource.clear();
    ghostfile::initHeader(&ghostResource.header);
    ghostResource.teamSticker[0].init();
    ghostResource.teamSticker[1].init();
}

void cApplication::checkCmdLine()
{
    if (!checkCmdLine(_sSystem::getCommandLine()))
        std::exit(-1);
}

void cApplication::readDeveloperOption(const char* line, const char* end)
{
    const char* at = line;
    for (; at + 1 < end; ++at) {
        const bool wordStart = at == line || at[-1] == ' ';
        const bool wordEnd = at + 2 == end || at[2] == ' ' || at[2] == '\0';
        if (wordStart && wordEnd && at[0] == '-' && at[1] == 'd')
            break;
    }
    if (at + 1 >= end)
        return;
    developerMode = true;
    const char* number = at + 2;
    while (number < end && *number == ' ')
        ++number;
    const char* stop = number;
    while (stop < end && *stop >= '0' && *stop <= '9')
        ++stop;
    if (stop == number || (stop < end && *stop != ' ' && *stop != '\0'))
        return; // no number of its own: the menu
    // At most three digits are read, so the value cannot overflow.
    const long digits = long(stop - number);
    int32_t value = 0;
    for (const char* digit = number; digit < stop && digit < number + 3; ++digit)
        value = value * 10 + (*digit - '0');
    if (digits > 3 || value > kDEVELOPER_ID_MAX) {
        std::fprintf(stderr, "[cApplication] -d %.*s: an id is 0 to %d; the menu is shown\n",
                     int(digits > 16 ? 16 : digits), number, kDEVELOPER_ID_MAX);
        return;
    }
    developerId = value;
    developerWords.clear();
    for (const char* word = stop; word < end && developerWords.size() < kDEVELOPER_WORDS;) {
        while (word < end && *word == ' ')
            ++word;
        const char* wordEnd = word;
        while (wordEnd < end && *wordEnd != ' ' && *wordEnd != '\0')
            ++wordEnd;
        if (wordEnd == word || *word == '-')
            break;
        const size_t length = size_t(wordEnd - word);
        if (length > kDEVELOPER_WORD_MAX) {
            std::fprintf(stderr, "[cApplication] -d %d: a word of %zu characters is too long\n",
                         value, length);
            break;
        }
        developerWords.emplace_back(word, length);
        word = wordEnd;
    }
}

bool cApplication::checkCmdLine(const char* line)
{
    if (!line)
        return true;
    for (const char* at = std::strstr(line, "-t"); at; at = std::strstr(at + 1, "-t")) {
        if (at[2] == '\0' || at[2] == ' ') {
            testMode = true;
            break;
        }
    }
    const char* option = std::strstr(line, "-i");
    readDeveloperOption(line, option ? option : line + std::strlen(line));
    if (!option)
        return true;
    const char* name = option + 2;
    while (*name == ' ')
        ++name;
    char taken[kSETTING_NAME_SIZE];
    const size_t length = strnlen(name, kSETTING_NAME_SIZE - 1);
    std::memcpy(taken, name, length);
    taken[length] = '\0';
    // Only a name that reaches the end of the line counts: -i has to be the last option.
    static const char kExtension[] = ".ini";
    const size_t extension = sizeof(kExtension) - 1;
    if (*name == '\0' || *name == '-' || name[length] != '\0' || length < extension
        || std::strcmp(taken + length - extension, kExtension) != 0) {
        std::fprintf(stderr,
                     "[cApplication] -i counts only as the last argument, a name ending in "
                     "\".ini\": ignored, the settings file stays %s\n",
                     settingFileName);
        return true;
    }
    const cFileUtil::ReadResult probe = cFileUtil::probeFile(taken);
    if (probe != cFileUtil::READ_OK) {
        std::fprintf(stderr, "[cApplication] settings file %s: %s; the program ends\n", taken,
                     cFileUtil::describe(probe));
        return false;
    }
    std::memcpy(settingFileName, taken, length + 1);
    return true;
}

const cSettingFile* cApplication::settings()
{
    if (settingsRead)
        return settingFile;
    settingsRead = true;
    auto* file = new cSettingFile;
    cFileUtil::ReadResult result = cFileUtil::READ_OK;
    if (!file->load(settingFileName, &result)) {
        // A missing file is the usual case of a cabinet run on its defaults; anything else is
        // a file that was meant to be read.
        if (result != cFileUtil::READ_CANNOT_OPEN)
            nuvo::Platform::printf("[cApplication] settings file %s not loaded (%s); the "
                                   "defaults apply\n",
                                   settingFileName, cFileUtil::describe(result));
        delete file;
        return nullptr;
    }
    for (const settingHeaderNote& note : file->untakenHeaders) {
        if (note.name[0] == '\0')
            nuvo::Platform::printf("[cApplication] settings file %s, line %u: a header without "
                                   "a name, ignored\n",
                                   settingFileName, note.line);
        else
            nuvo::Platform::printf("[cApplication] settings file %s, line %u: the header is "
                                   "read as section \"%s\"; a header is written \"[ Name ]\"\n",
                                   settingFileName, note.line, note.name);
    }
    if (file->untakenHeaderCount > int32_t(file->untakenHeaders.size()))
        nuvo::Platform::printf(
            "[cApplication] settings file %s: %d more such headers\n", settingFileName,
            int(file->untakenHeaderCount - int32_t(file->untakenHeaders.size())));
    settingFile = file;
    return settingFile;
}

bool cApplication::create()
{
    if (created)
        return false;
    created = true;
    createdCount = 0;
    destroyedCount = 0;
    // The race and the replays, below this layer, find the ghost here.
    cGhostResource::pApplication = &ghostResource;
    for (int32_t i = 0; i < kCreateStepCount; ++i) {
        const CreateStep& step = kCreateSteps[i];
        const bool built = step.build(*this);
        createdSteps[createdCount++] = step.number;
        if (!built) {
            nuvo::Platform::printf("[cApplication] create: step %d (%s) failed\n", step.number,
                                   step.name);
            return false;
        }
    }
    return true;
}

void cApplication::destroy()
{
    // The mixer outlives the application: left paced by hand (stepSound) it would stay silent
    // for whatever plays next in the process, so a stepped run hands it back to its own thread.
    if (frameStepMs > 0)
        soundkit::test::setManualPacing(false);
    if (!created)
        return;
    endRunningSequences(sequenceManager);
    // A race's particle executor disposed of in its last drawn frame waits two frames before it
    // is freed; no frame follows now, and its render states go back to the renderer's presets
    // only while the renderer stands.
    cParticleExecutor::collectRetired(true);
    // Bottom up through what create ran, a failed step included: it may have built part of its
    // service.
    bool ghostCleared = false;
    for (int32_t i = createdCount - 1; i >= 0; --i) {
        const CreateStep* step = nullptr;
        for (int32_t k = 0; k < kCreateStepCount; ++k) {
            if (kCreateSteps[k].number == createdSteps[i])
                step = &kCreateSteps[k];
        }
        if (!ghostCleared && createdSteps[i] < kGHOST_CLEARED_BELOW) {
            clearGhost();
            ghostCleared = true;
        }
        if (!step || !step->tearDown)
            continue;
        step->tearDown(*this);
        destroyedSteps[destroyedCount++] = step->number;
    }
    if (!ghostCleared)
        clearGhost();
    createdCount = 0;
    created = false;
}

bool cApplication::stepScript()
{
    if (!scriptChecked) {
        scriptChecked = true;
        const cSystem* machine = cSystem::_pInstance;
        const arcade::sDeviceSettings* device = machine ? &machine->_platformSettings.device : nullptr;
        if (device && device->playScript[0] != '\0') {
            scriptPlayer = new cScriptPlayer;
            scriptControls = new cScriptControls(device->cardControlFifo);
            if (scriptPlayer->load(device->playScript))
                nuvo::Platform::printf("[script] %s: %zu steps\n", device->playScript,
                                       scriptPlayer->steps().size());
        }
    }
    if (!scriptPlayer || scriptPlayer->step(*scriptControls) != cScriptPlayer::FAILED)
        return true;
    std::fprintf(stderr, "[script] %s\n", scriptPlayer->failure().c_str());
    _sSystem::slTerminateStatus = cScriptPlayer::kEXIT_STATUS;
    return false;
}

bool cApplication::run()
{
    // The script's controls go in first, so that the input device reads them this frame.
    if (!stepScript())
        return false;
    // The input device polls the development ports and the JVS bus; then the machine services
    // (coins into credits) and the force feedback's exchange.
    if (cUi::pInstance)
        cUi::pInstance->execute();
    if (cSystem::_pInstance)
        cSystem::_pInstance->execute();
    if (cFeedback::pInstance)
        cFeedback::pInstance->execute();
    if (cCardIF::pInstance)
        cCardIF::pInstance->execute();
    // The network service: agents' steps, the client's pump and status.
    if (cQuarnetWrapper::_pInstance)
        cQuarnetWrapper::_pInstance->execute();
    if (cNetStatMonitor::_pInstance)
        cNetStatMonitor::_pInstance->execute();

    holdSteppedFrame();
    advanceFrameClock();
    countFrame();
    stepSound();

    if (!sequenceManager)
        return false;
    sequenceManager->routine(paused);
    publishFlowState();
    // No sequence was left when the pass order was last rebuilt: the program ends, without this
    // frame's debug keys and services.
    if (sequenceManager->orderCount == 0)
        return false;
    if (audioManager)
        audioManager->exec();

    const _sInterface::PORT_NUMBER port = _sInterface::PORT_KEYBOARD_MOUSE;
    uint32_t pressed = 0;
    for (const uint32_t key : {uint32_t(KEY_PAUSE_PRESSED), uint32_t(KEY_FIX_PRESSED)}) {
        if (_sInterface::checkTrgOn(port, key))
            pressed |= key;
    }
    handleDebugKeys(_sInterface::getPortWord(port), pressed);

    if (ostrel::FileManager::_pInstance)
        ostrel::FileManager::_pInstance->execute();
    if (cUi::pInstance)
        cUi::pInstance->postExecute();

    const bool suppressed = cSystem::_pInstance && cSystem::_pInstance->_bIgnoreIoError;
    if (!testMode && !suppressed && errorCode == 0 && _sInterfaceJvsManager::_nDetectNodes == 0)
        setError(ERROR_NO_IO_BOARD);
    return true;
}

void cApplication::handleDebugKeys(uint32_t held, uint32_t pressed)
{
    if ((held & KEY_PAUSE_HELD) && (pressed & KEY_PAUSE_PRESSED)) {
        paused = !paused;
        if (paused)
            cTimer::pause();
        else
            cTimer::resume();
    }
    // A single step resumes for one frame: the next frame's keys pause again.
    if (paused) {
        if ((held & KEY_STEP_HELD) && (pressed & KEY_PAUSE_PRESSED)) {
            stepOneFrame = true;
            paused = false;
            cTimer::resume();
        }
    } else if (stepOneFrame) {
        stepOneFrame = false;
        paused = true;
        cTimer::pause();
    }
    if ((held & KEY_FIX_HELD) && (pressed & KEY_FIX_PRESSED)) {
        g_useFix = !g_useFix;
        if (g_useFix)
            _sSystem::ulFlags |= _sSystem::kFLAG_FIX_ACTIVE;
        else
            _sSystem::ulFlags &= ~uint32_t(_sSystem::kFLAG_FIX_ACTIVE);
    }
}

void cApplication::setError(int32_t code)
{
    if (errorCode == 0)
        errorCode = code;
}

void cApplication::publishFlowState()
{
    inStartupScene = sceneKind == 0;
    // The root's attract state is the attract loop or the card issue that it starts from there.
    const cSequence* root = sequenceManager != nullptr ? sequenceManager->get(rootSlot) : nullptr;
    inAttractLoop = root != nullptr && root->state == seqStartup::STATE_ATTRACT;
}

void cApplication::initScene()
{
    _sPrimitive::initializeWorkBuffer(kPRIMITIVE_VERTEX_BYTES, kPRIMITIVE_ATTRIBUTES);
    cPrimitive::initialize();

    sceneManager = new _sSceneManager;
    if (!sceneManager->initialize(kMAIN_SCENE_MANAGER)) {
        nuvo::Platform::printf("[cApplication] scene manager %u is taken\n", kMAIN_SCENE_MANAGER);
        delete sceneManager;
        sceneManager = nullptr;
        return;
    }

    mainCamera = new _sCamera;
    const float aspect = float(_sSystem::ulWindowSizeX) / float(_sSystem::ulWindowSizeY);
    mainCamera->setPerspective(0.7853982f, aspect, 0.2f, 30000.0f);
    sceneManager->attachCamera(mainCamera);

    light = new _sLight;
    light->initialize(_sLight::kTYPE_DIRECTIONAL, kMAIN_LIGHT);
    const _sSerial::_sVector4d white(1.0f, 1.0f, 1.0f, 0.0f);
    light->vAmbient = white;
    light->vDiffuse = white;
    light->vSpecular = white;
    light->vEye = _sSerial::_sVector3d(0.0f, 10000.0f, 0.0f);
    light->vDirection = _sSerial::_sVector3d(0.0f, -1.0f, 0.0f);
    light->enable(true);
}

void cApplication::termScene()
{
    if (light) {
        light->terminate();
        delete light;
        light = nullptr;
    }
    if (sceneManager) {
        sceneManager->attachCamera(nullptr);
        delete mainCamera;
        mainCamera = nullptr;
        sceneManager->terminate();
        delete sceneManager;
        sceneManager = nullptr;
    }
    cPrimitive::terminate();
    _sPrimitive::terminateWorkBuffer();
    pelo::AnimDatabase::terminate();
}

void cApplication::stepSound()
{
    if (frameStepMs <= 0)
        return;
    soundkit::test::setManualPacing(true);
    soundStepCarry += uint32_t(frameStepMs);
    soundkit::test::renderBlocks(soundStepCarry / 10);
    soundStepCarry %= 10;
}

uint32_t cApplication::steppedFrameHoldMs(int32_t stepMs, uint32_t elapsedMs,
                                          int32_t hostTimedJobs)
{
    if (stepMs <= 0 || hostTimedJobs <= 0 || elapsedMs >= uint32_t(stepMs))
        return 0;
    return uint32_t(stepMs) - elapsedMs;
}

uint32_t cApplication::holdSteppedFrame()
{
    if (frameStepMs <= 0)
        return 0;
    cJobThread* queue = cJobThread::_pInstance;
    const int32_t hostTimed = queue ? queue->getHostTimedCount() : 0;
    const uint32_t wait =
        steppedFrameHoldMs(frameStepMs, cTimer::readClock() - steppedFrameStart, hostTimed);
    if (wait > 0)
        _sSystem::sleepMilliSec(wait);
    steppedFrameStart = cTimer::readClock();
    return wait;
}

void cApplication::countFrame()
{
    ++framesRun;
    if (frameLogEvery > 0 && framesRun % frameLogEvery == 0)
        nuvo::Platform::printf("[cApplication] frame %u\n", unsigned(framesRun));
}

void cApplication::advanceFrameClock() const
{
    if (frameStepMs > 0)
        cTimer::advanceFrame(uint32_t(cTimer::_nFrameTime) + uint32_t(frameStepMs));
    else
        cTimer::advanceFrame();
}
