#pragma once
// The player's best time-attack records, one per course, direction and weather: a view on the
// player record's best-time table (cPlayerData::bestTimes), which it indexes with
// cPlayerData::raceIndex, so a course code beyond the table stores nothing.
#include <cstdint>

struct cPlayerData;
struct cRecordData;

class cTimeRecord
{
public:
    explicit cTimeRecord(cPlayerData* player) : _pPlayer(player) {}

    // The entry of a course code, or null beyond the table (or without a player record).
    cRecordData* getRecord(unsigned long courseCode) const;
    // Whether updateRecord would store the record: the entry is empty, holds no positive time,
    // or holds a longer one; an equal time keeps the stored record.
    bool isBetter(unsigned long courseCode, const cRecordData* record) const;
    // Stores the record when isBetter. True when stored.
    bool updateRecord(unsigned long courseCode, const cRecordData* record);

private:
    cPlayerData* _pPlayer;
};
