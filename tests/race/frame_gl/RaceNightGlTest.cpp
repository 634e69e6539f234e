// A race of two generated cars (tools/scenegen's car folder, built through the installed
// participant hooks) on the generated night mountain road (tools/gamedbgen's records,
// tools/coursegen's course, scenery and lights), driven through its states and drawn through the
// renderer's whole frame, read back: the course the race draws, the countdown digits and the
// time-extended notice over it; which car casts its shadow, draws its specular map and shows in
// the back mirror; the mirror pass with the blender's end parameters; the cars' night light
// vectors relaxing toward their targets by a tenth a frame, and their shadows darkening by the
// lamps.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cJobThread.h"
#include "app/cPathUtil.h"
#include "app/cPrimitive.h"
#include "car/cActor.h"
#include "car/cCarProgram.h"
#include "carmodel/model/cCarModel.h"
#include "carmodel/model/cCarModelActorHooks.h"
#include "carmodel/spec/cCarSpec.h"
#include "course/cCourse.h"
#include "course/cCourseLight.h"
#include "course/model/cCourseModel.h"
#include "course/model/cCourseObjectEx.h"
#include "course/model/cNavimapHooks.h"
#include "course/model/cPathTreeObjectEx.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/sScene.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/scene/scene/sScenePacket.h"
#include "engine/system/sSystem.h"
#include "filesystem/ostrel/FileManager.h"
#include "player/cCharacter.h"
#include "player/cGameSession.h"
#include "player/database/cCarDB.h"
#include "player/database/cCourseDB.h"
#include "race/RaceFrame.h"
#include "race/RaceLighting.h"
#include "race/base/cRace.h"
#include "race/camera/cCamera.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cCameraInterface.h"
#include "race/effect/cEffStartCount.h"
#include "race/effect/cEffTimeExtended.h"
#include "render/cRenderer.h"
#include "render/cShaderParamBlender.h"
#include "render/objects/cShadowingObject.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tests/engine/gl/SceneFrame.h"
#include "tests/race/frame_gl/EffectTexture.h"
#include "tools/coursegen/CourseGen.h"
#include "tools/coursegen/CourseObjects.h"
#include "tools/coursegen/CourseTrees.h"
#include "tools/gamedbgen/GameDbGen.h"
#include "tools/scenegen/CarSceneGen.h"
#include "tools/scenegen/SceneGen.h"

namespace {

using _sSerial::_sVector3d;
using race_gl::dominant;
using race_gl::quarterTexels;

constexpr unsigned long kNIGHT = 1ul << 20;

// The generated car as the car database lists it.
class GeneratedCarDB : public cCarDB
{
public:
    GeneratedCarDB()
    {
        makers.resize(1);
        cCarData car;
        car.name = car.prefix = scenegen::CarFolder().prefix;
        for (const char* name : {"RED", "BLUE"}) {
            cCarColor color;
            color.name = name;
            car.colors.push_back(color);
        }
        cCarParts defaults;
        defaults.id = 0xFE00;
        size_t n = 0;
        for (const scenegen::CarPart& p : scenegen::carFolderParts()) {
            cCarParts part;
            part.id = p.id;
            // The body's scene carries the locators.
            part.attribute = p.id == 0x4001 ? 0x20000001 : 0;
            std::snprintf(part.stem, sizeof part.stem, "%s", p.stem.c_str());
            car.parts.push_back(part);
            defaults.list[n++] = p.id;
        }
        for (; n < 32; ++n)
            defaults.list[n] = 0xFF00;
        car.partsSets.push_back(defaults);
        makers[0].cars.push_back(std::move(car));
        makerCount = 1;
        link();
    }
    int prepare() override { return 0; }
};

class Driver : public cCharacter
{
public:
    explicit Driver(uint32_t id) : cCharacter(KIND_RIVAL), charaId(id)
    {
        spec.init();
        spec.carId = 0x0000;
        spec.plate = {38, 10, 33, 12345};
    }
    uint32_t getCharaID() override { return charaId; }
    cCarSpec* getCurrentCar() override { return &spec; }
    const char* getName() override { return "DRIVER"; }
    const char* getTeamName() override { return "TEAM"; }
    uint32_t charaId;
    cCarSpec spec;
};

// Holds its car on the centre path at pathPos, facing along the road; once the race is on it
// moves step points a tick.
class PathProgram : public cCarProgram
{
public:
    float pathPos = 0.0f;
    float step = 0.0f;
    int32_t condition = 0;

