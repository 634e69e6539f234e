// The shader model test run frame by frame through an initialized renderer under Xvfb, on the
// generated car folder "HQ1" and the probe models of tools/scenegen: it builds its cars and
// probes and draws them (read back), F5 shows the editor and F1 to F4 run the car resource
// reports, the material check names a map a material lacks, "SAVE SHADER SETTING" writes the
// condition folder whole or stops at the first failure, and on exit the timers, the camera slots,
// scene manager 10's camera, the renderer's switches and every GL object are as they were. From
// the menu (row 7) it runs as the menu's child and gives the menu back on Escape.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cJobThread.h"
#include "app/cSequenceHooks.h"
#include "app/cSequenceManager.h"
#include "app/main/cApplication.h"
#include "cabinet/cUi.h"
#include "carmodel/model/cCarModel.h"
#include "devtools/editors/cShaderParamEditor.h"
#include "devtools/editors/cSimpleCourseViewer.h"
#include "devtools/gui/cCheckBoxGUI.h"
#include "devtools/gui/cGUIControl.h"
#include "devtools/gui/cSliderGUI.h"
#include "devtools/gui/cTabGUI.h"
#include "devtools/seqShaderModelTest.h"
#include "devtools/seqTest.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/sScene.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"
#include "filesystem/ostrel/FileManager.h"
#include "player/database/cCarDB.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cCameraInterface.h"
#include "race/camera/cViewerCamera.h"
#include "engine/render/gl/sShader.h"
#include "engine/render/gl/sShaderManager.h"
#include "engine/render/gl/sVertexShader.h"
#include "render/cRenderer.h"
#include "render/objects/cModelObject.h"
#include "render/objects/cResourceStorage.h"
#include "render/shaders/cShaderGroup.h"
#include "render/shaders/cShaderGroupManager.h"
#include "tests/carmodel/GeneratedCarDB.h"
#include "tests/devtools/cars/CarsFixture.h"
#include "tests/engine/gl/GlNames.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/race/camera/DevInput.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/render/gl/RenderGlSupport.h"
#include "tools/scenegen/CarSceneGen.h"
#include "tools/scenegen/RendererSceneGen.h"
#include "tools/scenegen/SceneGen.h"

namespace shader_model_test_gl {

constexpr uint32_t kBACKGROUND = 0xFF3080C0u;
constexpr unsigned kXK_F1 = 0xFFBE, kXK_F5 = 0xFFC2, kXK_ESCAPE = 0xFF1B;

class OneCarDB : public carfoldertest::GeneratedCarDB
{
public:
    OneCarDB() : GeneratedCarDB(cars()) {}

private:
    static std::vector<cCarData> cars()
    {
        std::vector<cCarData> out;
        cCarData car = carfoldertest::generatedCar("HQ1", {"RED", "BLUE"});
        car.defaultSpec = std::make_unique<cCarSpec>();
        car.defaultSpec->init();
        car.defaultSpec->carId = 0;
        out.push_back(std::move(car));
        return out;
    }
};

std::vector<std::string> g_report;

class ShaderModelTestGl : public ::testing::Test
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
        const std::filesystem::path root = folder.folder();
        scenegen::CarFolder car;
        car.prefix = "HQ1";
        ASSERT_TRUE(scenegen::writeCarFolder(root.string(), car));
        ASSERT_TRUE(scenegen::writeFiles((root / "data").string(), scenegen::probeFiles()));
        for (const scenegen::RendererFile& file : scenegen::rendererFiles()) {
            if (file.path == "data/RENDERER/Sphere.efo") {
                ASSERT_TRUE(scenegen::writeFiles(root.string(), {file}));
            }
        }
        char cwd[4096];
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
        r().setCombinerFlag(0);
        r().setStretchCombinerFlag(0);
        savedBackground = r().getPass(12)->getBackgroundColor();
        savedClear = r().getPass(12)->isEnableClearColor();
        r().getPass(12)->setBackgroundColor(_sSerial::_sColor8(kBACKGROUND));
        r().getPass(12)->setEnableClearColor(true);
        g_report.clear();
        cRenderer::setDebugSink([](const char* text) { g_report.push_back(text); });
    }
    void TearDown() override
    {
        cRenderer::setDebugSink(nullptr);
        r().getPass(12)->setBackgroundColor(savedBackground);
        r().getPass(12)->setEnableClearColor(savedClear);
        r().setCombinerFlag(10);
        r().setStretchCombinerFlag(20);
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
        _sRender::setRenderTarget(nullptr, true, true);
    }
    static std::vector<uint32_t> screen()
    {
        std::vector<uint32_t> px(gltest::kWindowWidth * gltest::kWindowHeight);
        glReadPixels(0, 0, gltest::kWindowWidth, gltest::kWindowHeight, GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, px.data());
        return px;
    }
    static size_t differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
    {
        size_t n = 0;
        for (size_t i = 0; i < a.size(); ++i)
            n += gltest::colourNear(a[i], b[i], 8) ? 0 : 1;
        return n;
    }
    int cameraSlots() const
    {
        int n = 0;
        for (long i = 0; i < 16; ++i)
            n += cameras->getMainChannel()->getCamera(i) ? 1 : 0;
        return n;
    }
    static size_t count(const std::string& line)
    {
        size_t n = 0;
        for (const std::string& l : g_report)
            n += l == line ? 1 : 0;
        return n;
    }

    static inline rendergl::RendererSuite* s_suite = nullptr;
    rendertest::TempFolder folder;
    std::string savedCwd;
    ostrel::FileManager* manager = nullptr;
    cJobThread jobs;
    cTimer timers;
    cCameraInterface* cameras = nullptr;
    _sSerial::_sColor8 savedBackground{0};
    bool savedClear = false;
};

