#pragma once
// A camera that travels along a path, one unit above it, looking five points ahead, measuring
// its motion in game time. A developer changes its speed (cabinet up and down, B), turns and
// tilts the view about its own axes (cabinet left and right, A D W S, or Ctrl with the left
// button and the mouse) and pulls it back (Ctrl with the middle button). It owns its path; a path
// that did not load leaves the camera standing where it is.
#include <cstdint>

#include "race/camera/cCamera.h"

class cPathUtil;

class cPathCamera : public cCamera
{
public:
    // Input port 1 bits.
    static constexpr uint32_t kCTRL = 0x80;
    static constexpr uint32_t kSHIFT = 0x100;
    static constexpr uint32_t kSPACE = 0x40;
    static constexpr uint32_t kHOME = 0x10000;
    static constexpr uint32_t kLEFT_BUTTON = 0x20000000;
    static constexpr uint32_t kMIDDLE_BUTTON = 0x80000000;
    // Held keys of the cabinet's input device.
    static constexpr uint32_t kUI_LEFT = 0x80;
    static constexpr uint32_t kUI_RIGHT = 0x100;
    static constexpr uint32_t kUI_UP = 0x800;
    static constexpr uint32_t kUI_DOWN = 0x1000;
    static constexpr float kLOOK_AHEAD = 5.0f; // path points

    cPathUtil* path = nullptr; // owned
    float pathPosition = 0.0f;
    float speed = 1.0f; // path points per second of game time
    float yaw = 0.0f;
    float pitch = 0.0f;
    int32_t lastTime = 0;
    float dolly = 0.0f;

    explicit cPathCamera(const char* pathFile);
    ~cPathCamera() override;
    cPathCamera(const cPathCamera&) = delete;
    cPathCamera& operator=(const cPathCamera&) = delete;

    // The values of construction; the path stays loaded.
    void reset();
    void update(bool paused) override;
};
