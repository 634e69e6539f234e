// The car selector drawn through an initialized renderer under Xvfb, on five generated cars
// with a paint of their own each: paging through them in four model slots shows each car once
// it is built, a car change cross-fades the window from the old car to the new one over 8
// frames (read back frame by frame against the two pictures), and a colour change's borer marks
// pass 11's stencil where the shown car's surface lies inside its box, so that the car being
// wiped away is drawn there and nowhere else, for as long as the box still reaches the body.
// The stand is the "Selector" course record's model set, one course object behind the car.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/cJobThread.h"
#include "carmodel/cache/cCarModelFactory.h"
#include "carmodel/model/cCarModel.h"
#include "carmodel/selector/cCarSelector.h"
#include "carmodel/spec/cCarSpec.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/sScene.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"
#include "filesystem/ostrel/FileManager.h"
#include "player/database/cCarDB.h"
#include "course/model/cCourseModel.h"
#include "player/database/cCourseDB.h"
#include "render/cRenderer.h"
#include "tests/carmodel/GeneratedCarDB.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/render/gl/RenderGlSupport.h"
#include "tools/coursegen/CourseObjects.h"
#include "tools/scenegen/CarSceneGen.h"

namespace car_selector_gl {

constexpr int kCARS = 5;
// Paint colour 0 of each car; colour 1 ("BLUE") is the same for every car.
constexpr uint32_t kPAINT[kCARS] = {0xFF20C020u, 0xFF602020u, 0xFFA040C0u, 0xFFE0C020u,
                                    0xFF4020C0u};
constexpr uint32_t kSECOND_PAINT = 0xFFC020C0u;

std::string prefixOf(int car)
{
    return "CARSEL" + std::to_string(car);
}
std::string paintNameOf(int car)
{
    return "PAINT" + std::to_string(car);
}

// Five generated cars in maker 0 (ids 0x0000 to 0x0004), each with its own first colour.
class SelectorCarDB : public carfoldertest::GeneratedCarDB
{
public:
    SelectorCarDB() : GeneratedCarDB(cars()) {}

private:
    static std::vector<cCarData> cars()
    {
        std::vector<cCarData> out;
        for (int i = 0; i < kCARS; ++i)
            out.push_back(carfoldertest::generatedCar(prefixOf(i), {paintNameOf(i), "BLUE"}));
        return out;
    }
};

class CarSelectorGl : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_suite = new rendergl::RendererSuite({0.0f, 0.0f, 4.0f}, {0.0f, 0.0f, 0.0f}, 0.8f, 1.0f,
                                              0.5f, 100.0f);
    }
    static void TearDownTestSuite()
    {
        delete s_suite;
        s_suite = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_suite->made);
        const std::filesystem::path root = folder.folder();
        const std::filesystem::path colours = root / "data/CAR/COLOR";
        for (int i = 0; i < kCARS; ++i) {
            scenegen::CarFolder car;
            car.prefix = prefixOf(i);
            car.colours[0] = kPAINT[i];
            car.colours[1] = kSECOND_PAINT;
            ASSERT_TRUE(scenegen::writeCarFolder(root.string(), car));
            // The folder writes its colours as "RED" and "BLUE": the first becomes this car's.
            std::filesystem::rename(colours / "RED.efo", colours / (paintNameOf(i) + ".efo"));
        }
        // The borer: a closed box of half-size 1 culling clockwise faces, as the wall it cuts.
        rendergl::QuadSpec box{"borer", {}, {}, 0xFFFFFFFFu, 0, 1.0f};
        scenegen::SceneSpec cube = rendergl::quadScene({box}, {0xFFFFFFFFu});
        cube.shapeLooks[0].cullMode = 0;
        cube.shapeLooks[0].quad = false;
        cube.shapeLooks[0].solidBox = true;
        cube.shapeLooks[0].boxHalf = 1.0f;
        const scenegen::Bytes bytes = scenegen::writeScene(cube);
        ASSERT_FALSE(bytes.empty());
        ASSERT_TRUE(scenegen::writeFile((root / "data/CAR/BoringCube.efo").string(), bytes));

        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        savedCwd = cwd;
        ASSERT_EQ(chdir(root.c_str()), 0);
        manager = ostrel::FileManager::create(nullptr, 1, nullptr);
        ASSERT_NE(manager, nullptr);
        cJobThread::_pInstance = &jobs;
        jobs.initialize(2);
        savedCount = _sSystem::ulCount;
        r().setCombinerFlag(0);
        r().setStretchCombinerFlag(0);
        // No car fog: the pictures are the lit paints.
        savedFog = r().getCarShader()->getFogScale();
        r().getCarShader()->setFogScale(0.0f);
    }
    void TearDown() override
    {
        r().setCombinerFlag(10);
        r().setStretchCombinerFlag(20);
        r().getCarShader()->setFogScale(savedFog);
        _sSystem::ulCount = savedCount;
        cJobThread::_pInstance = nullptr;
        ostrel::FileManager::destroy();
        if (!savedCwd.empty()) {
            EXPECT_EQ(chdir(savedCwd.c_str()), 0);
        }
        _sRender::initializeRenderStatus();
    }

    cRenderer& r() { return s_suite->rig.renderer; }

    // One game frame as the sequence runs the selector: requests, the changers, the update
    // between the renderer's update brackets, the draw between its draw brackets, execution.
    void frame(cCarSelector& selector, const std::function<void()>& changers)
    {
        ++_sSystem::ulCount;
        manager->execute();
        selector.pumpRequest();
        if (changers)
            changers();
        r().beginUpdate();
        selector.update(placement, release);
        r().endUpdate();
        r().beginDraw();
        selector.draw();
        r().endDraw();
        _sScene::execute();
        glFinish();
        _sRender::setRenderTarget(nullptr, true, true);
    }
    // Frames until `car` is shown; false when it never is.
    bool show(cCarSelector& selector, uint16_t car)
    {
        for (int i = 0; i < 3000; ++i) {
            frame(selector, [&] { selector.pumpCarChanger(car, car); });
            if (selector.current.model && selector.current.key == car)
                return true;
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return false;
    }
    // Frames until no fade or wipe runs, the outgoing car released.
    void settle(cCarSelector& selector)
    {
        for (int i = 0; i < 20 && (selector.fade > 0 || selector.wipe > 0 || selector.outgoing.model);
             ++i)
            frame(selector, nullptr);
    }
    std::vector<uint32_t> cached(const cCarSelector& selector) const
    {
        std::vector<uint32_t> keys;
        for (unsigned long i = 0; i < selector.pool->getSlotNumber(); ++i)
            if (const cCacheScheduler::Slot* s = selector.pool->getSlot(i))
                keys.push_back(s->key);
        std::sort(keys.begin(), keys.end());
        return keys;
    }
    // A point of the body clear of its smaller parts (lower left), and one of the background.
    static uint32_t body() { return gltest::readPixel(75, 75); }
    static uint32_t background() { return gltest::readPixel(4, 4); }
    // A point beside the car that the stand's box covers (left middle).
    static uint32_t standPoint() { return gltest::readPixel(36, 128); }

    static inline rendergl::RendererSuite* s_suite = nullptr;
    rendertest::TempFolder folder;
    std::string savedCwd;
    ostrel::FileManager* manager = nullptr;
    cJobThread jobs;
    SelectorCarDB db;
    uint32_t savedCount = 0;
    _sSerial::_sMatrix34 placement = _sSerial::_sMatrix34::unit;
    float savedFog = 0.0f;
    bool release = true; // whether the frames release the outgoing car once nothing runs
};

