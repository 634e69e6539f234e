// The car shop data check run frame by frame through an initialized renderer under Xvfb, on two
// generated cars ("HQ1" with shop offers and two tuning entries, "PX8S5"): a chosen part goes
// through the shop's parts change manager and its result is printed with the manager's lists;
// a chosen tuning entry's shop model is loaded once, drawn in the parts window (read back) under
// a field of view of 2 atan(r / sqrt(125)); another car resets the manager; on exit the timers,
// the camera slots and channels, the parts window's camera and every GL object are as they were.
// From the menu (row 10) it runs as the menu's child and gives the menu back on Escape.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cJobThread.h"
#include "app/cSequenceHooks.h"
#include "app/cSequenceManager.h"
#include "app/main/cApplication.h"
#include "cabinet/cUi.h"
#include "carmodel/model/cCarModel.h"
#include "carmodel/spec/cCarPartsChangeManager.h"
#include "devtools/editors/cCarPartsShopDataCheckControler.h"
#include "devtools/gui/cGUIControl.h"
#include "devtools/gui/cRadioButtonGUI.h"
#include "devtools/gui/cSliderGUI.h"
#include "devtools/seqCarShopDataCheck.h"
#include "devtools/seqTest.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/sScene.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"
#include "filesystem/ostrel/FileManager.h"
#include "race/camera/cCamera.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cCameraInterface.h"
#include "race/camera/cViewerCamera.h"
#include "render/cRenderer.h"
#include "render/objects/cModelObject.h"
#include "render/objects/cResourceStorage.h"
#include "tests/carmodel/GeneratedCarDB.h"
#include "tests/engine/gl/GlNames.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/race/camera/DevInput.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/render/gl/RenderGlSupport.h"
#include "tools/scenegen/CarSceneGen.h"
#include "tools/scenegen/SceneGen.h"