    void init(unsigned long) override { place(); }
    void changeCondition(long c) override { condition = int32_t(c); }
    void tick(unsigned long clockMs) override
    {
        cCarProgram::tick(clockMs);
        if (condition == cActor::ACTOR_CONDITION_RACE)
            pathPos += step;
        place();
    }
    void place()
    {
        cCarState* s = getCarState();
        const cPathUtil* centre = course != nullptr ? course->getCenterPath() : nullptr;
        if (s == nullptr || centre == nullptr)
            return;
        s->position = centre->getPointEx(pathPos);
        // The car's +Z along the road.
        const _sVector3d d = centre->getPointEx(pathPos + 1.0f) - centre->getPointEx(pathPos - 1.0f);
        s->yaw = std::atan2(d.x, d.z);
        s->pitch = s->roll = 0.0f;
        s->speed = condition == cActor::ACTOR_CONDITION_RACE ? std::fabs(step) * 2.0f * 60.0f * 3.6f : 0.0f;
    }
};

uint32_t g_frameStep = 16;
uint32_t frameStep() { return g_frameStep; }

float angleBetween(const _sVector3d& a, const _sVector3d& b)
{
    const float la = a.length(), lb = b.length();
    if (!(la > 0.0f) || !(lb > 0.0f))
        return 0.0f;
    return std::acos(std::clamp(a.dot(b) / (la * lb), -1.0f, 1.0f));
}

// The probes queued into a pass between the race's mirror callbacks: what the course shader and
// the renderer hold while the pass draws.
struct Probe
{
    const cShaderParamBlender* blender = nullptr;
    cShaderParamBlender::CourseShaderSetting seen = {};
    _sVector3d scattering;
    int calls = 0;
    static void record(void* data)
    {
        auto* p = static_cast<Probe*>(data);
        if (p->blender != nullptr)
            p->blender->getCourseShaderSetting(p->seen);
        if (cRenderer::_pInstance != nullptr)
            p->scattering = cRenderer::_pInstance->getLightScatteringLightVector();
        ++p->calls;
    }
};

struct Suite
{
    _sSceneManager engine;
    _sCamera camera;
    cRenderer renderer;
    bool made = false;
    std::string previous, root, failure;
};
Suite* s_suite = nullptr;

class RaceNightGl : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        gltest::SuiteShaders::startSuite();
        s_lender = new gltest::SuiteShaders();
        s_lender->lend();
        s_suite = new Suite();
        _sCamera& c = s_suite->camera;
        c.vEye = {0, 2, 10};
        c.vTarget = {0, 0, 0};
        c.vUp = {0, 1, 0};
        c.setLookAt();
        c.setPerspective(0.8f, 962.0f / 768.0f, 1.0f, 1000.0f);
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd) == nullptr)
            return;
        s_suite->previous = cwd;
        if (chdir(RC_RENDER_DATA) != 0)
            return;
        cRenderer::_pInstance = &s_suite->renderer;
        const bool made = s_suite->renderer.initialize(&s_suite->engine, &s_suite->camera);
        if (chdir(cwd) != 0 || !made) {
            s_suite->failure = "the renderer";
            return;
        }
        char folder[] = "/tmp/race_night_XXXXXX";
        if (mkdtemp(folder) == nullptr)
            return;
        s_suite->root = folder;
        s_suite->made = writeData();
    }
    // The data folder: shaders, the course records, course files, scenery and trees, the car
    // folder and the effect files.
    static bool writeData()
    {
        std::string& why = s_suite->failure;
        if (chdir(s_suite->root.c_str()) != 0 || mkdir("data", 0755) != 0
            || symlink((std::string(RC_RENDER_DATA) + "/data/Shader").c_str(), "data/Shader") != 0) {
            why = "the data folder";
            return false;
        }
        const gamedbgen::Model model = gamedbgen::makeModel(gamedbgen::SetSize::Small);
        std::string error;
        for (const gamedbgen::File& file : gamedbgen::textFiles(model))
            if (file.path == "COURSE/COURSE_DATA.ini" && !coursegen::writeWhole("data/" + file.path, file.bytes, &error)) {
                why = error;
                return false;
            }
        const coursegen::Course kirimi = coursegen::buildCourse(model.courses[0]);
        if (!coursegen::writeCourseFiles(model, "data", &error)
            || !coursegen::writeCourseObjects(kirimi, "KIRIMI", "data", &error)
            || !coursegen::writeCourseTrees(kirimi, "KIRIMI", "data", &error)) {
            why = error;
            return false;
        }
        if (!writeTreeTables(kirimi)) {
            why = "the tree tables";
            return false;
        }
        if (!scenegen::writeCarFolder(s_suite->root + "/", scenegen::CarFolder())) {
            why = "the car folder";
            return false;
        }
        scenegen::SceneSpec spec;
        spec.textures = 1;
        spec.textureSize = 4;
        spec.mipLevels = 1;
        spec.textureFormat = scenegen::TEXTURE_RGBA8;
        spec.textureTexels = {quarterTexels()};
        const scenegen::Bytes bytes = scenegen::writeScene(spec);
        if (bytes.empty() || mkdir("data/EFFECT", 0755) != 0 || !scenegen::writeFile("data/EFFECT/RAC020_start_countdown_lm.efo", bytes)
            || !scenegen::writeFile("data/EFFECT/RAC000_notice_time_extended_m.efo", bytes)) {
            why = "the effect files";
            return false;
        }
        return true;
    }
    // The trees' visibility tables by distance (the occlusion render of every tree would take
    // minutes here): every tree within 600 units seen, those within 150 with models.
    static bool writeTreeTables(const coursegen::Course& kirimi)
    {
        std::vector<PATH_VERTEX> trees = coursegen::treePoints(kirimi.centre, 9.0f, coursegen::kTREES_PER_PATH, 0.0f);
        const std::vector<PATH_VERTEX> right =
            coursegen::treePoints(kirimi.centre, -9.0f, coursegen::kTREES_PER_PATH, 0.5f);
        trees.insert(trees.end(), right.begin(), right.end());
        std::vector<_sVector3d> points;
        cVisibleManager::Lists seen, models;
        for (size_t i = 0; i < kirimi.centre.size(); i += cPathTreeObjectEx::kVisibleStep) {
            const PATH_POINT& c = kirimi.centre[i];
            const _sVector3d p{c.x, c.y, c.z};
            std::vector<std::pair<float, uint16_t>> near;
            for (size_t t = 0; t < trees.size(); ++t) {
                const float d = (_sVector3d{trees[t].x, trees[t].y, trees[t].z} - p).length();
                if (d < 600.0f)
                    near.push_back({d, uint16_t(t)});
            }
            std::sort(near.begin(), near.end());
            const uint32_t k = uint32_t(points.size());
            for (const auto& [d, t] : near) {
                seen[k].push_back(t);
                if (d < 150.0f)
                    models[k].push_back(t);
            }
            points.push_back(p);
        }
        const uint32_t key = cVisibleManager::keyOf(cPathTreeObjectEx::kVisibleStep);
        const std::string stem = "data/COURSE/KIRIMI/tree0.pth";
        std::string error;
        return coursegen::writeWhole(stem + ".tbl", cVisibleManager::build(key, points, seen), &error)
               && coursegen::writeWhole(stem + ".wall.tbl", cVisibleManager::build(key, points, models), &error);
    }
    static void TearDownTestSuite()
    {
        if (!s_suite->previous.empty()) {
            EXPECT_EQ(chdir(s_suite->previous.c_str()), 0);
        }
        if (!s_suite->root.empty()) {
            EXPECT_EQ(std::system(("rm -rf " + s_suite->root).c_str()), 0);
        }
        s_suite->renderer.terminate();
        cRenderer::_pInstance = nullptr;
        s_suite->engine.terminate();
        delete s_suite;
        s_suite = nullptr;
        s_lender->giveBack();
        delete s_lender;
        s_lender = nullptr;
        gltest::SuiteShaders::endSuite();
    }
    static inline gltest::SuiteShaders* s_lender = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(s_suite->made) << "not made: " << s_suite->failure;
        cRenderer::_pInstance = &s_suite->renderer;
        manager = ostrel::FileManager::create(nullptr, 1, nullptr);
        ASSERT_NE(manager, nullptr);
        cJobThread::_pInstance = &jobs;
        jobs.initialize(2);
        courses = std::make_unique<cCourseDB_Dynamic>();
        courses->dataPath = "./data/COURSE/COURSE_DATA.ini";
        courses->prepare();
        ASSERT_GE(courses->count, 1);
        previousCourses = cCourseDB::_pInstance;
        cCourseDB::_pInstance = courses.get();
        cCarDB::_pInstance = &cars;
        cCourseModel::installHooks();
        cCarModelActorHooks::install(nullptr);
        cShadowingObject::s_hooks = cShadowingObject::rendererHooks();
        savedStep = cCarModel::s_pFrameStep;
        cCarModel::s_pFrameStep = &frameStep;
        cameras = std::make_unique<cCameraInterface>();
        cCameraInterface::_pInstance = cameras.get();
        ASSERT_GE(cameras->attachMainChannel(), 0);
        viewer = cameras->getMainChannel()->getCurrent();
        ASSERT_NE(viewer, nullptr);
        // The primitive drawer's vertices for the effects' quads.
        gltest::startWorkBuffer(1 << 16, 256);
        cPrimitive::initialize();
        _sSystem::ulWindowSizeX = gltest::kWindowWidth;
        _sSystem::ulWindowSizeY = gltest::kWindowHeight;
        installRaceFrame();
        previousSession = cGameSession::_pInstance;
        cGameSession::_pInstance = &session;
        session.setMode(cGameSession::SESSION_MODE_TIME_ATTACK);
        clock = 100000;
        cTimer::advanceFrame(clock);
        gltest::clearGlErrors();
    }
    void TearDown() override
    {
        session.destroyRace();
        race = nullptr;
        cGameSession::_pInstance = previousSession;
        uninstallRaceFrame();
        cPrimitive::terminate();
        gltest::endWorkBuffer();
        cCameraInterface::_pInstance = nullptr;
        cameras.reset();
        cCarModel::s_pFrameStep = savedStep;
        cShadowingObject::s_hooks = sShadowClipperHooks();
        cCarModelActorHooks::uninstall();
        cCourseModel::uninstallHooks();
        cCarDB::_pInstance = nullptr;
        cCourseDB::_pInstance = previousCourses;
        courses.reset();
        cJobThread::_pInstance = nullptr;
        ostrel::FileManager::destroy();
        s_suite->renderer.setEnableDrawBackMirror(false);
        s_suite->renderer.resetBackMirrorViewport();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "drawing left a GL error";
        _sRender::setRenderTarget(nullptr, true, true);
    }

    cRenderer& r() { return s_suite->renderer; }
    // Texels of a car shadow map that a caster wrote (its passes write depth into red over the
    // white the course's pass clears it to).
    size_t castTexels(uint32_t map)
    {
        std::vector<uint8_t> pixels(512 * 512 * 4);
        _sRender::setTexture(0, GL_TEXTURE_2D,
                             r().getColorTexture(cRenderer::FRAME_BUFFER(cRenderer::kFB_SHADOWMAP_0 + map))->glTextureName);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        _sRender::setTexture(0, GL_TEXTURE_2D, 0);
        size_t n = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            n += pixels[i] < 250 ? 1 : 0;
        return n;
    }
    cActor& actor(int slot) { return *race->getActor(slot); }
    // Loaded, with every set-up command run.
    bool built(int slot)
    {
        return model(slot).isCompletedLoading() && model(slot).getUnprocessedCommandNumber() == 0;
    }
    cCarModel& model(int slot) { return *race->getActor(slot)->carModel; }

    // The session's race on the night mountain road, its course model created over frames, two
    // cars at the given path positions (slot 0 the player's) built over frames of state 0.
    void makeRace(float playerAt, float otherAt, bool navimap = false)
    {
        const unsigned long code = kNIGHT; // course index 0, forward, dry night
        ASSERT_TRUE(session.createRace(long(code), cGameSession::SESSION_MODE_TIME_ATTACK,
                                       cGameSession::GAME_OPTION_NONE, nullptr));
        race = session.getRace();
        ASSERT_NE(race, nullptr);
        race->setRaceSounds(false);
        race->createCourse(code, navimap);
        cCourse* course = race->getCourse();
        ASSERT_NE(course, nullptr);
        ASSERT_NE(course->getModel(), nullptr) << "the course model hooks make a model";
        bool done = false;
        for (int i = 0; i < 20000 && !done; ++i) {
            manager->execute();
            done = course->waitCreateAsyncModel();
        }
        ASSERT_TRUE(done);
        ASSERT_TRUE(course->getModel()->isCreated());
        ASSERT_NE(course->getLight(), nullptr) << "the night road's lamps";
        const float at[2] = {playerAt, otherAt};
        for (int slot = 0; slot < 2; ++slot) {
            drivers[slot] = std::make_unique<Driver>(uint32_t(slot + 1));
            programs[slot] = new PathProgram();
            programs[slot]->pathPos = at[slot];
            ASSERT_EQ(race->addActor(slot, new cActor(drivers[slot].get(), programs[slot])), slot);
            ASSERT_NE(race->getActor(slot)->carModel, nullptr) << "the participant hooks make the car model";
        }
        race->initCarProgram();
        race->createCourseCore();
        race->raceReady();
        race->setTimeLimitBonus(60000);
        // State 0: the updates build the cars; nothing is drawn by the race.
        for (int i = 0; i < 20000; ++i) {
            if (built(0) && built(1))
                break;
            manager->execute();
            step(false);
        }
        ASSERT_TRUE(built(0));
        ASSERT_TRUE(built(1));
        // As the sequences do once the cars are loaded.
        race->combineTexture();
        race->combineCarObject();
        ASSERT_NE(model(0).getCombinedObject(), nullptr);
        ASSERT_NE(model(1).getCombinedObject(), nullptr);
    }

    // The chase view: the main channel's camera 6 m behind and 2.5 m above the player's car,
    // looking 10 m ahead of it.
    void chase()
    {
        const cPathUtil* centre = race->getCourse()->getCenterPath();
        const float at = programs[0]->pathPos;
        const _sVector3d behind = centre->getPointEx(at - 3.0f);
        const _sVector3d ahead = centre->getPointEx(at + 5.0f);
        viewer->position = {behind.x, behind.y + 2.5f, behind.z};
        viewer->interest = {ahead.x, ahead.y + 0.5f, ahead.z};
    }

    // One frame as the sequence manager runs it, the race its only sequence; drawn when draw.
    void step(bool draw = true)
    {
        clock += 16;
        cTimer::advanceFrame(clock);
        race->tick();
        if (!draw) {
            race->update();
            return;
        }
        chase();
        r().beginUpdate();
        race->update();
        cCameraInterface::updateInstance(false);
        r().endUpdate();
        r().beginDraw();
        race->draw();
        if (onDraw)
            onDraw();
        r().endDraw();
        _sScene::execute();
        glFinish();
        _sRender::setRenderTarget(nullptr, true, true);
    }

    // State 2 with the race time at raceTime on the next tick.
    void ready(int32_t raceTime)
    {
        race->setState(cRace::RACE_STATE_READY);
        race->setClock(int32_t(clock), int32_t(clock + 16) - int32_t(clock) - raceTime);
    }
    // The race time raceTime on the next tick.
    void jumpTo(int32_t raceTime)
    {
        race->setClock(race->getStartTime(), int32_t(clock + 16) - race->getStartTime() - raceTime);
    }

    ostrel::FileManager* manager = nullptr;
    cJobThread jobs;
    std::unique_ptr<cCourseDB_Dynamic> courses;
    cCourseDB* previousCourses = nullptr;
    GeneratedCarDB cars;
    cCarModel::FrameStep savedStep = nullptr;
    std::unique_ptr<cCameraInterface> cameras;
    cCamera* viewer = nullptr;
    cGameSession session;
    cGameSession* previousSession = nullptr;
    cRace* race = nullptr;
    std::unique_ptr<Driver> drivers[2];
    PathProgram* programs[2] = {nullptr, nullptr}; // owned by the actors
    uint32_t clock = 0;
    std::function<void()> onDraw;
};

} // namespace