// The colour between two pictures at a cross-fade level: the old picture's share is level / 255.
uint32_t mix(uint32_t old, uint32_t shown, uint8_t level)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float a = float((old >> shift) & 0xFF), b = float((shown >> shift) & 0xFF);
        const float v = a * float(level) / 255.0f + b * (1.0f - float(level) / 255.0f);
        out |= uint32_t(std::lround(v)) << shift;
    }
    return out;
}

TEST_F(CarSelectorGl, PagesFadesAndWipesThroughTheRenderer)
{
    cCarSelector selector;
    selector.initialize(8, 4, true, "Selector");
    ASSERT_NE(selector.borerModel, nullptr) << "the generated borer cube";
    selector.setRenderingConfig();
    for (uint16_t car = 0; car < kCARS; ++car) {
        cCarSpec spec;
        spec.init();
        spec.carId = car;
        ASSERT_TRUE(selector.requestLoadResource(car, 0, &spec));
    }

    // Paging: each car is shown in its own paint once its fade is over; the fifth evicts the
    // car wanted least recently that is neither shown nor fading.
    const std::vector<std::vector<uint32_t>> cachedAfter = {
        {0}, {0, 1}, {0, 1, 2}, {0, 1, 2, 3}, {1, 2, 3, 4}};
    std::vector<uint32_t> pictures(kCARS);
    for (uint16_t car = 0; car < kCARS; ++car) {
        SCOPED_TRACE(car);
        ASSERT_TRUE(show(selector, car));
        EXPECT_EQ(cached(selector), cachedAfter[car]);
        // The fifth is requested while the fourth still fades in over the third.
        if (car == kCARS - 2)
            continue;
        settle(selector);
        EXPECT_EQ(selector.outgoing.model, nullptr);
        pictures[car] = body();
        EXPECT_FALSE(gltest::colourNear(pictures[car], background(), 8)) << "the car is drawn";
    }
    for (int a = 0; a < kCARS; ++a)
        for (int b = a + 1; b < kCARS; ++b)
            if (a != kCARS - 2 && b != kCARS - 2) {
                EXPECT_FALSE(gltest::colourNear(pictures[a], pictures[b], 8))
                    << "each car in its own paint: " << a << " " << b;
            }

    // The cross-fade from car 4 to car 2 (still cached), read back each frame: the old picture
    // weighs fade / 255.
    const uint32_t backgroundBefore = background();
    ASSERT_TRUE(show(selector, 2));
    std::vector<int> levels = {selector.fade};
    std::vector<uint32_t> seen;
    for (int i = 0; i < 9; ++i) {
        frame(selector, nullptr);
        levels.push_back(selector.fade);
        seen.push_back(body());
    }
    // The frame that made the change ran its update already (223); then 191 down to 0, then
    // the outgoing car is released.
    EXPECT_EQ(levels, (std::vector<int>{223, 191, 159, 127, 95, 63, 31, 0, 0, 0}));
    for (size_t i = 0; i < seen.size(); ++i) {
        const uint8_t level = uint8_t(levels[i + 1]);
        EXPECT_TRUE(gltest::colourNear(seen[i], mix(pictures[4], pictures[2], level), 4))
            << "frame " << i + 1 << " at level " << int(level);
    }
    EXPECT_EQ(selector.outgoing.model, nullptr);
    EXPECT_TRUE(gltest::colourNear(background(), backgroundBefore, 2)) << "pass 9's clear is gone";

    // The colour change: the colour model of car 2 is prepared, then the old paint is wiped.
    // The screen keeps the prepared model while the player chooses.
    release = false;
    const uint32_t colourKey = 2u | cCarSelector::kCOLOR_MODEL;
    for (int i = 0; i < 3000 && selector.outgoing.key != colourKey; ++i) {
        frame(selector, [&] { selector.pumpColorChanger(2, 2); });
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    ASSERT_EQ(selector.outgoing.key, colourKey);
    frame(selector, nullptr);
    const uint32_t oldPaint = body();
    EXPECT_TRUE(gltest::colourNear(oldPaint, pictures[2], 2)) << "the colour model waits unseen";
    ASSERT_TRUE(selector.setColor(2, 1));
    std::vector<int> wipes;
    std::vector<uint32_t> wiped;
    std::vector<uint32_t> outside;
    for (int i = 0; i < 17; ++i) {
        frame(selector, nullptr);
        wipes.push_back(selector.wipe);
        wiped.push_back(body());
        outside.push_back(background());
        EXPECT_FALSE(gltest::isEnabled(GL_STENCIL_TEST)) << "pass 11 ends with the test off";
    }
    EXPECT_EQ(wipes, (std::vector<int>{239, 223, 207, 191, 175, 159, 143, 127, 111, 95, 79, 63, 47,
                                       31, 15, 0, 0}));
    const uint32_t newPaint = wiped.back();
    EXPECT_FALSE(gltest::colourNear(newPaint, oldPaint, 8)) << "the second colour shows at the end";
    // The box of half-size 1 reaches 2.5 x (2 x wipe / 255 - 1) in front of the body's plane:
    // while that is positive the body lies inside it and shows the car wiped away (drawn in
    // pass 11 over the stencil mark); after, pass 11's car is kept out by the cleared mark
    // although it lies at the same depth.
    for (size_t i = 0; i < wipes.size(); ++i) {
        const bool inside = 2 * wipes[i] > 255;
        EXPECT_TRUE(gltest::colourNear(wiped[i], inside ? oldPaint : newPaint, 3))
            << "frame " << i + 1 << " at wipe " << wipes[i] << std::hex << " " << wiped[i];
        EXPECT_TRUE(gltest::colourNear(outside[i], backgroundBefore, 2))
            << "the background holds no mark, frame " << i + 1;
    }
    EXPECT_EQ(std::count_if(wipes.begin(), wipes.end(), [](int w) { return 2 * w > 255; }), 7);

    selector.resetRenderingConfig();
    selector.destroy();
    frame(selector, nullptr);
    EXPECT_TRUE(gltest::colourNear(body(), backgroundBefore, 2)) << "nothing drawn after destroy";
}

TEST_F(CarSelectorGl, TheStandIsMadeOverTheFramesAndDrawnUnderTheCar)
{
    // The stand's record names one object in its day-dry set: a box of half-size 1.5 whose
    // front face lies 0.5 behind the car's plane, wider than the car.
    constexpr uint32_t kSTAND = 0xFF3060A0u;
    const std::string file = "./data/COURSE/SELECTOR/ModelData.efo";
    const coursegen::CourseObject box{"stand", "bg", 0.0f, 0.0f, -2.0f, 1.5f, kSTAND, 0, 1};
    const scenegen::Bytes bytes = scenegen::writeScene(coursegen::objectScene("ModelData", {box}));
    std::filesystem::create_directories("data/COURSE/SELECTOR");
    ASSERT_TRUE(scenegen::writeFile(file, bytes));
    cCourseDB courses;
    cCourseData record;
    std::snprintf(record.sectionName, sizeof record.sectionName, "Selector");
    std::snprintf(record.modelSets[0].files[cCourseModel::kSLOT_MODEL], 128, "%s", file.c_str());
    courses.records.push_back(record);
    courses.count = 1;
    cCourseDB* savedCourses = cCourseDB::_pInstance;
    cCourseDB::_pInstance = &courses;

    cCarSelector selector;
    selector.initialize(8, 4, true, "Selector");
    ASSERT_NE(selector.stage, nullptr);
    EXPECT_EQ(selector.stage->_pCourseData, &courses.records[0]);
    EXPECT_FALSE(selector.stage->isCreated()) << "made by the frames";
    selector.setRenderingConfig();
    const uint32_t empty = background();
    // The selector's frames make the stand; it shows before any car does.
    int frames = 0;
    for (; frames < 3000 && !selector.stage->isPostLoaded(); ++frames) {
        frame(selector, nullptr);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    ASSERT_TRUE(selector.stage->isPostLoaded()) << frames << " frames";
    frame(selector, nullptr);
    const uint32_t standAlone = standPoint();
    EXPECT_FALSE(gltest::colourNear(standAlone, empty, 8)) << "the stand is drawn";
    const uint32_t standBehindCar = body();
    EXPECT_FALSE(gltest::colourNear(standBehindCar, empty, 8)) << "the box reaches behind the car";
    EXPECT_TRUE(gltest::colourNear(background(), empty, 2)) << "beyond the stand";

    cCarSpec spec;
    spec.init();
    spec.carId = 1;
    ASSERT_TRUE(selector.requestLoadResource(1, 0, &spec));
    ASSERT_TRUE(show(selector, 1));
    settle(selector);
    const uint32_t car = body();
    EXPECT_FALSE(gltest::colourNear(car, standBehindCar, 8)) << "the car stands in front of the stand";
    EXPECT_TRUE(gltest::colourNear(standPoint(), standAlone, 2)) << "the stand around the car";
    // The same frame without the stand: the car's picture is unchanged where it stands.
    cCourseModel* stand = selector.stage;
    selector.stage = nullptr;
    frame(selector, nullptr);
    EXPECT_TRUE(gltest::colourNear(body(), car, 2));
    EXPECT_TRUE(gltest::colourNear(standPoint(), empty, 2)) << "no stand: the cleared background";
    selector.stage = stand;
    frame(selector, nullptr);
    EXPECT_TRUE(gltest::colourNear(standPoint(), standAlone, 2));

    selector.resetRenderingConfig();
    selector.destroy();
    EXPECT_EQ(selector.stage, nullptr);
    frame(selector, nullptr);
    EXPECT_TRUE(gltest::colourNear(standPoint(), empty, 2)) << "destroyed with the selector";
    cCourseDB::_pInstance = savedCourses;
}

} // namespace car_selector_gl
