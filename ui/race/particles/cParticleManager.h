#pragma once
// The engine particles of one race: loads the particle scenes and configuration, runs the
// particle executor's job for the whole race, rebuilds every car's six collision planes each
// frame (the road between the side paths and a wall along each), turns the cars' states into
// sparks, smoke, dust, spray and dead leaves, feeds the tyre marks, and at draw time emits rain
// and the lamps' light trails and has the executor and the tyre marks queue their drawing.
//
// The owner (the race pack, the replay, the story ending) holds one, zeroed, and calls
// initialize, then update and draw once a frame, then terminate. Main thread only.
//
// The emission rules' random numbers come from a generator the manager owns (setRandomSeed for
// tests); only the ranges of the draws are fixed. The rules read one car at a time through sCar,
// which update fills from the race's participants and tests fill from scripted states.
#include <cstddef>
#include <cstdint>
#include <random>

#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sVector3d.h"
#include "ui/race/particles/cPlanes.h"

class _sCamera;
class cActor;
class cBlackMark;
class cCourseData;
class cParticleConfig;
class cParticleExecutor;
class cPathUtil;
class cRace;
struct cCarState;
namespace _sSerial {
class _sSceneDatabase;
}

class cParticleManager
{
public:
    static constexpr float s_fCarCenterToGround = 0.25f;
    static constexpr uint32_t kMAX_CARS = 2;
    static constexpr uint32_t kSPARKS = 2048, kSMOKE = 1024, kWAYSIDE = 1024, kRAIN = 256;
    static constexpr uint32_t kDRAW_TIMEOUT_MS = 10;
    static constexpr uint32_t kKEY_BURST = 69;
    static constexpr uint32_t kKEY_RESET = 76;
    // Ground corners of a car the car database does not list: (front half track, rear half
    // track, front axle, rear axle, front tyre, rear tyre).
    static const float s_afDefaultCorners[6];

    // One car of a frame as the rules read it.
    struct sCar
    {
        uint32_t id = 0;            // the actor's index in the race; its plane set
        int32_t controllerKind = 0; // 3: a computer rival
        bool hidden = false;
        const cCarState* now = nullptr;
        const cCarState* prev = nullptr;
        // Headlamp and tail-lamp locators in the car's frame, and the head lamps' colour kinds.
        const _sSerial::_sMatrix34* headLamps = nullptr;
        const int32_t* headLampColours = nullptr;
        uint32_t headLampCount = 0;
        const _sSerial::_sMatrix34* tailLamps = nullptr;
        uint32_t tailLampCount = 0;
    };

    cParticleManager() = default;
    cParticleManager(const cParticleManager&) = delete;
    cParticleManager& operator=(const cParticleManager&) = delete;
    ~cParticleManager();

    void initialize(cRace* race);
    void update();
    void draw();
    void terminate();
    void resetLocus();

    bool emitSpark(cActor* car);
    void emitTireDust(cActor* car, unsigned long wheel);

    // The side path name of path file `index` (0 left, 1 right): the last '.' and what follows
    // replaced by "_ptcl.pa4"; unchanged without a '.'. False (out emptied when it has room) when
    // the course data is missing, the index is not 0 or 1, or the result does not fit.
    static bool getSidePathFileName(const cCourseData* data, unsigned long index, char* out,
                                    size_t outSize);

