// The tuning tables against their source, cell by cell where the source lists them, and the
// bounded lookups: car index by car id, gear rows and records, the look-ahead patches.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>

#include "car/PhysicsTables.h"

namespace physics_tables_test {

// Taking the table by array reference lets N come from its declared size, so a table that gains or
// loses a cell fails here. The ASSERT leaves just this helper: the calling test goes on with its
// next row.
template <size_t N>
void expectRow(const char* name, const float (&table)[N], const std::initializer_list<float>& want)
{
    // The count has to be checked before the loop, which is bounded by the list and not by the
    // table: a longer list would read past the last cell.
    ASSERT_EQ(want.size(), N) << name;
    size_t i = 0;
    for (float v : want) {
        EXPECT_FLOAT_EQ(table[i], v) << name << "[" << i << "]";
        ++i;
    }
}

// A run-length row as the source writes it: (value, count) pairs.
template <size_t N>
void expectRuns(const char* name, const float (&table)[N],
                const std::initializer_list<std::pair<float, int>>& runs)
{
    // One index runs on through all the pairs, so each run starts where the previous one stopped.
    // For CarSettrg the counts 2, 1, 13, 2 and 14 bring it to 32.
    size_t i = 0;
    for (const auto& [value, count] : runs)
        for (int k = 0; k < count; ++k, ++i) {
            // Stops before the out-of-bounds read when the counts add up to more than N; too small
            // a sum is caught after the loop instead.
            ASSERT_LT(i, N) << name;
            EXPECT_FLOAT_EQ(table[i], value) << name << "[" << i << "]";
        }
    EXPECT_EQ(i, N) << name << ": the runs cover the table";
}

TEST(PhysicsTables, NamedCellsOfTheSource)
{
    EXPECT_EQ(SetMaxV[2], 242.0f);
    // Row 5, column 2: the rows before it use 5 + 6 + 5 + 4 + 3 = 23 cells, so column 0 holds 23
    // and column 2 holds 25.
    EXPECT_EQ(CarIndexTbl[5 * 16 + 2], 25);
    // Two records per course, one for each gear set: course 4 with set 1 is record 9.
    EXPECT_EQ(SetGear[4 * 2 + 1][10], 1314.0f);
    EXPECT_EQ(PathPatch[29].cd, -1);
}

TEST(PhysicsTables, CarIndexCellsAreConsecutiveAndTheRestZero)
{
    // Used columns per row (maker): 5, 6, 5, 4, 3, 3, 1, 1 -> indexes 0..27 in order.
    const int used[8] = {5, 6, 5, 4, 3, 3, 1, 1};
    // Carried across the rows and advanced in used columns alone, so a gap, a repeat or a swapped
    // pair of indexes fails at its own cell.
    int next = 0;
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 16; ++column) {
            const int32_t cell = CarIndexTbl[row * 16 + column];
            if (column < used[row])
                EXPECT_EQ(cell, next++) << "row " << row << " column " << column;
            else
                EXPECT_EQ(cell, 0) << "unused row " << row << " column " << column;
        }
    // Ties the used counts to the number of cars: a wrong count in the list above could otherwise
    // go unnoticed as a shifted sequence.
    EXPECT_EQ(next, 28);
}

