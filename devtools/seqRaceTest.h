#pragma once
// The race test: a real race of the game on a course the developer picks (the simple course
// select as the tool's child), the player's car driven from the cabinet controls (or along the
// course trace when the view button is held at the choice), an optional parked car on the path
// (Control held at the choice), and the whole race presentation. Over the running race: the view
// button toggles the in-car view with mirror and the chase view (200 ms blends, none begun during
// one), car and parts changes rebuild the cars where they stand, keys for lights, sun, focus and
// sepia, the shader blender editor (F5) with a course-light page and a misc page, and the car
// panel (F4). The exit key ends it in every state, loading included.
//
// States: 1 the course select runs; 2 the course loads; 3 the race runs.
#include <cstdint>

#include "app/cSequence.h"
#include "engine/scene/math/sVector3d.h"

class cActor;
class cButtonGUI;
class cCarShader;
class cCheckBoxGUI;
class cCourseLight;
class cCourseShader;
class cEffectShader;
class cGUIControl;
class cGameSession;
class cListBoxGUI;
class cPathPointCar;
class cRace;
class cRadioButtonGUI;
class cShaderParamBlenderEditor;
class cSimpleCarSelector;
class cSliderGUI;
class cStaticGUI;
struct cCarState;
struct cCrsColliResult;

class seqRaceTest : public cSequence
{
public:
    enum : int32_t { STATE_SELECT = 1, STATE_LOADING = 2, STATE_RUNNING = 3 };
    static constexpr int32_t kBLEND_MS = 200;
    static constexpr long kGAME_PACK_MODE = 6;
    static constexpr uint32_t kCHARA_ID = 0xFEFFFFFF;
    static constexpr float kPI = 3.1415927f;
    static constexpr float kFOCUS_RADIUS = 3.5f;
    static constexpr float kVIEWER_HEIGHT = 30.0f;
    static constexpr float kDEGREES_TO_RADIANS = 0.017453292f;
    static constexpr float kRADIANS_TO_DEGREES = 57.29578f;
    // Development keyboard (port 1) masks.
    static constexpr uint32_t kKEY_CTRL = 0x80;
    static constexpr uint32_t kKEY_C = 0x100000;
    static constexpr uint32_t kKEY_F4 = 0x8000000;
    static constexpr uint32_t kKEY_F5 = 0x10000000;
    // Keyboard letters, X11 key symbols.
    static constexpr unsigned long kXK_B = 0x42, kXK_F = 0x46, kXK_H = 0x48, kXK_I = 0x49;
    static constexpr unsigned long kXK_S = 0x53, kXK_T = 0x54, kXK_V = 0x56, kXK_W = 0x57;
    // Stretch combiner bit of the sepia look.
    static constexpr uint32_t kSEPIA = 0x20;
    static constexpr const char* kNO_CLASS = "?";
    static constexpr const char* kNO_WALL = "----------";

    long onboardSlot = -1;
    long backViewSlot = -1;
    long viewerSlot = -1;
    long orbitSlot = -1;
    uint32_t viewToggle = 0;
    cRace* race = nullptr; // the session's
    cActor* player = nullptr;
    cActor* parked = nullptr;
    bool physicsCar = false;
    cPathPointCar* parkedCar = nullptr; // the parked actor's
    bool texturesCombined = false;
    // The race's shared specular map waits for the car models to load.
    bool sameSpecularPending = false;
    // The exit key came while the course loaded: the tool ends once the course is made.
    bool leaving = false;
    // The session the tool made, and the one it stood in for (given back at exit).
    cGameSession* session = nullptr;
    cGameSession* previousSession = nullptr;
    // The normalised view of the current camera, this frame.
    _sSerial::_sVector3d viewDirection = {0.0f, 0.0f, 1.0f};
    // The collision read-out of the last drawn frame: five road results, four walls.
    char roadText[5][64] = {};
    char wallText[4][64] = {};

    // Panels (built once the course has loaded).
    cShaderParamBlenderEditor* blenderEditor = nullptr;
    cGUIControl* carPanel = nullptr;
    cSimpleCarSelector* carSelector = nullptr;
    cCarShader* carShader = nullptr;
    cCourseShader* courseShader = nullptr;
    cEffectShader* effectShader = nullptr;
    cListBoxGUI* lightList = nullptr;
    cButtonGUI* addButton = nullptr;
    cButtonGUI* saveButton = nullptr;
    cButtonGUI* loadButton = nullptr;
    cButtonGUI* removeButton = nullptr;
    cSliderGUI* illuminanceSlider = nullptr;
    cSliderGUI* directionSlider = nullptr;
    cCheckBoxGUI* showVector = nullptr;
    cSliderGUI* pathOffsetSlider = nullptr;
    cRadioButtonGUI* visibleShape = nullptr;
    cStaticGUI* sunVector[3] = {nullptr, nullptr, nullptr};
    cRadioButtonGUI* cameraRadio = nullptr;
    cCheckBoxGUI* tracePosition = nullptr;
    cCheckBoxGUI* traceRotation = nullptr;
    cCheckBoxGUI* viewCollision = nullptr;
    cSliderGUI* fovSlider = nullptr;
    cCheckBoxGUI* brakeRotor = nullptr;
    cSliderGUI* brakeSliders[4] = {nullptr, nullptr, nullptr, nullptr}; // FL, FR, RL, RR
    cCheckBoxGUI* coneLight = nullptr;
    cCheckBoxGUI* lightGlare = nullptr;
    cRadioButtonGUI* auraRank = nullptr;

    seqRaceTest() = default;
    ~seqRaceTest() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onUpdate(void* arg) override;
    void onDraw(void* arg) override;
    void onExit(void* arg) override;
    void childTerminationHandler(long childSlot, long childResult) override;
    void makeName() override;

    void createResource(uint32_t courseCode);
    void reloadActor(long index, cActor* actor);
    void reloadVeloEffectBox();
    void setViewerCamera();
    // One collision result as text, in one of two program-wide buffers (see the .cpp).
    static const char* makeColliAttrString(const cCrsColliResult* result, bool wallOnly);

    // Panels (RaceTestPanels.cpp).
    void initializeUI();
    void updateUI();
    void setParamToUI();
    void registCourseLightToUI();
    void destroyUI();
    // The course-light keys of onUpdate: V aims, W and S move the selected light.
    void aimSelectedLight();
    void moveSelectedLight(int32_t step);

    // The course code's time of day (1 night) and weather (1 wet).
    bool isNight() const;
    bool isWet() const;
    // The course's lights, or null.
    cCourseLight* courseLight() const;
    // The camera the panel's "CAMERA_RADIO" names (the viewer camera when none).
    long chosenCameraSlot() const;
    // The next path point of the n-point path from p, stepping by step, that has no light; p
    // itself when none is free or n < 2.
    static uint32_t nextFreePathPoint(const cCourseLight& lights, uint32_t p, int32_t step, uint32_t n);
    // A path point plus an offset, wrapped into 0..n-1.
    static float wrapPathPoint(float point, uint32_t n);
    // The yaw to give back to a rebuilt car: its own, turned by pi only when its controller
    // keeps its heading reversed from the car state's.
    static float reloadYaw(const cCarState& state, const cActor& actor);

private:
    void updateLightEditor();
    void tickLoading();
    void tickRunning();
    void changeCar();
    void changeParts();
    void takeDown();
};
