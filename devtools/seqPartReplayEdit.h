#pragma once
// The partial replay editor: a course and up to two physics cars; 960 frames of car 1's driver
// input recorded from a chosen point of the course and played back into the input device frame
// by frame (after the device's poll, before the cars tick), so that car 1 drives the same way
// again; four memory slots; the accel, brake and steer curves edited over a caret range dragged
// in a graph; car 1's motion during a playback pass captured into a recorded clip
// ("partreplay.clp") and two clips shown as red and blue wire cars. A panel of eight tab pages
// holds every control; F5 shows and hides it. Reached by -d 22 (no menu row).
//
// The tick advances a simulation clock of its own at a fixed frame rate and sleeps on a
// monotonic clock until real time has caught up; tests hand it a clock of their own.
#include <cstdint>

#include "app/cPetitTask.h"
#include "app/cSequence.h"
#include "car/cTolvaCar.h"
#include "carmodel/state/cCarState.h"
#include "devtools/PartReplayData.h"
#include "devtools/gui/cMouseDrag.h"
#include "engine/scene/math/sColor8.h"
#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sVector3d.h"
#include "media/attract/cAdvClip.h"

class cButtonGUI;
class cCarData;
class cCarModel;
class cCheckBoxGUI;
class cCourse;
class cGUIControl;
class cMultiViewCamera;
class cRadioButtonGUI;
class cSliderGUI;
class cStaticGUI;
class cTabGUI;
struct cCarSpec;

class seqPartReplayEdit : public cSequence
{
public:
    using REPLAYNODE = partreplay::InputFrame;
    using REPLAYSTART = partreplay::Start;
    using REPLAYSLOT = partreplay::Slot;
    static constexpr int32_t kFRAMES = partreplay::kFRAMES;
    static constexpr int32_t kMESSAGE_LIFE = 180;
    // Messages show on the overlay from this row up, the newest lowest.
    static constexpr int32_t kMESSAGE_ROW = 28;
    static constexpr int32_t kGRAPH_LEFT = 128, kGRAPH_RIGHT = 640, kGRAPH_PIXELS_PER_FRAME = 4;
    static constexpr int32_t kGRAPH_FRAMES = 128;
    static constexpr uint32_t kKEY_F5 = 0x10000000;    // port 1
    static constexpr uint32_t kKEY_CONTROL = 0x80;     // port 1
    static constexpr uint32_t kPORT2_START = 0x400 | 0x800;
    static constexpr float kCAR_HALF_WIDTH = 0.8088f, kCAR_FRONT = 2.0975f, kCAR_REAR = 2.0453f;
    static constexpr float kWIRE_TYRE_RADIUS = 0.285f;

    // A physics car of the tool, standing alone without a race.
    class cCar : public cTolvaCar
    {
    public:
        cCarState carStateOwn;
        cCarState* carStateRef = nullptr; // what the physics writes through
        cCarModel* model = nullptr;       // owned
        const cCarData* carRecord = nullptr;
        cCarSpec* spec = nullptr; // into the rival record
        cCourse* courseRef = nullptr;
        int32_t startSlot = 0;
        char driverName[64] = {};
        CAR_DRIVE_MODE driveMode = CAR_DRIVE_PLAYER;

        cCar();
        ~cCar() override;
        // False, and no car to drive, when the rival's car has no record in the car database.
        bool initialize(cCourse* course, long rivalIndex, long slot, unsigned long clock,
                        CAR_DRIVE_MODE mode);
        void reset(const _sSerial::_sVector3d& position, float yaw, unsigned long clock,
                   CAR_DRIVE_MODE mode);
        void startReplay(const _sSerial::_sVector3d& position, float yaw, float speed,
                         unsigned long clock, CAR_DRIVE_MODE mode);
        using cTolvaCar::tick;
        void tick(unsigned long clock, bool lights);
        void update();
        void draw();
        void terminate();
        // A fresh physics car in this one's place, bound as it is, taking over its model: the
        // physics car keeps state of its own beyond what its reset clears, and a replay pass
        // must start from exactly the state its recording started from.
        cCar* renew();

