#pragma once
// One time-attack record, 24 bytes: the best run of a race condition (course, direction,
// weather), kept in the player record's best-time table and in every garage car's own table.
// The card keeps the time and details in 24 bits each, so the setters saturate there.
#include <cstdint>

struct cRecordData
{
    static constexpr uint16_t kNO_CAR = 0xFFFF;
    static constexpr uint32_t kTIME_MAX = 0xFFFFFF;
    static constexpr int kNUM_DETAILS = 3;

    uint16_t carId; // car of the run, kNO_CAR when there is no record
    uint8_t flags;  // bits 0-1 from the server's record flags, 6 unconfirmed, 7 overridden
    uint8_t reserved;
    uint32_t time;                  // ms, 24 bits used
    uint32_t details[kNUM_DETAILS]; // 24 bits each
    int16_t netRank;                // -1 when not known
    int16_t shopRank;               // -1 when not known

    // No record, ranks unknown; the reserved byte is cleared too.
    void init();
    // No record: car id and bytes 4 to 19 (time and details) cleared; the rest is left alone.
    void clear();
    bool isEmpty() const { return carId == kNO_CAR; }
    void setTime(uint64_t ms) { time = saturate(ms); }
    void setDetail(int i, uint64_t value);

    static uint32_t saturate(uint64_t v) { return v > kTIME_MAX ? kTIME_MAX : uint32_t(v); }
};
static_assert(sizeof(cRecordData) == 24, "stored record");
