// The car select test headless, on a car database of the test's own (eight makers; maker 3 with
// a single car, maker 5 with none, a car without colours): the preload priorities, the menus'
// cursor arithmetic, the requests each step makes of the selector (read back from its loader's
// slots: key and priority), the stages forward and back, and what it leaves behind. The
// backdrops run on the generated layouts (layoutgen --game): their module lists follow the steps.
#include "devtools/seqCarSelectTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "carmodel/cache/cCarResourceLoader.h"
#include "carmodel/selector/cCarSelector.h"
#include "carmodel/spec/cCarSpec.h"
#include "devtools/DevToolRegistry.h"
#include "filesystem/ostrel/FileManager.h"
#include "layout/VlkBranch.h"
#include "layout/VlkTrunk.h"
#include "race/camera/cCamera.h"
#include "render/objects/cResourceStorage.h"
#include "tests/devtools/DevToolWorld.h"
#include "tests/devtools/cars/CarsFixture.h"
#include "tests/devtools/cars/FullSetCarDB.h"
#include "tests/ui/screens/ScreenTestSupport.h"

namespace {

using carsfixture::MemoryCarDB;

// Eight makers "M0" to "M7": maker m has 3 cars ("m-0" ...) except maker 3 (one car) and maker
// 5 (none); car 0x0201 has no colours, the others "RED" and "BLUE". Car 0x0100's default set
// lists 0x1001 and the set 0xFE10.
class SelectDB
{
public:
    SelectDB()
    {
        db.makers.resize(8);
        for (int m = 0; m < 8; ++m) {
            db.makers[size_t(m)].name = "M" + std::to_string(m);
            const int cars = m == 3 ? 1 : m == 5 ? 0 : 3;
            for (int c = 0; c < cars; ++c) {
                cCarData car = carsfixture::car((std::to_string(m) + "-" + std::to_string(c)).c_str(),
                                                "SEL");
                if (!(m == 2 && c == 1)) {
                    for (const char* name : {"RED", "BLUE"}) {
                        cCarColor colour;
                        colour.name = colour.materialStem = name;
                        car.colors.push_back(colour);
                    }
                }
                car.defaultSpec = std::make_unique<cCarSpec>();
                car.defaultSpec->init();
                car.defaultSpec->carId = uint16_t(m << 8 | c);
                car.defaultSpec->carFlag = 0x00C0FFEEu + uint32_t(m);
                if (m == 1 && c == 0) {
                    car.parts = {carsfixture::part(0x1001, "Bumper", "bumper", 0),
                                 carsfixture::part(0x2101, "Hood", "hood", 0)};
                    car.partsSets = {carsfixture::set(0xFE00, "DEFAULT", {0x1001, 0xFE10}),
                                     carsfixture::set(0xFE10, "HOOD", {0x2101})};
                }
                db.makers[size_t(m)].cars.push_back(std::move(car));
            }
        }
        db.makerCount = 8;
        saved = cCarDB::_pInstance;
        cCarDB::_pInstance = &db;
    }
    ~SelectDB() { cCarDB::_pInstance = saved; }
    SelectDB(const SelectDB&) = delete;
    SelectDB& operator=(const SelectDB&) = delete;

    MemoryCarDB db;
    cCarDB* saved = nullptr;
};

// The selector's loader slots: key to priority.
std::map<uint32_t, uint32_t> requested(const seqCarSelectTest& tool)
{
    std::map<uint32_t, uint32_t> out;
    const cCarResourceLoader* loader = tool.carSelector ? tool.carSelector->loader : nullptr;
    for (unsigned long i = 0; loader && i < loader->getSlotNumber(); ++i)
        if (const cCacheScheduler::Slot* s = loader->getSlot(i))
            out[s->key] = s->priority;
    return out;
}

} // namespace