namespace shop_data_check_gl {

// The order matters: cars() numbers the cars by their place here, so HQ1 is car 0 and PX8S5 is car
// 1. The tests count on that when they expect "carID:0" at the start and pick item 1 to change
// cars.
const char* const kFOLDERS[2] = {"HQ1", "PX8S5"};
// HQ1's attribute word: tacho 5 (bit 20 set), six speeds, four-wheel drive, turbo.
constexpr uint32_t kHQ1_ATTRIBUTES = 0x00110E05u;

// Builds the car table before the base class exists, which is why cars() is static and its result
// is passed to the base constructor. Only HQ1 gets an attribute word, shop offers and tuning
// entries; PX8S5 keeps a plain default spec, so a change to it shows what the tool resets.
class ShopCarDB : public carfoldertest::GeneratedCarDB
{
public:
    ShopCarDB() : GeneratedCarDB(cars()) {}

private:
    static std::vector<cCarData> cars()
    {
        std::vector<cCarData> out;
        for (const char* f : kFOLDERS) {
            cCarData car = carfoldertest::generatedCar(f, {"RED", "BLUE"});
            car.defaultSpec = std::make_unique<cCarSpec>();
            car.defaultSpec->init();
            // Taken before the push_back, so the size is the index the car is about to get: 0 for
            // the first, 1 for the second.
            car.defaultSpec->carId = uint16_t(out.size());
            out.push_back(std::move(car));
        }
        cCarData& hq1 = out[0];
        hq1.defaultSpec->carFlag = kHQ1_ATTRIBUTES;
        // A second lamp cover (0x5002, the same files) competes with the first; every part is
        // offered on the "front" page.
        for (const cCarParts& p : hq1.parts)
            if (p.id == 0x5001) {
                // Copied before the push_back, which may move the vector's storage and leave p
                // dangling. The break after it is needed for the same reason, as the range loop's
                // iterators are no longer valid.
                cCarParts other = p;
                other.id = 0x5002;
                hq1.parts.push_back(other);
                break;
            }
        // Runs after the second cover was added, so 0x5002 gets an offer too. Tab 6 is the page
        // that choosePart() opens and the value expected in lastTab.
        for (const cCarParts& p : hq1.parts) {
            cCarPartsShop offer;
            offer.partId = p.id;
            offer.shopTab = 6;
            hq1.shopOffers.push_back(offer);
        }
        // The tuning radio names an entry by level in the high hex digit and step in the low one:
        // level 1, step 2 is picked as 0x12, and level 3, step 0 as 0x30. SetUp writes a model
        // file for "TURBO" and none for "MISSING", so the two entries cover a load that succeeds
        // and one that finds nothing.
        cCarTuning turbo, wing;
        turbo.level = 1;
        turbo.step = 2;
        turbo.shopModel = "TURBO";
        wing.level = 3;
        wing.step = 0;
        wing.shopModel = "MISSING";
        hq1.tunings[0] = {turbo, wing};
        return out;
    }
};

// The renderer is made once for the suite, while the files, job threads, timers and cameras are
// set up anew for each test. The global instance pointers refer to members of this fixture, so
// TearDown has to clear them before the fixture is destroyed.
class ShopDataCheckGl : public ::testing::Test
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
        // A fatal failure in SetUp skips the test body, so no test draws with a renderer that was
        // not made. TearDown still runs after it and must cope with a half-finished SetUp.
        ASSERT_TRUE(s_suite->made);
        const std::filesystem::path root = folder.folder();
        for (const char* f : kFOLDERS) {
            scenegen::CarFolder car;
            car.prefix = f;
            ASSERT_TRUE(scenegen::writeCarFolder(root.string(), car));
        }
        scenegen::SceneSpec model;
        model.name = "TURBO";
        model.bones = 0;
        scenegen::ShapeLook look;
        look.quad = true;
        look.textured = false;
        look.cullMode = 2;
        look.color = 0xFFFF2020u;
        // A square from -1.5 to 1.5 on both axes. The first test expects a bounding radius of 1.5
        // from it, the half side and not the half diagonal of about 2.12, and derives the field of
        // view from that number.
        look.x0 = look.y0 = -1.5f;
        look.x1 = look.y1 = 1.5f;
        model.shapeLooks = {look};
        std::filesystem::create_directories(root / "data/CAR/SHOP_MODEL/TUNING");
        ASSERT_TRUE(scenegen::writeFile((root / "data/CAR/SHOP_MODEL/TUNING/TURBO.efo").string(),
                                        scenegen::writeScene(model)));
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        // Stored before the chdir, so TearDown can go back whatever happens later in SetUp. The
        // current folder belongs to the whole process and would otherwise carry over into the next
        // test.
        savedCwd = cwd;
        ASSERT_EQ(chdir(root.c_str()), 0);
        manager = ostrel::FileManager::create(nullptr, 1, nullptr);
        ASSERT_NE(manager, nullptr);
        cJobThread::_pInstance = &jobs;
        jobs.initialize(2);
        cTimer::_pInstance = &timers;
        cameras = new cCameraInterface;
        cCameraInterface::_pInstance = cameras;
        // The main channel has to exist before a test starts, because cameraSlots() uses
        // getMainChannel() without a check.
        ASSERT_GE(cameras->attachMainChannel(), 0);
        // The renderer outlives the test, so these two flags stay at 0 until TearDown sets them to
        // 10 and 20.
        r().setCombinerFlag(0);
        r().setStretchCombinerFlag(0);
    }
    void TearDown() override
    {
        r().setCombinerFlag(10);
        r().setStretchCombinerFlag(20);
        // The pointer is still null if SetUp stopped early, and deleting null does nothing.
        delete cameras;
        cCameraInterface::_pInstance = nullptr;
        cTimer::_pInstance = nullptr;
        cJobThread::_pInstance = nullptr;
        ostrel::FileManager::destroy();
        // Empty when SetUp failed before it read the current folder; there is nothing to go back
        // to then.
        if (!savedCwd.empty()) {
            EXPECT_EQ(chdir(savedCwd.c_str()), 0);
        }
        _sRender::initializeRenderStatus();
    }

    cRenderer& r() { return s_suite->rig.renderer; }

    // Plays one frame by hand, without a sequence manager. The file manager runs before the tool's
    // tick, and the cameras are updated after the tool's onUpdate, so a preset or lens set there
    // is in place when the same frame is drawn. The scene is executed after endDraw, and glFinish
    // waits for GL to complete the work before the test reads anything back.
    void frame(cSequence& tool)
    {
        ++_sSystem::ulCount;
        manager->execute();
        tool.onTick(nullptr);
        r().beginUpdate();
        tool.onUpdate(nullptr);
        cCameraInterface::updateInstance(false);
        r().endUpdate();
        r().beginDraw();
        tool.onDraw(nullptr);
        r().endDraw();
        _sScene::execute();
        glFinish();
    }
    // Returns the pixels as 0xAARRGGBB words, with the bottom row of the window first as GL
    // delivers them. Four-byte pixels need no row padding under GL's pack alignments up to 4, so
    // the vector's size fits exactly.
    static std::vector<uint32_t> screen()
    {
        std::vector<uint32_t> px(gltest::kWindowWidth * gltest::kWindowHeight);
        glReadPixels(0, 0, gltest::kWindowWidth, gltest::kWindowHeight, GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, px.data());
        return px;
    }
    // Counts the occupied slots among the first 16 of the main channel. Tests compare the count
    // before and after, so slots taken by others do not matter.
    int cameraSlots() const
    {
        int n = 0;
        for (long i = 0; i < 16; ++i)
            n += cameras->getMainChannel()->getCamera(i) ? 1 : 0;
        return n;
    }
    int channels() const
    {
        int n = 0;
        for (long i = 0; i < 16; ++i)
            n += cameras->getChannel(i) ? 1 : 0;
        return n;
    }
    // Needs an exact match of column, row and text. It asks for the lines with the prompt and
    // result included, which textLines(false) leaves out.
    static bool hasLine(const seqCarShopDataCheck& tool, long x, long y, const std::string& text)
    {
        for (const seqCarShopDataCheck::sTextLine& line : tool.textLines(true))
            if (line.x == x && line.y == y && line.text == text)
                return true;
        return false;
    }
    // Sets the radios as a user's clicks would; the tool only reacts in the next frame(). Page 6
    // alone is left visible and slots without a page are skipped. A failed ASSERT returns from
    // this helper only, not from the test that called it.
    static void choosePart(cCarPartsShopDataCheckControler& panel, uint16_t id)
    {
        panel.shopModeRadio->setSelectedItem(cCarPartsShopDataCheckControler::kMODE_PARTS);
        ASSERT_NE(panel.partsRadios[6], nullptr);
        panel.partsRadios[6]->setSelectedItem(id);
        for (int c = 0; c < cCarPartsShopDataCheckControler::kPARTS_SLOTS; ++c)
            if (panel.partsPages[c])
                panel.partsPages[c]->setEnableVisible(c == 6);
    }

    static inline rendergl::RendererSuite* s_suite = nullptr;
    // Declared before the other members, so it is destroyed last, and after TearDown has moved the
    // process out of the folder.
    rendertest::TempFolder folder;
    std::string savedCwd;
    ostrel::FileManager* manager = nullptr;
    cJobThread jobs;
    cTimer timers;
    cCameraInterface* cameras = nullptr;
    ShopCarDB db;
};

