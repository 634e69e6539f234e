#pragma once
// A tabbed panel of sliders with which the developer edits the course, car and effect shader
// groups' parameters and the renderer's depth of field live. In its normal mode it writes the
// sliders into the shaders every frame; with the application's parameters not edited (a blender
// drives them) it shows the shaders' values and leaves the developer only the car's shadow and
// fresnel scales, the depth of field and the test parameters. A short status message blinks
// under the tab control. Tools add pages of their own to the tab control (getTabUI).
#include <cstdarg>
#include <cstdint>

#include "engine/render/sFix.h"

class cButtonGUI;
class cCarShader;
class cCheckBoxGUI;
class cCourseShader;
class cEffectShader;
class cGUIControl;
class cSliderGUI;
class cTabGUI;
class _sSceneManager;

class cShaderParamEditor
{
public:
    enum : int32_t {
        kMESSAGE_SIZE = 256,
        kMESSAGE_FRAMES = 180,
    };
    // The message shows in frames whose counter has this bit set.
    static constexpr uint32_t kBLINK_BIT = 0x10;

    cGUIControl* root = nullptr;
    cTabGUI* tab = nullptr;
    // COURSE
    cSliderGUI* distanceScale = nullptr;
    cSliderGUI* sunColor[3] = {};
    cSliderGUI* mieColor[3] = {};
    cSliderGUI* rayleighColor[3] = {};
    cSliderGUI* wetUVScale = nullptr;
    // CAR
    cSliderGUI* fogColor[3] = {};
    cSliderGUI* fogDistanceScale = nullptr;
    cButtonGUI* updateButton = nullptr;
    cSliderGUI* carShadowColor[3] = {};
    cSliderGUI* carFresnelColor[3] = {};
    // EFFECT
    cSliderGUI* effectShadowColor[3] = {};
    // POST_EFFECT
    cCheckBoxGUI* enableDOF = nullptr;
    cSliderGUI* dofDepthScale = nullptr;
    cSliderGUI* dofDepthBias = nullptr;
    cSliderGUI* dofBlurOffset = nullptr;
    cSliderGUI* testParam[4] = {};

    cCourseShader* courseShader = nullptr;
    cCarShader* carShader = nullptr;
    cEffectShader* effectShader = nullptr;
    bool visible = true;
    char message[kMESSAGE_SIZE] = {};
    int32_t messageFrames = 0;
    _sFix::FIX_COLOR_TYPE messageColor = _sFix::FIX_COLOR_WHITE;
    bool editApplicationParams = true;

    cShaderParamEditor() = default;
    virtual ~cShaderParamEditor();
    cShaderParamEditor(const cShaderParamEditor&) = delete;
    cShaderParamEditor& operator=(const cShaderParamEditor&) = delete;

    virtual void initialize(cCarShader* car, cCourseShader* course, cEffectShader* effect);
    virtual void destroy();
    virtual void update();
    virtual void draw(_sSceneManager* manager);

    void setParamToUI();
    void setEnableEditApplicationParams(bool edit);
    bool isEnableEditApplicationParams() const { return editApplicationParams; }
    bool isOnReleasedUpdate() const;
    cTabGUI* getTabUI() const { return tab; }
    void setEnableVisible(bool show) { visible = show; }
    bool isVisible() const { return visible; }
    // Shown for 180 frames; a longer text is cut at 255 bytes.
    void putMessage(_sFix::FIX_COLOR_TYPE colour, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
    void putMessageDirectly(_sFix::FIX_COLOR_TYPE colour, const char* format, va_list args)
        __attribute__((format(printf, 3, 0)));

private:
    void writeToShaders();
    void writeCarScales();
    void writeRenderer();
};
