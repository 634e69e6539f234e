#pragma once
// The car shop data check: the car picked on the panel, built through the shop's parts change
// manager on the "Selector" stand under a camera placed for the parts category looked at. It
// applies the panel's shop parts, tuning entries and body colours, prints every change's outcome,
// the car's attributes and the manager's three parts lists, and shows the chosen tuning entry's
// shop model in the renderer's parts window, turned, scaled and moved by the panel's sliders.
#include <cstdint>
#include <string>
#include <vector>

#include "app/cSequence.h"
#include "carmodel/spec/cCarSpec.h"
#include "carmodel/state/cCarState.h"
#include "engine/render/gl/sViewport.h"
#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sVector3d.h"

class cCamera;
class cCarData;
class cCarModel;
class cCarPartsChangeManager;
class cCarTuning;
class cCarPartsShopDataCheckControler;
class cCourseModel;
class cModelObject;
class cResourceList;
class cResourceStorage;
class cViewerCamera;
class _sCamera;

class seqCarShopDataCheck : public cSequence
{
public:
    struct sCameraPreset
    {
        _sSerial::_sVector3d interest;
        _sSerial::_sVector3d position;
        float pitch;
        float head;
    };
    static constexpr int kPRESETS = 17;
    static const sCameraPreset vCam[kPRESETS];
    static constexpr uint32_t kPARTS_MANAGER = 10;
    static constexpr uint16_t kNO_TUNING = 0xFF;
    // The parts camera's distance to its interest point, (0, 5, 10) to the origin.
    static constexpr float kPARTS_CAMERA_DISTANCE = 11.180339887f; // sqrt(125)

    int32_t timer = -1;
    uint16_t carId = 0;
    cCarSpec spec;
    cCarState carState;
    cCarModel* carModel = nullptr;
    cModelObject* tuningModel = nullptr;
    cResourceList* resourceList = nullptr;
    cResourceStorage* resourceStorage = nullptr;
    cCarPartsShopDataCheckControler* controller = nullptr;
    cCarPartsChangeManager* partsChangeManager = nullptr;
    cViewerCamera* viewerCamera = nullptr;
    cCamera* partsCamera = nullptr;
    long viewerCameraSlot = -1;
    long partsChannel = -1;
    long partsCameraSlot = -1;
    _sCamera* partsWindowCamera = nullptr;
    int32_t lastTab = 2;
    int32_t changeResult = 0;
    cCourseModel* courseModel = nullptr;
    // The tuning id whose shop model is loaded: a new one is loaded only when the choice changes.
    uint16_t loadedTuningId = kNO_TUNING;
    // What the tool changed on scene manager 10 and the renderer, given back on exit.
    _sCamera* savedPartsWindowCamera = nullptr;
    _sViewport savedPartsViewport{};

    seqCarShopDataCheck();
    ~seqCarShopDataCheck() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onUpdate(void* arg) override;
    void onDraw(void* arg) override;
    void onExit(void* arg) override;

    void onCreateCourse();
    void onUpdateCourse() {}
    void onDrawCourse();
    void createResourceList(unsigned short car);
    void reloadCar();

    // The overlay lines of a frame (cell column, row, text), all in colour 7; the prompt and the
    // change result's message only when prompt is set (three quarters of every 2048 ms).
    struct sTextLine
    {
        long x, y;
        std::string text;
    };
    std::vector<sTextLine> textLines(bool prompt) const;
    // The message of a parts change result, "" for 0 and unknown codes.
    static const char* changeResultText(int32_t code);
    // The debug lines 6 to 9 of an attribute word.
    static int32_t tachoId(uint32_t attributes);
    static bool isSixSpeed(uint32_t attributes) { return (attributes >> 11 & 1) != 0; }
    struct sDrive
    {
        int fourWd, fr, ff, mr;
    };
    static sDrive drive(uint32_t attributes);
    // The tuning model's placement: Rz(z) Ry(y) Rx(x) scaled by s, translated by R (tx, ty, 0).
    static _sSerial::_sMatrix34 placement(float rotXDeg, float rotYDeg, float rotZDeg, float scale,
                                          float tx, float ty);
    // The parts camera's field of view for a bounding radius: 2 atan(r / sqrt(125)).
    static float partsFov(float radius);
    // The tuning record of an id (category in the high byte, a and b in the nibbles of the low).
    static const cCarTuning* findTuning(const cCarData* car, uint16_t tuningId);

private:
    void takeCar(uint16_t car);
    void loadStorage();
    void applyTuning(uint16_t tuningId);
};
