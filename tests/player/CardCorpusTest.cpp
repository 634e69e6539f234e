// The seeds of the card fuzz targets (fuzz/corpus/card_image, fuzz/corpus/card_file): made
// here from packed records and hand-set fields, compared with the checked-in files.
// RC_WRITE_CARD_CORPUS=1 writes them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "CardTestSupport.h"
#include "player/cGameConfig.h"
#include "player/cPlayerDataManager.h"
#include "tests/CorpusCheck.h"

namespace card_corpus_test {

using namespace cardtest;

typedef std::vector<uint8_t> Bytes;

struct Seed
{
    std::string name;
    Bytes bytes;
};

Bytes packedImage()
{
    CardWorld world;
    cPlayerData record;
    cGameConfig config;
    std::memcpy(config.bytes, kGAME_OPTIONS, sizeof config.bytes);
    cPlayerDataManager manager(&record);
    manager.gameConfig = &config;
    manager.initialize();
    scriptRecord(record);
    manager.syncCardData(0x3E);
    cCardIF::CalcAllCRC(manager.image);
    return Bytes(manager.image, manager.image + 1808);
}

// Image seeds: the packed image, then variants; three tail bytes pick card state, prints left and
// the course count.
std::vector<Seed> imageSeeds()
{
    const Bytes packed = packedImage();
    std::vector<Seed> seeds;
    auto add = [&](const char* name, Bytes image, uint8_t state, uint8_t flags, uint8_t courses) {
        image.push_back(state);
        image.push_back(flags);
        image.push_back(courses);
        seeds.push_back({name, image});
    };
    add("packed-licence", packed, 5, 1, 20);
    Bytes previous = packed;
    previous[0] = 0x07;
    add("previous-version", previous, 5, 0, 20);
    Bytes crowded = packed;
    crowded[86] = 0xFF;
    crowded[84] = 0xFF;
    crowded[8] = 0xFF;
    crowded[83] = 0xFF;
    std::memset(&crowded[160], 'N', 16);
    add("counts-out-of-range", crowded, 5, 3, 0xFF);
    // Every avatar part id 4095 and a type byte with more than bit 0: no such items.
    Bytes parts = packed;
    std::memset(&parts[116], 0xFF, 11);
    parts[10] = 0xFF;
    add("avatar-parts-out-of-range", parts, 5, 1, 20);
    add("zero-image", Bytes(1808, 0), 3, 2, 0);
    add("truncated", Bytes(packed.begin(), packed.begin() + 200), 0, 0, 0);
    Bytes unknown = packed;
    unknown[1] = 0x40;
    add("unknown-version", unknown, 6, 0x80, 8);
    // The screens' 148 bytes after the tail, hand-set: the second record's home area, class and
    // counters, rival records, the record board's times and the course panel's codes, once in
    // range, once at the edges, once past them (card states 0 to 3); then the rival choice's
    // direction names, rival count and first rival, course, cursor and condition code.
    static const char* const kSCREENS[] = {
        ("c8f096000000030000000200000007018021000000000102030405060700102030405060"
         "700046010000000000fbffffff60ae0a00000102034103001111000cea452fc802000000"
         "02000010ff00ffff05000000000708ff038001020001020002040000"),
        ("c8f096000000030000000200000007018021000000000102030405060700102030405060"
         "700046010000000000fbffffff60ae0a000001020341ff00ffff000000002fc802000000"
         "02000010ff00ffff05000000000708ff0380010200010200ffff0500"),
        ("c8f096000000030000000200000007018021000000000102030405060700102030405060"
         "700046010000000000fbffffff60ae0a000001020341fffffff1ffffffff2fc802000000"
         "02000010ff00ffff05000000000708ff038001020001020005070a00"),
        ("c8f096000000030000000200000007018021000000000102030405060700102030405060"
         "700046010000000000fbffffff60ae0a0000010203410a000200ffffff7f2fc802000000"
         "02000010ff00ffff05000000000708ff038001020001020000000f00"),
    };
    static const char* const kRIVAL_CHOICE[] = {
        ("436c6f636b77697365000000000000000000000000000000000000000000000000000000000000000300"
         "030103000001"),
        ("0000000000000000436f756e746572636c6f636b77697365000000000000000000000000000000000602"
         "000505001011"),
        ("4e4e4e4e4e4e4e4e4e4e4e4e4e4e4e4e4e4e4e4e4e4e4e4e4e4e4e4e4e4e4e4e4e4e4e4e4e4e4e4e0807"
         "0780ffffffff"),
        ("0000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00ff0600000000"),
    };
    static_assert(std::size(kRIVAL_CHOICE) == std::size(kSCREENS));
    for (size_t i = 0; i < std::size(kSCREENS); ++i) {
        Bytes image = packed;
        image.push_back(uint8_t(i));
        image.push_back(1);
        image.push_back(20);
        for (const char* hex : {kSCREENS[i], kRIVAL_CHOICE[i]})
            for (const char* at = hex; at[0] && at[1]; at += 2)
                image.push_back(uint8_t(std::stoi(std::string(at, 2), nullptr, 16)));
        seeds.push_back({"screens_" + std::to_string(i), image});
    }
    return seeds;
}

Bytes cardFile(const Bytes& image, size_t header, uint16_t voided)
{
    Bytes b(header, 0);
    b[0] = 0x21;
    b[8] = 0xF0;
    b[9] = 0xFF;
    b[12] = uint8_t(voided);
    b.insert(b.end(), image.begin(), image.end());
    return b;
}

std::vector<Seed> fileSeeds()
{
    const Bytes packed = packedImage();
    std::vector<Seed> seeds;
    seeds.push_back({"current-form", cardFile(packed, 20, 0)});
    seeds.push_back({"older-form", cardFile(packed, 16, 0)});
    seeds.push_back({"void-card", cardFile(packed, 20, 1)});
    seeds.push_back({"empty", Bytes()});
    seeds.push_back({"header-only", Bytes(17, 0x33)});
    Bytes shortByOne = cardFile(packed, 20, 0);
    shortByOne.pop_back();
    seeds.push_back({"one-byte-short", shortByOne});
    Bytes longer = cardFile(packed, 20, 0);
    longer.resize(4000, 0x77);
    seeds.push_back({"longer", longer});
    return seeds;
}

TEST(CardCorpus, CheckedInSeedsAreWhatTheTestsMake)
{
    const corpustest::Keeping keeping{.rewriteVariable = "RC_WRITE_CARD_CORPUS"};
    corpustest::expectCorpus(corpustest::fuzzCorpus("card_image"), imageSeeds(), keeping);
    corpustest::expectCorpus(corpustest::fuzzCorpus("card_file"), fileSeeds(), keeping);
}

} // namespace card_corpus_test
