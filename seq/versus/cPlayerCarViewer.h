#pragma once
// The player's own car turning slowly on the selection backdrop while the versus matching
// searches: one camera of its own in the main camera channel, the backdrop course model and the
// car model, and the renderer's showroom switches.
//
//     viewer.create(player);      // camera, models, wheel positions, renderer switches
//     each frame: viewer.draw();  // turns 0.01 rad, updates and draws once loaded
//
// Without the "Selector" course record or the player's car record, or without a free camera
// slot, the missing part is logged and left out: nothing of it is drawn. Main thread only.
#include <cstddef>
#include <cstdint>

#include "carmodel/state/cCarState.h"

class cCarModel;
class cCourseModel;
class cPlayer;

class cPlayerCarViewer
{
public:
    static constexpr float kTURN_PER_FRAME = 0.01f; // radians per drawn frame
    static constexpr const char* kBACKDROP = "Selector";
    static constexpr size_t kBACKDROP_COMPARE = 9; // the name with its terminator
    static constexpr uint32_t kREVERSE = 0x10000000u;
    // Car database parameters: front and rear half treads, front and rear axle distances.
    static constexpr int kFRONT_TREAD = 4, kREAR_TREAD = 5, kFRONT_AXLE = 6, kREAR_AXLE = 7;

    cCourseModel* courseModel = nullptr; // owned
    cCarModel* carModel = nullptr;       // owned
    long cameraSlot = -1;
    cCarState carState;
    // The first frame with both models loaded has set the car up for the showroom.
    bool prepared = false;

    cPlayerCarViewer();
    virtual ~cPlayerCarViewer();
    cPlayerCarViewer(const cPlayerCarViewer&) = delete;
    cPlayerCarViewer& operator=(const cPlayerCarViewer&) = delete;

    void create(cPlayer* player);
    void draw();

    // The course code of the backdrop record: its index (low 8 bits), reverse.
    static unsigned long backdropCode(size_t recordIndex);
    bool modelsLoaded() const;
};