    // ---- The rules, on one car's frame ----
    // A manager working on a given executor, configuration and course code, without a race or
    // scenes (tests, the fuzz target, the benchmarks). The executor and configuration stay the
    // caller's.
    void attach(cParticleExecutor* executor, const cParticleConfig* config, uint32_t courseCode,
                uint32_t carCount);
    void setRandomSeed(uint32_t seed) { random.seed(seed); }
    void setGroundCorners(uint32_t car, const float corners[6]);
    bool emitSpark(const sCar& car);
    // Sparks where the two cars' flanks cross; sets the touching state for the next frame.
    void emitCarsTouching(const sCar& player, const sCar& other);
    // Smoothed slips, then wheel smoke, the cloud behind the car and the wayside particles.
    void emitCarSmoke(const sCar& car);
    void emitTireDust(const sCar& car, unsigned long wheel);
    // The tyre-mark point and strength of one wheel.
    void getTyreMark(const sCar& car, uint32_t wheel, _sSerial::_sVector3d& point,
                     float& strength) const;
    // The six planes around the car from the side paths' points at path point `pathPoint`;
    // false (planes unchanged) when the car is upside down or a path is empty.
    bool buildPlanes(const sCar& car, int32_t pathPoint, const cPathUtil& centre,
                     const cPathUtil& side0, const cPathUtil& side1, bool closed,
                     cPlanes& planes) const;
    // Rain drops of one frame over the near view of the camera.
    void emitRain(const _sCamera& camera);
    // Light trails of one car's lamps; `lightIndex` advances by its lamp count.
    void emitLightShafts(const sCar& car, const _sCamera& camera, float viewportHeight,
                         uint32_t& lightIndex);
    // The developer reset key's counter step (held: count up, reset on the first frame only).
    void stepResetKey(bool held);

    float getSmoothedSlip(uint32_t car, uint32_t wheel) const
    {
        return smoothedSlip[car % kMAX_CARS][wheel & 3];
    }
    bool isCarsTouched() const { return carsTouchedLastFrame; }
    uint32_t getResetCounter() const { return resetCounter; }
    cParticleExecutor* getExecutor() const { return executor; }
    cBlackMark* getTyreMarks() const { return tyreMarks; }
    // What initialize loaded: the particle, car particle and rain scenes, the configuration.
    const _sSerial::_sSceneDatabase* getParticleScene() const { return particleScene; }
    const _sSerial::_sSceneDatabase* getCarParticleScene() const { return carParticleScene; }
    const _sSerial::_sSceneDatabase* getRainScene() const { return rainScene; }
    const cParticleConfig* getConfig() const { return config; }
    const cPlanes* getPlaneSet(uint32_t car) const
    {
        return car < planeSetCount ? &planeSets[car] : nullptr;
    }
    uint32_t getCourseCode() const { return courseCode; }
    bool isWet() const { return ((courseCode >> 24) & 0xF) == 1; }
    bool isNight() const { return ((courseCode >> 20) & 0xF) == 1; }
    uint32_t getCourseIndex() const { return courseCode & 0xFF; }

    // The head-lamp colours of the glare and the trails by colour kind.
    static uint32_t lampColour(int32_t kind);

private:
    uint32_t R(uint32_t n) { return n == 0 ? 0 : uint32_t(random() % n); }
    float U() { return float(R(1000)) / 1000.0f; }
    sCar carOf(uint32_t slot) const;
    void cornersOf(const sCar& car, _sSerial::_sVector3d out[4]) const;
    void release();

    cRace* race = nullptr;
    uint32_t courseCode = 0;
    _sSerial::_sSceneDatabase* particleScene = nullptr;
    _sSerial::_sSceneDatabase* carParticleScene = nullptr;
    _sSerial::_sSceneDatabase* rainScene = nullptr;
    cParticleExecutor* executor = nullptr;
    uint32_t planeSetCount = 0;
    cPlanes* planeSets = nullptr;
    float smoothedSlip[kMAX_CARS][4] = {};
    cParticleConfig* ownConfig = nullptr;
    const cParticleConfig* config = nullptr;
    cPathUtil* sidePaths[2] = {nullptr, nullptr};
    cBlackMark* tyreMarks = nullptr;
    _sSerial::_sVector3d wheelGroundPoints[kMAX_CARS][4] = {};
    bool carsTouchedLastFrame = false;
    bool ownsExecutor = false;
    uint32_t resetCounter = 0;
    std::minstd_rand random;
};