TEST_F(ShopDataCheckGl, ChangesArePrintedAndTheTuningModelFillsThePartsWindow)
{
    // These counts are read before onCreate and compared again after onExit, so the test checks
    // for leftovers without assuming that it starts from zero.
    const int32_t timersBefore = cTimer::_nCounter;
    const int slotsBefore = cameraSlots();
    const int channelsBefore = channels();
    _sSceneManager* window = r().getPass(10);
    ASSERT_NE(window, nullptr);
    _sCamera* const windowCamera = window->getAttachedCamera();

    seqCarShopDataCheck tool;
    tool.onCreate(nullptr);
    ASSERT_NE(tool.carModel, nullptr);
    EXPECT_TRUE(tool.carModel->hasValidCar());
    EXPECT_GE(tool.timer, 0);
    EXPECT_EQ(cameraSlots(), slotsBefore + 1) << "the viewer camera";
    EXPECT_EQ(channels(), channelsBefore + 1) << "the parts window's channel";
    EXPECT_EQ(window->getAttachedCamera(), tool.partsWindowCamera);
    EXPECT_TRUE(r().isEnableDrawPartsWindow());
    // The muffler preset ("vCam" row 2) places the viewer camera at first.
    EXPECT_FLOAT_EQ(tool.viewerCamera->interest.x, 0.68f);
    // The panel stays hidden: what the parts window shows is the tuning model alone.
    tool.controller->setEnableVisible(false);
    frame(tool);
    EXPECT_TRUE(hasLine(tool, 2, 5, "makeID:0 carID:0"));
    EXPECT_TRUE(hasLine(tool, 2, 6, "tachoID:5"));
    EXPECT_TRUE(hasLine(tool, 2, 7, "6 MISSION"));
    EXPECT_TRUE(hasLine(tool, 2, 8, "4WD:1, FR:0, FF:0, MR:0"));
    EXPECT_TRUE(hasLine(tool, 2, 9, "TURBO:1, SUPERCHARGER:0, MISSFIRING:0"));

    // Two parts of one category: the manager's results are the tool's; a result of 0 leaves the
    // message as it was; the bought list is printed.
    cCarPartsChangeManager reference;
    // A second manager, fed the same car, parts and option flag, works out the expected results,
    // so no result code is written into the test. Its two changes must come in the same order as
    // the tool's, since the second one acts on what the first left equipped.
    reference.initialize(0, tool.spec.parts, tool.spec.optionFlag);
    const int first = reference.changeEquipParts(0x5001, true, false);
    const int expected = reference.changeEquipParts(0x5002, true, false);
    // A result of 0 would leave the old message standing, and the text check below would then
    // prove nothing about the second change.
    ASSERT_NE(expected, 0);
    choosePart(*tool.controller, 0x5001);
    frame(tool);
    EXPECT_EQ(tool.changeResult, first);
    choosePart(*tool.controller, 0x5002);
    frame(tool);
    EXPECT_EQ(tool.changeResult, expected);
    EXPECT_EQ(tool.partsChangeManager->customList[0], 0x5002);
    EXPECT_TRUE(hasLine(tool, 100, 1, seqCarShopDataCheck::changeResultText(expected)));
    EXPECT_FALSE(tool.textLines(false).empty());
    for (const auto& line : tool.textLines(false))
        EXPECT_NE(line.y, 1) << "the prompt and result only in the prompt's quarters";
    int bought = 0;
    // Stops at the end mark or after 32 entries. Ids are printed in decimal from row 14 and the
    // total goes on the row after the last one: a list holding only 0x5002 gives "pid:20482" on
    // row 14 and "total:1" on row 15.
    while (bought < 32 && reference.customList[bought] != cCarSpec::kLIST_END) {
        EXPECT_TRUE(
            hasLine(tool, 148, 14 + bought, "pid:" + std::to_string(reference.customList[bought])));
        ++bought;
    }
    EXPECT_TRUE(hasLine(tool, 148, 14 + bought, "total:" + std::to_string(bought)));
    EXPECT_TRUE(hasLine(tool, 128, 13, "disp parts list"));
    EXPECT_TRUE(hasLine(tool, 148, 27, "tmp parts list"));
    EXPECT_EQ(tool.lastTab, 6);
    EXPECT_FLOAT_EQ(tool.viewerCamera->interest.x, 0.0f) << "the front preset";
    EXPECT_TRUE(tool.carModel->hasValidCar());

    // One more frame with nothing newly chosen, so the picture kept for comparison shows the
    // settled scene after the part change and the camera preset, still without a tuning model.
    frame(tool);
    const std::vector<uint32_t> before = screen();

    // A tuning entry: its shop model, loaded once, drawn in the parts window.
    tool.controller->shopModeRadio->setSelectedItem(cCarPartsShopDataCheckControler::kMODE_TUNING);
    tool.controller->tuningRadios[0]->setSelectedItem(0x12);
    frame(tool);
    ASSERT_NE(tool.tuningModel, nullptr);
    ASSERT_NE(tool.tuningModel->getSceneDatabase(), nullptr);
    EXPECT_EQ(tool.tuningModel->m_ulSceneManagerID, 10u);
    const float radius = tool.tuningModel->getSceneDatabase()->getShapeHeader(0)->BSphere.w;
    EXPECT_FLOAT_EQ(radius, 1.5f);
    // For r = 1.5 the tangent of the half angle is 1.5 / 11.18 = 0.134, which gives a field of
    // view of about 0.267 radians, or 15.3 degrees.
    EXPECT_FLOAT_EQ(tool.partsCamera->fov, 2.0f * std::atan(1.5f / std::sqrt(125.0f)));
    const cModelObject* loaded = tool.tuningModel;
    frame(tool);
    EXPECT_EQ(tool.tuningModel, loaded) << "the same choice loads nothing again";
    EXPECT_FLOAT_EQ(window->getAttachedCamera()->fFovY, tool.partsCamera->fov);
    const std::vector<uint32_t> after = screen();
    // Scene manager 10's viewport, which the renderer placed for the rectangle (72, 194,
    // 231 x 231 of the 1360 x 768 layout), on the frame; the window shows the frame stretched.
    _sViewport v, frameView;
    window->getViewport(&v);
    r().getPass(12)->getViewport(&frameView);
    // Both sizes are divisors just below.
    ASSERT_GT(frameView.width, 0u);
    ASSERT_GT(frameView.height, 0u);
    const double sx = double(gltest::kWindowWidth) / frameView.width;
    const double sy = double(gltest::kWindowHeight) / frameView.height;
    // Converts from frame units to window pixels. With a frame twice as wide as the window, sx is
    // 0.5 and a viewport starting at 144 begins at pixel 72. The casts to int32_t keep an origin
    // left of or above the frame negative instead of a huge unsigned number.
    const double left = int32_t(v.x) * sx, right = (int32_t(v.x) + int32_t(v.width)) * sx;
    const double top = int32_t(v.y) * sy, bottom = (int32_t(v.y) + int32_t(v.height)) * sy;
    size_t inside = 0, outside = 0;
    // Used only in the failure message. The start values are reversed, so a run without changed
    // pixels prints 9999-0.
    uint32_t minX = 9999, maxX = 0, minTop = 9999, maxTop = 0;
    for (uint32_t y = 0; y < gltest::kWindowHeight; ++y)
        for (uint32_t x = 0; x < gltest::kWindowWidth; ++x) {
            const size_t i = size_t(y) * gltest::kWindowWidth + x;
            // Small differences in colour, within the tolerance of 8, do not count as a change.
            if (gltest::colourNear(before[i], after[i], 8))
                continue;
            // The readback counts rows from the bottom and the viewport from the top, so row 0
            // becomes kWindowHeight - 1.
            const uint32_t t = gltest::kWindowHeight - 1 - y;
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minTop = std::min(minTop, t), maxTop = std::max(maxTop, t);
            // Allows about a pixel on each side, because the scaled edges may fall between pixels:
            // with left at 10.5, pixel 10 still counts as inside.
            const bool in = x + 1 >= left && x <= right + 1 && t + 1 >= top && t <= bottom + 1;
            (in ? inside : outside) += 1;
        }
    EXPECT_GT(inside, 100u) << "the tuning model shows in the parts window " << left << "," << top;
    EXPECT_EQ(outside, 0u) << "changed " << minX << "-" << maxX << " x " << minTop << "-" << maxTop;

    // The sliders turn, scale and move it.
    tool.controller->sliders[cCarPartsShopDataCheckControler::kSCALE]->setValue(2.0f);
    tool.controller->sliders[cCarPartsShopDataCheckControler::kTRS_X]->setValue(1.0f);
    frame(tool);
    // The offset sits in the last column and is not multiplied by the scale: scale 2 and offset 1
    // give 2 and 1, not 2 and 2.
    EXPECT_FLOAT_EQ(tool.tuningModel->getWorldMatrix().m[0][0], 2.0f);
    EXPECT_FLOAT_EQ(tool.tuningModel->getWorldMatrix().m[0][3], 1.0f);

    // Another entry whose model is missing: a new, empty model; the camera keeps its lens.
    const float fov = tool.partsCamera->fov;
    // Level 3, step 0, the entry named "MISSING". The model object itself must still exist, as the
    // next check calls through it.
    tool.controller->tuningRadios[0]->setSelectedItem(0x30);
    frame(tool);
    EXPECT_EQ(tool.tuningModel->getSceneDatabase(), nullptr);
    EXPECT_FLOAT_EQ(tool.partsCamera->fov, fov);

    // Another car: the manager starts again from its defaults; the message stays.
    const int result = tool.changeResult;
    tool.controller->carRadio->setSelectedItem(1);
    frame(tool);
    EXPECT_EQ(tool.carId, 1);
    EXPECT_EQ(tool.partsChangeManager->carId, 1);
    // An end mark in the first place means an empty list, so the cover bought for car 0 has not
    // followed to car 1.
    EXPECT_EQ(tool.partsChangeManager->customList[0], cCarSpec::kLIST_END);
    EXPECT_EQ(tool.changeResult, result);
    EXPECT_TRUE(tool.carModel->hasValidCar());
    EXPECT_TRUE(hasLine(tool, 2, 5, "makeID:0 carID:1"));

    // The GL names are collected while the databases still exist, since onExit takes them away.
    // Storage slots may be empty, hence the null check in the loop.
    gltest::GlNames names = gltest::namesOf(tool.resourceStorage->getSceneDatabase(0ul));
    for (unsigned long i = 1; i < tool.resourceStorage->getSceneDatabaseNumber(); ++i)
        if (const auto* scene = tool.resourceStorage->getSceneDatabase(i))
            gltest::addNames(names, scene);
    // Without live objects at this point, the count of 0 after onExit would prove nothing.
    EXPECT_GT(gltest::liveCount(names), 0);
    tool.onExit(nullptr);
    EXPECT_EQ(gltest::liveCount(names), 0) << "every buffer and texture given back";
    EXPECT_EQ(cTimer::_nCounter, timersBefore);
    EXPECT_EQ(cameraSlots(), slotsBefore);
    EXPECT_EQ(channels(), channelsBefore);
    EXPECT_EQ(window->getAttachedCamera(), windowCamera) << "scene manager 10 has its camera back";
    EXPECT_FALSE(r().isEnableDrawPartsWindow());
    EXPECT_EQ(tool.carModel, nullptr);
    EXPECT_EQ(tool.tuningModel, nullptr);
}

