// The garage drawn frame by frame through an initialized renderer under Xvfb: the room of
// tools/scenegen's "data/CAR/garage.efo" around the car of the list cursor, on two of scenegen's
// generated cars with a paint of their own each (green, red), seen from the session's menus'
// camera. No layout manager runs: the car view keeps the placement the test gives it, the one
// its generated layout reads back (tests/ui/screens/CarViewPlacementTest.cpp). Read back: the
// room covers the frame's corners (which stay the cleared background without the room's file),
// the cursor's car shows in its paint where the view stands it, above the button guide, and a
// move down the list brings the next car's paint.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cJobThread.h"
#include "cabinet/cUi.h"
#include "carmodel/selector/cCarSelector.h"
#include "carmodel/state/cCarState.h"
#include "carmodel/spec/cGarage.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/sScene.h"
#include "engine/system/sSystem.h"
#include "filesystem/ostrel/FileManager.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "render/cRenderer.h"
#include "render/objects/cModelObject.h"
#include "seq/select/seqGarage.h"
#include "tests/carmodel/GeneratedCarDB.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/render/gl/RenderGlSupport.h"
#include "tools/scenegen/CarSceneGen.h"
#include "ui/layout/cVeloDB.h"

namespace garage_gl {

constexpr int kCARS = 2;
constexpr uint32_t kPAINT[kCARS] = {0xFF20C020u, 0xFFC02020u};

std::string prefixOf(int car)
{
    return "GARGL" + std::to_string(car);
}
std::string paintNameOf(int car)
{
    return "GARPAINT" + std::to_string(car);
}

// The two cars in maker 0 (ids 0x0000 and 0x0001), each with its own first colour.
class GarageCarDB : public carfoldertest::GeneratedCarDB
{
public:
    GarageCarDB() : GeneratedCarDB(cars()) {}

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

// The car view's placement: turned 20 degrees about y, at (0.6, -0.5, -3.0).
_sSerial::_sMatrix34 carViewPlace()
{
    const float turn = 20.0f * 3.14159265f / 180.0f;
    const float c = std::cos(turn), s = std::sin(turn);
    _sSerial::_sMatrix34 m = _sSerial::_sMatrix34::unit;
    m.m[0][0] = c;
    m.m[0][2] = s;
    m.m[2][0] = -s;
    m.m[2][2] = c;
    m.m[0][3] = 0.6f;
    m.m[1][3] = -0.5f;
    m.m[2][3] = -3.0f;
    return m;
}

// Where a frame's pixels lie on the 800 x 600 screen the layouts are laid out on.
struct ScreenBox
{
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    size_t pixels = 0;
};
// The top of the button guide's texts on that screen, and the bottom of the details' texts.
constexpr float kGUIDE_TOP = 505.0f;
constexpr float kDETAILS_BOTTOM = 300.0f;

// Which paint a pixel shows: the car's index, or -1 for none.
int paintOf(uint32_t c)
{
    const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
    const int lo = std::min({r, g, b});
    const auto high = [lo](int v) { return v > lo + 50; };
    if (high(g) && !high(r) && !high(b))
        return 0;
    if (high(r) && !high(g) && !high(b))
        return 1;
    return -1;
}

class GarageGl : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The camera the session leaves on the menus (seqGame), with the game's lens and screen.
        s_suite = new rendergl::RendererSuite({1.2f, 1.8f, 5.5f}, {0.6f, 1.0f, 0.0f}, 0.7853982f,
                                              800.0f / 600.0f, 0.2f, 100.0f);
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
            std::filesystem::rename(colours / "RED.efo", colours / (paintNameOf(i) + ".efo"));
        }
        ASSERT_TRUE(scenegen::writeGarageScene(root.string()));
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
        session.setCardMode(cGameSession::CARD_MODE_IN_PLAY);
        cGarage& g = session.getPlayer()->data.garage;
        g.init();
        for (int i = 0; i < kCARS; ++i) {
            g.cars[i].init();
            g.cars[i].carId = uint16_t(i);
        }
        g.carCount = kCARS;
        g.currentCar = 0;
        cGameSession::_pInstance = &session;
        garage.carDB = &db;
    }
    void TearDown() override
    {
        if (garage.life != cSequence::LIFE_DEAD && garage.life != cSequence::LIFE_CREATED)
            garage.onExit(nullptr);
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

    void frame(uint32_t keys = 0)
    {
        clock += 17;
        ++_sSystem::ulCount;
        manager->execute();
        cTimer::advanceFrame(clock);
        ui._ulTrigger = keys;
        garage.stubTick(nullptr);
        r().beginUpdate();
        garage.stubUpdate(nullptr);
        r().endUpdate();
        ui._ulTrigger = 0;
        r().beginDraw();
        garage.stubDraw(nullptr);
        r().endDraw();
        _sScene::execute();
        glFinish();
        _sRender::setRenderTarget(nullptr, true, true);
    }
    // Frames until list row `row` is the shown car with its fade over; false when it never is.
    bool shown(uint16_t row)
    {
        for (int i = 0; i < 3000; ++i) {
            const cCarSelector* s = garage.selector;
            if (s && s->current.model && s->current.key == row && s->fade == 0 && !s->outgoing.model)
                return true;
            frame();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return false;
    }
    static std::vector<uint32_t> screen()
    {
        std::vector<uint32_t> px(gltest::kWindowWidth * gltest::kWindowHeight);
        glReadPixels(0, 0, gltest::kWindowWidth, gltest::kWindowHeight, GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, px.data());
        return px;
    }
    // The screen box of the pixels in a paint.
    static ScreenBox paintBox(const std::vector<uint32_t>& px, int paint)
    {
        ScreenBox box;
        const size_t w = gltest::kWindowWidth, h = gltest::kWindowHeight;
        for (size_t row = 0; row < h; ++row)
            for (size_t col = 0; col < w; ++col) {
                if (paintOf(px[row * w + col]) != paint)
                    continue;
                // Read-back rows count from the bottom; the screen's from the top.
                const float x = (float(col) + 0.5f) * 800.0f / float(w);
                const float y = (float(h - 1 - row) + 0.5f) * 600.0f / float(h);
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
                ++box.pixels;
            }
        return box;
    }
    static size_t paintCount(const std::vector<uint32_t>& px, int paint)
    {
        return size_t(std::count_if(px.begin(), px.end(), [paint](uint32_t c) { return paintOf(c) == paint; }));
    }
    // The four corner pixels of the frame.
    static std::vector<uint32_t> corners(const std::vector<uint32_t>& px)
    {
        const size_t w = gltest::kWindowWidth, h = gltest::kWindowHeight;
        return {px[0], px[w - 1], px[(h - 1) * w], px[h * w - 1]};
    }
    void toTheList()
    {
        frame(); // created
        ASSERT_NE(garage.selector, nullptr) << "the stand is made while the renderer runs";
        ASSERT_NE(garage.carView, nullptr) << "the car view is made with the garage";
        garage.carView->modelMatrix = carViewPlace();
        for (int i = 0; i < 100 && garage.state != seqGarage::kCAR_SELECT; ++i)
            frame();
        ASSERT_EQ(garage.state, seqGarage::kCAR_SELECT);
        ASSERT_TRUE(shown(0));
    }

    static inline rendergl::RendererSuite* s_suite = nullptr;
    rendertest::TempFolder folder;
    std::string savedCwd;
    ostrel::FileManager* manager = nullptr;
    cJobThread jobs;
    cTimer timers;
    GarageCarDB db;
    cUi ui;
    cGameSession session;
    seqGarage garage;
    uint32_t clock = 1300000;
    uint32_t savedCount = 0;
    float savedFog = 0.0f;
};

// The room and the car of the cursor; the next car after a move down the list.
TEST_F(GarageGl, TheRoomAndTheCursorsCarShow)
{
    toTheList();
    ASSERT_NE(garage.garageModel, nullptr) << "the room's scene is read";
    frame();
    const std::vector<uint32_t> first = screen();
    EXPECT_GT(paintCount(first, 0), 200u) << "car 0 in its green";
    const std::vector<uint32_t> room = corners(first);
    // The same frame without the room: the corners show the cleared background.
    cModelObject* shownRoom = garage.garageModel;
    garage.garageModel = nullptr;
    frame();
    const std::vector<uint32_t> without = corners(screen());
    garage.garageModel = shownRoom;
    for (size_t i = 0; i < room.size(); ++i)
        EXPECT_FALSE(gltest::colourNear(room[i], without[i], 8))
            << "corner " << i << " shows the room: " << std::hex << room[i] << " against the cleared "
            << without[i];
    frame(cUi::KEY_DOWN);
    ASSERT_TRUE(shown(1));
    frame();
    const std::vector<uint32_t> second = screen();
    EXPECT_GT(paintCount(second, 1), 200u) << "car 1 in its red";
    EXPECT_LT(paintCount(second, 0) * 20, paintCount(second, 1)) << "car 0 gone";
}

// The car stands where the car view places it, turned with it, above the guide; the room takes
// the same placement with its floor 0.32 below. The stand's own origin (the unit placement)
// would put the car's nose down over the guide.
TEST_F(GarageGl, TheCarStandsWhereTheCarViewPlacesItAboveTheGuide)
{
    toTheList();
    ASSERT_NE(garage.garageModel, nullptr);
    frame();
    const _sSerial::_sMatrix34 place = carViewPlace();
    const _sSerial::_sMatrix34& car = garage.selector->current.state->bodyMatrix;
    const _sSerial::_sMatrix34& room = garage.garageModel->getWorldMatrix();
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) {
            EXPECT_FLOAT_EQ(car.m[row][col], place.m[row][col]) << "car, row " << row << " column " << col;
            const float drop = row == 1 && col == 3 ? 0.32f : 0.0f;
            EXPECT_FLOAT_EQ(room.m[row][col], place.m[row][col] - drop)
                << "room, row " << row << " column " << col;
        }
    const ScreenBox placed = paintBox(screen(), 0);
    ASSERT_GT(placed.pixels, 200u) << "car 0 in its green";
    EXPECT_LT(placed.bottom, kGUIDE_TOP) << "the car stays above the guide";
    // Below the details and right of the menu's column of names.
    EXPECT_GT(placed.top, kDETAILS_BOTTOM) << "the car stays under the details";
    EXPECT_GT(placed.left, 300.0f);
    EXPECT_LT(placed.right, 600.0f);
    EXPECT_GT(placed.bottom, 420.0f) << "its nose comes towards the camera";

    garage.carView->modelMatrix = _sSerial::_sMatrix34::unit;
    frame();
    frame();
    const ScreenBox unit = paintBox(screen(), 0);
    EXPECT_GT(unit.bottom, kGUIDE_TOP) << "at the stand's origin the car reaches down over the guide";
}

