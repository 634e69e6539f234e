/*
 * Resets a car's set-up, filters a parts list through the car database into it, and packs tuning
 * levels.
 */
#include "carmodel/spec/cCarSpec.h"

#include "carmodel/spec/cCarDBLink.h"

#include <cstring>

void cCarSpec::init()
{
    std::memset(this, 0, sizeof(*this));
    carId = kEMPTY_CAR;
    plate = cNumberPlate::kNEW_CAR;
    // A zero left by the memset would count as a part id, so each slot needs the terminator.
    for (uint16_t& p : parts) {
        p = kLIST_END;
    }
}

int cCarSpec::setPartsList(const uint16_t* list)
{
    // The source may be this set-up's own list, so it is read whole before anything is written.
    uint16_t source[kLIST_SLOTS];
    int n = 0;
    if (list != nullptr) {
        while (n < kLIST_SLOTS && !isListEnd(list[n])) {
            source[n] = list[n];
            ++n;
        }
    }
    int kept = 0;
    for (int i = 0; i < n && kept < kLIST_MAX; ++i) {
        // carId must be set before the call, since it decides which ids pass; a dropped id leaves
        // no gap.
        if (cCarDBLink::knowsPart(carId, source[i])) {
            parts[kept++] = source[i];
        }
    }
    for (int i = kept; i < kLIST_SLOTS; ++i) {
        parts[i] = kLIST_END;
    }
    return kept;
}

int cCarSpec::getPartsCount() const
{
    int n = 0;
    while (n < kLIST_SLOTS && !isListEnd(parts[n])) {
        ++n;
    }
    return n;
}

void cCarSpec::setLevel(LEVEL level, int newLevel)
{
    const int shift = 3 * level;
    // FOOTWORK shifts by 6, so only bits 6 to 8 change; a level of 9 is stored as 1.
    tuning = uint16_t((tuning & ~(7u << shift)) | ((unsigned(newLevel) & 7u) << shift));
}
