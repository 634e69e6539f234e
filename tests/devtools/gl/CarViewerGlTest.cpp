// The car viewer run frame by frame through an initialized renderer under Xvfb on a generated
// car folder, with the "Selector" record loaded from its course panel: the car is drawn and
// painted, an equipped part rebuilds it in the colour on show, the six cameras are switched from
// the camera radio, Page Down wraps to the last page, the shader settings are saved only on
// "Selector"; the viewer gives back its camera slots and the GL objects of its car and axis
// models. The menu's row 4 leads through maker and car choice into the viewer and back; on the
// generated full set, maker 1's car 3 starts the viewer for car 0x0103 on its written folder.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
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
#include "course/model/cCourseModel.h"
#include "devtools/cCarViewerControler.h"
#include "devtools/editors/cShaderParamEditor.h"
#include "devtools/editors/cSimpleCourseViewer.h"
#include "devtools/gui/cButtonGUI.h"
#include "devtools/gui/cRadioButtonGUI.h"
#include "devtools/gui/cTabGUI.h"
#include "devtools/seqCarViewer.h"
#include "devtools/seqCarViewerManager.h"
#include "devtools/seqTest.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/sScene.h"
#include "engine/system/sSystem.h"
#include "filesystem/ostrel/FileManager.h"
#include "player/database/cCourseDB.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cCameraInterface.h"
#include "render/cRenderer.h"
#include "render/objects/cCarObject.h"
#include "render/objects/cModelObject.h"
#include "tests/carmodel/GeneratedCarDB.h"
#include "tests/devtools/cars/FullSetCarDB.h"
#include "tests/devtools/gui/GuiTestSupport.h"
#include "tests/engine/gl/GlNames.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/render/gl/RenderGlSupport.h"
#include "tools/scenegen/CarSceneGen.h"

