// The character viewer through an initialized renderer under Xvfb on scenegen's generated cast
// and a generated test motion: five slots filled and emptied, the face stepping by itself, 'A'
// turning 0.1 rad an update, the orbit camera tracing its character, the edge transparency file
// saved and loaded through the page's buttons, 'C' writing the black and the white snapshot
// (nine commands, once a press), and the viewer leaving timers, camera slots and every GL buffer
// and texture it made as it found them.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cCommandQueue.h"
#include "cabinet/cUi.h"
#include "cabinet/sInterface.h"
#include "devtools/gui/cButtonGUI.h"
#include "devtools/gui/cCheckBoxGUI.h"
#include "devtools/gui/cRadioButtonGUI.h"
#include "devtools/gui/cSliderGUI.h"
#include "devtools/gui/cTabGUI.h"
#include "devtools/editors/cSimpleCourseViewer.h"
#include "devtools/seqCharacterViewer.h"
#include "player/database/cCourseDB.h"
#include "engine/render/gl/DdsImage.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/sScene.h"
#include "engine/scene/node/sNode.h"
#include "engine/scene/node/sTree.h"
#include "engine/system/sSystem.h"
#include "filesystem/ostrel/FileManager.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cCameraInterface.h"
#include "race/camera/cViewerCamera.h"
#include "render/cRenderer.h"
#include "render/characters/cCharacterModel.h"
#include "render/characters/cRivalScene.h"
#include "tests/anim/AnimTestSupport.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/render/gl/RenderGlSupport.h"
#include "tools/scenegen/SceneGenCharacter.h"

namespace character_viewer_gl {

// Key constants are used as they stand as indexes into g_ucX11KeyTrgList, so Delete sits at entry
// 0xFFFF and the letters at their character codes.
constexpr unsigned kXK_DELETE = 0xFFFF;
constexpr unsigned kXK_A = 'A';
constexpr unsigned kXK_C = 'C';
constexpr uint32_t kSTART = 1u << 0;
constexpr int32_t kSTEP_MS = 34; // one viewer update a frame

// A file that can't be opened gives an empty vector, not an error, so callers check the size
// before they index into the bytes.
std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// click() writes these and pointer() hands them to the interface as the mouse position, so no real
// mouse takes part.
int32_t s_pointerX = 0, s_pointerY = 0;
bool pointer(int32_t* x, int32_t* y)
{
    *x = s_pointerX;
    *y = s_pointerY;
    return true;
}

class CharacterViewerGl : public ::testing::Test
{
protected:
    // One renderer serves the whole suite. Whatever a test changes on it stays changed for the
    // next one unless TearDown puts it back.
    static void SetUpTestSuite()
    {
        s_suite = new rendergl::RendererSuite({0.0f, 1.0f, 8.0f}, {0.0f, 0.5f, 0.0f}, 0.8f, 1.0f, 0.5f,
                                              100.0f);
    }
    static void TearDownTestSuite()
    {
        delete s_suite;
        s_suite = nullptr;
    }
    void SetUp() override
    {
        // A failed ASSERT in SetUp leaves the function and skips the test body, but TearDown still
        // runs, so TearDown has to cope with a setup that stopped halfway.
        ASSERT_TRUE(s_suite->made);
        root = folder.folder();
        std::filesystem::create_directories(root + "/data/CHARACTER");
        cast = scenegen::writeCast(root + "/data/CHARACTER/");
        ASSERT_TRUE(cast.ok);
        // The test motion of the first character: its head node nodding for 60 frames.
        animtest::DatabaseSpec spec;
        spec.nodeNames = {"head"};
        spec.frameNumber = 60;
        const animtest::Bytes motion = animtest::serializeDatabase(spec);
        std::filesystem::create_directories(root + "/data/TEST");
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // motion is complete on disk before the file manager exists.
        std::ofstream(root + "/data/TEST/ZUROD_AVIZO_CAST00.pelo", std::ios::binary)
            .write(reinterpret_cast<const char*>(motion.data()), std::streamsize(motion.size()));
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        // Set only once getcwd has succeeded. An empty savedCwd tells TearDown that there is no
        // folder to go back to.
        savedCwd = cwd;
        // From here on the test's relative paths, such as data/CHARACTER/EdgeTransparency.dat,
        // lead into the temporary folder.
        ASSERT_EQ(chdir(root.c_str()), 0);
        manager = ostrel::FileManager::create(nullptr, 1, nullptr);
        ASSERT_NE(manager, nullptr);
        // The global pointers refer to members of this fixture, so TearDown must null them before
        // the members are destroyed.
        cTimer::_pInstance = &timers;
        cUi::pInstance = &ui;
        cameras = new cCameraInterface;
        cCameraInterface::_pInstance = cameras;
        ASSERT_GE(cameras->attachMainChannel(), 0);
        _sSystem::g_isUse_Keyboard = true;
        _sSystem::g_isUse_Mouse = true;
        savedFlags = _sSystem::ulFlags;
        // The two flags are added to whatever was set; TearDown writes the whole saved word back
        // instead of clearing bits.
        _sSystem::ulFlags |= _sSystem::kFLAG_WINDOW_ACTIVE | _sSystem::kFLAG_FIX_ACTIVE;
        std::memset(_sSystem::g_ucX11KeyTrgList, 0, sizeof _sSystem::g_ucX11KeyTrgList);
        _sInterface::setPointerQuery(&pointer);
        _sInterface::reset();
        clockMs = 100000;
        cTimer::advanceFrame(clockMs);
        r().setCombinerFlag(0);
        r().setStretchCombinerFlag(0);
        // Names GL gives out from here on are the viewer's: probed, then given back.
        glGenBuffersARB(1, &firstBuffer);
        glDeleteBuffersARB(1, &firstBuffer);
        glGenTextures(1, &firstTexture);
        glDeleteTextures(1, &firstTexture);
    }
    void TearDown() override
    {
        r().setCombinerFlag(10);
        r().setStretchCombinerFlag(20);
        std::memset(_sSystem::g_ucX11KeyTrgList, 0, sizeof _sSystem::g_ucX11KeyTrgList);
        _sSystem::g_ucX11ButtonTrgList[0] = 0;
        _sInterface::setPointerQuery(nullptr);
        _sInterface::reset();
        _sSystem::g_isUse_Keyboard = false;
        _sSystem::g_isUse_Mouse = false;
        _sSystem::ulFlags = savedFlags;
        // The channel's cameras are still needed by usedCameras() at the end of the test body, so
        // the interface is deleted only here, and its global pointer is nulled straight after.
        delete cameras;
        cCameraInterface::_pInstance = nullptr;
        cUi::pInstance = nullptr;
        cTimer::_pInstance = nullptr;
        ostrel::FileManager::destroy();
        if (!savedCwd.empty()) {
            EXPECT_EQ(chdir(savedCwd.c_str()), 0);
        }
        _sRender::initializeRenderStatus();
    }

