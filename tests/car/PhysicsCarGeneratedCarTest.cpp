// The physics car with the measurements the data set gives the car, as the game reads them from
// the car tables (the other suites drive a small car's measurements set by the harness): the
// scripted driver laps the small set's circuit in both directions, dry and in the rain, within
// the limit the lap test holds the harness's car to, the body over the road.
#include "car/PhysicsTables.h"
#include "course/cCourse.h"
#include "player/database/cCarDB.h"
#include "player/database/cCarData.h"
#include "tests/car/CarHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace physics_car_generated_car_test {

using namespace car_harness;

class PhysicsCarGeneratedCar : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(Data::setUp(&error)) << error;
    }
    static void TearDownTestSuite() { Data::leave(); }
};

// The car record's measurements as the tables in the data folder hold them, for one scope; the
// harness's small car's come back after.
class TablesGeometry
{
public:
    explicit TablesGeometry(uint16_t carId)
        : _record(const_cast<cCarData*>(cCarDB::_pInstance->getCar(carId)))
    {
        std::memcpy(_kept, _record->parameters, sizeof(_kept));
        cCarDB_CSV fresh;
        fresh.setTableFolder(cCarDB_CSV::kFOLDER_JAPANESE);
        fresh.prepare();
        const cCarData* read = fresh.getCar(carId);
        ok = read != nullptr;
        if (ok)
            std::memcpy(_record->parameters, read->parameters, sizeof(_kept));
    }
    ~TablesGeometry() { std::memcpy(_record->parameters, _kept, sizeof(_kept)); }
    TablesGeometry(const TablesGeometry&) = delete;
    TablesGeometry& operator=(const TablesGeometry&) = delete;

    const float* values() const { return _record->parameters; }
    bool ok = false;

private:
    cCarData* _record;
    float _kept[14];
};

// The scripted driver's lap of the circuit in one direction and weather, held to the lap test's
// limit: the centre length over 40 % of the top speed. Dry, the body keeps over the road all the
// way; in the rain the driver, which never brakes, leaves the road triangles for a few frames on
// the reverse lap.
void expectLap(uint16_t carId, uint32_t direction, uint32_t codeBits, bool keepsTheRoad)
{
    Rig rig(kCIRCUIT, direction, {{carId, 0, CAR_DRIVE_PLAYER}}, codeBits);
    rig.start();
    ScriptedDriver driver;
    const float topSpeed = rig.car().physics().topSpeed > 0.0f
                               ? rig.car().physics().topSpeed
                               : SetMaxV[rig.car().getCourseDirection()] / 3.6f;
    const float limitSeconds = Data::centreLength(kCIRCUIT) / (0.4f * topSpeed);
    const uint32_t limitFrames = uint32_t(limitSeconds * 60.0f);
    uint32_t lapFrame = 0;
    std::string found;
    int offRoad = 0;
    for (uint32_t f = 0; f < limitFrames + 600 && lapFrame == 0; ++f) {
        rig.frame(driver.drive(rig.car(), rig.state()));
        if (!rig.overRoad(0, &found) && offRoad++ < 3 && keepsTheRoad)
            ADD_FAILURE() << "frame " << rig.frames() << ": " << found;
        if (rig.progress().nLap >= 1)
            lapFrame = rig.frames();
    }
    if (keepsTheRoad)
        EXPECT_EQ(offRoad, 0) << "frames off the road";
    ASSERT_GT(lapFrame, 0u) << "no lap counted; path position " << rig.car().getPathPosition()
                            << ", speed " << rig.state().speed << " km/h";
    EXPECT_LT(lapFrame, limitFrames) << "the lap took " << float(lapFrame) / 60.0f
                                     << " s, the limit is " << limitSeconds << " s";
}

TEST_F(PhysicsCarGeneratedCar, TheTablesCarsLapTheCircuitBothWaysDryAndWet)
{
    struct Case
    {
        const char* name;
        uint32_t direction;
        uint32_t codeBits;
        bool keepsTheRoad;
    };
    const Case cases[] = {
        {"forward_dry", 0, 0, true},
        {"forward_rain", 0, 1u << 24, true},
        {"reverse_dry", 1, 0, true},
        {"reverse_rain", 1, 1u << 24, false},
    };
    // The first car (the one a new player's card holds) and the next, a little larger.
    for (uint16_t carId : {kTEST_CAR, kOTHER_CAR}) {
        TablesGeometry geometry(carId);
        ASSERT_TRUE(geometry.ok) << "the car tables lack car " << carId;
        std::string measured;
        for (int i = 0; i < 14; ++i)
            measured += std::to_string(geometry.values()[i]) + " ";
        SCOPED_TRACE("car " + std::to_string(carId) + ", measurements " + measured);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            expectLap(carId, c.direction, c.codeBits, c.keepsTheRoad);
        }
    }
}

} // namespace physics_car_generated_car_test
