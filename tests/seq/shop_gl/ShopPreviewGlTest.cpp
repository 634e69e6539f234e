// The tuning shop's preview drawn frame by frame through an initialized renderer under Xvfb, on
// tools/scenegen's generated car (green as colour 0, blue as colour 1) and the tuning-part models
// the test writes: a colour preview repaints the car shown, with no rebuild; the tuning window
// shows the step's model in the renderer's parts window, and only there. There is no "Selector"
// course record: the car turns on the cleared background.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cJobThread.h"
#include "cabinet/cUi.h"
#include "carmodel/model/cCarModel.h"
#include "carmodel/spec/cCarSpec.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/sScene.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"
#include "filesystem/ostrel/FileManager.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "race/camera/cCamera.h"
#include "race/camera/cCameraInterface.h"
#include "render/cRenderer.h"
#include "render/objects/cModelObject.h"
#include "seq/shop/seqCustomShop.h"
#include "tests/carmodel/GeneratedCarDB.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/render/gl/RenderGlSupport.h"
#include "tools/scenegen/CarSceneGen.h"
#include "tools/scenegen/SceneGen.h"

namespace shop_preview_gl {

// Used for both the database record and the files written to disk; the two have to agree for the
// car to be found.
constexpr const char* kPREFIX = "SHOPGL";
// Chosen to be told apart after reading back: the part is strong in red and weak in blue, the
// backdrop the reverse. The last test on the pixels counts red above 0xC0 with blue below 0x80,
// which only the part's colour meets.
constexpr uint32_t kPART_COLOUR = 0xFFFF2020u;     // the tuning-part model
constexpr uint32_t kBACKDROP_COLOUR = 0xFF2040FFu; // the parts window's backdrop

class ShopCarDB : public carfoldertest::GeneratedCarDB
{
public:
    ShopCarDB() : GeneratedCarDB(cars()) {}

private:
    // Static because it runs to produce the base class's constructor argument, before this
    // object's own part exists.
    static std::vector<cCarData> cars()
    {
        std::vector<cCarData> out;
        cCarData car = carfoldertest::generatedCar(kPREFIX, {"RED", "BLUE"});
        for (cCarColor& colour : car.colors)
            colour.value = 1000;
        // One engine step, previewed by a model of its own.
        cCarTuning step;
        step.level = 1;
        step.texts[0] = "Port polish";
        step.texts[3] = "XX done";
        // The stem has to match the PORT_POLISH.efo that SetUp writes, and it is also what selects
        // tuning kind 2.
        step.shopModel = "PORT_POLISH";
        step.price = 1000;
        car.tunings[0] = {step};
        out.push_back(std::move(car));
        return out;
    }
};

// Runs the shop sequence by hand, without a sequence manager. The renderer is made once for the
// suite, while the files, the singletons and the session belong to each test. Because the renderer
// is shared, TearDown has to put back each renderer setting a test changes.
class ShopPreviewGl : public ::testing::Test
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
        // A failed ASSERT here skips the test body, but TearDown still runs. The members it cleans
        // up therefore start out null or empty.
        ASSERT_TRUE(s_suite->made);
        const std::filesystem::path root = folder.folder();
        scenegen::CarFolder car;
        car.prefix = kPREFIX;
        ASSERT_TRUE(scenegen::writeCarFolder(root.string(), car));
        std::filesystem::create_directories(root / "data/CAR/SHOP_MODEL/TUNING");
        ASSERT_TRUE(writeQuad(root / "data/CAR/SHOP_MODEL/TUNING/PORT_POLISH.efo", "PORT_POLISH",
                              kPART_COLOUR, 1.5f));
        ASSERT_TRUE(writeQuad(root / "data/CAR/SHOP_MODEL/TUNING/TUNE_BG.efo", "TUNE_BG",
                              kBACKDROP_COLOUR, 1.0f));
        char cwd[4096];
        // Remembered before the move into the temporary folder, so that TearDown can return. The
        // move lets paths that begin with data/ resolve to the generated files, and it comes
        // before the file manager is created.
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        savedCwd = cwd;
        ASSERT_EQ(chdir(root.c_str()), 0);
        manager = ostrel::FileManager::create(nullptr, 1, nullptr);
        ASSERT_NE(manager, nullptr);
        cJobThread::_pInstance = &jobs;
        jobs.initialize(2);
        cTimer::_pInstance = &timers;
        cameras = new cCameraInterface;
        cCameraInterface::_pInstance = cameras;
        ASSERT_GE(cameras->attachMainChannel(), 0);
        // Both combiner flags are 0 while a test runs; TearDown sets them to 10 and 20.
        r().setCombinerFlag(0);
        r().setStretchCombinerFlag(0);
        cUi::pInstance = &ui;
        session.initialize();
        session.setCardMode(cGameSession::CARD_MODE_IN_PLAY);
        cPlayerData& data = session.getPlayer()->data;
        data.raceCounter = 3;
        // Plenty for the colours and the tuning step, which cost 1000 each, so no preview is held
        // back by the price.
        data.points = 100000;
        data.flags |= 0x80000000u; // stock mode: the colour entry is offered
        data.garage.init();
        // The car is initialised first and given its id afterwards, so that the id is not
        // overwritten.
        data.garage.cars[0].init();
        data.garage.cars[0].carId = 0;
        data.garage.carCount = 1;
        data.garage.currentCar = 0;
        cGameSession::_pInstance = &session;
        shop.carDB = &db;
    }
    void TearDown() override
    {
        // A test that stops early leaves the shop alive. It has to be closed here, while the
        // session, cameras, timer and file manager it was opened with still exist.
        if (shop.life != cSequence::LIFE_DEAD)
            shop.onExit(nullptr);
        cGameSession::_pInstance = nullptr;
        cUi::pInstance = nullptr;
        // Switched off because the renderer outlives the test and the next one would otherwise
        // start with the window showing.
        r().setEnableDrawPartsWindow(false);
        r().setCombinerFlag(10);
        r().setStretchCombinerFlag(20);
        delete cameras;
        cCameraInterface::_pInstance = nullptr;
        cTimer::_pInstance = nullptr;
        cJobThread::_pInstance = nullptr;
        ostrel::FileManager::destroy();
        // Empty when SetUp failed before it had read the directory; then there is nowhere to go
        // back to.
        if (!savedCwd.empty()) {
            EXPECT_EQ(chdir(savedCwd.c_str()), 0);
        }
        _sRender::initializeRenderStatus();
    }

    // Writes a model of one untextured square in a single colour, centred on the origin, with a
    // side of twice half. Returns whether the file could be written.
    static bool writeQuad(const std::filesystem::path& path, const char* name, uint32_t colour,
                          float half)
    {
        scenegen::SceneSpec model;
        model.name = name;
        model.bones = 0;
        scenegen::ShapeLook look;
        look.quad = true;
        look.textured = false;
        look.cullMode = 2;
        look.color = colour;
        look.x0 = look.y0 = -half;
        look.x1 = look.y1 = half;
        model.shapeLooks = {look};
        return scenegen::writeFile(path.string(), scenegen::writeScene(model));
    }

    cRenderer& r() { return s_suite->rig.renderer; }
    // The player's own record and not a copy. The shop puts a trial colour into this very car,
    // which is how the tests can observe a preview.
    cCarSpec& car() { return session.getPlayer()->data.garage.cars[0]; }

    // Plays one complete frame in a fixed order: file loading, clock, tick, update, draw. The
    // clock moves 17 ms, about one frame at 60 a second. The keys are set as newly pressed ones
    // before the tick and cleared after the update, so one call is exactly one key press.
    void frame(uint32_t keys = 0)
    {
        clock += 17;
        ++_sSystem::ulCount;
        manager->execute();
        cTimer::advanceFrame(clock);
        ui._ulTrigger = keys;
        shop.stubTick(nullptr);
        r().beginUpdate();
        shop.stubUpdate(nullptr);
        cCameraInterface::updateInstance(false);
        r().endUpdate();
        ui._ulTrigger = 0;
        r().beginDraw();
        shop.stubDraw(nullptr);
        r().endDraw();
        _sScene::execute();
        // Waits until the frame's drawing is complete, so that a following screen() reads the
        // finished picture.
        glFinish();
    }
    // Frames until the shop browses and no rebuild is pending.
    void open()
    {
        // Loading and rebuilding spread over several frames, so the loop waits for a state instead
        // of a fixed count. The limit of 600 frames is 10.2 seconds of the test's clock. The
        // states are compared by order: browsing states, the tuning one included, are not below
        // STATE_PARTS.
        for (int i = 0; i < 600
                        && (shop.state < seqCustomShop::STATE_PARTS
                            || shop.rebuild.state != shop::RebuildDelay::IDLE);
             ++i)
            frame();
        // An ASSERT in a helper returns from the helper alone. The tests check the window or state
        // again after calling it.
        ASSERT_GE(shop.state, seqCustomShop::STATE_PARTS);
        ASSERT_EQ(shop.rebuild.state, shop::RebuildDelay::IDLE);
    }
    void settle()
    {
        for (int i = 0; i < 600 && shop.rebuild.state != shop::RebuildDelay::IDLE; ++i)
            frame();
        ASSERT_EQ(shop.rebuild.state, shop::RebuildDelay::IDLE);
    }
    // Each pixel is returned as 0xAARRGGBB, and the rows run from the bottom of the window
    // upwards.
    static std::vector<uint32_t> screen()
    {
        std::vector<uint32_t> px(gltest::kWindowWidth * gltest::kWindowHeight);
        glReadPixels(0, 0, gltest::kWindowWidth, gltest::kWindowHeight, GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, px.data());
        return px;
    }
    // Pixels whose blue clearly exceeds green, and the other way round.
    static size_t bluish(const std::vector<uint32_t>& px)
    {
        // The margin of 60 keeps greys and near-equal mixes out of both counts. The backdrop, with
        // blue 255 and green 64, counts as bluish; the part's red, with both at 32, counts as
        // neither.
        return size_t(std::count_if(px.begin(), px.end(), [](uint32_t c) {
            return int(c & 0xFF) > int(c >> 8 & 0xFF) + 60;
        }));
    }
    static size_t greenish(const std::vector<uint32_t>& px)
    {
        return size_t(std::count_if(px.begin(), px.end(), [](uint32_t c) {
            return int(c >> 8 & 0xFF) > int(c & 0xFF) + 60;
        }));
    }

    static inline rendergl::RendererSuite* s_suite = nullptr;
    rendertest::TempFolder folder;
    std::string savedCwd;
    ostrel::FileManager* manager = nullptr;
    cJobThread jobs;
    cTimer timers;
    cCameraInterface* cameras = nullptr;
    ShopCarDB db;
    cUi ui;
    cGameSession session;
    // Declared after the database, session and other objects it works with, so it is destroyed
    // before them.
    seqCustomShop shop;
    uint32_t clock = 1200000;
};

