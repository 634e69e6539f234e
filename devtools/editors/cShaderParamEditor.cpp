/*
 * Shows the course, car and effect shader parameters and the renderer's depth of field as sliders
 * on tab pages, and carries values between them each frame. The edit flag sets the direction: when
 * on, sliders are written to the shaders; when off, the shaders' values are shown in the sliders,
 * while the car's fresnel and shadow scales and the depth of field still go from slider to target.
 * A shader page is built only for a shader given to initialize(), and a null slider pointer tells
 * the other methods that its page is absent. The shaders are borrowed; destroy() deletes the root
 * control alone.
 */
#include "devtools/editors/cShaderParamEditor.h"

#include <cstdio>

#include "devtools/gui/cButtonGUI.h"
#include "devtools/gui/cCheckBoxGUI.h"
#include "devtools/gui/cGUIControl.h"
#include "devtools/gui/cSliderGUI.h"
#include "devtools/gui/cTabGUI.h"
#include "engine/scene/math/sVector3d.h"
#include "engine/scene/math/sVector4d.h"
#include "engine/system/sSystem.h"
#include "render/cRenderer.h"
#include "render/shaders/cCarShader.h"
#include "render/shaders/cCourseShader.h"
#include "render/shaders/cEffectShader.h"

namespace {

constexpr float kPARAM_SLIDER_WIDTH = 388.0f;
constexpr float kPOST_SLIDER_WIDTH = 384.0f;
constexpr float kPARAM_SLIDER_HEIGHT = 6.0f;
constexpr long kPARAM_SLIDER_COLUMN = 1;
// Below the tab control's position, where the message shows.
constexpr long kMESSAGE_DX = 2;
constexpr long kMESSAGE_DY = 416;

// The page takes the slider in; the returned pointer is for access only, and destroy() clears it
// without deleting it.
cSliderGUI* slider(cGUIControl* page, const char* name, long row, float minimum, float maximum,
                   float width = kPARAM_SLIDER_WIDTH)
{
    cSliderGUI* made = new cSliderGUI;
    made->initialize();
    made->setName(name);
    made->setPosition(kPARAM_SLIDER_COLUMN, row);
    made->setSize(width, kPARAM_SLIDER_HEIGHT);
    made->setRange(minimum, maximum);
    page->appendControl(made);
    return made;
}

// Makes one slider per channel: stem "sun color" with rows 3, 5, 7 gives "sun color R" on row 3, G
// on 5 and B on 7. The compiler checks the length of out but not of rows, which must have three
// entries.
void sliders3(cSliderGUI* (&out)[3], cGUIControl* page, const char* stem, const long rows[3],
              float minimum, float maximum)
{
    static const char kCHANNELS[3] = {'R', 'G', 'B'};
    for (int i = 0; i < 3; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "%s %c", stem, kCHANNELS[i]);
        out[i] = slider(page, name, rows[i], minimum, maximum);
    }
}

cGUIControl* page(cTabGUI* tab, const char* name)
{
    cGUIControl* made = new cGUIControl;
    made->initialize();
    made->setName(name);
    tab->appendControl(made);
    return made;
}

// Does not test for null: callers first check a slider of the same page, and a page's sliders are
// made together.
_sSerial::_sVector3d read3(cSliderGUI* const (&s)[3])
{
    return {s[0]->getValue(), s[1]->getValue(), s[2]->getValue()};
}

// Testing the first slider is enough, as sliders3() fills all three.
void show3(cSliderGUI* const (&s)[3], const _sSerial::_sVector3d& v)
{
    if (!s[0])
        return;
    s[0]->setValue(v.x);
    s[1]->setValue(v.y);
    s[2]->setValue(v.z);
}

// Tests every slider, so it may be called for a page that was not built.
void drag3(cSliderGUI* const (&s)[3], bool enable)
{
    for (cSliderGUI* one : s)
        if (one)
            one->setEnableDragging(enable);
}

} // namespace

cShaderParamEditor::~cShaderParamEditor()
{
    destroy();
}

