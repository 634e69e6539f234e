// Time records and the ranking entry made from one.
#include "race/record/cTimeRecord.h"

#include <ctime>

#include "cabinet/cRanker.h"
#include "player/cPlayerData.h"

cRecordData* cTimeRecord::getRecord(unsigned long courseCode) const
{
    if (_pPlayer == nullptr)
        return nullptr;
    const long index = cPlayerData::raceIndex(uint32_t(courseCode));
    return index < 0 ? nullptr : &_pPlayer->bestTimes[index];
}

bool cTimeRecord::isBetter(unsigned long courseCode, const cRecordData* record) const
{
    const cRecordData* entry = getRecord(courseCode);
    if (entry == nullptr || record == nullptr)
        return false;
    // The stored total is a signed word: a zero or negative one is no time at all.
    const int32_t stored = int32_t(entry->time);
    return entry->isEmpty() || stored <= 0 || int32_t(record->time) < stored;
}

bool cTimeRecord::updateRecord(unsigned long courseCode, const cRecordData* record)
{
    if (!isBetter(courseCode, record))
        return false;
    *getRecord(courseCode) = *record;
    return true;
}

void cRanker::set(cPlayerData* player, cRecordData* record)
{
    if (player == nullptr || record == nullptr)
        return;
    const cCarSpec* car = player->garage.getCar(player->garage.currentCar);
    const uint8_t recordFlags = record->flags;
    const uint8_t swapped = uint8_t(((recordFlags & 0x01) ? FLAG_NIGHT : 0)
                                    | ((recordFlags & 0x02) ? FLAG_TRANSMISSION : 0));
    set(player->name, car != nullptr ? car->carId : cCarSpec::kEMPTY_CAR,
        uint8_t(player->driverClass.classNo),
        uint8_t((flags & ~(FLAG_NIGHT | FLAG_TRANSMISSION)) | swapped), player->userId,
        uint32_t(std::time(nullptr)), record->details[0], record->details[1], record->details[2],
        record->time);
}
