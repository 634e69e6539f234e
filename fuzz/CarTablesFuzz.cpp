// Fuzz target: the car database's parsing over tables served from memory, in the order prepare
// asks for them (the input's pieces, separated by form feeds; a piece "!" is a table that cannot
// be read), each joined as a table file is. Checked: makers and cars fit their id bytes, no id is
// 0xFFFF, every id is its car's position, parts-set lists hold at most 31 ids and their end
// mark, and every lookup stays inside the records. With the developer tools linked, every car's
// records go on through the parts list builder and the car parts equip (sets naming themselves,
// each other and unknown ids, 0xFDxx ids): every walk ends, and every list holds at most 31 ids
// and its end mark; and the cars go through the all-courses-and-cars loop's cycle on one course:
// each cycle's car is a car of the tables, in maker order, or car 0 when no maker has any.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "carmodel/spec/cCarDBLink.h"
#include "carmodel/spec/cCarSpec.h"
#include "fuzz/FuzzSupport.h"
#include "player/database/cCarDB.h"
#include "tools/gamedbgen/GameDbGen.h"
#if RC_FUZZ_DEVTOOLS
#include "devtools/cCarPartsEquip.h"
#include "devtools/editors/cPartsListBuilder.h"
#include "devtools/seqLoopAllCourseAndCar.h"
#include "player/database/cCourseDB.h"
#endif

namespace {

using fuzzsupport::check;

class MemoryTables : public cCarDB_External
{
public:
    explicit MemoryTables(std::vector<std::string> pieces) : pieces_(std::move(pieces)) {}

