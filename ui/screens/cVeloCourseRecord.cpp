/*
 * Fills a four-row record board, two rows from ranking entries and two from stored records, plus
 * the date of the ranking. setRecord is the entry point: it turns each source into a time text and
 * a car emblem number through the setRecordSub overloads, then pushes all rows to the layout. Rows
 * without a usable source show a placeholder.
 */
#include "ui/screens/cVeloCourseRecord.h"

#include <cstdio>
#include <cstring>

#include "cabinet/cRanker.h"
#include "carmodel/spec/ShiftJisText.h"
#include "carmodel/spec/cRecordData.h"
#include "player/database/cCarDB.h"
#include "ui/screens/TimeText.h"

namespace {

constexpr long kCR_CODE_TIMES = 1; // text array: a time per row
constexpr long kCR_CODE_CARS = 2;  // pattern list: a car emblem per row
constexpr long kCR_CODE_DATE = 4;  // text: the ranking's date
constexpr int kCR_FIRST_YEAR = 2000;
constexpr const char* kCR_NO_TIME = "-'--\"---";
constexpr const char* kCR_NO_DATE = "----／--／--現在";

} // namespace

const char* const cVeloCourseRecord::carName[kCAR_NAMES] = {
    "KR16T", "KR16L", "KR15L", "VM20",  "VYX10", "GZR32", "GZR34", "D13K",  "D14Q",
    "D15",   "PDX13", "HF6",   "HF9",   "HT2",   "HQ1",   "RW3S",  "RV3S",  "RE3P",
    "MY6CE", "PX8S5", "PXBF",  "LN9A",  "LN9B",  "LN9C9", "KC11R", "PDX13K",
};

// The high byte is the maker and the low byte the model, so 0x0203 is model 3 of maker 2. The
// result points into the car database's own string, so it must not be kept beyond that entry; it
// is null without a database or for numbers out of range.
const char* cVeloCourseRecord::carCode(uint16_t carId)
{
    const cCarDB* cars = cCarDB::_pInstance;
    const int32_t maker = carId >> 8;
    const int32_t model = carId & 0xFF;
    if (!cars || maker >= cars->makerCount || maker >= int32_t(cars->makers.size()))
        return nullptr;
    const sCarMaker& entry = cars->makers[size_t(maker)];
    if (model >= int32_t(entry.cars.size()))
        return nullptr;
    return entry.cars[size_t(model)].name.c_str();
}

// The position in carName doubles as the emblem pattern, "VM20" giving 3, so reordering the table
// changes the emblems shown.
int32_t cVeloCourseRecord::convCarID(uint16_t carId)
{
    const char* code = carCode(carId);
    if (!code)
        return kNO_CAR_INDEX;
    for (int32_t i = 0; i < kCAR_NAMES; ++i)
        if (std::strcmp(code, carName[i]) == 0)
            return i;
    return kNO_CAR_INDEX;
}

void cVeloCourseRecord::start()
{
    swapMomlist(0, 0, 0, 1);
}

void cVeloCourseRecord::end()
{
    swapMomlist(0, 0, 4, 1);
    visible = 0;
}

void cVeloCourseRecord::setRecordSub(long row, const cRanker* ranker)
{
    Row& r = rows[row % kROWS];
    // Cleared first, so that an absent or invalid ranker leaves an empty row instead of the
    // previous one.
    r = Row();
    if (!ranker || !ranker->isValid())
        return;
    // The board stores the total as an unsigned word; a time below 0 is a negative millisecond
    // count that prints as 0.
    r.time = makeTimeString(long(int32_t(ranker->totalTime)));
    r.car = convCarID(ranker->carId);
}

void cVeloCourseRecord::setRecordSub(long row, const cRecordData* record)
{
    Row& r = rows[row % kROWS];
    r = Row();
    // The signed reading makes times with the top bit set count as unset, along with 0.
    if (!record || record->carId == cRecordData::kNO_CAR || int32_t(record->time) <= 0)
        return;
    r.time = makeTimeString(long(int32_t(record->time)));
    r.car = convCarID(record->carId);
}

void cVeloCourseRecord::setRecord(time_t when, const cRanker* ranker1, const cRanker* ranker2,
                                  const cRecordData* record1, const cRecordData* record2)
{
    // The sources are compared by address, not by content: with the same four pointers nothing is
    // redrawn, even if the records behind them or the date have changed.
    if (ranker1 == firstRanker && ranker2 == secondRanker && record1 == firstRecord &&
        record2 == secondRecord)
        return;
    swapMomlist(0, 0, 2, 1);
    firstRanker = ranker1;
    secondRanker = ranker2;
    firstRecord = record1;
    secondRecord = record2;

    char date[128];
    std::tm local = {};
    // A failed conversion or a year before 2000 gives the dashed date.
    if (localtime_r(&when, &local) && local.tm_year + 1900 >= kCR_FIRST_YEAR)
        std::snprintf(date, sizeof date, "%04d／%02d／%02d現在", local.tm_year + 1900,
                      local.tm_mon + 1, local.tm_mday);
    else
        std::snprintf(date, sizeof date, "%s", kCR_NO_DATE);
    // The layout draws Shift-JIS; the formats are written in UTF-8.
    char shown[128];
    if (shiftjis::fromUtf8(shown, int(sizeof shown), date) < 0)
        std::snprintf(shown, sizeof shown, " ");
    setOlfText(kCR_CODE_DATE, shown, true);

    setRecordSub(0, ranker1);
    setRecordSub(1, ranker2);
    setRecordSub(2, record1);
    setRecordSub(3, record2);
    for (long k = 0; k < kROWS; ++k) {
        const Row& r = rows[k];
        setOlfTextArray(kCR_CODE_TIMES, k, r.time.empty() ? kCR_NO_TIME : r.time.c_str(), true);
        // The remainder keeps the pattern within the car names plus one extra slot.
        setPatternList(kCR_CODE_CARS, k, r.car % (kCAR_NAMES + 1), true);
    }
}
