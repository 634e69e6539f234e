// The car select test drawn through an initialized renderer under Xvfb: eight makers of two
// generated cars each (tools/scenegen's car folder, in red and blue), the game's generated
// layouts (layoutgen --game) behind them. Stepping maker, car and colour shows the chosen car,
// the backdrops stand before their scene managers' cameras with the module list of the step, and the tool leaves the timers, the camera slots
// and the GL objects as it found them.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cJobThread.h"
#include "app/cSequenceHooks.h"
#include "app/cSequenceManager.h"
#include "app/main/cApplication.h"
#include "cabinet/cUi.h"
#include "carmodel/model/cCarModel.h"
#include "carmodel/selector/cCarSelector.h"
#include "carmodel/spec/cCarSpec.h"
#include "devtools/seqCarSelectTest.h"
#include "devtools/seqTest.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/sScene.h"
#include "engine/system/sSystem.h"
#include "filesystem/ostrel/FileManager.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cCameraInterface.h"
#include "render/cRenderer.h"
#include "tests/carmodel/GeneratedCarDB.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/render/gl/RenderGlSupport.h"
#include "tools/layoutgen/LayoutGenGame.h"
#include "layout/VlkBranch.h"
#include "layout/VlkTrunk.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "tools/scenegen/CarSceneGen.h"
#include "ui/layout/cVeloEffectManager.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloResident.h"

namespace car_select_test_gl {

constexpr uint32_t kBACKGROUND = 0xFF3080C0u;

// Eight makers "M0" to "M7" of two cars each, every car the generated folder in red and blue.
class SelectCarDB : public carfoldertest::GeneratedCarDB
{
public:
    SelectCarDB() : GeneratedCarDB(std::vector<cCarData>{})
    {
        makers.resize(8);
        for (int m = 0; m < 8; ++m) {
            makers[size_t(m)].name = "M" + std::to_string(m);
            for (int c = 0; c < 2; ++c) {
                cCarData car = carfoldertest::generatedCar(scenegen::CarFolder().prefix, {"RED", "BLUE"});
                car.defaultSpec = std::make_unique<cCarSpec>();
                car.defaultSpec->init();
                car.defaultSpec->carId = uint16_t(m << 8 | c);
                makers[size_t(m)].cars.push_back(std::move(car));
            }
        }
        makerCount = 8;
    }
};

// The GL buffer and texture names alive among the first few thousand: what a run made and did
// not give back shows as a difference.
std::set<std::pair<int, GLuint>> liveNames()
{
    std::set<std::pair<int, GLuint>> out;
    for (GLuint name = 1; name < 6000; ++name) {
        if (glIsBuffer(name))
            out.insert({0, name});
        if (glIsTexture(name))
            out.insert({1, name});
    }
    return out;
}

class CarSelectTestGl : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_suite = new rendergl::RendererSuite({0.0f, 1.0f, 8.0f}, {0.0f, 0.5f, 0.0f}, 0.8f, 1.0f,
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
        const std::string root = folder.folder();
        ASSERT_TRUE(scenegen::writeCarFolder(root, scenegen::CarFolder()));
        ASSERT_EQ(layoutgen::writeGameLayouts(root + "data"), 0);
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        savedCwd = cwd;
        ASSERT_EQ(chdir(root.c_str()), 0);
        files = ostrel::FileManager::create(nullptr, 1, nullptr);
        ASSERT_NE(files, nullptr);
        cJobThread::_pInstance = &jobs;
        jobs.initialize(2);
        cTimer::_pInstance = &timers;
        cTimer::advanceFrame(clock);
        cVeloManager::setResidentSteps(velo_resident::steps());
        cVeloEffectManager::create();
        cVeloManager::initialize();
        cUi::pInstance = &ui;
        cameras = new cCameraInterface;
        cCameraInterface::_pInstance = cameras;
        ASSERT_GE(cameras->attachMainChannel(), 0);
        r().setCombinerFlag(0);
        r().setStretchCombinerFlag(0);
        savedClear = r().getPass(12)->isEnableClearColor();
        r().getPass(12)->setBackgroundColor(_sSerial::_sColor8(kBACKGROUND));
        r().getPass(12)->setEnableClearColor(true);
    }
    void TearDown() override
    {
        r().getPass(12)->setBackgroundColor(_sSerial::_sColor8(0xE6000000u));
        r().getPass(12)->setEnableClearColor(savedClear);
        r().setCombinerFlag(10);
        r().setStretchCombinerFlag(20);
        delete cameras;
        cCameraInterface::_pInstance = nullptr;
        cUi::pInstance = nullptr;
        cVeloManager::destroy();
        cVeloManager::setResidentSteps(nullptr);
        cVeloEffectManager::destroy();
        cTimer::_pInstance = nullptr;
        cJobThread::_pInstance = nullptr;
        ostrel::FileManager::destroy();
        if (!savedCwd.empty()) {
            EXPECT_EQ(chdir(savedCwd.c_str()), 0);
        }
        _sRender::initializeRenderStatus();
    }

