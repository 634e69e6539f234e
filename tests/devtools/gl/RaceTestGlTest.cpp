// The race test under Xvfb through the GL race rig's initialised renderer with the generated car
// (tools/scenegen's car folder), on a straight night road of the test's own without scenery (the
// generated mountain road's model takes over a minute to load here): the course select's code
// builds the race, which runs its own start; the car model loads, its textures are combined and
// the car is drawn; a view press blends to the in-car camera in 200 ms with the mirror on and the
// body hidden; the exit key ends the tool and the rig's session is back, the mirror and the map
// off. The car panel's selector, worked with the scripted mouse, changes the car (another maker's
// car in a colour of its own) and then its parts: each time the race's car is built again from
// them, where it stood, and the race goes on; leaving gives back the session, the timers and the
// camera slots.
#include "devtools/seqRaceTest.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

#include "app/cSequenceHooks.h"
#include "app/cSequenceManager.h"
#include "cabinet/cUi.h"
#include "cabinet/sInterface.h"
#include "devtools/editors/cPartsListBuilder.h"
#include "devtools/editors/cSimpleCarSelector.h"
#include "devtools/gui/cButtonGUI.h"
#include "devtools/gui/cCheckBoxGUI.h"
#include "devtools/gui/cListBoxGUI.h"
#include "render/objects/cCarObject.h"
#include "seq/replay/cSimpleCharacter.h"
#include "tests/carmodel/GeneratedCarDB.h"
#include "tests/course/CourseRecords.h"
#include "tests/race/frame_gl/RaceGlRig.h"

namespace race_test_gl {

// Maker 0: the rig's generated car; maker 1: the same car in a folder of its own ("CARGEN2", a
// copy), with wheel geometry of its own and, besides the folder's parts, a second lamp cover
// (0x5002, drawn from the cover's file) and the muffler's removed variant (0x7CFF).
class TwoMakerDB : public cCarDB
{
public:
    static constexpr const char* kSECOND = "CARGEN2";

