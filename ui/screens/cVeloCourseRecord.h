#pragma once
// The course record board of the time-attack course selection, on trunk 0 of
// "T020_course_record_m": the ranking's date and four best times with their cars (two from the
// ranking boards, two from the players' records). convCarID maps a car id onto the boards' car
// emblem patterns; the driver profile uses it too. Main thread only.
#include <cstdint>
#include <ctime>
#include <string>

#include "ui/layout/cVeloEffect.h"

class cRanker;
struct cRecordData;

class cVeloCourseRecord : public cRawVeloEffect
{
public:
    static constexpr int kROWS = 4;
    static constexpr int32_t kNO_CAR_INDEX = 26; // the blank emblem: a car not in carName
    static constexpr int kCAR_NAMES = 26;
    static const char* const carName[kCAR_NAMES];

    struct Row
    {
        std::string time; // empty: no record
        int32_t car = kNO_CAR_INDEX;
    };

    const cRanker* firstRanker = nullptr;
    const cRanker* secondRanker = nullptr;
    const cRecordData* firstRecord = nullptr;
    const cRecordData* secondRecord = nullptr;
    Row rows[kROWS];

    void start();
    void end();
    // Redraws when any of the four sources differs from the last ones; `when` is the ranking's
    // date in seconds.
    void setRecord(time_t when, const cRanker* ranker1, const cRanker* ranker2,
                   const cRecordData* record1, const cRecordData* record2);
    void setRecordSub(long row, const cRanker* ranker);
    void setRecordSub(long row, const cRecordData* record);
    void tick(float) override {}

    // The emblem index of a car id (maker in the high byte, car in the low): its model code's
    // place in carName; 26 for a car the car database does not hold or a code not in the table.
    static int32_t convCarID(uint16_t carId);
    // The car database's model code of a car id, or null when it holds no such car.
    static const char* carCode(uint16_t carId);
};
