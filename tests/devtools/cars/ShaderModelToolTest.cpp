// The shader model test headless: the saturation object's effect colour, the condition folders
// the save writes into, and the tool run frame by frame without a renderer or data, which it
// survives: its panels built (the editor hidden, the course viewer's panel its shown page), F5
// showing and hiding the editor, a save that cannot write reporting the failure, Escape ending it
// with the timers and camera slots as they were.
#include <cmath>

#include "devtools/editors/cShaderParamEditor.h"
#include "devtools/editors/cSimpleCourseViewer.h"
#include "devtools/gui/cButtonGUI.h"
#include "devtools/gui/cCheckBoxGUI.h"
#include "devtools/gui/cRadioButtonGUI.h"
#include "devtools/gui/cSliderGUI.h"
#include "devtools/gui/cTabGUI.h"
#include "devtools/seqShaderModelTest.h"
#include "race/camera/cViewerCamera.h"
#include "tests/devtools/DevToolWorld.h"

namespace shader_model_tool {

using Tool = seqShaderModelTest;

TEST(ShaderModelSaturation, TheEffectColourPacksTheFourSlidersAsArgb)
{
    const struct
    {
        float r, g, b, a;
        uint32_t colour;
    } cases[] = {
        {1, 1, 1, 1, 0xFFFFFFFFu},      {0, 0, 0, 0, 0x00000000u},
        {1, 0.5f, 0, 1, 0xFFFF7F00u},   {0.25f, 0.5f, 0.75f, 0.5f, 0x7F3F7FBFu},
        {0.999f, 0, 0, 0, 0x00FE0000u}, // truncated, not rounded
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tool::effectColor(c.r, c.g, c.b, c.a), c.colour) << std::hex << c.colour;
}

TEST(ShaderModelSaving, TheConditionFoldersAreTheCourseViewers)
{
    EXPECT_STREQ(Tool::settingFolder(0, 0), "./data/TEST/VIEWER/COURSE/day_dry/");
    EXPECT_STREQ(Tool::settingFolder(0, 1), "./data/TEST/VIEWER/COURSE/day_ran/");
    EXPECT_STREQ(Tool::settingFolder(1, 0), "./data/TEST/VIEWER/COURSE/ngt_dry/");
    EXPECT_STREQ(Tool::settingFolder(1, 1), "./data/TEST/VIEWER/COURSE/ngt_ran/");
    EXPECT_STREQ(Tool::kCAR_SETTING, "default.cfs");
    EXPECT_STREQ(Tool::kCOURSE_SETTING, "default.lss");
}

class ShaderModelRun : public devtest::ToolWorld
{};

TEST_F(ShaderModelRun, BuildsItsPanelsWithoutDataAndEndsOnEscape)
{
    constexpr unsigned kXK_ESCAPE = 0xFF1B, kXK_F5 = 0xFFC2;
    cCameraChannel* channel = cameras->getMainChannel();
    const int camerasBefore = usedCameras(channel);
    const int timersBefore = usedTimers();
    auto* tool = new seqShaderModelTest;
    const int32_t slot = manager.regist(tool, -1);
    frame();
    EXPECT_EQ(usedTimers(), timersBefore + 1);
    EXPECT_EQ(usedCameras(channel), camerasBefore + 1);
    EXPECT_NE(tool->viewerCamera, nullptr);
    EXPECT_EQ(channel->currentSlot, tool->viewerCameraSlot);
    EXPECT_EQ(tool->monoSphere.database, nullptr) << "no probe files here";
    ASSERT_NE(tool->editor, nullptr);
    EXPECT_FALSE(tool->editor->isVisible());
    cTabGUI* tab = tool->editor->getTabUI();
    ASSERT_NE(tab->getControl("LOAD COURSE"), nullptr);
    EXPECT_TRUE(tab->getControl("LOAD COURSE")->isVisible());
    ASSERT_NE(tab->getControl("TEST"), nullptr);
    ASSERT_NE(tab->getControl("SATURATION"), nullptr);
    EXPECT_FALSE(tab->getControl("TEST")->isVisible());
    // The pages' controls as built.
    ASSERT_NE(tool->target, nullptr);
    EXPECT_EQ(tool->target->getItemNumber(), 3u);
    EXPECT_EQ(tool->target->getSelectedItem()->value, 0);
    EXPECT_TRUE(tool->showMakerSign->isChecked());
    EXPECT_FALSE(tool->showGallery->isChecked());
    EXPECT_FALSE(tool->enableShimmer->isChecked());
    EXPECT_FALSE(tool->enablePartsWindow->isChecked());
    EXPECT_FLOAT_EQ(tool->blendFrameRatio->getMaximum(), 255.0f);
    for (cSliderGUI* s : tool->materialColor)
        EXPECT_FLOAT_EQ(s->getValue(), 1.0f);
    EXPECT_FLOAT_EQ(tool->chromeBlendFactor->getValue(), 0.5f);
    EXPECT_FALSE(tool->showSaturationObject->isChecked());

    press(kXK_F5);
    EXPECT_TRUE(tool->editor->isVisible());
    // No shader groups without a renderer: the save fails and says so.
    EXPECT_FALSE(tool->saveShaderSettings());
    EXPECT_STREQ(tool->editor->message, "failed to save shader setting");
    press(kXK_F5);
    EXPECT_FALSE(tool->editor->isVisible());

    // The conditions: bit 0 of car state 1 at night or in rain, clear by day in fine weather.
    const struct
    {
        long weather, time;
        uint32_t bit;
    } conditions[] = {{1, 0, 1u}, {0, 1, 1u}, {1, 1, 1u}, {0, 0, 0u}};
    for (const auto& c : conditions) {
        SCOPED_TRACE(c.weather * 2 + c.time);
        ASSERT_TRUE(tool->courseViewer->loadCourse(-1, 1, c.weather, c.time));
        tool->onChangeCourseState(true, false);
        EXPECT_EQ(tool->carState1.flags & 1u, c.bit);
    }
    // Re-placing puts the three car states at the base and focuses the camera there at 3.5.
    tool->carState2.position = {1.0f, 2.0f, 3.0f};
    tool->viewerCamera->interest = {0.0f, 0.0f, 0.0f};
    tool->onChangeCourseState(false, false);
    EXPECT_FLOAT_EQ(tool->carState2.position.x, 1.0f) << "refreshing alone moves nothing";
    tool->onChangeCourseState(false, true);
    for (const cCarState* car : {&tool->carState1, &tool->carState2, &tool->carState3}) {
        EXPECT_FLOAT_EQ(car->position.x, cSimpleCourseViewer::kDEFAULT_BASE_X);
        EXPECT_FLOAT_EQ(car->position.y, cSimpleCourseViewer::kDEFAULT_BASE_Y);
        EXPECT_FLOAT_EQ(car->position.z, cSimpleCourseViewer::kDEFAULT_BASE_Z);
    }
    EXPECT_FLOAT_EQ(tool->viewerCamera->interest.z, cSimpleCourseViewer::kDEFAULT_BASE_Z);
    EXPECT_FLOAT_EQ(tool->viewerCamera->length, 3.5f / std::tan(tool->viewerCamera->fov));

    press(kXK_ESCAPE);
    EXPECT_LT(runUntilGone(slot), 5);
    EXPECT_EQ(usedTimers(), timersBefore);
    EXPECT_EQ(usedCameras(channel), camerasBefore);
}

} // namespace shader_model_tool
