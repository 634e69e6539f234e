// The car viewer manager on the generated full set's car database, headless, frame by frame
// under a sequence manager: maker and car choice with wrapping cursors, the viewer started as
// the child for maker 1's car 3 (0x0103), the way back on cancel with the maker kept, a decide
// and a cancel in one frame, an empty car list, the lists and prompt it draws, and the timers
// and camera slots left as found. Also the viewer's parts menu lines and page and cursor wraps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "devtools/cCarViewerControler.h"
#include "devtools/gui/cRadioButtonGUI.h"
#include "devtools/gui/cSliderGUI.h"
#include "devtools/seqCarViewer.h"
#include "devtools/seqCarViewerManager.h"
#include "player/database/cCarDB.h"
#include "tests/devtools/DevToolWorld.h"
#include "tests/devtools/cars/CarsFixture.h"
#include "tools/gamedbgen/GameDbGen.h"

namespace car_viewer_manager_test {

// The full set's car tables read from memory as the text-file source reads its folder.
class FullSetCarDB : public cCarDB_CSV
{
public:
    FullSetCarDB()
    {
        const gamedbgen::Model model = gamedbgen::makeModel(gamedbgen::SetSize::Full);
        for (gamedbgen::Table& t : gamedbgen::carTables(model, true))
            tables_.push_back(std::move(t));
        setTableFolder("mem");
        prepare();
        saved_ = _pInstance;
        _pInstance = this;
    }
    ~FullSetCarDB() override { _pInstance = saved_; }
    int readDatabase(CAR_DYN_DB_CMD command, const void* context, char* buffer,
                     int capacity) override
    {
        const std::string path = tablePath(command, context);
        for (const gamedbgen::Table& t : tables_)
            if ("mem/" + t.file == path)
                return joinTableText(t.bytes.data(), t.bytes.size(), buffer, capacity);
        return -1;
    }

private:
    std::vector<gamedbgen::Table> tables_;
    cCarDB* saved_ = nullptr;
};

class CarViewerManagerTest : public devtest::ToolWorld
{
protected:
    void SetUp() override
    {
        ToolWorld::SetUp();
        timersBefore = usedTimers();
        camerasBefore = usedCameras(cameras->getMainChannel());
    }
    seqCarViewerManager* start()
    {
        auto* tool = new seqCarViewerManager;
        slot = manager.regist(tool, -1);
        EXPECT_GE(slot, 0);
        frame();
        return tool;
    }
    seqCarViewer* viewerOf(const seqCarViewerManager* tool)
    {
        return tool->viewerSlot >= 0 ? dynamic_cast<seqCarViewer*>(manager.get(tool->viewerSlot))
                                     : nullptr;
    }
    void down(int n)
    {
        for (int i = 0; i < n; ++i)
            frame(cUi::KEY_DOWN);
    }

