#pragma once
// A car's set-up: which car, its colour, tuning levels, options, number plate and the
// parts fitted to it. The 96-byte record is copied whole into card images, ghost files and
// server records, so its layout is fixed (little-endian on this machine).
//
// Part ids: the high byte is the category (the slot the part occupies), the low byte the part
// within it. Below 0xFC00 an ordinary part, 0xFC00-0xFCFF a part without a record,
// 0xFD00-0xFDFF a tuning part, 0xFE00-0xFEFF a set of parts, 0xFF00 and above the end of a list.
// A parts list is 32 slots ending at the first terminator, so it holds at most 31 ids.
#include "carmodel/spec/cNumberPlate.h"

#include <cstddef>
#include <cstdint>

struct cCarSpec
{
    static constexpr uint16_t kEMPTY_CAR = 0xFFFF;
    static constexpr uint16_t kLIST_END = 0xFF00;
    static constexpr int kLIST_SLOTS = 32;
    static constexpr int kLIST_MAX = kLIST_SLOTS - 1;
    static constexpr uint16_t kSET_DEFAULT = 0xFE00; // the car as delivered
    static constexpr uint16_t kTEAM_STICKER = 0x8880;
    static constexpr uint8_t kSTICKER_CATEGORY = 0x88;

    uint16_t carId; // maker index in the high byte, car within the maker in the low byte
    uint16_t bodyColor;
    uint16_t tuning;     // engine, body, footwork, exhaust, electrical: 3 bits each; bit 15 gearbox
    uint16_t optionFlag; // bits 0-2 team sticker chosen, bit 3 show the player's team sticker
    uint32_t carFlag;    // handed to the number plate drawing
    uint32_t raceCounter;
    uint16_t vsCount;
    uint16_t vsWin;
    uint16_t value; // kept with the car by the player record and the server
    uint16_t reserved;
    cNumberPlate plate; // as stored; drawn through plate.shown()
    uint16_t parts[kLIST_SLOTS];

    // The empty set-up: no car, default plate, no parts.
    void init();
    bool isEmpty() const { return carId == kEMPTY_CAR; }

    // Copies the ids of `list` (up to its terminator, at most 32 read) that the car database
    // knows for this car, in order, keeping at most 31, and terminates the list; the number kept.
    int setPartsList(const uint16_t* list);
    // Number of ids before the terminator.
    int getPartsCount() const;

    enum LEVEL { ENGINE, BODY, FOOTWORK, EXHAUST, ELECTRICAL };
    int getLevel(LEVEL level) const { return (tuning >> (3 * level)) & 7; }
    void setLevel(LEVEL level, int newLevel);
    bool isManual() const { return (tuning & 0x8000) != 0; }

    static bool isListEnd(uint16_t id) { return id >= kLIST_END; }
    static uint8_t categoryOf(uint16_t id) { return uint8_t(id >> 8); }
};
static_assert(sizeof(cCarSpec) == 96, "stored record");
static_assert(offsetof(cCarSpec, plate) == 24 && offsetof(cCarSpec, parts) == 32, "stored record");
