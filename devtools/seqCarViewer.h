#pragma once
// The car viewer: one car of the car database on a test course, without physics. The developer
// equips parts and parts sets from an on-screen menu (rebuilding the car in its colour), bends
// the suspension and tilts the body, steers, spins wheels and brake rotors, switches lamps,
// paints, hides stickers, places the muffler, switches between six cameras, drives the car round
// the course, loads another course and edits and saves its shader settings ("Selector" only).
// Runs as the car viewer manager's child and ends itself on the cabinet's exit.
#include <cstdint>
#include <vector>

#include "app/cSequence.h"
#include "carmodel/spec/cCarSpec.h"
#include "carmodel/state/cCarState.h"
#include "devtools/DevList.h"
#include "devtools/cCarPartsEquip.h"

class cBackViewCamera;
class cButtonGUI;
class cCamera;
class cCarData;
class cCarModel;
class cCarViewerControler;
class cModelObject;
class cOrbitCamera;
class cRadioButtonGUI;
class cShaderParamEditor;
class cSimpleCourseViewer;
class cTextureCombiner;
class cUserTeamSticker;
class cViewerCamera;
struct cUserTeamStickerData;

// The heights the suspension is measured from: the car's and each tyre's when it was placed.
class cCarSusSetting
{
public:
    virtual ~cCarSusSetting() = default;
    float baseHeight = 0.0f;
    float wheelHeight[4] = {};
};

class seqCarViewer : public cSequence
{
public:
    enum : int32_t {
        CAMERA_BACK_VIEW = 0,
        CAMERA_VIEWER1 = 1,
        CAMERA_VIEWER2 = 2,
        CAMERA_VIEWER3 = 3,
        CAMERA_VIEWER4 = 4,
        CAMERA_ORBIT = 5,
        kCAMERAS = 6,
    };
    static constexpr float kFOCUS_RADIUS = 5.0f;
    static constexpr float kTURN_PER_FRAME = 0.001f;
    static constexpr float kTIRE_SPIN = 0.05f;
    static constexpr float kYAW_STEP = 0.04f;
    static constexpr float kMOVE_STEP = 0.1f;
    static constexpr float kLIFT_STEP = 0.05f;
    static constexpr int kMENU_ROW = 9;
    static constexpr uint8_t kSTICKER_CATEGORY = 0x88;
    static constexpr uint8_t kMUFFLER_CATEGORY = 0x7C;
    static constexpr uint16_t kMUFFLER_LOCATOR = 0xF815;
    static constexpr const char* kAXIS_MODEL = "./data/CAR/XYZ.efo";
    static constexpr const char* kSTICKER_FILE = "./sticker.txt";

    cCarState carState;
    cCarModel* carModel = nullptr;
    cModelObject* axisModels[2] = {};
    cCarSpec spec;
    cCarPartsEquip equip;
    long cameraSlots[kCAMERAS] = {-1, -1, -1, -1, -1, -1};
    cCarState* carStatePtr = nullptr;
    bool rotating = true;
    uint16_t carId = 0;
    uint32_t currentColor = 0;
    cShaderParamEditor* shaderEditor = nullptr;
    cCarViewerControler* controler = nullptr;
    cRadioButtonGUI* cameraRadio = nullptr;
    cButtonGUI* saveButton = nullptr;
    cSimpleCourseViewer* courseViewer = nullptr;
    cCarSusSetting* susSetting = nullptr;
    bool moving = false;
    cUserTeamStickerData* stickerData = nullptr;
    cUserTeamSticker* sticker = nullptr;
    cTextureCombiner* textureCombiner = nullptr;
    // The cameras made; each is the channel's once its slot is taken.
    cCamera* cameras[kCAMERAS] = {};
    // The suspension limits the viewer bends the car within (front max, front min, rear max,
    // rear min): the controller's sliders, kept here rather than written into the database.
    float strokeLimits[4] = {};
    // The wheel strokes of the last frame, front left to rear right.
    float wheelStroke[4] = {};
    // Car models built (the first and every rebuild).
    uint32_t buildCount = 0;

    explicit seqCarViewer(unsigned short car);
    ~seqCarViewer() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onUpdate(void* arg) override;
    void onDraw(void* arg) override;
    void makeName() override;

    void initializeUI(cSimpleCourseViewer* viewer);
    void updateUI();
    void onChangeCourseState(bool repaint, bool place);
    bool isModelExist(unsigned short id) const;
    void createUserTeamSticker();
    void destroyUserTeamSticker();
    void focusCar(cCarState* car, cViewerCamera* camera);

    // The steps of onTick and updateUI on their own.
    void equipCursorItem();
    void changePage(int step);
    void moveCursor(int step);
    // Writes the four shader settings of the course on show; false when any fails.
    bool saveShaderSetting();
    // Rx(r0) Ry(r1) Rz(r2) with the translation t, acting on column vectors: the muffler's
    // offset and its locator's edited matrix.
    static _sSerial::_sMatrix34 offsetMatrix(const float r[3], const float t[3]);
    // The index of the first course record named "Selector", or -1.
    static int32_t selectorCourseIndex();
    // 0 day dry, 1 day wet, 2 night dry, 3 night wet, from the course viewer.
    int32_t lightCondition() const;
    partsSelecter* currentPage() const;
    // The parts menu of the current page on the overlay, the cursor row only when shown.
    std::vector<DevListLine> menuLines(bool cursorShown) const;
    const cCarData* carRecord() const;

private:
    void createCameras();
    void destroyCameras();
    void buildPages();
    void rebuildCar();
    void paintAndLight();
    void applySuspension();
    void applyMuffler();
    void applyStickers();
    void updateMufflerPreview();
    void drawMenu() const;
    void placeSuspensionReference();
};
