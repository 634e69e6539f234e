#pragma once
// The car snapshot maker: one car on the "Selector" stand under a free viewer camera; on keys it
// queues batches (every car with its default parts, every rival's car, four views of every car,
// every car in the parts of parts maker 3) that rebuild the car, set the background, place the
// camera and have the renderer save the frame as "<base>_<c>.dds", with the parts shown in
// "<base>_<c>.txt". One command runs a frame, so each picture shows the car the previous command
// built. Camera set-ups live in five slots and five camera-state files.
#include <cstdint>
#include <string>

#include "app/cCommandQueue.h"
#include "app/cSequence.h"
#include "carmodel/spec/cCarSpec.h"
#include "devtools/SnapshotBatch.h"
#include "devtools/SnapshotFiles.h"
#include "engine/scene/math/sColor8.h"

class cButtonGUI;
class cCamera;
class cCarModel;
struct cCarState;
class cCheckBoxGUI;
class cCourseModel;
class cGUIControl;
class cNumberPlateTexture;
class cRadioButtonGUI;
class cTabGUI;
class cViewerCamera;

class seqSnapshotCar : public cSequence
{
public:
    static constexpr uint32_t kSCENE_MANAGER_FRAME = 12;
    static constexpr float kCAR_RADIUS = 3.5f;
    // The plain plate "USE DUMMY NUMBER PLATE" shows: black, slightly translucent.
    static constexpr uint32_t kDUMMY_PLATE_COLOR = 0xE6000000u;

    cCourseModel* courseModel = nullptr;
    cCarSpec* spec = nullptr;
    cCarState* carState = nullptr;
    cCarModel* carModel = nullptr;
    cNumberPlateTexture* plateTexture = nullptr;
    cViewerCamera* viewerCamera = nullptr;
    cCamera* secondCamera = nullptr;
    long viewerCameraSlot = -1;
    long secondCameraSlot = -1;
    int32_t timer = -1;
    _sSerial::_sColor8 savedBackground{0xFF000000u};
    bool savedClear = false;
    std::string baseName;
    snapshot::sCameraSlot cameraSlots[5] = {};
    uint16_t partsMaker = 0;
    snapshot::PartsMap partsMap;
    cGUIControl* root = nullptr;
    cCheckBoxGUI* showStaticShadow = nullptr;
    cCheckBoxGUI* useDummyPlate = nullptr;
    cCheckBoxGUI* showDriver = nullptr;
    cButtonGUI* saveButton = nullptr;
    cButtonGUI* loadButton = nullptr;
    cRadioButtonGUI* slotSelector = nullptr;
    cCommandQueue* commandQueue = nullptr;
    // A batch's commands not yet in the queue: fed as room frees, so none is lost.
    snapshot::cSnapshotBatch batch;

    seqSnapshotCar();
    ~seqSnapshotCar() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onUpdate(void* arg) override;
    void onDraw(void* arg) override;
    void onExit(void* arg) override;

    // The oldest command run and removed; false when none waits.
    bool processCommand();
    void onSetBGColor(unsigned long colour);
    void onCreateDefaultCarModel(unsigned short carId, unsigned long colour);
    void onCreateRivalCarModel(long rival);
    void onCreatePartsEquipedCarModel(unsigned short carId, unsigned long colourAndVariant);
    void onCreatePartsMap(unsigned short carId, unsigned short maker);
    void onSnapShot(unsigned char c);
    void onDumpPartsMap(unsigned char c, unsigned long unused = 0);
    void onSaveCameraState(unsigned long cameraSlot);
    void onLoadCameraState(unsigned long cameraSlot);
    bool serializeCamera(const char* path) const;
    bool deserializeCamera(const char* path);
    void focusCar(cCarState* car, cViewerCamera* camera);

    // True while commands wait in the queue or in the batch.
    bool isBusy() const;
    // The key commands of onTick, callable on their own.
    void queueRivals();
    void queueDefaultCars();
    void queueFourViews();
    void queuePartsMaker();
    void dropCommands();

private:
    void resetSpec();
    void rebuildCarModel();
    void buildPanel();
    unsigned long selectedSlot() const;
};
