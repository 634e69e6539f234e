#pragma once
// The GL race rig: a race of two generated cars (tools/scenegen's car folder, built through the
// installed participant hooks) on the generated mountain road (tools/gamedbgen's small set,
// tools/coursegen's KIRIMI with its scenery, trees, lights and map), driven by path programs through
// the race's states and drawn through the renderer's whole frame on Xvfb. A fixture derives from
// RaceGlRig, chooses day or night and dry or wet in its constructor (the fields `night` and
// `wet`), and may write data files of its own into the rig's data folder (s_extraData, set before
// the suite starts).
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
#include "engine/render/gl/sSceneState.h"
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
#include "tools/coursegen/CourseScenery.h"
#include "tools/coursegen/CourseTrees.h"
#include "tools/gamedbgen/GameDbGen.h"
#include "tools/scenegen/CarSceneGen.h"
#include "tools/scenegen/SceneGen.h"


namespace race_gl {

using _sSerial::_sVector3d;

constexpr unsigned long kNIGHT = 1ul << 20;
constexpr unsigned long kWET = 1ul << 24;

// Course index 0, forward, the time of day in bits 20-23 and the weather in bits 24-27.
inline unsigned long courseCode(bool night, bool wet)
{
    return (night ? kNIGHT : 0ul) | (wet ? kWET : 0ul);
}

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
            color.name = color.materialStem = name;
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

inline uint32_t g_frameStep = 16;
inline uint32_t frameStep() { return g_frameStep; }

struct RigSuite
{
    _sSceneManager engine;
    _sCamera camera;
    cRenderer renderer;
    bool made = false;
    std::string previous, root, failure;
};
inline RigSuite* s_rig = nullptr;

class RaceGlRig : public ::testing::Test
{
public:
    // More data for the rig's folder, written in it (the working directory) after the rig's own:
    // false with `why` set stops the suite.
    typedef bool (*ExtraData)(const gamedbgen::Model& model, std::string& why);
    static inline ExtraData s_extraData = nullptr;
    // The window's size for the suite, set before it starts (the drawing tests' window by
    // default): a fixture that reads the 2D screen's 800 x 600 plane one to one asks for that.
    static inline uint32_t s_windowWidth = gltest::kWindowWidth;
    static inline uint32_t s_windowHeight = gltest::kWindowHeight;
    // The game's shaped cars (scenegen::CarFolder::shaped) instead of the tests' quads.
    static inline bool s_shapedCars = false;
    // The game's course data instead of the small set's: the full set's records and course
    // files, and the first course's scenery as the data command writes it (its road, lamps,
    // hills, skies, trees and spectators with their visibility tables).
    static inline bool s_gameScenery = false;

protected:
    static void SetUpTestSuite()
    {
        gltest::SuiteShaders::startSuite();
        resizeWindow(s_windowWidth, s_windowHeight);
        s_lender = new gltest::SuiteShaders();
        s_lender->lend();
        s_rig = new RigSuite();
        _sCamera& c = s_rig->camera;
        c.vEye = {0, 2, 10};
        c.vTarget = {0, 0, 0};
        c.vUp = {0, 1, 0};
        c.setLookAt();
        c.setPerspective(0.8f, 962.0f / 768.0f, 1.0f, 1000.0f);
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd) == nullptr)
            return;
        s_rig->previous = cwd;
        if (chdir(RC_RENDER_DATA) != 0)
            return;
        cRenderer::_pInstance = &s_rig->renderer;
        const bool made = s_rig->renderer.initialize(&s_rig->engine, &s_rig->camera);
        if (chdir(cwd) != 0 || !made) {
            s_rig->failure = "the renderer";
            return;
        }
        char folder[] = "/tmp/race_gl_XXXXXX";
        if (mkdtemp(folder) == nullptr)
            return;
        s_rig->root = folder;
        s_rig->made = writeData();
    }
    // The data folder: shaders, the course records, course files, scenery, trees and maps, the car
    // folder and the effect files.
    static bool writeData()
    {
        std::string& why = s_rig->failure;
        if (chdir(s_rig->root.c_str()) != 0 || mkdir("data", 0755) != 0
            || symlink((std::string(RC_RENDER_DATA) + "/data/Shader").c_str(), "data/Shader") != 0) {
            why = "the data folder";
            return false;
        }
        const gamedbgen::Model model = gamedbgen::makeModel(s_gameScenery ? gamedbgen::SetSize::Full
                                                                          : gamedbgen::SetSize::Small);
        std::string error;
        for (const gamedbgen::File& file : gamedbgen::textFiles(model))
            if (file.path == "COURSE/COURSE_DATA.ini" && !coursegen::writeWhole("data/" + file.path, file.bytes, &error)) {
                why = error;
                return false;
            }
        if (!coursegen::writeCourseFiles(model, "data", &error)
            || !coursegen::writeCourseMaps(model, "data", &error)) {
            why = error;
            return false;
        }
        if (s_gameScenery) {
            const std::vector<coursegen::NamedBytes> scenery =
                coursegen::courseSceneryFiles(model.courses[0]);
            if (scenery.empty()) {
                why = "the first course's scenery";
                return false;
            }
            for (const coursegen::NamedBytes& file : scenery)
                if (!coursegen::writeWhole("data/" + file.name, file.bytes, &error)) {
                    why = error;
                    return false;
                }
        } else {
            const coursegen::Course kirimi = coursegen::buildCourse(model.courses[0]);
            if (!coursegen::writeCourseObjects(kirimi, "KIRIMI", "data", &error)
                || !coursegen::writeCourseTrees(kirimi, "KIRIMI", "data", &error)) {
                why = error;
                return false;
            }
            if (!writeTreeTables(kirimi)) {
                why = "the tree tables";
                return false;
            }
        }
        scenegen::CarFolder folder;
        folder.shaped = s_shapedCars;
        if (!scenegen::writeCarFolder(s_rig->root + "/", folder)) {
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
        return s_extraData == nullptr || s_extraData(model, why);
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
        if (!s_rig->previous.empty()) {
            EXPECT_EQ(chdir(s_rig->previous.c_str()), 0);
        }
        if (!s_rig->root.empty()) {
            EXPECT_EQ(std::system(("rm -rf " + s_rig->root).c_str()), 0);
        }
        s_rig->renderer.terminate();
        cRenderer::_pInstance = nullptr;
        s_rig->engine.terminate();
        delete s_rig;
        s_rig = nullptr;
        s_lender->giveBack();
        delete s_lender;
        s_lender = nullptr;
        gltest::SuiteShaders::endSuite();
        resizeWindow(gltest::kWindowWidth, gltest::kWindowHeight);
    }
    static inline gltest::SuiteShaders* s_lender = nullptr;

    // The window, the system's size and the window's frame-buffer record (which the renderer
    // sizes its passes on the window by); the GL side takes a new size at the next swap.
    static void resizeWindow(uint32_t width, uint32_t height)
    {
        if (width == _sSystem::ulWindowSizeX && height == _sSystem::ulWindowSizeY)
            return;
        gltest::resizeWindow(width, height);
        _sSystem::ulWindowSizeX = width;
        _sSystem::ulWindowSizeY = height;
        if (_sSceneFrameBuffer* primary = _sSceneState::_pPrimaryFrameBuffer) {
            primary->param.ulWidth = width;
            primary->param.ulHeight = height;
        }
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_rig->made) << "not made: " << s_rig->failure;
        cRenderer::_pInstance = &s_rig->renderer;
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
        cCarDB::_pInstance = carDB != nullptr ? carDB : &cars;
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
        _sSystem::ulWindowSizeX = s_windowWidth;
        _sSystem::ulWindowSizeY = s_windowHeight;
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
        s_rig->renderer.setEnableDrawBackMirror(false);
        s_rig->renderer.resetBackMirrorViewport();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "drawing left a GL error";
        _sRender::setRenderTarget(nullptr, true, true);
    }

    cRenderer& r() { return s_rig->renderer; }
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

    // The session's race on the mountain road (by night or day, wet or dry as the fixture's
    // fields say), its course model created over frames, two
    // cars at the given path positions (slot 0 the player's) built over frames of state 0.
    void makeRace(float playerAt, float otherAt, bool navimap = false)
    {
        const unsigned long code = courseCode(night, wet); // course index 0, forward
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
            drivers[slot]->spec.carId = carIds[slot];
            // As a card's car starts: its record's set-up, in the fixture's colour.
            if (const cCarData* car = ownSetUps ? cCarDB::_pInstance->getCar(carIds[slot]) : nullptr;
                car != nullptr && car->defaultSpec) {
                drivers[slot]->spec = *car->defaultSpec;
                drivers[slot]->spec.bodyColor = bodyColours[slot];
            }
            programs[slot] = makeProgram(slot);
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

    // The program of a car slot, owned by its actor; a fixture may script its own.
    virtual PathProgram* makeProgram(int /*slot*/) { return new PathProgram(); }

    // The chase view: the main channel's camera 6 m behind and 2.5 m above the player's car,
    // looking 10 m ahead of it; a fixture may place it otherwise.
    virtual void chase()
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
        if (onUpdate)
            onUpdate();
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
        // The engine's frame count, as its frame wait advances it: what runs every other frame
        // or retires after frames reads it.
        ++_sSystem::ulCount;
    }

    // Hides the course's models or shows them again: the road and roadside sets, the hills, the
    // trees and spectators and the sky.
    void showCourse(bool on)
    {
        cCourseModel* course = race->getCourse()->getModel();
        course->setDrawFlagCourse(on, on, on);
        course->setDrawFlagMountain(on);
        course->setDrawFlagTrees(on, on, on);
        course->setDrawFlagGallery(on);
        if (!on && hiddenSky == nullptr) {
            hiddenSky = course->_pcoDetailedSky;
            course->_pcoDetailedSky = nullptr;
        } else if (on && hiddenSky != nullptr) {
            course->_pcoDetailedSky = hiddenSky;
            hiddenSky = nullptr;
        }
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

    bool night = true;
    bool wet = false;
    ostrel::FileManager* manager = nullptr;
    cJobThread jobs;
    std::unique_ptr<cCourseDB_Dynamic> courses;
    cCourseDB* previousCourses = nullptr;
    GeneratedCarDB cars;
    // A fixture's own car database instead (set in its constructor), the two slots' cars and,
    // with ownSetUps, their records' set-ups in the colours given.
    cCarDB* carDB = nullptr;
    uint16_t carIds[2] = {0x0000, 0x0000};
    bool ownSetUps = false;
    uint16_t bodyColours[2] = {0, 0};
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
    // The course's sky while showCourse hides it.
    cCourseObject* hiddenSky = nullptr;
    // Called in a drawn frame right after the race's update (the race's own emission point).
    std::function<void()> onUpdate;
};

} // namespace race_gl
