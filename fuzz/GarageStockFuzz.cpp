// Fuzz target: the garage's parts stock record as a card or the server hands it over (five car
// ids, the boundary word and the 45-slot table), decoded, changed by a script of stock and
// garage operations and encoded again. Checked: the lists never hold more than the table, never
// a free-slot id, the count is their total, the cars ascend, and every encoded record decodes
// back to the same lists.
#include "carmodel/spec/cCarDBLink.h"
#include "carmodel/spec/cGarage.h"
#include "carmodel/spec/cPartsStocker.h"
#include "fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

using fuzzsupport::check;

// Cars whose low byte is below 8 exist; 0x..07 is disabled. Every ordinary part is known.
bool findCar(uint16_t carId, uint32_t* flags, bool* enabled)
{
    if ((carId & 0xFF) >= 8 || carId == 0xFFFF)
        return false;
    *flags = uint32_t(carId) << 8;
    *enabled = (carId & 0xFF) != 7;
    return true;
}

bool findPart(uint16_t, uint16_t partId, const uint16_t** members)
{
    if (members != nullptr)
        *members = nullptr;
    return partId < 0xFC00;
}

using Reader = fuzzsupport::ByteReader;

void checkLists(const cPartsStocker& s)
{
    check(s.carIds.size() <= size_t(cPartsStocker::kMAX_CARS));
    check(s.carParts.size() == s.carIds.size());
    size_t total = 0;
    for (size_t k = 0; k < s.carIds.size(); ++k) {
        if (k > 0)
            check(s.carIds[k - 1] < s.carIds[k]);
        for (uint16_t id : s.carParts[k])
            check(id != cGarage::kSTOCK_FREE);
        total += s.carParts[k].size();
    }
    check(total <= size_t(cPartsStocker::kMAX_PARTS));
    check(size_t(s.count) == total);
}

// Encodes against the garage's cars and decodes again: the lists must survive. Cars that the
// stock holds without a garage slot (added with addCar only) are not part of the record.
void checkRoundTrip(const cPartsStocker& s, const cCarSpec* cars)
{
    cPartsStocker copy = s;
    copy.encode();
    uint8_t word[4];
    uint16_t table[cPartsStocker::kMAX_PARTS];
    copy.store(word, table);
    cPartsStocker back;
    back.initialize(cars, word, table);
    checkLists(back);
    if (back.carIds == s.carIds) {
        // Empty lists behind the last filled one read back as empty, so the lists compare.
        check(back.carParts == s.carParts);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cCarDBLink::findCar = findCar;
    cCarDBLink::findPart = findPart;
    Reader in{data, size, 0xFF};

    cGarage garage;
    garage.init();
    for (cCarSpec& car : garage.cars)
        car.carId = in.u16();
    for (uint8_t& b : garage.stockWord)
        b = in.byte();
    for (uint16_t& t : garage.stockTable)
        t = in.u16();
    garage.carCount = uint16_t(in.byte() % 6);

    cPartsStocker s;
    s.initialize(garage.cars, garage.stockWord, garage.stockTable);
    checkLists(s);
    checkRoundTrip(s, garage.cars);

    for (int step = 0; step < 64 && in.more(); ++step) {
        const uint8_t op = in.byte();
        const uint16_t carId = uint16_t(in.byte() & 7);
        uint16_t parts[6];
        for (int i = 0; i < 5; ++i)
            parts[i] = in.u16();
        parts[5] = 0xFF00;
        switch (op % 7) {
        case 0: {
            const int r = s.addParts(carId, parts);
            check(r >= 0 && r <= 2);
            break;
        }
        case 1:
            s.disposeParts(carId, parts[0]);
            break;
        case 2:
            s.disposePartsList(carId, parts);
            break;
        case 3:
            s.disposeCar(carId);
            break;
        case 4: {
            cCarSpec spec;
            spec.init();
            spec.carId = carId;
            std::memcpy(spec.parts, parts, sizeof(parts));
            const long slot = garage.add(&spec, (op & 0x80) != 0);
            check(slot >= -1 && slot < cGarage::kMAX_CARS);
            check(garage.carCount <= cGarage::kNUM_SLOTS);
            s.initialize(garage.cars, garage.stockWord, garage.stockTable);
            break;
        }
        case 5: {
            const uint16_t before = garage.carCount;
            if (garage.dispose(long(parts[0] % 6)))
                check(garage.carCount + 1 == before);
            check(garage.currentCar < cGarage::kNUM_SLOTS);
            s.initialize(garage.cars, garage.stockWord, garage.stockTable);
            break;
        }
        default:
            check(!s.hasParts(0xFFFF, parts[0]));
            s.hasParts(carId, parts[0]);
            break;
        }
        checkLists(s);
        checkRoundTrip(s, garage.cars);
    }
    cCarDBLink::findCar = nullptr;
    cCarDBLink::findPart = nullptr;
    return 0;
}
