#pragma once
// The garage of a card holder: the cars kept in the player record, the one to drive, or a new
// car to buy (for coins unless free play); with three cars a car is scrapped first, and the scrap
// only goes through with the purchase. Exit code 1 buys a new car, 0 drives the chosen one. The
// garage writes the selected car index and, after a paid purchase, the removal of the scrapped
// car into the session player's record.
#include <cstdint>
#include <string>

#include "app/cSequence.h"
#include "seq/select/SelectIo.h"
#include "seq/select/Selecters.h"
#include "ui/screens/cVeloGarage.h"

class cCarDB;
class cCarData;
class cCarSelector;
class cModelObject;
class cVeloDB;
class cCredit;
struct cCarSpec;
struct cGarage;
struct sDialogMsg;

namespace garage_view {

// The details panel of a car: its five tuning steps in the shop's menu order, its record and
// the shop parts it carries (at most kPART_ROWS).
struct sDetail
{
    static constexpr int kPART_ROWS = 8;
    std::string tuning[5];
    std::string record;
    std::string winRate;
    std::string partNames[kPART_ROWS];
    int32_t partIcons[kPART_ROWS];
    int32_t partRows = 0;
};

// "STEP-n" or "NORM" for level 0.
std::string stepText(int32_t level);
// The icon of a shop part type (255 for a type without one).
int32_t partIcon(int32_t type);
// The panel of a car (car record may be null: no parts shown); for no car every text is " ".
sDetail detailOf(const cCarSpec* car, const cCarData* record, bool japanese);

} // namespace garage_view

class seqGarage : public cSequence
{
public:
    enum SUB_MODE : int32_t {
        kLOAD = 0,
        kOPEN = 1,
        kMENU = 10,
        kMENU_WAIT = 11,
        kCAR_SELECT = 12,
        kCOIN_START = 20,
        kCOIN_WAIT = 21,
        kCOIN_CLOSE = 22,
        kSCRAP_COIN_START = 30,
        kSCRAP_COIN_WAIT = 31,
        kSCRAP_COIN_CLOSE = 32,
        kREJECT_SHOWN = 33,
        kREJECT_CLOSED = 34,
        kCAR_CHOSEN = 40,
        kQUERY_OPEN = 50,
        kQUERY_WAIT = 51,
        kQUERY = 52,
        kQUERY_CLOSED = 53,
        kSCRAP_SHOWN = 60,
        kSCRAP_WAIT = 61,
        kSCRAP = 62,
        kSCRAP_LIST = 70,
        kSCRAP_LIST_WAIT = 71,
        kSCRAP_SELECT = 72,
        kBACK = 80,
        kBACK_WAIT = 81,
        kCLOSE = 90,
        kEND = 91,
    };
    static constexpr int32_t kLIST_MS = 30999;
    static constexpr int32_t kRETRY_LIST_MS = 5000;
    static constexpr int32_t kCOIN_MS = 9999;
    static constexpr int32_t kCOIN_MORE_MS = 9900;
    static constexpr int32_t kCOIN_PRESS_MS = 800;
    static constexpr int32_t kQUERY_MS = 9999;
    static constexpr int32_t kSCRAP_MS = 3000;
    static constexpr int32_t kSTEP_MS = 500;
    static constexpr int32_t kREJECT_MS = 5000;
    static constexpr int32_t kWARNINGS = 6;
    // The garage's room behind the car, and how far below the car's place its floor lies.
    static constexpr const char* s_szResourceFileName_GarageModel = "./data/CAR/garage.efo";
    static constexpr float kGARAGE_FLOOR_DROP = 0.32f;

    cGarage* garage = nullptr;
    int32_t deadline = 0;
    int32_t warnings = 0;
    int32_t coinsSeen = 0;
    int32_t scrapMode = 0;
    int32_t timeLimit = kLIST_MS;
    bool offerNewCar = true;
    int32_t stepDeadline = 0;
    int32_t exitCode = -1;
    bool room = true;
    bool newEntryPresent = true;
    int32_t carToScrap = -1;
    int32_t next = -1;
    int32_t coinsNeeded = 0;
    int32_t secondsShown = 30;
    int32_t headTitle = 10;
    int32_t warningSeconds = kWARNINGS; // the time display's red period
    GarageSelecter* list = nullptr;
    DisposeSelecter* yesNo = nullptr;
    garage_view::sDetail detail;
    select_io::CueLog cues;
    select_io::Guide guide;
    select_io::LimitDisplay timeLeft;
    // The menu, details, name banner and coin panel; made in the load state when the layout
    // manager runs.
    cVeloGarage screens;
    // The layout manager's message dialog shows the scrap question and its outcomes.
    bool dialogOpen = false;
    // The car under the cursor on the selection stand; made with the entry pack's screens.
    cCarSelector* selector = nullptr;
    // The garage scene's model, drawn around the car; made with the selector.
    cModelObject* garageModel = nullptr;
    // The car model view: its layout's matrix places the car, and the room below it. Made at
    // creation; without the layout manager it keeps the matrix it was given.
    cVeloDB* carView = nullptr;
    // Test seams: the car database and the credit handler (the system's when null).
    const cCarDB* carDB = nullptr;
    cCredit* credit = nullptr;

    seqGarage() = default;
    ~seqGarage() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onUpdate(void* arg) override;
    void onDraw(void* arg) override;
    void onExit(void* arg) override;
    void makeName() override;

    void step(uint32_t keys, int32_t now);
    // The car under the list cursor; null on the new-car entry.
    cCarSpec* cursorCar() const;

    void createCarList();
    void initCarSelect(int32_t now);
    int32_t tickCarSelect(uint32_t keys, int32_t now, int32_t state);
    int32_t tickWaitForCoin(uint32_t keys, int32_t now, int32_t state);
    int32_t tickQueryDisposal(uint32_t keys, int32_t now, int32_t state);
    int32_t tickDisposeCar(int32_t now, int32_t state);
    int32_t tickCarSelectDispose(uint32_t keys, int32_t now, int32_t state);

    // The menu, the details panel and the banner for the list and its cursor.
    void makeVelotraGarageMenu();

private:
    bool moveCursor(uint32_t keys);
    void openDialog(const sDialogMsg& message);
    void closeDialog();
    bool dialogClosed() const;
    void fillDetails();
    // The room into the main frame (12) and, while that frame's blend is open, the blended one.
    void drawGarageModel();
    void countDown(int32_t now);
    bool freePurchase();
    cCredit* creditHandler() const;
    void goTo(int32_t state, int32_t now, bool stepWait);
    void releaseSelector();
};