    int32_t slot = -1;
    int timersBefore = 0;
    int camerasBefore = 0;
};

TEST_F(CarViewerManagerTest, MakerOneCarThreeStartsTheViewerForCar0103AndComesBack)
{
    FullSetCarDB db;
    ASSERT_GE(db.makers.size(), 2u);
    ASSERT_GE(db.makers[1].cars.size(), 4u);
    seqCarViewerManager* tool = start();
    ASSERT_NE(seqCarViewerManager::s_pMakerSelecter, nullptr);
    EXPECT_EQ(seqCarViewerManager::s_pMakerSelecter->getSize(), long(db.makers.size()));
    EXPECT_STREQ(seqCarViewerManager::s_pMakerSelecter->getItem(1)->label,
                 db.makers[1].name.c_str());
    EXPECT_EQ(tool->nextState, seqCarViewerManager::STATE_MAKER);
    // Up from the first maker wraps to the last; down twice comes round to maker 1.
    frame(cUi::KEY_UP);
    EXPECT_EQ(seqCarViewerManager::s_pMakerSelecter->getCursor(), long(db.makers.size()) - 1);
    down(2);
    EXPECT_EQ(seqCarViewerManager::s_pMakerSelecter->getCursor(), 1);
    frame(cUi::KEY_START);
    EXPECT_EQ(tool->nextState, seqCarViewerManager::STATE_CAR);
    EXPECT_EQ(tool->makerIndex, 1);
    ASSERT_NE(seqCarViewerManager::s_pCarSelecter, nullptr);
    ASSERT_EQ(seqCarViewerManager::s_pCarSelecter->getSize(), long(db.makers[1].cars.size()));
    const cCarData& third = db.makers[1].cars[3];
    EXPECT_EQ(std::string(seqCarViewerManager::s_pCarSelecter->getItem(3)->label),
              third.name + " [" + third.prefix + "]");
    down(3);
    frame(cUi::KEY_GAS); // the gas pedal decides too
    EXPECT_EQ(tool->nextState, seqCarViewerManager::STATE_VIEWER);
    EXPECT_EQ(tool->carIndex, 3);
    EXPECT_EQ(seqCarViewerManager::s_pCarSelecter, nullptr) << "the car list goes";
    seqCarViewer* viewer = viewerOf(tool);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->carId, 0x0103);
    EXPECT_EQ(viewer->parent, slot);
    frame();
    frame();
    ASSERT_NE(viewer->controler, nullptr) << "the viewer runs";
    EXPECT_EQ(usedCameras(cameras->getMainChannel()), camerasBefore + 6);
    // Up and down move the viewer's menu now, not the manager's lists.
    frame(cUi::KEY_DOWN);
    EXPECT_EQ(seqCarViewerManager::s_pMakerSelecter->getCursor(), 1);
    // Cancel: the viewer ends itself and the maker choice is back on maker 1.
    const int32_t viewerSlot = tool->viewerSlot;
    frame(cUi::KEY_EXIT);
    EXPECT_LT(runUntilGone(viewerSlot, 10), 10);
    frame();
    EXPECT_EQ(tool->nextState, seqCarViewerManager::STATE_MAKER);
    EXPECT_EQ(seqCarViewerManager::s_pMakerSelecter->getCursor(), 1);
    EXPECT_EQ(usedCameras(cameras->getMainChannel()), camerasBefore) << "the six cameras went";
    // Cancel in the maker choice ends the manager and frees the lists.
    frame(cUi::KEY_EXIT);
    EXPECT_LT(runUntilGone(slot, 10), 10);
    EXPECT_EQ(seqCarViewerManager::s_pMakerSelecter, nullptr);
    EXPECT_EQ(seqCarViewerManager::s_pCarSelecter, nullptr);
    EXPECT_EQ(usedTimers(), timersBefore);
}

TEST_F(CarViewerManagerTest, DecideAndCancelInOneFrame)
{
    FullSetCarDB db;
    // In the maker choice: the car list is built, then the manager ends.
    seqCarViewerManager* tool = start();
    frame(cUi::KEY_START | cUi::KEY_EXIT);
    EXPECT_EQ(tool->makerIndex, 0);
    EXPECT_EQ(tool->nextState, seqCarViewerManager::STATE_CAR);
    EXPECT_NE(seqCarViewerManager::s_pCarSelecter, nullptr);
    EXPECT_LT(runUntilGone(slot, 10), 10);
    EXPECT_EQ(seqCarViewerManager::s_pCarSelecter, nullptr);

    // In the frame that starts the viewer: the cancel is ignored, the viewer runs and is still
    // the manager's; the next cancel ends it and brings the maker choice back.
    tool = start();
    frame(cUi::KEY_START);
    frame(cUi::KEY_START | cUi::KEY_EXIT);
    ASSERT_EQ(tool->nextState, seqCarViewerManager::STATE_VIEWER);
    seqCarViewer* viewer = viewerOf(tool);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->carId, 0x0000);
    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_EQ(tool->nextState, seqCarViewerManager::STATE_VIEWER);
    EXPECT_EQ(viewerOf(tool), viewer) << "not orphaned behind the maker list";
    const int32_t viewerSlot = tool->viewerSlot;
    frame(cUi::KEY_EXIT);
    EXPECT_LT(runUntilGone(viewerSlot, 10), 10);
    EXPECT_EQ(tool->nextState, seqCarViewerManager::STATE_MAKER);
    frame(cUi::KEY_EXIT);
    EXPECT_LT(runUntilGone(slot, 10), 10);
    EXPECT_EQ(usedCameras(cameras->getMainChannel()), camerasBefore);
}

