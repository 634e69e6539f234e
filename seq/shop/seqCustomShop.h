#pragma once
// The tuning shop between games: every third visit it opens one of three windows (tuning,
// dress-up, aero parts) for the garage's selected car and sells parts, tuning steps, a body
// colour or a gearbox swap for points within 46 s, writing the result into the player record.
// Without stock mode the shop closes after the first purchase. The exit code is always 0.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/cSequence.h"
#include "carmodel/spec/cCarPartsChangeManager.h"
#include "carmodel/state/cCarState.h"
#include "engine/render/gl/sViewport.h"
#include "seq/select/SelectIo.h"
#include "seq/shop/ShopRules.h"

class cCamera;
class cCarDB;
class cCarData;
class cCarModel;
class cCourseModel;
class cModelObject;
class cPartsStocker;
class cResourceStorage;
class cVeloShopPack;
class _sCamera;
struct cCarSpec;
struct cPlayerData;

class seqCustomShop : public cSequence
{
public:
    enum STATE : int32_t {
        STATE_ENTRY = 0,
        STATE_SETUP = 1,
        STATE_LOAD = 2,
        STATE_OPEN = 3,
        STATE_PARTS = 4,
        STATE_TUNING = 5,
        STATE_BODY_COLOR = 6,
        STATE_TRANSMISSION = 7,
        STATE_END = 8,
    };
    enum DIALOG : int32_t {
        DIALOG_NONE = 0,
        DIALOG_QUESTION = 1,
        DIALOG_BOUGHT = 2,
        DIALOG_RESULT = 3,
        DIALOG_RESULT_CLOSE = 4,
        DIALOG_CLOSING = 5,
        DIALOG_TIME_UP = 6,
        DIALOG_CLOSED = 7,
    };
    enum SOUND : int32_t {
        SOUND_NONE = 0,
        SOUND_MOVE = 1,
        SOUND_CANCEL = 2,
        SOUND_DECIDE = 3,
        SOUND_EQUIP = 4
    };
    static constexpr int32_t kSHOP_MS = 46000;
    static constexpr int32_t kWARNINGS = 10;
    static constexpr int32_t kRESULT_MS = 2000;
    static constexpr int32_t kCLOSING_MS = 3000;
    static constexpr int32_t kCLOSED_MS = 250;
    static constexpr uint32_t kLAMPS_BROWSE = 0xC083;
    static constexpr uint32_t kLAMPS_EXIT = 0xC080;
    static constexpr float kSTART_HEADING = 320.0f;
    static constexpr int32_t kPHASE_MODE = 0x20000; // phase 2 (game), mode 0 (entry and shop)
    // The preview's scene managers: the parts window and the main 3D frame.
    static constexpr uint32_t kSCENE_PARTS = 10;
    static constexpr uint32_t kSCENE_FRAME = 12;
    static constexpr int32_t kLOAD_BUDGET_MS = 10;
    // The wheel-position suffixes of a wheel part's four files.
    static const char* const wheel_calyx[4];
    enum COLOR_LOAD : uint8_t {
        COLOR_IDLE = 0,
        COLOR_PAINT = 2,
        COLOR_LOADING = 3,
        COLOR_DONE = 4
    };

