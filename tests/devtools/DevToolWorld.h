#pragma once
// A small world for running the developer tools headless, frame by frame: the stepped frame
// clock, a sequence manager, the UI input device, a camera interface with its main channel, the
// text overlay's queue, and the development keyboard of port 1 scripted through the engine's key
// table. Counts of the timer pool and the channel's slots tell whether a tool left them as it
// found them.
#include <gtest/gtest.h>

#include <cstring>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "cabinet/cUi.h"
#include "cabinet/sInterface.h"
#include "engine/render/sFix.h"
#include "engine/system/sSystem.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cCameraInterface.h"

namespace devtest {

constexpr unsigned kXK_END = 0xFF57;
constexpr unsigned kXK_BACKSPACE = 0xFF08;
constexpr unsigned kXK_DELETE = 0xFFFF;
constexpr unsigned kXK_V = 0x0056;
constexpr unsigned kXK_C = 0x0043;

class ToolWorld : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cSequenceManager::_pInstance = &manager;
        cUi::pInstance = &ui;
        cTimer::_pInstance = &timer;
        cameras = new cCameraInterface;
        cCameraInterface::_pInstance = cameras;
        ASSERT_GE(cameras->attachMainChannel(), 0);
        savedFlags = _sSystem::ulFlags;
        _sSystem::ulFlags |= _sSystem::kFLAG_FIX_ACTIVE | _sSystem::kFLAG_WINDOW_ACTIVE;
        _sSystem::g_isUse_Keyboard = true;
        std::memset(_sSystem::g_ucX11KeyTrgList, 0, sizeof _sSystem::g_ucX11KeyTrgList);
        _sInterface::reset();
        _sFix::clear();
        clockMs = 100000;
        cTimer::advanceFrame(clockMs);
    }
    void TearDown() override
    {
        for (int i = 0; i < 20 && manager.orderCount > 0; ++i) {
            for (int32_t slot = 0; slot < 64; ++slot)
                if (cSequence* left = manager.get(slot))
                    left->kill();
            frame();
        }
        std::memset(_sSystem::g_ucX11KeyTrgList, 0, sizeof _sSystem::g_ucX11KeyTrgList);
        _sInterface::reset();
        _sSystem::g_isUse_Keyboard = false;
        _sSystem::ulFlags = savedFlags;
        _sFix::clear();
        delete cameras;
        cCameraInterface::_pInstance = nullptr;
        cTimer::_pInstance = nullptr;
        cUi::pInstance = nullptr;
        cSequenceManager::_pInstance = nullptr;
    }

    // One frame of stepMs: the keys held as given, port 1 polled, the manager's passes; the
    // overlay lines the frame drew.
    unsigned long frame(uint32_t uiTrigger = 0, int32_t stepMs = 16)
    {
        clockMs += uint32_t(stepMs);
        cTimer::advanceFrame(clockMs);
        _sInterface::execute(clockMs);
        ui._ulTrigger = uiTrigger;
        _sFix::clear();
        manager.routine(false);
        ui._ulTrigger = 0;
        return _sFix::getEntryCount();
    }
    // A key pressed for one frame and let go in the next.
    unsigned long press(unsigned keysym)
    {
        _sSystem::g_ucX11KeyTrgList[keysym] = 1;
        const unsigned long lines = frame();
        _sSystem::g_ucX11KeyTrgList[keysym] = 0;
        frame();
        return lines;
    }
    int usedTimers() const
    {
        int n = 0;
        for (int32_t i = 0; i < 16; ++i)
            n += timer.getTimer(i) ? 1 : 0;
        return n;
    }
    static int usedCameras(const cCameraChannel* channel)
    {
        int n = 0;
        for (long i = 0; i < 16; ++i)
            n += channel->getCamera(i) ? 1 : 0;
        return n;
    }
    // Frames until the sequence of the slot is gone, at most limit; the frames it took.
    int runUntilGone(int32_t slot, int limit = 100)
    {
        int frames = 0;
        while (manager.get(slot) && frames < limit) {
            frame();
            ++frames;
        }
        return frames;
    }

    cTimer timer;
    cSequenceManager manager;
    cUi ui;
    cCameraInterface* cameras = nullptr;
    uint32_t clockMs = 0;
    uint32_t savedFlags = 0;
};

} // namespace devtest