TEST_F(CarViewerManagerTest, AnEmptyCarListStartsNothingAndNoDatabaseHasNoMaker)
{
    carsfixture::MemoryCarDB db;
    db.makers.resize(2);
    db.makers[0].name = "NOBODY";
    db.makers[1].name = "SOMEBODY";
    db.makers[1].cars.push_back(carsfixture::car("ONLY", "ONL"));
    db.makerCount = 2;
    cCarDB* saved = cCarDB::_pInstance;
    cCarDB::_pInstance = &db;
    seqCarViewerManager* tool = start();
    frame(cUi::KEY_START);
    ASSERT_EQ(tool->nextState, seqCarViewerManager::STATE_CAR);
    EXPECT_EQ(seqCarViewerManager::s_pCarSelecter->getSize(), 0);
    for (uint32_t keys : {cUi::KEY_DOWN, cUi::KEY_UP, cUi::KEY_START, cUi::KEY_GAS}) {
        frame(keys);
        EXPECT_EQ(tool->nextState, seqCarViewerManager::STATE_CAR);
        EXPECT_EQ(tool->viewerSlot, -1) << "no viewer for a car that does not exist";
    }
    EXPECT_EQ(manager.orderCount, 1);
    frame(cUi::KEY_EXIT);
    EXPECT_LT(runUntilGone(slot, 10), 10);

    cCarDB::_pInstance = nullptr;
    tool = start();
    EXPECT_EQ(seqCarViewerManager::s_pMakerSelecter->getSize(), 0);
    frame(cUi::KEY_START);
    frame(cUi::KEY_DOWN);
    EXPECT_EQ(tool->nextState, seqCarViewerManager::STATE_MAKER) << "no maker to choose";
    frame(cUi::KEY_EXIT);
    EXPECT_LT(runUntilGone(slot, 10), 10);
    cCarDB::_pInstance = saved;
}

// The viewer of a car made here, without a renderer: its parts menu, pages and cursor.
class CarViewerMenuTest : public devtest::ToolWorld
{
protected:
    void SetUp() override
    {
        ToolWorld::SetUp();
        camerasBefore = usedCameras(cameras->getMainChannel());
    }
    int camerasBefore = 0;
};