    private:
        // Steps 1 to 4 of the set-up: the car state, the tyres, the physics base's binding.
        bool bind();
        void placeTyres();
    };

    class cMsgBox : public cPetitTask
    {
    public:
        char* text = nullptr;
        int32_t life = 0;
        ~cMsgBox() override;
        void initialize(const char* text, long life);
        void onUpdate() override;
        void onDraw() override {}
        void onDelete() override;
        void terminate();
    };

    class cWireCar
    {
    public:
        cAdvClip clip;
        cCarState state;
        float frame = 0.0f;
        float step = 0.0f;
        void initialize();
        void terminate();
        bool load(const char* path);
        bool isLoaded() const { return clip.isLoaded(); }
        void update();
        void draw(const _sSerial::_sColor8& colour);
    };

    struct WAVELETHANDLE
    {
        int32_t windowStart = 0;
        int32_t curve = 0;
    };

    // The controls the tool reads.
    struct Panel
    {
        cGUIControl* root = nullptr;
        cTabGUI* tab = nullptr;
        cButtonGUI* exit = nullptr;
        cRadioButtonGUI* selCourse = nullptr;
        cRadioButtonGUI* direction = nullptr;
        cRadioButtonGUI* weather = nullptr;
        cRadioButtonGUI* dayNight = nullptr;
        cButtonGUI* courseLoad = nullptr;
        cRadioButtonGUI* selCamera = nullptr;
        cRadioButtonGUI* cameraStep = nullptr;
        cStaticGUI* cameraPathLabel = nullptr;
        cButtonGUI* pathCamMinus = nullptr;
        cButtonGUI* pathCamPlus = nullptr;
        cRadioButtonGUI* carList[2] = {};
        cButtonGUI* carLoad[2] = {};
        cButtonGUI* carResetAtCam[2] = {};
        cCheckBoxGUI* control = nullptr;
        cRadioButtonGUI* replayStep = nullptr;
        cStaticGUI* startLabel = nullptr;
        cStaticGUI* offsetLabel = nullptr;
        cButtonGUI* pathMinus = nullptr;
        cButtonGUI* pathPlus = nullptr;
        cButtonGUI* ofsPlus = nullptr;
        cButtonGUI* ofsMinus = nullptr;
        cRadioButtonGUI* startDirection = nullptr;
        cSliderGUI* initialVelocity = nullptr;
        cCheckBoxGUI* autoDrive = nullptr;
        cButtonGUI* record = nullptr;
        cButtonGUI* forget = nullptr;
        cRadioButtonGUI* saveSlot = nullptr;
        cButtonGUI* qSave = nullptr;
        cButtonGUI* qLoad = nullptr;
        cButtonGUI* svSlot = nullptr;
        cButtonGUI* ldSlot = nullptr;
        cButtonGUI* exportButton = nullptr;
        cCheckBoxGUI* drawExport = nullptr;
        cSliderGUI* drawExportIndex = nullptr;
        cCheckBoxGUI* graphActive = nullptr;
        cRadioButtonGUI* curveSelect = nullptr;
        cSliderGUI* graphRange = nullptr;
        cButtonGUI* shiftMinus = nullptr;
        cButtonGUI* shiftPlus = nullptr;
        cRadioButtonGUI* waveletSupport = nullptr;
        cButtonGUI* wavelet = nullptr;
        cButtonGUI* wvlPlus = nullptr;
        cButtonGUI* wvlMinus = nullptr;
        cButtonGUI* add[4] = {}; // -8, -1, +1, +8
        cButtonGUI* linear = nullptr;
        cButtonGUI* setValue[4] = {}; // 0, 255, -127, +127
        cButtonGUI* loadWire[2] = {}; // red, blue
        cSliderGUI* wireStart[2] = {};
        cSliderGUI* wireStep[2] = {};
        cButtonGUI* wireStartButton = nullptr;
    };

    explicit seqPartReplayEdit(int32_t frameRate = 60, bool panelVisible = true);
    ~seqPartReplayEdit() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onExit(void* arg) override;
    void onUpdate(void* arg) override;
    void onDraw(void* arg) override;