TEST_F(ShaderModelTestGl, DrawsItsCarsAndProbesAndGivesEverythingBack)
{
    OneCarDB db;
    const int32_t timersBefore = cTimer::_nCounter;
    const int slotsBefore = cameraSlots();
    _sCamera* const windowCamera = r().getPass(10)->getAttachedCamera();
    const bool csg = r().isEnableCSG();
    const uint8_t ratio = r().getBlendFrameRatio();
    const _sViewport stretch = r().getStretchViewport();

    seqShaderModelTest tool;
    tool.onCreate(nullptr);
    EXPECT_GE(tool.timer, 0);
    EXPECT_EQ(cameraSlots(), slotsBefore + 1);
    ASSERT_NE(tool.carModels[0], nullptr);
    EXPECT_TRUE(tool.carModels[0]->hasValidCar());
    EXPECT_TRUE(tool.carModels[1]->hasValidCar());
    EXPECT_EQ(tool.carModels[1]->carSpec->bodyColor, 1);
    EXPECT_FALSE(tool.carModels[2]->hasValidCar()) << "car 0x0400 is not in the database";
    EXPECT_EQ(tool.carModels[2]->carSpec->bodyColor, 6);
    for (const seqShaderModelTest::sProbe* probe :
         {&tool.shimmerSphere, &tool.monoSphere, &tool.saturationObject, &tool.borerSphere,
          &tool.galleryCube, &tool.galleryCube2})
        ASSERT_NE(probe->database, nullptr);
    ASSERT_NE(tool.saturationTexture, nullptr) << "the saturation object's texture of type 1";
    EXPECT_EQ(r().getPass(10)->getAttachedCamera(), tool.partsWindowCamera);
    EXPECT_TRUE(r().isEnableCSG());
    // The editor starts hidden, the course viewer's panel its shown page.
    ASSERT_NE(tool.editor, nullptr);
    EXPECT_FALSE(tool.editor->isVisible());
    cGUIControl* panel = tool.editor->getTabUI()->getControl("LOAD COURSE");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(tool.editor->getTabUI()->getControl("TEST")->isVisible());
    // Fine weather by day: bit 0 of car state 1 is clear; the cars stand at the base.
    EXPECT_EQ(tool.carState1.flags & 1u, 0u);
    EXPECT_FLOAT_EQ(tool.carState2.position.x, cSimpleCourseViewer::kDEFAULT_BASE_X);

    gltest::GlNames names;
    for (const seqShaderModelTest::sProbe* probe :
         {&tool.shimmerSphere, &tool.monoSphere, &tool.saturationObject, &tool.borerSphere,
          &tool.galleryCube, &tool.galleryCube2})
        gltest::addNames(names, probe->database);

    // The tool stretches the 1360 x 768 layout's frame; the test window is 256 x 256, so the
    // frame is taken at the window's size to be seen whole. Frame blending is on: at ratio 0 the window shows the frame itself, not scene manager 9's.
    tool.blendFrameRatio->setValue(0.0f);
    const _sViewport stretched = r().getStretchViewport();
    EXPECT_EQ(stretched.width, 1360u);
    EXPECT_EQ(stretched.height, 768u);
    r().setStretchViewport(0, 0, gltest::kWindowWidth, gltest::kWindowHeight);
    frame(tool);
    frame(tool);
    EXPECT_EQ(r().getBlendFrameRatio(), 0);
    const std::vector<uint32_t> withSphere = screen();
    // The plain sphere moved far off: what it drew goes.
    tool.monoSphere.object->getWorldMatrix().m[1][3] += 1000.0f;
    frame(tool);
    const std::vector<uint32_t> without = screen();
    EXPECT_GT(differing(withSphere, without), 50u) << "the plain sphere is drawn";
    // The gallery cube stands on car state 3, inside the car; moved out towards the camera.
    tool.galleryCube.object->getWorldMatrix().m[2][3] += 2.0f;
    frame(tool);
    EXPECT_EQ(differing(without, screen()), 0u) << "hidden while SHOW GALLERY is off";
    tool.showGallery->setCheck(true);
    frame(tool);
    EXPECT_GT(differing(without, screen()), 50u) << "the gallery cubes are drawn";
    EXPECT_GT(gltest::liveCount(names), 0);
    // The cars' own files too.
    gltest::GlNames carNames;
    for (const cCarModel* model : tool.carModels)
        if (model && model->resourceStorage)
            for (unsigned long i = 0; i < model->resourceStorage->getSceneDatabaseNumber(); ++i)
                if (const auto* scene = model->resourceStorage->getSceneDatabase(i))
                    gltest::addNames(carNames, scene);
    EXPECT_GT(gltest::liveCount(carNames), 0);

    // The blend frame ratio follows its slider.
    tool.blendFrameRatio->setValue(100.7f);
    frame(tool);
    EXPECT_EQ(r().getBlendFrameRatio(), 100);

    tool.onExit(nullptr);
    EXPECT_EQ(gltest::liveCount(names), 0) << "every probe's buffers and textures given back";
    EXPECT_EQ(gltest::liveCount(carNames), 0) << "and the cars'";
    EXPECT_EQ(cTimer::_nCounter, timersBefore);
    EXPECT_EQ(cameraSlots(), slotsBefore);
    EXPECT_EQ(r().getPass(10)->getAttachedCamera(), windowCamera);
    EXPECT_EQ(r().isEnableCSG(), csg);
    EXPECT_EQ(r().getBlendFrameRatio(), ratio);
    EXPECT_EQ(r().getStretchViewport().width, stretch.width);
    EXPECT_EQ(r().getStretchViewport().height, stretch.height);
    EXPECT_EQ(tool.editor, nullptr);
    EXPECT_EQ(tool.courseViewer, nullptr);
    EXPECT_EQ(tool.monoSphere.database, nullptr);
}

