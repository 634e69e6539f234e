// The driving core against its golden traces (tests/car/data/golden_*.txt, see GoldenTrace.h): the
// physics car and the rival over the physics car's first lap of the generated circuit, the
// physics car sliding through a jogged guide path, and a versus race of two physics cars, bit
// for bit. A changed constant or step order of either car's step fails here with the first frame
// and field that moved. After a deliberate change of the driving step, the files are written anew
// from the optimised build (the README's release configuration):
//     cmake --build build/release --target cartrace
//     build/release/tools/cartrace/cartrace --write
#include "tests/car/CarHarness.h"
#include "tests/car/GoldenTrace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace physics_car_golden_test {

using namespace car_harness;

class PhysicsCarGolden : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Before setUp makes the data folder the working folder: __FILE__ may be relative.
        const std::string here = __FILE__;
        folder = std::filesystem::absolute(here.substr(0, here.find_last_of('/') + 1) + "data/").string();
        std::string error;
        ASSERT_TRUE(Data::setUp(&error)) << error;
    }
    static void TearDownTestSuite() { Data::leave(); }
    static std::string folder;

    void expectTrace(const char* name, size_t minLines)
    {
        const golden::Trace* trace = golden::traceOfFile(std::string(name));
        ASSERT_NE(trace, nullptr) << name;
        std::vector<std::string> expected;
        std::string error;
        ASSERT_TRUE(golden::read(folder + trace->file, &expected, &error)) << error;
        const std::vector<std::string> actual = trace->run();
        ASSERT_GT(actual.size(), minLines);
        EXPECT_EQ(golden::compare(expected, actual), "") << "the " << trace->name << " trace";
    }
};

std::string PhysicsCarGolden::folder;

TEST_F(PhysicsCarGolden, TheLapMatchesTheGoldenTraceBitForBit) { expectTrace("golden_lap.txt", 200u); }

TEST_F(PhysicsCarGolden, TheSlideMatchesTheGoldenTraceBitForBit) { expectTrace("golden_slide.txt", 200u); }

TEST_F(PhysicsCarGolden, TheVersusRaceMatchesTheGoldenTraceBitForBit) { expectTrace("golden_versus.txt", 100u); }

// A car line: nine floats, the gear, four floats.
std::string carLine(const char* y, int gear)
{
    return std::string("   10 car 3f800000 ") + y + " 0 0 0 0 0 0 0 " + std::to_string(gear) + " 0 0 0 0";
}

TEST(PhysicsCarGoldenCompare, NamesTheFieldsThatMovedWithBothValues)
{
    const std::vector<std::string> file = {"# header", carLine("40000000", 3), "   10 rival 3f800000"};
    EXPECT_EQ(golden::compare(file, file), "");
    const std::string d = golden::compare(file, {"# header", carLine("40400000", 4), "   10 rival 3f800000"});
    EXPECT_NE(d.find("frame 10, car"), std::string::npos) << d;
    EXPECT_NE(d.find("y: file 2 (40000000), run 3 (40400000)"), std::string::npos) << d;
    EXPECT_NE(d.find("GEAR: file 3, run 4"), std::string::npos) << d;
    EXPECT_EQ(d.find("x:"), std::string::npos) << "an equal field is not named: " << d;
    EXPECT_NE(golden::compare(file, {"# header", carLine("40000000", 3)}).find("ends before"), std::string::npos);
    EXPECT_NE(golden::compare({"# header"}, file).find("more lines"), std::string::npos);
    EXPECT_NE(golden::compare({"# header"}, {"# other"}).find("line 1 differs"), std::string::npos);
}

} // namespace physics_car_golden_test
