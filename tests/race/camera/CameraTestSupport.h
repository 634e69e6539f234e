#pragma once
// Helpers of the camera tests: the timer pool with its game clock stepped by hand, a registered
// scene manager with its engine camera, a camera that records its updates and its deletion, and
// comparisons of the engine's matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "app/base/cTimer.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"
#include "race/camera/cCamera.h"

namespace cameratest {

// The timer pool as the cameras find it, its game clock at 0 on a fixed frame time. The window
// is 800 x 600 meanwhile, so that a channel's aspect is not the engine's default by chance.
class GameClock
{
public:
    static constexpr uint32_t kWINDOW_X = 800;
    static constexpr uint32_t kWINDOW_Y = 600;

    GameClock() : pool(std::make_unique<cTimer>())
    {
        cTimer::_nCounter = 0;
        cTimer::_nFrameTime = cTimer::_nBaseOffset = cTimer::_nPrev = 5000;
        cTimer::_pInstance = pool.get();
        _sSystem::ulWindowSizeX = kWINDOW_X;
        _sSystem::ulWindowSizeY = kWINDOW_Y;
    }
    ~GameClock()
    {
        cTimer::_pInstance = nullptr;
        cTimer::_bIsPaused = false;
        _sSystem::ulWindowSizeX = 640;
        _sSystem::ulWindowSizeY = 480;
    }
    GameClock(const GameClock&) = delete;
    GameClock& operator=(const GameClock&) = delete;

    void step(uint32_t ms) { cTimer::advanceFrame(uint32_t(cTimer::_nFrameTime) + ms); }

    int32_t timersInUse() const
    {
        int32_t n = 0;
        for (const sTimerData* timer : pool->slots)
            n += timer != nullptr;
        return n;
    }
    // Takes every free timer of the pool.
    void exhaust()
    {
        while (pool->createTimer() >= 0) {
        }
    }

    std::unique_ptr<cTimer> pool;
};

// Scene manager `id` registered in the engine's table, its engine camera attached.
class EngineView
{
public:
    explicit EngineView(uint32_t id)
    {
        registered = manager.initialize(id);
        manager.attachCamera(&camera);
    }
    ~EngineView()
    {
        manager.attachCamera(nullptr);
        manager.terminate();
    }
    EngineView(const EngineView&) = delete;
    EngineView& operator=(const EngineView&) = delete;

    _sSceneManager manager;
    _sCamera camera;
    bool registered = false;
};

// A plain camera that counts its updates, keeps the last pause flag, can move its eye along x
// on each update, and counts its deletion in a counter the test owns.
class ProbeCamera : public cCamera
{
public:
    explicit ProbeCamera(int* deletions = nullptr) : deleted(deletions) {}
    ~ProbeCamera() override
    {
        if (deleted)
            ++*deleted;
    }

    void update(bool paused) override
    {
        ++updates;
        lastPaused = paused;
        position.x += moveX;
        cCamera::update(paused);
    }

    int updates = 0;
    bool lastPaused = false;
    float moveX = 0.0f;
    int* deleted;
};

inline void expectMatrixEq(const _sSerial::_sMatrix34& actual, const _sSerial::_sMatrix34& expected)
{
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(actual.m[r][c], expected.m[r][c]) << "row " << r << " column " << c;
    }
}

inline void expectVectorEq(const _sSerial::_sVector3d& actual, const _sSerial::_sVector3d& expected)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
}

// The engine's perspective of these values, as a reference.
inline _sSerial::_sMatrix44 perspective(float fov, float aspect, float nearClip, float farClip)
{
    _sCamera reference;
    reference.setPerspective(fov, aspect, nearClip, farClip);
    return reference.mProjection;
}

// The look-at rule computed in double from the formula, as the tests' own reference:
// Z = normalize(eye - at), X = normalize(up x Z), Y = Z x X, rows (A, -A . eye).
inline _sSerial::_sMatrix34 referenceLookAt(const _sSerial::_sVector3d& eye,
                                            const _sSerial::_sVector3d& at,
                                            const _sSerial::_sVector3d& up = {0.0f, 1.0f, 0.0f})
{
    const double e[3] = {eye.x, eye.y, eye.z};
    double z[3] = {double(eye.x) - at.x, double(eye.y) - at.y, double(eye.z) - at.z};
    const double u[3] = {up.x, up.y, up.z};
    auto normalize = [](double* v) {
        const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        for (int i = 0; i < 3; ++i)
            v[i] /= l;
    };
    auto cross = [](const double* a, const double* b, double* out) {
        out[0] = a[1] * b[2] - a[2] * b[1];
        out[1] = a[2] * b[0] - a[0] * b[2];
        out[2] = a[0] * b[1] - a[1] * b[0];
    };
    normalize(z);
    double x[3], y[3];
    cross(u, z, x);
    normalize(x);
    cross(z, x, y);
    const double* rows[3] = {x, y, z};
    _sSerial::_sMatrix34 out;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            out.m[r][c] = float(rows[r][c]);
        out.m[r][3] = float(-(rows[r][0] * e[0] + rows[r][1] * e[1] + rows[r][2] * e[2]));
    }
    return out;
}

// Element by element within tolerance (1e-5 unless said), relative for elements above 1: a
// translation of a point 100 m away is good to its float's last place, not to 1e-5 m.
inline void expectMatrixNear(const _sSerial::_sMatrix34& actual,
                             const _sSerial::_sMatrix34& expected, float tolerance = 1e-5f)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual.m[r][c], expected.m[r][c],
                        tolerance * std::fmax(1.0f, std::fabs(expected.m[r][c])))
                << "row " << r << " column " << c;
}

inline void expectVectorNear(const _sSerial::_sVector3d& actual,
                             const _sSerial::_sVector3d& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace cameratest
