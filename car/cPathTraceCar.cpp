/*
 * Moves cars along the course's centre path without physics. Each car keeps a fractional point
 * index in pathPos; its tick measures the elapsed time, changes pathPos by its own rule and calls
 * path_car::place, which writes position, angles, speed and wheel spin into the car state. The
 * trace cars move at a rate set by held keys, the point car stays where init put it, and the other
 * car follows a speed slider and slows in bends. Each init ends with a tick at the same clock,
 * which places the car before any time has passed.
 */
#include "car/cPathTraceCar.h"

#include <algorithm>
#include <cmath>

#include "app/cPathUtil.h"
#include "cabinet/cUi.h"
#include "cabinet/sInterface.h"
#include "carmodel/state/cCarState.h"
#include "course/cCourse.h"
#include "course/cCourseCollision.h"
#include "devtools/gui/cGUIControl.h"
#include "devtools/gui/cSliderGUI.h"
#include "engine/scene/scene/sSceneManager.h"

using _sSerial::_sVector3d;

namespace {

// The car stands this far above the road it is placed on.
constexpr float kRIDE_HEIGHT = 0.3f;
// Wheel speeds are shown up to this.
constexpr float kWHEEL_SPEED_LIMIT = 240.0f;

uint32_t heldKeys()
{
    const cUi* ui = tInterfaceSupport<cUi>::pInstance;
    // Without a UI no key counts as held, so a trace car keeps its rate.
    return ui != nullptr ? ui->_ulStatus : 0u;
}

// The sign is used both to advance pathPos and to choose the point the car faces, so a car on a
// reversed course runs down the indices facing forwards.
float directionOf(const cCourse* course)
{
    return course != nullptr && course->isReverse() ? -1.0f : 1.0f;
}

// The base tick, then the elapsed milliseconds since lastClock, which takes the new clock.
int32_t elapsedSince(int32_t& lastClock, unsigned long clockMs)
{
    const int32_t now = int32_t(uint32_t(clockMs));
    // Unsigned subtraction survives the clock's sign change: from 2147483647 to -2147483648 is 1
    // ms.
    const int32_t elapsed = int32_t(uint32_t(now) - uint32_t(lastClock));
    lastClock = now;
    // A clock that stepped back counts as no time, and lastClock has already taken the new value.
    return std::max(elapsed, 0);
}

// The nearest path point to the car's position, as a whole index; 0 on an empty path.
float nearestPoint(const cPathUtil& path, const cCarState& cs)
{
    const long point = path.searchPoint(cs.position, 0, 1);
    return point >= 0 ? float(point) : 0.0f;
}

_sVector3d minus(const _sVector3d& a, const _sVector3d& b) { return _sVector3d(a.x - b.x, a.y - b.y, a.z - b.z); }

// Unit vector, or false for a zero (or not finite) length.
bool unit(_sVector3d& v)
{
    const double len = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
    // Written as a negated test so that NaN is refused too.
    if (!(len > 0.0) || !std::isfinite(len))
        return false;
    v = _sVector3d(float(v.x / len), float(v.y / len), float(v.z / len));
    return true;
}

} // namespace

