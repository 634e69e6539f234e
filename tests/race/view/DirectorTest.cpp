// The replay-camera director filming scripted cars on tools/coursegen's camera courses with a
// seeded generator: modes by race state, the shot rhythm, corner picks by length and entry
// distance, the forbidden zones of both named courses in both directions, the remaining distance
// on the circuit, cut flags, the live camera's swap, and every frame's view through the main
// channel into scene manager 12.
#include "race/view/cSuperPlayCamera.h"
#include "race/view/cLiveCamera.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "engine/scene/math/sRandom.h"
#include "race/camera/cCameraChannel.h"
#include "tests/race/camera/CameraTestSupport.h"
#include "tests/race/view/ViewTestSupport.h"

using _sSerial::_sVector3d;
using Director = cSuperPlayCamera;
using viewtest::RaceRig;

namespace {

std::string modes(const std::set<int32_t>& set)
{
    std::string out;
    for (int32_t m : set)
        out += std::to_string(m) + " ";
    return out;
}

class DirectorTest : public ::testing::Test
{
protected:
    // The rig of before goes first: it puts back the session and hooks it found.
    void start(const RaceRig::Options& options)
    {
        director.reset();
        rig.reset();
        rig = std::make_unique<RaceRig>(options);
        director = std::make_unique<Director>();
        director->initialize(rig->race->getCourse(), rig->actors[0], rig->actors[1]);
    }
    void startLive(const RaceRig::Options& options)
    {
        director.reset();
        rig.reset();
        rig = std::make_unique<RaceRig>(options);
        live = new cLiveCamera;
        director.reset(live);
        director->initialize(rig->race->getCourse(), rig->actors[0], rig->actors[1]);
    }
    void setState(int32_t state) { rig->race->setState(cRace::RACE_STATE(state)); }

    // The cars at their positions, then one director update.
    void frame(float first, float second)
    {
        rig->place(0, first);
        if (rig->actors[1] != nullptr)
            rig->place(1, second);
        clock.step(16);
        director->update(false);
    }

    // The modes a forced pick gives with the first car standing at a position, over many seeds.
    std::set<int32_t> picksAt(float position, int trials = 60)
    {
        // The path search starts from the car's last position: let it find the car first.
        for (int k = 0; k < 3; ++k)
            frame(position, position + 40.0f);
        std::set<int32_t> seen;
        for (int k = 0; k < trials; ++k) {
            _sRandom::initRandMT(unsigned(1000 + k));
            director->newShotRequest = true;
            director->framesSinceCorner = 99999;
            frame(position, position + 40.0f);
            seen.insert(director->currentMode);
        }
        return seen;
    }

