// The road-speed path car's speed panel on the harness circuit: F2 on port 1 shows and hides it,
// its slider is queued for scene manager 4 while shown, and a drag of the slider sets the speed
// the car drives at. Keys and pointer come through the engine's key table, button list and
// pointer query, polled by the rig's cabinet input each frame; the controls' drawing goes to the
// GUI recorder.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "car/cPathTraceCar.h"
#include "devtools/gui/cSliderGUI.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/scene/scene/sScenePacket.h"
#include "tests/car/CarHarness.h"
#include "tests/devtools/gui/GuiTestSupport.h"

namespace path_car_panel_test {

class PathCarPanel : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(car_harness::Data::setUp(&error)) << error;
    }
    static void TearDownTestSuite() { car_harness::Data::leave(); }

    void SetUp() override
    {
        _sPrimitive::initializeWorkBuffer(1 << 16, 256);
        scenePacket::rewind();
        ASSERT_EQ(_sSceneManager::get(cPathOtherCar::kPANEL_SCENE_MANAGER), nullptr);
        camera.fNear = 1.0f;
        camera.fFar = 100.0f;
        ASSERT_TRUE(manager.initialize(cPathOtherCar::kPANEL_SCENE_MANAGER));
        manager.attachCamera(&camera);
        std::vector<car_harness::Rig::ProgramFactory> programs = {
            [](cCharacter*, cCharacter*) -> cCarProgram* { return new cPathOtherCar; }};
        rig = std::make_unique<car_harness::Rig>(
            car_harness::kCIRCUIT, 0,
            std::vector<car_harness::Rig::CarSetup>{{car_harness::kTEST_CAR}}, 0, programs);
        rig->start();
        car = static_cast<cPathOtherCar*>(rig->actor(0).carProgram);
    }
    void TearDown() override
    {
        rig.reset();
        manager.terminate();
        _sPrimitive::terminateWorkBuffer();
        scenePacket::rewind();
    }

    // The draw pass of the frame: the car queues its panel; the next draw phase runs the queue.
    void drawFrame()
    {
        recorder.clear();
        manager.beginPacketList();
        rig->actor(0).draw();
        queued = manager.getPacketNumber();
        scenePacket** list = manager.getPacketList();
        for (uint32_t i = 0; i < queued; ++i)
            if (list[i]->pCallback != nullptr)
                list[i]->pCallback(list[i]->pCallbackData);
        manager.initializePacketList();
        scenePacket::rewind();
        _sPrimitive::reset();
    }
    // The rig's frame polls port 1: the pointer and the button are only set here.
    void pointer(int32_t x, int32_t y, bool down)
    {
        input.move(x, y);
        input.left(down);
    }
    void pressF2()
    {
        input.key(guitest::kKEY_F2, true);
        rig->frame({});
        input.key(guitest::kKEY_F2, false);
        rig->frame({});
    }

    guitest::Input input;
    guitest::Recorder recorder;
    car_harness::Audio audio{3};
    _sCamera camera;
    _sSceneManager manager;
    std::unique_ptr<car_harness::Rig> rig;
    cPathOtherCar* car = nullptr;
    uint32_t queued = 0;
};

TEST_F(PathCarPanel, F2ShowsTheSliderAndADragSetsTheSpeed)
{
    ASSERT_EQ(car->kind, cCarProgram::KIND_PATH_OTHER);
    ASSERT_NE(car->panel, nullptr);
    ASSERT_EQ(car->slider, car->panel->getControl(cPathOtherCar::kSLIDER_NAME));
    ASSERT_EQ(car->slot, 0);
    // Column 1, row slot x 4 + 20, the bar 20 pixels under its label.
    float x = 0, y = 0, w = 0, h = 0;
    car->slider->getScreenPosition(x, y);
    car->slider->getSize(w, h);
    EXPECT_EQ(x, 8.0f);
    EXPECT_EQ(y, 20.0f * 16.0f + 20.0f);
    EXPECT_EQ(w, 192.0f);
    EXPECT_EQ(h, 6.0f);
    EXPECT_EQ(car->slider->getMinimum(), 0.0f);
    EXPECT_EQ(car->slider->getMaximum(), 256.0f);
    EXPECT_EQ(car->slider->getValue(), 100.0f);

    rig->frame({});
    drawFrame();
    EXPECT_EQ(queued, 0u) << "hidden: nothing queued";
    EXPECT_FALSE(car->showPanel);

    pressF2();
    ASSERT_TRUE(car->showPanel);
    drawFrame();
    EXPECT_EQ(queued, 1u);
    ASSERT_EQ(recorder.draws.size(), 3u);
    EXPECT_EQ(recorder.draws[0].xyz, guitest::fillVertices(5, 337, 198, 12)) << "the plate";
    ASSERT_EQ(recorder.texts.size(), 1u);
    EXPECT_EQ(recorder.texts[0].text, "OtherCar Speed(km/h): 100.000000");
    EXPECT_EQ(recorder.texts[0].x, 8);
    EXPECT_EQ(recorder.texts[0].y, 320);

    // Pressed at three quarters of the bar, dragged to a quarter, let go.
    pointer(8 + 144, 343, true);
    rig->frame({});
    EXPECT_EQ(car->speedKmh, 192.0f);
    pointer(8 + 48, 500, true);
    rig->frame({});
    EXPECT_EQ(car->speedKmh, 64.0f);
    pointer(8 + 48, 500, false);
    rig->frame({});
    EXPECT_EQ(car->speedKmh, 64.0f);

    // Past the start ramp the car drives at the new speed on the straights.
    float fastest = 0.0f;
    for (int f = 0; f < 60 * 8; ++f) {
        rig->frame({});
        fastest = std::max(fastest, car->speedMs);
    }
    // The straights' bend factor is 1 to within 0.001 (the circuit's points are floats).
    EXPECT_LE(fastest, 64.0f / 3.6f);
    EXPECT_GE(fastest, 64.0f / 3.6f * 0.999f);

    pressF2();
    EXPECT_FALSE(car->showPanel);
    drawFrame();
    EXPECT_EQ(queued, 0u) << "hidden again: nothing queued";
    pointer(8 + 96, 343, true);
    rig->frame({});
    pointer(8 + 96, 343, false);
    rig->frame({});
    EXPECT_EQ(car->speedKmh, 64.0f) << "a hidden panel takes no pointer";
}

} // namespace path_car_panel_test