TEST_F(ShopPreviewGl, TheShopsCarRepaintsWithoutARebuild)
{
    session.getPlayer()->data.shopExecMode = 0; // next kind 1: the dress-up window
    car().bodyColor = 0;
    open();
    ASSERT_EQ(shop.window, SUBMENU_DRESS_UP);
    ASSERT_NE(shop.carModel, nullptr);
    EXPECT_TRUE(shop.carModel->hasValidCar());
    // The loop relies on the colour entry being in the menu, which the stock mode flag set in
    // SetUp provides.
    while (shop.selectedEntry()->mode != shop::MODE_BODY_COLOR)
        frame(cUi::KEY_RIGHT_SELECT);
    // Passing over other entries may have put parts on trial, so any rebuild has to finish before
    // the reference picture is taken. One more frame then draws the settled car.
    settle();
    frame();
    const std::vector<uint32_t> green = screen();
    const size_t greenBefore = greenish(green);
    EXPECT_GT(greenBefore, 100u) << "the car in colour 0 (green) on the cleared background";

    // Both models are remembered, the one shown and the spare. A rebuild would change one of these
    // pointers or swap their places.
    cCarModel* const shown = shop.carModel;
    cCarModel* const spare = shop.carModels[1 - shop.modelIndex];
    frame(cUi::KEY_DOWN); // colour 1 (blue) on trial
    // The trial colour is already in the player's car although nothing was bought, so leaving the
    // entry has to put the saved colour back, as checked at the end.
    EXPECT_EQ(car().bodyColor, 1);
    // Thirty frames is well past the twelve of rest that a RebuildDelay waits, so a change wrongly
    // reported to it would have started a rebuild by now.
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(shop.rebuild.state, shop::RebuildDelay::IDLE) << "frame " << i;
        frame();
    }
    EXPECT_EQ(shop.carModel, shown) << "the same model, repainted";
    EXPECT_EQ(shop.carModels[1 - shop.modelIndex], spare);
    const std::vector<uint32_t> blue = screen();
    // Measured against the green count and not a fixed number, because the car's size on screen
    // decides both. With 1000 green pixels before, over 500 must now be bluish and under 250 still
    // green.
    EXPECT_GT(bluish(blue), greenBefore / 2) << "the car now shows blue";
    EXPECT_LT(greenish(blue), greenBefore / 4) << "and no longer green";

    // Back to colour 0 by moving off the entry: the saved colour again.
    frame(cUi::KEY_LEFT_SELECT);
    EXPECT_EQ(car().bodyColor, 0);
}

