#pragma once
// The free camera steered with the development mouse and keyboard (port 1 of the engine's input
// ports): O + left button orbits, P + left button dollies, Z + left button moves in the view
// plane (right button: zooms), T + left button turns. The first rule that applies wins.
#include "race/camera/cPellCamera.h"

class cXsiCamera : public cPellCamera
{
public:
    static constexpr unsigned long kKEY_ORBIT = 79; // 'O'
    static constexpr unsigned long kKEY_DOLLY = 80; // 'P'
    static constexpr unsigned long kKEY_MOVE = 90;  // 'Z'
    static constexpr unsigned long kKEY_TURN = 84;  // 'T'

    cXsiCamera() = default;
    ~cXsiCamera() override;

    // doUiCamera, then the free camera's view.
    void update(bool paused) override;
    void doUiCamera();
};
