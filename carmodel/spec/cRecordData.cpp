/*
 * Resets a time-attack record, either whole or only its run data, and stores details behind an
 * index check and a 24-bit clamp.
 */
#include "carmodel/spec/cRecordData.h"

#include <cstring>

void cRecordData::init()
{
    std::memset(this, 0, sizeof(*this));
    carId = kNO_CAR;
    netRank = -1;
    shopRank = -1;
}

void cRecordData::clear()
{
    carId = kNO_CAR;
    time = 0;
    for (uint32_t& d : details) {
        d = 0;
    }
}

void cRecordData::setDetail(int i, uint64_t value)
{
    if (i >= 0 && i < kNUM_DETAILS) {
        details[i] = saturate(value);
    }
}