TEST_F(RaceNightGl, TheRaceDrawsTheCourseAndItsCountdownAndNoticeShowOverIt)
{
    // The player 4 points before the second checkpoint (299.5), the other car behind.
    ASSERT_NO_FATAL_FAILURE(makeRace(295.5f, 287.0f));
    ASSERT_TRUE(cEffTimeExtended::isLoaded()) << "the race loads the notice's texture";
    ASSERT_NE(cEffTimeExtended::pTex, nullptr);
    cCourseModel* course = race->getCourse()->getModel();
    ASSERT_NE(course->_pcoNormal, nullptr);
    _sSceneManager* frame = r().getPass(cRenderer::kSCENE_MANAGER_FRAME);

    // Before the ready nothing of the race is drawn.
    step();
    EXPECT_EQ(course->_pcoNormal->getDrawCounts().uQueued, 0u);
    EXPECT_TRUE(gltest::colourNear(gltest::readPixelTopLeft(128, 250), 0u, 0));

    // The ready: the race draws the course into the frame, the cars over it; the road shows
    // in front of the camera.
    ready(-3016);
    step();
    EXPECT_EQ(race->getState(), cRace::RACE_STATE_START_WAIT);
    EXPECT_GT(course->_pcoNormal->getDrawCounts().uQueued, 0u);
    EXPECT_GT(frame->getPacketNumber(), course->_pcoNormal->getDrawCounts().uQueued);
    const uint32_t road = gltest::readPixelTopLeft(128, 250);
    EXPECT_FALSE(gltest::colourNear(road, 0xFF000000u, 8)) << std::hex << road;
    // The warm-up draws the mirror once above the screen, then gives it back.
    step();
    EXPECT_TRUE(r().isEnableDrawBackMirror());
    _sViewport vp;
    r().getPass(cRenderer::kSCENE_MANAGER_BACKMIRROR)->getViewport(&vp);
    EXPECT_EQ(int32_t(vp.y), -int32_t(vp.height)) << "its own height above the top";
    step();
    EXPECT_FALSE(r().isEnableDrawBackMirror());
    r().getPass(cRenderer::kSCENE_MANAGER_BACKMIRROR)->getViewport(&vp);
    EXPECT_EQ(vp.y, r().getBackMirrorDefaultViewport().y);

    // Digit 3 (its cell red) from the first frame of the second -3; full after 7 frames.
    for (int i = 0; i < 6; ++i)
        step();
    uint32_t c = gltest::readPixelTopLeft(128, 128);
    EXPECT_EQ(dominant(c), 0) << std::hex << c;
    EXPECT_GT((c >> 16) & 0xFF, 180u) << std::hex << c;
    // Digit 2 (green) a second later; the 3 faded out behind it.
    jumpTo(-1990);
    for (int i = 0; i < 7; ++i)
        step();
    c = gltest::readPixelTopLeft(128, 128);
    EXPECT_EQ(dominant(c), 1) << std::hex << c;
    // The go (white) at race time 0.
    jumpTo(0);
    step();
    EXPECT_EQ(race->getState(), cRace::RACE_STATE_RACE);
    for (int i = 0; i < 6; ++i)
        step();
    c = gltest::readPixelTopLeft(128, 128);
    EXPECT_EQ(dominant(c), 3) << std::hex << c;

    // Let the go fade (61 ticks), then the player passes the checkpoint: the notice stands 256
    // pixels down, at this window's bottom edge.
    programs[0]->step = 0.0f;
    for (int i = 0; i < 56; ++i)
        step(false);
    step();
    const uint32_t before = gltest::readPixelTopLeft(128, 250);
    programs[0]->step = 1.0f;
    bool passed = false;
    for (int i = 0; i < 8 && !passed; ++i) {
        step();
        passed = race->getProgress(0)->nCheckpoint > 0;
    }
    ASSERT_TRUE(passed) << "the player's car passes the second checkpoint";
    programs[0]->step = 0.0f;
    // Red the notice's part of the texture, added over the road, the flash's blue over it; no
    // green, which an untextured (white) notice would add.
    const uint32_t notice = gltest::readPixelTopLeft(128, 250);
    EXPECT_GT((notice >> 16) & 0xFF, ((before >> 16) & 0xFF) + 64) << std::hex << notice << " over " << before;
    EXPECT_LT(2 * (((notice >> 8) & 0xFF) - ((before >> 8) & 0xFF)), ((notice >> 16) & 0xFF) - ((before >> 16) & 0xFF))
        << std::hex << notice << " over " << before;
    session.destroyRace();
    race = nullptr;
    EXPECT_FALSE(cEffTimeExtended::isLoaded()) << "the race's end unloads it";
}