// Any shader may be null. Starts with destroy(), so it can be called again with other shaders.
void cShaderParamEditor::initialize(cCarShader* car, cCourseShader* course, cEffectShader* effect)
{
    destroy();
    carShader = car;
    courseShader = course;
    effectShader = effect;
    root = new cGUIControl;
    root->initialize();
    tab = new cTabGUI;
    tab->initialize();
    tab->setName("tab");
    tab->setPosition(4, 10);
    tab->setSize(404, 432);
    root->appendControl(tab);

    // Remembers the first page made, to open it at the end: with no course but a car that is
    // "CAR", with no shader at all "POST_EFFECT".
    const char* first = nullptr;
    if (course) {
        cGUIControl* p = page(tab, "COURSE");
        distanceScale = slider(p, "distance scale", 1, 0.0f, 0.1f);
        const long sunRows[3] = {3, 5, 7};
        const long mieRows[3] = {10, 12, 14};
        const long rayleighRows[3] = {17, 19, 21};
        sliders3(sunColor, p, "sun color", sunRows, 0.0f, 1.0f);
        sliders3(mieColor, p, "mie color", mieRows, 0.0f, 1.0f);
        sliders3(rayleighColor, p, "Rayleigh color", rayleighRows, 0.0f, 1.0f);
        wetUVScale = slider(p, "Wet UV Scale", 24, 0.0f, 1.0f);
        first = "COURSE";
    }
    if (car) {
        cGUIControl* p = page(tab, "CAR");
        fogDistanceScale = slider(p, "fog distance scale", 1, 0.0f, 0.2f);
        const long fogRows[3] = {3, 5, 7};
        sliders3(fogColor, p, "fog color", fogRows, 0.0f, 1.0f);
        updateButton = new cButtonGUI;
        updateButton->initialize();
        updateButton->setName("update");
        updateButton->setPosition(kPARAM_SLIDER_COLUMN, 10);
        updateButton->setSize(60, 20);
        p->appendControl(updateButton);
        const long shadowRows[3] = {12, 14, 16};
        const long fresnelRows[3] = {18, 20, 22};
        // The car's two scales reach 1.5, so they can brighten as well as darken; the colors above
        // stop at 1.
        sliders3(carShadowColor, p, "shadow color", shadowRows, 0.0f, 1.5f);
        sliders3(carFresnelColor, p, "fresnel color", fresnelRows, 0.0f, 1.5f);
        first = first ? first : "CAR";
    }
    if (effect) {
        cGUIControl* p = page(tab, "EFFECT");
        const long rows[3] = {1, 3, 5};
        sliders3(effectShadowColor, p, "shadow color", rows, 0.0f, 1.0f);
        first = first ? first : "EFFECT";
    }
    // This page does not depend on the shaders, so its controls exist whenever the root does.
    // update() relies on that and uses them without null tests.
    cGUIControl* post = page(tab, "POST_EFFECT");
    enableDOF = new cCheckBoxGUI;
    enableDOF->initialize();
    enableDOF->setName("enable DOF");
    enableDOF->setPosition(kPARAM_SLIDER_COLUMN, 1);
    post->appendControl(enableDOF);
    dofDepthScale = slider(post, "dof depth scale", 2, -240.0f, 240.0f, kPOST_SLIDER_WIDTH);
    dofDepthBias = slider(post, "dof depth bias", 4, -1.1f, -0.9f, kPOST_SLIDER_WIDTH);
    dofBlurOffset = slider(post, "dof blur offset", 6, 0.0f, 0.004f, kPOST_SLIDER_WIDTH);
    testParam[0] = slider(post, "TEST PARAM X", 10, -127.0f, 128.0f, kPOST_SLIDER_WIDTH);
    // Snaps to steps of 1, unlike the other three test sliders.
    testParam[0]->setEnableSnapping(true, 1.0f);
    testParam[1] = slider(post, "TEST PARAM Y", 12, 0.0f, 50.0f, kPOST_SLIDER_WIDTH);
    testParam[2] = slider(post, "TEST PARAM Z", 14, -50.0f, 50.0f, kPOST_SLIDER_WIDTH);
    testParam[3] = slider(post, "TEST PARAM W", 16, 0.0f, 6.0f, kPOST_SLIDER_WIDTH);
    tab->setEnableVisibleTab(first ? first : "POST_EFFECT");
    // Comes last because it needs the sliders in place. They then start from the shaders' values;
    // otherwise the first update with editing on would write the sliders' initial values over
    // them.
    setParamToUI();
}

