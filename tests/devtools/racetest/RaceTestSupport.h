#pragma once
// The race and camera tests headless: the tool world (stepped frame clock, sequence manager, UI
// input, main camera channel, port 1), the race frame installed, a course database of the test's
// own (a straight road of 200 points, 2 m apart, its light file in a temporary folder), a car
// database of one car with distinct wheel geometry, a headless renderer, and the development
// mouse scripted through the pointer query.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "car/cActor.h"
#include "cabinet/sInterface.h"
#include "engine/system/sSystem.h"
#include "player/cGameSession.h"
#include "player/database/cCarDB.h"
#include "race/RaceFrame.h"
#include "race/camera/cCameraInterface.h"
#include "render/cRenderer.h"
#include "tests/course/CourseRecords.h"
#include "tests/devtools/DevToolWorld.h"

namespace racetest {

// One maker, one car: half tracks 0.8 front and 0.7 rear, axles 1.3 front and 1.2 rear.
class OneCarDB : public cCarDB
{
public:
    OneCarDB()
    {
        makers.resize(1);
        cCarData car;
        car.name = car.prefix = "TESTCAR";
        const float geometry[14] = {0.8f, 0.7f, 1.3f, 1.2f, 0.9f, 0.9f, 2.1f, 2.0f,
                                    0.3f, 0.3f, 0.1f, 0.1f, 0.1f, 0.1f};
        for (int i = 0; i < 14; ++i)
            car.parameters[i] = geometry[i];
        makers[0].cars.push_back(std::move(car));
        makerCount = 1;
        carTotal = 1;
    }
    int prepare() override { return 0; }
};

class World : public devtest::ToolWorld
{
protected:
    static constexpr int kPOINTS = 200;

    void SetUp() override
    {
        devtest::ToolWorld::SetUp();
        installRaceFrame();
        previousSession = cGameSession::_pInstance;
        previousCars = cCarDB::_pInstance;
        cCarDB::_pInstance = &cars;
        previousRenderer = cRenderer::_pInstance;
        cRenderer::_pInstance = &renderer;
        folder = std::filesystem::temp_directory_path() / ("race_test_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        lightFile = (folder / "lights.bin").string();
        index = courses.add("RACE", course_records::straight(kPOINTS), {10.0f, 110.0f});
        course_records::setName(courses.at(index).lightSetting, lightFile);
        std::snprintf(courses.at(index).modelSets[0].files[0], 128, "%s", "model.efo");
        _sSystem::g_isUse_Mouse = true;
        s_x = s_y = 0;
        _sInterface::setPointerQuery(&World::pointer);
    }
    void TearDown() override
    {
        devtest::ToolWorld::TearDown();
        _sInterface::setPointerQuery(nullptr);
        _sSystem::g_isUse_Mouse = false;
        _sSystem::g_ucX11ButtonTrgList[0] = 0;
        EXPECT_EQ(cGameSession::_pInstance, previousSession) << "the tool left its session";
        cGameSession::_pInstance = previousSession;
        cRenderer::_pInstance = previousRenderer;
        cCarDB::_pInstance = previousCars;
        uninstallRaceFrame();
        std::filesystem::remove_all(folder);
    }

    // A frame with the camera channels' update, as the program's frame runs them.
    void step(uint32_t trigger = 0)
    {
        frame(trigger);
        cCameraInterface::updateInstance(false);
    }
    void key(unsigned keysym)
    {
        _sSystem::g_ucX11KeyTrgList[keysym] = 1;
        step();
        _sSystem::g_ucX11KeyTrgList[keysym] = 0;
        step();
    }
    // A press and release of the left button on a control's point (dx, dy from its corner).
    template <class Control>
    void click(Control* control, float dx = 4.0f, float dy = 4.0f)
    {
        ASSERT_NE(control, nullptr);
        float x = 0, y = 0;
        control->getScreenPosition(x, y);
        long ox = 0, oy = 0;
        control->getPositionOffset(ox, oy);
        s_x = int32_t(ox + long(x + dx));
        s_y = int32_t(oy + long(y + dy));
        _sSystem::g_ucX11ButtonTrgList[0] = 1;
        step();
        _sSystem::g_ucX11ButtonTrgList[0] = 0;
        step();
    }

    static bool pointer(int32_t* x, int32_t* y)
    {
        *x = s_x;
        *y = s_y;
        return true;
    }
    static inline int32_t s_x = 0, s_y = 0;

    course_records::TestCourseDB courses;
    int32_t index = 0;
    OneCarDB cars;
    cRenderer renderer;
    std::filesystem::path folder;
    std::string lightFile;
    cGameSession* previousSession = nullptr;
    cCarDB* previousCars = nullptr;
    cRenderer* previousRenderer = nullptr;
};

} // namespace racetest
