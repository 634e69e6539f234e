#pragma once
// Rain ripples on the road of a wet course: 15 small models of the ripple effect in five groups
// of three, placed around the centre-path point just ahead of the player car, each growing and
// fading over five frames. Ripples show only while the camera (of the main frame scene manager)
// stands almost still. The models are made once; ticks only move them. Main thread only.
#include <cstdint>

#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sVector3d.h"
#include "engine/scene/scene/sModel.h"

class cCourse;
class cPathUtil;
namespace _sSerial {
class _sSceneDatabase;
}

class cCourseRain
{
public:
    static constexpr int kRipples = 15;
    static constexpr int kAges = 5;
    // Camera moves from this many units a frame hide the ripples.
    static constexpr double kStillSpeed = 0.0925;
    static constexpr const char* kEffectFile = "./data/DEMO/eff_raindrop_ripple_m.efo";

    // The ripple look by age.
    static const float horzTbl[kAges];
    static const float vertTbl[kAges];
    static const float alphaTbl[kAges];

    // The random source of the ripple and drop offsets; rand unless replaced.
    using Rand = int (*)();
    static Rand s_pfnRand;

    class cRipple
    {
    public:
        cRipple();
        cRipple(const cRipple&) = delete;
        cRipple& operator=(const cRipple&) = delete;
        // Turns the ripple with the camera about the vertical, scales and fades it by its age,
        // then ages it (at most 4).
        void update(const _sSerial::_sMatrix34& view);

        _sStandardModel model;
        _sSerial::_sMatrix34 mWorld = _sSerial::_sMatrix34::unit;
        int32_t iAge = 0;
    };

    // A falling drop drawn as a stretched model (not used by the ripples).
    class cDrop
    {
    public:
        cDrop();
        cDrop(const cDrop&) = delete;
        cDrop& operator=(const cDrop&) = delete;
        void init(_sSerial::_sSceneDatabase* database);
        void initPosition(const _sSerial::_sMatrix34& view, const _sSerial::_sVector3d& base);
        void update(const _sSerial::_sMatrix34& view, const _sSerial::_sVector3d& base);

        _sStandardModel model;
        _sSerial::_sMatrix34 mWorld = _sSerial::_sMatrix34::unit;
        _sSerial::_sVector3d vPosition = {0.0f, 0.0f, 0.0f};
        _sSerial::_sVector3d vVelocity = {0.0f, 0.0f, 0.0f};
        int32_t iLife = 0;
    };

    cCourseRain() = default;
    ~cCourseRain();
    cCourseRain(const cCourseRain&) = delete;
    cCourseRain& operator=(const cCourseRain&) = delete;

    // (Re)builds the effect for a course: loads the ripple scene, attaches the renderer's shader
    // groups, binds the ripples. Without the file the course is kept and nothing is shown.
    void initialize(cCourse* course);
    // Forgets the course; detaches and destroys the effect.
    void terminate();
    // The per-frame step with the player car's centre-path position (whole points).
    void tick(long pathIndex);
    // Queues the ripples into the main frame scene manager when the last tick placed them.
    void draw();

    bool isVisible() const { return ucVisible != 0; }

    cCourse* pCourse = nullptr;
    cPathUtil* pCenterPath = nullptr;
    int32_t iLookAhead = 1;
    _sSerial::_sSceneDatabase* pSceneDatabase = nullptr;
    cRipple aRipple[kRipples];
    uint8_t ucVisible = 0;
    _sSerial::_sVector3d vPrevCamera = {0.0f, 0.0f, 0.0f};
    int32_t iCounter = 0;

private:
    void releaseEffect();
};
