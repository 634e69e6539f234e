// The seeds of the car model's fuzz targets (fuzz/corpus/car_spec, car_part_scene, car_lamp_ini,
// number_plate). The test checks that the checked-in seeds are what it makes today; with
// RC_WRITE_CARMODEL_CORPUS set it writes them anew.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/morvane/Object.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/sBone.h"
#include "engine/database/sParameter.h"
#include "engine/database/sSkeleton.h"
#include "tests/CorpusCheck.h"
#include "tools/scenegen/SceneGen.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The seed tables fill this by position in braces, so name must stay first and bytes second.
struct Seed
{
    std::string name;
    Bytes bytes;
};

// Appends the low `bytes` bytes of v, lowest first, whatever the host's byte order: put(b, 0xFE01,
// 2) adds 01 FE. Higher bits are dropped silently, and `bytes` must not exceed 8, the width of v.
void put(Bytes& b, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

// A car set-up record: car, colour, option flags, parts, cut to `size` bytes.
Bytes spec(uint16_t car, uint16_t color, uint16_t option, const std::vector<uint16_t>& parts,
           size_t size = 96)
{
    Bytes b;
    put(b, car, 2);
    put(b, color, 2);
    put(b, 0, 2);
    put(b, option, 2);
    // These zeros fill offsets 8 to 23, so the plate fields start at 24 and the part slots at 32.
    b.insert(b.end(), 16, 0); // car flags, race counter, versus counts, two words
    put(b, 25, 1); // the new car's plate
    put(b, 4, 1);
    put(b, 55, 2);
    put(b, 13954, 4);
    // All 32 slots are written, which brings the record to 32 + 64 = 96 bytes. Slots without a
    // part get 0xFF00, and parts past the 32nd are ignored. The no_terminator seed fills every
    // slot with 0x0101, so no 0xFF00 is left in it.
    for (size_t i = 0; i < 32; ++i)
        put(b, i < parts.size() ? parts[i] : 0xFF00, 2);
    // At the default size this changes nothing. The truncated seed's 20 bytes end inside the zero
    // run, before the plate and the parts; a size above 96 would pad with zeros.
    b.resize(size);
    return b;
}

// A record with one byte more, which the set-up target reads as its own choices.
Bytes withByte(Bytes b, uint8_t extra)
{
    // On a full record the extra byte lands at offset 96, making 97 bytes.
    b.push_back(extra);
    return b;
}

std::vector<Seed> specSeeds()
{
    return {
        {"default_parts", spec(0, 0, 0, {})},
        {"sport_set", spec(0, 0, 0, {0xFE01, 0x0103})},
        // Bit 0 of the byte past the record: the set-up on an empty storage, no part scenes.
        {"sport_set_no_scenes", withByte(spec(0, 0, 0, {0xFE01, 0x0103}), 1)},
        // The second car, whose generated parts are windows and stickers.
        {"second_car_window_sticker", spec(1, 0, 0, {0x8500, 0x8801})},
        {"colour_beyond_count", spec(0, 300, 0, {})},
        {"unknown_car", spec(0x4000, 0, 0, {})},
        {"empty_car", spec(0xFFFF, 0, 0, {})},
        {"no_terminator", spec(0, 0, 0, std::vector<uint16_t>(32, 0x0101))},
        {"empty_slots_and_unknown", spec(0, 0, 0, {0x01FF, 0x3333, 0xFE7F, 0xFC00, 0xFD12})},
        {"sticker_options", spec(0, 0, 0x0F, {0x8880})},
        {"truncated", spec(0, 0, 0, {}, 20)},
    };
}

// Copies the characters only; no terminating zero is added.
Bytes text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

std::vector<Seed> lampSeeds()
{
    // Shared by the first line and the section header of the long_name seed, so that the two names
    // match.
    const std::string longName(300, 'L');
    return {
        {"glare_cone_tail", text("Locator_FogL_0\n"
                                 "[ glare_effect_Locator_FogL_0 ]\ncolor_type = 0x7\ntrs_x = 0.5\n"
                                 "[ irradiate_effect_Locator_FogL_0 ]\ncolor_type = 02\ntrs_z = 1.5\n"
                                 "[ tail_lamp_effect_Locator_FogL_0 ]\ntrs_x = -1\n")},
        {"left_head_lamp", text("\x01Locator_HeadL_L\n"
                                "[ irradiate_effect_\x01Locator_HeadL_L ]\ncolor_type = 1\n")},
        {"tail_only", text("Locator_TailL\n[ tail_lamp_effect_Locator_TailL ]\n"
                           "thickness_type = 3\ntrs_y = nan\ntrs_z = 1e39\n")},
        {"no_sections", text("Locator_HeadL\n;; nothing\nkey = 1\n")},
        {"long_name", text(longName + "\n[ glare_effect_" + longName
                           + " ]\ncolor_type = 99999999999\n")},
    };
}

// A 32-bit TGA of grey levels g(x, y), top row first.
Bytes tga(int w, int h, int (*g)(int, int))
{
    Bytes b(18, 0);
    // Type 2 is uncompressed true colour. Width and height follow low byte first, then the bit
    // depth.
    b[2] = 2;
    b[12] = uint8_t(w);
    b[13] = uint8_t(w >> 8);
    b[14] = uint8_t(h);
    b[15] = uint8_t(h >> 8);
    b[16] = 32;
    // Header byte 17 stays 0, which puts the image origin at the bottom left. Rows are therefore
    // stored from the last to the first, so that y = 0 in g is the top of the picture.
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) {
            // Blue, green and red are equal, so their order doesn't matter; alpha is fully opaque.
            const uint8_t v = uint8_t(g(x, y));
            b.insert(b.end(), {v, v, v, 0xFF});
        }
    return b;
}

