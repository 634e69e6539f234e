#pragma once
// A tiny car database behind the car database seam, installed for the length of one test.
#include "carmodel/spec/cCarDBLink.h"

#include <cstdint>

namespace fakecardb {

struct sCar
{
    uint16_t id;
    uint32_t flags;
    bool enabled;
};

// Cars of the fixture: 0x0001 plain, 0x0102 flags 0x2000, 0x0103 disabled, 0x0200 kei
// (0xC000), 0x0201 flags 0x4000, 0x0202 flags 0x6000, 0x0300 flags 0x1000.
inline const sCar kCARS[] = {
    {0x0001, 0x0000, true}, {0x0102, 0x2000, true}, {0x0103, 0x0000, false}, {0x0200, 0xC000, true},
    {0x0201, 0x4000, true}, {0x0202, 0x6000, true}, {0x0300, 0x1000, true},
};

// Every car knows the parts whose low byte is below 0x80 (ordinary, tuning and the sticker
// category) and the sets 0xFE00 to 0xFE04; nothing else.
inline bool knows(uint16_t partId)
{
    if (partId >= 0xFE00 && partId <= 0xFE04) {
        return true;
    }
    return partId < 0xFC00 && (partId & 0xFF) < 0x80;
}

// 0xFE00, the first set, holds the default parts; 0xFE01 nests 0xFE02; 0xFE03 holds itself (a
// damaged table); 0xFE04 has no members.
inline const uint16_t kDEFAULT_SET[] = {0x0100, 0x0200, 0xFF00};
inline const uint16_t kSET_01[] = {0x0300, 0xFE02, 0xFF00};
inline const uint16_t kSET_02[] = {0x0400, 0x0500, 0xFF00};
inline const uint16_t kSET_03[] = {0xFE03, 0x0600, 0xFF00};

inline const uint16_t* membersOf(uint16_t setId)
{
    switch (setId) {
    case 0xFE00:
        return kDEFAULT_SET;
    case 0xFE01:
        return kSET_01;
    case 0xFE02:
        return kSET_02;
    case 0xFE03:
        return kSET_03;
    default:
        return nullptr;
    }
}

inline bool findCar(uint16_t carId, uint32_t* flags, bool* enabled)
{
    for (const sCar& c : kCARS) {
        if (c.id == carId) {
            if (flags != nullptr) {
                *flags = c.flags;
            }
            if (enabled != nullptr) {
                *enabled = c.enabled;
            }
            return true;
        }
    }
    return false;
}

inline bool findPart(uint16_t carId, uint16_t partId, const uint16_t** members)
{
    if (!findCar(carId, nullptr, nullptr)) {
        return false;
    }
    if (partId == cCarDBLink::kFIRST_SET) {
        partId = 0xFE00;
    }
    if (!knows(partId)) {
        return false;
    }
    if (members != nullptr) {
        *members = membersOf(partId);
    }
    return true;
}

// Installs the fake for the scope's lifetime and restores whatever was installed before.
class Scope
{
public:
    Scope() : car_(cCarDBLink::findCar), part_(cCarDBLink::findPart)
    {
        cCarDBLink::findCar = findCar;
        cCarDBLink::findPart = findPart;
    }
    ~Scope()
    {
        cCarDBLink::findCar = car_;
        cCarDBLink::findPart = part_;
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    cCarDBLink::FindCar car_;
    cCarDBLink::FindPart part_;
};

} // namespace fakecardb