namespace car_viewer_gl {

// The pass clears to this colour and drawn() compares pixels with it, so both must use the one
// constant. It must also not count as paint in leading(): its blue, 0xC0 (192), is above its
// green, 0x80 (128), by only 64, short of the 96 needed.
constexpr uint32_t kBACKGROUND = 0xFF3080C0u;
// X keysyms for press(), which feeds them to the input fixture as a key going down and then up.
constexpr unsigned kXK_NEXT = 0xFF56; // Page Down
constexpr unsigned kXK_RETURN = 0xFF0D;
constexpr unsigned kXK_F5 = 0xFFC2;

class CarViewerGl : public ::testing::Test
{
protected:
    // One renderer serves all tests of the suite, so what a test changes in it has to be put back
    // in TearDown() before the next test starts.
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
    // A failed ASSERT leaves SetUp() at once and the test body is skipped, but gtest still runs
    // TearDown(). That is why the pointers below start as null and savedCwd as empty.
    void SetUp() override
    {
        ASSERT_TRUE(s_suite->made);
        const std::filesystem::path root = folder.folder();
        scenegen::CarFolder car;
        ASSERT_TRUE(scenegen::writeCarFolder(root.string(), car));
        // The muffler's axis models: any small scene will do.
        std::string body;
        // Looks up the file stem of part 0x4001, whose model file is then copied under the name of
        // the axis model. The stem stays empty if the folder has no such part.
        for (const scenegen::CarPart& p : scenegen::carFolderParts())
            if (p.id == 0x4001)
                body = p.stem;
        // This form of copy_file throws when the source is missing, so a wrong stem stops the test
        // here and not later at the check that XYZ.efo was loaded.
        std::filesystem::copy_file(root / "data/CAR" / car.prefix / (body + ".efo"),
                                   root / "data/CAR/XYZ.efo");
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        // Set only once getcwd() has succeeded and before the directory changes: a non-empty value
        // tells TearDown() that there is a directory to go back to.
        savedCwd = cwd;
        // From here on relative paths lie in the temporary folder: the "./stand_setting_N.txt"
        // files of the save and the car folder that the last test writes to ".".
        ASSERT_EQ(chdir(root.c_str()), 0);
        manager = ostrel::FileManager::create(nullptr, 1, nullptr);
        ASSERT_NE(manager, nullptr);
        // The global instances point at members of the fixture. TearDown() must clear them, since
        // gtest destroys the fixture after each test and makes a new one for the next.
        cJobThread::_pInstance = &jobs;
        jobs.initialize(2);
        cTimer::_pInstance = &timers;
        cameras = new cCameraInterface;
        cCameraInterface::_pInstance = cameras;
        ASSERT_GE(cameras->attachMainChannel(), 0);
        // A plain course, then the stand's record, whose four settings the save writes.
        cCourseData plain;
        std::snprintf(plain.name, sizeof plain.name, "PLAIN");
        std::snprintf(plain.sectionName, sizeof plain.sectionName, "PLAIN");
        cCourseData stand;
        std::snprintf(stand.name, sizeof stand.name, "SELECT");
        std::snprintf(stand.sectionName, sizeof stand.sectionName, "Selector");
        // The slots used are kSLOT_RACE_BLENDER + 1 to + 4, so i = 4 puts "./stand_setting_4.txt"
        // in the last of them. snprintf keeps each name within its 128 bytes, terminator included.
        for (int i = 1; i <= 4; ++i)
            std::snprintf(stand.modelSets[0].files[cCourseModel::kSLOT_RACE_BLENDER + i], 128,
                          "./stand_setting_%d.txt", i);
        // With the plain course first the stand has index 1, so a lookup that simply answered 0
        // would fail the test's check of selectorCourseIndex().
        courses.records = {plain, stand};
        // The count is a field of its own beside the records and has to be changed together with
        // them.
        courses.count = 2;
        savedCourses = cCourseDB::_pInstance;
        cCourseDB::_pInstance = &courses;
        r().setCombinerFlag(0);
        r().setStretchCombinerFlag(0);
        pass()->setBackgroundColor(_sSerial::_sColor8(kBACKGROUND));
        // Read before the next line turns clearing on, so that TearDown() can restore the earlier
        // setting. The colour is not saved: TearDown() writes a fixed one.
        savedClear = pass()->isEnableClearColor();
        pass()->setEnableClearColor(true);
        _sSystem::ulFlags |= _sSystem::kFLAG_FIX_ACTIVE;
    }
    void TearDown() override
    {
        pass()->setBackgroundColor(_sSerial::_sColor8(0xE6000000u));
        pass()->setEnableClearColor(savedClear);
        r().setCombinerFlag(10);
        r().setStretchCombinerFlag(20);
        // The database put in by SetUp() is a member of the fixture, so the earlier pointer must
        // be back before the fixture is destroyed.
        cCourseDB::_pInstance = savedCourses;
        // If SetUp() stopped before making the cameras the pointer is still null, and delete
        // accepts that.
        delete cameras;
        cCameraInterface::_pInstance = nullptr;
        cTimer::_pInstance = nullptr;
        cJobThread::_pInstance = nullptr;
        ostrel::FileManager::destroy();
        if (!savedCwd.empty()) {
            EXPECT_EQ(chdir(savedCwd.c_str()), 0);
        }
        _sRender::initializeRenderStatus();
    }

    cRenderer& r() { return s_suite->rig.renderer; }
    // The pass whose clear colour gives the background that drawn() tells the car from.
    _sSceneManager* pass() { return r().getPass(12); }