namespace {

// The navigation map the HUD would make, recorded: the course model makes one, the race shows it.
struct NavimapLog
{
    int created = 0;
    std::vector<std::pair<int, bool>> shown; // (tick, visible)
    int tick = 0;
};
NavimapLog* s_navimap = nullptr;

class NavimapHooks
{
public:
    explicit NavimapHooks(NavimapLog& log) : _saved(g_navimapHooks)
    {
        s_navimap = &log;
        g_navimapHooks = {};
        g_navimapHooks.pCreate = [](const char*) {
            ++s_navimap->created;
            return reinterpret_cast<cNavimap*>(s_navimap);
        };
        g_navimapHooks.pSetVisible = [](cNavimap* map, bool on) {
            EXPECT_EQ(map, reinterpret_cast<cNavimap*>(s_navimap));
            s_navimap->shown.emplace_back(s_navimap->tick, on);
        };
        g_navimapHooks.pDelete = [](cNavimap*) {};
    }
    ~NavimapHooks()
    {
        g_navimapHooks = _saved;
        s_navimap = nullptr;
    }
    NavimapHooks(const NavimapHooks&) = delete;
    NavimapHooks& operator=(const NavimapHooks&) = delete;

private:
    cNavimapHooks _saved;
};

} // namespace

TEST_F(RaceNightGl, EveryTickOfTheStartWaitShowsTheNavigationMap)
{
    NavimapLog log;
    NavimapHooks hooks(log);
    ASSERT_NO_FATAL_FAILURE(makeRace(200.0f, 192.0f, true));
    ASSERT_EQ(log.created, 1) << "the course model makes the map";
    EXPECT_TRUE(log.shown.empty()) << "not shown while the cars are built";
    // The ready's tick (state 2) leaves it; each tick of state 3 shows it, before the countdown's
    // own steps; the race's ticks do not touch it again.
    ready(-3016);
    std::vector<std::pair<int, bool>> expected;
    for (log.tick = 0; log.tick < 400 && race->getState() != cRace::RACE_STATE_RACE; ++log.tick) {
        if (race->getState() == cRace::RACE_STATE_START_WAIT)
            expected.emplace_back(log.tick, true);
        step(false);
    }
    ASSERT_EQ(race->getState(), cRace::RACE_STATE_RACE);
    EXPECT_GE(expected.size(), size_t(3000 / 16)) << "three seconds of countdown";
    for (int i = 0; i < 5; ++i, ++log.tick)
        step(false);
    EXPECT_EQ(log.shown, expected);
}

