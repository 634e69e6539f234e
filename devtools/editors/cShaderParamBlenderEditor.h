#pragma once
// Edits the race and demo shader parameter blenders of a course model through an embedded shader
// parameter editor with a "BLENDER" page: which blender, whether the automatic blend or its
// begin or end setting alone is shown, the begin and end points moved to the current path point,
// loop blending, and saving or loading both blenders with their begin and end settings under the
// file names of the course's model information. Main thread only.
#include <cstdarg>
#include <cstdint>

#include "engine/render/sFix.h"

class cButtonGUI;
class cCarShader;
class cCheckBoxGUI;
class cCourseShader;
class cEffectShader;
class cGUIControl;
class cRadioButtonGUI;
class cShaderParamBlender;
class cShaderParamEditor;
class cStaticGUI;
class cTabGUI;
class _sSceneManager;
struct cCourseModelSet;

class cShaderParamBlenderEditor
{
public:
    enum SUB_TARGET_ID : int32_t { SUB_TARGET_NONE = 0, SUB_TARGET_BEGIN = 1, SUB_TARGET_END = 2 };
    enum : int32_t { TARGET_RACE = 0, TARGET_DEMO = 1 };
    typedef int32_t COURSE_TIME; // 0 day, 1 night

    cShaderParamEditor* editor = nullptr;
    cGUIControl* page = nullptr;
    cRadioButtonGUI* subTargetRadio = nullptr;
    cButtonGUI* currentToBegin = nullptr;
    cButtonGUI* currentToEnd = nullptr;
    cStaticGUI* beginPointLabel = nullptr;
    cStaticGUI* endPointLabel = nullptr;
    cStaticGUI* currentPointLabel = nullptr;
    cCheckBoxGUI* loopBlend = nullptr;
    cButtonGUI* saveButton = nullptr;
    cButtonGUI* loadButton = nullptr;
    cRadioButtonGUI* targetRadio = nullptr;
    bool carParamsUpdated = false;
    bool blenderEnabled = true;
    bool targetChanged = false;

    cShaderParamBlenderEditor() = default;
    virtual ~cShaderParamBlenderEditor();
    cShaderParamBlenderEditor(const cShaderParamBlenderEditor&) = delete;
    cShaderParamBlenderEditor& operator=(const cShaderParamBlenderEditor&) = delete;

    virtual void initialize(cCarShader* car, cCourseShader* course, cEffectShader* effect);
    virtual void destroy();
    virtual void update(cShaderParamBlender* race, cShaderParamBlender* demo,
                        unsigned long pathPoint, COURSE_TIME time, const cCourseModelSet* info);
    virtual void draw(_sSceneManager* manager);

    int32_t getTarget() const;
    bool isOnChangeTarget() const { return targetChanged; }
    bool isEnableShaderParamBlender() const;
    bool isUpdatedCarShaderParam(bool clear);
    cTabGUI* getTabUI() const;
    bool isVisible() const;
    void setEnableVisible(bool show);
    void putMessage(_sFix::FIX_COLOR_TYPE colour, const char* format, ...)
        __attribute__((format(printf, 3, 4)));

    void setApplicationParamToControl(const cShaderParamBlender* blender, unsigned long pathPoint);
    void setSubTarget(cShaderParamBlender* blender, SUB_TARGET_ID sub, COURSE_TIME time);
    void setCurrentToBlender(cShaderParamBlender* blender, SUB_TARGET_ID sub);

    // A setting file name the editor will write or read: relative, without "..".
    static bool isSafeName(const char* name);

private:
    SUB_TARGET_ID subTarget() const;
    // Steps 9 and 10 of the frame: both blenders with their settings.
    void save(cShaderParamBlender* race, cShaderParamBlender* demo, const cCourseModelSet& info);
    void load(cShaderParamBlender* race, cShaderParamBlender* demo, const cCourseModelSet& info);
    // One blender's six setting files from its block's first slot; false at the first failure
    // to write (all six are attempted).
    bool saveSettings(cShaderParamBlender* blender, const cCourseModelSet& info, int32_t block);
    bool loadSettings(cShaderParamBlender* blender, const cCourseModelSet& info, int32_t block);
};
