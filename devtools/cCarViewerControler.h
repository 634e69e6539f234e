#pragma once
// The car viewer's control panel: a tab of five pages (suspension, muffler, lights, body colour,
// misc) whose sliders, buttons, boxes and colour radio the viewer reads every frame and applies
// to its car model and car state. Built for one car from its database record; destroyed and
// built again for another car.
#include <cstdint>

class cButtonGUI;
class cCarData;
class cCheckBoxGUI;
class cGUIControl;
class cRadioButtonGUI;
class cSliderGUI;
class cTabGUI;
class _sSceneManager;

class cCarViewerControler
{
public:
    static constexpr float kDEG_TO_RAD = 0.017453292f;
    static constexpr float kSLIDER_W = 384.0f;
    static constexpr float kSLIDER_H = 6.0f;
    // The car record's parameters holding the four suspension strokes (front max, front min,
    // rear max, rear min).
    static constexpr int kSTROKE_PARAMETER = 10;

    cGUIControl* root = nullptr;
    cTabGUI* tab = nullptr;
    cGUIControl* suspensionPage = nullptr;
    cSliderGUI* strokeFrontMax = nullptr;
    cSliderGUI* strokeFrontMin = nullptr;
    cSliderGUI* strokeRearMax = nullptr;
    cSliderGUI* strokeRearMin = nullptr;
    cSliderGUI* carRotX = nullptr;
    cSliderGUI* carRotZ = nullptr;
    cSliderGUI* cornerStroke[4] = {};
    cButtonGUI* resetButton = nullptr;
    cCheckBoxGUI* rotateTire = nullptr;
    cGUIControl* mufflerPage = nullptr;
    cSliderGUI* muffler[12] = {}; // translate xyz, rotation xyz, locator translate, locator rotation
    cCheckBoxGUI* mufLocEdit = nullptr;
    cCheckBoxGUI* mufLocCheck = nullptr;
    cGUIControl* lightPage = nullptr;
    cButtonGUI* lightButton = nullptr;
    cButtonGUI* brakeButton = nullptr;
    cSliderGUI* brakeRotor = nullptr;
    cGUIControl* colorPage = nullptr;
    cRadioButtonGUI* colorRadio = nullptr;
    bool lightOn = false;
    bool brakeOn = false;
    float carStrokes[4] = {};
    cGUIControl* miscPage = nullptr;
    cSliderGUI* steering = nullptr;
    cCheckBoxGUI* stickerFront = nullptr;
    cCheckBoxGUI* stickerSide = nullptr;
    cCheckBoxGUI* stickerRear = nullptr;

    cCarViewerControler() = default;
    virtual ~cCarViewerControler();
    cCarViewerControler(const cCarViewerControler&) = delete;
    cCarViewerControler& operator=(const cCarViewerControler&) = delete;

    // A null car gives the panel with zero strokes and no colours. A car without colours gets
    // no radio item, and the colour read is 0.
    virtual void initialize(const cCarData* car);
    virtual void destroy();
    virtual void update();
    virtual void draw(_sSceneManager* manager);

    void setEnableVisible(bool visible);
    bool isVisible() const;

    float getSusStroke_FrontMax() const;
    float getSusStroke_FrontMin() const;
    float getSusStroke_RearMax() const;
    float getSusStroke_RearMin() const;
    // 0 FL, 1 FR, 2 RL, 3 RR; 0 for any other index.
    float getSusStrokeValue(unsigned long i) const;
    float getCarRotX() const;
    float getCarRotZ() const;
    void getMufflerTRSOffset(float out[3]) const;
    void getMufflerROTOffset(float out[3]) const;
    void getMufflerLocTRSOffset(float out[3]) const;
    void getMufflerLocROTOffset(float out[3]) const;
    bool isEnableRotateTire() const;
    bool isEnableMufLocCheck() const;
    bool isEnableMufLocEdit() const;
    bool isEnableStickerFront() const;
    bool isEnableStickerSide() const;
    bool isEnableStickerRear() const;
    float getBrakeRotorValue() const;
    float getSteerValue() const;
    uint32_t getMaterialColorID() const;

private:
    void buildSuspension(const float strokes[4]);
    void buildMuffler();
    void buildLight();
    void buildColor(const cCarData* car);
    void buildMisc();
    void readMuffler(int first, float scale, float out[3]) const;
};
