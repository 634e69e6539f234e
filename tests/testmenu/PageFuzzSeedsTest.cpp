// Seeds of the test pages' fuzz target (fuzz/corpus/testmenu_pages). Layout
// (fuzz/TestMenuPagesFuzz.cpp): the 100-byte operator record, then 4 bytes per frame: key levels
// (bits 0-5) with the gear lever (bits 6-7), raw steering, gas, brake. The test checks that the
// checked-in seeds are what it makes today; with RC_WRITE_TESTMENU_CORPUS set it writes them
// anew. The same for the network and card pages' target (fuzz/corpus/testmenu_net, layout in
// fuzz/TestMenuNetFuzz.cpp): seat and key bytes, then chunks of kind, 16-bit length and bytes.
#include "cabinet/cBackup_eeprom.h"
#include "cabinet/cCardBackup.h"
#include "net/sHostStatus.h"
#include "testmenu/TclInput.h"
#include "tests/CorpusCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

// ---- The network and card pages ----

void chunk(Bytes& out, uint8_t kind, const Bytes& bytes)
{
    out.push_back(kind);
    out.push_back(static_cast<uint8_t>(bytes.size()));
    out.push_back(static_cast<uint8_t>(bytes.size() >> 8));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

Bytes hostRecord(const char* serial, uint8_t seat, char group, size_t length = sHostStatus::kBYTES)
{
    sHostStatus r;
    r.init();
    r.nType = 16;
    r.nFlags = sHostStatus::kFLAG_VALID;
    r.ucSeat = seat;
    r.cGroup = group;
    std::memcpy(r.serial, serial, strnlen(serial, sizeof r.serial));
    Bytes bytes(length, 0);
    std::memcpy(bytes.data(), &r, std::min(length, sizeof r));
    return bytes;
}

// An IP datagram from 10.77.0.3 with `ihl` header words and an ICMP message of `type`.
Bytes icmp(int ihl, uint8_t type, size_t length = 0)
{
    Bytes d(length ? length : size_t(ihl) * 4 + 8, 0);
    d[0] = static_cast<uint8_t>(0x40 | (ihl & 0x0F));
    const uint8_t source[4] = {10, 77, 0, 3};
    for (size_t i = 0; i < 4 && 12 + i < d.size(); ++i)
        d[12 + i] = source[i];
    if (size_t(ihl) * 4 < d.size())
        d[size_t(ihl) * 4] = type;
    return d;
}

// One slot's 1840 bytes such that the input, repeated from its start, makes every slot of the
// store this one (the store's header is 8 bytes).
Bytes storeRing(bool renew, uint32_t length)
{
    sCardBackupSlot slot = {};
    slot.used = 1;
    slot.renew = renew ? 1 : 0;
    slot.cardId = 0x00012345u;
    slot.value = 77;
    slot.length = length;
    for (size_t i = 0; i < sizeof slot.image; ++i)
        slot.image[i] = static_cast<uint8_t>(i * 31);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&slot);
    Bytes ring(sizeof slot, 0);
    for (size_t j = 0; j < sizeof slot; ++j)
        ring[(8 + j) % sizeof slot] = bytes[j];
    return ring;
}

std::vector<Seed> makeNetSeeds()
{
    std::vector<Seed> seeds;
    {
        Bytes b = {1, 1};
        chunk(b, 0, hostRecord("BOX-ONE", 0xFF, ' '));
        chunk(b, 0, hostRecord("BOX-ONE", 0xFF, ' '));
        chunk(b, 1, hostRecord("PAIR-TWO", 2, 'A'));
        chunk(b, 3, icmp(5, 0));
        chunk(b, 2, icmp(5, 8));
        seeds.push_back({"box_partner_reply", b});
    }
    {
        Bytes b = {2, 0};
        chunk(b, 0, hostRecord("BOX-CUT", 0xFF, ' ', 1023));
        chunk(b, 0, hostRecord("BOX-LONG", 0xFF, ' ', 1025));
        chunk(b, 0, hostRecord("ABCDEFGHIJKLMNOP", 0xFF, ' '));
        chunk(b, 1, hostRecord("SELF", 2, 'A'));
        chunk(b, 3, icmp(4, 0, 40));
        chunk(b, 3, icmp(15, 0, 40));
        chunk(b, 3, icmp(5, 3));
        seeds.push_back({"cut_long_and_bad_headers", b});
    }
    seeds.push_back({"store_whole_images", storeRing(false, 1808)});
    seeds.push_back({"store_renewed", storeRing(true, 1808)});
    seeds.push_back({"store_short_image", storeRing(false, 1000)});
    {
        uint32_t state = 0x9E3779B9u;
        Bytes bytes;
        for (int i = 0; i < 3000; ++i) {
            state = state * 1664525u + 1013904223u;
            bytes.push_back(static_cast<uint8_t>(state >> 24));
        }
        seeds.push_back({"noise", bytes});
    }
    return seeds;
}

TEST(PageFuzzSeeds, CheckedInNetSeedsAreCurrent)
{
    corpustest::expectCorpus(
        corpustest::fuzzCorpus("testmenu_net"), makeNetSeeds(),
        {.rewriteVariable = "RC_WRITE_TESTMENU_CORPUS", .othersAllowed = true});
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