TEST(PhysicsTables, CarIdLooksUpItsCellAndUnusedCellsReadCarZero)
{
    struct Case
    {
        const char* name;
        uint32_t carId;
        int32_t index;
    };
    // The second byte picks the row modulo 8 and the low byte the column modulo 16. 0x0D02 gives
    // 13 & 7 = 5 and column 2, hence 25; 0xFFFF lands on row 7, column 15, an unused cell. A
    // result of 0 therefore does not tell an unknown id from the real car 0x0000.
    const Case cases[] = {
        {"maker 0 car 0", 0x0000, 0},  {"maker 0 car 4", 0x0004, 4},
        {"maker 1 car 5", 0x0105, 10}, {"maker 5 car 2", 0x0502, 25},
        {"maker 7 car 0", 0x0700, 27}, {"unused: maker 0 car 5", 0x0005, 0},
        {"unused: maker 6 car 1", 0x0601, 0}, {"maker bits above 7 wrap: 0x0D02", 0x0D02, 25},
        {"car bits above 15 wrap: 0x0013", 0x0013, 3}, {"no car 0xFFFF", 0xFFFF, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(carIndexOf(c.carId), c.index) << c.name;
}

TEST(PhysicsTables, PerCourseDirectionRows)
{
    expectRow("SetMaxV", SetMaxV, {265, 265, 242, 245, 217, 220, 217, 220, 217, 220, 220, 220});
    expectRow("Boost_a", Boost_a, {1, 1, 2, 2, 3.7f, 3.7f, 1, 1, 1, 1, 2.5f, 2.5f});
    expectRow("Boost_b", Boost_b, {0.7f, 0.7f, 0.65f, 0.65f, 0.5f, 0.5f, 1, 1, 1, 1, 1, 1});
    expectRuns("Boost_acc", Boost_acc, {{1.7f, 2}, {3.5f, 10}});
    // The row helpers accept float tables, so the integer ids are compared in a loop of their own,
    // with the failing cd as the message.
    const int32_t bancyo[12] = {21, 25, 5, 11, 17, 16, 20, 0, 23, 3, 6, 14};
    const int32_t fuku[12] = {10, 7, 10, 27, 16, 8, 17, 1, 24, 26, 13, 12};
    for (int cd = 0; cd < 12; ++cd) {
        EXPECT_EQ(BancyoID[cd], bancyo[cd]) << cd;
        EXPECT_EQ(FukuBancyoID[cd], fuku[cd]) << cd;
    }
    expectRuns("ForcePenaUnderStart", ForcePenaUnderStart, {{6.1f, 12}});
    expectRow("SetddFai", SetddFai, {0.9f, 0.9f, 0.8f, 0.8f, 0.7f, 0.7f, 0.8f, 0.8f, 0.85f, 0.85f, 0.7f, 0.7f});
    expectRuns("HandlePathLimit", HandlePathLimit, {{0.22f, 2}, {0.32f, 2}, {0.41f, 8}});
    expectRuns("Rule1Sec", Rule1Sec, {{1.0f, 4}, {1.5f, 8}});
    expectRow("ForcePenaCourner", ForcePenaCourner, {1.5f, 1.5f, 1, 1, 0.93f, 0.93f, 1, 1, 1.5f, 1.4f, 1.2f, 1.2f});
    expectRow("ForcePenaVRate", ForcePenaVRate, {1.9f, 1.9f, 1.3f, 1.3f, 1.1f, 1.1f, 1.18f, 1.18f, 0.82f, 0.82f, 1.2f, 1.2f});
    expectRow("WallMinimumRate", WallMinimumRate, {3, 3, 2, 2, 2, 2, 1.5f, 1.5f, 2, 2, 2.75f, 2.75f});
    expectRow("SpeedPenaFirst", SpeedPenaFirst, {1, 1, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.5f, 0.5f, 0.2f, 0.2f});
    expectRow("SpeedPenaSecond", SpeedPenaSecond, {1, 1, 1, 1, 1, 1, 1.15f, 1.15f, 1, 1, 1, 1});
}

TEST(PhysicsTables, PerCourseRows)
{
    // These rows have 8 cells, one per course, where the rows of the previous test have 12.
    // Indexing one kind with the other's index would read a wrong cell or run off the end.
    expectRow("CourseSettrg", CourseSettrg, {1, 1, 1, 1, 0.83f, 1, 1, 1});
    expectRow("MakikomiVal", MakikomiVal, {0, 0.4f, 0.7f, 0.7f, 0.3f, 0.75f, 1, 1});
    expectRow("CourseSetcounter", CourseSetcounter, {1, 0.6f, 0.6f, 0.6f, 0.44f, 0.6f, 1, 1});
    expectRow("CourseSetddry", CourseSetddry, {1, 1.05f, 1.05f, 1.05f, 1.463f, 1.05f, 1, 1});
    expectRow("CourseSetddfai", CourseSetddfai, {1, 1.06f, 1.06f, 1.06f, 1.12f, 1.06f, 1, 1});
}

TEST(PhysicsTables, PerCarRowsInTheSourcesRuns)
{
    // Per-car rows have 32 cells while CarIndexTbl hands out 0 to 27. The four cells past the last
    // car hold 0 in this row and 1 in CarSetTachoOffset.
    expectRow("SetMaxVCyousei", SetMaxVCyousei,
              {-0.08f, -0.15f, -1, 0, 0, 0.2f, 0.3f, -0.1f, 0, -0.1f, -0.1f, -0.5f, -0.2f, -0.2f,
               -0.2f, 0, -0.2f, -0.2f, -0.28f, 0, 0, 0, 0.2f, 0, 0, 0, -1.7f, -0.1f, 0, 0, 0, 0});
    expectRuns("CarSettrg", CarSettrg, {{0.9f, 2}, {0.8f, 1}, {1, 13}, {1.05f, 2}, {1, 14}});
    expectRuns("CarSetXX2AccelLimit", CarSetXX2AccelLimit,
               {{0.7f, 5}, {0.6f, 2}, {0.7f, 4}, {0.1f, 3}, {0.7f, 6}, {0.6f, 6}, {0.7f, 6}});
    expectRuns("CarSetBrake", CarSetBrake,
               {{1.1f, 3}, {1, 4}, {1.02f, 1}, {1, 8}, {1.05f, 1}, {1.06f, 1}, {1, 14}});
    expectRuns("CarSetcounter", CarSetcounter, {{1, 23}, {1.1f, 2}, {1, 7}});
    expectRow("CarSetSteerDelay", CarSetSteerDelay,
              {1.5f, 1.5f, 1.5f, 2, 2.5f, 4, 4.2f, 1, 3, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1.2f, 2.7f, 1,
               3, 3, 2.8f, 2.6f, 2.4f, 1, 1, 1, 1, 1, 1});
    expectRuns("CarSetddry", CarSetddry, {{1.1f, 3}, {1, 8}, {0.8f, 1}, {1, 4}, {0.9f, 2}, {1, 14}});
    // The runs break at the same cells as in CarSetddry, and the values lean the other way: cells
    // 0 to 2 have 1.1 there and 0.95 here, cell 11 has 0.8 there and 1.12 here. An edit that moves
    // a car's run in one row probably concerns both.
    expectRuns("CarSetddfai", CarSetddfai,
               {{0.95f, 3}, {1, 8}, {1.12f, 1}, {1, 4}, {1.05f, 2}, {1, 14}});
    expectRow("CarSetTachoOffset", CarSetTachoOffset,
              {1.2319f, 1.2319f, 0.9894f, 1.03887f, 1.06855f, 1.06855f, 1.02403f, 1.03887f,
               1.03887f, 1.03887f, 1.10813f, 1.02403f, 1.08834f, 1.08834f, 1.13781f, 1.13781f,
               1.00919f, 1.07845f, 1.1576f, 1.06855f, 1.10813f, 1.02403f, 1.13781f, 0.9894f,
               0.9894f, 0.9894f, 1.08834f, 1.06855f, 1, 1, 1, 1});
}

TEST(PhysicsTables, TuneBonusStepsAndLevelsAboveSevenRepeatSeven)
{
    struct Case
    {
        const char* name;
        const float* table;
        int steps[8];
    };
    // Steps are whole numbers of twenty-sixths, listed for levels 0 to 7. The tables have decayed
    // to pointers here, so their length is not checked; the level loop sets the reach to 16 cells.
    const Case cases[] = {
        {"TuneEngine", TuneEngine, {0, 1, 2, 3, 4, 6, 8, 10}},
        {"TuneBody", TuneBody, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"TuneSus", TuneSus, {0, 0, 1, 1, 2, 3, 4, 5}},
        {"TuneExhaust", TuneExhaust, {0, 1, 2, 4, 5, 6, 7, 8}},
        {"TuneElectrical", TuneElectrical, {0, 1, 2, 3, 5, 6, 7, 9}},
    };
    for (const Case& c : cases)
        for (int level = 0; level < 16; ++level)
            EXPECT_FLOAT_EQ(c.table[level], float(c.steps[level < 8 ? level : 7]) / 26.0f)
                << c.name << "[" << level << "]";
    // Pins the divisor with a written-out decimal, 1 / 26, apart from the division used in the
    // loop. The literal is rounded, hence a tolerance in place of equality.
    EXPECT_NEAR(TuneEngine[1], 0.0384615f, 1e-7f);
}

TEST(PhysicsTables, KickBackForceByStrength)
{
    // Eleven cells, so the valid strengths are 0 to 10. The steps between them are uneven (5, then
    // 10, later 5, and 7 at the end), so no formula can replace the row.
    expectRow("KickBackForce", KickBackForce, {5, 10, 20, 30, 40, 45, 50, 55, 60, 65, 72});
}

TEST(PhysicsTables, ShiftRowsSixGearsOnTheirRowsOnly)
{
    // gearSet and gearCount have to change together: set 1 goes with six gears, set 0 with five. A
    // row moved into or out of this list needs both fields edited.
    const std::set<int> six = {4, 6, 9, 14, 18, 21, 25};
    for (int row = 0; row < 36; ++row) {
        const sShiftRow& r = ShiftTbl[row];
        const bool isSix = six.count(row) != 0;
        EXPECT_EQ(r.gearSet, isSix ? 1 : 0) << row;
        EXPECT_EQ(r.gearCount, isSix ? 6 : 5) << row;
        EXPECT_EQ(r.unused0, 8000.0f) << row;
        EXPECT_EQ(r.turboRevs, 4000.0f) << row;
        EXPECT_EQ(r.redline, 6500.0f) << row;
        EXPECT_EQ(r.unused1, 2.0f) << row;
    }
    // Lookups stay on rows 0..31.
    EXPECT_EQ(&shiftRowOf(25), &ShiftTbl[25]);
    EXPECT_EQ(&shiftRowOf(-1), &ShiftTbl[0]);
    EXPECT_EQ(&shiftRowOf(32), &ShiftTbl[0]);
}

TEST(PhysicsTables, GearRecordsOfEveryCourseAndSet)
{
    // Each record is one leading value and three groups of seven, at R[1], R[8] and R[15]. Set 0
    // leaves the last cell of each group 0; set 1 fills it by inserting a value at the group's
    // third cell. For course 0 these are 0.275 at R[3], 730 at R[10] and 740 at R[17].
    const float want[12][22] = {
        {0.795f, 0, 0.1f, 0.45f, 0.6f, 0.88f, 1, 0, 820, 2010, 444, 320, 95, 18, 0, 820, 2010, 454, 330, 96, 19, 0},
        {0.795f, 0, 0.1f, 0.275f, 0.45f, 0.6f, 0.88f, 1, 820, 2010, 730, 444, 320, 95, 18, 820, 2010, 740, 454, 330, 96, 19},
        {0.795f, 0, 0.1f, 0.45f, 0.75f, 0.85f, 1, 0, 820, 2010, 444, 130, 95, 35, 0, 820, 2010, 450, 140, 91, 36, 0},
        {0.795f, 0, 0.1f, 0.275f, 0.45f, 0.75f, 0.85f, 1, 820, 2010, 730, 444, 130, 95, 35, 820, 2010, 740, 450, 140, 91, 36},
        {0.795f, 0, 0.1f, 0.45f, 0.65f, 0.8f, 1, 0, 820, 2300, 506, 145, 85, 35, 0, 820, 2400, 516, 155, 95, 45, 0},
        {0.795f, 0, 0.1f, 0.25f, 0.45f, 0.65f, 0.8f, 1, 820, 2300, 913, 506, 145, 85, 35, 820, 2400, 923, 516, 155, 95, 45},
        {0.795f, 0, 0.1f, 0.45f, 0.69f, 0.8f, 0.98f, 0, 820, 2300, 506, 166, 98, 45, 0, 820, 2400, 516, 176, 108, 55, 0},
        {0.795f, 0, 0.1f, 0.25f, 0.45f, 0.69f, 0.8f, 0.98f, 820, 2300, 913, 506, 166, 98, 45, 820, 2400, 923, 516, 176, 108, 55},
        {0.795f, 0, 0.1f, 0.35f, 0.58f, 0.81f, 1, 0, 820, 2300, 657, 310, 90, 30, 0, 820, 2400, 800, 600, 360, 150, 0},
        {0.795f, 0, 0.1f, 0.175f, 0.35f, 0.58f, 0.81f, 1, 820, 2300, 1314, 657, 310, 90, 30, 820, 2400, 1350, 800, 600, 360, 150},
        {0.795f, 0, 0.1f, 0.45f, 0.65f, 0.82f, 1, 0, 820, 2300, 500, 153, 100, 30, 0, 820, 2400, 510, 163, 110, 40, 0},
        {0.795f, 0, 0.1f, 0.25f, 0.45f, 0.65f, 0.82f, 1, 820, 2300, 913, 500, 153, 100, 30, 820, 2400, 923, 510, 163, 110, 40},
    };
    for (int r = 0; r < 12; ++r)
        for (int i = 0; i < 22; ++i)
            EXPECT_FLOAT_EQ(SetGear[r][i], want[r][i]) << "course " << r / 2 << " set " << r % 2
                                                        << " R[" << i << "]";
    // Pointers are compared, so the record itself must be the right one. The two fallbacks work
    // separately: course 6 with set 1 keeps the set and gives record 0 * 2 + 1 = 1, while course 2
    // with set 7 keeps the course and gives record 2 * 2 + 0 = 4.
    EXPECT_EQ(gearRecordOf(4, 1), SetGear[9]);
    EXPECT_EQ(gearRecordOf(6, 1), SetGear[1]) << "course 6 takes course 0";
    EXPECT_EQ(gearRecordOf(-1, 0), SetGear[0]);
    EXPECT_EQ(gearRecordOf(2, 7), SetGear[4]) << "an unknown gear set takes set 0";
}

TEST(PhysicsTables, PathPatchRowsEndWithTheEndRow)
{
    // Grouped by direction with rising starts, and neighbours within a direction lie more than 100
    // apart. The spans therefore don't overlap, and a jump to the end of one can't land inside the
    // next.
    const std::pair<int32_t, float> rows[29] = {
        {4, 7785},  {4, 9661},  {5, 7646},  {6, 14016}, {7, 3307},  {7, 4102},
        {9, 2754},  {9, 3332},  {9, 4475},  {9, 4901},  {9, 5533},  {9, 5942},
        {9, 6452},  {9, 6852},  {9, 7358},  {9, 7878},  {9, 8400},  {9, 8908},
        {9, 9631},  {9, 10049}, {9, 10337}, {9, 11732}, {9, 12629}, {9, 12802},
        {9, 13123}, {9, 13422}, {9, 13652}, {9, 14182}, {9, 14465},
    };
    for (int i = 0; i < 29; ++i) {
        EXPECT_EQ(PathPatch[i].cd, rows[i].first) << i;
        EXPECT_EQ(PathPatch[i].start, rows[i].second) << i;
        EXPECT_EQ(PathPatch[i].length, 100.0f) << i;
    }
    // A negative cd marks the end of the list, so a new span has to go in before this row.
    EXPECT_EQ(PathPatch[29].cd, -1);
    EXPECT_EQ(PathPatch[29].start, 0.0f) << "the end row's unused cells are 0";
    EXPECT_EQ(PathPatch[29].length, 0.0f);
}

TEST(PhysicsTables, LookAheadJumpsToTheEndOfItsSpanOnly)
{
    struct Case
    {
        const char* name;
        int32_t cd;
        float lookAhead;
        float want;
    };
    // Inside means start < x < start + length, and the result is start + length: 7800 lies between
    // 7785 and 7885 and becomes 7885. The cases for directions 0, 2 and 5 use distances that are
    // inside spans of direction 4, so the direction alone keeps them unchanged. For cd 9, 14500
    // falls in the last span before the end row.
    const Case cases[] = {
        {"inside a span", 4, 7800.0f, 7885.0f},
        {"second span of the direction", 4, 9700.5f, 9761.0f},
        {"start is exclusive", 4, 7785.0f, 7785.0f},
        {"end is exclusive", 4, 7885.0f, 7885.0f},
        {"another direction's span", 5, 7800.0f, 7800.0f},
        {"a direction without rows never moves", 0, 7800.0f, 7800.0f},
        {"direction 2 has none either", 2, 9700.0f, 9700.0f},
        {"the end row's cd -1 is no direction", -1, 50.0f, 50.0f},
        {"cd 9 late span", 9, 14500.0f, 14565.0f},
        {"NaN stays", 9, std::nanf(""), std::nanf("")},
    };
    for (const Case& c : cases) {
        const float got = patchLookAhead(c.cd, c.lookAhead);
        // NaN is unequal to itself, so EXPECT_EQ would fail even on the right result. The other
        // values are exact in a float and need no tolerance.
        if (std::isnan(c.want))
            EXPECT_TRUE(std::isnan(got)) << c.name;
        else
            EXPECT_EQ(got, c.want) << c.name;
    }
}

TEST(PhysicsTables, RoadNoiseRows)
{
    // The five-gear table climbs by 0.02 from row 1 and reaches 0.58 at row 5; the six-gear one
    // starts slower and gets there at row 6. Later rows repeat the last values, so all 8 gear
    // indexes read a filled row.
    const float five[8][3] = {{0.5f, 0.6f, 0.99f},   {0.5f, 0.6f, 0.99f},   {0.52f, 0.62f, 0.99f},
                              {0.54f, 0.64f, 0.99f}, {0.56f, 0.66f, 0.99f}, {0.58f, 0.68f, 0.99f},
                              {0.58f, 0.68f, 0.99f}, {0.58f, 0.68f, 0.99f}};
    const float six[8][3] = {{0.5f, 0.6f, 0.99f},   {0.5f, 0.6f, 0.99f},   {0.51f, 0.61f, 0.99f},
                             {0.52f, 0.62f, 0.99f}, {0.54f, 0.64f, 0.99f}, {0.56f, 0.66f, 0.99f},
                             {0.58f, 0.68f, 0.99f}, {0.58f, 0.68f, 0.99f}};
    for (int g = 0; g < 8; ++g)
        for (int k = 0; k < 3; ++k) {
            EXPECT_FLOAT_EQ(RoadNoiseTbl5[g][k], five[g][k]) << "gear " << g;
            EXPECT_FLOAT_EQ(RoadNoiseTbl6[g][k], six[g][k]) << "gear " << g;
        }
}

} // namespace physics_tables_test
