// The seeds of the garage stock fuzz target (fuzz/corpus/garage_stock). The test checks that the
// checked-in seeds are what it makes today and that each decodes as expected; with
// RC_WRITE_CARMODEL_CORPUS set it writes them anew.
#include "carmodel/spec/cGarage.h"
#include "carmodel/spec/cPartsStocker.h"
#include "carmodel/spec/cBmpImageGS.h"
#include "tests/CorpusCheck.h"
#include "tools/gamedbgen/GameDbGen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

struct Seed
{
    std::string name;
    Bytes bytes;
    int32_t stocked; // parts the record decodes to
};

void put16(Bytes& b, uint16_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

// Five car ids, the boundary word, the table (free slots after the given parts), the car count,
// then the script bytes.
Bytes record(std::vector<uint16_t> cars, std::vector<uint8_t> word, std::vector<uint16_t> parts,
             uint8_t carCount, Bytes script = {})
{
    cars.resize(5, 0xFFFF);
    parts.resize(45, 0xFFFF);
    Bytes b;
    for (uint16_t c : cars) {
        put16(b, c);
    }
    b.insert(b.end(), word.begin(), word.end());
    for (uint16_t p : parts) {
        put16(b, p);
    }
    b.push_back(carCount);
    b.insert(b.end(), script.begin(), script.end());
    return b;
}

std::vector<uint16_t> run(uint16_t first, int n)
{
    std::vector<uint16_t> v;
    for (int i = 0; i < n; ++i) {
        v.push_back(uint16_t(first + i));
    }
    return v;
}

// One script step: operation, car, five part ids.
void step(Bytes& s, uint8_t op, uint8_t car, std::vector<uint16_t> parts)
{
    parts.resize(5, 0xFF00);
    s.push_back(op);
    s.push_back(car);
    for (uint16_t p : parts) {
        put16(s, p);
    }
}

std::vector<Seed> seeds()
{
    Bytes script;
    step(script, 0, 1, {0x0101, 0x8801, 0x0102}); // stock two parts, not the sticker
    step(script, 1, 1, {0x0101});                 // dispose one
    step(script, 0x84, 3, {0x0301});              // add a car with its stock entry
    step(script, 5, 0, {1});                      // dispose garage slot 1
    step(script, 3, 2, {});                       // dispose a stocked car
    step(script, 6, 1, {0x0102});                 // ask
    return {
        {"empty", {}, 0},
        {"two_cars", record({0x0102, 0x0001}, {3, 0xFF, 0xFF, 0xFF}, run(0x0301, 5), 2), 5},
        {"single_car_full", record({0x0004}, {0xFF, 0xFF, 0xFF, 0xFF}, run(0x0100, 45), 1), 45},
        {"falling_boundaries", record({1, 2, 3, 4}, {30, 10, 5, 0xFF}, run(0x0100, 40), 4), 40},
        {"boundary_beyond", record({1, 2, 3}, {200, 250, 0xFF, 0xFF}, run(0x0100, 45), 3), 45},
        {"script", record({0x0001, 0x0002}, {1, 0xFF, 0xFF, 0xFF}, {0x0201, 0x0202}, 2, script), 2},
    };
}

// What the record part of a seed decodes to (short seeds read as free bytes, as the target does).
int32_t decoded(const Bytes& bytes)
{
    size_t at = 0;
    const auto byte = [&]() -> uint8_t { return at < bytes.size() ? bytes[at++] : 0xFF; };
    const auto word = [&]() { return uint16_t(byte() | byte() << 8); };
    cGarage garage;
    garage.init();
    for (cCarSpec& car : garage.cars) {
        car.carId = word();
    }
    for (uint8_t& b : garage.stockWord) {
        b = byte();
    }
    for (uint16_t& t : garage.stockTable) {
        t = word();
    }
    cPartsStocker s;
    s.initialize(garage.cars, garage.stockWord, garage.stockTable);
    return s.count;
}

TEST(CarModelCorpus, CheckedInSeedsAreWhatTheTestsMake)
{
    const std::vector<Seed> made = seeds();
    corpustest::expectCorpus(corpustest::fuzzCorpus("garage_stock"), made,
                             {.rewriteVariable = "RC_WRITE_CARMODEL_CORPUS"});
    for (const Seed& s : made)
        EXPECT_EQ(decoded(s.bytes), s.stocked) << s.name;
}

// A bitmap_font seed: the header the target reads (size, position, limit, inversion, text
// length), the text, then the font file.
Bytes fontSeed(uint8_t w, uint8_t h, int8_t x, int8_t y, uint8_t maxWidth, bool inverted,
               const std::string& text, const std::string& font)
{
    Bytes b = {uint8_t(w - 1), uint8_t(h - 1), uint8_t(x), uint8_t(y), maxWidth,
               uint8_t(inverted ? 1 : 0)};
    put16(b, uint16_t(text.size()));
    b.insert(b.end(), text.begin(), text.end());
    b.insert(b.end(), font.begin(), font.end());
    return b;
}

struct FontSeed
{
    std::string name;
    Bytes bytes;
    int advance; // what the seed's text draws to
};

std::vector<FontSeed> fontSeeds()
{
    const std::string font = gamedbgen::sampleFont();
    const std::string sjis = "A\xB1 \x81\x40"; // 'A', a kana, a blank, the double-byte glyph
    std::string longRecord = font;
    longRecord[2] = 1; // the largest glyph size below what the records hold
    longRecord[3] = 0;
    return {
        {"sample_text", fontSeed(16, 7, 1, 1, 15, false, sjis, font), 12},
        {"inverted_cut", fontSeed(16, 7, 0, 0, 5, true, sjis, font), 12},
        {"off_the_edge", fontSeed(8, 4, -2, 2, 64, false, sjis + "A", font), 15},
        {"past_the_table", fontSeed(16, 7, 0, 0, 16, false, "A\x81\x41" "A", font), 3},
        {"control_code", fontSeed(16, 7, 0, 0, 16, false, "A\nA", font), 3},
        {"long_records", fontSeed(16, 7, 0, 0, 16, false, sjis, longRecord), 12},
        {"cut_table", fontSeed(16, 7, 0, 0, 16, false, sjis, font.substr(0, 100)), -1},
    };
}

TEST(CarModelCorpus, BitmapFontSeedsAreWhatTheTestsMake)
{
    const std::vector<FontSeed> made = fontSeeds();
    corpustest::expectCorpus(corpustest::fuzzCorpus("bitmap_font"), made,
                             {.rewriteVariable = "RC_WRITE_CARMODEL_CORPUS"});
    for (const FontSeed& s : made) {
        const Bytes& b = s.bytes;
        const size_t n = size_t(b[6] | b[7] << 8);
        std::vector<unsigned char> text(b.begin() + 8, b.begin() + 8 + long(n));
        text.push_back(0);
        cBmpImageGS image(b[0] + 1, b[1] + 1);
        image.OpenFontImage(std::string(b.begin() + 8 + long(n), b.end()));
        EXPECT_EQ(image.DrawString(text.data(), int8_t(b[2]), int8_t(b[3]), b[4], b[5] & 1),
                  s.advance)
            << s.name;
    }
}

} // namespace
