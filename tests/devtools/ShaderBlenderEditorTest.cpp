// The shader blender editor over two blenders on shader groups and a renderer made in the test:
// target and sub-target switching with what each stores, the path points, save then load in a
// temporary folder, and names it refuses or cannot write.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "course/model/cCourseModel.h"
#include "devtools/editors/cShaderParamBlenderEditor.h"
#include "devtools/editors/cShaderParamEditor.h"
#include "devtools/gui/cButtonGUI.h"
#include "devtools/gui/cCheckBoxGUI.h"
#include "devtools/gui/cRadioButtonGUI.h"
#include "devtools/gui/cSliderGUI.h"
#include "devtools/gui/cStaticGUI.h"
#include "devtools/gui/cTabGUI.h"
#include "player/database/cCourseDB.h"
#include "render/cRenderer.h"
#include "render/cShaderParamBlender.h"
#include "render/shaders/cCarShader.h"
#include "render/shaders/cCourseShader.h"
#include "render/shaders/cEffectShader.h"
#include "render/shaders/cSorvelShader.h"
#include "tests/devtools/gui/GuiTestSupport.h"

namespace {

using Blender = cShaderParamBlenderEditor;

// Drives the editor by mouse input and frames as a developer would, over two blenders that share
// one set of shaders. Storing into either blender therefore captures the same live shader values;
// only the stored settings and path points differ between the two.
class ShaderBlenderEditorTest : public guitest::GuiTest
{
protected:
    void SetUp() override
    {
        guitest::GuiTest::SetUp();
        renderer.setShaderGroups(&course, &car, &effect, &sorvel);
        cRenderer::_pInstance = &renderer;
        // The blenders take the course group first, while the editor's initialize below takes the
        // car first. The path gets 100 points, more than the highest point a test sets, 80.
        for (cShaderParamBlender* b : {&race, &demo}) {
            b->setShaderGroups(&course, &car, &effect, &sorvel);
            b->setPathPointNumber(100);
        }
        editor.initialize(&car, &course, &effect);
        editor.setEnableVisible(true);
        // The process id in the name keeps test runs at the same time out of each other's files.
        folder = std::filesystem::temp_directory_path() /
                 ("blender_editor_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder / "set");
        char here[4096] = {};
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        // The working directory belongs to the whole process, so it is remembered here for
        // TearDown. The test has to move into the folder because the file names below are
        // relative, and the editor refuses absolute ones.
        previous = here;
        ASSERT_EQ(chdir(folder.c_str()), 0);
        for (int block : {int(cCourseModel::kSLOT_RACE_BLENDER), int(cCourseModel::kSLOT_DEMO_BLENDER)}) {
            const char* stem = block == cCourseModel::kSLOT_RACE_BLENDER ? "race" : "demo";
            // Nine names for each blender, from its slot on: set/race0.dat to set/race8.dat and
            // the same for demo. The first is the blender's own file, the later ones belong to its
            // shader settings.
            for (int i = 0; i < 9; ++i)
                std::snprintf(info.files[block + i], sizeof info.files[0], "set/%s%d.dat", stem, i);
        }
    }
    // The order matters. The editor goes while the shaders and the interface it uses still exist,
    // and the working directory is left before its folder is removed. The renderer is declared
    // before the shaders and so is destroyed after them; clearing its groups keeps it from holding
    // pointers to dead shaders.
    void TearDown() override
    {
        editor.destroy();
        EXPECT_EQ(chdir(previous.c_str()), 0);
        std::filesystem::remove_all(folder);
        cRenderer::_pInstance = nullptr;
        renderer.setShaderGroups(nullptr, nullptr, nullptr, nullptr);
        guitest::GuiTest::TearDown();
    }
    // point is the path point the application is at in this frame, which the two "current" buttons
    // copy.
    void frame(unsigned long point = 0)
    {
        editor.update(&race, &demo, point, 0, &info);
    }
    // A press and release on a control's point (dx, dy from its position).
    void click(cGUIControl* control, float dx, float dy, unsigned long point = 0)
    {
        // The input wants screen pixels, so the control's offset is added to its position. Press
        // and release need a frame each, because the editor sees the mouse only when it updates.
        float x = 0, y = 0;
        control->getScreenPosition(x, y);
        long ox = 0, oy = 0;
        control->getPositionOffset(ox, oy);
        const int32_t px = int32_t(ox + long(x + dx));
        const int32_t py = int32_t(oy + long(y + dy));
        input.at(px, py, true);
        frame(point);
        input.at(px, py, false);
        frame(point);
    }
    void pickRadio(cRadioButtonGUI* radio, int index)
    {
        float x = 0, y = 0;
        radio->getScreenPosition(x, y);
        long ox = 0, oy = 0;
        radio->getPositionOffset(ox, oy);
        const int32_t px = int32_t(ox + long(x)) + 6;
        // The entries lie 16 pixels apart and the click goes 8 into the entry: index 0 is hit at
        // 8, index 1 at 24 and index 2 at 40 below the control's top.
        const int32_t py = int32_t(oy + long(y)) + 16 * index + 8;
        input.at(px, py, true);
        frame();
        // Sampled between press and release, because the flag is up only in the frame of the
        // switch and the release frame would already have cleared it.
        observedChange = editor.isOnChangeTarget();
        input.at(px, py, false);
        frame();
    }

    cRenderer renderer;
    cCarShader car;
    cCourseShader course;
    cEffectShader effect;
    cSorvelShader sorvel;
    cShaderParamBlender race;
    cShaderParamBlender demo;
    cCourseModelSet info{};
    Blender editor;
    std::filesystem::path folder;
    std::string previous;
    bool observedChange = false;
};

TEST_F(ShaderBlenderEditorTest, BlenderPageComesFirstAndTheEditorFollowsTheBlend)
{
    cTabGUI* tab = editor.getTabUI();
    ASSERT_NE(tab, nullptr);
    EXPECT_STREQ(tab->getChild(0)->getName(), "BLENDER");
    EXPECT_TRUE(tab->getChild(0)->isVisible());
    // With the sub-target NONE the automatic blend drives the shaders, so the developer's sliders
    // for those values stay locked.
    EXPECT_FALSE(editor.editor->isEnableEditApplicationParams());
    EXPECT_TRUE(editor.isEnableShaderParamBlender());
    EXPECT_EQ(editor.getTarget(), Blender::TARGET_RACE);
    EXPECT_EQ(editor.page->getChildNumber(), 12u);
}

TEST_F(ShaderBlenderEditorTest, SubTargetsStoreWhatTheDeveloperLeft)
{
    // NONE to BEGIN stores the car's shadow and fresnel scales as the fixed setting first; in
    // the automatic blend those two are the developer's sliders.
    editor.editor->carShadowColor[1]->setValue(0.4f);
    // Entries of this radio: 0 is NONE, 1 BEGIN, 2 END.
    pickRadio(editor.subTargetRadio, 1);
    cShaderParamBlender::FixedShaderSetting fixed{};
    race.getFixedShaderSetting(fixed);
    EXPECT_FLOAT_EQ(fixed.v3CarShadowScale.y, 0.4f);
    EXPECT_FALSE(editor.isEnableShaderParamBlender());
    EXPECT_TRUE(editor.editor->isEnableEditApplicationParams()) << "the developer edits";
    // The developer sets the begin's distance scale; END stores it as the begin first.
    editor.editor->distanceScale->setValue(0.07f);
    // Storing takes the values from the live shaders, so this frame carries the slider's 0.07 into
    // the course shader before the switch to END stores it.
    frame();
    pickRadio(editor.subTargetRadio, 2);
    cShaderParamBlender::ShaderSetting begin{};
    race.getBeginSetting(begin);
    EXPECT_FLOAT_EQ(begin.course.fDistanceScale, 0.07f);
    EXPECT_STREQ(editor.editor->message, "set current setting to begin");
    // Back to NONE: the application drives, its sliders are not draggable.
    pickRadio(editor.subTargetRadio, 0);
    EXPECT_TRUE(editor.isEnableShaderParamBlender());
    EXPECT_FALSE(editor.editor->distanceScale->isEnableDragging());
}

TEST_F(ShaderBlenderEditorTest, SwitchingTargetStoresTheOldBlenderAndLatchesTheCar)
{
    pickRadio(editor.subTargetRadio, 1); // race begin
    editor.editor->distanceScale->setValue(0.03f);
    frame();
    // Set on the demo blender directly, so the label can only show 17 if the editor reads the new
    // target after the switch.
    demo.setBeginPathPoint(17);
    pickRadio(editor.targetRadio, 1);
    EXPECT_TRUE(observedChange) << "in the frame of the switch";
    EXPECT_FALSE(editor.isOnChangeTarget()) << "and only then";
    EXPECT_EQ(editor.getTarget(), Blender::TARGET_DEMO);
    cShaderParamBlender::ShaderSetting begin{};
    race.getBeginSetting(begin);
    EXPECT_FLOAT_EQ(begin.course.fDistanceScale, 0.03f) << "the race begin kept what was set";
    EXPECT_STREQ(editor.beginPointLabel->getName(), "BEGIN POINT:  17");
    // The argument says whether to clear the latch after reading it. The first call leaves it up,
    // the second still returns true but clears it, and the third finds it down.
    EXPECT_TRUE(editor.isUpdatedCarShaderParam(false));
    EXPECT_TRUE(editor.isUpdatedCarShaderParam(true)) << "the latch holds until cleared";
    EXPECT_FALSE(editor.isUpdatedCarShaderParam(true));
}

TEST_F(ShaderBlenderEditorTest, PathPointsAndLoopBlend)
{
    // The point is passed with the click, so the button takes 42 from the same frame in which it
    // is pressed. The end then takes 77 the same way, and the current point's label follows the
    // last frame.
    click(editor.currentToBegin, 10, 10, 42);
    EXPECT_EQ(race.getBeginPathPoint(), 42u);
    click(editor.currentToEnd, 10, 10, 77);
    EXPECT_EQ(race.getEndPathPoint(), 77u);
    EXPECT_STREQ(editor.endPointLabel->getName(), "END POINT:    77");
    EXPECT_STREQ(editor.currentPointLabel->getName(), "CURRENT PATH POINT:   77");
    // The check box is set without a click; the next frame passes it on to the race blender, which
    // is the target from the start.
    editor.loopBlend->setCheck(true);
    frame();
    EXPECT_TRUE(race.isEnableLoopBlend());
}

TEST_F(ShaderBlenderEditorTest, SaveThenLoadGivesTheSameBlenders)
{
    race.setBeginPathPoint(5);
    race.setEndPathPoint(60);
    demo.setBeginPathPoint(7);
    demo.setEndPathPoint(80);
    // Set once before the four stores, so the begin and end of both blenders hold 0.04.
    course.setDistanceScale(0.04f);
    race.storeCurrentToBegin();
    race.storeCurrentToEnd();
    demo.storeCurrentToBegin();
    demo.storeCurrentToEnd();
    click(editor.saveButton, 5, 5);
    EXPECT_STREQ(editor.editor->message, "save all setting");
    EXPECT_EQ(editor.editor->messageColor, _sFix::FIX_COLOR_WHITE);
    EXPECT_TRUE(std::filesystem::exists("set/race0.dat"));
    EXPECT_TRUE(std::filesystem::exists("set/demo7.dat")) << "the demo end's effect setting";
    EXPECT_FALSE(std::filesystem::exists("set/race4.dat")) << "toon settings are not saved";
    cShaderParamBlender::ShaderSetting savedBegin{};
    race.getBeginSetting(savedBegin);
    // Changed after the save, then loaded back.
    race.setBeginPathPoint(0);
    demo.setEndPathPoint(1);
    course.setDistanceScale(0.09f);
    // Setting the shader alone would leave the stored begin at 0.04; the store puts 0.09 into it
    // for the load to replace.
    race.storeCurrentToBegin();
    click(editor.loadButton, 5, 5);
    EXPECT_STREQ(editor.editor->message, "load all setting");
    EXPECT_EQ(race.getBeginPathPoint(), 5u);
    EXPECT_EQ(race.getEndPathPoint(), 60u);
    EXPECT_EQ(demo.getEndPathPoint(), 80u);
    cShaderParamBlender::ShaderSetting loadedBegin{};
    race.getBeginSetting(loadedBegin);
    EXPECT_FLOAT_EQ(loadedBegin.course.fDistanceScale, savedBegin.course.fDistanceScale);
    // Checked against the plain number too, since a wrong value captured before the save would
    // still match its own copy.
    EXPECT_FLOAT_EQ(loadedBegin.course.fDistanceScale, 0.04f);
}

TEST_F(ShaderBlenderEditorTest, FailuresStopTheSequenceWithTheirMessage)
{
    const struct
    {
        const char* name;
        const char* raceFile;
        const char* message;
    } cases[] = {
        {"a folder that does not exist", "missing/race.cbs", "failed to save missing/race.cbs"},
        {"an absolute name", "/tmp/race.cbs", "failed to save /tmp/race.cbs"},
        {"a name that climbs out", "set/../../race.cbs", "failed to save set/../../race.cbs"},
        {"an empty name", "", "failed to save "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::snprintf(info.files[cCourseModel::kSLOT_RACE_BLENDER], sizeof info.files[0], "%s",
                      c.raceFile);
        // Emptied for each case, so that no file of an earlier case can satisfy or spoil the
        // checks on existence.
        std::filesystem::remove_all("set");
        std::filesystem::create_directories("set");
        click(editor.saveButton, 5, 5);
        EXPECT_EQ(std::string(editor.editor->message), c.message);
        EXPECT_EQ(editor.editor->messageColor, _sFix::FIX_COLOR_TYPE(1));
        // The race blender is saved first, and its failure ends the sequence before the demo's
        // turn.
        EXPECT_FALSE(std::filesystem::exists("set/demo0.dat")) << "nothing for the demo";
        EXPECT_FALSE(std::filesystem::exists("/tmp/race.cbs"));
        click(editor.loadButton, 5, 5);
        // rfind with position 0 only matches at the start of the text, so this asks whether the
        // message begins with these words.
        EXPECT_EQ(std::string(editor.editor->message).rfind("failed to load ", 0), 0u);
    }
    // A setting name that fails after the blender file was written.
    std::snprintf(info.files[cCourseModel::kSLOT_RACE_BLENDER], sizeof info.files[0], "set/r.cbs");
    std::snprintf(info.files[cCourseModel::kSLOT_RACE_BLENDER + 2], sizeof info.files[0],
                  "nowhere/fog.cfs");
    click(editor.saveButton, 5, 5);
    // A failing setting is reported for the race as a whole, without its file name, and the demo
    // is again left alone.
    EXPECT_STREQ(editor.editor->message, "failed to save RACE shader setting");
    EXPECT_TRUE(std::filesystem::exists("set/race1.dat")) << "all six were attempted";
    EXPECT_FALSE(std::filesystem::exists("set/demo0.dat"));
}

TEST(ShaderBlenderNames, SafeNames)
{
    EXPECT_TRUE(Blender::isSafeName("./data/TEST/VIEWER/COURSE/day_dry/default.cbs"));
    EXPECT_TRUE(Blender::isSafeName("a.cbs"));
    EXPECT_FALSE(Blender::isSafeName("/etc/passwd"));
    EXPECT_FALSE(Blender::isSafeName("../x.cbs"));
    // The dots are refused in the middle of a name as well as at its start: this one goes down one
    // folder and up two, ending above where it began.
    EXPECT_FALSE(Blender::isSafeName("a/../../b"));
    EXPECT_FALSE(Blender::isSafeName(""));
    // Null is a plain refusal like the empty name, so a caller need not check for it first.
    EXPECT_FALSE(Blender::isSafeName(nullptr));
}

} // namespace
