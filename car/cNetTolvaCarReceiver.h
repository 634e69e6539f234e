#pragma once
// The online battle's opponent. Online packets arrive late, irregularly and every second frame,
// so the receiver does not replay the opponent's poses: it drives its own copy of the car along
// the guide path, steered by the prediction block of the opponent's packets (path position,
// catch-up distance, lateral offsets, wrong-way flag). Its path speed is pulled toward the
// reported position at per-course rates, it coasts toward a per-course pace between packets,
// and it sits on the road with a sprung body; a wall that pushes too hard or a wheel off the
// road snaps it onto the reported position. Pedals and flags are copied through, so the
// other-car engine sound and the afterfire cues follow the opponent.
//
// Every prediction is taken inside bounds before use: the path position within the guide path,
// the offsets within +-7 m, the catch-up distance within 0..50 points.
#include <cstdint>

#include "car/cOtherCarBase.h"
#include "car/cTolvaCar.h"
#include "car/pktVehicleTolva.h"

class cRace;
class cUDPVecicleTolvaWatcher;
struct OtherCarPath;

class cNetTolvaCarReceiver : public cOtherCarBase, public TolvaBase
{
public:
    static constexpr int32_t kNO_CLOCK = -1000000;
    static constexpr int kMAX_PACKETS_PER_TICK = 999;
    static constexpr int32_t kWRONG_WAY_FRAMES = 59;
    static constexpr int kGEOMETRY = cTolvaCar::kGEOMETRY;
    static constexpr int kCOURSE_TABLE = 16;

    // Per course direction (course index x 2 + 1 forward, + 0 reverse).
    static const float COMPaceTable[kCOURSE_TABLE];
    static const float PaceAjust1[kCOURSE_TABLE];
    static const float PaceAjust0[kCOURSE_TABLE];

    cRace* race = nullptr;
    OtherCarPath* path = nullptr;  // owned, the guide-path block
    sCarPhysics* physics = nullptr; // owned
    uint32_t carId = 0;
    int32_t courseDir = 0;
    float geometry[kGEOMETRY] = {};
    float pathPos = 0.0f;
    bool pathEnd = false;
    bool finished = false;

    pktVehicleTolva packet;
    bool racing = false;
    bool snap = false;
    bool disconnected = false; // set by the online race sequence; not read here
    float offsetX = 0.0f, offsetZ = 0.0f;
    float pace = 1.0f;
    float blend = 0.0f;
    float finishBlend = 0.1f;
    Yosoku prediction = {};
    float peerDifference = 0.0f;
    float turn = 0.0f;
    int32_t lastStamp = 0;
    int32_t staleFrames = 0;
    int32_t wrongWayCount = 0;
    uint32_t peerId;
    cUDPVecicleTolvaWatcher* watcher = nullptr; // owned
    // The previous tick's race time; init resets it, so each race starts with a 1/120 s step.
    int32_t prevClock = kNO_CLOCK;
    // Packets taken, and those of them that did not read back after decoding.
    int32_t takenPackets = 0;
    int32_t refusedPackets = 0;

    explicit cNetTolvaCarReceiver(uint32_t peer);
    ~cNetTolvaCarReceiver() override;

    void init(unsigned long raceClockMs) override;
    void tick(unsigned long raceTime) override;
    // Stops the engine sound.
    void exit() override;
    void customDraw() override {}
    // 3 starts the engine sound, 4 sets racing, 5 and 6 set finished.
    void changeCondition(long condition) override;

    int32_t getNextFrameTime();
    // Whether a packet waits (a negative race time is a time, not "none").
    bool hasNextFrame();
    // Takes the oldest packet into out; false when none, or when it did not read back.
    bool getNextFrame(pktVehicleTolva& out);

    // The guide path at a path position: x, y, z and heading interpolated between point i and
    // i + 1, the rest copied from point i; true when point i + 2 is empty (the path's end).
    bool getPosi(float pos, OtherCarPath* out) const;
    // The physics state from the car state's pose, everything else still.
    void initOtherCar();
    // Path driving from a prediction.
    void OtherCarTest(const Yosoku& y);
    // The body on the road.
    void execOtherCar();

    // The path heading at point i (the physics yaw of travel from i to i + 1).
    float heading(long i) const;
    // The guide-path length in points (before the first empty record).
    long pathLength() const { return _nPathLength; }

private:
    Yosoku boundedPrediction(const Yosoku& y) const;
    const OtherCarPath& point(long i) const;

    long _nPathLength = 0;
    float _afWheelPos[4][3] = {};
    float _afPrevVelocity[3] = {};
};
