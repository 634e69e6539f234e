#pragma once
// The path cars: controllers without dynamics that put the car on the road at a point of the
// course's centre path, heading along it, tilted to the road's normal. They differ only in how
// the path position moves:
//   cPathTraceCar      at a rate in points a second that the Up/Down buttons change (camera and
//                      race test sequences; the network path car rides on it)
//   cPathTraceCarTest  the same, wrapping at the path's ends, with a yaw offset from the wheel
//   cPathOtherCar      at a road speed in km/h, ramping up after the start signal and slowing in
//                      bends; wraps at the ends
//   cPathPointCar      where setPathPoint puts it
// On a reverse course (direction bits of the course code set) "ahead" is the point before.
#include <cstdint>

#include "car/cCarProgram.h"

class cPathUtil;
struct cCrsColliResult;
class cGUIControl;
class cSliderGUI;

class cPathTraceCar : public cCarProgram
{
public:
    // Change of the rate per tick while Up or Down is held.
    static constexpr float kRATE_STEP = 0.1f;

    int32_t lastClock = 0;  // ms of the previous tick
    int32_t pointCount = 0; // the centre path's
    float pathPos = 0.0f;   // fractional point index
    float rate = 0.0f;      // points a second
    cPathUtil* centrePath = nullptr; // the bound course's; not owned

    cPathTraceCar();
    ~cPathTraceCar() override = default;

    // The path point nearest the car's current position, then one tick.
    void init(unsigned long raceClockMs) override;
    // Rate keys of the input device's held word (Up +, Down -, left-held stops), the move, then
    // the placement.
    void tick(unsigned long clockMs) override;

protected:
    // +1 forward, -1 on a reverse course.
    float direction() const;
    // The base tick, then the milliseconds since the last tick (a clock set back counts 0); the
    // new clock is kept.
    int32_t beginTick(unsigned long clockMs);
    // The rate keys and the move along the path.
    void moveByRate(int32_t elapsedMs);
};

// A trace car that wraps at the path's ends and turns off the path by a yaw offset that the
// wheel's left and right selection keys move (up to one radian either way) and that returns to 0
// when neither is held.
class cPathTraceCarTest : public cPathTraceCar
{
public:
    static constexpr float kYAW_STEP = 0.01f;
    static constexpr float kYAW_LIMIT = 1.0f;

    float yawOffset = 0.0f; // -1..1 rad

    cPathTraceCarTest();

    void tick(unsigned long clockMs) override;
};

class cPathPointCar : public cCarProgram
{
public:
    int32_t lastClock = 0;
    int32_t pointCount = 0;
    float pathPos = 0.0f;
    cPathUtil* centrePath = nullptr;

    cPathPointCar();

    void setPathPoint(float pos) { pathPos = pos; }
    void init(unsigned long raceClockMs) override;
    void tick(unsigned long clockMs) override;
};

// A car that drives the centre path at a set road speed, which a speed slider on a developer
// panel sets while the panel key (input port 1, mask 0x2000000, F2) shows it.
class cPathOtherCar : public cCarProgram
{
public:
    static constexpr uint32_t kPANEL_KEY = 0x2000000;
    static constexpr uint32_t kPANEL_SCENE_MANAGER = 4;
    static constexpr const char* kSLIDER_NAME = "OtherCar Speed(km/h)";
    static constexpr float kSLIDER_MAXIMUM = 256.0f;
    static constexpr int32_t kRAMP_MS = 5000;
    static constexpr float kSTOP_DECAY = 0.94f;

    int32_t lastClock = 0;
    int32_t startClock = -1;      // when the car reaches full speed; -1 before the start signal
    int32_t pointCount = 0;
    float segmentLength = 0.0f;   // metres between two path points, measured at init
    float pathPos = 0.0f;
    float speedMs = 0.0f;         // current speed
    float curveFactor = 1.0f;     // 1 on a straight, 0.25 at a right angle
    float speedKmh = 100.0f;      // set speed
    bool stopping = false;
    bool showPanel = false;
    cPathUtil* centrePath = nullptr;
    cGUIControl* panel = nullptr;  // owned; holds the slider
    cSliderGUI* slider = nullptr;  // the panel's child

    cPathOtherCar();
    ~cPathOtherCar() override;
    cPathOtherCar(const cPathOtherCar&) = delete;
    cPathOtherCar& operator=(const cPathOtherCar&) = delete;

    // The fractional path position of the car's current position and the segment length there,
    // then one tick.
    void init(unsigned long raceClockMs) override;
    // Panel key; before the start signal the car stands; then the ramp or the stop, the bend's
    // slowing, the move with wrapping, the new bend and the brake; then the placement.
    void tick(unsigned long clockMs) override;
    // 4 (start signal): full speed 5 s after the last tick; 5 and 6: the car stops.
    void changeCondition(long condition) override;
    // While the panel shows: its update, and the slider's value becomes the set speed.
    void customUpdate() override;
    // While the panel shows: queued into scene manager 4.
    void customDraw() override;

private:
    // The panel of one slider, at column 1, row slot x 4 + 20 (each slot a panel of its own).
    void buildPanel();
    void destroyPanel();
};

namespace path_car {

// Where a path car wraps: on a closed path at count - 3 back by count and below -3 on by count;
// on an open path from count - 3 to 0 and from below 0 to count - 3.
float wrapPosition(float pos, int32_t count, bool closed);

// The bend factor at pos: (u1 . u2)^2 * 0.75 + 0.25 over the directions from pos to one point
// ahead and from there to two ahead; a zero-length step counts as straight.
float curveFactor(const cPathUtil& path, float pos, float dir);

struct Placement
{
    cCrsColliResult* result = nullptr;  // the road query's record; null: the car state's body one
    float yawOffset = 0.0f;
    bool smoke = false;                 // smoke and wheel speeds (trace and point cars)
};

// The car state on the road at pos: position 0.3 above the road, heading to the point ahead,
// pitch and roll from the road normal; the speed from the move since the last placement and the
// wheel spin from the speed.
void place(cCarProgram& car, const cPathUtil& path, float pos, float dir, int32_t elapsedMs,
           const Placement& how);

} // namespace path_car