namespace path_car {

float wrapPosition(float pos, int32_t count, bool closed)
{
    const float n = float(count);
    if (closed) {
        if (pos >= n - 3.0f)
            pos -= n;
        else if (pos < -3.0f)
            pos += n;
        return pos;
    }
    // Below 0, not at 0: a car that has just wrapped to 0, or stands there, stays.
    if (pos >= n - 3.0f)
        return 0.0f;
    if (pos < 0.0f)
        return n - 3.0f;
    return pos;
}

float curveFactor(const cPathUtil& path, float pos, float dir)
{
    const _sVector3d p0 = path.getPointEx(pos);
    const _sVector3d p1 = path.getPointEx(pos + dir);
    const _sVector3d p2 = path.getPointEx(pos + 2.0f * dir);
    _sVector3d u1 = minus(p1, p0), u2 = minus(p2, p1);
    if (!unit(u1) || !unit(u2))
        return 1.0f;
    const float d = u1.x * u2.x + u1.y * u2.y + u1.z * u2.z;
    // d is the cosine of the bend between two neighbouring steps. Straight on gives 1, a 30 degree
    // bend 0.8125 and a right angle 0.25, so the factor never stops a car by itself. Points that
    // coincide count as straight.
    return d * d * 0.75f + 0.25f;
}

// Reads the old position from the state before overwriting it, because speed comes from the
// distance between the two. Call it once per tick, with the time since the previous placement.
void place(cCarProgram& car, const cPathUtil& path, float pos, float dir, int32_t elapsedMs, const Placement& how)
{
    cCarState* cs = car.getCarState();
    if (cs == nullptr)
        return;
    const _sVector3d p0 = path.getPointEx(pos);
    const _sVector3d p1 = path.getPointEx(pos + dir);
    // atan2 takes the ratio only, so the heading needs no normalised direction.
    const float yaw = std::atan2(p1.x - p0.x, p1.z - p0.z);

    float height = p0.y;
    _sVector3d n(0.0f, 1.0f, 0.0f);
    cCourseCollision* colli = car.course != nullptr ? car.course->getCollision() : nullptr;
    if (colli != nullptr) {
        // A caller may supply its own result record; otherwise the body's slot in the car state is
        // overwritten.
        cCrsColliResult* r = how.result != nullptr ? how.result : &cs->colliResult[cCarState::kCOLLI_BODY];
        if (colli->check(r, p0)) {
            // With the path point at height 10 and the road 0.8 below it, the car stands at 9.5.
            // If the check fails, it keeps the path point's height and stays level.
            height = p0.y + kRIDE_HEIGHT - (r->bHit ? r->fDistance : 0.0f);
            if (r->bHit)
                n = r->vNormal;
        }
    }

    const _sVector3d previous = cs->position;
    const float sy = std::sin(yaw), cy = std::cos(yaw);
    cs->position = _sVector3d(p0.x, height, p0.z);
    // The road normal is split along and across the heading to give pitch and roll. At yaw 0 a
    // normal of (0, 0.995, 0.1) gives a pitch of about 0.1 rad and no roll. Both use the path
    // heading, so yawOffset turns the car without changing its tilt.
    cs->pitch = std::atan2(sy * n.x + cy * n.z, n.y);
    cs->roll = std::atan2(-(cy * n.x - sy * n.z), n.y);
    cs->yaw = yaw + how.yawOffset;

    // With no time passed there is nothing to divide by, so the last speed stays. Moving 0.5 m in
    // 16 ms gives 112.5 km/h.
    if (elapsedMs > 0) {
        const float dx = cs->position.x - previous.x, dy = cs->position.y - previous.y, dz = cs->position.z - previous.z;
        cs->speed = std::sqrt(dx * dx + dy * dy + dz * dz) / (float(elapsedMs) * 0.001f) * 3.6f;
    }
    const float seconds = float(elapsedMs) * 0.001f;
    for (int i = 0; i < cCarState::kTIRES; ++i)
        cs->tireSpin[i] += cs->speed * 3.6f * seconds / 1.8f;
    if (how.smoke)
        for (int i = 0; i < cCarState::kTIRES; ++i) {
            cs->skidSmoke[i] = 1.0f;
            cs->skidDust[i] = 1.0f;
            cs->tireTravel[i] = std::clamp(cs->speed, 0.0f, kWHEEL_SPEED_LIMIT);
        }
}

} // namespace path_car

// ---- cPathTraceCar ----

cPathTraceCar::cPathTraceCar() { kind = KIND_PATH_TRACE; }

float cPathTraceCar::direction() const { return directionOf(course); }

// Call once per tick: lastClock moves here, so a second call with the same clock returns 0.
int32_t cPathTraceCar::beginTick(unsigned long clockMs)
{
    cCarProgram::tick(clockMs);
    return elapsedSince(lastClock, clockMs);
}

void cPathTraceCar::init(unsigned long raceClockMs)
{
    centrePath = course != nullptr ? course->getCenterPath() : nullptr;
    const cCarState* cs = getCarState();
    if (centrePath != nullptr && cs != nullptr)
        pathPos = nearestPoint(*centrePath, *cs);
    pointCount = centrePath != nullptr ? centrePath->pointCount : 0;
    // Must be set before the tick below, or the car would move by the whole clock value.
    lastClock = int32_t(uint32_t(raceClockMs));
    tick(raceClockMs);
}

