#pragma once
// The development keyboard and mouse of port 1 scripted through the engine's key table, button
// list and pointer query: keys and buttons are held in the tables, and each poll moves the
// pointer by the given amount, so the next checks read exactly that movement.
#include <cstdint>
#include <cstring>

#include "cabinet/sInterface.h"
#include "engine/system/sSystem.h"

namespace cameratest {

class DevInput
{
public:
    DevInput()
    {
        clearTables();
        _sSystem::g_isUse_Keyboard = true;
        _sSystem::g_isUse_Mouse = true;
        _sSystem::g_isUse_Joystick = false;
        _savedFlags = _sSystem::ulFlags;
        _sSystem::ulFlags |= _sSystem::kFLAG_WINDOW_ACTIVE;
        s_x = s_y = 0;
        _sInterface::setPointerQuery(pointer);
        _sInterface::reset();
        poll(0, 0); // the first poll only learns where the pointer is
    }
    ~DevInput()
    {
        clearTables();
        _sSystem::g_isUse_Keyboard = false;
        _sSystem::g_isUse_Mouse = false;
        _sSystem::ulFlags = _savedFlags;
        _sInterface::setPointerQuery(nullptr);
        _sInterface::reset();
    }
    DevInput(const DevInput&) = delete;
    DevInput& operator=(const DevInput&) = delete;

    // An X11 key symbol held or released.
    void key(unsigned keysym, bool down) { _sSystem::g_ucX11KeyTrgList[keysym] = down ? 1 : 0; }
    // Buttons 0 left, 1 middle, 2 right; 3 and 4 turn the wheel up and down.
    void button(int index, bool down) { _sSystem::g_ucX11ButtonTrgList[index] = down ? 1 : 0; }
    void releaseAll() { clearTables(); }
    // One poll, the pointer moved by (dx, dy) since the last.
    void poll(int32_t dx, int32_t dy)
    {
        s_x += dx;
        s_y += dy;
        _time += 16;
        _sInterface::execute(_time);
    }

private:
    static bool pointer(int32_t* x, int32_t* y)
    {
        *x = s_x;
        *y = s_y;
        return true;
    }
    static void clearTables()
    {
        std::memset(_sSystem::g_ucX11KeyTrgList, 0, sizeof _sSystem::g_ucX11KeyTrgList);
        std::memset(_sSystem::g_ucX11ButtonTrgList, 0, sizeof _sSystem::g_ucX11ButtonTrgList);
    }

    static inline int32_t s_x = 0;
    static inline int32_t s_y = 0;
    uint32_t _savedFlags = 0;
    uint32_t _time = 1000;
};

} // namespace cameratest