TEST_F(ShopPreviewGl, TheTuningWindowShowsThePartModelInItsPartsWindow)
{
    session.getPlayer()->data.shopExecMode = 3; // next kind 0: the tuning window
    open();
    ASSERT_EQ(shop.state, seqCustomShop::STATE_TUNING);
    // These pointers are followed below, so a missing model has to end the test here.
    ASSERT_NE(shop.tuningModel, nullptr);
    ASSERT_NE(shop.tuningModel->getSceneDatabase(), nullptr) << "PORT_POLISH.efo";
    EXPECT_EQ(shop.tuningKind, 2);
    ASSERT_NE(shop.backdropModel, nullptr);
    ASSERT_NE(shop.backdropModel->getSceneDatabase(), nullptr) << "TUNE_BG.efo";
    // The lens frames the model's bounding sphere; the backdrop is scaled to it.
    const float radius = shop.tuningModel->getSceneDatabase()->getShapeHeader(0)->BSphere.w;
    EXPECT_GT(radius, 0.0f);
    EXPECT_FLOAT_EQ(shop.partsCamera->fov, shop::partsWindowFov(radius));
    // The backdrop is tipped about x only, which leaves the first matrix entry as the pure scale.
    EXPECT_FLOAT_EQ(shop.backdropModel->getWorldMatrix().m[0][0], 4.0f * radius);
    EXPECT_TRUE(r().isEnableDrawPartsWindow());
    _sSceneManager* window = r().getPass(10);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getAttachedCamera(), shop.partsSceneCamera);
    // The window's rectangle (72, 194) 231 x 231 of the 1360 x 768 layout, as the renderer scales
    // it onto the frame.
    _sViewport v, frameView, screenView, expected;
    window->getViewport(&v);
    r().getPass(12)->getViewport(&frameView);
    r().getPass(4)->getViewport(&screenView);
    // Corners and not sizes are passed: the rectangle ends at 303 and 425. The two reference sizes
    // come from the viewports of passes 12 and 4.
    r().getScaledViewport(72, 194, 72 + 231, 194 + 231, 1360, 768, frameView.width,
                          frameView.height, screenView.width, screenView.height, expected);
    EXPECT_EQ(v.x, expected.x);
    EXPECT_EQ(v.y, expected.y);
    EXPECT_EQ(v.width, expected.width);
    EXPECT_EQ(v.height, expected.height);
    // The square test window shows only the middle 768 of the layout's 1360 columns, which leaves
    // x = 72 outside it: the same window is moved into view to be read back.
    _sViewport inView = shop.partsViewport;
    // The visible columns run from 296 to 1064, so a window from 568 to 799 lies wholly inside.
    // The viewport is read again after the move because the pixel test needs the new rectangle.
    inView.x = 568;
    r().setPartsWindowViewPort(inView, &shop.frameViewport);
    window->getViewport(&v);
    // At its target heading the car no longer turns, and a kind 2 part has a fixed pose. Two
    // successive frames therefore differ only by what is switched between them.
    EXPECT_EQ(shop.heading, 343.0f);
    frame();
    const std::vector<uint32_t> shown = screen();

    // The same frame with the parts window left out (the car stands still at its heading): what
    // differs lies inside the window's rectangle.
    r().setEnableDrawPartsWindow(false);
    frame();
    const std::vector<uint32_t> hidden = screen();
    EXPECT_TRUE(r().isEnableDrawPartsWindow()) << "the tuning window switches it on again";

    ASSERT_GT(frameView.width, 0u);
    ASSERT_GT(frameView.height, 0u);
    // Converts from the renderer's frame coordinates to pixels of the test window, which may
    // differ in size.
    const double sx = double(gltest::kWindowWidth) / frameView.width;
    const double sy = double(gltest::kWindowHeight) / frameView.height;
    // The casts make the sums signed, so a rectangle that starts left of or above the frame keeps
    // its negative edge.
    const double left = int32_t(v.x) * sx, right = (int32_t(v.x) + int32_t(v.width)) * sx;
    const double top = int32_t(v.y) * sy, bottom = (int32_t(v.y) + int32_t(v.height)) * sy;
    size_t inside = 0, outside = 0, part = 0;
    for (uint32_t y = 0; y < gltest::kWindowHeight; ++y)
        for (uint32_t x = 0; x < gltest::kWindowWidth; ++x) {
            const size_t i = size_t(y) * gltest::kWindowWidth + x;
            // Differences of up to 8 are taken as equal.
            if (gltest::colourNear(shown[i], hidden[i], 8))
                continue;
            // Row 0 of the picture is at the bottom while the viewport counts from the top, so the
            // row is flipped: y = 0 becomes the last row.
            const uint32_t t = gltest::kWindowHeight - 1 - y;
            // One pixel of slack on each side allows for rounding when the rectangle is scaled.
            const bool in = x + 1 >= left && x <= right + 1 && t + 1 >= top && t <= bottom + 1;
            (in ? inside : outside) += 1;
            // The part's red over the backdrop's blue.
            part += (shown[i] >> 16 & 0xFF) > 0xC0 && (shown[i] & 0xFF) < 0x80;
        }
    EXPECT_GT(inside, 100u) << "the parts window at " << left << "," << top;
    EXPECT_EQ(outside, 0u) << "nothing outside it";
    EXPECT_GT(part, 50u) << "the tuning part's own colour shows";
}

} // namespace shop_preview_gl