TEST_F(ShaderModelTestGl, F5ShowsTheEditorAndF1ToF4RunTheReports)
{
    OneCarDB db;
    seqShaderModelTest tool;
    tool.onCreate(nullptr);
    cameratest::DevInput keys;
    auto press = [&](unsigned keysym) {
        keys.key(keysym, true);
        keys.poll(0, 0);
        frame(tool);
        keys.key(keysym, false);
        keys.poll(0, 0);
        frame(tool);
    };
    press(kXK_F5);
    EXPECT_TRUE(tool.editor->isVisible());
    press(kXK_F5);
    EXPECT_FALSE(tool.editor->isVisible());
    // HQ1's muffler loses its file; its lamp cover names two textures after files, on the
    // images "image0" and "image2".
    std::string muffler, cover;
    for (const scenegen::CarPart& p : scenegen::carFolderParts()) {
        if (p.id == 0x7C01)
            muffler = "./data/CAR/HQ1/" + p.stem + ".efo";
        if (p.id == 0x5001)
            cover = "./data/CAR/HQ1/" + p.stem + ".efo";
    }
    ASSERT_TRUE(std::filesystem::remove(muffler));
    scenegen::SceneSpec lamp;
    lamp.name = "lamp";
    lamp.textures = 3;
    lamp.textureNames = {"file_lamp", "lens", "myfile"};
    ASSERT_TRUE(scenegen::writeFile(cover, scenegen::writeScene(lamp)));
    g_report.clear();
    for (unsigned k = 0; k < 4; ++k)
        press(kXK_F1 + k);
    EXPECT_EQ(count("\tfailed to load " + muffler + "\n"), 1u);
    EXPECT_EQ(count("\tHQ1 () wrong texture name image0\n"), 1u);
    EXPECT_EQ(count("\tHQ1 () wrong texture name image2\n"), 1u);
    EXPECT_EQ(count("\tHQ1 () wrong texture name image1\n"), 0u) << "\"lens\" is named well";
    EXPECT_EQ(count("seqShaderModelTest::dumpWrongStates()\n"), 1u);
    EXPECT_EQ(count("HQ1 () color\n"), 1u);
    EXPECT_EQ(count("HQ1 () main\n"), 1u);
    EXPECT_EQ(count("seqShaderModelTest::dumpUnableToCompeleteSDB()\n"), 1u);
    EXPECT_EQ(count("seqShaderModelTest::dumpWrongVertexDesc()\n"), 1u);
    EXPECT_EQ(count("HQ1 ()\n"), 3u) << "one car line in each of the last three reports";
    tool.onExit(nullptr);
}