TEST_F(RaceNightGl, MirrorAndShadowChoicesFollowTheViewerAndReachTheMirrorAndTheShadowMaps)
{
    // The other car 8 points (16 m) behind the player: in the mirror, near along the path.
    ASSERT_NO_FATAL_FAILURE(makeRace(200.0f, 192.0f));
    ready(-100000);
    for (int i = 0; i < 3; ++i)
        step(); // the ready, then the warm-up
    ASSERT_EQ(race->getState(), cRace::RACE_STATE_START_WAIT);
    ASSERT_FALSE(r().isEnableDrawBackMirror());
    // What the cars queue into their shadow maps (slot k's is map k at night).
    ASSERT_EQ(model(0).getShadowMapIndex(), 0);
    ASSERT_EQ(model(1).getShadowMapIndex(), 1);
    uint32_t cast[2] = {0, 0};
    onDraw = [&] {
        for (uint32_t k = 0; k < 2; ++k)
            cast[k] = r().getPass(cRenderer::kSCENE_MANAGER_SHADOWMAP_0 + k)->getPacketNumber();
    };

    // Without the mirror: the cars within 70 units of the near plane cast; the player's car
    // also draws its specular map; the nearest car to the eye draws first.
    step();
    EXPECT_TRUE(model(0).enableDrawShadow);
    EXPECT_TRUE(model(0).enableDrawSpecularMap);
    EXPECT_FALSE(model(1).enableDrawShadow) << "behind the camera";
    EXPECT_FALSE(model(0).isEnableDrawBackMirrorModel());
    EXPECT_FALSE(model(1).isEnableDrawBackMirrorModel());
    EXPECT_EQ(model(0).drawingPriority, 1);
    EXPECT_EQ(model(1).drawingPriority, 0);
    EXPECT_TRUE(r().isEnableDrawSpecularMap(0));
    EXPECT_FALSE(r().isEnableDrawSpecularMap(1));
    EXPECT_GT(cast[0], 0u);
    EXPECT_GT(castTexels(0), 0u) << "the player's shadow lands in its map";
    const uint32_t mirrorOff = gltest::readPixel(180, 230);

    // The mirror on, as the sequences switch it for the driver's view: the player's car casts
    // nothing, the other one near along the path does and draws its specular map; only the
    // other car has a mirror model.
    r().setEnableDrawBackMirror(true);
    step();
    step();
    EXPECT_FALSE(model(0).enableDrawShadow);
    EXPECT_EQ(cast[0], 0u);
    EXPECT_EQ(castTexels(0), 0u);
    EXPECT_TRUE(model(1).enableDrawShadow) << "8 points from the camera";
    EXPECT_TRUE(model(1).enableDrawSpecularMap);
    EXPECT_FALSE(model(0).isEnableDrawBackMirrorModel());
    EXPECT_TRUE(model(1).isEnableDrawBackMirrorModel());
    EXPECT_TRUE(r().isEnableDrawSpecularMap(0)) << "slot 1's flag with two cars";
    // The mirror camera looks back and a little down from the player's car, at the other car.
    const _sCamera* mirror = r().getBackMirrorCamera();
    const _sVector3d P = actor(0).carState.position;
    EXPECT_NEAR(mirror->vEye.x, P.x, 1e-4f);
    EXPECT_NEAR(mirror->vEye.y, P.y + 0.7f, 1e-4f);
    _sSerial::_sMatrix44 viewProjection;
    viewProjection.setMul(mirror->mProjection, mirror->mView);
    const _sVector3d Q = actor(1).carState.position;
    const _sSerial::_sVector4d clip = viewProjection.transform({Q.x, Q.y + 0.5f, Q.z, 1.0f});
    ASSERT_GT(clip.w, 0.0f) << "the other car lies behind the player";
    ASSERT_LT(std::fabs(clip.x / clip.w), 1.0f);
    ASSERT_LT(std::fabs(clip.y / clip.w), 1.0f);
    // The mirror's rectangle (top-left origin on the 962 x 768 after-effect buffer, spread over
    // the window) shows the other car where the mirror camera projects it, and not without it.
    _sViewport vp;
    r().getPass(cRenderer::kSCENE_MANAGER_BACKMIRROR)->getViewport(&vp);
    const float bx = float(vp.x) + (clip.x / clip.w + 1.0f) * 0.5f * float(vp.width);
    const float by = float(vp.y) + (1.0f - clip.y / clip.w) * 0.5f * float(vp.height);
    const int px = int(bx * float(gltest::kWindowWidth) / 962.0f);
    const int py = int((768.0f - by) * float(gltest::kWindowHeight) / 768.0f);
    const uint32_t withCar = gltest::readPixel(px, py);
    actor(1).modelHidden = 1;
    step();
    step();
    const uint32_t withoutCar = gltest::readPixel(px, py);
    actor(1).modelHidden = 0;
    EXPECT_FALSE(gltest::colourNear(withCar, withoutCar, 4))
        << std::hex << withCar << " " << withoutCar << " at " << std::dec << px << ", " << py;
    EXPECT_FALSE(gltest::colourNear(gltest::readPixel(180, 230), mirrorOff, 2)) << "the mirror drew";

    // The other car 12 points ahead, in view: it casts into its map. 40 points ahead, far along
    // the path: no shadow, no specular map, though still in view.
    programs[1]->pathPos = 212.0f;
    step();
    step();
    EXPECT_TRUE(model(1).enableDrawShadow);
    EXPECT_GT(cast[1], 0u);
    EXPECT_GT(castTexels(1), 0u) << "the other car's shadow lands in its map";
    EXPECT_EQ(model(0).drawingPriority, 1);
    programs[1]->pathPos = 240.0f;
    step();
    step();
    EXPECT_FALSE(model(1).enableDrawShadow);
    EXPECT_FALSE(model(1).enableDrawSpecularMap);
    EXPECT_FALSE(r().isEnableDrawSpecularMap(0));
    EXPECT_EQ(cast[1], 0u);
    EXPECT_EQ(castTexels(1), 0u);
    EXPECT_TRUE(model(1).isEnableDrawBackMirrorModel()) << "the mirror models do not depend on distance";

    // Without the mirror the frustum cut at 70 units decides: 12 points ahead casts, 40 do not.
    r().setEnableDrawBackMirror(false);
    step();
    EXPECT_FALSE(model(1).enableDrawShadow) << "beyond 70 units of the near plane";
    EXPECT_FALSE(model(1).isEnableDrawBackMirrorModel());
    programs[1]->pathPos = 212.0f;
    step();
    step();
    EXPECT_TRUE(model(1).enableDrawShadow);
    EXPECT_GT(cast[1], 0u);
    EXPECT_GT(castTexels(1), 0u);
    onDraw = nullptr;
}