    TwoMakerDB()
    {
        makers.resize(2);
        makers[0].name = "MAKER A";
        makers[1].name = "MAKER B";
        makers[0].cars.push_back(carfoldertest::generatedCar(scenegen::CarFolder().prefix, {"RED", "BLUE"}));
        cCarData second = carfoldertest::generatedCar(kSECOND, {"RED", "BLUE"});
        second.name = "SECOND";
        const float wheels[4] = {0.8f, 0.7f, 1.3f, 1.2f};
        std::copy(std::begin(wheels), std::end(wheels), second.parameters);
        cCarParts cover;
        cover.id = 0x5002;
        std::snprintf(cover.name, sizeof cover.name, "%s", "COVER B");
        for (const scenegen::CarPart& p : scenegen::carFolderParts())
            if (p.id == 0x5001)
                std::snprintf(cover.stem, sizeof cover.stem, "%s", p.stem.c_str());
        cCarParts noMuffler;
        noMuffler.id = 0x7CFF;
        second.parts.push_back(cover);
        second.parts.push_back(noMuffler);
        makers[1].cars.push_back(std::move(second));
        makerCount = 2;
        link();
    }
    int prepare() override { return 0; }
};

class RaceTestGl : public race_gl::RaceGlRig
{
protected:
    void SetUp() override
    {
        race_gl::RaceGlRig::SetUp();
        savedHooks = g_sequenceHooks;
        s_renderer = &r();
        g_sequenceHooks.pRendererBeginUpdate = [] { s_renderer->beginUpdate(); };
        g_sequenceHooks.pRendererEndUpdate = [] { s_renderer->endUpdate(); };
        g_sequenceHooks.pRendererBeginDraw = [] { s_renderer->beginDraw(); };
        g_sequenceHooks.pRendererEndDraw = [] { s_renderer->endDraw(); };
        g_sequenceHooks.pUpdateCameraChannels = &cCameraInterface::updateInstance;
        cSequenceManager::_pInstance = &seqs;
        cUi::pInstance = &ui;
        savedTimer = cTimer::_pInstance;
        cTimer::_pInstance = &timer;
        road = std::make_unique<course_records::TestCourseDB>();
        const int32_t index = road->add("ROAD", course_records::straight(300), {20.0f, 200.0f});
        // Listed as a course with a model (the select offers only those), drawn without one.
        std::snprintf(road->at(index).modelSets[0].files[0], 128, "%s", "none.efo");
        cCourseModel::uninstallHooks();
    }
    void TearDown() override
    {
        for (int i = 0; i < 20 && seqs.orderCount > 0; ++i) {
            for (int32_t s = 0; s < 256; ++s)
                if (cSequence* left = seqs.get(s))
                    left->kill();
            frame();
        }
        road.reset();
        cTimer::_pInstance = savedTimer;
        cUi::pInstance = nullptr;
        cSequenceManager::_pInstance = nullptr;
        g_sequenceHooks = savedHooks;
        race_gl::RaceGlRig::TearDown();
    }
    // One frame of the program: the file manager's work, the clock, the sequences' passes and,
    // when drawn, the renderer's frame around them (a drawn frame takes seconds here, so only the
    // frames that are read back are drawn).
    void frame(uint32_t trigger = 0, bool draw = false)
    {
        ++_sSystem::ulCount;
        manager->execute();
        clock += 16;
        cTimer::advanceFrame(clock);
        ui._ulTrigger = trigger;
        const cSequenceHooks hooks = g_sequenceHooks;
        if (!draw)
            g_sequenceHooks.pRendererBeginUpdate = g_sequenceHooks.pRendererEndUpdate =
                g_sequenceHooks.pRendererBeginDraw = g_sequenceHooks.pRendererEndDraw = nullptr;
        seqs.routine(false);
        g_sequenceHooks = hooks;
        ui._ulTrigger = 0;
        if (!draw)
            return;
        _sScene::execute();
        glFinish();
    }
    // A frame without drawing, as the rig builds its cars: the tool's tick and update, the
    // cameras (drawn frames here take a third of a second each).
    void quietFrame(uint32_t trigger = 0)
    {
        ++_sSystem::ulCount;
        manager->execute();
        clock += 16;
        cTimer::advanceFrame(clock);
        ui._ulTrigger = trigger;
        if (cSequence* tool = seqs.get(toolSlot)) {
            tool->stubTick(nullptr);
            tool->stubUpdate(nullptr);
        }
        ui._ulTrigger = 0;
        cCameraInterface::updateInstance(false);
    }
    // Pixels of the window's middle third away from the frame's black.
    size_t drawnPixels()
    {
        const uint32_t w = _sSystem::ulWindowSizeX, h = _sSystem::ulWindowSizeY / 3;
        std::vector<uint32_t> px(size_t(w) * h);
        glReadPixels(0, GLint(h), GLsizei(w), GLsizei(h), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, px.data());
        size_t n = 0;
        for (uint32_t v : px)
            n += ((v >> 16 & 0xFF) + (v >> 8 & 0xFF) + (v & 0xFF)) > 24 ? 1 : 0;
        return n;
    }

    // The tool as the menu's child would run, its course chosen: the road, forward, night, dry,
    // the course trace driving (the view button held at the choice).
    seqRaceTest* start()
    {
        auto* tool = new seqRaceTest;
        toolSlot = seqs.regist(tool, -1);
        EXPECT_GE(toolSlot, 0);
        if (toolSlot < 0) {
            delete tool;
            return nullptr;
        }
        frame();
        frame(cUi::KEY_START); // the course
        frame(cUi::KEY_START); // forward
        frame(cUi::KEY_DOWN);  // night
        frame(cUi::KEY_START);
        ui._ulStatus = cUi::KEY_VIEW_CHANGE; // the course trace drives
        frame(cUi::KEY_START);               // dry: decided
        for (int i = 0; i < 20 && tool->state != seqRaceTest::STATE_RUNNING; ++i)
            frame();
        ui._ulStatus = 0;
        return tool;
    }
    // Quiet frames until the player's car has loaded and been combined into the race's textures
    // (at most 400); the frames taken.
    int untilCombined(const seqRaceTest& tool, const std::function<void()>& each)
    {
        int n = 0;
        for (; n < 400 && !(tool.texturesCombined && tool.race->getState() == cRace::RACE_STATE_RACE); ++n)
            each();
        return n;
    }