    int32_t shopDeadline = 0;
    int32_t warnings = kWARNINGS;
    cCarSpec* car = nullptr;
    cPlayerData* record = nullptr;
    const cCarData* carRecord = nullptr;
    cCarPartsChangeManager parts;
    std::unique_ptr<cPartsStocker> stocker;
    float heading = kSTART_HEADING;
    shop::PointCountDown countDown;
    shop::RebuildDelay rebuild;
    uint8_t colorLoad = COLOR_IDLE;
    // ---- Preview ----
    // The car shown turning on the stand: two models, one shown while the other is rebuilt with
    // the part under the cursor, so the picture changes only once the new one is complete.
    cCarState carState;
    cCarModel* carModel = nullptr;         // the one shown: one of carModels
    cCarModel* carModels[2] = {};          // owned
    int32_t modelIndex = 0;                // of the model in use
    cModelObject* tuningModel = nullptr;   // owned, in the parts window
    cModelObject* backdropModel = nullptr; // owned, behind the tuning model
    int32_t tuningKind = 0;
    cResourceStorage* storage = nullptr; // owned: every file the car's parts can need
    cCourseModel* courseModel = nullptr; // owned; none without the stand's course record
    _sViewport partsViewport{};
    _sViewport frameViewport{};
    cCamera* partsCamera = nullptr; // owned by its channel once placed
    long partsChannel = -1;
    long partsCameraSlot = -1;
    _sCamera* partsSceneCamera = nullptr;      // owned, attached to the parts window
    _sCamera* savedPartsSceneCamera = nullptr; // given back to the parts window at the end
    cCamera* frameCamera = nullptr;
    long frameChannel = -1;
    long frameCameraSlot = -1;
    uint32_t spinCounter = 0;
    int32_t menuCursor = 0;
    int32_t soundRequest = SOUND_NONE;
    int32_t dialogState = DIALOG_NONE;
    bool stockMode = false;
    uint16_t savedColor = 0;
    bool shopRunning = false;
    int32_t lastStockResult = 0;
    bool yesSelected = true;
    int32_t dialogDeadline = 0;
    int32_t execMode = 0;
    int32_t window = 0;
    int32_t secondsShown = 0;
    int32_t question = 0;
    std::string resultText;
    std::vector<shop::sMenuComposite> menu;
    std::vector<sPartsDetail> partsRows;
    std::vector<sTuningDetail> tuningRows;
    std::vector<sBodyColorDetail> colorRows;
    shop::ListWindow list;
    select_io::CueLog cues;
    // Test seams: the car database; the no-shop bit of the session.
    const cCarDB* carDB = nullptr;
    bool noShop = false;

    seqCustomShop();
    ~seqCustomShop() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onUpdate(void* arg) override;
    void onDraw(void* arg) override;
    void onExit(void* arg) override;
    void makeName() override;

    // The entry rule: the shop runs (the counter is then reset and the window kind advanced).
    bool tickEvalSequenceExec();
    void increaseShopExecMode();
    // One frame of the shop's keys, lists, preview and dialog with the given edges and clock.
    void update(uint32_t keys, int32_t now);
    void tick(int32_t now);

    const shop::sMenuComposite* selectedEntry() const;
    int32_t points() const;
    void reloadSubMenuData(bool reset);

    // ---- Preview (seqCustomShopPreview.cpp) ----
    // Backdrop, car, car state, parts manager, course, cameras, viewports, shop pack, resources.
    void tickInitialize();
    void createCourse();
    void createResource(uint16_t carId);
    // Full: the first model, built at once. Otherwise a delayed rebuild when the parts to show
    // changed (or a colour entry is selected).
    void reloadCar(bool full);
    void delayModelLoad();
    void delayCarColorLoad();
    void updateCarModel();
    void updateCourseModel();
    void reloadTuningModel(const sTuningDetail& tuning);
    void updateTuningModel();
    void drawCarModel();
    void drawCourseModel();
    void drawTuningMenuSelect();
    void drawPartsMenuSelect() {}
    void resetTmpCarModel();
    // The parts list the preview car is to show: the equipped parts with the one under trial.
    const uint16_t* testList() const { return parts.dispList; }

private:
    void onKeyUpDown(bool down);
    void onKeyLeftRight(bool right);
    void onKeyDecide(int32_t now);
    void decideBrowsing(int32_t now);
    void decideQuestion(int32_t now);
    void buy(int32_t now);
    void tickDialog(int32_t now);
    void openClosing(int32_t now);
    void previewRow();
    void request(int32_t sound);
    void playRequest();
    void setLamps(uint32_t mask);
    void setPoints(int32_t value);
    void restoreColor();
    // The equipped parts (what was bought, no preview) into the car.
    void storeEquipped();
    cVeloShopPack* pack() const;
    // The preview's models, cameras, course and storage released (onExit).
    void destroyPreview();
    // A car model for the car into model slot which (0 or 1), with the session's team sticker,
    // queued for building.
    cCarModel* buildModel(int32_t which, bool immediate);
};
