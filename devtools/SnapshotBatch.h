#pragma once
// The car snapshot maker's batches: the command lists of the rivals, default cars, four views
// and parts-maker batches over the car and rival databases, fed into the tool's 512-command
// queue as room frees, so that a batch larger than the queue loses nothing. Also the parts map
// of a parts maker and the cars' colour choices the batches use.
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "app/cCommandQueue.h"

class cCarParts;

namespace snapshot {

enum Command : uint32_t {
    kSET_BG_COLOR = 0,
    kCREATE_DEFAULT_CAR = 1,
    kCREATE_RIVAL_CAR = 2,
    kCREATE_PARTS_EQUIPPED_CAR = 3,
    kCREATE_PARTS_MAP = 4,
    kSNAPSHOT = 5,
    kDUMP_PARTS_MAP = 6,
    kSAVE_CAMERA_STATE = 7,
    kLOAD_CAMERA_STATE = 8,
};

constexpr unsigned long kQUEUE_COMMANDS = 512;
// Every background carries alpha 0xE6.
constexpr uint32_t kBG_BLACK = 0xE6000000u;
constexpr uint32_t kBG_WHITE = 0xE6FFFFFFu;
constexpr uint32_t kBG_GREY = 0xE6C4C4C4u;
constexpr uint32_t kBG_LIGHT = 0xE6E6E6E6u;
constexpr uint16_t kBATCH_PARTS_MAKER = 3;

// Camera slot: pitch, head, distance, field of view, interest x, y, z.
struct sCameraSlot
{
    float values[7];
};

// Parts of one parts maker by category (the id's high byte).
using PartsMap = std::map<uint8_t, std::vector<uint16_t>>;

// Body colour of the default-car batches: 1 for "HQ1", 4 for "PX8S5", 0 for the others.
int getColorIndex(uint16_t carId);
// Colour of the parts-maker batch: 3 for "KR16T" and "KR16L", 0 for the others.
int getWorksColorIndex(uint16_t carId);
// The car's parts of the maker by category; for maker 3 the maker-1 part named as the body
// bumper replaces its category's list.
void getPartsMap(uint16_t carId, uint16_t maker, PartsMap& map);
// The longest list of that map.
size_t getMaxSameCategoryPartsNumber(uint16_t carId, uint16_t maker);
const cCarParts* getParts(uint16_t carId, uint16_t maker, const char* name);
// The file character of variant i: '0' + i. Past 0xFF it would wrap to a NUL and cut the file
// name, so a batch takes at most kMAX_VARIANTS variants of a car.
constexpr size_t kMAX_VARIANTS = 0x100 - '0';
inline char variantChar(size_t i) { return char('0' + i); }

// The four views' camera slots 0 to 3 around a car of yaw `yaw` at `position`.
void fourViewSlots(float yaw, const float position[3], sCameraSlot slots[4]);

// Commands waiting to enter the queue, oldest first.
class cSnapshotBatch
{
public:
    std::deque<cCommandQueue::Command> pending;

    void rivals();
    void defaultCars();
    // After the caller has filled slots 0 to 3 (fourViewSlots).
    void fourViews();
    void partsMaker(uint16_t maker = kBATCH_PARTS_MAKER);

    // Posts waiting commands while the queue has room; the number posted.
    size_t feed(cCommandQueue& queue);
    bool empty() const { return pending.empty(); }
    void clear() { pending.clear(); }

private:
    void add(uint32_t id, uint32_t first = 0, int32_t second = 0)
    {
        pending.push_back({id, first, second});
    }
    // Every car id of the database, maker by maker.
    static std::vector<uint16_t> carIds();
};

} // namespace snapshot
