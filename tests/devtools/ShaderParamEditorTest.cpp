// The shader parameter editor over shader groups and a renderer made in the test: its pages by
// the shaders given, writing the sliders, the application's mode with the depth of field kept,
// the hidden editor, and the blinking message.
#include <string>

#include "devtools/editors/cShaderParamEditor.h"
#include "devtools/gui/cCheckBoxGUI.h"
#include "devtools/gui/cSliderGUI.h"
#include "devtools/gui/cTabGUI.h"
#include "render/cRenderer.h"
#include "render/shaders/cCarShader.h"
#include "render/shaders/cCourseShader.h"
#include "render/shaders/cEffectShader.h"
#include "tests/devtools/gui/GuiTestSupport.h"

namespace {

class ShaderParamEditorTest : public guitest::GuiTest
{
protected:
    void SetUp() override
    {
        guitest::GuiTest::SetUp();
        cRenderer::_pInstance = &renderer;
        // The shadow colour is static, shared by all effect shaders, so a value left by another
        // test would still be there. Each test starts from this known colour.
        cEffectShader::setShadowColor({0.1f, 0.2f, 0.3f});
    }
    void TearDown() override
    {
        editor.destroy();
        cRenderer::_pInstance = nullptr;
        guitest::GuiTest::TearDown();
    }
    // Gives the name of the first visible page, or an empty string if none is visible. It needs an
    // initialized editor.
    std::string shownPage() const
    {
        for (size_t i = 0; i < editor.getTabUI()->getChildNumber(); ++i)
            if (editor.getTabUI()->getChild(i)->isVisible())
                return editor.getTabUI()->getChild(i)->getName();
        return "";
    }
    cRenderer renderer;
    cCarShader car;
    cCourseShader course;
    cEffectShader effect;
    cShaderParamEditor editor;
};

TEST_F(ShaderParamEditorTest, PagesFollowTheShadersGiven)
{
    const struct
    {
        const char* name;
        bool car, course, effect;
        const char* pages;
        const char* shown;
    } cases[] = {
        {"all three", true, true, true, "COURSE CAR EFFECT POST_EFFECT", "COURSE"},
        {"no course shader", true, false, true, "CAR EFFECT POST_EFFECT", "CAR"},
        {"effect only", false, false, true, "EFFECT POST_EFFECT", "EFFECT"},
        {"none", false, false, false, "POST_EFFECT", "POST_EFFECT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        editor.initialize(c.car ? &car : nullptr, c.course ? &course : nullptr,
                          c.effect ? &effect : nullptr);
        std::string pages;
        for (size_t i = 0; i < editor.getTabUI()->getChildNumber(); ++i)
            pages += std::string(pages.empty() ? "" : " ") + editor.getTabUI()->getChild(i)->getName();
        EXPECT_EQ(pages, c.pages);
        EXPECT_EQ(shownPage(), c.shown);
        // The members for a page that was not built stay null, so code that uses them has to
        // check: distanceScale comes with the course shader, updateButton with the car. The test
        // parameters exist in each case here.
        EXPECT_EQ(editor.courseShader != nullptr, c.course);
        EXPECT_EQ(editor.distanceScale != nullptr, c.course);
        EXPECT_EQ(editor.updateButton != nullptr, c.car);
        EXPECT_NE(editor.testParam[3], nullptr);
        // The one editor is built anew for each case, so destroy has to leave it ready for another
        // initialize.
        editor.destroy();
        EXPECT_EQ(editor.root, nullptr);
    }
}

TEST_F(ShaderParamEditorTest, ControlsLoadFromTheShadersAndWriteBack)
{
    // The values must be in place before initialize, which loads the controls from the shaders.
    // The parts of each vector differ, so a slider tied to the wrong part would show.
    course.setDistanceScale(0.05f);
    course.setSunColor({0.25f, 0.5f, 0.75f});
    car.setFogScale(0.1f);
    car.setFresnelScale({1.0f, 1.25f, 1.5f});
    car.setTestParam({3.0f, 4.0f, 5.0f, 6.0f});
    renderer.setDOFDepthScale(12.0f);
    editor.initialize(&car, &course, &effect);
    EXPECT_FLOAT_EQ(editor.distanceScale->getValue(), 0.05f);
    EXPECT_FLOAT_EQ(editor.sunColor[2]->getValue(), 0.75f);
    EXPECT_FLOAT_EQ(editor.fogDistanceScale->getValue(), 0.1f);
    EXPECT_FLOAT_EQ(editor.carFresnelColor[1]->getValue(), 1.25f);
    EXPECT_FLOAT_EQ(editor.effectShadowColor[1]->getValue(), 0.2f);
    EXPECT_FLOAT_EQ(editor.dofDepthScale->getValue(), 12.0f);
    EXPECT_FLOAT_EQ(editor.testParam[3]->getValue(), 6.0f);
    float w = 0, h = 0;
    editor.getTabUI()->getSize(w, h);
    EXPECT_EQ(w, 404.0f);
    EXPECT_EQ(h, 432.0f);
    // Setting a control changes nothing outside the editor yet; update carries the values over to
    // the shaders and the renderer.
    editor.distanceScale->setValue(0.08f);
    editor.mieColor[0]->setValue(0.9f);
    editor.fogColor[1]->setValue(0.4f);
    editor.effectShadowColor[2]->setValue(0.6f);
    editor.enableDOF->setCheck(true);
    editor.dofDepthBias->setValue(-1.0f);
    editor.testParam[0]->setValue(-7.0f);
    editor.update();
    EXPECT_FLOAT_EQ(course.getDistanceScale(), 0.08f);
    _sSerial::_sVector3d v;
    course.getMieColor(v);
    EXPECT_FLOAT_EQ(v.x, 0.9f);
    car.getFogColor(v);
    EXPECT_FLOAT_EQ(v.y, 0.4f);
    cEffectShader::getShadowColor(v);
    EXPECT_FLOAT_EQ(v.z, 0.6f);
    EXPECT_TRUE(renderer.isEnableDOF());
    EXPECT_FLOAT_EQ(renderer.getDOFDepthBias(), -1.0f);
    EXPECT_FLOAT_EQ(car.getTestParam().x, -7.0f);
}

TEST_F(ShaderParamEditorTest, ApplicationModeShowsTheShadersAndKeepsTheDepthOfField)
{
    editor.initialize(&car, &course, &effect);
    editor.setEnableEditApplicationParams(false);
    // The course, fog and effect sliders lock, because the application drives those values. The
    // fresnel scale and the depth of field stay with the developer.
    EXPECT_FALSE(editor.distanceScale->isEnableDragging());
    EXPECT_FALSE(editor.fogColor[0]->isEnableDragging());
    EXPECT_FALSE(editor.fogDistanceScale->isEnableDragging());
    EXPECT_FALSE(editor.effectShadowColor[0]->isEnableDragging());
    EXPECT_TRUE(editor.carFresnelColor[0]->isEnableDragging());
    EXPECT_TRUE(editor.dofDepthScale->isEnableDragging());
    // The application drives the course; the sliders follow it each frame.
    course.setDistanceScale(0.02f);
    // Shader and slider are set apart on purpose to see which side wins: 0.02 against 0.09 for the
    // distance scale, where the shader must win, and -5 against 100 for the depth scale, where the
    // slider must win.
    editor.distanceScale->setValue(0.09f);
    editor.carFresnelColor[0]->setValue(0.7f);
    editor.enableDOF->setCheck(true);
    editor.dofDepthScale->setValue(100.0f);
    renderer.setDOFDepthScale(-5.0f);
    editor.update();
    EXPECT_FLOAT_EQ(course.getDistanceScale(), 0.02f) << "not written";
    EXPECT_FLOAT_EQ(editor.distanceScale->getValue(), 0.02f) << "shows the shader";
    _sSerial::_sVector3d v;
    car.getFresnelScale(v);
    EXPECT_FLOAT_EQ(v.x, 0.7f) << "the fresnel scale is still the developer's";
    // update refills the controls from the shaders in this mode, so the developer's depth of field
    // has to be put back afterwards or the check would be lost.
    EXPECT_TRUE(editor.enableDOF->isChecked()) << "kept over setParamToUI";
    EXPECT_FLOAT_EQ(editor.dofDepthScale->getValue(), 100.0f);
    EXPECT_FLOAT_EQ(renderer.getDOFDepthScale(), 100.0f);
    EXPECT_TRUE(renderer.isEnableDOF());
    editor.setEnableEditApplicationParams(true);
    EXPECT_TRUE(editor.distanceScale->isEnableDragging());
}

TEST_F(ShaderParamEditorTest, HiddenEditorWritesNothing)
{
    editor.initialize(&car, &course, &effect);
    editor.setEnableVisible(false);
    editor.distanceScale->setValue(0.07f);
    editor.testParam[1]->setValue(9.0f);
    editor.enableDOF->setCheck(true);
    editor.update();
    // Compared with the value that was set on the slider, so the test does not depend on the
    // shaders' defaults.
    EXPECT_NE(course.getDistanceScale(), 0.07f);
    EXPECT_NE(car.getTestParam().y, 9.0f);
    EXPECT_FALSE(renderer.isEnableDOF());
    editor.draw(&manager);
    // draw only hands its work to the manager, so the draw phase has to run before an empty
    // recorder means anything.
    drawPhase();
    EXPECT_TRUE(recorder.draws.empty());
}

TEST_F(ShaderParamEditorTest, MessageBlinksFor180Frames)
{
    editor.initialize(&car, nullptr, nullptr);
    // The text is formatted at once and kept in the editor, so the arguments need not outlive the
    // call.
    editor.putMessage(_sFix::FIX_COLOR_TYPE(1), "saved %s (%d)", "file.cbs", 3);
    EXPECT_STREQ(editor.message, "saved file.cbs (3)");
    EXPECT_EQ(editor.messageFrames, 180);
    int shown = 0;
    std::string first;
    const uint32_t savedCount = _sSystem::ulCount;
    // Twenty frames more than the message lasts, so a count that ran past 180 would show.
    for (uint32_t frame = 0; frame < 200; ++frame) {
        // Two counters work together: the system's frame count decides whether the message is
        // visible, and each draw takes one from messageFrames. Frame 15 hides it, frame 16 shows
        // it and frame 32 hides it again.
        _sSystem::ulCount = frame;
        // Cleared in each frame, or a text from an earlier one would be counted twice.
        recorder.clear();
        editor.draw(&manager);
        drawPhase();
        for (const guitest::Text& t : recorder.texts) {
            if (t.text != editor.message)
                continue;
            ++shown;
            EXPECT_NE(frame & 0x10u, 0u) << "shown in frame " << frame;
            EXPECT_EQ(t.colour, 1u);
            EXPECT_EQ(t.x, 32 + 2);
            EXPECT_EQ(t.y, 160 + 416);
        }
    }
    // The frame count is global, so it is put back for the tests that follow.
    _sSystem::ulCount = savedCount;
    // Frames 0 to 179 count down; bit 4 is set in 16..31, 48..63, 80..95, 112..127, 144..159
    // and 176..179.
    EXPECT_EQ(shown, 5 * 16 + 4);
    EXPECT_EQ(editor.messageFrames, 0);
    editor.putMessage(_sFix::FIX_COLOR_WHITE, "%s", std::string(400, 'm').c_str());
    EXPECT_EQ(std::string(editor.message).size(), 255u) << "cut at 255 bytes";
}

} // namespace