    // One frame as the sequence manager runs the tool, then the engine's draw phase.
    void frame(seqCarViewer& tool, uint32_t uiTrigger = 0)
    {
        ++_sSystem::ulCount;
        cTimer::advanceFrame(cTimer::readClock());
        manager->execute();
        // The trigger is set for the tick alone and cleared right after it, so one call with a key
        // gives one key step; neither the update nor the next frame sees the key again.
        ui._ulTrigger = uiTrigger;
        tool.onTick(nullptr);
        ui._ulTrigger = 0;
        // The cameras are updated after the tick and outside the renderer's brackets. In the tests
        // that run a sequence manager this call is supplied through pUpdateCameraChannels.
        cCameraInterface::updateInstance(false);
        r().beginUpdate();
        tool.onUpdate(nullptr);
        r().endUpdate();
        r().beginDraw();
        tool.onDraw(nullptr);
        r().endDraw();
        _sScene::execute();
        // Waits until GL has carried out the commands of the frame.
        glFinish();
        _sRender::setRenderTarget(nullptr, true, true);
    }
    // Frames until the car model has run every build command.
    void settle(seqCarViewer& tool)
    {
        // The limit of 200 frames keeps a build that never finishes from hanging the test; the
        // checks that follow then report it.
        for (int i = 0; i < 200 && tool.carModel->getUnprocessedCommandNumber() > 0; ++i)
            frame(tool);
        // Runs even when nothing was pending, so after a finished build there is one whole frame
        // with no command left before the pixels are read.
        frame(tool);
    }
    // A press and a release in the middle of a control, a frame each.
    void click(seqCarViewer& tool, cGUIControl* control)
    {
        // The centre is the control's offset plus its position plus half its size, cut to whole
        // pixels: offset 100, position 20 and width 40 give x = 140. It is worked out anew for
        // each click, so a control may move between clicks.
        long ox = 0, oy = 0;
        control->getPositionOffset(ox, oy);
        float x = 0, y = 0, w = 0, h = 0;
        control->getScreenPosition(x, y);
        control->getSize(w, h);
        clickAt(tool, int32_t(float(ox) + x + w / 2), int32_t(float(oy) + y + h / 2));
    }
    void clickAt(seqCarViewer& tool, int32_t x, int32_t y)
    {
        // The tool gets one frame with the button down and one with it up at the same point, so a
        // control can see both the press and the release.
        input.at(x, y, true);
        frame(tool);
        input.at(x, y, false);
        frame(tool);
    }
    void press(seqCarViewer& tool, unsigned keysym)
    {
        // Each change of the key is polled before its frame, and the key is down for a single
        // frame. The check that Return raises buildCount by exactly one counts on one press acting
        // once.
        input.key(keysym, true);
        input.poll();
        frame(tool);
        input.key(keysym, false);
        input.poll();
        frame(tool);
    }
    // The pixels of the window's lower-left 256 x 256 away from the background.
    static size_t drawn()
    {
        std::vector<uint32_t> px(256 * 256);
        // GL_BGRA with the reversed 8888 type packs a pixel as 0xAARRGGBB on reading, the byte
        // order kBACKGROUND is compared in and the shifts of leading() rely on. Row 0 is the
        // bottom of the window.
        glReadPixels(0, 0, 256, 256, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, px.data());
        size_t n = 0;
        for (uint32_t v : px)
            n += gltest::colourNear(v, kBACKGROUND, 8) ? 0 : 1;
        return n;
    }
    // Pixels of the same square whose channel (16 red, 8 green, 0 blue) leads the other two by
    // more than 96: the paint under the lights.
    static size_t leading(int shift)
    {
        std::vector<uint32_t> px(256 * 256);
        glReadPixels(0, 0, 256, 256, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, px.data());
        size_t n = 0;
        for (uint32_t v : px) {
            // The shift binds tighter than the mask, so this is (v >> shift) & 0xFF. For shift 8
            // and pixel 0xFF20C030 the green is 192, above red 32 + 96 = 128 and blue 48 + 96 =
            // 144, so it counts. A grey pixel never does, as its channels are equal.
            const int c = int(v >> shift & 0xFF);
            bool leads = true;
            for (int other : {16, 8, 0})
                if (other != shift)
                    leads = leads && c > int(v >> other & 0xFF) + 96;
            n += leads ? 1 : 0;
        }
        return n;
    }
    // Every GL buffer and texture name below 4096 that GL holds.
    static gltest::GlNames liveNames()
    {
        gltest::GlNames names;
        // Name 0 is never an object, so the scan starts at 1. It runs upwards, which gives sorted
        // lists: two scans can be compared with == and differ only if the live names differ.
        for (GLuint n = 1; n < 4096; ++n) {
            if (glIsBuffer(n))
                names.buffers.push_back(n);
            if (glIsTexture(n))
                names.textures.push_back(n);
        }
        return names;
    }

