#pragma once
// The screen pack of the race (pack type 5): builds each race's presentation for the game
// session's current race (mirror frame, both information blocks, tachometer, lens flare on dry
// day courses, the start intro on the screen and in the world, finish and navigation-map
// layouts, wrong-way notice, the particle manager) and is the door through which the race and
// the mode sequences push their values. The HUD effects stand in the layout manager's list,
// which updates and draws them; the pack updates and draws only the particles itself.
//
//     pack.initialize(mode);        // per race, after the pack manager's resetCurrent
//     pack.onBeforeStart();         // the intro; the sequence waits on isStartCameraDead
//     pack.onDrawStanding(true);    // the HUD and the map
//     ... the race's pushes every frame ...
//     pack.onFinish(race);          // or onResult, or clear2D on a time-up
//
// Main thread only.
#include <cstdint>

#include "race/iRaceHud.h"
#include "ui/layout/cVeloPack.h"
#include "ui/race/particles/cParticleManager.h"

class cPlayer;
class cRace;
class cVeloEffect;
class cVeloEffectBox;
class cVeloStart;
class cVeloWrongWay;
class cVelo2DBackMirror;
class cVelo2DLeftBlock;
class cVelo2DLensFlare;
class cVelo2DRightBlock;
class cVelo2DTacho;

class cVeloGamePack : public cVeloPack, public iRaceHud
{
public:
    enum AURA_CLASS_ID : int32_t { AURA_0 = 0, AURA_1, AURA_2, AURA_3, AURA_4, AURA_5, AURA_6 };
    using DRIVER_CLASS = int32_t;
    enum _RESULT : int32_t { RESULT_WON = 0, RESULT_LOST = 1, RESULT_ABORTED = 2 };

    struct sAuraLook
    {
        float first[4];
        float second[4];
        float sizeFactor;
    };

    static constexpr float kSTART_FRAMES = 500.0f;
    static constexpr float kFADE_IN_FRAMES = 30.0f;
    static constexpr const char* kFINISH_STEM = "RAC040_finish_l";
    static constexpr const char* kNAVIMAP_STEM = "game_info_navigation_map_m";

    int32_t mode = 0;
    cVelo2DLeftBlock* leftBlock = nullptr;
    cVelo2DRightBlock* rightBlock = nullptr;
    cVelo2DTacho* tacho = nullptr;
    cVelo2DBackMirror* mirrorFrame = nullptr;
    cVeloStart* start2D = nullptr;
    cVeloStart* start3D = nullptr;
    cVeloWrongWay* wrongWay = nullptr;
    cVeloEffect* finish = nullptr;
    cVeloEffect* naviMapLayout = nullptr;
    cVelo2DLensFlare* lensFlare = nullptr;
    cParticleManager particleManager;
    // One per car slot that has a car; fed the wheels' speeds and smoke each update.
    cVeloEffectBox* effectBox[2] = {nullptr, nullptr};
    bool wrongWayFlag = false;
    bool standingShown = false;
    int32_t rivalIndex = 0;
    float elapsedFrames = 0.0f;
    bool headLightGlare = true;

    cVeloGamePack();
    ~cVeloGamePack() override;

    using cVeloPack::initialize;
    void initialize(long raceMode);
    void destroy() override;
    // The boxes of both car slots; without the mode of the auras (2) they start switched off.
    void initializeEffectBox(cRace* race, bool wet, bool night, long raceMode);
    void destroyEffectBox();
    float onUpdate() override;
    void onDraw() override;

    // ---- Race moments ----
    void onBeforeStart();
    void onDrawStanding(bool showMap);
    bool isStartCameraDead() const;
    cVeloStart* getVeloStart() const { return start2D; }
    void initRace(long sections);
    void onFinish(cRace* race);
    void onResult(long result, cRace* race);
    void clear2D(cRace* race);
    void setBestTimeString();

    // ---- Values the race pushes ----
    void setTimeLeft(long seconds) override;
    void setTotalTime(long ms) override;
    void isLapTime(bool lap) override;
    void setSectionTime(long section, long ms) override;
    void setVictories(long victories);
    void setAdvantage(float metres) override;
    void setEnableOpponentHeadLight(bool on) override;
    void updateSectionTime(long ms, long section) override;
    void setTATimeTypeLeft();
    void setTATimeTypeRight();
    void setRivalFace(long face) override;
    void setRival(long index);
    void setDriver(long value);
    void setRecord(long slot, long value);
    void setDiffRecord(long slot, long value);
    void setWin(long slot, float value);
    void setMirror(bool on);
    bool getMirror() const;
    void setWrongWay(bool on) override { wrongWayFlag = on; }
    void setEnableDrawHeadLightGlare(bool on) { headLightGlare = on; }
    bool isEnableHeadDrawLightGlare() const { return headLightGlare; }
    void setTacho(bool automatic, float engineSpeed, float speed, int32_t gear) override;

    // ---- Auras ----
    static bool getAuraID(DRIVER_CLASS driverClass, AURA_CLASS_ID& out);
    // The look of an aura class; classes above 6 get black and white at size 1.
    static sAuraLook auraLook(long auraClass);
    // Each does nothing for a slot without a box.
    void setAuraRank(long car, AURA_CLASS_ID auraClass);
    void setEnableDrawAura(long car, bool on);
    // On with the look of the driver's class when it has an aura (true), else off (false).
    bool setEnableDrawAura(long car, const cPlayer* player);
    cVeloEffectBox* getEffectBox(long car) const
    {
        return car >= 0 && car < 2 ? effectBox[car] : nullptr;
    }

    // ---- Text ----
    // Cuts text longer than 2n bytes at byte n - 2 (never inside a Shift-JIS pair) and ends it
    // with the two-byte ellipsis; text holds at least n + 1 bytes.
    void lockStrLen(char* text, long n) const;

    // The intro placed in the world faces opposite to the car's heading: Rz(rz) Rx(rx) Ry(ry + pi).
    static void startMatrix(float rx, float ry, float rz, float out[3][4]);

    // The race HUD hook: the pack when the current pack is the game pack.
    static iRaceHud* currentHud();
};
