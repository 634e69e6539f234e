#pragma once
// The fixed order of the 26 cars that the car layouts know: a car's flat index in this table is
// the pattern number of its picture in every car layout (cVeloManager::convCarId gives the same
// numbering). Car ids hold the maker in the high byte and the model in the low byte.
#include <cstdint>

namespace car_order {

constexpr int kCARS = 26;
constexpr long kNO_PICTURE = 28;  // the empty picture of a car frame
constexpr long kEMPTY_SLOT = 27;  // an empty sample slot

// By flat index: maker 0 models 0-4, maker 1 models 0-5, maker 2 models 0-3, maker 3 models
// 0-3, maker 4 models 0-1, maker 5 models 0-2, makers 6 and 7 model 0.
extern const uint16_t ausCarID[kCARS];

inline long makerOf(int flat) { return long(ausCarID[flat] >> 8); }

// The car's record exists in the car database and its disabled bit is clear; false without a
// database.
bool isOffered(uint16_t carId);

} // namespace car_order