void cPathTraceCar::moveByRate(int32_t elapsedMs)
{
    const uint32_t keys = heldKeys();
    if ((keys & cUi::KEY_UP) != 0)
        rate += kRATE_STEP;
    if ((keys & cUi::KEY_DOWN) != 0)
        rate -= kRATE_STEP;
    // Tested last, so it overrides up and down held at the same time.
    if ((keys & cUi::KEY_LEFT_HELD) != 0)
        rate = 0.0f;
    // The rate is in path points per second: 10 over 16 ms moves the car 0.16 points. The key
    // steps above are per tick and do not scale with time.
    pathPos += rate * (float(elapsedMs) * 0.001f) * direction();
}

void cPathTraceCar::tick(unsigned long clockMs)
{
    const int32_t elapsed = beginTick(clockMs);
    if (centrePath == nullptr)
        return;
    moveByRate(elapsed);
    path_car::Placement how;
    how.smoke = true;
    path_car::place(*this, *centrePath, pathPos, direction(), elapsed, how);
}

// ---- cPathTraceCarTest ----

cPathTraceCarTest::cPathTraceCarTest() { kind = KIND_PATH_TRACE_TEST; }

void cPathTraceCarTest::tick(unsigned long clockMs)
{
    const int32_t elapsed = beginTick(clockMs);
    if (centrePath == nullptr)
        return;
    moveByRate(elapsed);
    pathPos = path_car::wrapPosition(pathPos, pointCount, centrePath->isClosed);

    const uint32_t keys = heldKeys();
    // The offset grows to the limit while a key is held, with left winning over right, and returns
    // to 0 after release. The snap below one step keeps it from swinging around 0.
    if ((keys & cUi::KEY_LEFT_SELECT) != 0)
        yawOffset = std::min(yawOffset + kYAW_STEP, kYAW_LIMIT);
    else if ((keys & cUi::KEY_RIGHT_SELECT) != 0)
        yawOffset = std::max(yawOffset - kYAW_STEP, -kYAW_LIMIT);
    else if (std::fabs(yawOffset) < kYAW_STEP)
        yawOffset = 0.0f;
    else
        yawOffset += yawOffset > 0.0f ? -kYAW_STEP : kYAW_STEP;

    path_car::Placement how;
    cCourseCollision* colli = course != nullptr ? course->getCollision() : nullptr;
    // Uses the collision object's own record, so this car's body slot is not written by the
    // placement.
    how.result = colli != nullptr ? &colli->result : nullptr;
    how.yawOffset = yawOffset;
    path_car::place(*this, *centrePath, pathPos, direction(), elapsed, how);
}

// ---- cPathPointCar ----

cPathPointCar::cPathPointCar() { kind = KIND_PATH_POINT; }

void cPathPointCar::init(unsigned long raceClockMs)
{
    centrePath = course != nullptr ? course->getCenterPath() : nullptr;
    const cCarState* cs = getCarState();
    if (centrePath != nullptr && cs != nullptr)
        pathPos = nearestPoint(*centrePath, *cs);
    pointCount = centrePath != nullptr ? centrePath->pointCount : 0;
    lastClock = int32_t(uint32_t(raceClockMs));
    tick(raceClockMs);
}

void cPathPointCar::tick(unsigned long clockMs)
{
    cCarProgram::tick(clockMs);
    const int32_t elapsed = elapsedSince(lastClock, clockMs);
    if (centrePath == nullptr)
        return;
    path_car::Placement how;
    how.smoke = true;
    // pathPos does not change after init, so the placement repeats the same point.
    path_car::place(*this, *centrePath, pathPos, directionOf(course), elapsed, how);
}

// ---- cPathOtherCar ----

cPathOtherCar::cPathOtherCar() { kind = KIND_PATH_OTHER; }

cPathOtherCar::~cPathOtherCar() { destroyPanel(); }