    cameratest::GameClock clock;
    cameratest::EngineView engine{12};
    std::unique_ptr<RaceRig> rig;
    std::unique_ptr<Director> director;
    cLiveCamera* live = nullptr;
};

TEST_F(DirectorTest, InitializeFindsTheCourseEntryPathsAndCorners)
{
    start({});
    EXPECT_EQ(director->kind, cCamera::KIND_REPLAY_DIRECTOR);
    EXPECT_STREQ(Director::pCourseDef->name, "Wenrozaka");
    EXPECT_EQ(director->carCount, 2);
    EXPECT_EQ(director->direction, 1);
    EXPECT_EQ(director->leftPath, &director->cameraPathA);
    EXPECT_EQ(director->cornerTable.count, coursegen::kCAMERA_CORNER_COUNT);
    EXPECT_EQ(director->currentMode, Director::MODE_PATH_REAR);
    EXPECT_TRUE(director->hasCameraPaths());

    RaceRig::Options reverse;
    reverse.section = "BorunLake";
    reverse.direction = 1;
    reverse.cars = 1;
    start(reverse);
    EXPECT_STREQ(Director::pCourseDef->name, "BorunLake");
    EXPECT_EQ(director->direction, -1);
    EXPECT_EQ(director->leftPath, &director->cameraPathB);
    EXPECT_EQ(director->carCount, 1);

    RaceRig::Options unknown;
    unknown.section = "NOWHERE";
    start(unknown);
    // The end entry: inset 1.5, lift 0, no zones, and a corner row of its own.
    EXPECT_EQ(Director::pCourseDef->id, -1);
    EXPECT_FLOAT_EQ(director->courseDef().cameraInset, 1.5f);
    EXPECT_EQ(director->courseDef().forbidden, nullptr);
    EXPECT_EQ(Director::cCornerFixBaseMode::param(-1).shortLimit, 32);
    EXPECT_EQ(Director::cCornerFixBaseMode::param(-1).longLimit, 48);
}

TEST_F(DirectorTest, ModesFollowTheRaceState)
{
    RaceRig::Options options;
    options.laps = false; // point to point: the goal is reached at the last checkpoint
    start(options);
    struct Step
    {
        const char* name;
        int32_t state;
        float position;
        int32_t mode;
    };
    const Step steps[] = {
        {"before_the_race", cRace::RACE_STATE_NONE, 20.0f, Director::MODE_FIX},
        {"ready", cRace::RACE_STATE_READY, 20.0f, Director::MODE_PATH_FRONT},
        {"countdown", cRace::RACE_STATE_START_WAIT, 20.0f, Director::MODE_PATH_FRONT},
        // No pick is due yet: the countdown's shot runs on.
        {"racing", cRace::RACE_STATE_RACE, 25.0f, Director::MODE_PATH_FRONT},
        {"at_the_goal", cRace::RACE_STATE_GOAL, 2482.0f, Director::MODE_FIX_AROUND_CAR},
        {"after_the_race", 7, 2482.0f, Director::MODE_FIX},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        const int32_t before = director->currentMode;
        setState(s.state);
        frame(s.position, s.position - 10.0f);
        EXPECT_EQ(director->currentMode, s.mode);
        EXPECT_EQ(director->cutFlag, before != s.mode);
    }
    // A skipped update changes nothing, not even the cut flag.
    const bool cut = director->cutFlag;
    const _sVector3d eye = director->position;
    setState(cRace::RACE_STATE_READY);
    director->update(true);
    EXPECT_EQ(director->currentMode, Director::MODE_FIX);
    EXPECT_EQ(director->cutFlag, cut);
    cameratest::expectVectorEq(director->position, eye);
}

TEST_F(DirectorTest, NonCornerShotsLastMoreThan180Frames)
{
    RaceRig::Options options;
    options.corners = false;
    start(options);
    _sRandom::initRandMT(7);
    setState(cRace::RACE_STATE_RACE);
    int run = 0;
    int switches = 0;
    std::set<int32_t> seen;
    for (int f = 0; f < 3000; ++f) {
        const float p = 10.0f + 0.5f * float(f);
        frame(p, p + 6.0f);
        ++run;
        if (director->cutFlag) {
            ++switches;
            EXPECT_GE(run - 1, 181) << "a shot cut after " << run - 1 << " frames at frame " << f;
            run = 1;
        }
        seen.insert(director->currentMode);
    }
    EXPECT_GE(switches, 5);
    for (int32_t m : seen)
        EXPECT_TRUE(m == 1 || m == 3 || m == 4 || m == 5) << m;
}

TEST_F(DirectorTest, CornersArePickedByLengthAndEntryDistance)
{
    start({});
    setState(cRace::RACE_STATE_RACE);
    struct Case
    {
        const char* name;
        float position;
        std::set<int32_t> allowed;
        int32_t mustSee; // -1: none
    };
    const Case cases[] = {
        {"length_31_entry_19", 281.5f, {7, 8, 9, 10}, 9},
        {"entry_20_ignored", 280.5f, {1, 3, 4, 5}, 3},
        {"length_32_long_list", 581.5f, {7, 8, 10}, 10},
        {"length_64_long_list", 981.5f, {7, 8, 10}, 7},
        // The 12-point corner is passed over for the next longer one, which is far.
        {"length_12_passed_over", 95.5f, {1, 3, 4, 5}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::set<int32_t> seen = picksAt(c.position);
        for (int32_t m : seen)
            EXPECT_TRUE(c.allowed.count(m)) << "mode " << m << " among " << modes(seen);
        if (c.mustSee >= 0) {
            EXPECT_TRUE(seen.count(c.mustSee)) << modes(seen);
        }
    }
}

TEST_F(DirectorTest, WithoutSideCameraPathsNoCornerShotIsPicked)
{
    RaceRig::Options options;
    options.sidePaths = false;
    start(options);
    EXPECT_FALSE(director->hasCameraPaths());
    setState(cRace::RACE_STATE_RACE);
    // At the entry of the 31-point corner, where the corner list would be picked.
    for (int32_t m : picksAt(281.5f))
        EXPECT_TRUE(m == 1 || m == 3 || m == 4 || m == 5) << m;
}

TEST_F(DirectorTest, ForbiddenZonesKeepTheirModesOut)
{
    struct Case
    {
        const char* name;
        const char* section;
        uint32_t direction;
        float position;
        std::set<int32_t> never;
        std::set<int32_t> seenSome;
    };
    const Case cases[] = {
        {"wenrozaka_corner_forward", "Wenrozaka", 0, 1631.5f, {7}, {8, 9, 10}},
        {"wenrozaka_corner_reverse", "Wenrozaka", 1, 1699.5f, {7}, {8, 9, 10}},
        {"borunlake_reverse_start", "BorunLake", 1, 30.5f, {3, 4, 5}, {1}},
        {"borunlake_forward_zone", "BorunLake", 0, 1490.5f, {3, 4, 5}, {1}},
        // The forward zone does not hold in reverse, nor on the other course.
        {"borunlake_reverse_outside", "BorunLake", 1, 1490.5f, {}, {3, 4, 5}},
        {"wenrozaka_same_point", "Wenrozaka", 0, 1490.5f, {}, {3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaceRig::Options options;
        options.section = c.section;
        options.direction = c.direction;
        start(options);
        setState(cRace::RACE_STATE_RACE);
        const std::set<int32_t> seen = picksAt(c.position);
        for (int32_t m : c.never)
            EXPECT_FALSE(seen.count(m)) << "mode " << m << " among " << modes(seen);
        for (int32_t m : c.seenSome)
            EXPECT_TRUE(seen.count(m)) << "mode " << m << " missing from " << modes(seen);
    }
}

TEST_F(DirectorTest, AnAllForbiddenListGivesModeOne)
{
    RaceRig::Options options;
    options.section = "BorunLake";
    options.direction = 1;
    start(options);
    const int32_t path[3] = {3, 4, 5};
    for (unsigned seed = 0; seed < 20; ++seed) {
        _sRandom::initRandMT(seed);
        EXPECT_EQ(director->findNextMode(path, 3, 10, -1), 1);
    }
    // An empty list has nothing to pick from: the rising car camera, with no division by zero.
    EXPECT_EQ(director->findNextMode(path, 0, 10, -1), 1);
    EXPECT_EQ(director->findNextMode(nullptr, 3, 10, -1), 1);
    // Range edges: one that ends on the zone's first point is clear, one that starts on its last
    // point is not.
    EXPECT_EQ(director->isForbidden(3, 64, 80), 1);
    EXPECT_EQ(director->isForbidden(3, 65, 80), 0);
    EXPECT_EQ(director->isForbidden(3, -10, 0), 0);
    EXPECT_EQ(director->isForbidden(3, -10, 1), 1);
    EXPECT_EQ(director->isForbidden(7, 0, 64), 0);
}

TEST_F(DirectorTest, RemainingDistanceFallsByThePointCountEachLap)
{
    for (uint32_t direction : {0u, 1u}) {
        SCOPED_TRACE(direction == 0 ? "forward" : "reverse");
        RaceRig::Options options;
        options.direction = direction;
        options.cars = 1;
        start(options);
        setState(cRace::RACE_STATE_RACE);
        const float s = direction == 0 ? 1.0f : -1.0f;
        const float n = float(coursegen::kCAMERA_COURSE_POINTS);
        float p = 10.5f;
        frame(p, 0);
        ASSERT_EQ(director->remainingDistance, 3 * coursegen::kCAMERA_COURSE_POINTS);
        for (int lap = 1; lap <= 3; ++lap) {
            // 4 m a frame, 240 km/h: the seam is crossed as a small step.
            for (int f = 0; f < 1250; ++f) {
                p = std::fmod(p + s * 2.0f + n, n);
                frame(p, 0);
            }
            EXPECT_EQ(director->remainingDistance,
                      (3 - lap) * coursegen::kCAMERA_COURSE_POINTS)
                << "after lap " << lap;
        }
        EXPECT_EQ(director->currentMode, Director::MODE_FIX_AROUND_CAR);
    }
}

TEST_F(DirectorTest, ThePointToPointDistanceRunsBetweenTheFirstAndLastCheckpoints)
{
    RaceRig::Options options;
    options.laps = false;
    start(options);
    setState(cRace::RACE_STATE_RACE);
    frame(30.5f, 20.0f);
    // Checkpoints 20.5 and 2480.5: 2460 points; the car stands 10 beyond the first.
    EXPECT_EQ(director->remainingDistance, 2460);
    frame(40.5f, 20.0f);
    EXPECT_EQ(director->remainingDistance, 2450);
}

TEST_F(DirectorTest, TheLiveCameraSwapsItsCars)
{
    startLive({});
    EXPECT_EQ(director->kind, cCamera::KIND_LIVE);
    setState(cRace::RACE_STATE_RACE);
    frame(500.5f, 900.5f);
    cCarState** first = director->carStateRef[0];
    live->swapRequest = true;
    frame(500.5f, 900.5f);
    EXPECT_FALSE(live->swapRequest);
    EXPECT_EQ(director->carStateRef[1], first);
    EXPECT_EQ(director->actors[0], rig->actors[1]);
    EXPECT_NEAR(director->pathPositions[0], 900.5f, 0.05f);

    RaceRig::Options one;
    one.cars = 1;
    startLive(one);
    setState(cRace::RACE_STATE_RACE);
    frame(500.5f, 0);
    cCarState** only = director->carStateRef[0];
    live->swapRequest = true;
    frame(500.5f, 0);
    EXPECT_FALSE(live->swapRequest);
    EXPECT_EQ(director->carStateRef[0], only);
}

TEST_F(DirectorTest, WithoutARaceOrAFirstCarTheLastViewStays)
{
    start({});
    setState(cRace::RACE_STATE_RACE);
    frame(100.5f, 110.5f);
    const _sSerial::_sMatrix34 view = director->view;
    rig->session.setRace(nullptr);
    frame(300.5f, 310.5f);
    cameratest::expectMatrixEq(director->view, view);
    rig->session.setRace(rig->race.get());
    rig->actors[0]->currentCarState = nullptr;
    frame(300.5f, 310.5f);
    cameratest::expectMatrixEq(director->view, view);
}

TEST_F(DirectorTest, FilmsTwoCarsShotByShotThroughTheMainChannel)
{
    RaceRig::Options options;
    rig = std::make_unique<RaceRig>(options);
    ASSERT_TRUE(engine.registered);
    cCameraChannel channel(12, 0.0f);
    channel.initialize();
    auto* camera = new Director;
    camera->initialize(rig->race->getCourse(), rig->actors[0], rig->actors[1]);
    const long slot = channel.add(camera);
    ASSERT_GE(slot, 0);
    channel.setCurrent(slot);
    _sRandom::initRandMT(2024);
    setState(cRace::RACE_STATE_START_WAIT);
    std::set<int32_t> seen;
    int corners = 0;
    for (int f = 0; f < 2400; ++f) {
        if (f == 60)
            setState(cRace::RACE_STATE_RACE);
        const float p = 20.0f + (f < 60 ? 0.0f : 0.45f * float(f - 60));
        rig->place(0, p);
        rig->place(1, p - 3.0f + 2.0f * std::sin(0.01f * float(f)));
        clock.step(16);
        channel.update(false);
        seen.insert(camera->currentMode);
        corners += camera->currentMode >= 7;
        // The free camera's view of the shot's position, interest and roll, handed over.
        _sVector3d up{0, 1, 0};
        _sSerial::_sMatrix34 expected = engine.camera.mView;
        ASSERT_TRUE(cPellCamera::rolledView(expected, camera->position, camera->interest,
                                            camera->roll, up));
        cameratest::expectMatrixNear(engine.camera.mView, expected);
        cameratest::expectVectorEq(engine.camera.vEye, camera->position);
        if (::testing::Test::HasFailure())
            break;
    }
    EXPECT_TRUE(seen.count(Director::MODE_PATH_FRONT)) << modes(seen);
    EXPECT_GT(corners, 0) << modes(seen);
    EXPECT_GE(seen.size(), 4u) << modes(seen);
}

} // namespace