    // Static, so that the suite's set-up can fill it before a fixture exists and the hook lambdas
    // can reach the renderer without a capture.
    static inline rendergl::RendererSuite* s_suite = nullptr;
    rendertest::TempFolder folder;
    std::string savedCwd;
    ostrel::FileManager* manager = nullptr;
    cJobThread jobs;
    cTimer timers;
    // SetUp() leaves cUi::pInstance alone; each test points it at this object before running a
    // tool and clears it at its end.
    cUi ui;
    cCameraInterface* cameras = nullptr;
    cCourseDB courses;
    cCourseDB* savedCourses = nullptr;
    bool savedClear = false;
    guitest::Input input;
    carfoldertest::GeneratedCarDB db;
};

TEST_F(CarViewerGl, TheCarOnTheStandPaintsEquipsSwitchesCamerasAndSavesOnTheStandOnly)
{
    cUi::pInstance = &ui;
    // Taken before the viewer exists and compared after it is gone, so the renderer's own objects
    // are in both lists and cancel out.
    const gltest::GlNames namesBefore = liveNames();
    cCameraChannel* channel = cameras->getMainChannel();
    const int32_t defaultSlot = channel->currentSlot;
    // Declared outside the block because it is filled while the viewer lives and examined after
    // the viewer's destruction.
    gltest::GlNames carNames;
    {
        // The block sets the viewer's lifetime: its destructor runs at the closing brace, and the
        // checks on GL objects and camera slots below depend on that. There is no sequence manager
        // in this test, so onCreate() is called by hand.
        seqCarViewer tool(0x0000);
        tool.onCreate(nullptr);
        ASSERT_NE(tool.carModel, nullptr);
        EXPECT_TRUE(tool.carModel->hasValidCar());
        ASSERT_NE(tool.cameraRadio, nullptr);
        ASSERT_NE(tool.saveButton, nullptr);
        EXPECT_EQ(tool.courseViewer->getCourseIndex(), -1) << "the default course first";
        EXPECT_FALSE(tool.saveButton->isEnableClick());
        EXPECT_FALSE(tool.shaderEditor->isEnableEditApplicationParams());
        settle(tool);

        // The panels: F5 shows the editor; its course page loads "Selector".
        press(tool, kXK_F5);
        ASSERT_TRUE(tool.shaderEditor->isVisible());
        cTabGUI* tab = tool.shaderEditor->getTabUI();
        // Clicks go by screen position, so the page that holds the load button is brought up
        // before the button is clicked.
        tab->setEnableVisibleTab("LOAD COURSE");
        // A click on the disabled save button writes nothing.
        click(tool, tool.saveButton);
        EXPECT_FALSE(std::filesystem::exists("stand_setting_4.txt"));
        // Choosing the radio item is only half of it: the course changes with the click on the
        // load button below.
        tool.courseViewer->courseRadio->setSelectedItem(seqCarViewer::selectorCourseIndex());
        ASSERT_EQ(seqCarViewer::selectorCourseIndex(), 1);
        click(tool, tool.courseViewer->loadButton);
        EXPECT_EQ(tool.courseViewer->getCourseIndex(), 1);
        EXPECT_TRUE(tool.saveButton->isEnableClick()) << "on the stand the save is offered";
        EXPECT_TRUE(tool.shaderEditor->isEnableEditApplicationParams());
        click(tool, tool.saveButton);
        for (int i = 1; i <= 4; ++i)
            EXPECT_TRUE(std::filesystem::exists("stand_setting_" + std::to_string(i) + ".txt")) << i;
        // Back to the default course: the save is withdrawn again.
        tool.courseViewer->courseRadio->setSelectedItem(-1);
        // Item -1 stands for the default course, the same value getCourseIndex() gave at the
        // start.
        click(tool, tool.courseViewer->loadButton);
        EXPECT_FALSE(tool.saveButton->isEnableClick());
        // The stand is loaded a second time because the pictures and paint checks below are made
        // on it.
        tool.courseViewer->courseRadio->setSelectedItem(1);
        click(tool, tool.courseViewer->loadButton);
        ASSERT_EQ(tool.courseViewer->getCourseIndex(), 1);
        settle(tool);

        // The car stands at the stand's base, painted in colour 0 (green).
        EXPECT_EQ(tool.carState.position.x, 0.0f);
        EXPECT_GT(drawn(), 100u) << "the car is drawn on the stand";
        // Kept as the measure for the later colours: a repainted body may show less than a quarter
        // of it, so with 400 green pixels at first at most 99 may remain.
        const size_t green = leading(8);
        EXPECT_GT(green, 50u) << "colour 0";
        // Colour 1 from the panel's radio: the body turns blue.
        tool.controler->colorRadio->setSelectedItem(1);
        // The tool has to see the new radio item before settle() asks for pending commands.
        // Otherwise the count could still be zero and settle() would stop after a single frame.
        frame(tool);
        settle(tool);
        EXPECT_EQ(tool.currentColor, 1u);
        EXPECT_GT(leading(0), 50u) << "colour 1";
        EXPECT_LT(leading(8), green / 4);

        // Equip the window part from the single parts' page: the car is built again, blue.
        tool.changePage(+1);
        // The equip pages count from 0, so one step from the first page lands on page 1, where the
        // part is looked for.
        ASSERT_EQ(tool.equip.currentPage, 1);
        partsSelecter* page = tool.currentPage();
        long window = -1;
        // The part is found by its id and not by a fixed row, so the page's order may change.
        // window stays -1 when the page lacks it, and the ASSERT below stops before it is used as
        // an index.
        for (long i = 0; i < page->getSize(); ++i)
            if (page->getItem(i)->data->id == 0x8501)
                window = i;
        ASSERT_GE(window, 0);
        page->cursor = window;
        const uint32_t builds = tool.buildCount;
        // Return acts on the item under the cursor, which was set directly above instead of by key
        // presses.
        press(tool, kXK_RETURN);
        EXPECT_EQ(tool.buildCount, builds + 1) << "Return rebuilds the car";
        EXPECT_TRUE(page->getItem(window)->enable);
        bool listed = false;
        // The item's enable flag shows only the choice on the page; this scan shows that the part
        // also reached the spec of the rebuilt car.
        for (uint16_t id : tool.spec.parts)
            listed = listed || id == 0x8501;
        EXPECT_TRUE(listed) << "the spec is built from the build list";
        settle(tool);
        EXPECT_GT(leading(0), 50u) << "rebuilt in its colour";
        EXPECT_LT(leading(8), green / 4);

        // Page Down from page 0 shows the last page.
        tool.changePage(-1);
        // The wrap can be seen only from page 0, so the test returns there first. Page Down then
        // has to give pageCount - 1.
        ASSERT_EQ(tool.equip.currentPage, 0);
        press(tool, kXK_NEXT);
        EXPECT_EQ(tool.equip.currentPage, tool.equip.pageCount - 1);

        // The camera radio: each item makes its camera current, and the car is in view.
        tab->setEnableVisibleTab("CAMERA");
        // Gives the radio a frame on its newly shown page before its position is read.
        frame(tool);
        ASSERT_EQ(tool.cameraRadio->getItemNumber(), 6u);
        // Maps the radio's rows to the viewer's camera numbers, which run in another order: row 2
        // is the back view, row 3 the third viewer camera. A change of the rows has to be made
        // here too.
        const long order[6] = {seqCarViewer::CAMERA_VIEWER1, seqCarViewer::CAMERA_VIEWER2,
                               seqCarViewer::CAMERA_BACK_VIEW, seqCarViewer::CAMERA_VIEWER3,
                               seqCarViewer::CAMERA_VIEWER4, seqCarViewer::CAMERA_ORBIT};
        long ox = 0, oy = 0;
        tool.cameraRadio->getPositionOffset(ox, oy);
        float rx = 0, ry = 0;
        tool.cameraRadio->getScreenPosition(rx, ry);
        for (int k = 5; k >= 0; --k) {
            SCOPED_TRACE(k);
            // Each item's box, 16 pixels a row.
            clickAt(tool, int32_t(float(ox) + rx + 6), int32_t(float(oy) + ry + 16.0f * k + 8));
            EXPECT_EQ(channel->currentSlot, tool.cameraSlots[order[k]]);
            EXPECT_EQ(tool.cameraRadio->getSelectedItem()->value, tool.cameraSlots[order[k]]);
            frame(tool);
            EXPECT_GT(drawn(), 20u) << "the car in view";
        }
        // The names are gathered while the models are alive, since their scene databases cannot be
        // asked once the viewer is gone. Entries of partObjects may be null, or have no database.
        for (cCarObject* object : tool.carModel->partObjects)
            if (object && object->getSceneDatabase())
                gltest::addNames(carNames, object->getSceneDatabase());
        for (cModelObject* axis : tool.axisModels) {
            ASSERT_NE(axis->getSceneDatabase(), nullptr) << "XYZ.efo loaded";
            gltest::addNames(carNames, axis->getSceneDatabase());
        }
        // Without this an empty list would let the check for zero live objects after the block
        // pass with nothing tested.
        EXPECT_GT(gltest::liveCount(carNames), 0);
        EXPECT_EQ(tool.cameraSlots[seqCarViewer::CAMERA_VIEWER1] >= 0, true);
    }
    EXPECT_EQ(gltest::liveCount(carNames), 0) << "the car's and the axis models' GL objects go";
    // Wider than the check on carNames: this also catches objects the viewer made outside the part
    // and axis models.
    const gltest::GlNames namesAfter = liveNames();
    EXPECT_EQ(namesAfter.buffers, namesBefore.buffers);
    EXPECT_EQ(namesAfter.textures, namesBefore.textures);
    EXPECT_EQ(channel->currentSlot, defaultSlot) << "the channel falls back to its default";
    // A slot still filled must be the default one that was current before the viewer.
    for (long i = 0; i < 15; ++i)
        EXPECT_TRUE(channel->getCamera(i) == nullptr || i == defaultSlot) << i;
    cUi::pInstance = nullptr;
}

TEST_F(CarViewerGl, RowFourChoosesMakerAndCarShowsItAndGivesTheMenuBack)
{
    const cSequenceHooks savedHooks = g_sequenceHooks;
    // These are the brackets that frame() calls itself; here seqs.routine() runs the frame, so
    // they are handed over as hooks.
    g_sequenceHooks.pRendererBeginUpdate = [] { s_suite->rig.renderer.beginUpdate(); };
    g_sequenceHooks.pRendererEndUpdate = [] { s_suite->rig.renderer.endUpdate(); };
    g_sequenceHooks.pRendererBeginDraw = [] { s_suite->rig.renderer.beginDraw(); };
    g_sequenceHooks.pRendererEndDraw = [] { s_suite->rig.renderer.endDraw(); };
    g_sequenceHooks.pUpdateCameraChannels = &cCameraInterface::updateInstance;
    cApplication* const savedApp = cApplication::pInst;
    cApplication app;
    cSequenceManager seqs;
    // Both objects are locals of the test, so the global pointers are reset at the end, before the
    // locals are destroyed.
    cApplication::pInst = &app;
    cSequenceManager::_pInstance = &seqs;
    cUi::pInstance = &ui;
    // Taken before the menu is made but compared while the menu is still registered, so the menu
    // itself must not add to the count either.
    const int32_t timersBefore = cTimer::_nCounter;
    cCameraChannel* channel = cameras->getMainChannel();
    int camerasBefore = 0;
    for (long i = 0; i < 16; ++i)
        camerasBefore += channel->getCamera(i) ? 1 : 0;
    {
        // The menu goes to the sequence manager and is not deleted here. It ends through kill()
        // and the steps after it, and the pointer is not used beyond those.
        auto* menu = new seqTest(4);
        const int32_t menuSlot = seqs.regist(menu, -1);
        ASSERT_GE(menuSlot, 0);
        // One frame through the sequence manager, with the trigger set only around routine().
        // Unlike frame() it does not set the render target afterwards; the test does that itself
        // once drawn() has read the pixels.
        auto step = [&](uint32_t trigger) {
            ui._ulTrigger = trigger;
            ++_sSystem::ulCount;
            manager->execute();
            cTimer::advanceFrame(cTimer::readClock());
            seqs.routine(false);
            ui._ulTrigger = 0;
            _sScene::execute();
            glFinish();
        };
        for (int i = 0; i < 4; ++i)
            step(0);
        ASSERT_EQ(menu->chosenId, 4) << "row 4 starts the manager";
        // The cast gives null for an empty slot as well as for another kind of sequence, so the
        // ASSERT covers both.
        auto* tool = dynamic_cast<seqCarViewerManager*>(seqs.get(menu->childSlot));
        ASSERT_NE(tool, nullptr);
        step(cUi::KEY_START); // maker 0
        step(cUi::KEY_START); // its car 0
        ASSERT_GE(tool->viewerSlot, 0);
        auto* viewer = dynamic_cast<seqCarViewer*>(seqs.get(tool->viewerSlot));
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(viewer->carId, 0x0000);
        // The model may not exist in the first steps after the viewer is registered, so the null
        // test has to come before the call. The limit of 60 steps keeps a stuck build from hanging
        // the test.
        for (int i = 0; i < 60 && (!viewer->carModel ||
                                   viewer->carModel->getUnprocessedCommandNumber() > 0);
             ++i)
            step(0);
        step(0);
        EXPECT_GT(drawn(), 100u) << "the viewer draws its car";
        _sRender::setRenderTarget(nullptr, true, true);
        // Copied because the manager's field may change once the viewer ends, while the loop must
        // go on watching the same slot.
        const int32_t viewerSlot = tool->viewerSlot;
        step(cUi::KEY_EXIT);
        // Ending takes some steps after the key, so the slot is polled for up to 10 of them.
        for (int i = 0; i < 10 && seqs.get(viewerSlot); ++i)
            step(0);
        EXPECT_EQ(seqs.get(viewerSlot), nullptr) << "the viewer ended";
        EXPECT_EQ(tool->state, seqCarViewerManager::STATE_MAKER);
        // The first exit ended only the viewer and led back to the maker choice; this second one
        // leaves the manager.
        step(cUi::KEY_EXIT);
        for (int i = 0; i < 10 && menu->chosenId >= 0; ++i)
            step(0);
        EXPECT_EQ(menu->chosenId, -1) << "the menu is back";
        EXPECT_EQ(cTimer::_nCounter, timersBefore);
        menu->kill();
        // The sequences must be gone before seqs goes out of scope, so the steps go on until none
        // is registered.
        for (int i = 0; i < 10 && seqs.orderCount > 0; ++i)
            step(0);
        ASSERT_EQ(seqs.orderCount, 0);
        _sRender::setRenderTarget(nullptr, true, true);
    }
    int camerasAfter = 0;
    for (long i = 0; i < 16; ++i)
        camerasAfter += channel->getCamera(i) ? 1 : 0;
    EXPECT_EQ(camerasAfter, camerasBefore);
    cUi::pInstance = nullptr;
    cSequenceManager::_pInstance = nullptr;
    cApplication::pInst = savedApp;
    g_sequenceHooks = savedHooks;
}

} // namespace car_viewer_gl

