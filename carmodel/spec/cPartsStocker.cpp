/*
 * Unpacks the garage's flat parts stock into one list per distinct car, edits those lists and
 * packs them again. A caller runs initialize(), then the add and dispose methods, then encode(),
 * and last store(), which only copies out what encode() built. The record does not name its cars,
 * so it must be decoded with the same set of cars it was encoded for. carIds, starts, counts and
 * carParts are parallel arrays in car id order, and count is the total over all lists.
 */
#include "carmodel/spec/cPartsStocker.h"

#include "carmodel/spec/cCarDBLink.h"
#include "carmodel/spec/cCarSpec.h"
#include "carmodel/spec/cGarage.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint16_t kFREE = cGarage::kSTOCK_FREE;

uint8_t boundaryByte(uint32_t word, int k)
{
    // Byte 0 is the lowest: 0xFFFF0703 gives 3 for k = 0 and 7 for k = 1.
    return uint8_t(word >> (8 * k));
}

// Part lists handed in by callers end at a terminator; they are never longer than the shop's
// stock list, so the walk is bounded there too.
template <class F>
void forEachListed(const uint16_t* parts, F f)
{
    if (parts == nullptr) {
        return;
    }
    for (int i = 0; i < cPartsStocker::kMAX_PARTS && !cCarSpec::isListEnd(parts[i]); ++i) {
        f(parts[i]);
    }
}

} // namespace

cPartsStocker::cPartsStocker()
{
    // A zero entry would count as a stocked part, so the table is filled with the free mark.
    for (uint16_t& s : stockTable) {
        s = kFREE;
    }
}

// The index returned is valid for all four parallel arrays, until a car is added or disposed of.
long cPartsStocker::findCar(uint16_t carId) const
{
    for (size_t i = 0; i < carIds.size(); ++i) {
        if (carIds[i] == carId) {
            return long(i);
        }
    }
    return -1;
}

void cPartsStocker::initialize(const cCarSpec* garageCars, const uint8_t* word,
                               const uint16_t* table)
{
    destroy();
    stockWord = 0;
    for (int k = 0; k < 4; ++k) {
        stockWord |= uint32_t(word[k]) << (8 * k);
    }
    // The size is that of the member, so the caller's table must have as many entries.
    std::memcpy(stockTable, table, sizeof(stockTable));
    decode(garageCars);
}

void cPartsStocker::decode(const cCarSpec* garageCars)
{
    destroy();
    for (int s = 0; s < cGarage::kNUM_SLOTS; ++s) {
        const uint16_t id = garageCars[s].carId;
        // Two slots with the same car share one list.
        if (id != cCarSpec::kEMPTY_CAR && findCar(id) < 0) {
            carIds.push_back(id);
        }
    }
    // The boundaries belong to cars by rank, so this order must match the one used when encoding.
    std::sort(carIds.begin(), carIds.end(), sort_car_id);
    const int n = int(carIds.size());
    if (n == 0) {
        return;
    }
    // The boundaries are outside input: each is held inside the table and never below the one
    // before it, so a damaged word can lose parts or give them to another car, but the lists
    // never overlap or read beyond the table.
    starts.assign(size_t(n), 0);
    counts.assign(size_t(n), 0);
    for (int k = 0; k + 1 < n; ++k) {
        // With three cars and bytes 3 and 7, the starts become 0, 3 and 7 and the first two counts
        // 3 and 4. A byte of 0xFF is cut to the table's end, so the cars after it get nothing.
        const int end = std::clamp<int>(boundaryByte(stockWord, k), starts[size_t(k)], kMAX_PARTS);
        starts[size_t(k) + 1] = end;
        counts[size_t(k)] = end - starts[size_t(k)];
    }
    const int last = starts[size_t(n) - 1];
    // The last car has no end boundary. encode() packs parts without gaps, so the number of used
    // entries from its start is its length.
    int tail = 0;
    for (int i = last; i < kMAX_PARTS; ++i) {
        tail += stockTable[i] != kFREE ? 1 : 0;
    }
    counts[size_t(n) - 1] = tail;
    carParts.assign(size_t(n), {});
    for (int k = 0; k < n; ++k) {
        const int from = starts[size_t(k)];
        const int to = std::min(from + counts[size_t(k)], int(kMAX_PARTS));
        for (int i = from; i < to; ++i) {
            if (stockTable[i] != kFREE) {
                carParts[size_t(k)].push_back(stockTable[i]);
            }
        }
        count += int32_t(carParts[size_t(k)].size());
    }
}

