// The course record board on the generated "T020_course_record_m": the shared time text, the car
// emblem mapping through the car database, the rows from rankers and records, the date line and
// the unchanged sources that redraw nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

#include "cabinet/cRanker.h"
#include "carmodel/spec/ShiftJisText.h"
#include "carmodel/spec/cRecordData.h"
#include "player/database/cCarDB.h"
#include "tests/ui/screens/CourseScreensTestSupport.h"
#include "ui/screens/TimeText.h"
#include "ui/screens/cVeloCourseRecord.h"

namespace {

using coursetest::HeldLayout;
using coursetest::pushed;
using coursetest::ScopedCars;
using coursetest::sjis;
using screentest::GameLayoutScope;
using screentest::packetText;

// Times are held within what one minute digit can show. 83456 ms is 1 min, 23 s and 456 ms; -5 is
// raised to zero, and anything from 600000 up becomes 9'59"999.
TEST(TimeTextTest, FormatsMinutesSecondsAndMillisecondsWithinTheBoard)
{
    struct Case
    {
        long ms;
        const char* text;
    };
    const Case cases[] = {
        {83456, "1'23\"456"}, {59999, "0'59\"999"}, {0, "0'00\"000"},     {-5, "0'00\"000"},
        {600000, "9'59\"999"}, {599999, "9'59\"999"}, {3600000, "9'59\"999"}, {61001, "1'01\"001"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(makeTimeString(c.ms), c.text) << c.ms;
}

// The high byte of a car id is the maker and the low byte the car within that maker. The result is
// the position of the car's model code in carName, or 26 when there is none.
TEST(CourseRecordCarTest, CarIdsMapThroughTheirModelCodes)
{
    // Maker 3 has five cars; its car 1 is "RV3S", emblem 16.
    ScopedCars cars({{"KR16T", "KR16L"}, {"GZR32"}, {"XX1"}, {"HF6", "RV3S", "D15", "PDX13K", "LN9C9"}});
    struct Case
    {
        uint16_t id;
        int32_t index;
    };
    // The 26s cover different misses: 0x0200 finds "XX1", which the table lacks, 0x0002 is past
    // maker 0's two cars, and makers 4 and 0xFF do not exist. 0x0303 must match "PDX13K" at 25 and
    // not stop at the shorter "PDX13" at 10.
    const Case cases[] = {
        {0x0000, 0},  {0x0001, 1},  {0x0100, 5},  {0x0301, 16}, {0x0302, 9},  {0x0303, 25},
        {0x0304, 23}, {0x0305, 26}, {0x0200, 26}, {0x0400, 26}, {0xFFFF, 26}, {0x0002, 26},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cVeloCourseRecord::convCarID(c.id), c.index) << std::hex << c.id;
    const char* const expected[26] = {
        "KR16T", "KR16L", "KR15L", "VM20", "VYX10", "GZR32", "GZR34", "D13K", "D14Q",
        "D15", "PDX13", "HF6", "HF9", "HT2", "HQ1", "RW3S", "RV3S", "RE3P", "MY6CE",
        "PX8S5", "PXBF", "LN9A", "LN9B", "LN9C9", "KC11R", "PDX13K"};
    for (int i = 0; i < 26; ++i)
        EXPECT_STREQ(cVeloCourseRecord::carName[i], expected[i]);
}

TEST(CourseRecordCarTest, NoCarDatabaseMapsEveryCarToTheBlankEmblem)
{
    // The pointer is saved and put back by hand, since the case needs no database at all rather
    // than a substitute one.
    cCarDB* saved = cCarDB::_pInstance;
    cCarDB::_pInstance = nullptr;
    EXPECT_EQ(cVeloCourseRecord::convCarID(0x0000), 26);
    cCarDB::_pInstance = saved;
}

class CourseRecordTest : public ::testing::Test
{
protected:
    screentest::NoSetterMiss noSetterMiss;
    CourseRecordTest()
    {
        // The date line is made from a time_t, so the zone is fixed to keep the expected day the
        // same on every machine. tzset makes the C library take up the new value.
        setenv("TZ", "UTC", 1);
        tzset();
    }
    GameLayoutScope scope;
    HeldLayout layout{"T020_course_record_m"};
    ScopedCars cars{{{"KR16T", "KR16L"}, {"GZR32", "GZR34"}}};
};

TEST_F(CourseRecordTest, RowsFromRankersAndRecords)
{
    cVeloCourseRecord board;
    ASSERT_EQ(board.initialize(layout.inst(), 0, 1.0f), 1);
    for (const cVeloCourseRecord::Row& r : board.rows) {
        EXPECT_TRUE(r.time.empty());
        EXPECT_EQ(r.car, 26);
    }
    board.start();
    EXPECT_EQ(board.currentMomlistId(), 0u);

    cRanker valid = {};
    valid.set("RIDER", 0x0101, 3, 0, 1, 0, 1000, 1000, 1000, 83456);
    cRanker negative = {};
    // The negative time is stored as a wrapped unsigned number. The board must read it as signed
    // and show 0'00"000, not the 9'59"999 of a huge value.
    negative.set("LATE", 0x0000, 3, 0, 1, 0, 0, 0, 0, uint32_t(-250));
    cRecordData timed;
    timed.init();
    timed.carId = 0x0100;
    timed.time = 59999;
    cRecordData noTime;
    noTime.init();
    noTime.carId = 0x0001;
    // A record with time 0 counts as having no time. Its row shows dashes and emblem 26, although
    // car 0x0001 is known and would map to 1.
    noTime.time = 0;

    // 2007-03-04 00:00:00 UTC.
    board.setRecord(time_t(1172966400), &valid, &negative, &timed, &noTime);
    EXPECT_EQ(board.currentMomlistId(), 2u);
    EXPECT_EQ(packetText(&board, 4), sjis("2007／03／04現在"));
    const char* times[4] = {"1'23\"456", "0'00\"000", "0'59\"999", "-'--\"---"};
    const long emblems[4] = {6, 0, 5, 26};
    for (long k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(packetText(&board, 1, k), times[k]);
        EXPECT_EQ(pushed(board, 2, k), emblems[k]);
        EXPECT_EQ(board.getPatternList(2, k), emblems[k]);
    }
    // The dashes exist only in the drawn text; the row itself keeps an empty string.
    EXPECT_EQ(board.rows[3].time, "");

    // The same four sources: nothing redrawn, not even the date.
    board.setOlfText(4, "marker", true);
    // The date differs from the last call, so the surviving marker shows that a new date alone
    // causes no redraw.
    board.setRecord(time_t(0), &valid, &negative, &timed, &noTime);
    EXPECT_EQ(packetText(&board, 4), "marker");

    // Missing and invalid sources, and a date before 2000.
    cRanker empty = {};
    // timed moves from row 2 to row 3, so its time and emblem must follow it while row 2 goes back
    // to dashes. The zeroed ranker counts as invalid and is shown like a null source.
    board.setRecord(time_t(915148800) /* 1999-01-01 */, &empty, nullptr, nullptr, &timed);
    EXPECT_EQ(packetText(&board, 4), sjis("----／--／--現在"));
    EXPECT_EQ(packetText(&board, 1, 0), "-'--\"---");
    EXPECT_EQ(pushed(board, 2, 0), 26);
    EXPECT_EQ(packetText(&board, 1, 1), "-'--\"---");
    EXPECT_EQ(packetText(&board, 1, 2), "-'--\"---");
    EXPECT_EQ(packetText(&board, 1, 3), "0'59\"999");
    EXPECT_EQ(pushed(board, 2, 3), 5);

    board.end();
    EXPECT_EQ(board.currentMomlistId(), 4u);
    EXPECT_EQ(board.visible, 0);
    board.destroy();
}

TEST_F(CourseRecordTest, RowIndexWrapsOntoTheFourRows)
{
    cVeloCourseRecord board;
    cRecordData timed;
    timed.init();
    timed.carId = 0x0000;
    timed.time = 1000;
    // Index 6 lands on row 6 mod 4 = 2. The board is never initialized here, so the checks read
    // the stored rows and not drawn text.
    board.setRecordSub(6, &timed);
    EXPECT_EQ(board.rows[2].time, "0'01\"000");
    EXPECT_EQ(board.rows[2].car, 0);
    timed.carId = cRecordData::kNO_CAR;
    // The time is still 1000, so the missing car alone clears the row that index 6 filled.
    board.setRecordSub(2, &timed);
    EXPECT_TRUE(board.rows[2].time.empty()) << "no car: no record";
    EXPECT_EQ(board.rows[2].car, 26);
}

} // namespace
