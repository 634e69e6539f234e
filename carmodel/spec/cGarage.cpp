#include "carmodel/spec/cGarage.h"

#include "carmodel/spec/cCarDBLink.h"
#include "carmodel/spec/cPartsStocker.h"

#include <cstring>

namespace {

void emptyRecords(cRecordData* records)
{
    for (int i = 0; i < cGarage::kNUM_RECORDS; ++i) {
        records[i].clear();
    }
}

} // namespace

void cGarage::init()
{
    // Free slots hold the empty set-up, so that their parts lists are terminated.
    for (cCarSpec& car : cars) {
        car.init();
    }
    for (auto& table : records) {
        for (cRecordData& r : table) {
            r.init();
        }
    }
    carCount = 0;
    currentCar = -1;
    counter = 0;
    reserved = 0;
    std::memset(stockWord, kNO_BOUNDARY, sizeof(stockWord));
    for (uint16_t& s : stockTable) {
        s = kSTOCK_FREE;
    }
}

long cGarage::add(const cCarSpec* spec, bool addToStock)
{
    if (spec == nullptr || carCount >= kMAX_CARS || !cCarDBLink::isValidCar(spec->carId)) {
        return -1;
    }
    // The slot is found before the stock changes: a refused car must not join the stock record,
    // whose car list is derived from the slots.
    long slot = -1;
    for (int s = 0; s < kNUM_SLOTS; ++s) {
        if (cars[s].isEmpty()) {
            slot = s;
            break;
        }
    }
    if (slot < 0 || slot >= kMAX_CARS) {
        return -1;
    }
    if (addToStock) {
        cPartsStocker stocker;
        stocker.initialize(cars, stockWord, stockTable);
        stocker.addCar(spec->carId);
        stocker.encode();
        stocker.store(stockWord, stockTable);
    }
    ++carCount;
    cCarSpec& car = cars[slot];
    car = *spec;
    emptyRecords(records[slot]);
    for (uint16_t& p : car.parts) {
        p = cCarSpec::kLIST_END;
    }
    car.setPartsList(spec->parts);
    if (currentCar < 0) {
        currentCar = 0;
    }
    return slot;
}

bool cGarage::dispose(long slot)
{
    if (slot < 0 || slot >= kNUM_SLOTS || slot >= long(carCount) || carCount == 1
        || cars[slot].isEmpty()) {
        return false;
    }
    const uint16_t id = cars[slot].carId;
    int same = 0;
    for (const cCarSpec& car : cars) {
        same += car.carId == id ? 1 : 0;
    }
    if (same == 1) {
        // Decoded while the car is still in the garage, so its parts are found.
        cPartsStocker stocker;
        stocker.initialize(cars, stockWord, stockTable);
        stocker.disposeCar(id);
        stocker.encode();
        stocker.store(stockWord, stockTable);
    }
    --carCount;
    cCarSpec& car = cars[slot];
    car.carId = cCarSpec::kEMPTY_CAR;
    car.bodyColor = 0;
    car.tuning = 0;
    car.optionFlag = 0;
    car.carFlag = 0;
    car.raceCounter = 0;
    car.vsCount = 0;
    car.vsWin = 0;
    car.value = 0;
    car.reserved = 0;
    for (uint16_t& p : car.parts) {
        p = cCarSpec::kLIST_END;
    }
    emptyRecords(records[slot]);
    if (currentCar == slot) {
        currentCar = 0;
        // Slot 0 may be the one just freed; the current car must name a car.
        for (int s = 0; s < kNUM_SLOTS && cars[0].isEmpty(); ++s) {
            if (!cars[s].isEmpty()) {
                currentCar = int16_t(s);
                break;
            }
        }
    }
    return true;
}
