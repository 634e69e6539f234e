#pragma once
// After an online battle that ended normally: the battle's effect on the player's driver class.
// The outcome (win, loss, no contest) is applied once through cDriverClass::updateClass, then
// shown on "Z000_class_m": a class-points gauge that fills or drains, the pride counter of the
// top class, or a promotion or demotion on the class ladder, and the dialog of updateClass's
// code. It writes nothing to the card or the server: the session's later updates carry the
// record. Always ends with 0.
#include <cstdint>

#include "app/cSequence.h"

class cVeloBackEffect;
class cVeloBackGround;
class cVeloEffect;
class cVeloHeadLine;
struct cDriverClass;

class seqNetDrvClassResult : public cSequence
{
public:
    enum : int32_t {
        STATE_INITIALIZE = 0,
        STATE_CHANGE = 1,
        STATE_CHANGE_END = 2,
        STATE_GAUGE_IN = 4,
        STATE_GAUGE = 5,
        STATE_PRIDE = 6,
        STATE_WAIT = 7,
        STATE_END = 8,
    };
    enum : int32_t { DIALOG_UNARMED = -1, DIALOG_ARMED = 0, DIALOG_SHOWING = 1, DIALOG_DONE = 2 };
    static constexpr int32_t kDIALOG_MS = 2000;
    static constexpr int32_t kSOUND_EVERY_MS = 300;

    int32_t t0 = 0;
    int32_t tCreate = 0;
    int32_t tSound = 0;
    int32_t tDialog = 0;
    int32_t drawFrames = 0;
    int32_t subStep = 0;
    cDriverClass* driverClass = nullptr;
    int32_t classResult = 0; // updateClass's code
    int32_t dialogStep = DIALOG_UNARMED;
    int32_t oldClass = 0, oldPoints = 0, newClass = 0, newPoints = 0;
    int32_t shownPride = 0;
    int32_t shownPoints = 0; // the gauge as last written
    int32_t promoteValue = 0;
    bool timelineMarks[3] = {};
    cVeloEffect* driverInfo = nullptr;
    cVeloEffect* eventBase = nullptr;
    cVeloEffect* gauge = nullptr;
    cVeloEffect* promote = nullptr;
    cVeloEffect* pride = nullptr;
    cVeloBackGround* background = nullptr;
    cVeloBackEffect* backEffect = nullptr;
    cVeloHeadLine* headLine = nullptr;
    int32_t shownEmblem = 0; // eventBase's emblem as last written

    seqNetDrvClassResult() = default;
    ~seqNetDrvClassResult() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onDraw(void* arg) override;
    void onExit(void* arg) override;
    void makeName() override;

private:
    void tickInitialize();
    void tickChange();
    void tickChangeEnd();
    void tickGaugeIn();
    void tickGauge();
    void tickPride();
    void dispDialog();
    void applyEmblem(int32_t driverClassNo);
    void applyLadder();
    void applyTexts();
    void writeGauge(int32_t points);
    void release();
    int32_t elapsed() const;
};
