#pragma once
// The computer rival of the story mode (controller kind 3): not driven by the vehicle dynamics
// but run along the course's guide path at a pace from the path's own timing and the rival's
// tables, kept within reach of the player, and placed on the road with four wheels, a sprung
// body and a jump state so that it looks driven. Corner wall checks only feed the effects; the
// rival takes no part in car-to-car collision.
//
// Split by concern: cTolvaOther.cpp (life cycle, tables, frame), TolvaOtherDrive.cpp (the path
// driving, OtherCarTest) and TolvaOtherPlace.cpp (the road placement, execOtherCar).
//
// Every guide-path read goes through the clamped accessor (car/OtherCarPath.h), so a rival near
// the end of its data, or on a file of any content, never reads outside its block.
#include <cstdint>

#include "car/CAR_GEO.h"
#include "car/CarCollision.h"
#include "car/cOtherCarBase.h"
#include "car/cTolvaCar.h"

class cPathUtil;
class cRace;
struct OtherCarPath;

class cTolvaOther : public cOtherCarBase, public TolvaBase
{
public:
    static constexpr int32_t kKIND = 3;
    static constexpr int32_t kTOLVA_MARK = 456; // the physics base's first word
    static constexpr int32_t kNO_CLOCK = -1000000;
    static constexpr float kSUSPENSION_TRAVEL = 0.04f;
    static constexpr int kGEOMETRY = 11;
    static constexpr long kSTART = 50;
    static constexpr int32_t kAIRBORNE = 40;

    // Event bits of the published pose.
    enum : uint8_t {
        EVENT_BRAKING = 0x1,    // rival 21
        EVENT_LIGHTS_OFF = 0x2, // rival 25
        EVENT_RIVAL19 = 0x4,
    };

    // ---- Data, in the order of the rival's record ----
    cPathUtil* centrePath = nullptr;
    cRace* race = nullptr;
    sCarPhysics* physics = nullptr; // owned
    uint16_t carId = 0xFFFF;
    int32_t courseDir = 1;
    float prevCurve = 0.0f;
    float speed = 0.0f; // path points per frame
    int32_t enabled = 0;
    float level = 1.0f;
    bool running = false;
    bool finished = false;
    bool pathEnd = false;
    uint8_t eventState = 0;
    OtherCarPath* path = nullptr; // owned block
    float geometry[kGEOMETRY] = {};
    float pointDuration = 0.0f;
    float pathPos = 0.0f;
    float smoothPos = 0.0f;
    int32_t lastClock = kNO_CLOCK;
    float suspensionTravel = kSUSPENSION_TRAVEL;
    CAR_GEO ownPose = {};
    CAR_GEO otherPose = {};
    CC_Param collision[2] = {};
    // Rival state kept beside the physics record.
    int32_t rivalId = 0;       // the table row: 0..31
    int32_t rawRivalId = 0;    // as the race gave it
    float keepUp[2] = {0.0f, 0.0f}; // low, high limits of the race difference
    float racePace = 1.0f;
    float headingAhead = 0.0f; // physics yaw of the path at pathPos
    int32_t skidIntensity = 0; // 0..255
    int32_t afterfireTimer = 0;
    float velocity[3] = {};
    float prevVelocity[3] = {};
    const char* pathFile = nullptr; // the file the path came from

    cTolvaOther();
    ~cTolvaOther() override;
    cTolvaOther(const cTolvaOther&) = delete;
    cTolvaOther& operator=(const cTolvaOther&) = delete;

    void init(unsigned long raceClockMs) override;
    void tick(unsigned long clockMs) override;
    void exit() override;
    void customDraw() override {}
    void changeCondition(long condition) override;

    // The path sampled at a position: position and heading interpolated toward the next point,
    // the further values of the point itself. True when the point 10 ahead is empty.
    bool getPosi(float pos, OtherCarPath* out) const;
    void initOtherCar();
    void OtherCarTest();
    void execOtherCar();
    void mtestDraw() {}

    // The physics yaw of travel from point i to i + 1.
    float heading(long i) const;
    // Section of a path position: 0..17.
    static int32_t sectionOf(float position);
    // The table row of a rival id; ids outside 0..31 use the neutral row.
    static int32_t tableRow(int32_t id);
    // The rival's own guide path file, or null for the course's.
    static const char* ownPathFile(int32_t id);
    // The stage round and retry factor of a session's record and count.
    static float levelOf(uint32_t stageRound, int32_t retries);
    uint8_t eventBits() const { return ownPose.flags; }
};
