#pragma once
// The car database over tools/scenegen's generated car folder, for the car model's tests and
// benchmarks: every car lists the folder's parts and one default set of all of them, in maker 0;
// the database is the instance while it lives.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "player/database/cCarDB.h"
#include "tools/scenegen/CarSceneGen.h"

namespace carfoldertest {

// A car named and prefixed `prefix` in the colours named, its parts those of the folder.
inline cCarData generatedCar(const std::string& prefix, const std::vector<std::string>& colours)
{
    cCarData car;
    car.name = car.prefix = prefix;
    for (const std::string& name : colours) {
        cCarColor color;
        color.name = color.materialStem = name;
        car.colors.push_back(color);
    }
    cCarParts defaults;
    defaults.id = 0xFE00;
    size_t n = 0;
    for (const scenegen::CarPart& p : scenegen::carFolderParts()) {
        // The body's scene carries the locators; bit 0 of the rest gives a front fender step.
        cCarParts part;
        part.id = p.id;
        part.attribute = p.id == 0x4001 ? 0x20000001 : 0;
        std::snprintf(part.stem, sizeof part.stem, "%s", p.stem.c_str());
        car.parts.push_back(part);
        defaults.list[n++] = p.id;
    }
    for (; n < 32; ++n)
        defaults.list[n] = 0xFF00;
    car.partsSets.push_back(defaults);
    return car;
}

class GeneratedCarDB : public cCarDB
{
public:
    // The folder's car alone, in red and blue.
    GeneratedCarDB() : GeneratedCarDB(single()) {}
    explicit GeneratedCarDB(std::vector<cCarData> cars)
    {
        makers.resize(1);
        makers[0].cars = std::move(cars);
        makerCount = 1;
        _pInstance = this;
        link();
    }
    ~GeneratedCarDB() override
    {
        if (_pInstance == this)
            _pInstance = nullptr;
    }
    GeneratedCarDB(const GeneratedCarDB&) = delete;
    GeneratedCarDB& operator=(const GeneratedCarDB&) = delete;
    int prepare() override { return 0; }

private:
    static std::vector<cCarData> single()
    {
        std::vector<cCarData> cars;
        cars.push_back(generatedCar(scenegen::CarFolder().prefix, {"RED", "BLUE"}));
        return cars;
    }
};

} // namespace carfoldertest