TEST_F(CarViewerMenuTest, MenuLinesColoursPagesAndCursorWrap)
{
    carsfixture::ScopedCarDB fixture;
    // Car 0x0001: 40 sets on page 0, 10 single parts on page 1. One part with a negative value,
    // one with a model file (none exist here, so every part but the sets is missing).
    cCarData& many = fixture.db.makers[0].cars[1];
    many.parts[2].value = -3;
    many.parts[4].value = 7;
    {
        seqCarViewer viewer(0x0001);
        viewer.onCreate(nullptr);
        EXPECT_EQ(usedCameras(cameras->getMainChannel()), camerasBefore + 6);
        EXPECT_EQ(viewer.cameraSlots[seqCarViewer::CAMERA_VIEWER1],
                  cameras->getMainChannel()->currentSlot)
            << "viewer 1 is current";
        ASSERT_EQ(viewer.equip.pageCount, 2) << "10 parts: one page of sets, one of parts";
        ASSERT_EQ(viewer.equip.pages[0]->getSize(), 40);
        EXPECT_TRUE(viewer.equip.pages[0]->getItem(0)->enable) << "the default set equipped";
        EXPECT_STREQ(viewer.equip.pages[0]->getItem(0)->label, "fe00:/DEFAULT");
        EXPECT_STREQ(viewer.equip.pages[1]->getItem(1)->label, "6100:GENUINE/Part");
        std::vector<DevListLine> lines = viewer.menuLines(true);
        ASSERT_EQ(lines.size(), 40u);
        EXPECT_EQ(lines[0].x, 3);
        EXPECT_EQ(lines[0].y, 9);
        EXPECT_EQ(lines[0].text, ">fe00:/DEFAULT:0");
        EXPECT_EQ(lines[0].colour, _sFix::FIX_COLOR_WHITE) << "equipped";
        EXPECT_EQ(lines[1].x, 4);
        EXPECT_EQ(lines[1].y, 10);
        EXPECT_EQ(lines[1].colour, _sFix::FIX_COLOR_TYPE(2)) << "a set not equipped";
        EXPECT_EQ(viewer.menuLines(false).size(), 39u) << "the cursor blinks off";
        // Page Down from page 0 shows the last page; Page Up from it page 0 again.
        viewer.changePage(-1);
        EXPECT_EQ(viewer.equip.currentPage, 1);
        lines = viewer.menuLines(true);
        ASSERT_EQ(lines.size(), 10u);
        EXPECT_EQ(lines[2].text, "6200:GENUINE/Part:-3");
        EXPECT_EQ(lines[2].colour, _sFix::FIX_COLOR_TYPE(1)) << "its model file is missing";
        viewer.changePage(+1);
        EXPECT_EQ(viewer.equip.currentPage, 0);
        // Up from the first item goes to the last; the details follow the cursor.
        viewer.moveCursor(-1);
        EXPECT_EQ(viewer.equip.pages[0]->getCursor(), 39);
        EXPECT_EQ(viewer.equip.detailCount, 1);
        viewer.moveCursor(+1);
        EXPECT_EQ(viewer.equip.pages[0]->getCursor(), 0);
        EXPECT_FALSE(viewer.isModelExist(0x6000)) << "no file";
        EXPECT_TRUE(viewer.isModelExist(0xFE05)) << "sets need none";
    }
    EXPECT_EQ(usedCameras(cameras->getMainChannel()), camerasBefore);
    {
        seqCarViewer empty(0x0002);
        empty.onCreate(nullptr);
        const std::vector<DevListLine> lines = empty.menuLines(true);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].text, "No Items Available!");
        EXPECT_EQ(lines[0].x, 3);
        EXPECT_EQ(lines[0].y, 9);
        empty.moveCursor(1);
        empty.equipCursorItem();
        EXPECT_EQ(empty.buildCount, 1u) << "nothing to equip: no rebuild";
    }
}

} // namespace car_viewer_manager_test