void cPathOtherCar::buildPanel()
{
    // Init may run again; the old panel goes first so it does not leak.
    destroyPanel();
    panel = new cGUIControl;
    panel->initialize();
    slider = new cSliderGUI;
    slider->initialize();
    slider->setName(kSLIDER_NAME);
    // Each start slot's panel on rows of its own.
    slider->setPosition(1, long(slot) * 4 + 20);
    slider->setSize(192.0f, 6.0f);
    slider->setRange(0.0f, kSLIDER_MAXIMUM);
    slider->setValue(speedKmh);
    panel->appendControl(slider);
}

void cPathOtherCar::destroyPanel()
{
    if (panel == nullptr)
        return;
    panel->destroy();
    delete panel;
    panel = nullptr;
    // customUpdate tests only the panel before reading the slider, so both pointers must be set
    // and cleared together.
    slider = nullptr;
}

void cPathOtherCar::customUpdate()
{
    if (!showPanel || panel == nullptr)
        return;
    panel->update();
    // The speed follows the slider only while the panel is shown; hiding it keeps the last value.
    speedKmh = slider->getValue();
}

void cPathOtherCar::customDraw()
{
    if (showPanel && panel != nullptr)
        panel->draw(_sSceneManager::get(kPANEL_SCENE_MANAGER));
}

void cPathOtherCar::init(unsigned long raceClockMs)
{
    centrePath = course != nullptr ? course->getCenterPath() : nullptr;
    const cCarState* cs = getCarState();
    if (centrePath != nullptr && cs != nullptr) {
        pathPos = centrePath->searchPointEx(cs->position, 0, 1);
        const long i = long(std::floor(pathPos));
        const _sVector3d a = centrePath->getPoint(i), b = centrePath->getPoint(i + 1);
        const _sVector3d d = minus(b, a);
        // Measured once, on the starting segment, and used by tick to turn metres into path points
        // along the whole path.
        segmentLength = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    }
    pointCount = centrePath != nullptr ? centrePath->pointCount : 0;
    buildPanel();
    lastClock = int32_t(uint32_t(raceClockMs));
    tick(raceClockMs);
}

void cPathOtherCar::tick(unsigned long clockMs)
{
    cCarProgram::tick(clockMs);
    const int32_t elapsed = elapsedSince(lastClock, clockMs);
    // Handled before the path test so the panel can be toggled without a path.
    if (_sInterface::checkTrgOn(_sInterface::PORT_KEYBOARD_MOUSE, kPANEL_KEY))
        showPanel = !showPanel;
    if (centrePath == nullptr)
        return;
    const float dir = directionOf(course);
    if (startClock >= 0) {
        if (stopping) {
            // While stopping, speedMs carries over between ticks, so this decay and the curve
            // factor below both compound. While driving it is rebuilt from speedKmh each tick and
            // the factor applies once.
            speedMs *= kSTOP_DECAY;
            if (speedMs < 0.01f)
                speedMs = 0.0f;
        } else {
            speedMs = speedKmh / 3.6f;
            const int32_t now = int32_t(uint32_t(clockMs));
            // startClock marks the end of the ramp: with half of kRAMP_MS left the car runs at
            // half speed.
            if (now < startClock)
                speedMs *= 1.0f - float(startClock - now) / float(kRAMP_MS);
        }
        speedMs *= curveFactor;
        // Two path points in one place give no length to divide by: the car waits there.
        if (segmentLength > 0.0f && std::isfinite(segmentLength))
            pathPos += speedMs / segmentLength * (float(elapsed) * 0.001f) * dir;
        pathPos = path_car::wrapPosition(pathPos, pointCount, centrePath->isClosed);
    }
    // Taken at the new position: it sets the brake now and limits the speed on the next tick. The
    // brake comes on below 0.9, a bend of more than about 21 degrees, or before the start.
    curveFactor = path_car::curveFactor(*centrePath, pathPos, dir);
    if (cCarState* cs = getCarState())
        cs->brake = curveFactor < 0.9f || startClock < 0 ? 1.0f : 0.0f;
    path_car::place(*this, *centrePath, pathPos, dir, elapsed, path_car::Placement{});
}

void cPathOtherCar::changeCondition(long condition)
{
    // Condition 4 starts the ramp from the last tick's clock, and repeating it begins the ramp
    // again. Conditions 5 and 6 let the car coast to a halt.
    if (condition == 4)
        startClock = lastClock + kRAMP_MS;
    else if (condition == 5 || condition == 6)
        stopping = true;
}
