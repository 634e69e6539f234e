// The car selector's check of every box of a car of 40 parts sets (nested three deep) and 10
// single parts against a selection: per box, whether choosing it takes a chosen part out
// (cPartsListBuilder's competition test over the box's flattened members), against the same
// answers from a bitmap of the selection's categories tested in a plain loop over members
// flattened beforehand, in the same iterations. The aim is a ratio within 10 and under 1% of a
// 60 Hz frame (167 us).
#include <benchmark/benchmark.h>

#include <bitset>
#include <vector>

#include "bench/BenchStats.h"
#include "devtools/editors/cPartsListBuilder.h"
#include "tests/devtools/cars/CarsFixture.h"

namespace {

void BM_PartsBoxesAgainstSelection(benchmark::State& state)
{
    carsfixture::ScopedCarDB db;
    cPartsListBuilder builder;
    builder.initialize(0x0001);
    for (uint16_t id : {0xFE05, 0x6300, 0xFE11, 0x6800})
        builder.appendParts(id);
    builder.fillWithDefaultParts();
    const cCarData& car = *db.db.getCar(0x0001);
    std::vector<uint16_t> boxes;
    for (const cCarParts& set : car.partsSets)
        boxes.push_back(uint16_t(set.id));
    for (const cCarParts& part : car.parts)
        boxes.push_back(uint16_t(part.id));

    // The reference's members, flattened once; the selection's categories as a bitmap.
    std::vector<std::vector<uint16_t>> members;
    for (uint16_t id : boxes) {
        members.emplace_back();
        const uint16_t one[2] = {id, 0xFF00};
        builder.getPartsArray(one, members.back());
    }
    unsigned short* selection = builder.getSelectedPartsList();

    std::vector<bool> ours(boxes.size()), reference(boxes.size());
    std::vector<uint16_t> flat; // the box's members, kept between boxes as the panel would
    flat.reserve(64);
    const benchstats::PairedSeconds t = benchstats::timePaired(
        state,
        [&] {
            for (size_t i = 0; i < boxes.size(); ++i) {
                flat.clear();
                const uint16_t one[2] = {boxes[i], 0xFF00};
                builder.getPartsArray(one, flat);
                bool hit = false;
                for (uint16_t m : flat)
                    hit = hit || builder.isCompetingParts(m, selection);
                ours[i] = hit;
            }
            benchmark::DoNotOptimize(ours);
        },
        [&] {
            std::vector<uint16_t> chosen;
            builder.getPartsArray(selection, chosen);
            std::bitset<256> categories;
            for (uint16_t m : chosen)
                categories.set(m >> 8);
            for (size_t i = 0; i < boxes.size(); ++i) {
                bool hit = false;
                for (uint16_t m : members[i])
                    hit = hit || categories.test(m >> 8);
                reference[i] = hit;
            }
            benchmark::DoNotOptimize(reference);
        });
    delete[] selection;
    if (ours != reference)
        state.SkipWithError("the two checks disagree");
    benchstats::reportPaired(state, t);
}
BENCHMARK(BM_PartsBoxesAgainstSelection)->Iterations(2000);

} // namespace

BENCHMARK_MAIN();
