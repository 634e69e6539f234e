#include "ui/screens/CarOrder.h"

#include "player/database/cCarDB.h"

namespace car_order {

const uint16_t ausCarID[kCARS] = {
    0x0000, 0x0001, 0x0002, 0x0003, 0x0004,         // maker 0: flat 0-4
    0x0100, 0x0101, 0x0102, 0x0103, 0x0104, 0x0105, // maker 1: flat 5-10
    0x0200, 0x0201, 0x0202, 0x0203,                 // maker 2: flat 11-14
    0x0300, 0x0301, 0x0302, 0x0303,                 // maker 3: flat 15-18
    0x0400, 0x0401,                                 // maker 4: flat 19-20
    0x0500, 0x0501, 0x0502,                         // maker 5: flat 21-23
    0x0600,                                         // maker 6: flat 24
    0x0700,                                         // maker 7: flat 25
};

bool isOffered(uint16_t carId)
{
    const cCarDB* db = cCarDB::_pInstance;
    const cCarData* car = db ? db->getCar(carId) : nullptr;
    return car && !car->isDisabled();
}

} // namespace car_order