TEST(CarSelectTestRules, PreloadPrioritiesRiseTowardsTheMiddleMakers)
{
    const struct
    {
        uint32_t makers;
        std::vector<uint32_t> priorities;
    } cases[] = {
        {8, {3, 2, 1, 0, 0, 1, 2, 3}},
        {5, {1, 0, 0xFFFFFFFFu, 0, 1}}, // the middle one of an odd count wraps
        {2, {0, 0}},
        {1, {0xFFFFFFFFu}},
        {4, {1, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> got;
        for (uint32_t j = 0; j < c.makers; ++j)
            got.push_back(seqCarSelectTest::preloadPriority(c.makers, j));
        EXPECT_EQ(got, c.priorities) << c.makers << " makers";
    }
}

TEST(CarSelectTestRules, TheCursorStepsCyclicallyAndBothKeysCancel)
{
    const struct
    {
        const char* name;
        long index, n;
        bool previous, next;
        long expected;
    } cases[] = {
        {"down", 0, 3, false, true, 1},
        {"down wraps", 2, 3, false, true, 0},
        {"up wraps", 0, 3, true, false, 2},
        {"up", 2, 3, true, false, 1},
        {"both keys", 1, 3, true, true, 1},
        {"nothing", 2, 3, false, false, 2},
        {"one item", 0, 1, true, false, 0},
        {"empty", 0, 0, false, true, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(seqCarSelectTest::cMenu::step(c.index, c.n, c.previous, c.next), c.expected) << c.name;

    cUi ui;
    cUi::pInstance = &ui;
    seqCarSelectTest::cMenu menu;
    EXPECT_EQ(menu.getSelectedItem(), nullptr);
    EXPECT_FALSE(menu.isOnSelected()) << "an empty menu decides nothing";
    ui._ulTrigger = seqCarSelectTest::kUI_DECIDE;
    EXPECT_FALSE(menu.isOnSelected());
    menu.appendItem(7, "SEVEN");
    menu.appendItem(9, "NINE");
    EXPECT_TRUE(menu.isOnSelected());
    ui._ulTrigger = seqCarSelectTest::kUI_UP;
    EXPECT_FALSE(menu.isOnSelected());
    menu.update();
    ASSERT_NE(menu.getSelectedItem(), nullptr);
    EXPECT_EQ(menu.getSelectedItem()->id, 9u);
    EXPECT_EQ(menu.getSelectedItem()->text, "NINE");
    ui._ulTrigger = seqCarSelectTest::kUI_UP | seqCarSelectTest::kUI_DOWN;
    menu.update();
    EXPECT_EQ(menu.cursor, 1);
    menu.cursor = 5;
    EXPECT_EQ(menu.getSelectedItem(), nullptr) << "a cursor past the end has no item";
    menu.destroy();
    EXPECT_TRUE(menu.items.empty());
    cUi::pInstance = nullptr;
}

class CarSelectTestRun : public devtest::ToolWorld
{
protected:
    // A frame with the frame counter moved on, so that the selector's cache ranks the latest
    // request as the latest.
    void step(uint32_t trigger = 0)
    {
        ++_sSystem::ulCount;
        frame(trigger);
    }
    seqCarSelectTest* start()
    {
        toolSlot = manager.regist(new seqCarSelectTest, -1);
        EXPECT_GE(toolSlot, 0);
        step();
        return dynamic_cast<seqCarSelectTest*>(manager.get(toolSlot));
    }

    SelectDB cars;
    int32_t toolSlot = -1;
};

TEST_F(CarSelectTestRun, PreloadsEveryMakersFirstCarAndTakesACameraItGivesBack)
{
    const int camerasBefore = usedCameras(cameras->getMainChannel());
    const int timersBefore = usedTimers();
    seqCarSelectTest* tool = start();
    ASSERT_NE(tool, nullptr);
    EXPECT_GE(tool->cameraSlot, 0);
    EXPECT_EQ(cameras->getMainChannel()->currentSlot, tool->cameraSlot);
    const cCamera* camera = cameras->getMainChannel()->getCamera(tool->cameraSlot);
    ASSERT_NE(camera, nullptr);
    EXPECT_NEAR(camera->position.z, -1.0f, 1e-5f);
    EXPECT_NEAR(camera->position.x, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(camera->interest.z, 1.0f);
    ASSERT_NE(tool->makerMenu, nullptr);
    ASSERT_EQ(tool->makerMenu->items.size(), 8u);
    EXPECT_EQ(tool->makerMenu->items[6]->text, "M6");
    EXPECT_EQ(tool->stage, seqCarSelectTest::STAGE_MAKER);
    // Maker j's car 0 at 8 / 2 - min(j, 7 - j) - 1; maker 5 has no car 0, so its request is
    // ignored; the cursor has not moved, so nothing else is asked for.
    const std::map<uint32_t, uint32_t> expected = {{0x0000, 3}, {0x0100, 2}, {0x0200, 1}, {0x0300, 0},
                                                   {0x0400, 0}, {0x0600, 2}, {0x0700, 3}};
    EXPECT_EQ(requested(*tool), expected);
    EXPECT_EQ(tool->carSelector->loader->getSlotNumber(), seqCarSelectTest::kLOADER_SLOTS);
    // The default set's members go into the request as they stand.
    const cCarSpec* spec = tool->carSelector->loader->getCarSpec(0x0100);
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(spec->carId, 0x0100);
    EXPECT_EQ(spec->parts[0], 0x1001);
    EXPECT_EQ(spec->parts[1], 0xFE10);
    EXPECT_EQ(spec->parts[2], cCarSpec::kLIST_END);
    EXPECT_EQ(spec->carFlag, 0x00C0FFEFu) << "the attribute word of the car's default spec";
    EXPECT_EQ(tool->carSelector->loader->getCarSpec(0x0000)->parts[0], cCarSpec::kLIST_END)
        << "a car without a default set asks for no parts";
    EXPECT_NE(tool->resourceStorage, nullptr);
    EXPECT_EQ(tool->backdrop1, nullptr) << "no layout here: no backdrops";

    step(cUi::KEY_EXIT);
    runUntilGone(toolSlot, 5);
    EXPECT_EQ(manager.get(toolSlot), nullptr) << "Escape on the makers ends it";
    EXPECT_EQ(usedCameras(cameras->getMainChannel()), camerasBefore);
    EXPECT_EQ(usedTimers(), timersBefore);
}

TEST_F(CarSelectTestRun, StepsMakersCarsAndColoursAndGoesBack)
{
    seqCarSelectTest* tool = start();
    ASSERT_NE(tool, nullptr);
    step(cUi::KEY_DOWN); // maker 1
    EXPECT_EQ(tool->makerMenu->cursor, 1);
    EXPECT_EQ(requested(*tool).at(0x0100), 0u) << "the maker under the cursor: car 0 at 0";
    step(cUi::KEY_UP | cUi::KEY_DOWN);
    EXPECT_EQ(tool->makerMenu->cursor, 1) << "previous and next together";

    step(cUi::KEY_GAS); // decide maker 1
    EXPECT_EQ(tool->stage, seqCarSelectTest::STAGE_CAR);
    ASSERT_EQ(tool->carMenu->items.size(), 3u);
    EXPECT_EQ(tool->carMenu->items[2]->text, "1-2");
    std::map<uint32_t, uint32_t> r = requested(*tool);
    EXPECT_EQ(r.at(0x0100), 2u);
    EXPECT_EQ(r.at(0x0101), 1u);
    EXPECT_EQ(r.at(0x0102), 0u) << "the last car at 0";

    step(cUi::KEY_UP); // car 2: (1, 2, 1), (1, 1, 0); car 3 does not exist
    EXPECT_EQ(tool->carMenu->cursor, 2);
    r = requested(*tool);
    EXPECT_EQ(r.at(0x0102), 1u);
    EXPECT_EQ(r.at(0x0101), 0u);
    EXPECT_EQ(r.count(0x0103), 0u);
    step(cUi::KEY_DOWN); // car 0: (1, 0, 1), (1, 1, 0)
    r = requested(*tool);
    EXPECT_EQ(r.at(0x0100), 1u);
    EXPECT_EQ(r.at(0x0101), 0u);

    step(cUi::KEY_GAS); // decide car 0x0100
    EXPECT_EQ(tool->stage, seqCarSelectTest::STAGE_COLOR);
    ASSERT_EQ(tool->colorMenu->items.size(), 2u);
    EXPECT_EQ(tool->colorMenu->items[1]->text, "BLUE");
    step(cUi::KEY_DOWN);
    EXPECT_EQ(tool->colorMenu->cursor, 1);
    uint16_t car = 0;
    ASSERT_TRUE(tool->selectedCar(&car));
    EXPECT_EQ(car, 0x0100);

    step(cUi::KEY_BRAKE); // back to the cars
    EXPECT_EQ(tool->stage, seqCarSelectTest::STAGE_CAR);
    step(cUi::KEY_EXIT); // Escape also goes back from the cars
    EXPECT_EQ(tool->stage, seqCarSelectTest::STAGE_MAKER);
    EXPECT_NE(manager.get(toolSlot), nullptr);
    step(cUi::KEY_EXIT);
    runUntilGone(toolSlot, 5);
    EXPECT_EQ(manager.get(toolSlot), nullptr);
}

TEST_F(CarSelectTestRun, OddMakersCarsAndColoursAreHandled)
{
    seqCarSelectTest* tool = start();
    ASSERT_NE(tool, nullptr);
    // Maker 3 has one car: car 0 asked for at 2, car 1 ignored, the last car (0 again) at 0.
    for (int i = 0; i < 3; ++i)
        step(cUi::KEY_DOWN);
    step(cUi::KEY_GAS);
    ASSERT_EQ(tool->stage, seqCarSelectTest::STAGE_CAR);
    std::map<uint32_t, uint32_t> r = requested(*tool);
    EXPECT_EQ(r.at(0x0300), 0u);
    EXPECT_EQ(r.count(0x0301), 0u);
    step(cUi::KEY_BRAKE);
    ASSERT_EQ(tool->stage, seqCarSelectTest::STAGE_MAKER);

    // Maker 5 has none: its car menu stays empty and cannot be decided on.
    step(cUi::KEY_DOWN);
    step(cUi::KEY_DOWN);
    ASSERT_EQ(tool->makerMenu->cursor, 5);
    step(cUi::KEY_GAS);
    ASSERT_EQ(tool->stage, seqCarSelectTest::STAGE_CAR);
    EXPECT_TRUE(tool->carMenu->items.empty());
    uint16_t car = 0;
    EXPECT_FALSE(tool->selectedCar(&car));
    step(cUi::KEY_DOWN);
    step(cUi::KEY_GAS);
    EXPECT_EQ(tool->stage, seqCarSelectTest::STAGE_CAR);
    EXPECT_EQ(requested(*tool).count(0x0500), 0u);
    step(cUi::KEY_BRAKE);

    // Car 0x0201 has no colours: no colour item, colour 0 shown.
    step(cUi::KEY_UP);
    step(cUi::KEY_UP);
    step(cUi::KEY_UP);
    ASSERT_EQ(tool->makerMenu->cursor, 2);
    step(cUi::KEY_GAS);
    step(cUi::KEY_DOWN);
    step(cUi::KEY_GAS);
    ASSERT_EQ(tool->stage, seqCarSelectTest::STAGE_COLOR);
    EXPECT_TRUE(tool->colorMenu->items.empty());
    EXPECT_EQ(tool->colorMenu->getSelectedItem(), nullptr);
    ASSERT_TRUE(tool->selectedCar(&car));
    EXPECT_EQ(car, 0x0201);
    step(cUi::KEY_DOWN);
    step(cUi::KEY_BRAKE);
    EXPECT_EQ(tool->stage, seqCarSelectTest::STAGE_CAR);
    EXPECT_EQ(tool->colorMenu->items.size(), 0u);
}

TEST(CarSelectTestRules, EmptyCarDatabaseRunsAndEndsOnEscape)
{
    carsfixture::MemoryCarDB empty;
    cCarDB* saved = cCarDB::_pInstance;
    cCarDB::_pInstance = &empty;
    cUi ui;
    cUi::pInstance = &ui;
    seqCarSelectTest tool;
    tool.stubTick(nullptr);
    tool.stubUpdate(nullptr);
    EXPECT_TRUE(tool.makerMenu->items.empty());
    ui._ulTrigger = cUi::KEY_GAS | cUi::KEY_DOWN;
    tool.stubTick(nullptr);
    EXPECT_EQ(tool.stage, seqCarSelectTest::STAGE_MAKER);
    ui._ulTrigger = cUi::KEY_EXIT;
    tool.stubTick(nullptr);
    ui._ulTrigger = 0;
    tool.stubTick(nullptr);
    EXPECT_EQ(tool.life, cSequence::LIFE_DEAD);
    EXPECT_EQ(tool.carSelector, nullptr);
    EXPECT_EQ(tool.makerMenu, nullptr);
    cUi::pInstance = nullptr;
    cCarDB::_pInstance = saved;
    const sDevTool* row = DevToolRegistry::find(15);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->name, "seqCarSelectTest");
}

namespace {

// The module list branch 1 of a backdrop's trunk was last told to show; -1 without one.
int32_t shownList(const cVeloBack* backdrop)
{
    const VlkTrunk* trunk = backdrop ? backdrop->getTrunk() : nullptr;
    for (uint32_t i = 0; trunk && i < trunk->GetBranchNum(); ++i)
        if (const _vlkBranch* branch = trunk->GetBranchAt(i))
            if (branch->status.momlistLeafControl == 1)
                return branch->status.momlistId;
    return -1;
}

} // namespace

TEST(CarSelectTestBackdrops, FourBackdropsFollowTheMenuSteps)
{
    screentest::GameLayoutScope scope;
    // The layout is read in the background.
    ostrel::FileManager* files = ostrel::FileManager::create(nullptr, 1, nullptr);
    ASSERT_NE(files, nullptr);
    SelectDB cars;
    cUi ui;
    cUi::pInstance = &ui;
    seqCarSelectTest tool;
    auto frame = [&](uint32_t trigger = 0) {
        files->execute();
        ui._ulTrigger = trigger;
        tool.stubTick(nullptr);
        ui._ulTrigger = 0;
        tool.stubUpdate(nullptr);
        screentest::GameLayoutScope::frame();
    };
    // The file worker reads the layout: wait for it on the wall clock (30 s), not a frame count,
    // which a loaded machine runs through before the worker is scheduled.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (tool.backdrop2 == nullptr && std::chrono::steady_clock::now() < deadline) {
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(tool.backdrop1, nullptr) << "the layout loads and the backdrops are made";
    cVeloBack* const all[4] = {tool.backdrop1, tool.backdrop2, tool.backdrop3, tool.backdrop4};
    const long scenes[4] = {12, 9, 12, 9};
    const unsigned long trunks[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(all[i], nullptr) << i;
        EXPECT_TRUE(all[i]->loaded) << i;
        EXPECT_EQ(all[i]->getSceneManager(), scenes[i]) << i;
        EXPECT_EQ(all[i]->trunkIndex, long(trunks[i])) << i;
        EXPECT_FLOAT_EQ(all[i]->depth, -927.05f);
    }
    EXPECT_EQ(shownList(tool.backdrop1), 0);
    EXPECT_EQ(shownList(tool.backdrop2), 0);
    frame(cUi::KEY_GAS); // a maker: list id 1, module index 3
    EXPECT_EQ(shownList(tool.backdrop1), 3);
    EXPECT_EQ(shownList(tool.backdrop2), 3);
    EXPECT_EQ(shownList(tool.backdrop3), -1) << "trunk 1 has no branch 1";
    frame(cUi::KEY_BRAKE); // back to the makers: list id 2, module index 4
    EXPECT_EQ(shownList(tool.backdrop1), 4);
    EXPECT_EQ(shownList(tool.backdrop2), 4);
    frame();
    EXPECT_EQ(tool.backdrop1, all[0]) << "made once";

    // The table of list ids to module indices; ids past it change nothing.
    for (uint32_t id = 0; id < 9; ++id) {
        tool.backdrop1->setCurrentMomentumList(cVeloBack::MOMENTUM_LIST_ID(id));
        EXPECT_EQ(shownList(tool.backdrop1), int32_t(cVeloBack::kMODULE_INDEX[id])) << id;
    }
    const uint32_t table[9] = {0, 3, 4, 1, 2, 5, 6, 7, 8};
    for (uint32_t id = 0; id < 9; ++id)
        EXPECT_EQ(cVeloBack::kMODULE_INDEX[id], table[id]);
    tool.backdrop1->setCurrentMomentumList(cVeloBack::MOMENTUM_LIST_ID(9));
    EXPECT_EQ(shownList(tool.backdrop1), 8);
    frame(cUi::KEY_EXIT);
    frame();
    EXPECT_EQ(tool.life, cSequence::LIFE_DEAD);
    EXPECT_EQ(tool.backdrop1, nullptr);
    EXPECT_EQ(tool.resourceStorage, nullptr);
    cUi::pInstance = nullptr;
    ostrel::FileManager::destroy();
}

// The generated full set's eight makers: their first cars preloaded at 3, 2, 1, 0, 0, 1, 2, 3;
// the eighth maker's fixture cars by name, the one without colours (no colour item) and "HQ1"
// with its six, the colour cursor wrapping.
TEST_F(CarSelectTestRun, TheFullSetsEightMakersAndItsFixtureCars)
{
    carsfixture::FullSetCarDB full(false);
    ASSERT_EQ(full.makers.size(), size_t(gamedbgen::kFIXTURE_MAKER_COUNT));
    const int camerasBefore = usedCameras(cameras->getMainChannel());
    const int timersBefore = usedTimers();
    seqCarSelectTest* tool = start();
    ASSERT_NE(tool, nullptr);
    ASSERT_EQ(tool->makerMenu->items.size(), 8u);
    EXPECT_EQ(tool->makerMenu->items[7]->text, "Hinowa");
    const std::map<uint32_t, uint32_t> expected = {{0x0000, 3}, {0x0100, 2}, {0x0200, 1},
                                                   {0x0300, 0}, {0x0400, 0}, {0x0500, 1},
                                                   {0x0600, 2}, {0x0700, 3}};
    EXPECT_EQ(requested(*tool), expected);
    // The default set of a fixture car goes into its request: 0xFE00 of HQ1 lists its parts.
    const cCarSpec* hq1 = tool->carSelector->loader->getCarSpec(gamedbgen::kFIXTURE_HQ1);
    ASSERT_NE(hq1, nullptr);
    EXPECT_EQ(hq1->parts[0], 0x0101);
    EXPECT_EQ(hq1->parts[7], 0xA501);
    EXPECT_EQ(hq1->parts[8], cCarSpec::kLIST_END);

    step(cUi::KEY_UP); // wraps to maker 7
    ASSERT_EQ(tool->makerMenu->cursor, 7);
    EXPECT_EQ(requested(*tool).at(0x0700), 0u) << "the maker under the cursor";
    step(cUi::KEY_GAS);
    ASSERT_EQ(tool->stage, seqCarSelectTest::STAGE_CAR);
    ASSERT_EQ(tool->carMenu->items.size(), 6u);
    EXPECT_EQ(tool->carMenu->items[2]->text, "Hinowa KR16T");
    for (int i = 0; i < 5; ++i)
        step(cUi::KEY_DOWN);
    ASSERT_EQ(tool->carMenu->cursor, 5);
    step(cUi::KEY_GAS); // the car without colours
    ASSERT_EQ(tool->stage, seqCarSelectTest::STAGE_COLOR);
    EXPECT_TRUE(tool->colorMenu->items.empty());
    uint16_t car = 0;
    ASSERT_TRUE(tool->selectedCar(&car));
    EXPECT_EQ(car, gamedbgen::kFIXTURE_NO_COLOURS);
    step(cUi::KEY_BRAKE);
    step(cUi::KEY_DOWN); // wraps to HQ1
    ASSERT_EQ(tool->carMenu->cursor, 0);
    step(cUi::KEY_GAS);
    ASSERT_EQ(tool->stage, seqCarSelectTest::STAGE_COLOR);
    ASSERT_EQ(tool->colorMenu->items.size(), 6u);
    EXPECT_EQ(tool->colorMenu->items[1]->text, "Colour 1");
    step(cUi::KEY_UP);
    EXPECT_EQ(tool->colorMenu->cursor, 5) << "up from the first colour wraps to the last";
    ASSERT_TRUE(tool->selectedCar(&car));
    EXPECT_EQ(car, gamedbgen::kFIXTURE_HQ1);

    for (int i = 0; i < 3; ++i)
        step(cUi::KEY_EXIT);
    runUntilGone(toolSlot, 5);
    EXPECT_EQ(manager.get(toolSlot), nullptr);
    EXPECT_EQ(usedCameras(cameras->getMainChannel()), camerasBefore);
    EXPECT_EQ(usedTimers(), timersBefore);
}