// Every slider pointer must be cleared, since null is what marks a page as absent: a pointer left
// over would pass the tests after an initialize() with fewer shaders and lead to a deleted
// control.
void cShaderParamEditor::destroy()
{
    if (root) {
        root->destroy();
        delete root;
    }
    root = nullptr;
    tab = nullptr;
    distanceScale = wetUVScale = fogDistanceScale = nullptr;
    dofDepthScale = dofDepthBias = dofBlurOffset = nullptr;
    // The arrays decay to pointers to their first element, so the loop clears the members
    // themselves, not copies.
    for (cSliderGUI** group : {sunColor, mieColor, rayleighColor, fogColor, carShadowColor,
                               carFresnelColor, effectShadowColor})
        for (int i = 0; i < 3; ++i)
            group[i] = nullptr;
    for (cSliderGUI*& one : testParam)
        one = nullptr;
    updateButton = nullptr;
    enableDOF = nullptr;
}

// Fills the sliders from the shaders and the renderer, overwriting any drag not yet written out.
// Each block needs both its source and its controls, so the call is harmless before initialize()
// and with pages left out.
void cShaderParamEditor::setParamToUI()
{
    if (courseShader && distanceScale) {
        distanceScale->setValue(courseShader->getDistanceScale());
        _sSerial::_sVector3d v;
        courseShader->getSunColor(v);
        show3(sunColor, v);
        courseShader->getMieColor(v);
        show3(mieColor, v);
        courseShader->getRayleighColor(v);
        show3(rayleighColor, v);
        wetUVScale->setValue(courseShader->getWetUVScaleFactor());
    }
    if (carShader && fogDistanceScale) {
        _sSerial::_sVector3d v;
        carShader->getFogColor(v);
        show3(fogColor, v);
        fogDistanceScale->setValue(carShader->getFogScale());
        carShader->getFresnelScale(v);
        show3(carFresnelColor, v);
        carShader->getShadowScale(v);
        show3(carShadowColor, v);
    }
    // The color is read through a static function; the pointer only tells whether an effect shader
    // was given.
    if (effectShader && effectShadowColor[0]) {
        _sSerial::_sVector3d v;
        cEffectShader::getShadowColor(v);
        show3(effectShadowColor, v);
    }
    // The renderer is looked up on each call, and without one the depth of field controls keep
    // their values.
    if (const cRenderer* renderer = cRenderer::_pInstance; renderer && enableDOF) {
        enableDOF->setCheck(renderer->isEnableDOF());
        dofDepthScale->setValue(renderer->getDOFDepthScale());
        dofDepthBias->setValue(renderer->getDOFDepthBias());
        dofBlurOffset->setValue(renderer->getDOFBlurOffset());
    }
    if (carShader && testParam[0]) {
        const _sSerial::_sVector4d& p = carShader->getTestParam();
        testParam[0]->setValue(p.x);
        testParam[1]->setValue(p.y);
        testParam[2]->setValue(p.z);
        testParam[3]->setValue(p.w);
    }
}

// Sets the direction update() works in and locks or frees the sliders to match. The car's shadow
// and fresnel sliders are left out on purpose of that match: update() writes them in both modes,
// so they stay draggable.
void cShaderParamEditor::setEnableEditApplicationParams(bool edit)
{
    editApplicationParams = edit;
    if (distanceScale)
        distanceScale->setEnableDragging(edit);
    if (wetUVScale)
        wetUVScale->setEnableDragging(edit);
    drag3(sunColor, edit);
    drag3(mieColor, edit);
    drag3(rayleighColor, edit);
    drag3(fogColor, edit);
    if (fogDistanceScale)
        fogDistanceScale->setEnableDragging(edit);
    drag3(effectShadowColor, edit);
}

bool cShaderParamEditor::isOnReleasedUpdate() const
{
    return updateButton && updateButton->isOnReleased();
}

// Kept apart from writeToShaders() because update() needs these two alone while editing is off.
void cShaderParamEditor::writeCarScales()
{
    if (!carShader || !carShadowColor[0])
        return;
    carShader->setFresnelScale(read3(carFresnelColor));
    carShader->setShadowScale(read3(carShadowColor));
}