// The material check: "paint" of the car's part file, drawn by the car group's "carDC1" (whose
// pixel program samples s2ColorMap), has only a texture of type 5: one line, and the colour
// file holding a "paint" of its own is named as the alternative; "glass" has its type-1 texture
// and a course material is not the car group's: no line.
TEST_F(ShaderModelTestGl, TheMaterialCheckNamesTheMapAMaterialLacks)
{
    auto scene = [](const char* name, std::vector<std::string> states,
                    std::vector<std::string> shaders, std::vector<uint8_t> types) {
        scenegen::SceneSpec spec;
        spec.name = name;
        spec.bones = 0;
        spec.shapesPerHeader = uint32_t(states.size());
        spec.textures = uint32_t(types.size());
        spec.textureTypes = types;
        spec.stateNames = states;
        spec.stateShaderNames = shaders;
        for (size_t i = 0; i < states.size(); ++i) {
            spec.stateTextures.push_back({uint32_t(i < types.size() ? i : 0)});
            spec.shapeLooks.push_back(scenegen::ShapeLook());
        }
        return scenegen::writeScene(spec);
    };
    ASSERT_TRUE(std::filesystem::create_directories("data/CAR/MAT"));
    std::filesystem::create_directories("data/CAR/COLOR");
    ASSERT_TRUE(
        scenegen::writeFile("data/CAR/MAT/texture.efo", scene("texture", {"tex"}, {""}, {1})));
    ASSERT_TRUE(scenegen::writeFile(
        "data/CAR/MAT/mata.efo",
        scene("mata", {"paint", "glass", "road"}, {"carDC1", "carDC1", "bgBush"}, {5, 1, 5})));
    ASSERT_TRUE(scenegen::writeFile("data/CAR/COLOR/mat_C00.efo",
                                    scene("mat_C00", {"paint"}, {"carDC1"}, {1})));
    carsfixture::MemoryCarDB mat;
    mat.makers.resize(1);
    mat.makers[0].name = "M";
    cCarData car = carsfixture::car("MAT CAR", "MAT");
    car.parts = {carsfixture::part(0x4001, "a", "mata", 0)};
    cCarColor red;
    red.name = red.materialStem = "RED";
    car.colors = {red};
    mat.makers[0].cars.push_back(std::move(car));
    cCarDB* saved = cCarDB::_pInstance;
    cCarDB::_pInstance = &mat;
    seqShaderModelTest tool;
    g_report.clear();
    tool.dumpWrongStates();
    cCarDB::_pInstance = saved;
    char lacked[128], alternative[128];
    std::snprintf(lacked, sizeof lacked, "\t%24s [%s(%s)] lacked texture %s\n", "mata", "paint",
                  "carDC1", "s2ColorMap");
    std::snprintf(alternative, sizeof alternative, "\taltanative %24s(%d) (%s)\n", "mata", 1,
                  "carDC1");
    EXPECT_EQ(g_report,
              (std::vector<std::string>{"seqShaderModelTest::dumpWrongStates()\n",
                                        "MAT (M) color\n", "MAT (M) main\n", lacked, alternative}));
}

