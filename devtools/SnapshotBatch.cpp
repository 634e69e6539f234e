/*
 * Turns the car and rival databases into lists of tool commands that create cars, set backgrounds
 * and cameras, and take pictures. The batch methods append to the pending deque, and nothing
 * reaches the tool until feed() moves commands from its front into the queue in the same order.
 * The free functions choose colours and parts from the car database; without it they give 0, null
 * or an empty map, and the batches then create no car.
 */
#include "devtools/SnapshotBatch.h"

#include <cmath>
#include <cstring>

#include "player/database/cCarDB.h"
#include "player/database/cCarData.h"
#include "player/database/cRivalDB.h"

namespace snapshot {

namespace {

// The maker-1 part that stands for the body bumper in the maker-3 catalogue, by either name
// (Shift-JIS): "ボディ一体型大型樹脂バンパー", else "ボディ一体大型樹脂バンパー".
constexpr const char* kBODY_BUMPER[2] = {
    "\x83\x7b\x83\x66\x83\x42\x88\xea\x91\xcc\x8c\x5e\x91\xe5\x8c\x5e\x8e\xf7\x8e\x89\x83\x6f"
    "\x83\x93\x83\x70\x81\x5b",
    "\x83\x7b\x83\x66\x83\x42\x88\xea\x91\xcc\x91\xe5\x8c\x5e\x8e\xf7\x8e\x89\x83\x6f\x83\x93"
    "\x83\x70\x81\x5b",
};

const cCarData* carOf(uint16_t carId)
{
    const cCarDB* db = cCarDB::_pInstance;
    return db ? db->getCar(carId) : nullptr;
}

bool folderIs(uint16_t carId, const char* folder)
{
    const cCarData* car = carOf(carId);
    return car && car->prefix == folder;
}

} // namespace

int getColorIndex(uint16_t carId)
{
    if (folderIs(carId, "HQ1"))
        return 1;
    if (folderIs(carId, "PX8S5"))
        return 4;
    return 0;
}

int getWorksColorIndex(uint16_t carId)
{
    return folderIs(carId, "KR16T") || folderIs(carId, "KR16L") ? 3 : 0;
}

const cCarParts* getParts(uint16_t carId, uint16_t maker, const char* name)
{
    const cCarData* car = carOf(carId);
    if (!car || !name)
        return nullptr;
    for (const cCarParts& part : car->parts) {
        if (part.makerIndex() == maker && std::strcmp(part.name, name) == 0)
            return &part;
    }
    return nullptr;
}

// The key is the high byte of the id's low 16 bits, so id 0x0312 goes into list 3. Each list keeps
// the order of the car's parts record.
void getPartsMap(uint16_t carId, uint16_t maker, PartsMap& map)
{
    map.clear();
    const cCarData* car = carOf(carId);
    if (!car)
        return;
    for (const cCarParts& part : car->parts) {
        if (part.makerIndex() == maker)
            map[uint8_t(uint16_t(part.id) >> 8)].push_back(uint16_t(part.id));
    }
    if (maker != kBATCH_PARTS_MAKER)
        return;
    const cCarParts* bumper = getParts(carId, 1, kBODY_BUMPER[0]);
    if (!bumper)
        bumper = getParts(carId, 1, kBODY_BUMPER[1]);
    if (!bumper)
        return;
    // The index operator creates the category when maker 3 has no part there, so the bumper is
    // added even then. Otherwise the clear drops the maker-3 parts of that category and leaves one
    // choice.
    std::vector<uint16_t>& list = map[uint8_t(uint16_t(bumper->id) >> 8)];
    list.clear();
    list.push_back(uint16_t(bumper->id));
}

// Returns 0 for an unknown car or a maker with no part for it, which is how partsMaker() knows to
// skip the car.
size_t getMaxSameCategoryPartsNumber(uint16_t carId, uint16_t maker)
{
    PartsMap map;
    getPartsMap(carId, maker, map);
    size_t longest = 0;
    for (const auto& entry : map)
        longest = entry.second.size() > longest ? entry.second.size() : longest;
    return longest;
}

void fourViewSlots(float yaw, const float position[3], sCameraSlot slots[4])
{
    constexpr float kPI = 3.14159265358979f;
    // Pitch and head per view. 0.4995 pi is about 89.9 degrees, so the third view stops just short
    // of the vertical.
    const float views[4][2] = {
        {0.0f, yaw}, {0.0f, yaw + kPI / 2}, {0.4995f * kPI, yaw + kPI / 2}, {0.0f, yaw + kPI}};
    for (int i = 0; i < 4; ++i) {
        const float v[7] = {views[i][0], views[i][1], 6.0f, 0.5235988f,
                            position[0], position[1] + 0.2f, position[2]};
        std::memcpy(slots[i].values, v, sizeof v);
    }
}

std::vector<uint16_t> cSnapshotBatch::carIds()
{
    std::vector<uint16_t> ids;
    const cCarDB* db = cCarDB::_pInstance;
    if (!db)
        return ids;
    for (size_t maker = 0; maker < db->makers.size() && maker < size_t(cCarDB::kMAX_MAKERS); ++maker) {
        const size_t cars = db->makers[maker].cars.size();
        // The maker goes in the high byte and the car in the low byte: maker 2, car 5 gives
        // 0x0205.
        for (size_t car = 0; car < cars && car < size_t(cCarDB::kMAX_CARS); ++car)
            ids.push_back(uint16_t(maker << 8 | car));
    }
    return ids;
}

void cSnapshotBatch::rivals()
{
    const cRivalDB* db = cRivalDB::_pInstance;
    const size_t count = db ? db->records.size() : 0;
    for (size_t i = 0; i < count && i < size_t(cRivalDB::kMAX_RIVALS); ++i) {
        add(kCREATE_RIVAL_CAR, uint32_t(i));
        add(kSET_BG_COLOR, kBG_BLACK);
        add(kSNAPSHOT, 'B');
        add(kSET_BG_COLOR, kBG_WHITE);
        add(kSNAPSHOT, 'W');
    }
}

void cSnapshotBatch::defaultCars()
{
    for (uint16_t id : carIds()) {
        add(kCREATE_DEFAULT_CAR, id, getColorIndex(id));
        add(kSET_BG_COLOR, kBG_BLACK);
        add(kSNAPSHOT, 'B');
        add(kSET_BG_COLOR, kBG_WHITE);
        add(kSNAPSHOT, 'W');
    }
}

void cSnapshotBatch::fourViews()
{
    // Slot 4 keeps the camera as it was before the batch, and the last command loads it back.
    // Slots 0 to 3 are only loaded here.
    add(kSAVE_CAMERA_STATE, 4);
    add(kSET_BG_COLOR, kBG_GREY);
    for (uint16_t id : carIds()) {
        add(kCREATE_DEFAULT_CAR, id, getColorIndex(id));
        for (uint32_t view = 0; view < 4; ++view) {
            add(kLOAD_CAMERA_STATE, view);
            add(kSNAPSHOT, '0' + view);
        }
    }
    add(kSET_BG_COLOR, kBG_WHITE);
    add(kLOAD_CAMERA_STATE, 4);
}

void cSnapshotBatch::partsMaker(uint16_t maker)
{
    add(kSET_BG_COLOR, kBG_LIGHT);
    for (uint16_t id : carIds()) {
        // The longest category sets the number of pictures: lists of 2, 5 and 1 parts give five
        // variants.
        const size_t variants = getMaxSameCategoryPartsNumber(id, maker);
        if (variants == 0)
            continue;
        add(kCREATE_PARTS_MAP, id, maker);
        const int32_t colour = getWorksColorIndex(id);
        for (size_t i = 0; i < variants && i < kMAX_VARIANTS; ++i) {
            // The colour sits above the low 16 bits and the variant in them: colour 3 with variant
            // 2 gives 0x30002. With at most 208 variants the two never overlap.
            add(kCREATE_PARTS_EQUIPPED_CAR, id, int32_t(colour * 65536 + int32_t(i)));
            // Going through uint8_t keeps characters above 0x7F positive: variant 80 gives 128,
            // which a signed char would widen to 0xFFFFFF80.
            add(kSNAPSHOT, uint32_t(uint8_t(variantChar(i))));
            add(kDUMP_PARTS_MAP, uint32_t(uint8_t(variantChar(i))));
        }
    }
    add(kSET_BG_COLOR, kBG_WHITE);
}

size_t cSnapshotBatch::feed(cCommandQueue& queue)
{
    size_t posted = 0;
    while (!pending.empty()) {
        // This refers into the deque, so the command is popped only after it is posted. A refused
        // command stays at the front for the next call, which keeps the order.
        const cCommandQueue::Command& c = pending.front();
        if (!queue.postCommand(c.id, c.first, c.second))
            break;
        pending.pop_front();
        ++posted;
    }
    return posted;
}

} // namespace snapshot