namespace car_viewer_manager_test {

// One tick's pose from the panel and the suspension reference, in numbers.
TEST_F(CarViewerMenuTest, ATickTurnsSpinsClampsAndLiftsTheCarOverItsMinStroke)
{
    carsfixture::ScopedCarDB fixture;
    cCarData& car = fixture.db.makers[0].cars[0];
    const float geometry[4] = {0.8f, 0.75f, 1.3f, 1.2f};
    for (int i = 0; i < 4; ++i)
        car.parameters[i] = geometry[i];
    seqCarViewer viewer(0x0000);
    viewer.onCreate(nullptr);
    EXPECT_FLOAT_EQ(viewer.carState.tireMountOffset[1].x, -0.8f);
    EXPECT_FLOAT_EQ(viewer.carState.tireMountOffset[2].z, -1.2f);
    EXPECT_FLOAT_EQ(viewer.carState.tireMountOffset[3].x, -0.75f);
    // A flat body: every wheel sits at the base height, so d is the reference minus 1.
    viewer.carState.pitch = viewer.carState.roll = 0.0f;
    viewer.carState.updateMatrix();
    viewer.susSetting->baseHeight = 1.0f;
    const float reference[4] = {1.3f, 1.0f, 0.9f, 1.05f};
    for (int k = 0; k < 4; ++k)
        viewer.susSetting->wheelHeight[k] = reference[k];
    const float limits[4] = {-0.1f, 0.2f, -0.05f, 0.02f}; // front max, min, rear max, min
    for (int k = 0; k < 4; ++k)
        viewer.strokeLimits[k] = limits[k];
    viewer.controler->cornerStroke[0]->setValue(1.5f);
    viewer.controler->cornerStroke[1]->setValue(-0.25f);
    viewer.controler->cornerStroke[3]->setValue(-3.0f);
    viewer.controler->brakeRotor->setValue(2.0f);
    const float yaw = viewer.carState.yaw;
    const float spin = viewer.carState.tireSpin[2];
    viewer.onTick(nullptr);
    EXPECT_FLOAT_EQ(viewer.carState.yaw, yaw + 0.001f) << "turning, not moving";
    EXPECT_FLOAT_EQ(viewer.carState.tireSpin[2], spin + 0.05f) << "Rotate Tire is checked";
    const float coefficients[4] = {1.0f, -0.25f, 0.0f, -1.0f};
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(viewer.carState.susStroke[k], coefficients[k]) << k;
        EXPECT_FLOAT_EQ(viewer.carState.brakeHeat[k], 1.0f) << k;
    }
    // d = {0.3, 0, -0.1, 0.05}; over the min strokes {0.2, 0.2, 0.02, 0.02} by 0.1 and 0.03:
    // the lift is 0.1, and the strokes d - 0.1 clamped to front -0.1..0.2, rear -0.05..0.02.
    EXPECT_FLOAT_EQ(viewer.carState.position.y, 1.1f);
    const float strokes[4] = {0.2f, -0.1f, -0.05f, -0.05f};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(viewer.wheelStroke[k], strokes[k], 1e-6f) << k;
    // Limits crossed by the sliders: the lower bound first, so the upper one wins.
    viewer.strokeLimits[2] = 0.5f;
    viewer.onTick(nullptr);
    EXPECT_FLOAT_EQ(viewer.wheelStroke[2], 0.02f);
    // The lamps and the brake follow the panel; the rotor's slider below 0 gives 0.
    viewer.controler->lightOn = true;
    viewer.controler->brakeOn = true;
    viewer.controler->brakeRotor->setValue(-1.0f);
    viewer.controler->steering->setValue(0.3f);
    viewer.onTick(nullptr);
    EXPECT_EQ(viewer.carState.flags & cCarState::kFLAG_HEADLAMP, cCarState::kFLAG_HEADLAMP);
    EXPECT_EQ(viewer.carState.brake, 1.0f);
    EXPECT_EQ(viewer.carState.brakeHeat[0], 0.0f);
    EXPECT_FLOAT_EQ(viewer.carState.steerAngle, 0.3f);
    viewer.controler->lightOn = false;
    viewer.onTick(nullptr);
    EXPECT_EQ(viewer.carState.flags & cCarState::kFLAG_HEADLAMP, 0u);
    // The update takes the body rotation and the stroke limits from the panel.
    viewer.controler->carRotX->setValue(10.0f);
    viewer.controler->strokeRearMin->setValue(0.07f);
    viewer.onUpdate(nullptr);
    EXPECT_FLOAT_EQ(viewer.carState.pitch, 10.0f * 0.017453292f);
    EXPECT_FLOAT_EQ(viewer.strokeLimits[3], 0.07f);
}

} // namespace car_viewer_manager_test