    cRenderer& r() { return s_suite->rig.renderer; }

    // One frame as the sequence manager and the layout manager run the tool: the tick with the
    // trigger, the update between the renderer's update brackets, the draw between its draw
    // brackets, the layouts in each phase, then the engine's draw phase.
    void frame(cSequence& tool, uint32_t trigger = 0)
    {
        ++_sSystem::ulCount;
        clock += 16;
        cTimer::advanceFrame(clock);
        files->execute();
        ui._ulTrigger = trigger;
        tool.stubTick(nullptr);
        ui._ulTrigger = 0;
        r().beginUpdate();
        tool.stubUpdate(nullptr);
        cVeloManager::update();
        r().endUpdate();
        r().beginDraw();
        tool.stubDraw(nullptr);
        cVeloManager::begin();
        cVeloManager::draw();
        cVeloManager::end();
        r().endDraw();
        _sScene::execute();
        glFinish();
    }
    void clearTarget() { _sRender::setRenderTarget(nullptr, true, true); }
    // Frames until the selector shows the car (no fade or wipe left); false when it never does.
    bool showCar(seqCarSelectTest& tool, uint16_t car)
    {
        for (int i = 0; i < 3000; ++i) {
            clearTarget();
            frame(tool);
            const cCarSelector* s = tool.carSelector;
            if (s && s->current.model && (s->current.key & 0xFFFF) == car && s->fade == 0 && s->wipe == 0)
                return true;
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return false;
    }
    // Pixels of the window's lower 256 x 200 away from the background.
    static size_t drawn()
    {
        std::vector<uint32_t> px(256 * 200);
        glReadPixels(0, 0, 256, 200, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, px.data());
        size_t n = 0;
        for (uint32_t v : px)
            n += gltest::colourNear(v, kBACKGROUND, 8) ? 0 : 1;
        return n;
    }
    // The module list branch 1 of the backdrop's trunk was last told to show; -1 without one.
    static int32_t shownList(const cVeloBack* backdrop)
    {
        const VlkTrunk* trunk = backdrop ? backdrop->getTrunk() : nullptr;
        for (uint32_t i = 0; trunk && i < trunk->GetBranchNum(); ++i)
            if (const _vlkBranch* branch = trunk->GetBranchAt(i))
                if (branch->status.momlistLeafControl == 1)
                    return branch->status.momlistId;
        return -1;
    }
    // Each backdrop drawn this frame stands 927.05 in front of its scene manager's camera:
    // (the layout's own marks lie outside this small window).
    static void expectBackdropsPlaced(const seqCarSelectTest& tool)
    {
        const cVeloBack* all[4] = {tool.backdrop1, tool.backdrop2, tool.backdrop3, tool.backdrop4};
        for (int i = 0; i < 4; ++i) {
            ASSERT_NE(all[i], nullptr) << i;
            const _sSceneManager* manager = _sSceneManager::get(uint32_t(all[i]->getSceneManager()));
            const _sCamera* camera = manager ? manager->getAttachedCamera() : nullptr;
            ASSERT_NE(camera, nullptr) << i;
            const _sSerial::_sMatrix34 want = cameraFixedPlacement(camera->mView, -927.05f);
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c)
                    EXPECT_NEAR(all[i]->getMatrix().m[r][c], want.m[r][c], 1e-3f) << i << " " << r << c;
        }
    }

    static inline rendergl::RendererSuite* s_suite = nullptr;
    rendertest::TempFolder folder;
    std::string savedCwd;
    ostrel::FileManager* files = nullptr;
    cJobThread jobs;
    cTimer timers;
    cUi ui;
    cCameraInterface* cameras = nullptr;
    uint32_t clock = 200000;
    bool savedClear = false;
    SelectCarDB db;
};