// A gloss-mapped car material: the test's own pixel program samples s2ColorMap on unit 1 and
// s2GrossMap on unit 2 (no generated car program samples the gloss map), registered in the car
// group as "carGrossCheck". "bare" holds only its colour map (type 1): one line, naming
// s2GrossMap; "glossy" holds the gloss map (type 5) too: none. Both materials are needed to tell
// a missing or retyped gloss row apart: with the row gone "bare" is not reported, with another
// type "glossy" is. The program and shader stay registered for the rest of the suite; no other
// material names them.
TEST_F(ShaderModelTestGl, TheMaterialCheckNamesAMissingGlossMap)
{
    auto* shaders = static_cast<_sShaderManager*>(_sScene::pShaderManager);
    ASSERT_NE(shaders, nullptr);
    cShaderGroupManager* groups = cRenderer::shaderGroupManager();
    ASSERT_NE(groups, nullptr);
    cShaderGroup* car = groups->getShaderGroupByName("carError");
    ASSERT_NE(car, nullptr);
    const _sShader* dc1 = shaders->getShaderByName("carDC1");
    ASSERT_NE(dc1, nullptr);
    ASSERT_NE(dc1->getVertexShader(), nullptr);
    ASSERT_TRUE(shaders->addPixelShaderFromCompiledCode(
        "pcarGrossCheck", "!!ARBfp1.0\n"
                          "# pcarGrossCheck: the colour map's texel times the gloss map's.\n"
                          "#var sampler2D s2ColorMap :  : texunit 1 : 0 : 1\n"
                          "#var sampler2D s2GrossMap :  : texunit 2 : 1 : 1\n"
                          "TEMP rColor, rGloss;\n"
                          "TEX rColor, fragment.texcoord[0], texture[1], 2D;\n"
                          "TEX rGloss, fragment.texcoord[0], texture[2], 2D;\n"
                          "MUL result.color, rColor, rGloss;\n"
                          "END\n"));
    ASSERT_TRUE(car->addShader("carGrossCheck", dc1->getVertexShader()->getName(), "pcarGrossCheck",
                               cShaderGroup::kWRITE_STANDARD));
    ASSERT_EQ(groups->getShaderGroupByName("carGrossCheck"), car);

    // Texture 0 is a colour map (type 1), texture 1 a gloss map (type 5).
    scenegen::SceneSpec spec;
    spec.name = "gloss";
    spec.bones = 0;
    spec.shapesPerHeader = 2;
    spec.textures = 2;
    spec.textureTypes = {1, 5};
    spec.stateNames = {"bare", "glossy"};
    spec.stateShaderNames = {"carGrossCheck", "carGrossCheck"};
    spec.stateTextures = {{0}, {0, 1}};
    spec.shapeLooks = {scenegen::ShapeLook(), scenegen::ShapeLook()};
    scenegen::SceneSpec texture;
    texture.name = "texture";
    texture.bones = 0;
    texture.stateNames = {"tex"};
    ASSERT_TRUE(std::filesystem::create_directories("data/CAR/GLS"));
    ASSERT_TRUE(scenegen::writeFile("data/CAR/GLS/texture.efo", scenegen::writeScene(texture)));
    ASSERT_TRUE(scenegen::writeFile("data/CAR/GLS/gloss.efo", scenegen::writeScene(spec)));
    carsfixture::MemoryCarDB gls;
    gls.makers.resize(1);
    gls.makers[0].name = "M";
    cCarData glossCar = carsfixture::car("GLOSS CAR", "GLS");
    glossCar.parts = {carsfixture::part(0x4001, "g", "gloss", 0)};
    gls.makers[0].cars.push_back(std::move(glossCar));
    cCarDB* saved = cCarDB::_pInstance;
    cCarDB::_pInstance = &gls;
    seqShaderModelTest tool;
    g_report.clear();
    tool.dumpWrongStates();
    cCarDB::_pInstance = saved;
    char lacked[128];
    std::snprintf(lacked, sizeof lacked, "\t%24s [%s(%s)] lacked texture %s\n", "gloss", "bare",
                  "carGrossCheck", "s2GrossMap");
    EXPECT_EQ(g_report, (std::vector<std::string>{"seqShaderModelTest::dumpWrongStates()\n",
                                                  "GLS (M) color\n", "GLS (M) main\n", lacked}));
}