// The test above has already swapped the loaded model for an empty one by the time it exits. Here
// the tool exits while the model is still loaded, and the names come from the model's own
// database.
TEST_F(ShopDataCheckGl, TheTuningModelsGLObjectsAreGivenBack)
{
    seqCarShopDataCheck tool;
    tool.onCreate(nullptr);
    tool.controller->shopModeRadio->setSelectedItem(cCarPartsShopDataCheckControler::kMODE_TUNING);
    tool.controller->tuningRadios[0]->setSelectedItem(0x12);
    frame(tool);
    ASSERT_NE(tool.tuningModel->getSceneDatabase(), nullptr);
    const gltest::GlNames names = gltest::namesOf(tool.tuningModel->getSceneDatabase());
    EXPECT_GT(gltest::liveCount(names), 0);
    tool.onExit(nullptr);
    EXPECT_EQ(gltest::liveCount(names), 0);
}

// Row 10 of the menu: the tool runs as the menu's child, draws, ends on the UI device's exit
// (Escape) and gives the menu back with the timers and camera slots as they were.
TEST_F(ShopDataCheckGl, RowTenRunsFromTheMenuAndGivesItBack)
{
    // The hooks are plain function pointers, so the lambdas below cannot capture the fixture; they
    // reach the renderer through the static s_suite instead.
    const cSequenceHooks savedHooks = g_sequenceHooks;
    g_sequenceHooks.pRendererBeginUpdate = [] { s_suite->rig.renderer.beginUpdate(); };
    g_sequenceHooks.pRendererEndUpdate = [] { s_suite->rig.renderer.endUpdate(); };
    g_sequenceHooks.pRendererBeginDraw = [] { s_suite->rig.renderer.beginDraw(); };
    g_sequenceHooks.pRendererEndDraw = [] { s_suite->rig.renderer.endDraw(); };
    cApplication* const savedApp = cApplication::pInst;
    // These objects live on the stack while global pointers refer to them, so the pointers are
    // reset at the end of the test before the objects go out of scope.
    cApplication app;
    cSequenceManager seqs;
    cUi ui;
    cApplication::pInst = &app;
    cSequenceManager::_pInstance = &seqs;
    cUi::pInstance = &ui;
    const int32_t timersBefore = cTimer::_nCounter;
    const int slotsBefore = cameraSlots();
    {
        // The inner scope destroys the key input while the sequence manager and UI are still
        // installed.
        cameratest::DevInput keys;
        // Allocated with new and registered with the sequence manager; the test never deletes it,
        // but ends it with kill() and further frames.
        auto* menu = new seqTest(10);
        const int32_t menuSlot = seqs.regist(menu, -1);
        ASSERT_GE(menuSlot, 0);
        // The counterpart of frame() for a tool run by the sequence manager: routine() takes the
        // place of the direct calls to the tool. The trigger is set after the key poll and cleared
        // after routine(), so an Escape lasts exactly one frame.
        auto step = [&](bool escape) {
            keys.poll(0, 0);
            ui._ulTrigger = escape ? uint32_t(cUi::KEY_EXIT) : 0u;
            ++_sSystem::ulCount;
            manager->execute();
            cTimer::advanceFrame(cTimer::readClock());
            seqs.routine(false);
            ui._ulTrigger = 0;
            _sScene::execute();
            glFinish();
        };
        // The menu gets four frames to pick its row and start the child; only then is childSlot
        // looked up.
        for (int i = 0; i < 4; ++i)
            step(false);
        ASSERT_EQ(menu->chosenId, 10);
        // The cast yields null if the slot holds nothing or another kind of sequence, and the
        // ASSERT below catches both.
        auto* tool = dynamic_cast<seqCarShopDataCheck*>(seqs.get(menu->childSlot));
        ASSERT_NE(tool, nullptr);
        ASSERT_NE(tool->carModel, nullptr);
        EXPECT_TRUE(tool->carModel->hasValidCar());
        step(true);
        // Leaving may take several frames, so the menu gets up to ten. The loop ends as soon as
        // chosenId is negative.
        for (int i = 0; i < 10 && menu->chosenId >= 0; ++i)
            step(false);
        EXPECT_EQ(menu->chosenId, -1) << "the menu is back";
        EXPECT_EQ(cTimer::_nCounter, timersBefore);
        EXPECT_EQ(cameraSlots(), slotsBefore);
        menu->kill();
        // After kill() the manager is stepped until no sequence is left, within ten frames,
        // because seqs and the singletons go away below. The menu pointer is not used again from
        // here on.
        for (int i = 0; i < 10 && seqs.orderCount > 0; ++i)
            step(false);
        ASSERT_EQ(seqs.orderCount, 0);
        _sRender::setRenderTarget(nullptr, true, true);
    }
    cUi::pInstance = nullptr;
    cSequenceManager::_pInstance = nullptr;
    cApplication::pInst = savedApp;
    g_sequenceHooks = savedHooks;
}

} // namespace shop_data_check_gl
