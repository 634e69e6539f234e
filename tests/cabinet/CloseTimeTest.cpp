// Minutes until the shop closes: the daily and weekly schedules, the business day that turns at
// 07:00 (closing times 24:00-30:45 fall on the next morning), the schedule switched off, and
// stored times no operator page can set.
#include "cabinet/cBackup.h"
#include "cabinet/cBackup_eeprom.h"
#include "cabinet/cSystem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <utility>
#include <vector>

namespace close_time_test {

using trv::cBackup_eeprom;

// Sunday is 0, the same numbering as std::tm::tm_wday.
enum : int32_t { SUN = 0, MON, TUE, WED, THU, FRI, SAT };
// Index of a pair in the schedule: 0 every day, 1 + weekday.
enum : int32_t { DAILY = 0 };
// Pair 0 is the daily time, so weekdays move up by one: MON (1) is pair 2, stored in bytes 4 and 5
// from OFS_CLOSE_TIMES.
constexpr int32_t pairOf(int32_t weekday)
{
    return 1 + weekday;
}

// An operator record with a closing schedule; every time 24:00 unless set.
struct Schedule
{
    cBackup_eeprom record;

    // The defaults go in first, since they would otherwise replace the type and times set here.
    // The type is a plain byte so that values beyond the named ones, such as 7 and 255, can be
    // stored.
    explicit Schedule(uint8_t type)
    {
        record.setDefaultData();
        record.setByte(cBackup_eeprom::OFS_CLOSE_TYPE, type);
        for (int32_t pair = 0; pair < 8; ++pair)
            set(pair, 24, 0);
    }
    // Writes hour then minute without a range check, so that hour 99 or minute 200 reaches the
    // function under test. Returning the object allows chaining on a temporary; callers copy the
    // result, so nothing refers to the temporary afterwards.
    Schedule& set(int32_t pair, uint8_t hour, uint8_t minute)
    {
        record.setByte(cBackup_eeprom::OFS_CLOSE_TIMES + 2 * uint32_t(pair), hour);
        record.setByte(cBackup_eeprom::OFS_CLOSE_TIMES + 2 * uint32_t(pair) + 1, minute);
        return *this;
    }
};

// The expected result is in minutes: 0 means closed, 1 to 30 count down, and 31 stands both for
// more than 30 minutes and for no closing at all.
struct CloseCase
{
    const char* name;
    Schedule schedule;
    int32_t weekday, hour, minute;
    int32_t expected;
};

// Clock and closing time are both counted in minutes of the business day, with hours before 7
// taken as 24 and up. Closing at 25:30 is 1530 and 01:00 is 60 + 1440 = 1500, which leaves 30. The
// result stays within 0 to 31: at 08:00 a 22:00 closing is 840 minutes away and gives 31, and at
// 23:15 it has passed and gives 0.
TEST(CloseTimeTest, MinutesLeftFollowTheSchedule)
{
    const Schedule daily22 = Schedule(cBackup_eeprom::CLOSE_DAILY).set(DAILY, 22, 0);
    const Schedule daily24 = Schedule(cBackup_eeprom::CLOSE_DAILY);
    // 30:45 is minute 1845. At 06:14 the clock stands at 374 + 1440 = 1814, which leaves 31; one
    // minute later the countdown starts at 30.
    const Schedule daily3045 = Schedule(cBackup_eeprom::CLOSE_DAILY).set(DAILY, 30, 45);
    // Before 07:00 the previous weekday's pair counts: Wednesday 02:00 is minute 1560 of Tuesday,
    // 30 short of 26:30 (1590). Sunday 03:00 belongs to Saturday, so the step back from weekday 0
    // has to wrap to 6. If the daily pair were read by mistake on Thursday at 11:50, its 12:00
    // would give 10 instead of 31.
    const Schedule weekly = Schedule(cBackup_eeprom::CLOSE_WEEKLY)
                                .set(DAILY, 12, 0) // not used in weekly mode
                                .set(pairOf(SUN), 20, 0)
                                .set(pairOf(MON), 23, 0)
                                .set(pairOf(TUE), 26, 30)
                                .set(pairOf(SAT), 27, 15);
    // clang-format off
    const CloseCase cases[] = {
        // schedule off
        {"off, close time near",         Schedule(cBackup_eeprom::CLOSE_OFF).set(DAILY, 22, 0), MON, 21, 50, 31},
        {"off, any hour",                Schedule(cBackup_eeprom::CLOSE_OFF), SAT, 23, 59, 31},
        // daily
        {"daily, 31 minutes before",     daily22, WED, 21, 29, 31},
        {"daily, 30 minutes before",     daily22, WED, 21, 30, 30},
        {"daily, 20 minutes before",     daily22, WED, 21, 40, 20},
        {"daily, 1 minute before",       daily22, WED, 21, 59, 1},
        {"daily, at closing",            daily22, WED, 22, 0, 0},
        {"daily, after closing",         daily22, WED, 23, 15, 0},
        {"daily, in the morning",        daily22, WED, 8, 0, 31},
        {"daily, the weekday is unused", daily22, SUN, 21, 45, 15},
        // before 07:00 the evening goes on
        {"daily, after midnight",        daily22, THU, 0, 30, 0},
        {"daily, at 06:59",              daily22, THU, 6, 59, 0},
        {"daily, 07:00 is a new day",    daily22, THU, 7, 0, 31},
        {"24:00, 15 before midnight",    daily24, FRI, 23, 45, 15},
        {"24:00, at midnight",           daily24, SAT, 0, 0, 0},
        {"24:00, after midnight",        daily24, SAT, 0, 10, 0},
        {"24:00, at 07:00",              daily24, SAT, 7, 0, 31},
        {"30:45, at 06:14",              daily3045, MON, 6, 14, 31},
        {"30:45, at 06:15",              daily3045, MON, 6, 15, 30},
        {"30:45, at 06:44",              daily3045, MON, 6, 44, 1},
        {"30:45, at 06:45",              daily3045, MON, 6, 45, 0},
        {"30:45, the evening before",    daily3045, SUN, 23, 0, 31},
        {"25:30 at 01:00",               Schedule(cBackup_eeprom::CLOSE_DAILY).set(DAILY, 25, 30), TUE, 1, 0, 30},
        // weekly: the business day's weekday, Sunday first
        {"weekly, Sunday 19:45",         weekly, SUN, 19, 45, 15},
        {"weekly, Monday 22:40",         weekly, MON, 22, 40, 20},
        {"weekly, Monday 19:45",         weekly, MON, 19, 45, 31},
        {"weekly, Monday early is Sunday", weekly, MON, 0, 30, 0},
        {"weekly, Wednesday early is Tuesday", weekly, WED, 2, 0, 30},
        {"weekly, Tuesday evening",      weekly, TUE, 23, 0, 31},
        {"weekly, Sunday early is Saturday", weekly, SUN, 3, 0, 15},
        {"weekly, Saturday evening",     weekly, SAT, 22, 0, 31},
        {"weekly, the daily pair unused", weekly, THU, 11, 50, 31},
        {"other types are weekly",       Schedule(7).set(pairOf(MON), 23, 0), MON, 22, 40, 20},
        {"type 255 is weekly",           Schedule(255).set(pairOf(SUN), 20, 0), SUN, 19, 45, 15},
        // stored times no page can set: no closing
        {"hour 31",                      Schedule(cBackup_eeprom::CLOSE_DAILY).set(DAILY, 31, 0), MON, 6, 50, 31},
        {"hour 99",                      Schedule(cBackup_eeprom::CLOSE_DAILY).set(DAILY, 99, 0), MON, 23, 50, 31},
        {"hour 255",                     Schedule(cBackup_eeprom::CLOSE_DAILY).set(DAILY, 255, 0), MON, 12, 0, 31},
        {"minute 60",                    Schedule(cBackup_eeprom::CLOSE_DAILY).set(DAILY, 22, 60), MON, 21, 45, 31},
        {"minute 200",                   Schedule(cBackup_eeprom::CLOSE_DAILY).set(DAILY, 22, 200), MON, 23, 59, 31},
        {"hour 30 minute 59 is valid",   Schedule(cBackup_eeprom::CLOSE_DAILY).set(DAILY, 30, 59), MON, 6, 50, 9},
        {"weekly, today's pair invalid", Schedule(cBackup_eeprom::CLOSE_WEEKLY).set(pairOf(SUN), 20, 0).set(pairOf(MON), 40, 0), MON, 23, 59, 31},
        {"weekly, a stored 0:00",        Schedule(cBackup_eeprom::CLOSE_WEEKLY).set(pairOf(FRI), 0, 0), FRI, 10, 0, 0},
        // a clock the function cannot place
        {"weekday 7",                    daily22, 7, 21, 45, 31},
        {"hour 24",                      daily22, MON, 24, 0, 31},
        {"minute -1",                    daily22, MON, 21, -1, 31},
    };
    // clang-format on
    for (const CloseCase& row : cases) {
        // Record and clock are arguments, so the rows do not depend on when the test runs. Hours
        // above 30 and minutes above 59 count as no closing and give 31, but a stored 0:00 is a
        // valid time already past, so at 10:00 it gives 0. A weekday, hour or minute outside the
        // clock's range also gives 31.
        EXPECT_EQ(
            cSystem::minutesTillCloseTime(row.schedule.record, row.weekday, row.hour, row.minute),
            row.expected)
            << row.name;
    }
}

TEST(CloseTimeTest, ReadsTheOperatorRecordAtTheLocalTime)
{
    // This static flag outlives the test, so its value is taken before a cSystem exists and put
    // back at the end.
    const bool resident = cBackup::_bResident;
    cSystem system;
    // The next check needs the global pointer to be null; a record left behind by another test
    // would make its result meaningless.
    ASSERT_EQ(g_pBackup_eeprom, nullptr);
    EXPECT_EQ(system.getMinutesTillCloseTime(), 31) << "no record: no closing";

    cBackup_eeprom record;
    record.setDefaultData();
    // The global now refers to a local object, and later changes to record are seen through it
    // without setting the pointer again.
    g_pBackup_eeprom = &record;
    EXPECT_EQ(system.getMinutesTillCloseTime(), 31) << "the default schedule is off";

    // A daily closing 10 minutes after the current local minute (business-day minutes).
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ASSERT_NE(localtime_r(&now, &local), nullptr);
    // Repeats the business-day count of the function: 00:30 becomes 30 + 1440 = 1470, so the
    // closing time set below is 1480, stored as 24:40.
    int32_t minutes = local.tm_hour * 60 + local.tm_min;
    if (local.tm_hour < 7)
        minutes += 24 * 60;
    const int32_t close = minutes + 10;
    // At 06:55 the sum is 1855 + 10 = 1865, which is hour 31 and would count as no closing. The
    // check is left out at such a time of day instead of failing.
    if (close / 60 <= cBackup_eeprom::kCLOSE_HOUR_MAX) {
        record.setByte(cBackup_eeprom::OFS_CLOSE_TYPE, cBackup_eeprom::CLOSE_DAILY);
        record.setByte(cBackup_eeprom::OFS_CLOSE_TIMES, uint8_t(close / 60));
        record.setByte(cBackup_eeprom::OFS_CLOSE_TIMES + 1, uint8_t(close % 60));
        const int32_t left = system.getMinutesTillCloseTime();
        // A minute may turn between the two clock reads.
        EXPECT_TRUE(left == 10 || left == 9) << left;
    }
    // Cleared while record is still alive, because other tests assert that the pointer is null.
    g_pBackup_eeprom = nullptr;
    cBackup::_bResident = resident;
}

} // namespace close_time_test
