#pragma once
// The course backdrop of the viewer and test tools: one course, or the built-in default test
// course, for a chosen course, direction, weather and time of day; a base position and rotation
// for the tool's subject; the renderer's shader settings matched to the course, with a choice of
// automatic blending or the blender's begin or end setting; and a panel of controls that the
// viewer shows itself or hands to a tool (grabBaseUI). Main thread only.
#include <cstdint>

#include "engine/scene/math/sVector3d.h"

class cButtonGUI;
class cCheckBoxGUI;
class cCourse;
class cCourseData;
class cCourseModel;
class cCourseObject;
class cGUIControl;
class cRadioButtonGUI;
class cSliderGUI;
struct cCourseModelSet;

class cSimpleCourseViewer
{
public:
    // The default test course's folders, "<time>_<weather>" below this.
    static constexpr const char* kDEFAULT_COURSE_FOLDER = "./data/TEST/VIEWER/COURSE/%s_%s";
    // Where the default course puts the subject.
    static constexpr float kDEFAULT_BASE_X = 2122.0f;
    static constexpr float kDEFAULT_BASE_Y = 1290.0f;
    static constexpr float kDEFAULT_BASE_Z = 2321.0f;
    // A real course's start slot 0 raised by this much.
    static constexpr float kSTART_RAISE = 0.2f;
    // The two projective shadow-map passes whose clear colour carries the light intensity.
    static constexpr uint32_t kSHADOW_MANAGERS[2] = {18, 19};
    static constexpr const char* kSELECTOR_SECTION = "Selector";
    enum : int32_t { SHADER_AUTO = 0, SHADER_BEGIN = 1, SHADER_END = 2 };

    cCourse* loadedCourse = nullptr;
    _sSerial::_sVector3d basePosition = _sSerial::_sVector3d::zero;
    _sSerial::_sVector3d baseRotation = _sSerial::_sVector3d::zero;
    cCourseData* defaultCourseData = nullptr;
    cCourseObject* defaultCourseObject = nullptr;
    cCourseModel* ownCourseModel = nullptr;
    const cCourseData* currentCourseData = nullptr;
    int32_t time = 0;    // 0 day, 1 night
    int32_t weather = 0; // 0 fine, 1 rain
    cGUIControl* root = nullptr;
    cRadioButtonGUI* courseRadio = nullptr;
    cRadioButtonGUI* directionRadio = nullptr;
    cRadioButtonGUI* weatherRadio = nullptr;
    cRadioButtonGUI* timeRadio = nullptr;
    cButtonGUI* loadButton = nullptr;
    cSliderGUI* lightIntensitySlider = nullptr;
    cRadioButtonGUI* shaderSettingRadio = nullptr;
    cCheckBoxGUI* showCourseCheck = nullptr;
    bool ownsPanel = false;
    bool courseLoadedThisFrame = false;
    int32_t courseIndex = -1;
    bool shaderSettingEnabled = true;
    // The intensity the last update wrote into the shadow passes' green.
    int32_t lightIntensity = 255;

    cSimpleCourseViewer() = default;
    ~cSimpleCourseViewer();
    cSimpleCourseViewer(const cSimpleCourseViewer&) = delete;
    cSimpleCourseViewer& operator=(const cSimpleCourseViewer&) = delete;

    // The panel first when withPanel; then the default course record, filled.
    void initialize(bool withPanel);
    void initializeUI();
    // Hands the panel over: the viewer no longer updates, draws or destroys it.
    cGUIControl* grabBaseUI();
    // -1 the default test course, the "Selector" record its backdrop, any other database index
    // a real course. False, and nothing changes, for an index that is neither -1 nor a record.
    bool loadCourse(long index, long direction, long weatherValue, long timeValue);
    void update();
    void draw();
    void destroy();

    const _sSerial::_sVector3d& getBasePosition() const { return basePosition; }
    const _sSerial::_sVector3d& getBaseRotation() const { return baseRotation; }
    cCourse* getCurrentCourse() const { return loadedCourse; }
    cCourseModel* getCurrentCourseModel() const;
    const cCourseModelSet* getCurrentModelInfo() const;
    int32_t getTime() const { return time; }
    int32_t getWeather() const { return weather; }
    int32_t getCourseIndex() const { return courseIndex; }
    bool isOnLoadCourse() const { return courseLoadedThisFrame; }
    void loadShaderSetting(const cCourseModelSet* info);
    void setEnableShaderSetting(bool enable);
    void onChangeShaderSetting();

    static void getDefaultCourseData(cCourseData* record);
    // The course code of a load: direction in bits 28-31, weather 24-27, time 20-23, the course
    // type's low four bits in 16-19 and the index's low byte in 0-7.
    static uint32_t courseCode(long direction, long weatherValue, long timeValue,
                               int32_t courseType, long index);

private:
    void releaseCourse();
    void setShaderItems(bool enabled);
};