    // ---- Replay ----
    void startReplay();
    void forgetReplay();
    void quickSaveReplayToSlot(long slot);
    void quickLoadReplayFromSlot(long slot);
    static void copyReplayBuf(const REPLAYNODE* from, REPLAYNODE* to);
    long getReplay(long curve, long frame) const;
    void setReplay(long curve, long frame, long value);
    long getCalc(long curve, long frame) const;
    void setCalc(long curve, long frame, long value);
    static void copyMatrix(_sSerial::_sMatrix34& to, const _sSerial::_sMatrix34& from);
    void waitFrame();
    void loadCourse();
    void loadCar(long car);
    void updateCourseDrawingState();
    // Posts a message for kMESSAGE_LIFE updates.
    void postMessage(const char* text);
    // The texts of the live messages, oldest first, up to max; how many.
    int32_t messageTexts(const char** out, int32_t max) const;

    // ---- Curves ----
    long selectedCurve() const;
    void setCaretRange(long value);
    void addCaretRange(long delta);
    void linearizeCaretRange();
    void shiftCaretRange(long n);
    void smoothCaretRange();
    bool beginWavelet(WAVELETHANDLE& handle, class cWavelet& wavelet, long support);
    void endWavelet(WAVELETHANDLE& handle, class cWavelet& wavelet);
    void doWaveletCaretRange(long support);
    void addWaveletCaretRange(long support, float delta);
    void updateGraph();
    void drawGraph();
    // The caret dragged in the graph: the frame under a pointer x (clamped to the shown frames).
    int32_t graphFrameAt(float x) const;
    void updateCaretDrag();

    // ---- Panel and clips ----
    void initGui();
    void initGui_carTab(long car);
    void termGui();
    void updateGui();
    void requestExport();
    void loadExportData();
    void fileSaveReplaySlots();
    void fileLoadReplaySlots();
    void loadWireCar(long car);
    bool flushExportData();
    void drawExportData();
    void captureExport();
    void restartWireCars();
    // The panel's steps of the replay start point ("Path+", "Path-": kept 8 points inside the
    // path's ends) and of the camera's path point ("PathCam+", "PathCam-"), on n points.
    static long stepStartPoint(long point, long step, long n, bool up);
    static long stepCameraPoint(long point, long step, long n, bool up);

    // ---- State ----
    bool panelVisible = true;
    Panel panel;
    int32_t cameraPathPosition = 0;
    int32_t replayStartPoint = 100;
    float replayStartOffset = 0.0f;
    cPetitTaskManager messages;
    int32_t frameRate = 60;
    uint32_t clock = 0;
    partreplay::Pacer pacer;
    partreplay::PaceClock* realClock = &partreplay::PaceClock::steady();
    bool exitRequested = false;
    cMultiViewCamera* camera = nullptr;
    int32_t cameraSlot = -1;
    cCourse* course = nullptr;
    _sSerial::_sVector3d viewDirection{0.0f, 0.0f, -1.0f};
    cCar* cars[2] = {nullptr, nullptr};
    bool lights[2] = {false, false};
    bool startRequested = false;
    int32_t replayState = 0; // 0 none, 1 recording, 2 recorded (played back)
    int32_t replayFrame = 0;
    REPLAYSTART replayStart{};
    REPLAYNODE replay[kFRAMES] = {};
    REPLAYNODE calc[kFRAMES] = {};
    REPLAYSLOT slots[partreplay::kSLOTS] = {};
    bool graphActive = false;
    int32_t graphStart = 0;
    int32_t caretStart = -1;
    int32_t caretEnd = -1;
    int32_t exportState = 0; // 0 idle, 1 armed, 2 capturing
    uint8_t* exportBuffer = nullptr; // owned, partreplay::kCLIP_BYTES
    bool exportFlushPending = false; // the pass ended: capture frame 959, then write
    char exportFileName[256] = {};
    bool exportDrawing = false;
    cAdvClip* exportedClip = nullptr; // owned
    cWireCar wireCars[2]; // red, blue
    cMouseDrag mouseDrag{};
    bool caretDragging = false;

private:
    void endCar(int car);
    // Car 1 renewed before it starts a recording or a playback pass.
    void renewCar1();
    void deleteCars();
    CAR_DRIVE_MODE autoDriveMode() const;
};