// The reverse of setParamToUI() for the shader pages. One slider is tested per page, which stands
// for all of that page's sliders.
void cShaderParamEditor::writeToShaders()
{
    if (courseShader && distanceScale) {
        courseShader->setDistanceScale(distanceScale->getValue());
        courseShader->setSunColor(read3(sunColor));
        courseShader->setMieColor(read3(mieColor));
        courseShader->setRayleighColor(read3(rayleighColor));
        courseShader->setWetUVScaleFactor(wetUVScale->getValue());
    }
    if (carShader && fogDistanceScale) {
        carShader->setFogScale(fogDistanceScale->getValue());
        carShader->setFogColor(read3(fogColor));
        writeCarScales();
    }
    if (effectShader && effectShadowColor[0])
        cEffectShader::setShadowColor(read3(effectShadowColor));
}

void cShaderParamEditor::writeRenderer()
{
    cRenderer* renderer = cRenderer::_pInstance;
    if (!renderer || !enableDOF)
        return;
    renderer->setEnableDOF(enableDOF->isChecked());
    renderer->setDOFDepthScale(dofDepthScale->getValue());
    renderer->setDOFDepthBias(dofDepthBias->getValue());
    renderer->setDOFBlurOffset(dofBlurOffset->getValue());
}

// While hidden it does nothing, so the sliders of a closed editor do not override the shaders or
// the renderer.
void cShaderParamEditor::update()
{
    if (!visible || !root)
        return;
    // Input is handled first, so a drag made in this frame is written out in the same frame.
    root->update();
    if (editApplicationParams) {
        writeToShaders();
    } else {
        // Must run before setParamToUI() below, which reloads these sliders from the shader and
        // would undo a drag just made.
        writeCarScales();
        // The application's values show everywhere but in the depth of field, which stays the
        // developer's.
        const bool dof = enableDOF->isChecked();
        // The values are held across setParamToUI() because the renderer learns of them only in
        // writeRenderer() at the end. If it holds 10 and the slider was just dragged to 20, the
        // reload shows 10, the restore brings back 20, and 20 is written.
        const float scale = dofDepthScale->getValue();
        const float bias = dofDepthBias->getValue();
        const float blur = dofBlurOffset->getValue();
        setParamToUI();
        enableDOF->setCheck(dof);
        dofDepthScale->setValue(scale);
        dofDepthBias->setValue(bias);
        dofBlurOffset->setValue(blur);
    }
    writeRenderer();
    if (carShader)
        carShader->setTestParam({testParam[0]->getValue(), testParam[1]->getValue(),
                                 testParam[2]->getValue(), testParam[3]->getValue()});
}

void cShaderParamEditor::draw(_sSceneManager* manager)
{
    if (!visible || !root)
        return;
    root->draw(manager);
    if (messageFrames <= 0)
        return;
    // Counts drawn frames, including those where the blink hides the text, so blinking does not
    // lengthen the message; while the editor is hidden the count stands still.
    --messageFrames;
    // One bit of the system counter switches the text, giving equal spans on and off.
    if ((_sSystem::ulCount & kBLINK_BIT) == 0)
        return;
    float x = 0.0f;
    float y = 0.0f;
    // The position is asked for at each draw, so the message follows the tab control.
    tab->getScreenPosition(x, y);
    cGUIControl::drawText(cGUIControl::truncatePosition(x) + kMESSAGE_DX,
                          cGUIControl::truncatePosition(y) + kMESSAGE_DY, messageColor, message);
}

void cShaderParamEditor::putMessage(_sFix::FIX_COLOR_TYPE colour, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    putMessageDirectly(colour, format, args);
    va_end(args);
}

// Formats at once into the member buffer, cutting text that is too long, so the arguments need to
// live only for the call. A new message replaces the current one and restarts its time. The
// argument list is used up here, and the caller still has to end it.
void cShaderParamEditor::putMessageDirectly(_sFix::FIX_COLOR_TYPE colour, const char* format,
                                            va_list args)
{
    if (!format)
        format = "";
    std::vsnprintf(message, sizeof message, format, args);
    messageColor = colour;
    messageFrames = kMESSAGE_FRAMES;
}
