#pragma once
// The car of the ghost rewind test (seqResetYourLife): the physics car driven by the player,
// which stores every frame of the run whole (the player's analogue inputs, the car state and the
// physics car's snapshot) so that the run can be put back to an earlier frame, played on from the
// stored frames as a lead-in and handed back to the player, or replayed frame by frame.
//
// Modes: 0 records, 1 plays the lead-in (the stored inputs drive the car and the stored state
// overwrites what it computed), 2 replays the stored car states. The tick time comes from the
// frame counter (1000 / 60 ms a frame), not from the caller's clock, so that a rewound run keeps
// the clock of the frames it replays.
//
// At most kFRAMES frames are stored (6 minutes at 60 frames per second); the counter stops there,
// so a rewind, the save and the replay only ever read stored frames. The car still drives past
// the cap: its clock goes on counting the frames beyond it.
#include <cstdint>
#include <memory>

#include "car/cTolvaCar.h"
#include "carmodel/state/cCarState.h"

// One stored frame.
struct sResetFrame
{
    uint32_t frameNumber = 0; // the frame counter when stored
    uint32_t time = 0;        // tick time, ms
    uint8_t accel = 0;        // the UI input's analogue bytes of the frame
    uint8_t brake = 0;
    int8_t steer = 0;
    cCarState carState;       // the car's pose record
    sTolvaSnapshot physics;   // the physics car's dynamic block and work record
};

class cResetGhostCar : public cTolvaCar
{
public:
    static constexpr int32_t kFRAMES = 21600;
    static constexpr int32_t kNAME_SIZE = 256;
    enum MODE : int32_t { MODE_RECORD = 0, MODE_LEAD_IN = 1, MODE_REPLAY = 2 };

    // Written by the owner.
    int32_t mode = MODE_RECORD;
    bool recording = false; // the counter and the replay index move only while set
    int32_t frameCounter = 0;
    int32_t leadInCountdown = 0;
    int32_t replayIndex = 0;
    // Added to every tick time; 0 after init.
    int32_t timeOffset = 0;
    char nameBuffer[kNAME_SIZE] = {};

    cResetGhostCar();
    ~cResetGhostCar() override;

    void init(unsigned long time) override;
    void tick(unsigned long time) override;
    void exit() override;
    void customUpdate() override {}
    void customDraw() override {}

    // Puts the car back to stored frame n (clamped into the buffer) with the clock base of the
    // step before it.
    void restartAt(int32_t n, int32_t clockBaseMs);

    // The tick time of the current frame.
    uint32_t tickTime() const;
    // Stored frames: kFRAMES of them; frame(i) clamps i into them.
    const sResetFrame& frame(int32_t i) const;
    const sResetFrame* frames() const { return _frames.get(); }
    // How many frames are stored and readable (the counter, bounded by kFRAMES).
    int32_t storedFrames() const;
    // Bytes the frame buffer holds.
    static constexpr size_t bufferBytes() { return sizeof(sResetFrame) * size_t(kFRAMES); }

private:
    void record();
    void advanceCounter();
    void tickLeadIn();
    void tickReplay();

    std::unique_ptr<sResetFrame[]> _frames;
    // Frames driven while the counter stood at kFRAMES, which the clock still counts.
    int32_t _framesPastCap = 0;
};
