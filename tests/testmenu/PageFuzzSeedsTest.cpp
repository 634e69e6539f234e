// Seeds of the test pages' fuzz target (fuzz/corpus/testmenu_pages). Layout
// (fuzz/TestMenuPagesFuzz.cpp): the 100-byte operator record, then 4 bytes per frame: key levels
// (bits 0-5) with the gear lever (bits 6-7), raw steering, gas, brake. The test checks that the
// checked-in seeds are what it makes today; with RC_WRITE_TESTMENU_CORPUS set it writes them
// anew.
#include "cabinet/cBackup_eeprom.h"
#include "testmenu/TclInput.h"
#include "tests/CorpusCheck.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace page_fuzz_seeds_test {

using Bytes = std::vector<uint8_t>;
using Record = trv::cBackup_eeprom;

struct Seed
{
    std::string name;
    Bytes bytes;
};

Bytes defaultRecord()
{
    Record record;
    record.setDefaultData();
    return Bytes(record.bytes(), record.bytes() + Record::kRECORD_SIZE);
}

class Frames
{
public:
    explicit Frames(Bytes record) : bytes(std::move(record)) {}
    void frame(uint8_t levels, uint8_t steer = 0x80, uint8_t gas = 0, uint8_t brake = 0)
    {
        bytes.insert(bytes.end(), {levels, steer, gas, brake});
    }
    void press(uint8_t key, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            frame(key);
            frame(0);
        }
    }
    Bytes bytes;
};

// Steps through each page's lines deciding on each, with the controls moving: the cursor moves
// by SERVICE and UP, TEST decides, TEST with SERVICE leaves the input test.
Bytes walk(Bytes record)
{
    Frames f(std::move(record));
    f.frame(0);
    for (int step = 0; step < 40; ++step) {
        f.press(TCL_KEY_SERVICE, step % 7);
        if (step % 5 == 4)
            f.press(TCL_KEY_UP);
        f.press(TCL_KEY_TEST);
        const uint8_t sweep = static_cast<uint8_t>(step * 37);
        f.frame(static_cast<uint8_t>(step % 3 == 0 ? 0x40 : 0x80), sweep,
                static_cast<uint8_t>(255 - sweep), sweep);
        if (step % 9 == 8)
            f.frame(TCL_KEY_TEST | TCL_KEY_SERVICE);
    }
    return f.bytes;
}

Bytes spoiled(uint8_t value)
{
    Bytes record = defaultRecord();
    for (uint32_t i = Record::OFS_ADVERTISE_SOUND; i <= Record::OFS_RESERVED; ++i)
        record[i] = value;
    return record;
}

std::vector<Seed> makeSeeds()
{
    std::vector<Seed> seeds;
    {
        Frames idle(defaultRecord());
        for (int i = 0; i < 30; ++i)
            idle.frame(0);
        seeds.push_back({"default_record_idle", idle.bytes});
    }
    seeds.push_back({"default_record_walk", walk(defaultRecord())});
    seeds.push_back({"record_all_ff_walk", walk(spoiled(0xFF))});
    seeds.push_back({"record_all_80_walk", walk(spoiled(0x80))});
    seeds.push_back({"record_zero_walk", walk(Bytes(Record::kRECORD_SIZE, 0))});
    {
        // Late closing times and a weekly type the page shows clamped.
        Bytes record = defaultRecord();
        record[Record::OFS_CLOSE_TYPE] = 9;
        for (uint32_t i = 0; i < 8; ++i) {
            record[Record::OFS_CLOSE_TIMES + 2 * i] = static_cast<uint8_t>(28 + i * 10);
            record[Record::OFS_CLOSE_TIMES + 2 * i + 1] = static_cast<uint8_t>(45 + i * 20);
        }
        record[Record::OFS_STEER_ADJ] = 0xD8; // -40
        record[Record::OFS_ACC_MIN] = 0xF0;
        record[Record::OFS_ACC_MAX] = 0x10;
        seeds.push_back({"record_edges_walk", walk(record)});
    }
    {
        Frames held(defaultRecord());
        for (int i = 0; i < 300; ++i)
            held.frame(TCL_KEY_MASK, static_cast<uint8_t>(i), static_cast<uint8_t>(i * 3),
                       static_cast<uint8_t>(i * 7));
        seeds.push_back({"all_keys_held", held.bytes});
    }
    {
        // A reproducible stream of anything (a linear congruential generator).
        uint32_t state = 0x2545F491u;
        Bytes bytes;
        for (int i = 0; i < int(Record::kRECORD_SIZE) + 4 * 400; ++i) {
            state = state * 1664525u + 1013904223u;
            bytes.push_back(static_cast<uint8_t>(state >> 24));
        }
        seeds.push_back({"noise", bytes});
    }
    seeds.push_back({"record_only", defaultRecord()});
    return seeds;
}

TEST(PageFuzzSeeds, CheckedInSeedsAreCurrent)
{
    corpustest::expectCorpus(
        corpustest::fuzzCorpus("testmenu_pages"), makeSeeds(),
        {.rewriteVariable = "RC_WRITE_TESTMENU_CORPUS", .othersAllowed = true});
}

TEST(PageFuzzSeeds, SeedsHoldARecordAndWholeFrames)
{
    for (const Seed& seed : makeSeeds()) {
        ASSERT_GE(seed.bytes.size(), Record::kRECORD_SIZE) << seed.name;
        if (seed.name != "noise") {
            EXPECT_EQ((seed.bytes.size() - Record::kRECORD_SIZE) % 4, 0u) << seed.name;
        }
    }
    const Bytes defaults = defaultRecord();
    EXPECT_EQ(defaults[Record::OFS_DIFFICULTY], 2) << "the default record is the real one";
    EXPECT_EQ(defaults[Record::OFS_ACC_MAX], 0xCB);
}

} // namespace page_fuzz_seeds_test
