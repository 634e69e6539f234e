#pragma once
// A panel of sliders, toggled with F4, with which the developer tunes the race cameras while
// driving: the clip distances of the current camera and the placement of the on-board and
// back-view cameras of the current channel. While active, each frame writes the sliders the
// mouse moved into the cameras and reads every value back, so the sliders show the values in
// force; Page Up and Page Down nudge the parameter of the focused slider. Main thread only.
#include <cstdint>

class cBackViewCamera;
class cCamera;
class cGUIControl;
class cOnboardCamera;
class cSliderGUI;

class cCameraEdit
{
public:
    enum : int32_t { kPARAMETERS = 13 };
    // Port 1 keys.
    static constexpr uint32_t kKEY_F4 = 0x8000000;
    static constexpr uint32_t kKEY_CTRL = 0x80;
    static constexpr uint32_t kKEY_PAGE_UP = 0x4000;
    static constexpr uint32_t kKEY_PAGE_DOWN = 0x8000;
    static constexpr uint32_t kKEY_HOME = 0x10000;
    static constexpr uint32_t kKEY_END = 0x20000;
    static constexpr uint32_t kKEY_INSERT = 0x1000;
    static constexpr float kFINE_STEP = 0.01f;
    static constexpr float kSTEP = 0.05f;
    static constexpr float kDEGREES_TO_RADIANS = 0.017453292f;
    static constexpr float kRADIANS_TO_DEGREES = 57.29578f;

    // The cameras the sliders edit, looked up through the camera interface each frame.
    struct Cameras
    {
        cCamera* current = nullptr;
        cOnboardCamera* onboard = nullptr;
        cBackViewCamera* backView = nullptr;
    };

    int32_t onboardSlot = -1;
    int32_t backViewSlot = -1;
    int32_t selected = 0;
    bool active = false;
    cGUIControl* root = nullptr;
    cSliderGUI* sliders[kPARAMETERS] = {};

    cCameraEdit() = default;
    ~cCameraEdit();
    cCameraEdit(const cCameraEdit&) = delete;
    cCameraEdit& operator=(const cCameraEdit&) = delete;

    void initializeGUI();
    void refleshGUI();
    void updateGUI();
    void tick();
    void draw();
    void drawGUI();
    void finalizeGUI();

    // Truncation toward zero to one decimal; huge and non-finite values pass unchanged.
    static float ValuePack(float value);
    // The current channel's cameras; false when one of the three is missing.
    bool findCameras(Cameras& cameras) const;
    // The step this frame from Ctrl, Page Up and Page Down.
    static float keyStep();
};
