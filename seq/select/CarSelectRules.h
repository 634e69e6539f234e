#pragma once
// Car selection's rules without the screen: which cars of a maker are offered and preloaded
// first, the preload priorities, the drive-system text and the rev cue of a decided car.
#include <cstdint>

struct sCarMaker;

namespace car_select {

constexpr long kNONE = 0xFFFF;

// Cars of the maker that are not hidden.
long countShown(const sCarMaker& maker);
// The first car not hidden, every car of the maker considered; kNONE when none.
long getFirstCarIndex(const sCarMaker& maker);
// The first car not hidden walking forward (backward) from car, wrapping, car itself last; kNONE
// for a maker of one car or none shown.
long getNextCarIndex(const sCarMaker& maker, long car);
long getPreviousCarIndex(const sCarMaker& maker, long car);
// The creation preload's priority of maker i of makers: the makers next to maker 0 on either
// side first.
long creationPriority(long maker, long makers);

enum DRIVE : int32_t { DRIVE_4WD = 0, DRIVE_FF = 1, DRIVE_FR = 2, DRIVE_MR = 3 };
// The drive system of a default spec's flag word; a word with none of bits 8 to 10 keeps
// `previous`.
int32_t driveSystem(uint32_t flags, int32_t previous);
const char* driveText(int32_t drive);
// "6 speed" with bit 11 of the flag word, else "5 speed".
const char* speedText(uint32_t flags);
// The engine-rev cue of a decided car.
const char* revCue(long carId);

} // namespace car_select