    cRenderer& r() { return s_suite->rig.renderer; }

    // One frame as the sequence manager runs the tool, then the engine's draw phase.
    void frame(cSequence& tool, uint32_t uiTrigger = 0)
    {
        // The order matters: the clock moves first, the interface sees the same time, and the file
        // manager runs before the tool ticks. With 34 ms a frame, the first frame runs at 100034.
        ++_sSystem::ulCount;
        clockMs += kSTEP_MS;
        cTimer::advanceFrame(clockMs);
        _sInterface::execute(clockMs);
        // Set after the interface has run and cleared at the end of the frame, so a trigger lasts
        // exactly one frame and can't start a second creation.
        ui._ulTrigger = uiTrigger;
        manager->execute();
        tool.onTick(nullptr);
        r().beginUpdate();
        tool.onUpdate(nullptr);
        // Runs after the tool's update, so the channel works with what the tool has set on its
        // cameras in this same frame.
        cameras->getMainChannel()->update(false);
        r().endUpdate();
        r().beginDraw();
        tool.onDraw(nullptr);
        r().endDraw();
        _sScene::execute();
        // Waits until GL has carried out the whole frame, so the next one starts with no drawing
        // pending.
        glFinish();
        _sRender::setRenderTarget(nullptr, true, true);
        ui._ulTrigger = 0;
    }
    void press(cSequence& tool, unsigned keysym)
    {
        // The key is down for one frame and up for the next, which lets a later press of the same
        // key count as new. A press therefore costs two frames, or 68 ms of clock.
        _sSystem::g_ucX11KeyTrgList[keysym] = 1;
        frame(tool);
        _sSystem::g_ucX11KeyTrgList[keysym] = 0;
        frame(tool);
    }
    // A click on the control: pressed in one frame, released in the next.
    void click(cSequence& tool, const cGUIControl* control)
    {
        // Aims at the middle of the control: with x = 100, w = 40 and an offset of 8 the pointer
        // goes to 100 + 20 + 8 = 128.
        float x, y, w, h;
        control->getScreenPosition(x, y);
        control->getSize(w, h);
        long offsetX = 0, offsetY = 0;
        control->getPositionOffset(offsetX, offsetY);
        s_pointerX = int32_t(x + w / 2) + int32_t(offsetX);
        s_pointerY = int32_t(y + h / 2) + int32_t(offsetY);
        // A frame with the button still up comes first, so the pointer already rests on the
        // control when the press arrives. A click costs three frames in all.
        frame(tool);
        _sSystem::g_ucX11ButtonTrgList[0] = 1;
        frame(tool);
        _sSystem::g_ucX11ButtonTrgList[0] = 0;
        frame(tool);
    }
    // Buffers and textures GL holds among the names given out since the probe.
    int liveNames() const
    {
        // Buffers and textures have separate name spaces, so each offset is tried in both. GL
        // answers true only for a name that has been bound and not deleted; a name merely
        // generated does not count.
        int n = 0;
        for (GLuint i = 0; i < 4096; ++i) {
            n += glIsBufferARB(firstBuffer + i) == GL_TRUE;
            n += glIsTexture(firstTexture + i) == GL_TRUE;
        }
        return n;
    }
    int usedCameras() const
    {
        // Counts the filled slots among the first 16. Only the difference from an earlier count is
        // of use, as the main channel may hold cameras of its own.
        int n = 0;
        for (long i = 0; i < 16; ++i)
            n += cameras->getMainChannel()->getCamera(i) ? 1 : 0;
        return n;
    }
    static float rootTurn(const cCharacterModel* model)
    {
        // Reads the turn about Y from the first row of the matrix, where the cosine is at [0][0]
        // and the sine at [0][2]. For 0.5 rad these are 0.878 and 0.479, and atan2 gives 0.5 back.
        // The result lies between -pi and pi, so larger turns would wrap.
        const _sNode* root = model->getTree()->getRoot();
        return std::atan2(static_cast<const _sSceneNode*>(root)->getLocalMatrix().m[0][2],
                          static_cast<const _sSceneNode*>(root)->getLocalMatrix().m[0][0]);
    }