namespace car_viewer_manager_test {

TEST_F(CarViewerMenuTest, AnUnknownCarAndMeasurementsThatAreNoNumbers)
{
    carsfixture::ScopedCarDB fixture;
    {
        // No record: one empty page, no colours, a model that builds nothing; ticks go on.
        seqCarViewer viewer(0x7705);
        viewer.onCreate(nullptr);
        EXPECT_EQ(viewer.carRecord(), nullptr);
        EXPECT_EQ(viewer.equip.pageCount, 1);
        EXPECT_EQ(viewer.menuLines(true).at(0).text, "No Items Available!");
        EXPECT_EQ(viewer.controler->colorRadio->getItemNumber(), 0u);
        for (unsigned keys : {0u, unsigned(cUi::KEY_UP), unsigned(cUi::KEY_DOWN)}) {
            ui._ulTrigger = keys;
            viewer.onTick(nullptr);
            viewer.onUpdate(nullptr);
            viewer.onDraw(nullptr);
        }
        ui._ulTrigger = 0;
        viewer.changePage(-1);
        EXPECT_EQ(viewer.equip.currentPage, 0);
        EXPECT_FALSE(viewer.isModelExist(0x1001));
    }
    cCarData& car = fixture.db.makers[0].cars[0];
    car.parameters[0] = NAN;
    car.parameters[3] = INFINITY;
    car.parameters[cCarViewerControler::kSTROKE_PARAMETER + 1] = NAN;
    seqCarViewer viewer(0x0000);
    viewer.onCreate(nullptr);
    EXPECT_EQ(viewer.carState.tireMountOffset[0].x, 0.0f);
    EXPECT_EQ(viewer.carState.tireMountOffset[3].z, 0.0f);
    EXPECT_EQ(viewer.strokeLimits[1], 0.0f);
    viewer.onTick(nullptr);
    EXPECT_TRUE(std::isfinite(viewer.carState.position.y));
}

} // namespace car_viewer_manager_test

namespace car_viewer_manager_test {

// The muffler's offset: rotations about x, then y, then z applied to column vectors from the
// right (Rx Ry Rz), the translation in the fourth column.
TEST(CarViewerOffsetMatrix, RotatesXThenYThenZAndTranslates)
{
    auto rotation = [](int axis, float a) {
        _sSerial::_sMatrix34 m;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j)
                m.m[i][j] = i == j ? 1.0f : 0.0f;
        const int p = (axis + 1) % 3, q = (axis + 2) % 3;
        m.m[p][p] = std::cos(a);
        m.m[p][q] = -std::sin(a);
        m.m[q][p] = std::sin(a);
        m.m[q][q] = std::cos(a);
        return m;
    };
    const float cases[][6] = {{0.3f, -0.7f, 1.1f, 0.1f, -0.2f, 0.3f},
                              {1.0471976f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
                              {-0.2f, 0.9f, -1.0f, 0.7f, 0.7f, -0.7f}};
    for (const auto& c : cases) {
        const _sSerial::_sMatrix34 got = seqCarViewer::offsetMatrix(c, c + 3);
        const _sSerial::_sMatrix34 want = rotation(0, c[0]) * rotation(1, c[1]) * rotation(2, c[2]);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(got.m[i][j], want.m[i][j], 1e-6f) << i << j;
            EXPECT_FLOAT_EQ(got.m[i][3], c[3 + i]);
        }
    }
    // A quarter turn about z takes x to y; about x, y to z.
    const float quarterZ[3] = {0, 0, 1.5707963f}, quarterX[3] = {1.5707963f, 0, 0}, none[3] = {};
    const _sSerial::_sMatrix34 z = seqCarViewer::offsetMatrix(quarterZ, none);
    EXPECT_NEAR(z.m[1][0], 1.0f, 1e-6f);
    EXPECT_NEAR(z.m[0][0], 0.0f, 1e-6f);
    const _sSerial::_sMatrix34 x = seqCarViewer::offsetMatrix(quarterX, none);
    EXPECT_NEAR(x.m[2][1], 1.0f, 1e-6f);
    EXPECT_NEAR(x.m[1][1], 0.0f, 1e-6f);
}

} // namespace car_viewer_manager_test
