#pragma once
// A car database built in memory for the parts rules: car 0x0000 with nested, cyclic and
// unknown sets, car 0x0001 with 40 sets nested three deep and 10 single parts, car 0x0002 with
// no parts at all, car 0x0003 with a chain of sets deeper than the walks go, and maker 1's cars 0x0100-0x0102 for the id arithmetic of set details.
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

#include "carmodel/spec/cCarSpec.h"
#include "player/database/cCarDB.h"
#include "player/database/cCarData.h"

namespace carsfixture {

class MemoryCarDB : public cCarDB
{
public:
    int prepare() override { return 0; }
};

inline cCarParts part(uint16_t id, const char* name, const char* stem, int16_t maker,
                      int32_t value = 0)
{
    cCarParts p;
    p.id = id;
    std::strncpy(p.name, name, sizeof p.name - 1);
    std::strncpy(p.stem, stem, sizeof p.stem - 1);
    p.value16 = maker;
    p.value = value;
    return p;
}

inline cCarParts set(uint16_t id, const char* name, std::initializer_list<uint16_t> members)
{
    cCarParts s;
    s.id = id;
    std::strncpy(s.name, name, sizeof s.name - 1);
    s.count = 0;
    for (uint16_t m : members)
        s.list[s.count++] = m;
    s.list[s.count] = cCarParts::kLIST_END;
    return s;
}

inline cCarData car(const char* name, const char* folder)
{
    cCarData c;
    c.name = name;
    c.prefix = folder;
    return c;
}

// Car 0x0000: the default set 0xFE00 = {0x1001, 0x1201, 0xFE10}, 0xFE10 = {0x2101, 0xFE11},
// 0xFE11 = {0x4001} (three levels); 0xFE20 = {0x1202, 0x2103}; full set 0xFEF0 = {0x1002,
// 0x2103}; 0xFE30 names itself, 0xFE31 and 0xFE32 name each other, 0xFE33 names the unknown
// 0xFE40.
inline cCarData nestedCar()
{
    cCarData c = car("NESTED", "NST");
    c.parts = {part(0x1001, "Bumper A", "bumper_a", 0), part(0x1002, "Bumper B", "bumper_b", 1),
               part(0x1201, "Wing A", "wing_a", 0),     part(0x1202, "Wing B", "wing_b", 1),
               part(0x2101, "Hood A", "hood_a", 0),     part(0x2103, "Hood C", "hood_c", 2),
               part(0x4001, "Mirror A", "mirror_a", 0), part(0x4101, "Light A", "light_a", 3),
               part(0x5001, "Grill A", "grill_a", 3),   part(0x0001, "Wheel", "wheel", 0)};
    c.partsSets = {set(0xFE00, "DEFAULT", {0x1001, 0x1201, 0xFE10}),
                   set(0xFE10, "HOOD SET", {0x2101, 0xFE11}),
                   set(0xFE11, "MIRROR SET", {0x4001}),
                   set(0xFE20, "AERO", {0x1202, 0x2103}),
                   set(0xFE30, "SELF", {0xFE30, 0x4101}),
                   set(0xFE31, "PING", {0xFE32}),
                   set(0xFE32, "PONG", {0xFE31, 0x5001}),
                   set(0xFE33, "UNKNOWN", {0xFE40, 0x1002}),
                   set(0xFEF0, "FULL", {0x1002, 0x2103})};
    return c;
}

// Car 0x0001: sets 0xFE00-0xFE27, each of 0xFE01-0xFE27 holding one part and the next set
// (nesting three deep: 0xFE01 -> 0xFE02 -> 0xFE03); 10 single parts 0x6000-0x6009.
inline cCarData manySetsCar()
{
    cCarData c = car("MANY", "MNY");
    for (uint16_t k = 0; k < 10; ++k)
        c.parts.push_back(part(uint16_t(0x6000 + (k << 8)), "Part", "p", 0));
    c.partsSets.push_back(set(0xFE00, "DEFAULT", {0x6000}));
    for (uint16_t k = 1; k < 40; ++k) {
        const uint16_t member = uint16_t(0x6000 + ((k % 10) << 8));
        if (k % 3 != 0)
            c.partsSets.push_back(set(uint16_t(0xFE00 + k), "SET", {member, uint16_t(0xFE01 + k)}));
        else
            c.partsSets.push_back(set(uint16_t(0xFE00 + k), "SET", {member}));
    }
    return c;
}

// Car 0x0003: a chain of ten sets 0xFE01 -> ... -> 0xFE0A, set k holding part 0x(k)001 and the
// next set, past the depth at which the walks stop.
inline cCarData deepCar()
{
    cCarData c = car("DEEP", "DEP");
    c.partsSets.push_back(set(0xFE00, "DEFAULT", {0x0F01}));
    for (uint16_t k = 1; k <= 10; ++k) {
        c.parts.push_back(part(uint16_t(k << 12 | 0x0001), "Link", "l", 0));
        c.partsSets.push_back(set(uint16_t(0xFE00 + k), "CHAIN", {uint16_t(k << 12 | 0x0001),
                                                                  uint16_t(0xFE01 + k)}));
    }
    return c;
}

// Fills a database: maker 0 with the cars above and an empty car, maker 1 with three cars, the
// third with 0xFE00 = {0x05FF, 0x1001}.
inline void fill(MemoryCarDB& db)
{
    db.makers.resize(2);
    db.makers[0].name = "MAKER ZERO";
    db.makers[0].cars.push_back(nestedCar());
    db.makers[0].cars.push_back(manySetsCar());
    db.makers[0].cars.push_back(car("EMPTY", "EMP"));
    db.makers[0].cars.push_back(deepCar());
    db.makers[1].name = "MAKER ONE";
    db.makers[1].cars.push_back(car("ONE-A", "OA"));
    db.makers[1].cars.push_back(car("ONE-B", "OB"));
    cCarData third = car("ONE-C", "OC");
    third.parts = {part(0x1001, "Bumper A", "bumper_a", 1)};
    third.partsSets = {set(0xFE00, "DEFAULT", {0x05FF, 0x1001})};
    db.makers[1].cars.push_back(std::move(third));
    db.makerCount = 2;
    // Every record carries its default spec with its own id, as the tables' reading leaves it.
    for (size_t m = 0; m < db.makers.size(); ++m) {
        for (size_t c = 0; c < db.makers[m].cars.size(); ++c) {
            cCarData& data = db.makers[m].cars[c];
            data.defaultSpec = std::make_unique<cCarSpec>();
            data.defaultSpec->init();
            data.defaultSpec->carId = uint16_t(m << 8 | c);
        }
    }
    const char* names[4][2] = {{"GENUINE", "GN"}, {"TUNER ONE", "T1"}, {"TUNER TWO", "T2"},
                               {"TUNER THREE", "T3"}};
    for (int i = 0; i < 4; ++i) {
        cPartsMaker m;
        m.id = i;
        m.name = names[i][0];
        m.abbreviation = names[i][1];
        db.partsMakers.push_back(m);
    }
    db.partsMakerCount = 4;
}

// Installs the database as the singleton for a test's lifetime.
class ScopedCarDB
{
public:
    ScopedCarDB()
    {
        fill(db);
        saved_ = cCarDB::_pInstance;
        cCarDB::_pInstance = &db;
    }
    ~ScopedCarDB() { cCarDB::_pInstance = saved_; }
    ScopedCarDB(const ScopedCarDB&) = delete;
    ScopedCarDB& operator=(const ScopedCarDB&) = delete;

    MemoryCarDB db;

private:
    cCarDB* saved_ = nullptr;
};

} // namespace carsfixture