Bytes plate(uint8_t area, uint8_t kana, int16_t classNumber, int32_t serial, uint32_t flags,
            const Bytes& city, const Bytes& numeric)
{
    Bytes b;
    put(b, area, 1);
    put(b, kana, 1);
    // Negative values keep their two's complement bytes: a class number of -1 becomes FF FF, and a
    // serial of -5 becomes FB FF FF FF.
    put(b, uint16_t(classNumber), 2);
    put(b, uint32_t(serial), 4);
    put(b, flags, 4);
    // Only the city sheet has a length, so it must stay below 65536 bytes; the numeric sheet runs
    // to the end. The full city sheet is 18 + 40 * 36 * 4 = 5778 bytes, stored as 92 16.
    put(b, city.size(), 2);
    b.insert(b.end(), city.begin(), city.end());
    b.insert(b.end(), numeric.begin(), numeric.end());
    return b;
}

// In cut_sheets the cuts fall after the 18-byte TGA header: 30 bytes leave 3 pixels of the city
// sheet and 50 leave 8 of the numeric one, while both headers still state the full dimensions.
std::vector<Seed> plateSeeds()
{
    const Bytes city = tga(40, 36, [](int x, int y) { return (x + y) % 5 ? 255 : 0; });
    const Bytes numeric = tga(72, 80, [](int x, int) { return x % 3 ? 255 : 0; });
    return {
        {"ordinary_two_digits", plate(38, 10, 33, 12345, 0, city, numeric)},
        {"kei_three_digits", plate(105, 70, 580, 7, 0xC000, city, numeric)},
        {"indices_beyond_tables", plate(200, 255, -1, -5, 0x3000, city, numeric)},
        {"cut_sheets", plate(0, 0, 100, 99999, 0x1000, Bytes(city.begin(), city.begin() + 30),
                             Bytes(numeric.begin(), numeric.begin() + 50))},
        {"no_sheets", plate(1, 2, 3, 4, 0x2000, {}, {})},
    };
}

// The basic scene with its bones renamed into locator nodes carrying user parameters.
using LocatorNodes = std::vector<std::pair<const char*, std::vector<long>>>;

Bytes corpusLocatorScene(const LocatorNodes& nodes)
{
    scenegen::SceneSpec s;
    // One bone is asked for per node, so that the loop below can index the first skeleton's bones
    // by node.
    s.bones = uint32_t(nodes.size());
    _sSerial::_sSceneDatabase* db = scenegen::buildScene(s);
    // The empty result makes the corpus test fail under the seed's name.
    if (!db)
        return {};
    for (size_t i = 0; i < nodes.size(); ++i) {
        _sSerial::_sBone* bone = db->skeleton[0]->bone[int(i)];
        bone->name.set(nodes[i].first);
        // The array is sized before its values are set, and the size differs by node:
        // Locator_TailL has one parameter, the others four.
        bone->userParameter.setArraySize(int(nodes[i].second.size()));
        for (size_t p = 0; p < nodes[i].second.size(); ++p)
            bone->userParameter[int(p)].setValue(_sSerial::_sVariant(nodes[i].second[p]));
    }
    // The bytes must be taken before unlink, while the scene is still held; db is not used after
    // it.
    Bytes bytes = scenegen::serializeScene(db);
    db->unlink();
    return bytes;
}

std::vector<Seed> sceneSeeds()
{
    return {
        {"basic.efo", scenegen::writeScene(scenegen::SceneSpec{})},
        {"locators.efo", corpusLocatorScene(LocatorNodes{{"Locator_License", {0x40FF, 0xF801, 0, 0}},
                                       {"Locator_Muffler", {0x4001, 0xF815, 0, 0}},
                                       {"Locator_RetracL", {0x4001, 0x5001, 0, 90}},
                                       {"Locator_HeadL_L", {0x5001, 0xF8FF, 0, 1}},
                                       {"Locator_TailL", {0x4001}}})},
    };
}

} // namespace

TEST(CarModelFuzzCorpus, CheckedInSeedsAreWhatTheTestsMake)
{
    const corpustest::Keeping keeping{.rewriteVariable = "RC_WRITE_CARMODEL_CORPUS"};
    corpustest::expectCorpus(corpustest::fuzzCorpus("car_spec"), specSeeds(), keeping);
    corpustest::expectCorpus(corpustest::fuzzCorpus("car_lamp_ini"), lampSeeds(), keeping);
    corpustest::expectCorpus(corpustest::fuzzCorpus("number_plate"), plateSeeds(), keeping);
    const std::vector<Seed> scenes = sceneSeeds();
    // The assertion ends the test at the first empty scene, so a failed build is neither compared
    // nor written out as a seed. The other three corpora have been handled by then.
    for (const Seed& s : scenes)
        ASSERT_FALSE(s.bytes.empty()) << s.name;
    corpustest::expectCorpus(corpustest::fuzzCorpus("car_part_scene"), scenes, keeping);
}
