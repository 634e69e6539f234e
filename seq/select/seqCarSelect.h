#pragma once
// The choice of a car: maker, car, colour, gearbox and, for a card holder on a Japanese cabinet,
// the number-plate area, each step decided by START, the gas pedal or its time limit. The
// decided car joins the player's garage and becomes its current car; the exit code is the
// purpose (0 first car of a session, 1 of a new card, 2 a further car from the garage).
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "app/cSequence.h"
#include "carmodel/spec/cCarSpec.h"
#include "seq/select/SelectIo.h"
#include "seq/select/Selecters.h"

namespace _sSerial {
class _sSceneDatabase;
} // namespace _sSerial
class cCarDB;
class cCarSelector;
class cVeloEntryPack;

class seqCarSelect : public cSequence
{
public:
    enum STATE : int32_t {
        STATE_WAIT_PACK = 1,
        STATE_MAKER = 2,
        STATE_CAR = 3,
        STATE_COLOR = 4,
        STATE_MISSION = 5,
        STATE_NUMBER = 6,
        STATE_DECIDED = 7,
    };
    static constexpr int32_t kMAKER_MS = 15000;
    static constexpr int32_t kCAR_MS = 20000;
    static constexpr int32_t kCOLOR_MS = 20000;
    static constexpr int32_t kMISSION_MS = 10000;
    static constexpr int32_t kNUMBER_MS = 15000;
    static constexpr int32_t kRINGS = 6;
    static constexpr uint32_t kLAMPS = 131;
    // The plate of a car before its own is made.
    static constexpr uint8_t kDEFAULT_AREA = 25;
    static constexpr uint8_t kDEFAULT_KANA = 4;
    static constexpr int16_t kDEFAULT_CLASS = 55;
    static constexpr uint16_t kDEFAULT_SERIAL = 13954;

    CarSelecter* carList = nullptr;
    ColorSelecter* colorList = nullptr;
    MakerSelecter* makerList = nullptr;
    MissionSelecter* missionList = nullptr;
    NumberAreaSelecter* areaList = nullptr;
    long decidedCar = 0xFFFF;
    long region = 0;
    bool singleArea = false;
    long shownCar = 0xFFFF;
    int32_t driveSystem = 0;
    int16_t tickCar = -1;
    cCarSpec spec{};
    long numberStep = 0;
    int32_t numberTime = 0;
    long purpose = 0;
    select_io::StepLimit limit;
    // The countdown of the step's limit; hidden while no limit runs (a one-area number step).
    select_io::LimitDisplay timeLeft;
    select_io::CueLog cues;
    select_io::Guide guide;
    // Preload requests as (car id, priority), newest last; at most kKEEP_REQUESTS.
    static constexpr size_t kKEEP_REQUESTS = 64;
    std::vector<std::pair<uint16_t, long>> preloads;
    // The guest plate's random numbers.
    std::minstd_rand random{20u};
    // The turning preview; made while the renderer runs (not in the headless tests).
    cCarSelector* selector = nullptr;
    unsigned long frames = 0; // turns the preview by 0.6 degrees a frame
    // The selection dialogs' template, held for the life of the scene with the preview; null
    // when its file is missing.
    static constexpr const char* kDIALOG_TEMPLATE = "./data/SPRITEBG/Common_inst_dialog_temp_m.efo";
    _sSerial::_sSceneDatabase* dialogTemplate = nullptr;
    long shownColor = -1;
    // Test seam: the car database.
    const cCarDB* carDB = nullptr;

    explicit seqCarSelect(long selectPurpose);
    ~seqCarSelect() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onUpdate(void* arg) override;
    void onDraw(void* arg) override;
    void onExit(void* arg) override;
    void makeName() override;

    // One tick with the given edges and clock (onTick reads the cabinet).
    void step(uint32_t keys, int32_t now);
    // The plate shown for a car: a card holder's from the card; a guest's a rental plate.
    void getNumberPlateInfo(uint16_t car, cNumberPlate* plate);
    void requestLoadResource(long maker, long car, long loadPriority);
    void setCarDriveSystem();
    long currentCar() const;
    static bool hasCard();
    // The rev cue of a car, played on the voice player.
    static const char* playCarRevByCarSelection(long car, select_io::CueLog* log);

private:
    bool decided(uint32_t keys, int32_t now);
    void tickMaker(uint32_t keys, int32_t now);
    void tickCarStep(uint32_t keys, int32_t now);
    void tickColor(uint32_t keys, int32_t now);
    void tickMission(uint32_t keys, int32_t now);
    void tickNumber(uint32_t keys, int32_t now);
    void finish();
    // Steps the turning preview: its loading, car and colour changes and its placement.
    void updatePreview();
    void buildCarList();
    void buildColorList();
    void makePlate();
    void deleteLists();
    long firstArea() const;
    bool japaneseCardHolder() const;
    cVeloEntryPack* pack() const;
};