TEST_F(RaceNightGl, TheMirrorPassDrawsWithTheBlendersEndParameters)
{
    ASSERT_NO_FATAL_FAILURE(makeRace(200.0f, 192.0f));
    cCourseModel* course = race->getCourse()->getModel();
    ASSERT_TRUE(course->isEnableShaderParamBlender());
    const cShaderParamBlender* blender =
        course->getShaderParamBlenderInstance(course->getCurrentShaderParamBlender());
    ASSERT_NE(blender, nullptr);
    ready(-100000);
    for (int i = 0; i < 3; ++i)
        step(); // the ready, then the warm-up
    r().setEnableDrawBackMirror(true);
    // Probes after the opaque packets of the mirror and of the frame.
    Probe inMirror, inFrame;
    inMirror.blender = inFrame.blender = blender;
    onDraw = [&] {
        _sSceneManager* mirror = r().getPass(cRenderer::kSCENE_MANAGER_BACKMIRROR);
        ASSERT_TRUE(mirror->isBeginPacketList());
        bool begin = false, end = false;
        for (uint32_t i = 0; i < mirror->getPacketNumber(); ++i) {
            begin |= mirror->getPacketList()[i]->pCallback == &cRace::_onBeginDrawBackMirror;
            end |= mirror->getPacketList()[i]->pCallback == &cRace::_onEndDrawBackMirror;
        }
        EXPECT_TRUE(begin && end) << "the race's callbacks around the mirror's packets";
        mirror->addCallBack(_sSceneManager::kCALLBACK_AFTER_OPAQUE, &Probe::record, &inMirror);
        r().getPass(cRenderer::kSCENE_MANAGER_FRAME)
            ->addCallBack(_sSceneManager::kCALLBACK_AFTER_OPAQUE, &Probe::record, &inFrame);
    };
    // The headlamps fade in: the blender follows their opacity, the screen's brightness too.
    for (int i = 0; i < 3; ++i)
        step();
    onDraw = nullptr;
    ASSERT_EQ(inMirror.calls, 3);
    ASSERT_EQ(inFrame.calls, 3);
    const float o = model(0).getHeadLightOpacity();
    EXPECT_GT(o, 0.0f);
    EXPECT_EQ(r().getScreenBrightness(), uint8_t(int((o * 0.5f + 0.5f) * 255.0f) & 255));
    cShaderParamBlender::ShaderSetting current, end;
    blender->getCurrentSetting(current);
    blender->getEndSetting(end);
    ASSERT_FALSE(current.course.v3SunColor == end.course.v3SunColor) << "the slots differ";
    // The mirror drew with the end's, the frame with the current blend.
    EXPECT_TRUE(inMirror.seen.v3SunColor == end.course.v3SunColor);
    EXPECT_TRUE(inFrame.seen.v3SunColor == current.course.v3SunColor);
    // The scattering vector turned over in the mirror and back after it.
    EXPECT_NEAR(inMirror.scattering.x, -inFrame.scattering.x, 1e-6f);
    EXPECT_NEAR(inMirror.scattering.y, -inFrame.scattering.y, 1e-6f);
    EXPECT_NEAR(inMirror.scattering.z, -inFrame.scattering.z, 1e-6f);
    const _sVector3d after = r().getLightScatteringLightVector();
    EXPECT_NEAR(after.y, inFrame.scattering.y, 1e-6f);
    // From the player's car: its heading, lowered by 0.1.
    const _sSerial::_sMatrix34& R = model(0).carMatrix;
    const _sVector3d v = _sVector3d(-R.m[2][0], R.m[2][1] - 0.1f, R.m[2][2]).normalized();
    EXPECT_NEAR(after.x, v.x, 1e-5f);
    EXPECT_NEAR(after.y, v.y, 1e-5f);
    EXPECT_NEAR(after.z, v.z, 1e-5f);
    r().setEnableDrawBackMirror(false);
}

