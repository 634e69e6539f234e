/*
 * Forwards car and part lookups through two function pointers and answers "not found" while they
 * are null.
 */
#include "carmodel/spec/cCarDBLink.h"

cCarDBLink::FindCar cCarDBLink::findCar = nullptr;
cCarDBLink::FindPart cCarDBLink::findPart = nullptr;

// The callback fills locals, so it is never handed a null pointer, and a failed lookup still
// writes the outputs: flags 0 and enabled false.
bool cCarDBLink::carExists(uint16_t carId, uint32_t* flags, bool* enabled)
{
    uint32_t f = 0;
    bool e = false;
    const bool found = findCar != nullptr && findCar(carId, &f, &e);
    if (flags != nullptr) {
        *flags = found ? f : 0;
    }
    if (enabled != nullptr) {
        *enabled = found && e;
    }
    return found;
}

bool cCarDBLink::isValidCar(uint16_t carId)
{
    bool enabled = false;
    return carExists(carId, nullptr, &enabled) && enabled;
}

bool cCarDBLink::knowsPart(uint16_t carId, uint16_t partId)
{
    return findPart != nullptr && findPart(carId, partId, nullptr);
}

const uint16_t* cCarDBLink::setMembers(uint16_t carId, uint16_t setId)
{
    const uint16_t* members = nullptr;
    if (findPart == nullptr || !findPart(carId, setId, &members)) {
        return nullptr;
    }
    return members;
}