// "SAVE SHADER SETTING": into the folder of the viewer's condition (day, fine: "day_dry"), the
// car group's setting, then the course group's; a car file that cannot be written stops it.
TEST_F(ShaderModelTestGl, SavingWritesTheConditionFolderOrStopsAtTheFirstFailure)
{
    OneCarDB db;
    seqShaderModelTest tool;
    tool.onCreate(nullptr);
    EXPECT_STREQ(seqShaderModelTest::settingFolder(0, 0), "./data/TEST/VIEWER/COURSE/day_dry/");
    EXPECT_STREQ(seqShaderModelTest::settingFolder(1, 1), "./data/TEST/VIEWER/COURSE/ngt_ran/");
    const std::string condition = "data/TEST/VIEWER/COURSE/day_dry/";
    EXPECT_FALSE(tool.saveShaderSettings()) << "no folder";
    EXPECT_STREQ(tool.editor->message, "failed to save shader setting");
    EXPECT_EQ(tool.editor->messageColor, _sFix::FIX_COLOR_TYPE(1));
    ASSERT_TRUE(std::filesystem::create_directories(condition + "default.cfs"));
    EXPECT_FALSE(tool.saveShaderSettings());
    EXPECT_FALSE(std::filesystem::exists(condition + "default.lss"))
        << "the course file is not tried";
    std::filesystem::remove(condition + "default.cfs");
    EXPECT_TRUE(tool.saveShaderSettings());
    EXPECT_STREQ(tool.editor->message, "save shader setting");
    EXPECT_EQ(tool.editor->messageColor, _sFix::FIX_COLOR_WHITE);
    for (const char* file : {"default.cfs", "default.lss"}) {
        std::ifstream in(condition + file, std::ios::binary);
        char magic[4] = {};
        in.read(magic, 4);
        EXPECT_EQ(std::string(magic, 4), std::string(file[8] == 'c' ? "CFSF" : "LSSF")) << file;
        EXPECT_FALSE(std::filesystem::exists(condition + file + ".tmp"));
    }
    tool.onExit(nullptr);
}

// Row 7 of the menu: the tool runs as the menu's child, ends on Escape and gives the menu back
// with the timers and camera slots as they were.
TEST_F(ShaderModelTestGl, RowSevenRunsFromTheMenuAndGivesItBack)
{
    OneCarDB db;
    const cSequenceHooks savedHooks = g_sequenceHooks;
    g_sequenceHooks.pRendererBeginUpdate = [] { s_suite->rig.renderer.beginUpdate(); };
    g_sequenceHooks.pRendererEndUpdate = [] { s_suite->rig.renderer.endUpdate(); };
    g_sequenceHooks.pRendererBeginDraw = [] { s_suite->rig.renderer.beginDraw(); };
    g_sequenceHooks.pRendererEndDraw = [] { s_suite->rig.renderer.endDraw(); };
    cApplication* const savedApp = cApplication::pInst;
    cApplication app;
    cSequenceManager seqs;
    cUi ui;
    cApplication::pInst = &app;
    cSequenceManager::_pInstance = &seqs;
    cUi::pInstance = &ui;
    const int32_t timersBefore = cTimer::_nCounter;
    const int slotsBefore = cameraSlots();
    {
        cameratest::DevInput keys;
        auto* menu = new seqTest(7);
        const int32_t menuSlot = seqs.regist(menu, -1);
        ASSERT_GE(menuSlot, 0);
        auto step = [&](bool escape) {
            keys.key(kXK_ESCAPE, escape);
            keys.poll(0, 0);
            ++_sSystem::ulCount;
            manager->execute();
            cTimer::advanceFrame(cTimer::readClock());
            seqs.routine(false);
            _sScene::execute();
            glFinish();
        };
        for (int i = 0; i < 4; ++i)
            step(false);
        ASSERT_EQ(menu->chosenId, 7);
        auto* tool = dynamic_cast<seqShaderModelTest*>(seqs.get(menu->childSlot));
        ASSERT_NE(tool, nullptr);
        EXPECT_NE(tool->monoSphere.object, nullptr);
        step(true);
        for (int i = 0; i < 10 && menu->chosenId >= 0; ++i)
            step(false);
        EXPECT_EQ(menu->chosenId, -1) << "the menu is back";
        EXPECT_EQ(cTimer::_nCounter, timersBefore);
        EXPECT_EQ(cameraSlots(), slotsBefore);
        menu->kill();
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

} // namespace shader_model_test_gl