    static inline cRenderer* s_renderer = nullptr;
    cSequenceHooks savedHooks{};
    cSequenceManager seqs;
    cUi ui;
    cTimer timer;
    cTimer* savedTimer = nullptr;
    std::unique_ptr<course_records::TestCourseDB> road;
    int32_t toolSlot = -1;
    std::unique_ptr<cCarDB> ownCars;
};

TEST_F(RaceTestGl, RacesDrawsTheCarBlendsToTheCarAndLeaves)
{
    seqRaceTest* tool = start();
    ASSERT_NE(tool, nullptr);
    const int32_t slot = toolSlot;
    ASSERT_EQ(tool->state, seqRaceTest::STATE_RUNNING);
    ASSERT_NE(tool->race, nullptr);
    EXPECT_EQ(tool->race->getCourse()->getCourseCode(), race_gl::kNIGHT);
    EXPECT_EQ(cGameSession::_pInstance, tool->session);
    ASSERT_NE(tool->player, nullptr);
    ASSERT_NE(tool->player->carModel, nullptr);
    frame(0, true);
    const size_t withoutCar = drawnPixels(); // the car's files are not read yet
    _sRender::setRenderTarget(nullptr, true, true);
    untilCombined(*tool, [&] { quietFrame(); });
    EXPECT_EQ(tool->race->getState(), cRace::RACE_STATE_RACE);
    EXPECT_TRUE(tool->texturesCombined) << "the car model loaded and was combined";
    EXPECT_TRUE(tool->race->drawingFlags().sameSpecularMap) << "switched on once the car had loaded";
    cCameraChannel* channel = cameras->getMainChannel();
    for (int i = 0; i < 15; ++i)
        quietFrame();
    frame(0, true);
    frame(0, true);
    EXPECT_EQ(channel->getCurrent(), channel->getCamera(tool->backViewSlot));
    const size_t chase = drawnPixels();
    EXPECT_GT(chase, withoutCar + 500u) << "the chase camera sees the car";
    _sRender::setRenderTarget(nullptr, true, true);

    quietFrame(cUi::KEY_VIEW_CHANGE);
    EXPECT_TRUE(channel->isInterpolating());
    EXPECT_TRUE(r().isEnableDrawBackMirror()) << "the first press: in the car, with the mirror";
    int blend = 0;
    for (; blend < 30 && channel->isInterpolating(); ++blend)
        quietFrame();
    EXPECT_GE(blend, 11);
    EXPECT_LE(blend, 13) << "a 200 ms blend";
    EXPECT_EQ(channel->getCurrent(), channel->getCamera(tool->onboardSlot));
    quietFrame();
    EXPECT_EQ(tool->player->modelHidden, 2) << "the body is not drawn in the car";
    EXPECT_FALSE(tool->player->carModel->enableDrawSpecularMap) << "no specular map in the car";

    quietFrame(cUi::KEY_EXIT);
    for (int i = 0; i < 10 && seqs.get(slot) != nullptr; ++i)
        frame();
    EXPECT_EQ(seqs.get(slot), nullptr);
    EXPECT_EQ(cGameSession::_pInstance, &session) << "the rig's session is back";
    EXPECT_FALSE(r().isEnableDrawBackMirror());
    EXPECT_FALSE(r().isEnableDrawNavimap());
}

// The part ids the car model made objects of, each with the scene it loaded ("!" and the id when
// it has none).
std::multiset<uint16_t> objectIds(const cCarModel& model)
{
    std::multiset<uint16_t> out;
    for (const cCarObject* object : model.partObjects) {
        out.insert(object->m_usPartsID);
        EXPECT_NE(object->getSceneDatabase(), nullptr) << "!" << std::hex << object->m_usPartsID;
    }
    return out;
}

// The list of a spec's part slots up to its end mark.
std::vector<uint16_t> partsOf(const cCarSpec& spec)
{
    std::vector<uint16_t> out;
    for (int i = 0; i < cCarSpec::kLIST_SLOTS && !cCarSpec::isListEnd(spec.parts[i]); ++i)
        out.push_back(spec.parts[i]);
    return out;
}

TEST_F(RaceTestGl, TheCarSelectorChangesTheCarAndItsPartsAndTheRaceGoesOn)
{
    const std::string own = std::string("data/CAR/") + scenegen::CarFolder().prefix;
    std::error_code error;
    std::filesystem::copy(own, std::string("data/CAR/") + TwoMakerDB::kSECOND,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                          error);
    ASSERT_FALSE(error) << error.message();
    // The fixture's: a tool left running by a failed check goes in TearDown, still on it.
    ownCars = std::make_unique<TwoMakerDB>();
    cCarDB::_pInstance = ownCars.get();
    // Port 1's keys and the development mouse, polled each frame before the tool runs; as they
    // were after the test, however it ends.
    static int32_t s_x = 0, s_y = 0;
    struct Port
    {
        uint32_t savedFlags = _sSystem::ulFlags;
        Port()
        {
            _sSystem::g_isUse_Keyboard = true;
            _sSystem::g_isUse_Mouse = true;
            _sSystem::ulFlags |= _sSystem::kFLAG_WINDOW_ACTIVE;
            _sInterface::setPointerQuery([](int32_t* x, int32_t* y) {
                *x = s_x;
                *y = s_y;
                return true;
            });
            _sInterface::reset();
        }
        ~Port()
        {
            _sSystem::g_ucX11ButtonTrgList[0] = 0;
            _sInterface::setPointerQuery(nullptr);
            _sInterface::reset();
            _sSystem::g_isUse_Mouse = false;
            _sSystem::g_isUse_Keyboard = false;
            _sSystem::ulFlags = savedFlags;
        }
    } port;
    auto polled = [&](uint32_t trigger = 0) {
        _sInterface::execute(clock + 16);
        quietFrame(trigger);
    };
    auto key = [&](unsigned keysym) {
        _sSystem::g_ucX11KeyTrgList[keysym] = 1;
        polled();
        _sSystem::g_ucX11KeyTrgList[keysym] = 0;
        polled();
    };
    // A press and a release on a control's corner, then the frame whose update reads a button's
    // event (the tool looks at the selector's buttons before it updates its panels).
    auto click = [&](const cGUIControl* control) {
        float x = 0, y = 0;
        control->getScreenPosition(x, y);
        long ox = 0, oy = 0;
        control->getPositionOffset(ox, oy);
        s_x = int32_t(ox + long(x) + 4);
        s_y = int32_t(oy + long(y) + 4);
        _sSystem::g_ucX11ButtonTrgList[0] = 1;
        polled();
        _sSystem::g_ucX11ButtonTrgList[0] = 0;
        polled();
        polled();
    };
    auto usedTimers = [&] {
        int n = 0;
        for (int32_t i = 0; i < 16; ++i)
            n += timer.getTimer(i) ? 1 : 0;
        return n;
    };
    cCameraChannel* channel = cameras->getMainChannel();
    auto usedCameras = [&] {
        int n = 0;
        for (long i = 0; i < cCameraChannel::kSLOT_COUNT; ++i)
            n += channel->getCamera(i) ? 1 : 0;
        return n;
    };
    const int timersBefore = usedTimers(), camerasBefore = usedCameras();

    seqRaceTest* tool = start();
    ASSERT_NE(tool, nullptr);
    ASSERT_EQ(tool->state, seqRaceTest::STATE_RUNNING);
    untilCombined(*tool, polled);
    ASSERT_TRUE(tool->texturesCombined);
    ASSERT_NE(tool->player, nullptr);
    ASSERT_NE(tool->player->carModel, nullptr);
    const cCarSpec& spec = g_simpleChara.currentCar;
    EXPECT_EQ(spec.carId, 0x0000);
    const std::multiset<uint16_t> firstObjects = objectIds(*tool->player->carModel);
    for (uint16_t id : {0x5001, 0x7C01})
        EXPECT_EQ(firstObjects.count(id), 1u) << std::hex << id << ": the folder's part is drawn";
    const _sSerial::_sVector3d at = tool->player->carState.position;

    key(0xFFC1); // F4: the car panel
    ASSERT_TRUE(tool->carPanel->isVisible());
    cSimpleCarSelector& selector = *tool->carSelector;

    // The second maker's car in its second colour: the car list is refilled in the frame of the
    // maker's choice, the colour list again in the next, when the car list's choice has changed.
    selector.makerList->setSelectedItemByIndex(1);
    polled();
    polled();
    ASSERT_EQ(selector.carList->getItemNumber(), 1u);
    EXPECT_STREQ(selector.carList->getItem(0)->text, "SECOND [CARGEN2]");
    ASSERT_EQ(selector.colorList->getItemNumber(), 2u);
    selector.colorList->setSelectedItemByIndex(1);
    click(selector.loadButton);
    EXPECT_EQ(spec.carId, 0x0100) << "maker 1, car 0";
    EXPECT_EQ(spec.bodyColor, 1);
    std::vector<uint16_t> defaults;
    for (const scenegen::CarPart& p : scenegen::carFolderParts())
        defaults.push_back(p.id);
    EXPECT_EQ(partsOf(spec), defaults) << "the car's default set";
    EXPECT_FALSE(tool->texturesCombined) << "split for the new car";
    ASSERT_NE(tool->player->carModel, nullptr);
    EXPECT_EQ(tool->player->carModel->carSpec, &spec);
    const _sSerial::_sVector3d wheels[4] = {{0.8f, 0, 1.3f}, {-0.8f, 0, 1.3f}, {0.7f, 0, -1.2f}, {-0.7f, 0, -1.2f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(tool->player->carState.tireMountOffset[i].x, wheels[i].x) << i;
        EXPECT_FLOAT_EQ(tool->player->carState.tireMountOffset[i].z, wheels[i].z) << i;
    }
    EXPECT_EQ(selector.carId, 0x0100) << "the pages are the new car's";
    EXPECT_EQ(selector.builder->selection, defaults);
    untilCombined(*tool, polled);
    EXPECT_TRUE(tool->texturesCombined) << "the new car loaded and was combined";
    EXPECT_EQ(objectIds(*tool->player->carModel), firstObjects) << "the same parts, now the second car's";
    EXPECT_NEAR(tool->player->carState.position.x, at.x, 1e-3f);
    EXPECT_NEAR(tool->player->carState.position.z, at.z, 1e-3f);

    // Its parts: the second lamp cover, and the muffler taken off.
    click(selector.nextPage);
    ASSERT_EQ(selector.visibleBoxes.size(), defaults.size() + 2) << "the single parts page";
    auto box = [&](uint16_t id) -> cCheckBoxGUI* {
        for (cCheckBoxGUI* b : selector.visibleBoxes)
            if (b->getUserData() == id)
                return b;
        return nullptr;
    };
    for (uint16_t id : {0x5002, 0x7CFF}) {
        ASSERT_NE(box(id), nullptr) << std::hex << id;
        click(box(id));
        EXPECT_TRUE(box(id)->isChecked()) << std::hex << id;
    }
    std::vector<uint16_t> changed;
    for (uint16_t id : defaults)
        if (id != 0x5001 && id != 0x7C01)
            changed.push_back(id);
    changed.push_back(0x5002);
    changed.push_back(0x7CFF);
    EXPECT_EQ(selector.builder->selection, changed) << "one part a category";
    EXPECT_EQ(partsOf(spec), defaults) << "nothing changes before CHANGE PARTS";
    click(selector.changeButton);
    EXPECT_EQ(partsOf(spec), changed);
    EXPECT_EQ(spec.carId, 0x0100) << "the car and colour stay";
    EXPECT_EQ(spec.bodyColor, 1);
    EXPECT_FALSE(tool->texturesCombined);
    untilCombined(*tool, polled);
    EXPECT_TRUE(tool->texturesCombined);
    std::multiset<uint16_t> expected = firstObjects;
    expected.erase(0x5001);
    expected.erase(0x7C01);
    expected.insert(0x5002);
    EXPECT_EQ(objectIds(*tool->player->carModel), expected) << "the new cover, no muffler";

    // The race goes on: still racing, the player in the race, its clock running.
    const int32_t raceClock = tool->race->getActorClock();
    for (int i = 0; i < 10; ++i)
        polled();
    EXPECT_EQ(tool->race->getState(), cRace::RACE_STATE_RACE);
    EXPECT_EQ(tool->player->condition, cActor::ACTOR_CONDITION_RACE);
    EXPECT_EQ(tool->race->getActorClock() - raceClock, 160) << "ten frames of 16 ms";

    polled(cUi::KEY_EXIT);
    for (int i = 0; i < 10 && seqs.get(toolSlot) != nullptr; ++i)
        frame();
    EXPECT_EQ(seqs.get(toolSlot), nullptr);
    EXPECT_EQ(cGameSession::_pInstance, &session) << "the rig's session is back";
    EXPECT_EQ(usedTimers(), timersBefore);
    EXPECT_EQ(usedCameras(), camerasBefore) << "the tool's cameras went";
    cCarDB::_pInstance = &cars;
}

} // namespace race_test_gl
