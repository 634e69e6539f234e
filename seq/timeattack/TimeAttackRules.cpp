/*
 * Packs a course choice into a code and turns settings and section times into a start bonus, a
 * rank and a run record. The functions share no state, but thresholdIndex and buildRunRecord read
 * the direction, weather and time bits where courseCode puts them, so the layout has to change in
 * all of them together.
 */
#include "seq/timeattack/TimeAttackRules.h"

#include <algorithm>
#include <limits>

#include "carmodel/spec/cRecordData.h"
#include "player/database/cGameDB.h"

namespace ta_rules {

uint32_t courseCode(uint32_t courseIndex, int32_t courseType, uint32_t time, uint32_t weather,
                    uint32_t direction)
{
    // The masks keep a value from spilling into its neighbour. Course 3 of type 1 at night, dry
    // and reverse gives 0x10110003.
    return (courseIndex & 0xFFu) | (uint32_t(courseType) & 0xFu) << 16 | (time & 0xFu) << 20
           | (weather & 0xFu) << 24 | (direction & 0xFu) << 28;
}

uint32_t packedChoice(Step entered, uint32_t courseIndex, uint32_t direction, uint32_t weather,
                      uint32_t time)
{
    const uint32_t d = entered >= STEP_DIRECTION ? direction & 0xFu : 0xFu;
    const uint32_t w = entered >= STEP_WEATHER ? weather & 0xFu : 0xFu;
    const uint32_t t = entered >= STEP_TIME ? time & 0xFu : 0xFu;
    return d << 28 | w << 24 | t << 20 | (courseIndex & 0xFFu);
}

int32_t extraStartTimeMs(const sCourseTimeSetting& setting, int32_t difficulty)
{
    // In 64 bits and held to an int: the adjustment comes from the settings file.
    const int64_t ms = int64_t(setting.difficultyAdjustment(difficulty)) * 1000;
    return int32_t(std::clamp<int64_t>(ms, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

// With thresholds of 150 and 180 seconds, 150000 ms ranks 0, 150001 to 180000 ms rank 1, and
// 180001 ms ranks 2.
int32_t runRank(int32_t runMs, int32_t thresholdS, int32_t thresholdA)
{
    // In 64 bits: thresholds come from the course file.
    if (runMs <= 0 || int64_t(runMs) > int64_t(thresholdA) * 1000)
        return 2;
    if (int64_t(runMs) <= int64_t(thresholdS) * 1000)
        return 0;
    return 1;
}

int32_t thresholdIndex(uint32_t courseCode)
{
    const bool reverse = (courseCode >> 28) != 0;
    const bool rain = ((courseCode >> 24) & 0xFu) != 0;
    return (reverse ? 2 : 0) + (rain ? 1 : 0);
}

void buildRunRecord(cRecordData& record, uint16_t carId, bool automatic, uint32_t courseCode,
                    const uint32_t* sectionMs, int32_t sections)
{
    const bool night = ((courseCode >> 20) & 0xFu) == 1;
    record.carId = carId;
    // Bits 0 and 1 are cleared first, so a reused record does not keep its old night or gearbox
    // mark.
    record.flags = uint8_t((record.flags & ~0x03u) | (automatic ? 0x02u : 0u) | (night ? 0x01u : 0u)
                           | 0x50u);
    if (sections < 0 || !sectionMs)
        sections = 0;
    uint64_t total = 0;
    for (int32_t i = 0; i < sections; ++i)
        total += sectionMs[i];
    record.setTime(total); // the card keeps 24 bits
    // The last section gets no split of its own. With no sections splits is -1, and every detail
    // is written as 0.
    const int32_t splits = sections - 1 < cRecordData::kNUM_DETAILS ? sections - 1 : cRecordData::kNUM_DETAILS;
    for (int32_t i = 0; i < cRecordData::kNUM_DETAILS; ++i)
        record.setDetail(i, i < splits ? sectionMs[i] : 0);
}

} // namespace ta_rules