TEST_F(CarSelectTestGl, StepsMakersCarsAndColoursOverTheBackdrops)
{
    const std::set<std::pair<int, GLuint>> namesBefore = liveNames();
    const int32_t timersBefore = cTimer::_nCounter;
    cCameraChannel* channel = cameras->getMainChannel();
    auto usedSlots = [channel] {
        int n = 0;
        for (long i = 0; i < 16; ++i)
            n += channel->getCamera(i) ? 1 : 0;
        return n;
    };
    const int slotsBefore = usedSlots();
    {
        seqCarSelectTest tool;
        // The file worker reads the layout: wait for it on the wall clock (30 s), not a frame
        // count, which a loaded machine runs through before the worker is scheduled.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (tool.backdrop2 == nullptr && std::chrono::steady_clock::now() < deadline) {
            clearTarget();
            frame(tool);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_NE(tool.backdrop1, nullptr) << "the layout loaded";
        EXPECT_GE(tool.cameraSlot, 0);
        EXPECT_EQ(usedSlots(), slotsBefore + 1);
        clearTarget();
        frame(tool);
        EXPECT_EQ(tool.backdrop1->getSceneManager(), 12);
        EXPECT_EQ(tool.backdrop2->getSceneManager(), 9);
        EXPECT_EQ(tool.backdrop3->getSceneManager(), 12);
        EXPECT_EQ(tool.backdrop4->getSceneManager(), 9);
        expectBackdropsPlaced(tool);
        EXPECT_EQ(shownList(tool.backdrop1), 0) << "module list 0 at start";
        EXPECT_EQ(tool.carSelector->current.model, nullptr) << "no car before a maker is chosen";

        clearTarget();
        frame(tool, cUi::KEY_DOWN); // maker 1
        frame(tool, cUi::KEY_GAS);  // its cars
        ASSERT_EQ(tool.stage, seqCarSelectTest::STAGE_CAR);
        ASSERT_TRUE(showCar(tool, 0x0100));
        EXPECT_GT(drawn(), 200u) << "car 0x0100 is drawn";
        EXPECT_EQ(shownList(tool.backdrop1), 3) << "a maker chosen: list id 1, module list 3";
        EXPECT_EQ(shownList(tool.backdrop2), 3);
        expectBackdropsPlaced(tool);

        clearTarget();
        frame(tool, cUi::KEY_DOWN); // car 0x0101, cross-faded in
        ASSERT_TRUE(showCar(tool, 0x0101));
        EXPECT_GT(drawn(), 200u);

        frame(tool, cUi::KEY_GAS); // its colours
        ASSERT_EQ(tool.stage, seqCarSelectTest::STAGE_COLOR);
        ASSERT_EQ(tool.colorMenu->items.size(), 2u);
        frame(tool, cUi::KEY_DOWN); // blue
        for (int i = 0; i < 3000 && !(tool.carSelector->current.colour == 1 && tool.carSelector->wipe == 0); ++i) {
            clearTarget();
            frame(tool);
        }
        EXPECT_EQ(tool.carSelector->current.colour, 1u) << "the second colour shows";
        EXPECT_EQ(tool.carSelector->current.key & 0xFFFF, 0x0101u);
        EXPECT_GT(drawn(), 200u);

        frame(tool, cUi::KEY_BRAKE); // back to the cars: the colour is put back
        EXPECT_EQ(tool.stage, seqCarSelectTest::STAGE_CAR);
        EXPECT_EQ(tool.carSelector->current.colour, 0u);
        frame(tool, cUi::KEY_BRAKE); // back to the makers: the car fades out
        EXPECT_EQ(tool.stage, seqCarSelectTest::STAGE_MAKER);
        EXPECT_EQ(tool.carSelector->current.model, nullptr);
        EXPECT_EQ(shownList(tool.backdrop1), 4) << "back at the makers: list id 2, module list 4";
        for (int i = 0; i < 12; ++i) {
            clearTarget();
            frame(tool);
        }
        EXPECT_LT(drawn(), 50u) << "faded out";

        frame(tool, cUi::KEY_EXIT);
        frame(tool);
        EXPECT_EQ(tool.life, cSequence::LIFE_DEAD);
        EXPECT_EQ(tool.carSelector, nullptr);
        EXPECT_EQ(tool.backdrop1, nullptr);
    }
    clearTarget();
    EXPECT_EQ(cTimer::_nCounter, timersBefore);
    EXPECT_EQ(usedSlots(), slotsBefore) << "the camera slot is given back";
    const std::set<std::pair<int, GLuint>> namesAfter = liveNames();
    std::vector<std::pair<int, GLuint>> left;
    for (const auto& n : namesAfter)
        if (!namesBefore.count(n))
            left.push_back(n);
    EXPECT_TRUE(left.empty()) << left.size() << " GL objects left, the first "
                              << (left.empty() ? 0 : left[0].first) << " " << (left.empty() ? 0 : left[0].second);
}

} // namespace car_select_test_gl
