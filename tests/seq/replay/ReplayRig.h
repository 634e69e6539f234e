#pragma once
// The replays' headless bench: a test parent under the sequence manager on a stepped frame
// clock, the race frame installed, a course database of the test's own with one straight road,
// and the race context's clocks stepped with the frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "player/cGameSession.h"
#include "race/RaceContext.h"
#include "race/RaceFrame.h"
#include "race/camera/cCameraInterface.h"
#include "tests/course/CourseRecords.h"

namespace replay_rig {

class Parent : public cSequence
{
public:
    int ended = 0;
    long childResult = -1;
    void childTerminationHandler(long, long code) override
    {
        ++ended;
        childResult = code;
    }
    void makeName() override { setName("ReplayParent"); }
};

class Rig
{
public:
    static constexpr uint32_t kFRAME_MS = 16;

    Rig()
    {
        installRaceFrame();
        savedSystem = race_ctx::systemTime;
        savedMicros = race_ctx::microTime;
        race_ctx::systemTime = [] { return uint32_t(s_clock); };
        race_ctx::microTime = [] { return s_micros; };
        s_clock = 100000;
        s_micros = 1000000;
        courseIndex = db.add("RACE", course_records::straight(400), {10.0f, 110.0f, 210.0f, 310.0f});
        cSequenceManager::_pInstance = &manager;
        cTimer::_pInstance = &timer;
        cTimer::advanceFrame(s_clock);
        cCameraInterface::_pInstance = &cameras;
        cameras.attachMainChannel();
        parent = new Parent;
        parentSlot = manager.regist(parent, -1);
        frame();
    }
    // Ends the parent and its children (their exits run now); the destructor does it otherwise.
    void shutdown()
    {
        if (parentSlot < 0)
            return;
        manager.forceTerminate(parentSlot);
        manager.killSequence(parentSlot);
        parentSlot = -1;
    }
    ~Rig()
    {
        shutdown();
        cCameraInterface::_pInstance = nullptr;
        cSequenceManager::_pInstance = nullptr;
        cTimer::_pInstance = nullptr;
        delete cGameSession::_pInstance;
        cGameSession::_pInstance = nullptr;
        race_ctx::systemTime = savedSystem;
        race_ctx::microTime = savedMicros;
        uninstallRaceFrame();
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    void frame(uint32_t ms = kFRAME_MS)
    {
        s_clock += ms;
        s_micros += int64_t(ms) * 1000;
        cTimer::advanceFrame(s_clock);
        manager.routine(false);
    }
    int32_t start(cSequence* child) { return childSlot = manager.regist(child, parentSlot); }
    // The parent's relay to its children, as the attract loop sends its signals.
    void signal(long number) { manager.relaySignal(parentSlot, parentSlot, number, nullptr); }
    // Frames until done() or the limit; whether it held.
    template <class F>
    bool runUntil(F done, int limit = 5000)
    {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            frame();
        }
        return done();
    }
    static int32_t now() { return cTimer::now(); }

    course_records::TestCourseDB db;
    int32_t courseIndex = 0;
    // The application's cameras, with their main channel.
    cCameraInterface cameras;
    cTimer timer;
    cSequenceManager manager;
    Parent* parent = nullptr; // the manager's
    int32_t parentSlot = -1;
    int32_t childSlot = -1;

    static inline uint32_t s_clock = 0;
    static inline int64_t s_micros = 0;

private:
    uint32_t (*savedSystem)() = nullptr;
    int64_t (*savedMicros)() = nullptr;
};

} // namespace replay_rig