namespace car_viewer_gl {

// The manager on the generated full set's car database: maker 1's car 3 starts the viewer for
// car 0x0103, whose folder scenegen writes from the car's own parts (every part's model file is
// found, and the plate, a part without a model, has none), the car is drawn, and the way back leaves timers, camera slots and GL objects as found.
TEST_F(CarViewerGl, TheManagerStartsCar0103ForMakerOneCarThreeOnItsWrittenFolder)
{
    carsfixture::FullSetCarDB full(false);
    // These two checks guard the indexing below: maker 1 needs two makers and car 3 needs four
    // cars.
    ASSERT_GE(full.makers.size(), 2u);
    ASSERT_GE(full.makers[1].cars.size(), 4u);
    const cCarData& third = full.makers[1].cars[3];
    scenegen::FixtureCar written;
    written.prefix = third.prefix;
    // Leaves out ids with all of the top six bits set: 0xFC03 & 0xFC00 is 0xFC00 and is skipped,
    // 0x8501 & 0xFC00 is 0x8400 and is kept.
    for (const cCarParts& p : third.parts)
        if ((p.id & 0xFC00) != 0xFC00)
            written.parts.push_back({uint16_t(p.id), p.stem});
    // "." is the temporary folder entered in SetUp(). The files have to be there before the
    // manager starts the viewer.
    ASSERT_TRUE(scenegen::writeFixtureCar(".", written));
    std::vector<std::string> stems;
    for (const cCarColor& c : third.colors)
        stems.push_back(c.materialStem);
    ASSERT_TRUE(scenegen::writeColourFiles(".", stems));

    cUi::pInstance = &ui;
    const cSequenceHooks savedHooks = g_sequenceHooks;
    g_sequenceHooks.pUpdateCameraChannels = &cCameraInterface::updateInstance;
    g_sequenceHooks.pRendererBeginUpdate = [] { s_suite->rig.renderer.beginUpdate(); };
    g_sequenceHooks.pRendererEndUpdate = [] { s_suite->rig.renderer.endUpdate(); };
    g_sequenceHooks.pRendererBeginDraw = [] { s_suite->rig.renderer.beginDraw(); };
    g_sequenceHooks.pRendererEndDraw = [] { s_suite->rig.renderer.endDraw(); };
    cApplication* const savedApp = cApplication::pInst;
    cApplication app;
    cSequenceManager seqs;
    cApplication::pInst = &app;
    cSequenceManager::_pInstance = &seqs;
    const int32_t timersBefore = cTimer::_nCounter;
    cCameraChannel* channel = cameras->getMainChannel();
    auto usedCameras = [channel] {
        int n = 0;
        for (long i = 0; i < 16; ++i)
            n += channel->getCamera(i) ? 1 : 0;
        return n;
    };
    const int camerasBefore = usedCameras();
    // Taken after the folder is written but before the manager is made, so any buffer or texture
    // of the run must be gone again at the end.
    const gltest::GlNames namesBefore = liveNames();
    {
        auto step = [&](uint32_t trigger) {
            ui._ulTrigger = trigger;
            ++_sSystem::ulCount;
            manager->execute();
            cTimer::advanceFrame(cTimer::readClock());
            seqs.routine(false);
            ui._ulTrigger = 0;
            _sScene::execute();
            glFinish();
        };
        auto* tool = new seqCarViewerManager;
        const int32_t slot = seqs.regist(tool, -1);
        ASSERT_GE(slot, 0);
        step(0);
        step(cUi::KEY_DOWN);
        step(cUi::KEY_START); // maker 1
        // The choice starts at car 0, so three steps down reach car 3. With maker 1 in the high
        // byte and the car in the low one this gives id 0x0103.
        for (int i = 0; i < 3; ++i)
            step(cUi::KEY_DOWN);
        step(cUi::KEY_START); // its car 3
        ASSERT_GE(tool->viewerSlot, 0);
        auto* viewer = dynamic_cast<seqCarViewer*>(seqs.get(tool->viewerSlot));
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(viewer->carId, 0x0103);
        for (int i = 0; i < 60 && (!viewer->carModel ||
                                   viewer->carModel->getUnprocessedCommandNumber() > 0);
             ++i)
            step(0);
        step(0);
        ASSERT_NE(viewer->carModel, nullptr);
        // Tells a finished build from a wait that merely ran out of its 60 steps.
        EXPECT_EQ(viewer->carModel->getUnprocessedCommandNumber(), 0u);
        // Every part with a stem has its file; the plate has no model of its own.
        for (const scenegen::CarPart& p : written.parts)
            EXPECT_EQ(viewer->isModelExist(p.id), !p.stem.empty()) << std::hex << p.id;
        EXPECT_GT(drawn(), 100u) << "the viewer draws car 0x0103";
        _sRender::setRenderTarget(nullptr, true, true);
        const int32_t viewerSlot = tool->viewerSlot;
        step(cUi::KEY_EXIT);
        for (int i = 0; i < 10 && seqs.get(viewerSlot); ++i)
            step(0);
        EXPECT_EQ(seqs.get(viewerSlot), nullptr) << "the viewer ended";
        EXPECT_EQ(tool->state, seqCarViewerManager::STATE_MAKER);
        step(cUi::KEY_EXIT);
        // No menu lies beneath the manager in this test, so its own end empties the list and no
        // kill() is needed.
        for (int i = 0; i < 10 && seqs.orderCount > 0; ++i)
            step(0);
        ASSERT_EQ(seqs.orderCount, 0);
        _sRender::setRenderTarget(nullptr, true, true);
    }
    EXPECT_EQ(cTimer::_nCounter, timersBefore);
    EXPECT_EQ(usedCameras(), camerasBefore);
    // Read only after the last sequence has ended, since a viewer still registered would keep its
    // car's objects alive.
    const gltest::GlNames namesAfter = liveNames();
    EXPECT_EQ(namesAfter.buffers, namesBefore.buffers) << "the car's GL objects went";
    EXPECT_EQ(namesAfter.textures, namesBefore.textures);
    cUi::pInstance = nullptr;
    cSequenceManager::_pInstance = nullptr;
    cApplication::pInst = savedApp;
    g_sequenceHooks = savedHooks;
}

} // namespace car_viewer_gl