namespace shop_preview_gl {

// EXIT switches the parts window off; the time-up closing leaves it off.
TEST_F(ShopPreviewGl, ThePartsWindowIsOffOnExitAndAtTimeUp)
{
    session.getPlayer()->data.shopExecMode = 3;
    // Taken before the shop opens, since opening puts the shop's own camera on this pass. The last
    // check compares against it.
    _sCamera* const windowCamera = r().getPass(10)->getAttachedCamera();
    open();
    ASSERT_EQ(shop.state, seqCustomShop::STATE_TUNING);
    EXPECT_NE(r().getPass(10)->getAttachedCamera(), windowCamera);
    frame();
    EXPECT_TRUE(r().isEnableDrawPartsWindow());
    // Moving left from the first entry wraps to the end of the menu, where the exit entry stands.
    frame(cUi::KEY_LEFT_SELECT); // from the first entry to EXIT
    ASSERT_EQ(shop.selectedEntry()->mode, shop::MODE_EXIT);
    EXPECT_FALSE(r().isEnableDrawPartsWindow());
    frame(cUi::KEY_RIGHT_SELECT);
    // An extra frame passes before the flag is checked, with no key pressed.
    frame();
    EXPECT_TRUE(r().isEnableDrawPartsWindow());
    // The last tenth of a second of the 46.
    shop.shopDeadline = cTimer::now() + 100;
    // The remaining 100 ms are used up after 6 frames of 17 ms; 20 frames leave room for the
    // dialog to appear.
    for (int i = 0; i < 20 && shop.dialogState != seqCustomShop::DIALOG_TIME_UP; ++i)
        frame();
    ASSERT_EQ(shop.dialogState, seqCustomShop::DIALOG_TIME_UP);
    frame();
    EXPECT_FALSE(r().isEnableDrawPartsWindow());
    // No key is pressed: after time-up the shop has to close by itself, within 10.2 seconds of the
    // test's clock.
    for (int i = 0; i < 600 && shop.life != cSequence::LIFE_DEAD; ++i)
        frame();
    EXPECT_EQ(shop.life, cSequence::LIFE_DEAD);
    EXPECT_EQ(r().getPass(10)->getAttachedCamera(), windowCamera) << "given back to the window";
    // Both model slots are empty once the shop has ended, the spare as well as the one shown.
    EXPECT_EQ(shop.carModels[0], nullptr);
    EXPECT_EQ(shop.carModels[1], nullptr);
}

} // namespace shop_preview_gl