    int readDatabase(CAR_DYN_DB_CMD, const void*, char* buffer, int capacity) override
    {
        if (next_ >= pieces_.size())
            return -1;
        const std::string& piece = pieces_[next_++];
        if (piece == "!")
            return -1;
        return cCarDB_CSV::joinTableText(piece.data(), piece.size(), buffer, capacity);
    }

private:
    std::vector<std::string> pieces_;
    size_t next_ = 0;
};

#if RC_FUZZ_DEVTOOLS
void checkEndedList(const uint16_t* list)
{
    check(cCarPartsEquip::listLength(list) <= 31);
    check(list[cCarPartsEquip::listLength(list)] == 0xFF00);
}

// The car's records as the tools' parts rules take them.
void throughPartsRules(const cCarData& car, uint16_t id)
{
    std::vector<uint16_t> ids;
    for (const cCarParts& set : car.partsSets)
        ids.push_back(uint16_t(set.id));
    for (const cCarParts& part : car.parts)
        ids.push_back(uint16_t(part.id));
    for (uint16_t extra : {0xFD01, 0xFE7F, 0xFF00, 0x12FF, 0xFEF3})
        ids.push_back(uint16_t(extra));

    cPartsListBuilder builder;
    builder.initialize(id);
    for (size_t i = 0; i < ids.size() && i < 200; ++i) {
        builder.appendParts(ids[i]);
        builder.fillWithDefaultParts();
        check(builder.selection.size() <= cPartsListBuilder::kMAX_SELECTION);
        if (i % 3 == 2)
            builder.removeParts(ids[i - 1]);
    }
    unsigned short* list = builder.getSelectedPartsList();
    check(list[builder.selection.size()] == 0xFF00);
    std::vector<uint16_t> flat;
    builder.getPartsArray(list, flat);
    // Each of the 256 sets is expanded at most once per walk, each with at most 31 members.
    check(flat.size() <= builder.selection.size() + 256 * 31);
    delete[] list;
    for (const cCarParts& set : car.partsSets)
        builder.isCompetingParts(0x1001, set.list);

    cCarPartsEquip equip;
    equip.setupForCar(id);
    checkEndedList(equip.defaultList);
    for (size_t p = 0; p < equip.pages.size(); ++p) {
        partsSelecter* page = equip.pages[p];
        for (long i = 0; i < page->getSize() && i < 64; ++i) {
            equip.currentPage = int32_t(p);
            page->setCursor(i);
            page->getCurrent()->enable = !page->getCurrent()->enable;
            equip.changeEquipParts(uint16_t(page->getCurrent()->data->id));
            checkEndedList(equip.equippedList);
            checkEndedList(equip.buildList);
            check(equip.detailCount >= 0 && equip.detailCount <= cCarPartsEquip::kDETAIL_LINES);
            equip.dispPartsSetDetail();
        }
    }
}

// The loop's first cycles over the tables with one course (its eight conditions a cycle): the car
// each cycle takes, against the tables' cars in maker order.
void throughLoopCycles(cCarDB& db, int32_t total)
{
    constexpr int32_t kMOST_CYCLES = 24;
    std::vector<uint16_t> order;
    for (size_t m = 0; m < db.makers.size(); ++m)
        for (size_t c = 0; c < db.makers[m].cars.size(); ++c)
            order.push_back(uint16_t(m << 8 | c));
    check(int32_t(order.size()) == total);
    cCourseDB courses;
    courses.records.emplace_back();
    cCarDB* savedCars = cCarDB::_pInstance;
    cCourseDB* savedCourses = cCourseDB::_pInstance;
    cCarDB::_pInstance = &db;
    cCourseDB::_pInstance = &courses;
    seqLoopAllCourseAndCar loop;
    loop.onCreate(nullptr);
    const int32_t cycles = total + 2 < kMOST_CYCLES ? total + 2 : kMOST_CYCLES;
    for (int32_t k = 0; k < cycles; ++k) {
        for (int32_t n = 0; n < 8; ++n) {
            loop.state = seqLoopAllCourseAndCar::STATE_INIT;
            loop.tick(false);
            check(loop.nextState == seqLoopAllCourseAndCar::STATE_COURSE_LOAD_START);
            check(loop.courseCode == seqLoopAllCourseAndCar::codeOf(n));
        }
        // The first car runs two cycles; then each cycle takes the next.
        const uint16_t expected = order.empty() ? 0x0000 : order[size_t(k == 0 ? 0 : k - 1) % order.size()];
        check(loop.carId == expected);
        check(order.empty() || db.getCar(loop.carId) != nullptr);
    }
    loop.onExit(nullptr);
    cCourseDB::_pInstance = savedCourses;
    cCarDB::_pInstance = savedCars;
}
#endif

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryTables db(gamedbgen::splitPieces(data, size));
    check(db.prepare() == 0);
    check(db.makerCount == int32_t(db.makers.size()) && db.makerCount <= cCarDB::kMAX_MAKERS);
    check(db.partsMakerCount == int32_t(db.partsMakers.size()));
    int32_t total = 0;
    for (size_t k = 0; k < db.makers.size(); ++k) {
        const sCarMaker& maker = db.makers[k];
        check(maker.cars.size() <= size_t(cCarDB::kMAX_CARS));
        for (size_t i = 0; i < maker.cars.size(); ++i, ++total) {
            const cCarData& car = maker.cars[i];
            const uint16_t id = uint16_t(k << 8 | i);
            check(car.defaultSpec && car.defaultSpec->carId == id && id != 0xFFFF);
            check(car.carIndex == total);
            check(db.getCar(id) == &car);
            check(db.isValidCarID(id) == !car.isDisabled());
            check(db.find(car.prefix.c_str()) <= id);
            for (const cCarParts& set : car.partsSets) {
                check(set.count <= cCarParts::kLIST_SLOTS - 1);
                check(set.list[set.count] == cCarParts::kLIST_END);
                for (uint16_t m = 0; m < set.count; ++m)
                    check(set.list[m] < cCarParts::kLIST_END);
            }
            for (const cCarParts& part : car.parts) {
                check(std::memchr(part.name, '\0', sizeof(part.name)) != nullptr);
                check(std::memchr(part.stem, '\0', sizeof(part.stem)) != nullptr);
                const uint16_t partId = uint16_t(part.id);
                const cCarParts* found = db.getPartsByID(id, partId);
                if (found)
                    check(found->id == int32_t(partId));
                if (db.isValidCarID(id) && part.id >= 0 && part.id < 0xFC00)
                    check(found != nullptr);
            }
            for (const cCarColor& color : car.colors)
                for (float c : color.chip)
                    check(c >= 0.0f && c <= 1.0f);
#if RC_FUZZ_DEVTOOLS
            cCarDB* saved = cCarDB::_pInstance;
            cCarDB::_pInstance = &db;
            throughPartsRules(car, id);
            cCarDB::_pInstance = saved;
#endif
            const uint16_t* members = nullptr;
            cCarDBLink::findPart(id, cCarDBLink::kFIRST_SET, &members);
            if (members) {
                int n = 0;
                while (members[n] != cCarParts::kLIST_END)
                    check(++n < cCarParts::kLIST_SLOTS);
            }
        }
    }
    check(total == db.carTotal);
#if RC_FUZZ_DEVTOOLS
    throughLoopCycles(db, total);
#endif
    check(db.getCar(0xFFFF) == nullptr && !db.isValidCarID(0xFFFF));
    return 0;
}
