#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "media/cutscene/cDemoCar.h"
#include "player/database/cCarDB.h"
#include "tools/demogen/DemoBytes.h"

namespace {

using demogen::DemoBytes;

using _sSerial::_sMatrix34;

struct TrackCar
{
    std::string name;
    uint32_t flags; // bit 0: the lamps follow the track
};

// Car c of frame f at x = f + 10 c, lamp word f % 4 (bit 0 lamps, bit 1 brake).
DemoBytes carTrack(int32_t frames, const std::vector<TrackCar>& cars)
{
    DemoBytes d;
    d.i32(frames).i32(int32_t(cars.size()));
    for (const TrackCar& c : cars)
        d.name(c.name, 64).u32(c.flags);
    for (int32_t f = 0; f < frames; ++f) {
        for (size_t c = 0; c < cars.size(); ++c)
            d.floats({float(f) + 10.0f * float(c), 0.3f, 0.0f, 0, 0, 0, 1}).u32(uint32_t(f % 4));
    }
    return d;
}

const cDemoCarModel::DIMENSIONS kDIMS = {0.75f, 0.7f, 1.3f, 1.2f, 0.6f, 0.64f};

_sMatrix34 carAt(float x, float y, float z)
{
    _sMatrix34 m = _sMatrix34::unit;
    m.m[0][3] = x;
    m.m[1][3] = y;
    m.m[2][3] = z;
    return m;
}

TEST(DemoCarTest, NamesGiveIdsUnknownIsTheRival)
{
    EXPECT_EQ(cDemoCarModel::getCarId("PLAYER_CAR"), 29);
    EXPECT_EQ(cDemoCarModel::getCarId("RIVAL_CAR"), 30);
    EXPECT_EQ(cDemoCarModel::getCarId("player_car"), 30) << "case counts";
    EXPECT_EQ(cDemoCarModel::getCarId(cDemoCarModel::carNameDefTbl[5]), 5);
    EXPECT_EQ(cDemoCarModel::getCarId("NO_SUCH_CAR"), 30);
    for (int32_t i = 0; i < cDemoCarModel::kCAR_NAMES; ++i)
        EXPECT_EQ(cDemoCarModel::getCarId(cDemoCarModel::carNameDefTbl[i]), i) << "rows unique";
}

TEST(DemoCarTest, ActorsOfPlayerAndRivalCars)
{
    const struct
    {
        const char* row;
        std::vector<int32_t> ids;
        int32_t player;
        int32_t a0, a1;
    } cases[] = {
        {"player car alone, player is actor 1", {29}, 1, 1, 0},
        {"rival then player, player 0", {30, 29}, 0, 1, 0},
        {"rival then player, player 1", {30, 29}, 1, 0, 1},
        {"fixed cars keep 0 and 1", {3, 4}, 1, 0, 1},
        {"player then fixed", {29, 4}, 1, 1, 0},
    };
    for (const auto& c : cases) {
        int32_t actors[2];
        cDemoCar::assignActors(c.ids.data(), int32_t(c.ids.size()), c.player, actors);
        EXPECT_EQ(actors[0], c.a0) << c.row;
        if (c.ids.size() > 1) {
            EXPECT_EQ(actors[1], c.a1) << c.row;
        }
    }
}

TEST(DemoCarTest, RivalThenPlayerTrackGetsBothActors)
{
    const DemoBytes d = carTrack(5, {{"RIVAL_CAR", 0}, {"PLAYER_CAR", 0}});
    cDemoCar car;
    car.playerActor = 1;
    ASSERT_TRUE(car.loadAnimation(d.b.data(), d.b.size()));
    EXPECT_EQ(car.cars[0].actor, 0);
    EXPECT_EQ(car.cars[1].actor, 1);
    EXPECT_EQ(car.cars[1].carId, 29);
}

TEST(DemoCarTest, LampsFollowTrackOrNight)
{
    const DemoBytes d = carTrack(4, {{"PLAYER_CAR", 0}, {"RIVAL_CAR", 1}});
    for (bool night : {false, true}) {
        cDemoCar car;
        car.night = night;
        ASSERT_TRUE(car.loadAnimation(d.b.data(), d.b.size()));
        for (int32_t f = 0; f < 4; ++f) {
            car.tick(f);
            const bool lamps0 = (car.cars[0].state.flags & cCarState::kFLAG_HEADLAMP) != 0;
            const bool lamps1 = (car.cars[1].state.flags & cCarState::kFLAG_HEADLAMP) != 0;
            EXPECT_EQ(lamps0, night) << "without the flag the lamps are on at night only";
            EXPECT_EQ(lamps1, (f & 1) != 0) << f;
            EXPECT_FLOAT_EQ(car.cars[1].state.brake, (f & 2) != 0 ? 1.0f : 0.0f) << f;
        }
    }
}

TEST(DemoCarTest, SuspensionLimitedToAFifthOfTheRadius)
{
    cDemoCarModel model;
    cDemoCarModel::DIMENSIONS dims = kDIMS;
    dims.frontTyreDiameter = dims.rearTyreDiameter = 0.6f;
    model.initialize(3, 0, dims);
    model.ground.point = _sSerial::_sVector3d(0, 0, 0);
    model.ground.normal = _sSerial::_sVector3d(0, 1, 0);
    model.tick(carAt(0, 1.0f, 0)); // every wheel 1 above the ground, radius 0.3
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(model.state.tireExtraOffset[i].y, -0.06f, 1e-6) << i;
    model.tick(carAt(0, 0.32f, 0)); // 0.02 above its resting height: the wheel drops 0.02
    EXPECT_NEAR(model.state.tireExtraOffset[0].y, -0.02f, 1e-6);
    model.tick(carAt(0, 0.1f, 0)); // pressed 0.2 into the ground: lifted by the limit
    EXPECT_NEAR(model.state.tireExtraOffset[0].y, 0.06f, 1e-6);
}

TEST(DemoCarTest, WheelsSpinForwardsByDistanceOverRadius)
{
    cDemoCarModel model;
    model.initialize(3, 0, kDIMS);
    model.tick(carAt(0, 0, 0));
    EXPECT_FLOAT_EQ(model.state.tireSpin[0], 0.0f) << "the first tick has no history";
    model.tick(carAt(0.3f, 0, 0.4f));
    EXPECT_FLOAT_EQ(model.state.tireSpin[0], 0.5f / 0.3f);
    EXPECT_FLOAT_EQ(model.state.tireSpin[2], 0.5f / 0.32f);
    model.tick(carAt(0, 0, 0)); // reversing
    EXPECT_FLOAT_EQ(model.state.tireSpin[0], 1.0f / 0.3f);
}

TEST(DemoCarTest, GroundPlaneUnderTheWheels)
{
    cDemoCarModel model;
    model.initialize(3, 0, kDIMS);
    model.calcGroundPlane(carAt(5, 2, 7), 0.25f);
    EXPECT_FLOAT_EQ(model.ground.point.x, 5.0f);
    EXPECT_FLOAT_EQ(model.ground.point.y, 0.25f);
    EXPECT_FLOAT_EQ(model.ground.point.z, 7.0f + (1.3f - 1.2f) / 2.0f);
    EXPECT_FLOAT_EQ(model.ground.normal.y, 1.0f);
}

TEST(DemoCarTest, SeeksAndHoldsTheLastFrame)
{
    const DemoBytes d = carTrack(5, {{"PLAYER_CAR", 0}});
    cDemoCar car;
    ASSERT_TRUE(car.loadAnimation(d.b.data(), d.b.size()));
    EXPECT_EQ(car.tick(0), 0);
    EXPECT_EQ(car.tick(1), 1);
    EXPECT_FLOAT_EQ(car.cars[0].state.bodyMatrix.m[0][3], 1.0f);
    EXPECT_EQ(car.tick(3), 3) << "a skipped frame seeks";
    EXPECT_FLOAT_EQ(car.cars[0].state.bodyMatrix.m[0][3], 3.0f);
    EXPECT_EQ(car.flags & cDemoCar::kENDED, 0u);
    EXPECT_EQ(car.tick(40), 4);
    EXPECT_FLOAT_EQ(car.cars[0].state.bodyMatrix.m[0][3], 4.0f);
    EXPECT_EQ(car.flags & cDemoCar::kENDED, cDemoCar::kENDED);
    car.unloadAnimation();
    EXPECT_EQ(car.tick(0), 0);
    EXPECT_EQ(car.flags, cDemoCar::kUNLOADED);
    DemoBytes three = carTrack(2, {{"A", 0}, {"B", 0}});
    three.patch(4, 3);
    EXPECT_FALSE(car.loadAnimation(three.b.data(), three.b.size()));
    EXPECT_EQ(car.flags, cDemoCar::kUNLOADED) << "a track of three cars is refused";
}

// A car database of the given makers' car prefixes; a car that find() should name gets its
// set-up (find reads the id there).
class MakersDB : public cCarDB
{
public:
    MakersDB(const std::vector<std::pair<std::string, std::vector<std::string>>>& list)
    {
        for (size_t m = 0; m < list.size(); ++m) {
            sCarMaker maker;
            maker.prefix = list[m].first;
            for (size_t c = 0; c < list[m].second.size(); ++c) {
                cCarData car;
                car.prefix = list[m].second[c];
                car.defaultSpec = std::make_unique<cCarSpec>();
                car.defaultSpec->init();
                car.defaultSpec->carId = uint16_t(m << 8 | c);
                maker.cars.push_back(std::move(car));
            }
            makers.push_back(std::move(maker));
        }
        makerCount = int32_t(makers.size());
        previous = _pInstance;
        _pInstance = this;
    }
    ~MakersDB() override { _pInstance = previous; }
    int prepare() override { return 0; }
    cCarDB* previous;
};

// Every fixed car is shown as GZR32; a car set without it (the generated data, which gives models
// only to each maker's first car and the last maker's) shows the first car of the maker the
// fixed car's model code names.
TEST(DemoCarTest, FixedCarsAreShownAsTheirCarOrTheirMakersFirstCar)
{
    EXPECT_EQ(cDemoCarModel::fixedCarId(0), cCarDB::kNO_CAR) << "no car database";
    {
        MakersDB db({{"HIN", {"HQ1", "GZR32"}}, {"ARK", {"D15", "ARK03"}}});
        for (int32_t id : {0, 1, 3, 28})
            EXPECT_EQ(cDemoCarModel::fixedCarId(id), 0x0001) << id;
        EXPECT_EQ(cDemoCarModel::fixedCarId(cDemoCarModel::kPLAYER_CAR), cCarDB::kNO_CAR);
        EXPECT_EQ(cDemoCarModel::fixedCarId(-1), cCarDB::kNO_CAR);
    }
    MakersDB db({{"HIN", {"HQ1"}},
                 {"ARK", {"D15", "KC11R", "ARK03"}},
                 {"BEN", {"BEN00", "BEN01"}},
                 {"COR", {}}});
    const struct
    {
        int32_t id;
        uint16_t shown;
    } cases[] = {
        {0, 0x0100},  // D15_RIVAL_00_A: a car of ARK
        {1, 0x0100},  // ARK03_RIVAL_01_A: ARK's prefix
        {3, 0x0200},  // BEN01_RIVAL_08_A: BEN's first car, not BEN01 itself
        {7, 0x0000},  // COR06_RIVAL_16_A: COR has no cars, the first car
        {22, 0x0100}, // ARK08_RIVAL_43_A
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cDemoCarModel::fixedCarId(c.id), c.shown) << cDemoCarModel::carNameDefTbl[c.id];
    }
}

} // namespace
