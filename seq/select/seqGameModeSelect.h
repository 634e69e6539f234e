#pragma once
// The choice of what to play: story mode, time attack, online battle, in-shop versus. Only the
// modes that the cabinet, the card and the network allow now are offered; 20 s decide the mode
// under the cursor; an opponent's challenge while the menu is open (a versus mode's return to
// the choice) ends with 8. The exit code is the chosen mode's result (2 to 5).
#include <cstdint>

#include "app/cSequence.h"
#include "seq/select/SelectIo.h"
#include "seq/select/Selecters.h"

class cVeloEffect;
class cVeloGameMode;
class cVeloMessageDialog;
struct sDialogMsg;

class seqGameModeSelect : public cSequence
{
public:
    enum STATE : int32_t {
        STATE_LOAD = 0,
        STATE_OPEN = 1,
        STATE_CHOICE = 2,
        STATE_DECIDED = 3,
        STATE_NEED_CARD = 4,
        STATE_OPPONENT = 5,
        STATE_LEAVE = 6,
    };
    enum ROW : int32_t { ROW_STORY = 0, ROW_TIME_ATTACK = 1, ROW_ONLINE = 2, ROW_IN_SHOP = 3 };
    static constexpr int32_t kROWS = 4;
    static constexpr int32_t kRESULT_OPPONENT = 8;
    static constexpr int32_t kTIME_LIMIT_MS = 20000;
    static constexpr int32_t kMESSAGE_MS = 3000;
    static constexpr int32_t kWARNINGS = 6;
    static constexpr int32_t kINPUT_DELAY_MS = 500;
    static constexpr float kLOAD_FRAMES = 35.0f;
    static constexpr float kDECIDE_FRAMES = 0.1f;
    static constexpr float kLEAVE_FRAMES = 34.0f;
    static constexpr uint32_t kLAMPS = 131;
    static constexpr int32_t kGUIDE_TEXT = 10; // of the guide layout's string pool

    // What the offers depend on, read when the sequence is made.
    struct sConditions
    {
        bool timeAttack = false;
        bool japanese = true;
        bool card = false;
        bool linkUp = false;
        bool storeSeen = false;  // the first in-shop status has been seen
        bool storeReady = false; // the in-shop network is ready
        bool authorised = false;
        bool dbServer = false;
        bool matchServer = false;
        bool pairReady = false;
        // From the system object, the session and the network status monitor.
        static sConditions current();
        bool inShopUsable() const { return linkUp && storeSeen && storeReady && pairReady; }
    };

    // The mode table, rewritten when a sequence is made.
    static selGameMode sGameModeInfo[kROWS];

    int32_t option = 0;
    sConditions conditions;
    cGameModeSelecter* list = nullptr;
    // The mode menu on its layout; made when the layout manager runs.
    cVeloEffect* layout = nullptr;
    cVeloGameMode* menu = nullptr;
    float loadWait = 0.0f;
    float exitWait = 0.0f;
    float decideWait = 0.0f;
    int32_t inputStart = 0;
    // The choice's limit and, in states 4 and 5, the message's.
    select_io::StepLimit limit;
    select_io::LimitDisplay timeLeft;
    // The message dialog shows the refused online battle (state 4) or the opponent (state 5).
    bool messageOpen = false;
    bool lampsSet = false;
    float brightness[kROWS] = {};
    int32_t prevFrame = 0;
    select_io::CueLog cues;
    select_io::Guide guide;
    // Test seam: how the current conditions and an incoming match are read.
    sConditions (*readConditions)() = &sConditions::current;
    bool (*incomingMatch)() = nullptr;

    explicit seqGameModeSelect(int32_t gameOption);
    // The offers for given conditions (rows 0 to 3 of the table).
    static void decideOffers(int32_t option, const sConditions& c, int32_t offered[kROWS]);
    ~seqGameModeSelect() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onUpdate(void* arg) override;
    void onExit(void* arg) override;
    void onDraw(void* arg) override;
    void makeName() override;

    // One choice tick with the given input edges and clock (onTick reads the cabinet).
    void tickChoice(uint32_t keys, int32_t now);
    // Adds a step of 60 Hz frames to the counting states.
    void stepFrames(float frames);

private:
    void startTimeLimit(int32_t now, int32_t ms, int32_t rings);
    // The layout manager's message dialog; null without the manager.
    static cVeloMessageDialog* messageDialog();
    void openMessage(const sDialogMsg& message);
    void closeMessage();
    void openMenu();
    void closeMenu();
};