TEST_F(RaceNightGl, TheShadowLightsRelaxTowardTheStreetLampsByATenthAFrame)
{
    // The player 4 points before the lamp on point 300; the other car 30 points (60 m) behind,
    // beyond the reach of its headlights' effect on the player, by the lamp on 280.
    ASSERT_NO_FATAL_FAILURE(makeRace(296.0f, 266.0f));
    const cCourse* course = race->getCourse();
    const cPathUtil* centre = course->getCenterPath();
    ready(-100000);
    for (int i = 0; i < 3; ++i)
        step(); // the ready, then the warm-up
    for (uint8_t j = 0; j < 2; ++j)
        r().setShadowMapLightVector(j, {0.0f, -1.0f, 0.0f});
    // The target of each car from its nearest lamp alone.
    const auto target = [&](int slot) {
        const _sVector3d P = model(slot).carMatrix.getTranslation();
        const float pos = actor(slot).pathPosition;
        const cCourseLight::Light* light =
            course->getLight()->getNearestLight((unsigned long)(pos), false, (unsigned long)centre->pointCount);
        EXPECT_NE(light, nullptr);
        if (light == nullptr)
            return _sVector3d(0.0f, -1.0f, 0.0f);
        const float dist = std::fabs(float(light->ulPathPoint) - pos);
        float a = 1.0f - dist / light->fDirectionRange;
        const float b = a > 0.0f ? 1.0f - a : 1.0f;
        a = std::max(a, 0.0f);
        const _sVector3d S = centre->getPoint(long(light->ulPathPoint)) + light->vOffset;
        const _sVector3d D = (P - S).normalized();
        const float c = a * light->fDirectionBlend;
        return _sVector3d(0.0f, -1.0f, 0.0f) * b + (D * (1.0f - c) + light->vDirection * c) * a;
    };
    // The darkness of each car's projected shadow: its pass's background alpha, 84 % of the
    // last one plus 16 % of the lamp's weight.
    const auto darkness = [&](int slot) {
        const float pos = actor(slot).pathPosition;
        const cCourseLight::Light* light =
            course->getLight()->getNearestLight((unsigned long)(pos), false, (unsigned long)centre->pointCount);
        const float dist = light != nullptr ? std::fabs(float(light->ulPathPoint) - pos) : 1e9f;
        return light != nullptr ? std::max(0.0f, 1.0f - dist / light->fIntensityRange) : 0.0f;
    };
    const auto alphaOf = [&](int slot) {
        return r().getPass(cRenderer::kSCENE_MANAGER_PROJECTIVESHADOWMAP_0 + model(slot).getShadowMapIndex())
            ->getBackgroundColor()
            .getA();
    };
    std::vector<float> angles[2];
    for (int frame = 0; frame < 6; ++frame) {
        const _sVector3d prev[2] = {r().getShadowMapLightVector(0), r().getShadowMapLightVector(1)};
        const uint8_t alpha[2] = {alphaOf(0), alphaOf(1)};
        step();
        for (int j = 0; j < 2; ++j) {
            SCOPED_TRACE(testing::Message() << "frame " << frame << ", car " << j);
            const _sVector3d T = target(j);
            EXPECT_GT(angleBetween(T, {0.0f, -1.0f, 0.0f}), 0.1f) << "the lamp turns the light";
            const _sVector3d want = (prev[j] * 0.9f + T * 0.1f).normalized();
            const _sVector3d got = r().getShadowMapLightVector(uint8_t(j));
            EXPECT_NEAR(got.x, want.x, 1e-5f);
            EXPECT_NEAR(got.y, want.y, 1e-5f);
            EXPECT_NEAR(got.z, want.z, 1e-5f);
            angles[j].push_back(angleBetween(got, T));
            const float w = darkness(j);
            EXPECT_GT(w, 0.5f) << "near its lamp";
            EXPECT_EQ(int(alphaOf(j)), int(255.0f * (float(alpha[j]) * 0.84f / 255.0f + 0.16f * w)));
        }
    }
    for (int j = 0; j < 2; ++j)
        for (size_t k = 1; k < angles[j].size(); ++k)
            EXPECT_LT(angles[j][k], angles[j][k - 1]) << "car " << j << " nearer its target each frame";
    // The same rule as the race's for the other car's headlights, which reach the player at
    // 60 m no more: the player's target is its lamp's alone.
    const race_light::sTarget t = race_light::target(
        model(0).carMatrix.getTranslation(), actor(0).pathPosition, nullptr, _sVector3d(), true, model(1).carMatrix);
    EXPECT_NEAR(t.direction.y, -1.0f, 1e-6f);
    EXPECT_EQ(t.darkness, 0.0f);
}
