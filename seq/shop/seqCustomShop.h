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
#include "seq/select/SelectIo.h"
#include "seq/shop/ShopRules.h"

class cCarDB;
class cCarData;
class cPartsStocker;
class cVeloShopPack;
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
    uint8_t colorLoad = 0;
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
    void onDraw(void*) override {}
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
};
