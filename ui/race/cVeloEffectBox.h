#pragma once
// The effects that belong to one car of a race: its aura (a layout around the car, off unless
// its owner switches it on), a flame per muffler locator, four per-wheel drive records, the
// water splash at its wheels on a wet course or four tyre-mark rings on a dry one, and on a
// night course the glare sprites of its head lamps. The owner feeds tyre speeds, smoke densities
// and the glare switch, then calls update and later draw each frame:
//
//     cVeloEffectBox box;
//     box.initialize(actor, wet, night);
//     ... each frame: box.setTireSpeed(w, ...); box.update(step); ... box.draw();
//     box.destroy();
//
// The layouts run in the layout manager's execution list; the box only places them and writes
// their shared records. Main thread only.
#include <cstdint>
#include <vector>

#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sVector3d.h"
#include "engine/scene/math/sVector4d.h"

class cActor;
class cLightGlareSprite;
class cRawVeloEffect;
class cResourceStorage;
class cTireMarkManager;
class cVeloAfterFire;
class cVeloSplashLarge;
struct cCarState;
namespace _sSerial {
class _sSceneDatabase;
}

class cVeloDriveperf
{
public:
    cVeloDriveperf() = default;
    ~cVeloDriveperf() { reserved = 0; }

    void initialize(cActor* car, long wheelIndex);
    void destroy() {}
    // Mode 1 the first density, 2 the second, 3 both; other modes change nothing.
    void setDensity(long mode, float value);
    float getDensity(long mode) const { return mode == 1 ? densityMode1 : densityMode2; }
    void setTireSpeed(float speed) { tireSpeed = speed; }
    float getTireSpeed() const { return tireSpeed; }
    void update(float frameTime, bool isPlayerCar);

    // min(100, 100 x (value / reference) ^ power).
    static float NonlinearMix(float value, float reference, float power);

    cActor* actor = nullptr;
    long wheel = 0;
    uint32_t reserved = 0;
    _sSerial::_sVector3d centre{0.0f, 0.0f, 0.0f};
    float moved = 0.0f;
    bool smoking = false;
    float skidLevel = 0.0f;
    float densityMode2 = 0.0f;
    float densityMode1 = 0.0f;
    float tireSpeed = 0.0f;
    bool wallContact = false;
};

class cVeloEffectBox
{
public:
    static constexpr const char* kAURA_STEM = "./data/VELOTRA/EFX/car_aura_3D_m";
    static constexpr const char* kTAIL_LAMP_LINE = "./data/CAR/TailLampLine.efo";
    static constexpr const char* kGLARE_SCENE = "./data/CAR/LightGlare.efo";
    static constexpr uint32_t kWHEELS = 4;
    // The splash sits this far below each wheel centre, along the body's up axis.
    static constexpr float kSPLASH_DROP = 0.34f;
    static constexpr float kGLARE_SIZE = 0.5f;
    // The aura's emitter and the word of its particle colour keys.
    static constexpr long kAURA_EMITTER = 1;
    static constexpr uint32_t kWORD_COLOUR_KEYS = 76;
    static constexpr uint32_t kCOLOUR_KEY_WORDS = 11;

    enum SMOKE_MODE : int32_t {
        SMOKE_MODE_1 = 1,
        SMOKE_MODE_2 = 2,
        SMOKE_MODE_BOTH = 3,
    };

    cVeloEffectBox();
    ~cVeloEffectBox();
    cVeloEffectBox(const cVeloEffectBox&) = delete;
    cVeloEffectBox& operator=(const cVeloEffectBox&) = delete;

    void initialize(cActor* car, bool wet, bool night);
    void update(float frameTime);
    void draw();
    void destroy();

    void setEnableAuraEffect(bool on) { auraEnabled = on; }
    void setAuraColor(const _sSerial::_sVector4d& a, const _sSerial::_sVector4d& b)
    {
        auraColourA = a;
        auraColourB = b;
    }
    void setAuraSizeFactor(float f) { auraSizeFactor = f; }
    void setTireSpeed(long wheel, float speed);
    void setDensity(long wheel, SMOKE_MODE mode, float value);
    void setEnableDrawHeadLightGlare(bool on) { glareEnabled = on; }
    bool isEnableHeadDrawLightGlare() const { return glareEnabled; }
    void setEnableGushTest(bool on) { gushTest = on; }

    // The glare sprites placed for the camera of that scene manager at that size scale; false
    // (the sprites cleared) when the lamps face away or are too small to see.
    bool updateHeadLightGlare(cLightGlareSprite* sprites, float scale, uint32_t sceneManager);

    // The glare colour of a lamp's light colour kind (opaque).
    static uint32_t glareColour(int32_t kind);
    // Splash column scale at a speed, and whether a car sliding by that much throws droplets.
    static float columnScale(float speed);
    static bool throwsDroplets(float speed, const _sSerial::_sVector3d& forward,
                               const _sSerial::_sVector3d& displacement);
    // Where a wheel's splash sits: the body's matrix moved to the wheel centre less the drop.
    static _sSerial::_sMatrix34 splashMatrix(const _sSerial::_sMatrix34& body,
                                             const _sSerial::_sVector3d& wheelCentre);

    const cVeloDriveperf* getDrivePerf(uint32_t w) const { return drivePerf[w % kWHEELS]; }
    cTireMarkManager* getTireMarkRing(uint32_t w) const { return tireMarkRings[w % kWHEELS]; }
    cVeloSplashLarge* getSplash() const { return splash; }
    cRawVeloEffect* getAura() const { return aura; }
    cLightGlareSprite* getGlareSprites() const { return glareSprites; }
    const std::vector<cVeloAfterFire*>& getAfterFires() const { return afterFires; }

    bool isPlayerCar = false;
    cActor* actor = nullptr;
    cVeloDriveperf* drivePerf[kWHEELS] = {nullptr, nullptr, nullptr, nullptr};
    cTireMarkManager* tireMarkRings[kWHEELS] = {nullptr, nullptr, nullptr, nullptr};
    cVeloSplashLarge* splash = nullptr;
    cResourceStorage* resources = nullptr;
    cRawVeloEffect* aura = nullptr;
    bool wet = false;
    bool auraEnabled = false;
    _sSerial::_sVector4d auraColourA{0.0f, 0.4f, 1.0f, 0.0f};
    _sSerial::_sVector4d auraColourB{0.1f, 0.5f, 1.0f, 0.1f};
    float auraSizeFactor = 1.0f;
    bool gushTest = false;
    bool glareEnabled = true;
    _sSerial::_sSceneDatabase* glareScene = nullptr;
    cLightGlareSprite* glareSprites = nullptr;
    std::vector<cVeloAfterFire*> afterFires;

private:
    void updateAura();
    void updateSplash(const cCarState& s);
};
