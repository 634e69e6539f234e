// Fuzz target: the car database's parsing over tables served from memory, in the order prepare
// asks for them (the input's pieces, separated by form feeds; a piece "!" is a table that cannot
// be read), each joined as a table file is. Checked: makers and cars fit their id bytes, no id is
// 0xFFFF, every id is its car's position, parts-set lists hold at most 31 ids and their end
// mark, and every lookup stays inside the records.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "carmodel/spec/cCarDBLink.h"
#include "carmodel/spec/cCarSpec.h"
#include "fuzz/FuzzSupport.h"
#include "player/database/cCarDB.h"
#include "tools/gamedbgen/GameDbGen.h"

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
    check(db.getCar(0xFFFF) == nullptr && !db.isValidCarID(0xFFFF));
    return 0;
}