void cPartsStocker::encode()
{
    stockWord = 0xFFFFFFFF;
    for (uint16_t& s : stockTable) {
        s = kFREE;
    }
    const int n = int(carParts.size());
    int s = 0;
    // Only the ends of lists before the last are written: lists of 3, 4 and 2 parts give bytes 3
    // and 7, and the other two stay 0xFF. Only carParts is read here, not starts or counts.
    for (int k = 0; k + 1 < n && k < 4; ++k) {
        s += int(carParts[size_t(k)].size());
        const int byte = std::min(s, int(kMAX_PARTS));
        stockWord = (stockWord & ~(0xFFu << (8 * k))) | (uint32_t(byte) << (8 * k));
    }
    int slot = 0;
    for (const std::vector<uint16_t>& list : carParts) {
        for (uint16_t part : list) {
            if (slot < kMAX_PARTS) {
                stockTable[slot++] = part;
            }
        }
    }
}

void cPartsStocker::store(uint8_t* word, uint16_t* table) const
{
    for (int k = 0; k < 4; ++k) {
        word[k] = boundaryByte(stockWord, k);
    }
    std::memcpy(table, stockTable, sizeof(stockTable));
}

bool cPartsStocker::addCar(uint16_t carId)
{
    if (findCar(carId) >= 0) {
        return true;
    }
    if (carIds.size() >= size_t(kMAX_CARS)) {
        return false;
    }
    // Inserting at the sorted place keeps later encoding in car id order. All four arrays must
    // grow at the same position, or parts would pass to another car.
    const auto at = std::upper_bound(carIds.begin(), carIds.end(), carId, sort_car_id);
    const size_t pos = size_t(at - carIds.begin());
    carIds.insert(at, carId);
    carParts.insert(carParts.begin() + long(pos), std::vector<uint16_t>());
    starts.insert(starts.begin() + long(pos), 0);
    counts.insert(counts.begin() + long(pos), 0);
    return true;
}

// Returns 1 when parts were added, 0 when there was nothing to add or the car was refused, and 2
// when they do not fit. Stickers are skipped and take no room.
int cPartsStocker::addParts(uint16_t carId, const uint16_t* parts)
{
    if (!addCar(carId)) {
        return 0;
    }
    std::vector<uint16_t> taken;
    forEachListed(parts, [&](uint16_t id) {
        if (cCarSpec::categoryOf(id) != cCarSpec::kSTICKER_CATEGORY) {
            taken.push_back(id);
        }
    });
    const int n = int(taken.size());
    // All or nothing: with 44 parts stocked, two more are both refused. The car itself stays
    // joined with its list unchanged.
    if (count + n > kMAX_PARTS) {
        return 2;
    }
    std::vector<uint16_t>& list = carParts[size_t(findCar(carId))];
    list.insert(list.end(), taken.begin(), taken.end());
    count += n;
    return n > 0 ? 1 : 0;
}

bool cPartsStocker::hasParts(uint16_t carId, uint16_t partId) const
{
    // A part the database does not know for this car is reported as absent even if the stock lists
    // it.
    if (carId == cCarSpec::kEMPTY_CAR || !cCarDBLink::knowsPart(carId, partId)) {
        return false;
    }
    const long k = findCar(carId);
    if (k < 0) {
        return false;
    }
    const std::vector<uint16_t>& list = carParts[size_t(k)];
    return std::find(list.begin(), list.end(), partId) != list.end();
}

bool cPartsStocker::disposeParts(uint16_t carId, uint16_t partId)
{
    const long k = findCar(carId);
    if (k < 0) {
        return true;
    }
    std::vector<uint16_t>& list = carParts[size_t(k)];
    const auto it = std::find(list.begin(), list.end(), partId);
    if (it != list.end()) {
        // Removes one copy only, so a part stocked twice is still there once. An unknown car or
        // part also ends in true.
        list.erase(it);
        --count;
    }
    return true;
}

bool cPartsStocker::disposePartsList(uint16_t carId, const uint16_t* parts)
{
    forEachListed(parts, [&](uint16_t id) { disposeParts(carId, id); });
    return true;
}

bool cPartsStocker::disposeCar(uint16_t carId)
{
    const long k = findCar(carId);
    if (k < 0) {
        return false;
    }
    // Must come before the erase, which destroys the list whose size is needed.
    count -= int32_t(carParts[size_t(k)].size());
    carIds.erase(carIds.begin() + k);
    carParts.erase(carParts.begin() + k);
    starts.assign(carParts.size(), 0);
    counts.assign(carParts.size(), 0);
    // Later cars move down one rank, so the starts are summed again: remaining lists of 3 and 2
    // parts start at 0 and 3.
    int32_t s = 0;
    for (size_t i = 0; i < carParts.size(); ++i) {
        starts[i] = s;
        counts[i] = int32_t(carParts[i].size());
        s += counts[i];
    }
    return true;
}

// Leaves stockWord and stockTable alone; decode() calls this after initialize() has loaded them
// and still has to read them.
void cPartsStocker::destroy()
{
    carIds.clear();
    starts.clear();
    counts.clear();
    carParts.clear();
    count = 0;
}