    static inline rendergl::RendererSuite* s_suite = nullptr;
    rendertest::TempFolder folder;
    std::string root, savedCwd;
    scenegen::CastFiles cast;
    ostrel::FileManager* manager = nullptr;
    cTimer timers;
    cUi ui;
    cCameraInterface* cameras = nullptr;
    uint32_t clockMs = 0;
    uint32_t savedFlags = 0;
    GLuint firstBuffer = 0, firstTexture = 0;
};

TEST_F(CharacterViewerGl, FiveSlotsFacesTurningTracingSnapshotsAndACleanExit)
{
    // Both counts are taken before onCreate, as the baseline that onExit has to return to.
    const int32_t timersBefore = cTimer::_nCounter;
    const int camerasBefore = usedCameras();
    seqCharacterViewer viewer;
    viewer.onCreate(nullptr);
    EXPECT_EQ(usedCameras(), camerasBefore + 2);
    ASSERT_NE(viewer.toonShader, nullptr);
    ASSERT_NE(viewer.edgeShader, nullptr);
    ASSERT_NE(viewer.selector, nullptr);
    ASSERT_EQ(viewer.selector->getSize(), long(cast.keys.size()));
    frame(viewer);

    // Five slots, each created through the start input and holding its own character.
    for (uint32_t s = 0; s < seqCharacterViewer::kSLOTS; ++s) {
        // The target list picks the slot that the start input fills. The selector is never moved,
        // so all five slots get the same character, CAST00.
        viewer.target->setSelectedItem(int32_t(s));
        frame(viewer, kSTART);
        ASSERT_NE(viewer.slots[s].model, nullptr) << s;
        EXPECT_EQ(viewer.target->getItem(s)->text, "SLOT " + std::to_string(s) + " (CAST00)");
    }
    EXPECT_EQ(viewer.rivalScene->getCharacters().size(), 5u);
    EXPECT_TRUE(viewer.slots[0].motionAvailable) << "CAST00 has its test motion";
    EXPECT_TRUE(viewer.slots[0].motionOn);
    EXPECT_TRUE(viewer.motion->isEnableCheck());
    // Creating again in a slot releases its character first.
    viewer.target->setSelectedItem(4);
    // Slot 4 is already full: a character that was not released would make the count 6.
    frame(viewer, kSTART);
    EXPECT_EQ(viewer.rivalScene->getCharacters().size(), 5u);
    // Starts at 1, so slot 0 keeps its character for the rest of the test and the count falls from
    // 5 to 1.
    for (uint32_t s = 1; s < seqCharacterViewer::kSLOTS; ++s) {
        viewer.target->setSelectedItem(int32_t(s));
        press(viewer, kXK_DELETE);
        EXPECT_EQ(viewer.slots[s].model, nullptr) << s;
        EXPECT_EQ(viewer.target->getItem(s)->text, "SLOT " + std::to_string(s));
    }
    EXPECT_EQ(viewer.rivalScene->getCharacters().size(), 1u);

    // Slot 0's face: created with period 5 at face 1; six updates to face 1 have run since
    // when the first step ends, then seven an advancing step, then ten holding steps.
    seqCharacterViewer::sCharacterSlot& slot = viewer.slots[0];
    // The run below ends on face 8, so the model needs at least that many expressions.
    ASSERT_GE(slot.model->getExpressionNumber(), 8u);
    viewer.target->setSelectedItem(0);
    // slot is a reference, so this resets the viewer's own slot. The model pointer and the two
    // motion flags are carried over; without them the viewer would lose the character it has to
    // release.
    slot = seqCharacterViewer::sCharacterSlot{5, 0, 0, 1, 0, slot.model, 0.0f, false, {0, 0}, {0, 0},
                                              0.0f, slot.motionOn, slot.motionAvailable};
    std::vector<uint32_t> faces;
    // 125 updates in all: 6 for the first step and 7 for each of the 17 after it, which gives 18
    // entries in faces.
    for (int u = 0; u < 6 + 7 * 17; ++u) {
        frame(viewer);
        // faceFrame is 1 once in a step, so each step adds a single entry. Face 7 shows up 11
        // times: once on arrival and ten times while it is held.
        if (slot.faceFrame == 1)
            faces.push_back(slot.currentFace);
    }
    EXPECT_EQ(faces, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 8}));

    // 'A' held: 0.1 rad an update, the root rebuilt from it.
    _sSystem::g_ucX11KeyTrgList[kXK_A] = 1;
    for (int u = 0; u < 5; ++u)
        frame(viewer);
    _sSystem::g_ucX11KeyTrgList[kXK_A] = 0;
    EXPECT_NEAR(slot.rotationY, 0.5f, 1e-5f);
    EXPECT_NEAR(rootTurn(slot.model), 0.5f, 1e-5f);

    // The orbit camera traces the character's position and turn.
    viewer.tracePosition->setCheck(true);
    viewer.traceRotation->setCheck(true);
    // The check boxes take effect in an update, so a frame must pass before the camera is
    // compared.
    frame(viewer);
    const _sSerial::_sVector3d at =
        static_cast<const _sSceneNode*>(slot.model->getTree()->getRoot())->getLocalMatrix().getTranslation();
    EXPECT_EQ(viewer.orbitCamera->interest.x, at.x);
    EXPECT_EQ(viewer.orbitCamera->interest.y, at.y);
    EXPECT_EQ(viewer.orbitCamera->heading, slot.rotationY);

    // The edge transparency file through the page's buttons: saved whole, loaded back.
    viewer.tab->setEnableVisibleTab("EDGE/SHADOW");
    viewer.transparencyMin->setValue(0.25f);
    viewer.transparencyMax->setValue(0.75f);
    viewer.transparencyMinSize->setValue(0.5f);
    viewer.transparencyMaxSize->setValue(1.5f);
    click(viewer, viewer.edgeSave);
    const std::vector<uint8_t> etmf = readFile("data/CHARACTER/EdgeTransparency.dat");
    // The size is fixed at 24 bytes, of which the tag takes the first four.
    ASSERT_EQ(etmf.size(), 24u);
    EXPECT_EQ(std::string(etmf.begin(), etmf.begin() + 4), "ETMF");
    EXPECT_FALSE(std::filesystem::exists("data/CHARACTER/EdgeTransparency.dat.tmp"));
    // The scene's four values and the minimum slider are overwritten, so the 0.25 and 0.75 found
    // after the load can only come from the file.
    viewer.rivalScene->setEdgeTransparencyModifier(0.0f, 1.0f, 0.0f, 0.6f);
    viewer.transparencyMin->setValue(0.0f);
    click(viewer, viewer.edgeLoad);
    float mn, mx, sl, of;
    viewer.rivalScene->getEdgeTransparencyModifier(mn, mx, sl, of);
    EXPECT_FLOAT_EQ(mn, 0.25f);
    EXPECT_FLOAT_EQ(mx, 0.75f);
    // The scene keeps a slope and an offset instead of the two sizes. The slope is (0.75 - 0.25) /
    // (1.5 - 0.5) = 0.5 and the offset 0.25 - 0.5 * 0.5 = 0, so size 1.5 gives 0.75 again.
    EXPECT_FLOAT_EQ(sl, 0.5f);
    EXPECT_FLOAT_EQ(of, 0.0f);
    EXPECT_FLOAT_EQ(viewer.transparencyMinSize->getValue(), 0.5f);
    EXPECT_FLOAT_EQ(viewer.transparencyMaxSize->getValue(), 1.5f);

    // The toon shader page's files: the default test course's four settings saved whole and
    // loaded back; a short file refused on load; a name outside the data folder never written.
    std::filesystem::create_directories("data/TEST/VIEWER/COURSE/day_dry");
    const std::string stem = "data/TEST/VIEWER/COURSE/day_dry/default.";
    viewer.ambientIntensity->setValue(2.5f);
    click(viewer, viewer.shaderSave);
    EXPECT_STREQ(viewer.message, "saved shader setting");
    // The save runs in the last frame of click(), and that frame's own draw takes one off the
    // count.
    EXPECT_EQ(viewer.messageFrames, seqCharacterViewer::kMESSAGE_FRAMES - 1) << "one draw since";
    for (const char* ext : {"sss", "cfs", "lss", "ess"}) {
        EXPECT_TRUE(std::filesystem::exists(stem + ext)) << ext;
        EXPECT_FALSE(std::filesystem::exists(stem + ext + ".tmp")) << ext;
    }
    // Moved away from the saved 2.5, so that the load has to bring it back both in the slider and
    // in the shader.
    viewer.ambientIntensity->setValue(1.0f);
    click(viewer, viewer.shaderLoad);
    EXPECT_STREQ(viewer.message, "load shader setting");
    EXPECT_FLOAT_EQ(viewer.ambientIntensity->getValue(), 2.5f);
    EXPECT_FLOAT_EQ(viewer.toonShader->getAmbientLightIntensity(), 2.5f);
    const std::vector<uint8_t> whole = readFile(stem + "sss");
    // Cuts the file to 10 bytes. The slider then stands at 1.0, and must stay there when the load
    // fails.
    std::filesystem::resize_file(stem + "sss", 10);
    viewer.ambientIntensity->setValue(1.0f);
    click(viewer, viewer.shaderLoad);
    EXPECT_STREQ(viewer.message, "failed to load shader setting");
    EXPECT_FLOAT_EQ(viewer.ambientIntensity->getValue(), 1.0f) << "the controls are not touched";
    cCourseModelSet& set = viewer.courseViewer->defaultCourseData->modelSets[0];
    const std::string outside = root + "/outside.sss";
    // Replaces the name of the first setting file with an absolute path outside the data folder.
    // set refers to the viewer's own course data, so the next save uses it.
    std::snprintf(set.files[26], sizeof set.files[26], "%s", outside.c_str());
    const int32_t refused = viewer.refusedNames;
    click(viewer, viewer.shaderSave);
    EXPECT_STREQ(viewer.message, "failed to save shader setting");
    EXPECT_EQ(viewer.refusedNames, refused + 1);
    EXPECT_FALSE(std::filesystem::exists(outside));
    // The 10 bytes are those left by the cut above: the refused save did not fall back on the
    // default name either.
    EXPECT_EQ(std::filesystem::file_size(stem + "sss"), 10u) << "nothing written at all";
    // This name begins inside data but climbs out: data/.. is the working folder, and the second
    // .. is its parent. A look at the start of the name alone would let it through.
    std::snprintf(set.files[26], sizeof set.files[26], "%s", "./data/../../x.sss");
    click(viewer, viewer.shaderSave);
    EXPECT_EQ(viewer.refusedNames, refused + 2);
    EXPECT_FALSE(whole.empty());

    // Both cameras framed on slot 0's character.
    press(viewer, 'F');
    // 0.6981317 rad is 40 degrees with a tangent of 0.8391, so the length comes to about 2.741.
    EXPECT_NEAR(viewer.viewerCamera->length, 2.3f / std::tan(0.6981317f), 1e-3f);
    // 'C': nine commands, one an update, the black and the white snapshot written whole.
    _sSystem::g_ucX11KeyTrgList[kXK_C] = 1;
    frame(viewer);
    // All nine are still waiting after the frame that queued them; the first one runs in the next
    // frame.
    EXPECT_EQ(viewer.commands->getCommandNumber(), 9u);
    int frames = 0;
    // The limit of 20 ends the loop if the queue never empties, and the check on frames below then
    // fails.
    while (viewer.commands->getCommandNumber() > 0 && frames < 20) {
        frame(viewer);
        ++frames;
    }
    EXPECT_EQ(frames, 9);
    frame(viewer);
    EXPECT_EQ(viewer.commands->getCommandNumber(), 0u) << "held: not queued again";
    _sSystem::g_ucX11KeyTrgList[kXK_C] = 0;
    frame(viewer);
    for (const char* name : {"character_B.dds", "character_W.dds"}) {
        const std::vector<uint8_t> bytes = readFile(name);
        ko::dds::Image image{};
        ASSERT_EQ(ko::dds::describeImage(bytes.data(), bytes.size(), {false, false}, &image),
                  ko::dds::RESULT_OK)
            << name;
        // A 128-byte header and four bytes a texel, with nothing after them: a 256 x 256 picture
        // would take 128 + 262144 = 262272 bytes.
        EXPECT_EQ(bytes.size(), 128 + size_t(image.header.width) * image.header.height * 4) << name;
        EXPECT_FALSE(std::filesystem::exists(std::string(name) + ".tmp"));
    }
    const std::vector<uint8_t> black = readFile("character_B.dds");
    const std::vector<uint8_t> white = readFile("character_W.dds");
    // 132 bytes are the header and one texel, the least that the corner checks read. Equal sizes
    // let one index serve both pictures.
    ASSERT_GE(black.size(), 132u);
    ASSERT_EQ(white.size(), black.size());
    // The backgrounds differ (the frame's gamma keeps white below 255); the character, framed by
    // 'F', is the same on both.
    EXPECT_LE(black[128] + black[129] + black[130], 3 * 8) << "a black corner";
    for (int c = 0; c < 3; ++c)
        EXPECT_GE(white[128 + c], 150) << "a light corner";
    size_t same = 0, texels = (black.size() - 128) / 4;
    // Compares the three colour bytes of each texel and leaves out the fourth. A difference of up
    // to 8 in a channel still counts as the same.
    for (size_t i = 128; i + 3 < black.size(); i += 4) {
        bool near = true;
        for (int c = 0; c < 3; ++c)
            near = near && std::abs(int(black[i + c]) - int(white[i + c])) <= 8;
        same += near ? 1 : 0;
    }
    // The two limits are 5 and 95 percent. Of 65536 texels, between 3277 and 62259 would have to
    // match, so neither an empty picture nor one with no background passes.
    EXPECT_GT(same, texels / 20) << "the character stands in the picture";
    EXPECT_LT(same, texels - texels / 20) << "and the background shows round it";
    EXPECT_TRUE(viewer.showCourse);

    // The viewer object lives until the end of the test, so the counts below show what onExit
    // itself gives back, not what the destructor does.
    viewer.onExit(nullptr);
    EXPECT_EQ(cTimer::_nCounter, timersBefore);
    EXPECT_EQ(usedCameras(), camerasBefore);
    EXPECT_EQ(viewer.rivalScene, nullptr);
    EXPECT_EQ(liveNames(), 0) << "every buffer and texture the viewer made is gone";
    // The renderer belongs to the suite, so gamma control left on would carry over into whatever
    // uses it next.
    EXPECT_FALSE(r().isEnableGammaControl());
}

} // namespace character_viewer_gl