// While the stand fades the old car out after a move, the frame is the blend of the main frame
// with the blended one (scene manager 9), which holds the outgoing car: the room is drawn into
// both, so its corners keep their colour through every frame of the fade instead of darkening
// toward the blended frame's cleared background.
TEST_F(GarageGl, TheRoomStaysThroughTheFadeOfACarChange)
{
    toTheList();
    ASSERT_NE(garage.garageModel, nullptr);
    frame();
    const std::vector<uint32_t> room = corners(screen());
    frame(cUi::KEY_DOWN);
    int blended = 0;
    for (int i = 0; i < 3000 && !(blended > 0 && !r().isEnableBlendFrame()); ++i) {
        frame();
        if (!r().isEnableBlendFrame())
            continue;
        ASSERT_NE(garage.selector->outgoing.model, nullptr) << "the old car fades out";
        ++blended;
        const std::vector<uint32_t> now = corners(screen());
        for (size_t k = 0; k < room.size(); ++k)
            EXPECT_TRUE(gltest::colourNear(now[k], room[k], 8))
                << "fade frame " << blended << ", corner " << k << ": " << std::hex << now[k]
                << " where the room shows " << room[k];
    }
    EXPECT_EQ(blended, 8) << "a fade from 255 in steps of 32 blends eight frames";
    EXPECT_FALSE(r().isEnableBlendFrame());
}

} // namespace garage_gl
