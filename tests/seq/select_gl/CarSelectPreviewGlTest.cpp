// The car selection's turning preview drawn frame by frame through an initialized renderer under
// Xvfb, on five of tools/scenegen's generated cars with a paint of their own each (green, red,
// blue, yellow, magenta). The scene runs without the entry pack's screens and without a
// "Selector" course record: the car turns on the cleared background. Read back: the car turns
// by 0.6 degrees a frame, and a move to a car whose files are not read yet keeps the old car
// on the screen until the new one is built.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cJobThread.h"
#include "cabinet/cUi.h"
#include "carmodel/cache/cCarResourceLoader.h"
#include "carmodel/selector/cCarSelector.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/sScene.h"
#include "engine/system/sSystem.h"
#include "filesystem/ostrel/FileManager.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "render/cRenderer.h"
#include "seq/select/seqCarSelect.h"
#include "tests/carmodel/GeneratedCarDB.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/render/gl/RenderGlSupport.h"
#include "tools/scenegen/CarSceneGen.h"

namespace car_select_preview_gl {

constexpr int kCARS = 5;
constexpr uint32_t kPAINT[kCARS] = {0xFF20C020u, 0xFFC02020u, 0xFF2020C0u, 0xFFC0C020u,
                                    0xFFC020C0u};

std::string prefixOf(int car)
{
    return "SELGL" + std::to_string(car);
}
std::string paintNameOf(int car)
{
    return "SELPAINT" + std::to_string(car);
}

// The five cars in maker 0 (ids 0x0000 to 0x0004), each with its own first colour.
class PreviewCarDB : public carfoldertest::GeneratedCarDB
{
public:
    PreviewCarDB() : GeneratedCarDB(cars()) {}

private:
    static std::vector<cCarData> cars()
    {
        std::vector<cCarData> out;
        for (int i = 0; i < kCARS; ++i) {
            cCarData car = carfoldertest::generatedCar(prefixOf(i), {paintNameOf(i), "BLUE"});
            car.defaultSpec = std::make_unique<cCarSpec>();
            car.defaultSpec->init();
            car.defaultSpec->carFlag = 0x200;
            out.push_back(std::move(car));
        }
        return out;
    }
};

// Which paint a pixel shows: the car's index, or -1 for none (background, edges, shading).
int paintOf(uint32_t c)
{
    const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
    const int lo = std::min({r, g, b});
    const auto high = [lo](int v) { return v > lo + 50; };
    if (high(g) && !high(r) && !high(b))
        return 0;
    if (high(r) && !high(g) && !high(b))
        return 1;
    if (high(b) && !high(r) && !high(g))
        return 2;
    if (high(r) && high(g) && !high(b))
        return 3;
    if (high(r) && high(b) && !high(g))
        return 4;
    return -1;
}

class CarSelectPreviewGl : public ::testing::Test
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
            ASSERT_TRUE(scenegen::writeCarFolder(root.string(), car));
            // The folder writes its colours as "RED" and "BLUE": the first becomes this car's.
            std::filesystem::rename(colours / "RED.efo", colours / (paintNameOf(i) + ".efo"));
        }
        ASSERT_TRUE(scenegen::writeDialogTemplate(root.string()));
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        savedCwd = cwd;
        ASSERT_EQ(chdir(root.c_str()), 0);
        manager = ostrel::FileManager::create(nullptr, 1, nullptr);
        ASSERT_NE(manager, nullptr);
        cJobThread::_pInstance = &jobs;
        jobs.initialize(2);
        cTimer::_pInstance = &timers;
        savedCount = _sSystem::ulCount;
        r().setCombinerFlag(0);
        r().setStretchCombinerFlag(0);
        savedFog = r().getCarShader()->getFogScale();
        r().getCarShader()->setFogScale(0.0f);
        cUi::pInstance = &ui;
        session.initialize();
        cGameSession::_pInstance = &session; // a guest: no card, no plate step
        session.getPlayer()->data.garage.init();
        select.carDB = &db;
    }
    void TearDown() override
    {
        if (select.life != cSequence::LIFE_DEAD && select.life != cSequence::LIFE_CREATED)
            select.onExit(nullptr);
        cGameSession::_pInstance = nullptr;
        cUi::pInstance = nullptr;
        r().setCombinerFlag(10);
        r().setStretchCombinerFlag(20);
        r().getCarShader()->setFogScale(savedFog);
        _sSystem::ulCount = savedCount;
        cTimer::_pInstance = nullptr;
        cJobThread::_pInstance = nullptr;
        ostrel::FileManager::destroy();
        if (!savedCwd.empty()) {
            EXPECT_EQ(chdir(savedCwd.c_str()), 0);
        }
        _sRender::initializeRenderStatus();
    }

    cRenderer& r() { return s_suite->rig.renderer; }

    // One game frame of the scene; with `reads` false the file manager reads nothing, so that a
    // car not read yet stays unread.
    void frame(uint32_t keys = 0, bool reads = true)
    {
        clock += 17;
        ++_sSystem::ulCount;
        if (reads)
            manager->execute();
        cTimer::advanceFrame(clock);
        ui._ulTrigger = keys;
        select.stubTick(nullptr);
        r().beginUpdate();
        select.stubUpdate(nullptr);
        r().endUpdate();
        ui._ulTrigger = 0;
        r().beginDraw();
        select.stubDraw(nullptr);
        r().endDraw();
        _sScene::execute();
        glFinish();
        _sRender::setRenderTarget(nullptr, true, true);
    }
    // Frames until car `car` is shown with its fade over; false when it never is.
    bool shown(uint16_t car)
    {
        cCarSelector* s = select.selector;
        for (int i = 0; i < 3000; ++i) {
            if (s->current.model && s->current.key == car && s->fade == 0 && !s->outgoing.model)
                return true;
            frame();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return false;
    }
    // Frames until the files of car `car` are read in; whether they were.
    bool readIn(uint16_t car, int maxFrames = 3000)
    {
        const cCarResourceLoader* loader = select.selector->loader;
        unsigned long slot = 0;
        for (int i = 0;; ++i) {
            if (loader->getSlotIndex(car, slot) && loader->isAvailableSlot(slot))
                return true;
            if (i >= maxFrames)
                return false;
            frame();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    }
    static std::vector<uint32_t> screen()
    {
        std::vector<uint32_t> px(gltest::kWindowWidth * gltest::kWindowHeight);
        glReadPixels(0, 0, gltest::kWindowWidth, gltest::kWindowHeight, GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, px.data());
        return px;
    }
    // The pixels of each paint.
    static std::vector<size_t> paints(const std::vector<uint32_t>& px)
    {
        std::vector<size_t> counts(kCARS, 0);
        for (uint32_t c : px)
            if (const int p = paintOf(c); p >= 0)
                ++counts[size_t(p)];
        return counts;
    }
    static size_t differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
    {
        size_t n = 0;
        for (size_t i = 0; i < a.size(); ++i)
            n += !gltest::colourNear(a[i], b[i], 8);
        return n;
    }
    // To the car step on maker 0's first car, shown.
    void toTheCarStep()
    {
        frame(); // created
        ASSERT_NE(select.selector, nullptr) << "the preview is made while the renderer runs";
        ASSERT_NE(select.dialogTemplate, nullptr) << "scenegen's dialog template is read";
        for (int i = 0; i < 10 && select.state != seqCarSelect::STATE_MAKER; ++i)
            frame();
        ASSERT_EQ(select.state, seqCarSelect::STATE_MAKER);
        frame(cUi::KEY_START); // maker 0
        frame();
        ASSERT_EQ(select.state, seqCarSelect::STATE_CAR);
        ASSERT_TRUE(shown(0));
    }

    static inline rendergl::RendererSuite* s_suite = nullptr;
    rendertest::TempFolder folder;
    std::string savedCwd;
    ostrel::FileManager* manager = nullptr;
    cJobThread jobs;
    cTimer timers;
    PreviewCarDB db;
    cUi ui;
    cGameSession session;
    seqCarSelect select{0};
    uint32_t clock = 1200000;
    uint32_t savedCount = 0;
    float savedFog = 0.0f;
};

// 0.6 degrees a frame: from the front, a quarter turn after 150 frames shows another picture, a
// whole turn after 600 the same one, and all the while the same car.
TEST_F(CarSelectPreviewGl, TheCarTurnsOnceAroundInSixHundredFrames)
{
    toTheCarStep();
    select.frames = 0; // from the front, whenever the car was built
    frame();
    const std::vector<uint32_t> start = screen();
    const size_t painted = paints(start)[0];
    EXPECT_GT(painted, 200u) << "car 0 in its green";
    std::vector<uint32_t> quarter;
    for (int i = 1; i <= 600; ++i) {
        frame();
        if (i == 150)
            quarter = screen();
        ASSERT_EQ(select.selector->current.key, 0u) << "frame " << i;
    }
    const std::vector<uint32_t> whole = screen();
    // The picture after a whole turn matches the first but for the edges' rasterisation.
    const size_t afterQuarter = differing(start, quarter), afterWhole = differing(start, whole);
    EXPECT_GT(afterQuarter, painted / 2) << "a quarter turn shows the car from its side";
    EXPECT_LT(afterWhole, painted / 10) << "a whole turn the first picture";
    EXPECT_LT(afterWhole * 8, afterQuarter)
        << afterWhole << " " << afterQuarter << " of " << painted;
    EXPECT_GT(paints(whole)[0], painted * 9 / 10) << "still car 0 in its green";
}

// A car already read changes at once (over the cross-fade); a car whose files are not read yet
// leaves the old car turning on the screen until it is built, then shows.
TEST_F(CarSelectPreviewGl, TheShownCarChangesOnlyOnceTheNewOneIsLoaded)
{
    toTheCarStep();
    // The car step reads car 1 beside car 0 (the next car's preload).
    ASSERT_TRUE(readIn(1));
    ASSERT_FALSE(readIn(2, 0)) << "car 2 is not asked for yet";
    // From here nothing more is read: car 2, the next after car 1, stays unread.
    frame(cUi::KEY_DOWN, false);
    EXPECT_EQ(select.currentCar(), 1);
    bool changed = false;
    for (int i = 0; i < 200 && !changed; ++i) {
        frame(0, false);
        changed = select.selector->current.key == 1 && select.selector->fade == 0;
    }
    ASSERT_TRUE(changed) << "car 1 was read already: it shows without a read";
    select.frames = 0; // facing the camera
    frame(0, false);
    EXPECT_GT(paints(screen())[1], 200u) << "car 1 in its red";

    frame(cUi::KEY_DOWN, false);
    EXPECT_EQ(select.currentCar(), 2);
    for (int i = 0; i < 120; ++i) {
        select.frames = 0;
        frame(0, false);
        ASSERT_EQ(select.selector->current.key, 1u) << "frame " << i;
        ASSERT_EQ(select.selector->outgoing.model, nullptr) << "no change begun, frame " << i;
        const std::vector<size_t> seen = paints(screen());
        ASSERT_GT(seen[1], 200u) << "car 1 stays on the screen, frame " << i;
        ASSERT_LT(seen[2] * 20, seen[1]) << "and not car 2, frame " << i;
    }
    // Reading again: car 2 is built and takes the screen.
    bool loaded = false;
    for (int i = 0; i < 3000 && !loaded; ++i) {
        select.frames = 0;
        frame();
        loaded = select.selector->current.key == 2 && select.selector->fade == 0
                 && !select.selector->outgoing.model;
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    ASSERT_TRUE(loaded);
    select.frames = 0;
    frame();
    const std::vector<size_t> seen = paints(screen());
    EXPECT_GT(seen[2], 200u) << "car 2 in its blue";
    EXPECT_LT(seen[1] * 20, seen[2]) << "car 1 gone (a few shaded pixels pass for red)";
}

} // namespace car_select_preview_gl
