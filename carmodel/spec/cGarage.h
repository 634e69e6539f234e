#pragma once
// The player's garage: five car slots (the game fills at most three), each with its own table
// of 48 time-attack records, and the compact record of the parts stock (parts taken off the
// cars in the tuning shop, kept to be fitted again). Part of the player record; copied by value.
#include "carmodel/spec/cCarSpec.h"
#include "carmodel/spec/cRecordData.h"

#include <cstdint>

struct cGarage
{
    static constexpr int kNUM_SLOTS = 5;
    static constexpr int kMAX_CARS = 3;
    static constexpr int kNUM_RECORDS = 48;
    static constexpr int kSTOCK_SLOTS = 45;
    static constexpr uint16_t kSTOCK_FREE = 0xFFFF;
    static constexpr uint8_t kNO_BOUNDARY = 0xFF;

    cCarSpec cars[kNUM_SLOTS]; // a slot is free when its car id is 0xFFFF
    cRecordData records[kNUM_SLOTS][kNUM_RECORDS];
    uint16_t carCount;
    int16_t currentCar; // -1 for none
    uint16_t counter;   // the third counter, kept on the card
    uint16_t reserved;
    // Parts stock: byte k is the table index where car k + 1's parts begin (0xFF: no boundary);
    // the cars are the distinct car ids of the slots in ascending order.
    uint8_t stockWord[4];
    uint16_t stockTable[kSTOCK_SLOTS];

    // Empty slots, empty records, no current car, empty stock.
    void init();
    // Adds a car to the first free slot among the first three; its slot, or -1 when refused (car
    // unknown or disabled, garage full). With addToStock the car joins the parts stock record.
    long add(const cCarSpec* spec, bool addToStock);
    // Frees a slot (slots are not moved); false for a slot outside the car count, a free slot
    // or the last car. A car that leaves the garage entirely leaves the parts stock too. When
    // the current car goes, the current car becomes slot 0, or the first slot holding a car
    // when slot 0 is free.
    bool dispose(long slot);

    cCarSpec* getCar(long slot) { return slot >= 0 && slot < kNUM_SLOTS ? &cars[slot] : nullptr; }
};
