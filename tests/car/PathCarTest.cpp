// The path cars: wrapping and the bend factor on small paths of their own; on the harness courses
// the placement on the road (height, heading, pitch and roll from the road normal), the rate keys
// through the I/O board, the reverse course, the point car, the test car's yaw offset and the
// wrap of an open course; the road-speed car's start ramp, bends and stop; the network path car's
// packets on loopback.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "app/cPathUtil.h"
#include "cabinet/cUi.h"
#include "car/cNetPathTraceCar.h"
#include "car/cNetTolvaCarSender.h"
#include "car/cPathTraceCar.h"
#include "carmodel/state/cCarState.h"
#include "core/nuvoset/ByteOrder.h"
#include "course/cCourse.h"
#include "course/cCourseCollision.h"
#include "net/cNetStatMonitor.h"
#include "tests/car/CarHarness.h"
#include "tests/car/NetCarSupport.h"

namespace path_car_test {

using _sSerial::_sVector3d;

// A 'P' path file of the given points.
std::vector<uint8_t> pathBytes(const std::vector<_sVector3d>& points)
{
    // The buffer starts zeroed, so header fields not written below and the last 4 bytes of a
    // 16-byte point record stay 0.
    std::vector<uint8_t> b(cPathUtil::kHEADER_BYTES + points.size() * 16, 0);
    std::memcpy(b.data(), "Path", 4);
    b[4] = cPathUtil::kKIND_POINT;
    // Offset 8 holds the size of the point data in bytes and offset 12 the number of points: 160
    // points give 2560 and 160.
    nuvo::storeLE<int32_t>(b.data() + 8, int32_t(points.size() * 16));
    nuvo::storeLE<int32_t>(b.data() + 12, int32_t(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
        uint8_t* r = b.data() + cPathUtil::kHEADER_BYTES + i * 16;
        nuvo::storeLE<float>(r + 0, points[i].x);
        nuvo::storeLE<float>(r + 4, points[i].y);
        nuvo::storeLE<float>(r + 8, points[i].z);
    }
    return b;
}

// 100 points up +z, 2 m apart, then 60 along +x: a right angle at point 99; open.
void loadRightAngle(cPathUtil& path)
{
    std::vector<_sVector3d> pts;
    for (int i = 0; i < 100; ++i)
        pts.emplace_back(0.0f, 0.0f, 2.0f * float(i));
    // Starts at 1 because i = 0 would repeat the corner, point 99 at (0, 198). Point 100 is then
    // (2, 198), and the path has 160 points.
    for (int i = 1; i <= 60; ++i)
        pts.emplace_back(2.0f * float(i), 0.0f, 198.0f);
    const std::vector<uint8_t> b = pathBytes(pts);
    // The fatal assertions need a function that returns void, so the path comes back through the
    // reference.
    ASSERT_TRUE(path.loadFromMemory(b.data(), b.size()));
    ASSERT_FALSE(path.isClosed);
}

// The unsigned gap between two angles in radians, from 0 to pi. fmod leaves the difference within
// one turn and the two folds take the short way round: 3.1 and -3.1 differ by 6.2, which folds to
// about 0.083.
float angleBetween(float a, float b)
{
    float d = std::fmod(a - b, 6.2831853f);
    if (d > 3.14159265f)
        d -= 6.2831853f;
    if (d < -3.14159265f)
        d += 6.2831853f;
    return std::fabs(d);
}

// The expected yaw: the direction from the point at pos to the one a whole step away, +1 along the
// point order or -1 against it. With x as the first argument of atan2, 0 faces +z and pi/2 faces
// +x.
float headingAt(const cPathUtil& path, float pos, float dir)
{
    const _sVector3d p0 = path.getPointEx(pos), p1 = path.getPointEx(pos + dir);
    return std::atan2(p1.x - p0.x, p1.z - p0.z);
}

TEST(PathCars, WrapAtThePathEnds)
{
    struct Case
    {
        float pos;
        bool closed;
        float want;
    };
    // With 100 points a closed path keeps positions in [-3, 97) by adding or taking off 100, so
    // the fraction survives: 98.5 becomes -1.5 and -3.5 becomes 96.5. An open path jumps to the
    // other end and drops the overshoot: 97.4 becomes 0 and -0.2 becomes 97. Both limits matter:
    // 97 itself wraps, while 0 on an open path and -3 on a closed one stay.
    const Case cases[] = {
        {96.9f, false, 96.9f}, {97.0f, false, 0.0f},  {97.4f, false, 0.0f}, {0.0f, false, 0.0f},
        {-0.2f, false, 97.0f}, {50.0f, false, 50.0f}, {97.0f, true, -3.0f}, {98.5f, true, -1.5f},
        {-3.0f, true, -3.0f},  {-3.5f, true, 96.5f},  {10.0f, true, 10.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(path_car::wrapPosition(c.pos, 100, c.closed), c.want) << c.pos << (c.closed ? " closed" : " open");
}

TEST(PathCars, BendFactorFromTheTwoStepsAhead)
{
    cPathUtil path;
    loadRightAngle(path);
    EXPECT_FLOAT_EQ(path_car::curveFactor(path, 10.0f, 1.0f), 1.0f) << "straight";
    // From 98 the first step, 98 to 99, runs along +z and the second, 99 to 100, along +x. Their
    // cosine is 0, which leaves the floor of 0.25.
    EXPECT_NEAR(path_car::curveFactor(path, 98.0f, 1.0f), 0.25f, 1e-6f) << "right angle";
    EXPECT_NEAR(path_car::curveFactor(path, 100.0f, -1.0f), 0.25f, 1e-6f) << "the same corner driven back";
    // From 101 backwards both steps, to 100 and to 99, still run along -x; the turn shows one
    // point later.
    EXPECT_FLOAT_EQ(path_car::curveFactor(path, 101.0f, -1.0f), 1.0f) << "not yet in it";

    // 60 degrees: (1/2)^2 * 0.75 + 0.25; and a repeated point counts as straight.
    std::vector<_sVector3d> pts = {{0, 0, 0}, {0, 0, 2}, {0, 0, 4}, {1.7320508f, 0, 5}, {3.4641016f, 0, 6}, {3.4641016f, 0, 6}};
    // The tail keeps the points read from positions 1 and 3 well inside the path, away from its
    // end.
    for (int i = 0; i < 20; ++i)
        pts.emplace_back(3.4641016f + 2.0f * float(i + 1), 0.0f, 6.0f);
    cPathUtil sixty;
    const std::vector<uint8_t> b = pathBytes(pts);
    ASSERT_TRUE(sixty.loadFromMemory(b.data(), b.size()));
    // The steps from point 1 are (0, 2) and (1.732, 1) in x and z, both 2 m long. Their dot
    // product is 2, so the cosine is 2 / 4 = 0.5.
    EXPECT_NEAR(path_car::curveFactor(sixty, 1.0f, 1.0f), 0.4375f, 1e-5f);
    // Points 4 and 5 coincide, so the second step has no direction and no cosine can be formed
    // from it.
    EXPECT_FLOAT_EQ(path_car::curveFactor(sixty, 3.0f, 1.0f), 1.0f) << "zero-length step";
}

// The road-speed car bound by hand to a car state on the right-angle path (no course: the road
// is the path's height).
class PathOtherCarUnit : public ::testing::Test
{
protected:
    // Order matters here: the state is initialised before it gets its position, the car is given
    // its state before init, and the path values are set after init, which has no course to take
    // them from.
    void SetUp() override
    {
        loadRightAngle(path);
        state.init();
        state.position = path.getPoint(5);
        stateRef = &state;
        // The car reaches its state through a pointer to a pointer, so it is stateRef, not just
        // state, that has to outlive the car.
        car.carState = &stateRef;
        car.init(1000);
        // Without a course the car finds no centre path; give it this one.
        car.centrePath = &path;
        car.pointCount = path.pointCount;
        // The start position is exactly point 5, so the search gives 5.0 and the first step
        // measured below is the one the car stands on.
        car.pathPos = path.searchPointEx(state.position, 0, 1);
        const _sVector3d a = path.getPoint(5), c = path.getPoint(6);
        // Length in the ground plane, without height. The car divides by it to turn metres into
        // points.
        car.segmentLength = std::hypot(c.x - a.x, c.z - a.z);
    }

    // Members are destroyed in reverse order, so the car goes before the path, the state and the
    // pointer it refers to.
    cPathUtil path;
    cCarState state;
    cCarState* stateRef = nullptr;
    cPathOtherCar car;
};

TEST_F(PathOtherCarUnit, StandsUntilTheStartSignalThenRampsOverFiveSeconds)
{
    EXPECT_FLOAT_EQ(car.segmentLength, 2.0f);
    EXPECT_FLOAT_EQ(car.pathPos, 5.0f);
    car.tick(2000);
    EXPECT_FLOAT_EQ(car.pathPos, 5.0f) << "no move before the start signal";
    EXPECT_FLOAT_EQ(state.brake, 1.0f);
    // Condition 4 is the start signal. It sets startClock to the moment of full speed, here 2000 +
    // 5000, and not to the moment the car begins to move.
    car.changeCondition(4);
    EXPECT_EQ(car.startClock, 7000) << "5 s after the last tick";
    struct Step
    {
        uint32_t clock;
        float share; // of the set speed
    };
    // The share is 1 - (7000 - clock) / 5000, held at 1 from 7000 on: at 3250 it is 1 - 3750 /
    // 5000 = 0.25. The five ticks carry the car from point 5 to about 66.6, short of the corner at
    // 99, so no bend lowers the speed.
    for (const Step s : {Step{2000, 0.0f}, Step{3250, 0.25f}, Step{4500, 0.5f}, Step{7000, 1.0f}, Step{8000, 1.0f}}) {
        const float before = car.pathPos;
        // Taken before the tick, which moves lastClock on.
        const int32_t elapsed = int32_t(s.clock) - car.lastClock;
        car.tick(s.clock);
        SCOPED_TRACE(s.clock);
        EXPECT_NEAR(car.speedMs, 100.0f / 3.6f * s.share, 1e-4f);
        // The speed reached in this tick covers the whole elapsed time. At 3250 that is 6.94 m/s
        // for 1.25 s, 8.68 m or 4.34 points of 2 m.
        EXPECT_NEAR(car.pathPos - before, car.speedMs / 2.0f * float(elapsed) * 0.001f, 1e-4f);
        EXPECT_FLOAT_EQ(state.brake, 0.0f) << "straight and started";
        // The first step repeats clock 2000; with no time passed there is no move to measure a
        // speed from.
        if (elapsed > 0) {
            EXPECT_NEAR(state.speed, car.speedMs * 3.6f, 0.05f) << "measured from the move";
        }
    }
}

TEST_F(PathOtherCarUnit, AQuarterOfTheSetSpeedAtARightAngleAndAStopThatFades)
{
    car.changeCondition(4);
    car.tick(7000);
    // Just before the corner: the next step sees the right angle ahead.
    car.pathPos = 98.0f;
    // One millisecond moves the car by at most 0.014 points, so it still looks at the corner from
    // practically 98.
    car.tick(7001);
    EXPECT_NEAR(car.curveFactor, 0.25f, 1e-4f);
    EXPECT_FLOAT_EQ(state.brake, 1.0f) << "braking in the bend";
    car.tick(7017);
    EXPECT_NEAR(car.speedMs, 100.0f / 3.6f * 0.25f, 0.01f);
    // Back on the straight after the corner.
    car.pathPos = 120.0f;
    car.tick(7033);
    car.tick(7050);
    EXPECT_NEAR(car.speedMs, 100.0f / 3.6f, 1e-3f);
    EXPECT_FLOAT_EQ(state.brake, 0.0f);

    car.changeCondition(5);
    EXPECT_TRUE(car.stopping);
    float last = car.speedMs;
    int ticks = 0;
    // Condition 5 makes the speed fade by ticks and not by time. At a factor of 0.94 a tick, 27.78
    // m/s falls below 0.01 after about 129 ticks, well between the bounds of 50 and 200 below. The
    // limit of 1000 ends the loop should the speed not reach 0.
    for (uint32_t clock = 7067; car.speedMs > 0.0f && ticks < 1000; clock += 17, ++ticks) {
        car.tick(clock);
        ASSERT_LE(car.speedMs, last * 0.94f + 1e-6f);
        last = car.speedMs;
    }
    EXPECT_EQ(car.speedMs, 0.0f) << "0 once below 0.01";
    EXPECT_GT(ticks, 50);
    EXPECT_LT(ticks, 200);
}

TEST_F(PathOtherCarUnit, AClockSetBackOrASegmentOfNoLengthMovesNothing)
{
    car.changeCondition(4);
    car.tick(8000);
    const float at = car.pathPos;
    const float speed = state.speed;
    // The elapsed time is -1000 ms. The car must neither run backwards nor report a speed, yet it
    // takes over the lower clock; otherwise it would stand until the clock passed 8000 again.
    car.tick(7000); // set back
    EXPECT_EQ(car.pathPos, at);
    EXPECT_EQ(state.speed, speed) << "no speed from a negative time";
    EXPECT_EQ(car.lastClock, 7000);
    // Metres are divided by this length to get points, so 0 has to be caught before it puts an
    // infinity or a NaN into the position.
    car.segmentLength = 0.0f; // two points in one place at the start
    car.tick(7100);
    EXPECT_EQ(car.pathPos, at);
    EXPECT_TRUE(std::isfinite(state.position.x));
}

// Races of path cars on the harness courses.
class PathCarRace : public ::testing::Test
{
protected:
    // Runs once for the suite, so the races share one set of harness data; TearDownTestSuite gives
    // it up after the last of them.
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(car_harness::Data::setUp(&error)) << error;
    }
    static void TearDownTestSuite() { car_harness::Data::leave(); }

    // Builds a one-car race whose car is driven by a Car program, and starts it, so the caller
    // gets a car already placed on its path.
    template <class Car>
    static std::unique_ptr<car_harness::Rig> rigWith(const char* section, uint32_t direction)
    {
        std::vector<car_harness::Rig::ProgramFactory> programs = {[](cCharacter*, cCharacter*) -> cCarProgram* { return new Car; }};
        auto rig = std::make_unique<car_harness::Rig>(section, direction, std::vector<car_harness::Rig::CarSetup>{{car_harness::kTEST_CAR}},
                                                      0, programs);
        rig->start();
        return rig;
    }
    // The cast is not checked at run time: Car has to be the type that rigWith was given for this
    // rig.
    template <class Car>
    static Car& program(car_harness::Rig& rig)
    {
        return *static_cast<Car*>(rig.actor(0).carProgram);
    }

    // As a fixture member it is built before the test body and outlives the rig made there.
    car_harness::Audio audio{3};
};

TEST_F(PathCarRace, ATraceCarRidesTheRoadTiltedToItsNormal)
{
    auto rig = rigWith<cPathTraceCar>(car_harness::kCIRCUIT, 0);
    cPathTraceCar& car = program<cPathTraceCar>(*rig);
    ASSERT_EQ(car.kind, cCarProgram::KIND_PATH_TRACE);
    ASSERT_NE(car.centrePath, nullptr);
    ASSERT_EQ(car.centrePath, rig->course().getCenterPath());
    EXPECT_EQ(car.pointCount, 400);
    EXPECT_EQ(car.pathPos, std::floor(car.pathPos)) << "a whole point at the start";
    const cPathUtil& path = *car.centrePath;
    cCourseCollision& colli = *rig->course().getCollision();
    car.rate = 30.0f; // 60 m/s
    float maxRoll = 0.0f, maxPitch = 0.0f, worstTilt = 0.0f;
    double speedSum = 0.0;
    int probed = 0;
    const float start = car.pathPos;
    // 820 frames at 30 points a second make about 410 points, more than the 400 of the circuit, so
    // the run also covers positions past the closed path's end.
    for (int f = 0; f < 820; ++f) {
        const float spinBefore = rig->state().tireSpin[0];
        const int32_t clockBefore = car.lastClock;
        rig->frame({});
        const cCarState& cs = rig->state();
        SCOPED_TRACE(testing::Message() << "frame " << f << " at " << car.pathPos);
        // The expected place is read after the frame, from the position the car has just reached.
        // Height is left out of the comparison, as it comes from the road and is checked by the
        // probe.
        const _sVector3d p0 = path.getPointEx(car.pathPos);
        ASSERT_FLOAT_EQ(cs.position.x, p0.x);
        ASSERT_FLOAT_EQ(cs.position.z, p0.z);
        ASSERT_LT(angleBetween(cs.yaw, headingAt(path, car.pathPos, 1.0f)), 1e-5f);
        // The road under the car: 0.3 below it, its normal the body's up axis.
        cCrsColliResult probe;
        if (colli.check(&probe, cs.position)) {
            ++probed;
            ASSERT_NEAR(probe.fDistance, 0.3f, 2e-3f);
            const _sVector3d n = probe.vNormal;
            const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
            // The second column of the body matrix is the car's up axis in world space.
            const float up[3] = {cs.bodyMatrix.m[0][1], cs.bodyMatrix.m[1][1], cs.bodyMatrix.m[2][1]};
            const float cosine = (up[0] * n.x + up[1] * n.y + up[2] * n.z) / len;
            // Rounding can push the cosine just above 1, where acos gives NaN; the min keeps it in
            // range.
            worstTilt = std::max(worstTilt, std::acos(std::min(cosine, 1.0f)));
        }
        maxRoll = std::max(maxRoll, std::fabs(cs.roll));
        maxPitch = std::max(maxPitch, std::fabs(cs.pitch));
        if (f > 0) {
            speedSum += cs.speed;
            ASSERT_NEAR(cs.tireSpin[0] - spinBefore, cs.speed * 3.6f * float(car.lastClock - clockBefore) * 0.001f / 1.8f, 0.01f);
        }
        for (int i = 0; i < 4; ++i) {
            ASSERT_EQ(cs.skidSmoke[i], 1.0f);
            ASSERT_EQ(cs.skidDust[i], 1.0f);
            ASSERT_EQ(cs.tireTravel[i], std::min(cs.speed, 240.0f));
        }
    }
    EXPECT_NEAR(car.pathPos - start, 30.0f * 820.0f / 60.0f, 0.5f) << "rate in points a second, not wrapped";
    EXPECT_GT(car.pathPos, 400.0f);
    // The tilt and height checks run just on frames where the probe finds road, so this proves
    // that they ran on nearly the whole lap.
    EXPECT_GT(probed, 800) << "the centre path runs on the road";
    EXPECT_LT(worstTilt, 0.01f) << "up axis along the road normal";
    // 8 degrees are 0.1396 rad; the bound of 0.12 leaves some room below that.
    EXPECT_GT(maxRoll, 0.12f) << "the banked corner (8 degrees) rolls the car";
    EXPECT_GT(maxPitch, 0.01f) << "the waves pitch it";
    // 30 points of 2 m a second are 60 m/s or 216 km/h, allowed to be 5 % off. The first frame is
    // not in the sum, hence 819.
    EXPECT_NEAR(speedSum / 819.0, 30.0 * 2.0 * 3.6, 216.0 * 0.05) << "km/h from the move";
}

TEST_F(PathCarRace, RateKeysMoveTheTraceCar)
{
    auto rig = rigWith<cPathTraceCar>(car_harness::kCIRCUIT, 0);
    cPathTraceCar& car = program<cPathTraceCar>(*rig);
    const float start = car.pathPos;
    double expected = 0.0;
    // Sums the distance from the clock steps the car really took. The rate is read after the frame
    // because a key changes it before the car moves in that same frame.
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            const int32_t before = car.lastClock;
            rig->frame({});
            expected += double(car.rate) * (car.lastClock - before) * 0.001;
        }
    };
    rig->inputs().setShift(true, false); // the lever's down position: Up (bit 11)
    // A held key changes the rate by 0.1 a frame: 10 frames up give 1.0, then 15 frames down give
    // 1.0 - 1.5 = -0.5, so the rate passes through 0 into reverse.
    frames(10);
    EXPECT_TRUE(rig->inputs().ui()._ulStatus & cUi::KEY_UP);
    EXPECT_NEAR(car.rate, 1.0f, 1e-5f);
    rig->inputs().setShift(false, true); // Down (bit 12)
    frames(15);
    EXPECT_NEAR(car.rate, -0.5f, 1e-5f);
    rig->inputs().setShift(false, false);
    frames(5);
    EXPECT_NEAR(car.rate, -0.5f, 1e-5f) << "kept while no key is held";
    EXPECT_NEAR(car.pathPos - start, expected, 1e-4);
    // Wheel turned left: left held (bit 6) stops the car.
    rig->frame({0, 0, -128});
    EXPECT_TRUE(rig->inputs().ui()._ulStatus & cUi::KEY_LEFT_HELD);
    EXPECT_EQ(car.rate, 0.0f);
    const float stopped = car.pathPos;
    frames(3);
    EXPECT_EQ(car.pathPos, stopped);
    EXPECT_EQ(rig->state().speed, 0.0f);
}

TEST_F(PathCarRace, OnTheReverseCourseTheHeadingComesFromThePointBehind)
{
    auto rig = rigWith<cPathTraceCar>(car_harness::kCIRCUIT, 1);
    cPathTraceCar& car = program<cPathTraceCar>(*rig);
    ASSERT_TRUE(rig->course().isReverse());
    car.rate = 20.0f;
    const float start = car.pathPos;
    for (int f = 0; f < 60; ++f) {
        rig->frame({});
        ASSERT_LT(angleBetween(rig->state().yaw, headingAt(*car.centrePath, car.pathPos, -1.0f)), 1e-5f);
    }
    // 60 frames are one second, so a rate of 20 takes 20 points off the position.
    EXPECT_NEAR(car.pathPos - start, -20.0f, 0.05f) << "a positive rate runs against the point order";
    // And the car faces the way it moves.
    const _sVector3d a = rig->state().position;
    rig->frame({});
    const _sVector3d b = rig->state().position;
    // Looser than the check above: the yaw aims at a point a whole step behind, while one frame
    // moves the car by about a third of a step.
    EXPECT_LT(angleBetween(std::atan2(b.x - a.x, b.z - a.z), rig->state().yaw), 0.05f);
}

TEST_F(PathCarRace, APointCarStaysWhereItIsPut)
{
    auto rig = rigWith<cPathPointCar>(car_harness::kCIRCUIT, 0);
    cPathPointCar& car = program<cPathPointCar>(*rig);
    ASSERT_EQ(car.kind, cCarProgram::KIND_PATH_POINT);
    const cPathUtil& path = *car.centrePath;
    // The grid slot stands beside the centre line; the car snaps to the nearest point.
    const float first = car.pathPos;
    EXPECT_EQ(first, std::floor(first));
    for (int f = 0; f < 10; ++f) {
        rig->frame({});
        ASSERT_EQ(car.pathPos, first);
        ASSERT_FLOAT_EQ(rig->state().position.x, path.getPoint(long(first)).x);
        ASSERT_EQ(rig->state().speed, 0.0f) << "frame " << f;
    }
    // A fractional point is allowed: 120.5 is halfway between points 120 and 121.
    car.setPathPoint(120.5f);
    rig->frame({});
    EXPECT_FLOAT_EQ(rig->state().position.z, path.getPointEx(120.5f).z);
    EXPECT_GT(rig->state().speed, 0.0f) << "the jump shows as a speed for one frame";
    rig->frame({});
    EXPECT_EQ(rig->state().speed, 0.0f);
}

TEST_F(PathCarRace, ATestCarTurnsByItsYawOffsetWhileItFollowsThePath)
{
    auto rig = rigWith<cPathTraceCarTest>(car_harness::kCIRCUIT, 0);
    auto& car = program<cPathTraceCarTest>(*rig);
    ASSERT_EQ(car.kind, cCarProgram::KIND_PATH_TRACE_TEST);
    cUi& ui = rig->inputs().ui();
    cCourseCollision& colli = *rig->course().getCollision();
    const cCarState& cs = rig->state();
    car.rate = 10.0f;
    // The ticks by hand, with the held word set as the replay editor sets it.
    unsigned long clock = (unsigned long)car.lastClock;
    auto ticks = [&](int n, uint32_t keys) {
        for (int i = 0; i < n; ++i) {
            ui._ulStatus = keys;
            clock += 16;
            car.tick(clock);
        }
    };
    const float start = car.pathPos;
    // The offset turns by 0.01 a tick and is at its limit of 1.0 after 100; the 20 further ticks
    // show that it holds there.
    ticks(120, cUi::KEY_LEFT_SELECT);
    EXPECT_EQ(car.yawOffset, 1.0f);
    EXPECT_NEAR(angleBetween(cs.yaw, headingAt(*car.centrePath, car.pathPos, 1.0f)), 1.0f, 1e-5f);
    float moved = car.pathPos - start;
    if (moved < 0.0f)
        moved += float(car.pointCount); // wrapped past the closed path's end
    EXPECT_NEAR(moved, 10.0f * 120 * 0.016f, 1e-3f) << "still following the path";
    EXPECT_FLOAT_EQ(cs.position.x, car.centrePath->getPointEx(car.pathPos).x);
    // Its road query goes to the collision's own record.
    EXPECT_FLOAT_EQ(colli.result.vPosition.x, cs.position.x);
    // With no key held the offset returns at the same 0.01 a tick. A hundred steps can leave a
    // rounding rest, which the one tick after them clears.
    ticks(100, 0);
    EXPECT_NEAR(car.yawOffset, 0.0f, 1e-5f);
    ticks(1, 0);
    EXPECT_EQ(car.yawOffset, 0.0f) << "what is left below one step becomes 0";
    ticks(150, cUi::KEY_RIGHT_SELECT);
    EXPECT_EQ(car.yawOffset, -1.0f);
    ticks(10, cUi::KEY_LEFT_SELECT | cUi::KEY_RIGHT_SELECT);
    EXPECT_NEAR(car.yawOffset, -0.9f, 1e-4f) << "left wins";
}

TEST_F(PathCarRace, ATestCarWrapsAtTheEndsOfAnOpenCourse)
{
    auto rig = rigWith<cPathTraceCarTest>("KIRIMI", 0);
    auto& car = program<cPathTraceCarTest>(*rig);
    ASSERT_FALSE(car.centrePath->isClosed);
    const int32_t n = car.pointCount;
    ASSERT_EQ(n, 600);
    // 596.5 is half a point short of the limit at 597, and a rate of 60 moves about one point a
    // frame, so the wrap comes within the loop's few frames. The loop stops at once, since the
    // next frame already leaves 0.
    car.pathPos = float(n) - 3.5f;
    car.rate = 60.0f;
    bool wrapped = false;
    for (int f = 0; f < 3 && !wrapped; ++f) {
        rig->frame({});
        wrapped = car.pathPos == 0.0f;
    }
    EXPECT_TRUE(wrapped) << "from count - 3 to 0";
    EXPECT_FLOAT_EQ(rig->state().position.z, car.centrePath->getPoint(0).z);
    rig->frame({});
    EXPECT_GT(car.pathPos, 0.5f) << "and on from there";
    // One frame back from 0.3 gives about -0.7, which an open path turns into exactly 597.
    car.pathPos = 0.3f;
    car.rate = -60.0f;
    rig->frame({});
    EXPECT_EQ(car.pathPos, float(n - 3)) << "from below 0 to count - 3";
    car.rate = 0.0f;
    car.pathPos = 0.0f;
    rig->frame({});
    rig->frame({});
    // The wrap acts below 0, not at 0; otherwise a standing car would jump to the far end.
    EXPECT_EQ(car.pathPos, 0.0f) << "a car standing on point 0 stays there";
}

TEST_F(PathCarRace, ARoadSpeedCarRampsAfterTheStartSignalAndLapsTheCircuit)
{
    auto rig = rigWith<cPathOtherCar>(car_harness::kCIRCUIT, 0);
    auto& car = program<cPathOtherCar>(*rig);
    ASSERT_EQ(car.kind, cCarProgram::KIND_PATH_OTHER);
    EXPECT_GT(car.segmentLength, 1.5f);
    EXPECT_LT(car.segmentLength, 2.5f);
    ASSERT_GE(car.startClock, 0) << "the rig gave the start signal";
    const int32_t full = car.startClock;
    float passed = 0.0f, last = car.pathPos;
    int fullSpeedStraight = 0;
    // 100 km/h on points about 2 m apart is some 13.9 points a second. Over 40 s, less the 2.5 s
    // that a whole ramp costs, that allows about 520 points before bends, enough for the lap of
    // 400.
    for (int f = 0; f < 60 * 40; ++f) {
        rig->frame({});
        const cCarState& cs = rig->state();
        const float share = car.lastClock >= full ? 1.0f : 1.0f - float(full - car.lastClock) / 5000.0f;
        float step = car.pathPos - last;
        // One frame moves the car by about a quarter of a point, so a large negative step can just
        // be the wrap; adding the point count restores the real move.
        if (step < -200.0f)
            step += float(car.pointCount);
        passed += step;
        last = car.pathPos;
        ASSERT_GE(step, 0.0f);
        // An upper bound, because bends take the speed below the ramp's share.
        ASSERT_LE(car.speedMs, 100.0f / 3.6f * share + 1e-3f);
        if (car.lastClock >= full && car.curveFactor > 0.999f) {
            ++fullSpeedStraight;
            ASSERT_EQ(cs.brake, 0.0f);
        }
        ASSERT_GE(car.pathPos, -3.0f);
        ASSERT_LT(car.pathPos, float(car.pointCount) - 3.0f);
    }
    EXPECT_GT(fullSpeedStraight, 100);
    EXPECT_GT(passed, float(car.pointCount)) << "a lap, wrapped";
    car.changeCondition(6);
    // Condition 6 fades the speed like condition 5; 200 frames are more than the roughly 129 it
    // takes.
    for (int f = 0; f < 200; ++f)
        rig->frame({});
    EXPECT_EQ(car.speedMs, 0.0f);
}

// The network path car sends its pose in one 80-byte path-car packet every frame, with the
// in-shop ids, to the peer host.
TEST_F(PathCarRace, ANetworkPathCarSendsItsPoseEveryFrame)
{
    net_car_support::Session session{0, true};
    net_car_support::Client client{true};
    ASSERT_EQ(client.created, 1);
    cUDPSocket peer;
    peer.open();
    ASSERT_TRUE(peer.isOpen());
    // Port 0 lets the system pick a free port, which is then read back for the peer address.
    ASSERT_TRUE(peer.bindTo(0, cHostEntry::kLOOPBACK));
    cHostEntry peerHost;
    peerHost.set(cHostEntry::kLOOPBACK, peer.localPort());
    client.client->setPeerHost(peerHost);
    cNetStatMonitor monitor;
    cNetStatMonitor::_pInstance = &monitor;

    auto rig = rigWith<cNetPathTraceCar>(car_harness::kCIRCUIT, 0);
    auto& car = program<cNetPathTraceCar>(*rig);
    EXPECT_EQ(car.kind, cCarProgram::KIND_PATH_TRACE) << "a path-trace car";
    car.rate = 20.0f;
    auto receive = [&](uint8_t* bytes) {
        cHostEntry from;
        long got = 0;
        // A datagram may arrive a little after the send, so this polls for up to a second. The
        // 200-byte buffer is larger than the packet, so a longer one would show in the length; a
        // timeout returns 0.
        net_car_support::waitFor([&] { return (got = peer.receiveFrom(&from, bytes, 200)) != 0; }, 1000);
        return got;
    };
    for (int f = 0; f < 30; ++f) {
        rig->frame({});
        SCOPED_TRACE(f);
        uint8_t got[200];
        ASSERT_EQ(receive(got), 80);
        uint8_t want[80];
        // The expected bytes come from the same state and race time that the frame has just left,
        // so nothing may advance the rig in between.
        buildPathTracePacket(rig->state(), rig->race().getRaceTime(), 0, want);
        for (size_t i = 0; i < 80; ++i) {
            if ((i >= 4 && i < 16) || (i >= 20 && i < 24))
                continue; // the client's stamp, the ids and the micro time are checked below
            ASSERT_EQ(got[i], want[i]) << "byte " << i;
        }
        EXPECT_EQ(nuvo::loadLE<uint16_t>(got), 0x5648);
        EXPECT_EQ(nuvo::loadLE<uint32_t>(got + 8), 0u) << "this seat";
        EXPECT_EQ(nuvo::loadLE<uint32_t>(got + 12), 1u) << "the other seat";
        EXPECT_EQ(nuvo::loadLE<float>(got + 32), rig->state().position.x);
        EXPECT_EQ(nuvo::loadLE<float>(got + 52), rig->state().yaw);
    }
    EXPECT_EQ(car.sentPackets, 30);
    EXPECT_EQ(car.failedSends, 0);
    uint8_t extra[200];
    cHostEntry from;
    EXPECT_EQ(peer.receiveFrom(&from, extra, 200), 0) << "one packet a frame";

    // With the link down the client sends nothing, and the car counts the failure.
    monitor.setLinkUp(false);
    rig->frame({});
    // sentPackets counts the failed try as well, so it goes to 31 although nothing reaches the
    // peer.
    EXPECT_EQ(car.sentPackets, 31);
    EXPECT_EQ(car.failedSends, 1);
    EXPECT_EQ(peer.receiveFrom(&from, extra, 200), 0);
    // The instance pointer refers to a local monitor and has to be cleared before that goes out of
    // scope.
    cNetStatMonitor::_pInstance = nullptr;
    rig.reset();
}

} // namespace path_car_test
